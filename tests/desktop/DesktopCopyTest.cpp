// A table travels from an InterBase database into a Paradox directory and back through the
// data set interface alone, the way the transfer copies records: every record and value
// arrives.

#include <gtest/gtest.h>

#include <filesystem>

#include "DesktopTestSupport.h"
#include "desktop/Database.h"
#include "desktop/Query.h"
#include "desktop/Table.h"
#include "support/Aliases.h"
#include "support/Scratch.h"

using namespace selvane;
using desktoptest::Records;

namespace {

void CopyRecords(TDataSet& source, TDataSet& dest) {
  for (source.First(); !source.Eof(); source.Next()) {
    dest.Append();
    for (int i = 0; i < source.FieldCount(); ++i) {
      const TField& from = source.Fields(i);
      if (TField* to = dest.FindField(from.FieldName())) to->SetAsVariant(from.AsVariant());
    }
    dest.Post();
  }
}

}  // namespace

TEST(DesktopCopy, EmployeesTravelToParadoxAndBackIntact) {
  const auto built = testsupport::EmployeeDatabase();
  if (built.empty()) GTEST_SKIP() << "employee.sql.gz or isql-fb not installed";
  testsupport::ScratchDir dir("copy");
  std::filesystem::copy_file(built, dir / "employee.fdb");
  const std::string paradox = dir / "paradox";
  std::filesystem::create_directories(paradox);
  testsupport::ScopedAliases aliases(
      dir.Path(), "[EMPLOYEE]\nDRIVER=INTRBASE\nSERVER NAME=" + dir / "employee.fdb" +
                      "\n[PX]\nDRIVER=STANDARD\nPATH=" + paradox + "\nDEFAULT DRIVER=PARADOX\n");

  TDatabase interbase;
  interbase.SetDatabaseName("dbLevo");
  interbase.SetAliasName("EMPLOYEE");
  interbase.Open();
  TDatabase desktop;
  desktop.SetDatabaseName("dbDesno");
  desktop.SetAliasName("PX");
  desktop.SetTransIsolation(TTransIsolation::tiDirtyRead);
  desktop.Open();

  TTable source;
  source.SetDatabaseName("dbLevo");
  source.SetTableName("EMPLOYEE");
  source.Open();
  const auto original = Records(source);
  ASSERT_EQ(original.size(), 42u);

  // The Paradox table from the source's own field definitions.
  TTable copy;
  copy.SetDatabaseName("dbDesno");
  copy.SetTableName("EMPLOYEE");
  for (int i = 0; i < source.FieldCount(); ++i) {
    const TField& f = source.Fields(i);
    copy.FieldDefs().Add(f.FieldName(), f.DataType(), f.Size());
  }
  copy.IndexDefs().Add("", "EMP_NO", {ixPrimary, ixUnique});
  copy.CreateTable();
  copy.Open();
  desktop.StartTransaction();
  CopyRecords(source, copy);
  desktop.Commit();
  copy.Close();
  copy.Open();
  EXPECT_EQ(Records(copy), original);  // key order is EMP_NO order, as the source reads

  // And back into a new InterBase table.
  TQuery ddl;
  ddl.SetDatabaseName("dbLevo");
  ddl.SQL().SetText(
      "CREATE TABLE EMPLOYEE_COPY (EMP_NO SMALLINT, FIRST_NAME VARCHAR(15), "
      "LAST_NAME VARCHAR(20), PHONE_EXT VARCHAR(4), HIRE_DATE TIMESTAMP, DEPT_NO CHAR(3), "
      "JOB_CODE VARCHAR(5), JOB_GRADE SMALLINT, JOB_COUNTRY VARCHAR(15), "
      "SALARY NUMERIC(10,2), FULL_NAME VARCHAR(37))");
  ddl.ExecSQL();
  TTable back;
  back.SetDatabaseName("dbLevo");
  back.SetTableName("EMPLOYEE_COPY");
  back.Open();
  interbase.StartTransaction();
  CopyRecords(copy, back);
  interbase.Commit();
  back.Close();

  TQuery check;
  check.SetDatabaseName("dbLevo");
  check.SQL().SetText("SELECT * FROM EMPLOYEE_COPY ORDER BY EMP_NO");
  check.Open();
  EXPECT_EQ(Records(check), original);
}
