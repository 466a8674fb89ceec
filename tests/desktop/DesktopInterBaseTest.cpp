// The desktop engine over InterBase databases served by the embedded Firebird engine:
// databases by alias, user tables, reading and appending, real SQL, transactions, failures.

#include <gtest/gtest.h>

#include <filesystem>

#include "DesktopTestSupport.h"
#include "core/DateTime.h"
#include "desktop/Database.h"
#include "desktop/Query.h"
#include "desktop/Session.h"
#include "desktop/Table.h"
#include "desktop/firebird/Statement.h"
#include "support/Aliases.h"
#include "support/Scratch.h"

using namespace selvane;
using desktoptest::Column;
using desktoptest::Failure;
using desktoptest::Records;

namespace {

class InterBaseEngine : public ::testing::Test {
 protected:
  testsupport::ScratchDir dir{"interbase-engine"};

  // A database of our own with the given statements run in it.
  std::string MakeDatabase(const std::string& name, const std::vector<std::string>& sql,
                           const std::string& charset = "UTF8") {
    const std::string path = dir / name;
    // Scratch databases: nothing is lost when a crash cuts them short.
    auto attachment = firebird::Attachment::Create({path, "SYSDBA", ""}, {charset, false});
    for (const auto& statement : sql) {
      firebird::Transaction tx(attachment, firebird::TxMode::ReadWrite);
      firebird::Statement(attachment, tx, statement).Execute(tx);
      tx.Commit();
    }
    return path;
  }

  void Alias(const std::string& name, const std::string& path) {
    aliases_.reset();  // puts the environment back before the new file is named
    aliases_ = std::make_unique<testsupport::ScopedAliases>(
        dir.Path(), "[" + name + "]\nDRIVER=INTRBASE\nSERVER NAME=" + path + "\n");
  }

  std::int64_t Count(const std::string& database, const std::string& table) {
    TQuery query;
    query.SetDatabaseName(database);
    query.SQL().Add("SELECT COUNT(*) FROM " + table);
    query.Open();
    return query.Fields(0).AsLargeInt();
  }

 private:
  std::unique_ptr<testsupport::ScopedAliases> aliases_;
};

// A database of the window: alias, user and password as the window sets them.
void OpenAsTheWindowDoes(TDatabase& database, const std::string& name, const std::string& alias) {
  database.SetDatabaseName(name);
  database.SetLoginPrompt(false);
  database.SetAliasName(alias);
  database.Params().Clear();
  database.Params().Add("USER NAME=SYSDBA");
  database.Params().Add("PASSWORD=pondeviro");
  database.Open();
}

}  // namespace

TEST_F(InterBaseEngine, TheSampleDatabaseListsAndCountsItsUserTables) {
  const auto built = testsupport::EmployeeDatabase();
  if (built.empty()) GTEST_SKIP() << "employee.sql.gz or isql-fb not installed";
  std::filesystem::copy_file(built, dir / "employee.fdb");
  Alias("EMPLOYEE", dir / "employee.fdb");
  EXPECT_EQ(Session().GetAliasDriverName("EMPLOYEE"), "INTRBASE");

  TDatabase database;
  OpenAsTheWindowDoes(database, "dbLevo", "EMPLOYEE");
  EXPECT_TRUE(database.IsSQLBased());
  TStringList names;
  database.GetTableNames(names);
  // User tables only: no system tables, and not the view PHONE_LIST.
  EXPECT_EQ(names, (TStringList{"COUNTRY", "CUSTOMER", "DEPARTMENT", "EMPLOYEE", "EMPLOYEE_PROJECT",
                                "JOB", "PROJECT", "PROJ_DEPT_BUDGET", "SALARY_HISTORY", "SALES"}));
  EXPECT_EQ(Count("dbLevo", "EMPLOYEE"), 42);
  EXPECT_EQ(Count("dbLevo", "COUNTRY"), 16);

  TTable employee;
  employee.SetDatabaseName("dbLevo");
  employee.SetTableName("employee");  // stored in upper case, found all the same
  employee.Open();
  EXPECT_EQ(employee.FieldByName("SALARY").DataType(), ftBCD);
  EXPECT_EQ(employee.FieldByName("SALARY").Size(), 2);
  EXPECT_EQ(employee.FieldByName("HIRE_DATE").DataType(), ftDateTime);
  EXPECT_EQ(employee.FieldByName("DEPT_NO").DataType(), ftFixedChar);
  EXPECT_EQ(employee.FieldByName("FIRST_NAME").Size(), 15);
  int records = 0;
  for (employee.First(); !employee.Eof(); employee.Next()) ++records;
  EXPECT_EQ(records, 42);
  employee.First();
  EXPECT_EQ(employee.FieldByName("FULL_NAME").AsString(), "Nelson, Robert");
  EXPECT_EQ(employee.FieldByName("SALARY").AsVariant(),
            Variant::FromCurrency(Currency{1059000000}));

  // Appending leaves out what the database fills itself: the trigger numbers EMP_NO, the
  // defaults and the computed FULL_NAME apply.
  employee.Append();
  employee.FieldByName("FIRST_NAME").SetAsString("Ana");
  employee.FieldByName("LAST_NAME").SetAsString("Novak");
  employee.FieldByName("DEPT_NO").SetAsString("600");
  employee.FieldByName("JOB_CODE").SetAsString("VP");
  employee.FieldByName("JOB_GRADE").SetAsInteger(2);
  employee.FieldByName("JOB_COUNTRY").SetAsString("USA");
  employee.FieldByName("SALARY").SetAsFloat(100000);
  employee.Post();
  EXPECT_EQ(Count("dbLevo", "EMPLOYEE"), 43);
  EXPECT_EQ(Failure([&] { employee.Edit(); }),
            "Records of an InterBase table opened as a table can only be appended; change or "
            "delete them with a query");

  // A refused record keeps its values and the database's own message.
  employee.Append();
  employee.FieldByName("FIRST_NAME").SetAsString("Brez");
  const std::string refused = Failure([&] { employee.Post(); });
  EXPECT_NE(refused.find("LAST_NAME"), std::string::npos) << refused;
  EXPECT_EQ(employee.State(), TDataSetState::dsInsert);
  EXPECT_EQ(employee.FieldByName("FIRST_NAME").AsString(), "Brez");
  employee.Cancel();

  database.Close();
  EXPECT_FALSE(employee.Active());
}

