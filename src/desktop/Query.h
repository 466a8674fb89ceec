#pragma once

#include <cstdint>
#include <string>

#include "core/StringList.h"
#include "desktop/DesktopDataSet.h"

namespace selvane {

// SQL on a desktop database. On an InterBase database the text goes to the server as it is;
// on a directory of Paradox tables the engine runs the few statements it knows itself:
// SELECT COUNT(*) FROM, DELETE FROM, UPDATE ... SET one column to a literal, DROP TABLE and
// CREATE TABLE (names with blanks in double quotes). Open runs a statement that gives rows,
// ExecSQL one that does not.
class TQuery : public TDesktopDataSet {
 public:
  TQuery();
  ~TQuery() override;

  const std::string& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const std::string& name);
  // The statement's lines. Change them only while the query is closed (SetSQL closes it).
  TStringList& SQL() { return sql_; }
  const TStringList& SQL() const { return sql_; }
  void SetSQL(const TStringList& lines);

  void ExecSQL();
  // Records the last ExecSQL changed (or counted); -1 before the first.
  std::int64_t RowsAffected() const { return rowsAffected_; }

 protected:
  std::unique_ptr<desktop::RowSource> OpenSource() override;

 private:
  std::string Text() const;

  std::string databaseName_;
  TStringList sql_;
  std::int64_t rowsAffected_ = -1;
};

}  // namespace selvane
