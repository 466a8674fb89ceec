// The desktop engine over tables other programs left: text in another code page than the
// header names (chosen per database with CODEPAGE), a header with a wrong record count, and
// tables read forward without holding their rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "DesktopTestSupport.h"
#include "ParadoxTestSupport.h"
#include "desktop/Database.h"
#include "desktop/Query.h"
#include "desktop/Session.h"
#include "desktop/SharedParadoxTable.h"
#include "desktop/Table.h"
#include "desktop/paradox/ParadoxReader.h"
#include "desktop/paradox/ParadoxWriter.h"
#include "support/Aliases.h"
#include "support/Scratch.h"

using namespace selvane;
using desktoptest::Column;
using desktoptest::Failure;

namespace {

using Bytes8 = std::vector<std::uint8_t>;

void Put16(Bytes8& b, std::size_t at, int v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A table of a number and a name, its text in `codePage`, its header then patched to say
// `headerCodePage`.
void MakeNames(const std::filesystem::path& table, const std::vector<std::string>& names,
               int codePage, int headerCodePage) {
  paradox::CreateOptions options;
  options.codePage = codePage;
  options.blockSize = 1024;
  paradox::CreateTable(
      table, {{"Id", paradox::FieldKind::Long, 0}, {"Naziv", paradox::FieldKind::Alpha, 40}}, 0,
      options);
  {
    paradox::TableEditor editor(table);
    for (std::size_t i = 0; i < names.size(); ++i)
      editor.Append(
          {Variant::FromInteger(static_cast<std::int64_t>(i + 1)), Variant::FromString(names[i])});
    editor.Commit();
  }
  Bytes8 db = paradox::testing::ReadFileBytes(table);
  Put16(db, 0x6A, headerCodePage);
  paradox::testing::WriteFileBytes(table, db);
}

class RealTables : public ::testing::Test {
 protected:
  testsupport::ScratchDir dir{"real-tables"};
  std::string data = dir / "data";

  void SetUp() override { std::filesystem::create_directories(data); }

  std::unique_ptr<testsupport::ScopedAliases> Aliases(const std::string& extra) {
    return std::make_unique<testsupport::ScopedAliases>(
        dir.Path(),
        "[PX]\nDRIVER=STANDARD\nPATH=" + data + "\n" + extra + "DEFAULT DRIVER=PARADOX\n");
  }
};

}  // namespace

TEST_F(RealTables, UndecodableTextIsCountedPerTableAndTheRightCodePageIsChosenByAlias) {
  MakeNames(std::filesystem::path(data) / "MESTA.DB",
            {"Bratislava", "Ťahanovce", "Žilina", "Piešťany"}, 1250, 1252);
  {
    auto aliases = Aliases("");
    TTable table;
    table.SetDatabaseName("PX");
    table.SetTableName("MESTA");
    table.Open();
    const auto names = Column(table, "Naziv");
    ASSERT_EQ(names.size(), 4u);
    table.Close();
    // ť (0x9D in code page 1250) has no character in 1252; the others read as something.
    const auto problems = table.DecodeProblems();
    EXPECT_EQ(problems.values, 2);
    EXPECT_EQ(problems.firstRecord, 2);
    EXPECT_EQ(problems.firstField, "Naziv");
    EXPECT_FALSE(table.RecordCountDisagreement().has_value());
  }
  {
    auto aliases = Aliases("CODEPAGE=1250\n");
    TTable table;
    table.SetDatabaseName("PX");
    table.SetTableName("MESTA");
    table.Open();
    EXPECT_EQ(Column(table, "Naziv"),
              (std::vector<std::string>{"Bratislava", "Ťahanovce", "Žilina", "Piešťany"}));
    EXPECT_EQ(table.DecodeProblems().values, 0);
    // Written back in the code page the text really uses.
    table.Append();
    table.FieldByName("Id").SetAsInteger(5);
    table.FieldByName("Naziv").SetAsString("Ľubochňa");
    table.Post();
    table.Close();
    table.Open();
    EXPECT_EQ(Column(table, "Naziv").back(), "Ľubochňa");
  }
}

// A table made under a CODEPAGE alias is written in that code page from its header on: field
// names and text the writer's own code page (1250) cannot hold arrive, by both ways a table is
// created, and read back the same with the alias and without it.
TEST_F(RealTables, ANewTableIsMadeInTheCodePageOfItsAlias) {
  auto aliases = Aliases("CODEPAGE=866\n");
  {
    TTable table;
    table.SetDatabaseName("PX");
    table.SetTableName("POPIS");
    table.FieldDefs().Add("Инвентарный номер", ftString, 20);
    table.CreateTable();
    table.Open();
    table.AppendRecord({Variant::FromString("Сушилка")});
    table.Close();
  }
  TQuery create;
  create.SetDatabaseName("PX");
  create.SQL().Add("CREATE TABLE SEZNAM (\"Номер\" CHAR(10))");
  create.ExecSQL();
  EXPECT_EQ(paradox::ReadTableInfo(std::filesystem::path(data) / "SEZNAM.DB").codePage, 866);

  EXPECT_EQ(paradox::ReadTableInfo(std::filesystem::path(data) / "POPIS.DB").codePage, 866);
  for (const std::string& database : {std::string("PX"), data}) {
    TTable table;
    table.SetDatabaseName(database);
    table.SetTableName("POPIS");
    table.Open();
    EXPECT_EQ(table.Fields(0).FieldName(), "Инвентарный номер") << database;
    EXPECT_EQ(Column(table, "Инвентарный номер"), std::vector<std::string>{"Сушилка"});
    table.Close();
  }
}

TEST_F(RealTables, ABadCodePageParameterFailsAtOpening) {
  MakeNames(std::filesystem::path(data) / "MESTA.DB", {"Bratislava"}, 1250, 1250);
  for (const char* value : {"abc", "0", "99999", "12345"}) {
    SCOPED_TRACE(value);
    auto aliases = Aliases(std::string("CODEPAGE=") + value + "\n");
    TDatabase database;
    database.SetDatabaseName("dbLevo");
    database.SetAliasName("PX");
    EXPECT_NE(Failure([&] { database.Open(); }).find("CODEPAGE"), std::string::npos);
    EXPECT_FALSE(database.Connected());
  }
}

TEST_F(RealTables, AnUnknownCodePageNamesItselfAndHowToChooseAnother) {
  MakeNames(std::filesystem::path(data) / "MESTA.DB", {"Brno"}, 1250, 12345);
  auto aliases = Aliases("");
  TTable table;
  table.SetDatabaseName("PX");
  table.SetTableName("MESTA");
  const std::string failure = Failure([&] {
    table.Open();
    table.First();
  });
  EXPECT_NE(failure.find("12345"), std::string::npos) << failure;
  EXPECT_NE(failure.find("CODEPAGE="), std::string::npos) << failure;
}

TEST_F(RealTables, AWrongHeaderCountIsReportedAndEveryRecordInTheBlocksIsRead) {
  const auto file = std::filesystem::path(data) / "STEJ.DB";
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("ime " + std::to_string(i));
  MakeNames(file, names, 1250, 1250);
  Bytes8 db = paradox::testing::ReadFileBytes(file);
  for (int stated : {30, 50}) {
    SCOPED_TRACE(stated);
    Put16(db, 6, stated);
    paradox::testing::WriteFileBytes(file, db);
    TQuery count;
    count.SetDatabaseName(data);
    count.SQL().SetText("SELECT COUNT(*) FROM STEJ");
    count.Open();
    EXPECT_EQ(count.Fields(0).AsInteger(), 40);

    TTable table;
    table.SetDatabaseName(data);
    table.SetTableName("STEJ");
    table.Open();
    EXPECT_EQ(Column(table, "Naziv"), names);
    const auto d = table.RecordCountDisagreement();
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->headerCount, stated);
    EXPECT_EQ(d->blockCount, 40);
  }
}

