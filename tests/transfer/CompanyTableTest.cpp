#include "transfer/company/CompanyTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Exception.h"
#include "desktop/Table.h"
#include "support/Scratch.h"
#include "transfer/TransferTestSupport.h"
#include "transfer/company/CompanyCopy.h"

namespace selvane {
namespace {

using transfertest::RecordedUi;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A Paradox table at `path` with string fields of these names and one record.
void MakeTable(const std::string& path, const std::vector<std::string>& fields) {
  TTable table;
  table.SetTableName(path);
  for (const std::string& name : fields) table.FieldDefs().Add(name, TFieldType::ftString, 40);
  table.CreateTable();
  table.Open();
  std::vector<Variant> row;
  for (const std::string& name : fields) row.push_back(Variant::FromString("v-" + name));
  table.AppendRecord(row);
  table.Close();
}

class CompanyTableTest : public testing::Test {
 protected:
  testsupport::ScratchDir dir_{"company-table"};
  RecordedUi ui_;
  ScopedUiSeams seams_{ui_.Seams()};
};

TEST_F(CompanyTableTest, LayoutAllowsOtherLetterCaseAndMoreFieldsButNotAnotherOrder) {
  struct LayoutCase {
    std::vector<std::string> fields;
    TDatabaseKind kind;
    bool valid;
  };
  const LayoutCase cases[] = {
      {{"Podjetje", "Database"}, dkParadox, true},
      {{"PODJETJE", "database"}, dkInterBase, true},
      {{"podjetje", "Database", "Opomba"}, dkParadox, true},
      {{"Database", "Podjetje"}, dkParadox, false},
      {{"Podjetje"}, dkParadox, false},
      {{"Podjetje", "Baza"}, dkParadox, false},
      {{"Podjetje", "ServerName", "DatabaseName"}, dkSqlServer, true},
      {{"PODJETJE", "servername", "DATABASEname", "Zadnji"}, dkSqlServer, true},
      {{"Podjetje", "DatabaseName", "ServerName"}, dkSqlServer, false},
      {{"Podjetje", "ServerName"}, dkSqlServer, false},
      // Each kind wants its own layout.
      {{"Podjetje", "Database"}, dkSqlServer, false},
      {{"Podjetje", "ServerName", "DatabaseName"}, dkParadox, false},
  };
  int n = 0;
  for (const LayoutCase& c : cases) {
    const std::string path = dir_ / ("t" + std::to_string(n++) + ".db");
    MakeTable(path, c.fields);
    TTable table;
    EXPECT_EQ(OpenCompanyTable(table, path, c.kind), c.valid) << path;
    // Opened, whatever its layout.
    EXPECT_TRUE(table.Active()) << path;
    EXPECT_EQ(table.FieldByName(c.fields[0]).AsString(), "v-" + c.fields[0]);
  }
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(CompanyTableTest, MissingOrBrokenFileGivesFalseAndLeavesTheTableClosed) {
  const std::string broken = dir_ / "broken.db";
  testsupport::WriteTextFile(broken, "not a Paradox table");
  for (const std::string& path : {dir_ / "none.db", broken, std::string()}) {
    TTable table;
    EXPECT_FALSE(OpenCompanyTable(table, path, dkParadox)) << path;
    EXPECT_FALSE(table.Active()) << path;
  }
}

TEST_F(CompanyTableTest, CreatedTablesHaveTheLayoutOfTheirKindAndTakeCompanies) {
  for (TDatabaseKind kind : {dkInterBase, dkSqlServer, dkParadox}) {
    const std::string path = dir_ / ("nova" + std::to_string(kind) + ".db");
    TTable table;
    ASSERT_TRUE(CreateCompanyTable(table, path, kind));
    ASSERT_TRUE(table.Active());
    const auto layout = CompanyLayout(kind);
    ASSERT_EQ(table.FieldCount(), static_cast<int>(layout.size()));
    for (std::size_t i = 0; i < layout.size(); ++i) {
      EXPECT_EQ(table.Fields(static_cast<int>(i)).FieldName(), layout[i].Name);
      EXPECT_EQ(table.Fields(static_cast<int>(i)).DataType(), TFieldType::ftString);
      EXPECT_EQ(table.Fields(static_cast<int>(i)).Size(), layout[i].Size);
    }
    // The key is Podjetje: companies come back in its order, and a company is there once.
    table.AppendRecord({Variant::FromString("Zeta"), Variant::FromString("PATH=/z")});
    table.AppendRecord({Variant::FromString("Alfa"), Variant::FromString("PATH=/a")});
    EXPECT_THROW(table.AppendRecord({Variant::FromString("Alfa"), Variant::FromString("PATH=/b")}),
                 EDatabaseError);
    table.Cancel();
    table.First();
    EXPECT_EQ(table.Fields(0).AsString(), "Alfa");
    table.Close();
    EXPECT_TRUE(OpenCompanyTable(table, path, kind));
  }
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(CompanyTableTest, AnExistingFileIsReplacedOnlyOnYes) {
  const std::string path = dir_ / "Podjetje.db";
  MakeTable(path, {"Podjetje", "Database"});
  const std::string before = ReadFile(path);

  TTable table;
  ui_.answers = {TModalResult::mrNo};
  EXPECT_TRUE(CreateCompanyTable(table, path, dkSqlServer));
  EXPECT_FALSE(table.Active());
  EXPECT_TRUE(table.TableName().empty());
  EXPECT_EQ(ReadFile(path), before);

  ui_.answers = {TModalResult::mrYes};
  EXPECT_TRUE(CreateCompanyTable(table, path, dkSqlServer));
  EXPECT_TRUE(table.Active());
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_TRUE(HasCompanyLayout(table, dkSqlServer));

  ASSERT_EQ(ui_.messages.size(), 2u);
  for (const auto& m : ui_.messages) {
    EXPECT_EQ(m.text, "Tabela že obstaja. Ali jo prepišem?");
    EXPECT_EQ(m.type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(m.buttons, TMsgDlgButtons::mbYesNo);
  }
  EXPECT_TRUE(ui_.unanswered.empty());
}

TEST_F(CompanyTableTest, CreateFailsWhereNoTableCanBeWritten) {
  TTable table;
  EXPECT_FALSE(CreateCompanyTable(table, dir_ / "no-such-folder/Podjetje.db", dkParadox));
  EXPECT_FALSE(table.Active());
}

TEST_F(CompanyTableTest, ColumnWidthsNameEveryLayoutFieldOrFail) {
  const std::string sql = dir_ / "sqlPodjetje.db";
  MakeTable(sql, {"Opomba", "databasename", "Podjetje", "ServerName"});
  TTable table;
  table.SetTableName(sql);
  table.Open();
  const auto widths = CompanyColumnWidths(table, dkSqlServer);
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_EQ(widths[0].FieldIndex, 2);
  EXPECT_EQ(widths[0].Characters, 20);
  EXPECT_EQ(widths[1].FieldIndex, 3);
  EXPECT_EQ(widths[1].Characters, 30);
  EXPECT_EQ(widths[2].FieldIndex, 1);
  EXPECT_EQ(widths[2].Characters, 30);
  try {
    CompanyColumnWidths(table, dkParadox);
    ADD_FAILURE() << "a table without Database has no desktop widths";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(std::string(e.what()), "Field 'Database' not found");
  }
}

class CompanyCopyTest : public CompanyTableTest {
 protected:
  std::string target_ = dir_ / "home/Podjetje.db";
};

TEST_F(CompanyCopyTest, OnlyAFileNamedSqlPodjetjeIsCopied) {
  const char* refused[] = {"Podjetje.db", "sqlPodjetje.dbx", "xsqlPodjetje.db",
                           "sqlPodjetje.db.bak", ""};
  for (const char* name : refused) {
    const std::string path = dir_ / name;
    CopySqlCompanyTable(*std::make_unique<TTable>(), path, target_);
  }
  EXPECT_FALSE(std::filesystem::exists(target_));
  for (const auto& m : ui_.messages) {
    EXPECT_EQ(m.text, "Prepisati je možno samo tabelo podjetij za SQL (sqlPodjetje.db)!");
    EXPECT_EQ(m.type, TMsgDlgType::mtWarning);
  }
  EXPECT_EQ(ui_.messages.size(), std::size(refused));

  // Any letter case, on either kind of separator; the layout does not matter.
  std::filesystem::create_directories(dir_ / "home");
  for (const std::string& path : {dir_ / "a/SQLPODJETJE.DB", dir_ / "b\\SqlPodjetje.Db"}) {
    ui_.messages.clear();
    testsupport::WriteTextFile(path, "table " + path);
    ui_.answers = {TModalResult::mrYes};
    TTable table;
    CopySqlCompanyTable(table, path, target_);
    EXPECT_EQ(ui_.Texts().back(), "Prepis tabele podjetij uspešen.") << path;
    EXPECT_EQ(ReadFile(target_), "table " + path);
  }
}

TEST_F(CompanyCopyTest, AnExistingCopyIsReplacedOnlyOnYesAndNamedByItsRealPath) {
  const std::string source = dir_ / "sqlPodjetje.db";
  TTable table;
  ASSERT_TRUE(CreateCompanyTable(table, source, dkSqlServer));
  table.AppendRecord(
      {Variant::FromString("Firma"), Variant::FromString("srv"), Variant::FromString("FIRMA")});
  testsupport::WriteTextFile(target_, "older copy");

  const std::string ask =
      "Tabela podjetij '" + target_ + "' že obstaja. Ali vseeno želiš nadaljevati s prepisom?";
  ui_.answers = {TModalResult::mrNo};
  CopySqlCompanyTable(table, source, target_);
  EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{ask}));
  EXPECT_EQ(ReadFile(target_), "older copy");
  // Closed first either way, so its record is in the file.
  EXPECT_FALSE(table.Active());

  ui_.messages.clear();
  ui_.answers = {TModalResult::mrYes};
  CopySqlCompanyTable(table, source, target_);
  EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{ask, "Prepis tabele podjetij uspešen."}));
  EXPECT_EQ(ReadFile(target_), ReadFile(source));
  TTable copy;
  ASSERT_TRUE(OpenCompanyTable(copy, target_, dkSqlServer));
  EXPECT_EQ(copy.FieldByName("DatabaseName").AsString(), "FIRMA");
  EXPECT_EQ(CompanyCopyHint(target_), "Prepis SQL tabele podjetij na " + target_);
}

TEST_F(CompanyCopyTest, AFailedCopyIsToldAndKeepsTheOlderCopy) {
  testsupport::WriteTextFile(target_, "older copy");
  ui_.answers = {TModalResult::mrYes};
  TTable table;
  CopySqlCompanyTable(table, dir_ / "missing/sqlPodjetje.db", target_);
  ASSERT_FALSE(ui_.messages.empty());
  EXPECT_EQ(ui_.messages.back().text, "Prepis tabele podjetij NI bil uspešen.");
  EXPECT_EQ(ui_.messages.back().type, TMsgDlgType::mtWarning);
  EXPECT_EQ(ReadFile(target_), "older copy");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "home"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(CompanyCopyPath, DefaultsToTheHomeFolder) {
  EXPECT_EQ(CompanyCopyPath("", "/home/operater"), "/home/operater/Podjetje.db");
  EXPECT_EQ(CompanyCopyPath(nullptr, "/home/operater"), "/home/operater/Podjetje.db");
  EXPECT_EQ(CompanyCopyPath("/srv/skupno/Podjetje.db", "/home/operater"),
            "/srv/skupno/Podjetje.db");
  EXPECT_EQ(CompanyCopyPath(nullptr, nullptr), "/Podjetje.db");
}

}  // namespace
}  // namespace selvane
