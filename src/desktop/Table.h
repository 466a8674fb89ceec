#pragma once

#include <string>

#include "desktop/DesktopDataSet.h"

namespace selvane {

// A table of a desktop database as a data set. DatabaseName names a database (TDatabase),
// an alias, or a directory of Paradox tables; with an empty DatabaseName, TableName is the
// table's file path.
class TTable : public TDesktopDataSet {
 public:
  TTable();
  ~TTable() override;

  const std::string& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const std::string& name);
  const std::string& TableName() const { return tableName_; }
  void SetTableName(const std::string& name);
  // Opened for reading only: Append, Edit and Delete fail.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);

  // Creates the table as a Paradox table from FieldDefs and IndexDefs (one primary index
  // on the leading fields, or none), replacing an older table of that name. The data set
  // must be closed.
  void CreateTable();
  bool Exists();

 protected:
  std::unique_ptr<desktop::RowSource> OpenSource() override;

 private:
  std::string databaseName_;
  std::string tableName_;
  bool readOnly_ = false;
};

}  // namespace selvane
