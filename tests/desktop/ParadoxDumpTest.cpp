// The paradox-dump tool: CSV and --info output, and its errors.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ParadoxTestSupport.h"
#include "core/DateTime.h"
#include "core/Text.h"
#include "desktop/paradox/ParadoxCsv.h"

namespace selvane::paradox {
namespace {

using testing::Dump;
using testing::DumpRun;
using testing::TempDir;
using testing::TestTablesDir;

// Records of an RFC 4180 text (line breaks inside quotes do not end a record).
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\n') {
      row.push_back(field);
      field.clear();
      rows.push_back(row);
      row.clear();
    } else {
      field += c;
    }
  }
  return rows;
}

TEST(ParadoxDump, PrintsEveryListedTableWithItsRecordCountOrAClearError) {
  const auto dir = TestTablesDir();
  if (dir.empty()) GTEST_SKIP() << "shared Paradox test tables are not on this machine";
  std::ifstream list(dir / "tables.tsv");
  std::string line;
  std::getline(list, line);
  int tables = 0;
  while (std::getline(list, line)) {
    const auto cols = Split(line, '\t');
    ASSERT_GE(cols.size(), 17u);
    SCOPED_TRACE(cols[0]);
    ++tables;
    const auto file = dir / cols[0];
    DumpRun r = Dump("'" + file.string() + "'");
    // Tables whose text is not in the code page their header names are refused until the
    // real one is given.
    const auto realCodePage = cols[16].find("text: cp");
    if (r.status == 1 && realCodePage != std::string::npos) {
      EXPECT_NE(r.err.find("cannot be decoded"), std::string::npos) << r.err;
      const std::string cp = cols[16].substr(
          realCodePage + 8,
          cols[16].find_first_not_of("0123456789", realCodePage + 8) - (realCodePage + 8));
      r = Dump("--codepage " + cp + " '" + file.string() + "'");
    }
    const bool broken = cols[16].find(".MB file missing") != std::string::npos;
    if (broken) {
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find(file.filename().string()), std::string::npos) << r.err;
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty());
    const auto rows = ParseCsv(r.out);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().size(), std::stoul(cols[6]));  // header row: one name per field
    EXPECT_EQ(static_cast<std::int64_t>(rows.size()) - 1, *ParseInt64(cols[4]));
  }
  EXPECT_GT(tables, 80);
}

TEST(ParadoxDump, ExactOutputOfSmallTables) {
  const auto dir = TestTablesDir();
  if (dir.empty()) GTEST_SKIP() << "shared Paradox test tables are not on this machine";
  struct Case {
    const char* args;
    const char* out;
  };
  const std::vector<Case> cases = {
      {"paradoxdriver/fields/bcd.db",
       "A,B,C\n1.23,1,0.122999999999999998\n-1.23,-1,-0.122999999999999998\n0,,"
       "0.9999000000000000118\n"},
      {"paradoxdriver/fields/date7.db",
       "DATE,TIME\n2018-01-01,10:00:00.000\n2018-02-01,10:30:00.000\n2018-01-02,09:25:25.000\n"
       ",10:00:00.000\n2018-01-01,\n"},
      {"paradoxdriver/fields/logical.db", "BOOL\ntrue\nfalse\ntrue\ntrue\n"},
      {"paradoxdriver/fields/timestamp.db", "Timestamp\n\n2020-02-01 01:00:01.000\n"},
      {"paradoxdriver/db/DECIMAL.DB", "DECIMAL\n-200\n-20\n-1\n1\n20\n200\n200.36\n1.37\n-1.387\n"},
      {"paradoxdriver/encrypt/encrypted.db",
       "Id,Text\n1,Value 1\n2,Value 2\n3,Value 3\n4,Last one\n"},
      {"--codepage 1251 pyparadox/test.db",
       "ID,Index,Name,Config,Status\n1,0,\xD0\x92\xD0\xBD\xD0\xB5\xD1\x88\xD0\xBD\xD0\xB8\xD0\xB9 "
       "\xD0\xBC\xD0\xB8\xD1\x80,,\n2,1,\xD0\x9E\xD1\x84\xD0\xB8\xD1\x81,,\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    std::string args = c.args;
    const auto space = args.rfind(' ');
    const std::string table = space == std::string::npos ? args : args.substr(space + 1);
    const std::string options = space == std::string::npos ? "" : args.substr(0, space + 1);
    const DumpRun r = Dump(options + "'" + (dir / table).string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

TEST(ParadoxDump, InfoPrintsTheHeaderFacts) {
  const auto dir = TestTablesDir();
  if (dir.empty()) GTEST_SKIP() << "shared Paradox test tables are not on this machine";
  const DumpRun r = Dump("--info '" + (dir / "pxlib-testdata/TypSammlung.DB").string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* expected :
       {"version: 7.x (file version 12)\n", "records: 5\n", "keyed: yes\n", "key fields: 2\n",
        "code page: 1252\n", "encrypted: no\n", "  1 Alpha A30 key\n", "  2 Numerisch N key\n",
        "  6 BCD #6\n", "  10 Memo M1\n", "  14 Bytes Y255\n"})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
  // An encrypted table still shows its header.
  const DumpRun e = Dump("--info '" + (dir / "rparadox/country_encrypted.db").string() + "'");
  EXPECT_EQ(e.status, 0);
  EXPECT_NE(e.out.find("encrypted: yes\n"), std::string::npos);
}

TEST(ParadoxDump, ErrorsGoToStandardErrorWithStatusOne) {
  TempDir dir;
  std::ofstream(dir / "junk.db") << "not a table";
  for (const std::string& args : {std::string(""), "'" + (dir / "none.db").string() + "'",
                                  "'" + (dir / "junk.db").string() + "'",
                                  std::string("--codepage x y.db"), std::string("--bogus y.db")}) {
    SCOPED_TRACE(args);
    const DumpRun r = Dump(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_FALSE(r.err.empty());
  }
}

TEST(ParadoxCsv, FieldsAndValues) {
  struct Case {
    FieldKind kind;
    Variant value;
    const char* csv;
  };
  const TDateTime day = EncodeDate(2024, 2, 29);
  const std::vector<Case> cases = {
      {FieldKind::Alpha, Variant(), ""},
      {FieldKind::Alpha, Variant::FromString(""), "\"\""},
      {FieldKind::Alpha, Variant::FromString("a,b"), "\"a,b\""},
      {FieldKind::Memo, Variant::FromString("say \"hi\"\nbye"), "\"say \"\"hi\"\"\nbye\""},
      {FieldKind::Alpha, Variant::FromString(" x "), " x "},
      {FieldKind::Short, Variant::FromInteger(-5), "-5"},
      {FieldKind::Number, Variant::FromFloat(0.1), "0.1"},
      {FieldKind::Currency, Variant::FromFloat(1e21), "1e+21"},
      {FieldKind::BCD, Variant::FromString("-0.5"), "-0.5"},
      {FieldKind::Logical, Variant::FromBoolean(false), "false"},
      {FieldKind::Date, Variant::FromDateTime(day), "2024-02-29"},
      {FieldKind::Time, Variant::FromDateTime(EncodeTime(7, 8, 9, 10)), "07:08:09.010"},
      {FieldKind::Timestamp, Variant::FromDateTime(day), "2024-02-29 00:00:00.000"},
      {FieldKind::Bytes, Variant::FromBytes({0x00, 0xAB, 0x0F}), "00ab0f"},
      {FieldKind::Graphic, Variant::FromBytes({0xFF}), "ff"},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvValue(c.kind, c.value), c.csv) << c.csv;
}

}  // namespace
}  // namespace selvane::paradox