TEST_F(InterBaseEngine, ColumnTypesBecomeFieldsThatHoldTheirValues) {
  const std::string path = MakeDatabase(
      "types.fdb",
      {"CREATE TABLE VRSTE (S SMALLINT, I INTEGER, B BIGINT, F FLOAT, D DOUBLE PRECISION, "
       "N NUMERIC(18,4), M DECIMAL(9,2), R NUMERIC(15,6), DT DATE, TM TIME, TS TIMESTAMP, "
       "C CHAR(5), V VARCHAR(20), MEMO BLOB SUB_TYPE 1, BIN BLOB SUB_TYPE 0, OK BOOLEAN)",
       "INSERT INTO VRSTE VALUES (-32768, 2147483647, 9007199254740993, 1.5, 0.1, "
       "'123456789012.3456', -0.05, 7.534512, '1850-06-01', '15:30:45.1230', "
       "'2001-03-04 15:30:00', 'ab', 'Čšž', 'Dolgo besedilo', x'00FF10', TRUE)",
       "INSERT INTO VRSTE (S) VALUES (NULL)"});
  Alias("VRSTE", path);
  TTable table;
  table.SetDatabaseName("VRSTE");  // an alias with no database of its own
  table.SetTableName("VRSTE");
  table.Open();
  struct Expect {
    const char* name;
    TFieldType type;
    int size;
    Variant value;
  } expected[] = {
      {"S", ftSmallint, 0, Variant::FromInteger(-32768)},
      {"I", ftInteger, 0, Variant::FromInteger(2147483647)},
      {"B", ftLargeint, 0, Variant::FromInteger(9007199254740993)},
      {"F", ftFloat, 0, Variant::FromFloat(1.5)},
      {"D", ftFloat, 0, Variant::FromFloat(0.1)},
      {"N", ftBCD, 4, Variant::FromCurrency(Currency{1234567890123456})},
      {"M", ftBCD, 2, Variant::FromCurrency(Currency{-500})},
      {"R", ftFloat, 0, Variant::FromFloat(7.534512)},  // more decimals than BCD keeps
      {"DT", ftDate, 0, Variant::FromDateTime(EncodeDate(1850, 6, 1))},
      {"TM", ftTime, 0, Variant::FromDateTime(EncodeTime(15, 30, 45, 123))},
      {"TS", ftDateTime, 0,
       Variant::FromDateTime(CombineDateTime(EncodeDate(2001, 3, 4), EncodeTime(15, 30, 0, 0)))},
      {"C", ftFixedChar, 5, Variant::FromString("ab   ")},
      {"V", ftString, 20, Variant::FromString("Čšž")},
      {"MEMO", ftMemo, 0, Variant::FromString("Dolgo besedilo")},
      {"BIN", ftBlob, 0, Variant::FromBytes({0x00, 0xFF, 0x10})},
      {"OK", ftBoolean, 0, Variant::FromBoolean(true)},
  };
  ASSERT_EQ(table.FieldCount(), static_cast<int>(std::size(expected)));
  auto rows = Records(table);
  ASSERT_EQ(rows.size(), 2u);
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const TField& field = table.Fields(static_cast<int>(i));
    EXPECT_EQ(field.FieldName(), expected[i].name);
    EXPECT_EQ(field.DataType(), expected[i].type) << expected[i].name;
    EXPECT_EQ(field.Size(), expected[i].size) << expected[i].name;
    EXPECT_EQ(rows[0][i], expected[i].value) << expected[i].name;
    EXPECT_TRUE(rows[1][i].IsNull()) << expected[i].name;
  }
  table.Close();
  EXPECT_FALSE(Session().FindDatabase("VRSTE")->Connected());  // let go with its last table
}