// Reading forward streams; moving back, jumping to the end and to bookmarks still work, and
// a change in the middle of a read brings the rows into memory without losing the place.
TEST_F(RealTables, AForwardReadStreamsAndRandomAccessStillWorks) {
  const auto file = std::filesystem::path(data) / "VELIKA.DB";
  std::vector<std::string> names;
  for (int i = 0; i < 500; ++i) names.push_back("vrstica " + std::to_string(i));
  MakeNames(file, names, 1250, 1250);

  TTable table;
  table.SetDatabaseName(data);
  table.SetTableName("VELIKA");
  table.Open();
  const auto shared = Session().TableInUse(file);
  ASSERT_TRUE(shared);
  EXPECT_EQ(Column(table, "Naziv"), names);
  EXPECT_FALSE(shared->Loaded()) << "a forward read held every row";

  // Back over more rows than a stream keeps at hand.
  table.Last();
  EXPECT_EQ(table.FieldByName("Naziv").AsString(), "vrstica 499");
  EXPECT_EQ(table.RecordCount(), 500);
  for (int i = 0; i < 200; ++i) table.Prior();
  EXPECT_EQ(table.FieldByName("Naziv").AsString(), "vrstica 299");
  table.First();
  table.MoveBy(10);
  const TBookmark tenth = table.Bookmark();
  table.Last();
  table.GotoBookmark(tenth);
  EXPECT_EQ(table.FieldByName("Naziv").AsString(), "vrstica 10");
  EXPECT_EQ(table.RecNo(), 11);
  table.MoveBy(300);
  EXPECT_EQ(table.FieldByName("Naziv").AsString(), "vrstica 310");

  table.Edit();
  table.FieldByName("Naziv").SetAsString("spremenjena");
  table.Post();
  EXPECT_EQ(table.FieldByName("Naziv").AsString(), "spremenjena");
  table.Next();
  EXPECT_EQ(table.FieldByName("Naziv").AsString(), "vrstica 311");
  table.Close();

  table.Open();
  auto after = names;
  after[310] = "spremenjena";
  EXPECT_EQ(Column(table, "Naziv"), after);
}

