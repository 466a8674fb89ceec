#pragma once

// A connection to one real driver per test, scratch tables dropped afterwards, and data sets
// set up the way the transfer sets up a source and a destination.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "odbc/OCL.h"
#include "odbc/StmtFixture.h"
#include "odbcdataset/OEDataSet.h"
#include "support/RealDrivers.h"

namespace selvane::test {

class DataSetDriverTest : public StmtDriverTest {
 protected:
  // A source: read forward, nothing cached, not editable.
  std::unique_ptr<TwwOEDataSet> Source(const std::string& table) {
    auto ds = std::make_unique<TwwOEDataSet>();
    ds->SetHdbc(&dbc);
    ds->SetCached(false);
    ds->SetEditable(false);
    ds->SetTableName(table);
    return ds;
  }

  // A destination: cached and editable, records written through generated statements.
  std::unique_ptr<TwwOEDataSet> Destination(const std::string& table) {
    auto ds = std::make_unique<TwwOEDataSet>();
    ds->SetHdbc(&dbc);
    ds->SetCached(true);
    ds->SetEditable(true);
    ds->SetTableName(table);
    return ds;
  }

  // Every row of `sql`, each column as text ("<null>" for NULL), columns joined by "|".
  std::vector<std::string> Rows(const std::string& sql) {
    THstmt stmt;
    Use(stmt, sql);
    stmt.Execute();
    std::vector<std::string> rows;
    while (stmt.FetchNext()) {
      std::string row;
      for (int col = 1; col <= stmt.NumCols(); ++col) {
        if (col > 1) row += "|";
        row += stmt.ColNull(col) ? "<null>" : stmt.ColString(col);
      }
      rows.push_back(row);
    }
    return rows;
  }

  // Every record of an open data set from where it stands, fields as AsString joined by "|".
  static std::vector<std::string> Records(TDataSet& ds) {
    std::vector<std::string> rows;
    for (; !ds.Eof(); ds.Next()) {
      std::string row;
      for (int i = 0; i < ds.FieldCount(); ++i) {
        if (i > 0) row += "|";
        row += ds.Fields(i).IsNull() ? "<null>" : ds.Fields(i).AsString();
      }
      rows.push_back(row);
    }
    return rows;
  }
};

}  // namespace selvane::test