TEST_F(InterBaseEngine, AppendsCommitWithTheDatabaseTransaction) {
  Alias("FIRMA", MakeDatabase("firma.fdb",
                              {"CREATE TABLE ARTIKLI (SIFRA INTEGER NOT NULL, "
                               "NAZIV VARCHAR(30), SLIKA BLOB, OPIS BLOB SUB_TYPE 1)"},
                              "WIN1250"));
  TDatabase database;
  OpenAsTheWindowDoes(database, "dbDesno", "FIRMA");
  EXPECT_EQ(database.TransIsolation(), TTransIsolation::tiReadCommitted);
  EXPECT_FALSE(database.InTransaction());
  database.StartTransaction();
  EXPECT_TRUE(database.InTransaction());
  EXPECT_EQ(Failure([&] { database.StartTransaction(); }), "A transaction is already active");

  TTable table;
  table.SetDatabaseName("dbDesno");
  table.SetTableName("ARTIKLI");
  table.Open();
  const Bytes picture(400000, 0x5A);
  for (int i = 1; i <= 120; ++i) {
    table.Append();
    table.FieldByName("SIFRA").SetAsInteger(i);
    table.FieldByName("NAZIV").SetAsString("Žličnik " + std::to_string(i));
    table.FieldByName("SLIKA").SetAsVariant(Variant::FromBytes(picture));
    table.FieldByName("OPIS").SetAsString("Opis čšž");
    table.Post();
  }
  table.Close();
  EXPECT_EQ(Count("dbDesno", "ARTIKLI"), 0);  // reading sees committed records only
  database.Commit();
  EXPECT_FALSE(database.InTransaction());
  EXPECT_EQ(Count("dbDesno", "ARTIKLI"), 120);

  table.Open();
  table.First();
  EXPECT_EQ(table.FieldByName("NAZIV").AsString(), "Žličnik 1");
  EXPECT_EQ(table.FieldByName("OPIS").AsString(), "Opis čšž");
  EXPECT_EQ(table.FieldByName("SLIKA").AsVariant(), Variant::FromBytes(picture));
  table.Close();

  // Rolled back work is gone; closing the database rolls back what is still open.
  database.StartTransaction();
  table.Open();
  table.AppendRecord({Variant::FromInteger(500)});
  table.Close();
  database.Rollback();
  EXPECT_EQ(Count("dbDesno", "ARTIKLI"), 120);
  database.StartTransaction();
  table.Open();
  table.AppendRecord({Variant::FromInteger(501)});
  database.Close();
  database.Open();
  EXPECT_EQ(Count("dbDesno", "ARTIKLI"), 120);
}

// Forward only (a copy), a table keeps a few rows in memory however many it reads or
// appends: going back over those it forgot reads them anew from the start, where that gives
// the same rows, and is refused where rows appended in the open transaction would be missing.
TEST_F(InterBaseEngine, AForwardOnlyTableReadsAnewWhatItForgotAndRefusesWhereItCannot) {
  constexpr int kRecords = 1500;
  Alias("VELIKA",
        MakeDatabase("velika.fdb", {"CREATE TABLE ZAPISI (ID INTEGER, NAZIV VARCHAR(20))",
                                    "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " +
                                        std::to_string(kRecords) +
                                        ") DO BEGIN INSERT INTO ZAPISI VALUES (:I, 'r' || :I); "
                                        "I = I + 1; END END"}));
  TDatabase database;
  OpenAsTheWindowDoes(database, "dbVelika", "VELIKA");
  TTable table;
  table.SetDatabaseName("dbVelika");
  table.SetTableName("ZAPISI");
  table.SetReadOnly(true);
  table.SetForwardOnly(true);
  table.Open();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    std::int64_t sum = 0;
    int records = 0;
    for (table.First(); !table.Eof(); table.Next()) {
      ++records;
      sum += table.FieldByName("ID").AsInteger();
      EXPECT_EQ(table.FieldByName("NAZIV").AsString(), "r" + std::to_string(records));
    }
    EXPECT_EQ(records, kRecords);
    EXPECT_EQ(sum, std::int64_t{kRecords} * (kRecords + 1) / 2);
    EXPECT_EQ(table.RecordCount(), kRecords);
  }
  table.Close();

  database.StartTransaction();
  table.SetReadOnly(false);
  table.Open();
  for (int i = 1; i <= 600; ++i) table.AppendRecord({Variant::FromInteger(kRecords + i)});
  EXPECT_EQ(table.RecordCount(), kRecords + 600);
  EXPECT_NE(Failure([&] { table.First(); }).find("is no longer held"), std::string::npos);
  table.Close();
  database.Commit();
  EXPECT_EQ(Count("dbVelika", "ZAPISI"), kRecords + 600);

  // Not forward only, everything read or appended stays at hand.
  database.StartTransaction();
  table.SetForwardOnly(false);
  table.Open();
  for (int i = 1; i <= 300; ++i) table.AppendRecord({Variant::FromInteger(i)});
  table.First();
  EXPECT_EQ(table.FieldByName("ID").AsInteger(), 1);
  table.Close();
  database.Rollback();
}

