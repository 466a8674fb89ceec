#pragma once

// A connection to one real driver per test, and scratch tables that are dropped afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odbc/OCL.h"
#include "support/RealDrivers.h"

namespace selvane::test {

class StmtDriverTest : public ::testing::TestWithParam<RealDriver> {
 protected:
  void SetUp() override { GetParam().UseDataSource(dbc); }

  void TearDown() override {
    for (const std::string& table : tables_) {
      try {
        Exec("DROP TABLE " + table);
      } catch (const std::exception& e) {
        ADD_FAILURE() << "could not drop " << table << ": " << e.what();
      }
    }
  }

  bool IsPostgres() const { return GetParam().serverBased; }

  // Creates a table with a name of this test's own and returns the name.
  std::string Table(const std::string& columns) {
    const std::string name = UniqueName("st");
    Exec("CREATE TABLE " + name + " (" + columns + ")");
    tables_.push_back(name);
    return name;
  }

  // Drops a table this test created itself; `sqlName` is the name as the SQL text writes it.
  void DropAfterwards(const std::string& sqlName) { tables_.push_back(sqlName); }

  void Exec(const std::string& sql) {
    THstmt stmt;
    stmt.SetHdbc(&dbc);
    stmt.SetSQL(sql);
    stmt.Execute();
  }

  // Column 1 of the first row, as text.
  std::string Scalar(const std::string& sql) {
    THstmt stmt;
    stmt.SetHdbc(&dbc);
    stmt.SetSQL(sql);
    stmt.Execute();
    return stmt.FetchNext() ? stmt.ColString(1) : "<no row>";
  }

  // A statement on this test's connection.
  void Use(THstmt& stmt, const std::string& sql) {
    stmt.SetHdbc(&dbc);
    stmt.SetSQL(sql);
  }

  THdbc dbc;

 private:
  std::vector<std::string> tables_;
};

// "Čebelarstvo Šumnik, Žiri" and friends: the letters that must survive every trip.
inline const std::string kSlovenian = "čšž ČŠŽ Čebelarstvo Šumnik, Žiri";

}  // namespace selvane::test