// A copy appending to a table: the records go to the files as they come, a reader of the
// same table meanwhile sees them, stepping back over them works, and Close writes them.
TEST_F(RealTables, AppendedRecordsStreamToTheFileAndStayVisible) {
  TQuery create;
  create.SetDatabaseName(data);
  create.SQL().SetText("CREATE TABLE CILJ (SIFRA INTEGER, NAZIV CHAR(20), OPIS MEMO)");
  create.ExecSQL();
  const auto file = std::filesystem::path(data) / "CILJ.DB";
  auto memo = [](int i) { return "opis " + std::to_string(i) + std::string(100, '*'); };

  TTable target;
  target.SetDatabaseName(data);
  target.SetTableName("CILJ");
  target.Open();
  for (int i = 0; i < 300; ++i) {
    target.Append();
    target.FieldByName("SIFRA").SetAsInteger(i);
    target.FieldByName("NAZIV").SetAsString("zapis " + std::to_string(i));
    target.FieldByName("OPIS").SetAsString(memo(i));
    target.Post();
    EXPECT_EQ(target.FieldByName("SIFRA").AsInteger(), i);
  }
  EXPECT_FALSE(Session().TableInUse(file)->Loaded()) << "appending held every row";
  EXPECT_EQ(target.RecordCount(), 300);

  TTable reader;
  reader.SetDatabaseName(data);
  reader.SetTableName("CILJ");
  reader.Open();
  const auto names = Column(reader, "NAZIV");
  ASSERT_EQ(names.size(), 300u);
  EXPECT_EQ(names[299], "zapis 299");
  reader.Close();

  target.Last();
  for (int i = 0; i < 150; ++i) target.Prior();
  EXPECT_EQ(target.FieldByName("SIFRA").AsInteger(), 149);
  EXPECT_EQ(target.FieldByName("OPIS").AsString(), memo(149));
  target.Append();
  target.FieldByName("SIFRA").SetAsInteger(300);
  target.Post();
  target.Close();

  target.Open();
  int n = 0;
  for (target.First(); !target.Eof(); target.Next(), ++n) {
    EXPECT_EQ(target.FieldByName("SIFRA").AsInteger(), n);
    if (n < 300) {
      EXPECT_EQ(target.FieldByName("OPIS").AsString(), memo(n));
    }
  }
  EXPECT_EQ(n, 301);
}

TEST_F(RealTables, AKeyedTableTakesRecordsInAnyOrder) {
  TQuery create;
  create.SetDatabaseName(data);
  create.SQL().SetText("CREATE TABLE KLJUC (SIFRA INTEGER, NAZIV CHAR(20), PRIMARY KEY (SIFRA))");
  create.ExecSQL();
  TTable target;
  target.SetDatabaseName(data);
  target.SetTableName("KLJUC");
  target.Open();
  std::vector<int> order;
  for (int i = 0; i < 60; ++i) order.push_back(i < 50 ? i * 2 : 119 - (i - 50) * 2);
  for (int key : order) {  // ascending evens, then descending odds
    target.Append();
    target.FieldByName("SIFRA").SetAsInteger(key);
    target.FieldByName("NAZIV").SetAsString(std::to_string(key));
    target.Post();
  }
  target.Append();
  target.FieldByName("SIFRA").SetAsInteger(10);
  EXPECT_THROW(target.Post(), EDatabaseError);
  target.Cancel();
  target.Close();
  target.Open();
  std::vector<std::string> expected;
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  for (int key : sorted) expected.push_back(std::to_string(key));
  EXPECT_EQ(Column(target, "NAZIV"), expected);
}