TEST_F(InterBaseEngine, QueriesRunRealSql) {
  Alias("FIRMA", MakeDatabase("sql.fdb", {}));
  TDatabase database;
  OpenAsTheWindowDoes(database, "dbLevo", "FIRMA");
  TQuery query;
  query.SetDatabaseName("dbLevo");
  // The column types of a copy into InterBase.
  query.SQL().Add(
      "CREATE TABLE ARTIKLI(SIFRA INTEGER, KOS SMALLINT, AKTIVEN CHAR(01), CENA DOUBLE PRECISION,");
  query.SQL().Add("DATUM DATE, NAZIV CHAR(30), SLIKA BLOB, OPIS BLOB)");
  query.ExecSQL();
  query.SQL().SetText("INSERT INTO ARTIKLI (SIFRA, NAZIV) SELECT 1, 'a' FROM RDB$DATABASE");
  query.ExecSQL();
  EXPECT_EQ(query.RowsAffected(), 1);
  query.SQL().SetText("UPDATE ARTIKLI SET AKTIVEN = 'T'");
  query.ExecSQL();
  EXPECT_EQ(query.RowsAffected(), 1);

  // An open table sees records committed since when it is refreshed.
  TTable table;
  table.SetDatabaseName("dbLevo");
  table.SetTableName("ARTIKLI");
  table.Open();
  EXPECT_EQ(table.RecordCount(), 1);
  query.SQL().SetText("INSERT INTO ARTIKLI (SIFRA, NAZIV) VALUES (2, 'b')");
  query.ExecSQL();
  EXPECT_EQ(table.RecordCount(), 1);
  table.Refresh();
  EXPECT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(Column(table, "SIFRA"), (std::vector<std::string>{"1", "2"}));
  table.Close();
  query.SQL().SetText("DELETE FROM ARTIKLI WHERE SIFRA = 2");
  query.ExecSQL();

  query.SQL().SetText("SELECT SIFRA, AKTIVEN, NAZIV FROM ARTIKLI");
  query.Open();
  EXPECT_EQ(query.FieldByName("aktiven").AsString(), "T");
  EXPECT_EQ(query.FieldByName("NAZIV").Size(), 30);
  EXPECT_FALSE(query.CanModify());
  query.Close();

  query.SQL().SetText("DROP TABLE ARTIKLI");
  query.ExecSQL();
  TStringList names;
  database.GetTableNames(names);
  EXPECT_EQ(names.Count(), 0);
  query.SQL().SetText("DROP TABLE ARTIKLI");
  const std::string message = Failure([&] { query.ExecSQL(); });
  EXPECT_NE(message.find("ARTIKLI"), std::string::npos) << message;
}

TEST_F(InterBaseEngine, AMissingDatabaseFailsWithTheEnginesMessage) {
  Alias("IZGUBLJENA", dir / "izgubljena.fdb");
  TDatabase database;
  database.SetDatabaseName("dbLevo");
  database.SetAliasName("IZGUBLJENA");
  const std::string message = Failure([&] { database.Open(); });
  EXPECT_NE(message.find("izgubljena.fdb"), std::string::npos) << message;
  EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
  EXPECT_FALSE(database.Connected());

  TTable table;
  table.SetDatabaseName("dbLevo");
  table.SetTableName("X");
  EXPECT_EQ(Failure([&] { table.Open(); }), message);
  EXPECT_FALSE(table.Active());

  // A table that is not there: the engine names it, the database stays open, the table not.
  Alias("PRAZNA", MakeDatabase("prazna.fdb", {}));
  database.SetAliasName("PRAZNA");
  database.Open();
  const std::string unknown = Failure([&] { table.Open(); });
  EXPECT_NE(unknown.find("Table unknown"), std::string::npos) << unknown;
  EXPECT_FALSE(table.Active());
  EXPECT_EQ(database.DataSetCount(), 0);
  EXPECT_TRUE(database.Connected());
}
