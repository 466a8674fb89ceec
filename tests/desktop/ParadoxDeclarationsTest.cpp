// What the shared real tables declare beside their fields: keys, secondary indexes and AutoInc
// numbers, read from the table's header and its index files, and checked against pxlib's
// reading of the same headers.

#include <gtest/gtest.h>

#include <fstream>

#include "ParadoxPxlib.h"
#include "ParadoxTestSupport.h"
#include "core/Text.h"
#include "desktop/ParadoxDeclarations.h"
#include "desktop/paradox/File.h"
#include "desktop/paradox/Header.h"
#include "desktop/paradox/IndexHeader.h"
#include "desktop/paradox/Scanner.h"

namespace selvane::desktop {
namespace {

using paradox::testing::ReadPxlibHeader;
using paradox::testing::TempDir;
using paradox::testing::TestTablesDir;

struct Expected {
  std::string table;
  std::vector<std::string> key;
  // name, fields, case-insensitive, descending
  std::vector<ParadoxIndex> indexes;
  std::vector<std::string> autoInc;
  std::int64_t lastAutoInc = 0;
  std::string skipped;  // part of a skipped line; empty for none
};

TEST(ParadoxDeclarations, RealTablesDeclareTheirKeysIndexesAndCounters) {
  const auto dir = TestTablesDir();
  if (dir.empty()) GTEST_SKIP() << "shared Paradox test tables are not on this machine";
  const Expected cases[] = {
      {"paradoxdriver/db/CUSTOMER.DB",
       {"CustNo"},
       {{"City", {"City"}, false, false}},
       {"CustNo"},
       44,
       ""},
      {"paradoxdriver/db/AREACODES.DB", {"AC"}, {{"ste", {"State"}, true, false}}, {}, 0, ""},
      // Named, two fields out of table order; the table's .VAL is not read, and says so.
      {"paradoxdriver/joins/fk4.db",
       {"ID"},
       {{"reference", {"FK1", "FK"}, false, false}},
       {},
       0,
       "fk4.val"},
      {"paradoxdriver/joins/C.DB",
       {"C"},
       {{"A", {"A"}, false, false}, {"B", {"B"}, false, false}},
       {},
       0,
       "C.VAL"},
      // An unkeyed table's indexes point at records by number. Its header marks this index of
      // a number case-insensitive too, which means nothing for numbers.
      {"paradoxdriver/joins/indexed.db", {}, {{"Descending", {"Indexed"}, false, true}}, {}, 0, ""},
      {"paradoxdriver/joins/case.db", {}, {{"C", {"C"}, false, false}}, {}, 0, ""},
      {"pxlib-testdata/TypSammlung.DB",
       {"Alpha", "Numerisch"},
       {{"Numerisch", {"Numerisch"}, false, false}, {"Zähler", {"Zähler"}, false, false}},
       {"Zähler"},
       5,
       "TypSammlung.VAL"},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.table);
    const ParadoxDeclarations got = ReadParadoxDeclarations(dir / c.table, std::nullopt);
    EXPECT_EQ(got.keyFields, c.key);
    ASSERT_EQ(got.indexes.size(), c.indexes.size());
    for (std::size_t i = 0; i < c.indexes.size(); ++i) {
      EXPECT_EQ(got.indexes[i].name, c.indexes[i].name);
      EXPECT_EQ(got.indexes[i].fields, c.indexes[i].fields);
      EXPECT_EQ(got.indexes[i].caseInsensitive, c.indexes[i].caseInsensitive) << c.indexes[i].name;
      EXPECT_EQ(got.indexes[i].descending, c.indexes[i].descending) << c.indexes[i].name;
    }
    EXPECT_EQ(got.autoIncFields, c.autoInc);
    EXPECT_EQ(got.lastAutoInc, c.lastAutoInc);
    if (c.skipped.empty()) {
      EXPECT_TRUE(got.skipped.empty()) << got.skipped.front();
    } else {
      ASSERT_EQ(got.skipped.size(), 1u);
      EXPECT_NE(got.skipped[0].find(c.skipped), std::string::npos) << got.skipped[0];
    }
  }
}

paradox::detail::HeaderFacts TableHeader(const std::filesystem::path& dbFile) {
  paradox::detail::File file(dbFile, paradox::detail::File::Mode::Read);
  return paradox::detail::ReadHeader(file, std::nullopt);
}

// pxlib reads every header of the collection on its own: the key field count and AutoInc
// number of each table, and the first indexed field and the count of ordering fields of each
// index file must agree with ours.
TEST(ParadoxDeclarations, EveryIndexFileOfTheCollectionAgreesWithPxlib) {
  const auto dir = TestTablesDir();
  if (dir.empty()) GTEST_SKIP() << "shared Paradox test tables are not on this machine";
  int indexFiles = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    const auto path = entry.path();
    const std::string ext = UpperCase(path.extension().string());
    if (ext.size() != 4 || ext.substr(0, 2) != ".X") continue;
    const auto table = paradox::detail::FindCompanion(path, ".DB");
    if (!table) continue;  // an index whose table is not in the collection
    SCOPED_TRACE(path.string());
    const auto facts = TableHeader(*table);
    const auto pxTable = ReadPxlibHeader(*table);
    const auto pxIndex = ReadPxlibHeader(path);
    ASSERT_TRUE(pxTable && pxIndex);
    EXPECT_EQ(facts.info.keyFieldCount, pxTable->keyFields);
    EXPECT_EQ(facts.info.nextAutoInc, pxTable->autoInc);

    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> head((std::istreambuf_iterator<char>(in)), {});
    const auto index = paradox::detail::ParseSecondaryIndexHeader(
        head, path.string(), facts.info.keyFieldCount, facts.iconvName);
    ASSERT_FALSE(index.fieldNumbers.empty());
    EXPECT_EQ(index.fieldNumbers.front(), pxIndex->indexField);
    const bool byKey = pxIndex->fileType == 5 || pxIndex->fileType == 8;
    EXPECT_EQ(static_cast<int>(index.fieldNumbers.size()) + (byKey ? facts.info.keyFieldCount : 2),
              pxIndex->keyFields);
    EXPECT_EQ(index.composite, ext[2] == 'G');
    ++indexFiles;
  }
  EXPECT_GE(indexFiles, 15);
}

// A damaged index file costs that index only, and is named.
TEST(ParadoxDeclarations, AnIndexFileThatCannotBeReadIsNamedAndTheRestStillRead) {
  const auto dir = TestTablesDir();
  if (dir.empty()) GTEST_SKIP() << "shared Paradox test tables are not on this machine";
  TempDir temp;
  for (const char* ext : {".DB", ".PX", ".X02", ".X03"})
    std::filesystem::copy_file(dir / ("paradoxdriver/joins/C" + std::string(ext)),
                               temp.Path() / ("C" + std::string(ext)));
  std::filesystem::resize_file(temp.Path() / "C.X02", 100);
  const ParadoxDeclarations got = ReadParadoxDeclarations(temp.Path() / "C.DB", std::nullopt);
  EXPECT_EQ(got.keyFields, std::vector<std::string>{"C"});
  ASSERT_EQ(got.indexes.size(), 1u);
  EXPECT_EQ(got.indexes[0].fields, std::vector<std::string>{"B"});
  ASSERT_EQ(got.skipped.size(), 1u);
  EXPECT_NE(got.skipped[0].find("C.X02"), std::string::npos) << got.skipped[0];
}

}  // namespace
}  // namespace selvane::desktop
