#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/Exception.h"
#include "desktop/AliasStore.h"
#include "support/Scratch.h"

using namespace selvane;

namespace {

std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return "(no failure)";
}

}  // namespace

TEST(AliasStore, KeepsAliasesAndParameterLinesInFileOrder) {
  const auto store = TAliasStore::Parse(
      "\xEF\xBB\xBF# aliases of the test machine\r\n"
      "[Zadnji]\r\n"
      "DRIVER=STANDARD\r\n"
      "PATH=/srv/data/zadnji\r\n"
      "DEFAULT DRIVER=PARADOX\r\n"
      "\n"
      "; InterBase\n"
      "[FIRMA]\n"
      "  SERVER NAME=/srv/fb/firma.fdb  \n"
      "driver = INTRBASE\n"
      "USER NAME=SYSDBA\n"
      "[dbase]\n"
      "DRIVER=STANDARD\n"
      "PATH=/srv/dbf\n"
      "DEFAULT DRIVER=DBASE\n"
      "[empty]\n"
      "DRIVER=STANDARD\n",
      "test");
  ASSERT_EQ(store.Aliases().size(), 4u);
  EXPECT_EQ(store.Aliases()[0].name, "Zadnji");
  EXPECT_EQ(store.Aliases()[1].name, "FIRMA");
  EXPECT_EQ(store.Aliases()[2].name, "dbase");
  EXPECT_EQ(store.Aliases()[3].name, "empty");

  EXPECT_EQ(store.Find("zadnji").driver, "STANDARD");
  EXPECT_EQ(store.Find("zadnji").params,
            (TStringList{"PATH=/srv/data/zadnji", "DEFAULT DRIVER=PARADOX"}));
  // The DRIVER line may stand anywhere in its section and is not a parameter.
  EXPECT_EQ(store.Find("Firma").driver, "INTRBASE");
  EXPECT_EQ(store.Find("Firma").params,
            (TStringList{"SERVER NAME=/srv/fb/firma.fdb", "USER NAME=SYSDBA"}));
  EXPECT_EQ(store.Find("empty").params.Count(), 0);
  EXPECT_EQ(Message([&] { store.Find("Nikjer"); }), "Invalid alias name Nikjer");
}

TEST(AliasStore, RejectsWhatItCannotReadWithTheLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"PATH=/x\n", "f, line 1: a line outside any [alias] section"},
      {"[A]\nDRIVER=STANDARD\n[a]\nDRIVER=STANDARD\n", "f, line 3: alias a is defined twice"},
      {"[A]\nPATH=/x\n[B]\nDRIVER=STANDARD\n", "f, line 3: alias A has no DRIVER line"},
      {"[A]\nDRIVER=STANDARD\n[B]\n", "f, line 3: alias B has no DRIVER line"},
      {"[A]\nDRIVER=STANDARD\nDRIVER=INTRBASE\n", "f, line 3: alias A has two DRIVER lines"},
      {"[A]\nDRIVER=STANDARD\nPATH\n", "f, line 3: expected NAME=VALUE"},
      {"[ ]\n", "f, line 1: empty alias name"},
      {"[A\n", "f, line 1: a section header must end with ']'"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Message([&] { TAliasStore::Parse(c.text, "f"); }), c.message) << c.text;
}

TEST(AliasStore, FindsTheChosenFileThenTheUsersThenNone) {
  testsupport::ScratchDir dir("aliases");
  const std::string userFile = dir / "config/selvane/aliases.conf";
  testsupport::WriteTextFile(userFile, "[USER]\nDRIVER=STANDARD\nPATH=/u\n");
  const std::string named = dir / "named.conf";
  testsupport::WriteTextFile(named, "[NAMED]\nDRIVER=INTRBASE\n");

  {
    const TAliasLocations chosen{named, dir / "config", ""};
    EXPECT_EQ(TAliasStore::LoadDefault(chosen).Aliases().at(0).name, "NAMED");
    EXPECT_EQ(TAliasStore::SearchPath(chosen), std::vector<std::string>{named});
  }
  {
    const TAliasLocations user{"", dir / "config", ""};
    EXPECT_EQ(TAliasStore::SearchPath(user).front(), userFile);
    EXPECT_EQ(TAliasStore::SearchPath(user).back(), "/etc/selvane/aliases.conf");
    EXPECT_EQ(TAliasStore::LoadDefault(user).Aliases().at(0).name, "USER");
    // Without a configuration folder, the one under the home folder.
    const TAliasLocations home{"", "", dir / "home"};
    EXPECT_EQ(TAliasStore::SearchPath(home).front(), dir / "home/.config/selvane/aliases.conf");
  }
  {
    // A file named on purpose must be there; silently showing no aliases would hide a typo.
    const TAliasLocations missing{dir / "missing.conf", "", ""};
    EXPECT_EQ(Message([&] { TAliasStore::LoadDefault(missing); }),
              "Cannot read the alias file " + (dir / "missing.conf"));
  }
}

TEST(AliasStore, FindsAnAliasWhateverTheCaseOfItsLetters) {
  const auto store = TAliasStore::Parse(
      "[Čebelarstvo Žiri]\nDRIVER=STANDARD\nPATH=/srv/a\n[ΑΘΗΝΑ]\nDRIVER=STANDARD\nPATH=/srv/b\n",
      "f");
  struct Case {
    const char* name;
    const char* found;  // nullptr: none
  } cases[] = {
      {"čebelarstvo žiri", "Čebelarstvo Žiri"},
      {"ČEBELARSTVO ŽIRI", "Čebelarstvo Žiri"},
      {"Αθηνα", "ΑΘΗΝΑ"},
      {"Cebelarstvo Ziri", nullptr},
  };
  for (const Case& c : cases) {
    const TAliasEntry* entry = store.TryFind(c.name);
    if (c.found == nullptr) {
      EXPECT_EQ(entry, nullptr) << c.name;
    } else {
      ASSERT_NE(entry, nullptr) << c.name;
      EXPECT_EQ(entry->name, c.found);
    }
  }
}
