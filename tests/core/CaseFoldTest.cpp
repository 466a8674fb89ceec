#include <gtest/gtest.h>

#include <string>

#include "core/StringList.h"
#include "core/Text.h"

namespace selvane {
namespace {

TEST(CaseFold, EachScriptFoldsItsCapitalsAndNothingElse) {
  struct Case {
    const char* text;
    const char* folded;
  } cases[] = {
      {"ČEBULA Šumnik ŽIRI", "čebula šumnik žiri"},
      {"ĆEVAPI ĐURĐEVAC DŽEM Ǆ ǅ ǆ", "ćevapi đurđevac džem ǆ ǆ ǆ"},
      {"ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ", "àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ"},
      {"× ÷ ß ÿ", "× ÷ ß ÿ"},
      {"ĀĂĄĆĈĊČĎĐĒĖĘĚĜĞĠĢĤĦĨĪĬĮĲĴĶĹĻĽĿŁŃŅŇŊŌŎŐŒŔŖŘŚŜŞŠŢŤŦŨŪŬŮŰŲŴŶŸŹŻŽ",
       "āăąćĉċčďđēėęěĝğġģĥħĩīĭįĳĵķĺļľŀłńņňŋōŏőœŕŗřśŝşšţťŧũūŭůűųŵŷÿźżž"},
      {"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ ΆΈΉΊΌΎΏ ς", "αβγδεζηθικλμνξοπρστυφχψω άέήίόύώ σ"},
      {"АБВГДЂЕЁЖЗИЙЈКЛЉМНЊОПРСТЋУФХЦЧЏШЩЪЫЬЭЮЯ", "абвгдђеёжзийјклљмнњопрстћуфхцчџшщъыьэюя"},
      {"ҐЄІЇЎ", "ґєіїў"},
      {"ẞ Ș Ț Ạ", "ß ș ț ạ"},
      {"abc 123 ~", "abc 123 ~"},
      {"\xC4\x8C\xff\xC4", "\xC4\x8D\xff\xC4"},  // invalid bytes pass as they are
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FoldNameCase(c.text), c.folded) << c.text;
    EXPECT_TRUE(SameText(c.text, c.folded)) << c.text;
  }
}

TEST(CaseFold, SameTextComparesLettersNotBytes) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"čebula", "ČEBULA", true},
      {"čebula", "ČEB", false},
      {"Č", "C", false},
      {"ß", "SS", false},
      {"ab", "abc", false},
      {"", "", true},
      {"\xff", "\xc3\xbf", false},  // a stray byte is not the letter ÿ
      {"Ѐ", "ѐ", true},
      {"ǅ", "ǆ", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameText(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameText(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

TEST(CaseFold, ListsFindNamesWhateverTheirCase) {
  TStringList names;
  names.Add("Šifra");
  names.Add("Naziv");
  EXPECT_EQ(names.IndexOf("ŠIFRA"), 0);
  EXPECT_EQ(names.IndexOf("šifra"), 0);
  EXPECT_EQ(names.IndexOf("Sifra"), -1);
}

}  // namespace
}  // namespace selvane
