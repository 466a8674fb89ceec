#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/RowSource.h"
#include "desktop/firebird/Statement.h"

namespace selvane {
class TDatabase;
}

namespace selvane::desktop {

// Rows of an InterBase table or query, read as the data set moves on. Reading runs in a
// read-only transaction of its own for as long as the rows are open, so it never holds
// back the database's transaction, and its commit never ends the reading.
class FirebirdRowSource : public RowSource {
 public:
  // Opens `sql`, a statement that gives rows.
  FirebirdRowSource(TDatabase& database, const std::string& sql);
  ~FirebirdRowSource() override;

  const std::vector<ColumnInfo>& Columns() const override { return columns_; }
  bool Has(std::size_t index) override;
  std::size_t FetchAll() override;
  const Row& At(std::size_t index) const override { return rows_.at(index - first_); }
  std::uint64_t IdAt(std::size_t index) const override { return index + 1; }
  std::optional<std::size_t> IndexOf(std::uint64_t id) override;
  // Reads the rows again, in a new reading transaction that sees what was committed since.
  void Reload() override;
  void SetForwardOnly(bool forward) override { forward_ = forward; }

 protected:
  // Adds a row after the last; forward only, the oldest held go.
  std::size_t Hold(Row row);

  TDatabase& database_;
  std::vector<ColumnInfo> columns_;
  // Rows [first_, first_ + rows_.size()): all of them, unless forward only.
  std::deque<Row> rows_;
  std::size_t first_ = 0;
  // Rows were added that the reading transaction does not see.
  bool appended_ = false;

 private:
  bool FetchOne();
  void OpenCursor();
  void CloseCursor();

  std::string sql_;
  std::unique_ptr<firebird::Transaction> read_;
  std::unique_ptr<firebird::Statement> statement_;
  std::unique_ptr<firebird::Cursor> cursor_;
  bool forward_ = false;
};

// An InterBase table: its rows, and new records appended with INSERT through the database
// (in its transaction, or committed at once when it has none).
class FirebirdTableSource : public FirebirdRowSource {
 public:
  FirebirdTableSource(TDatabase& database, const std::string& quotedName, bool readOnly);

  bool CanModify() const override { return !readOnly_; }
  void CheckUpdate() const override;
  std::size_t Insert(const Row& values) override;
  void Update(std::size_t index, const Row& values) override;
  void Remove(std::size_t index) override;

 private:
  std::string quotedName_;
  bool readOnly_;
  // INSERT statements prepared per set of columns given, reused record after record.
  std::map<std::vector<bool>, std::unique_ptr<firebird::Statement>> inserts_;
};

// "NAME" with inner quotes doubled: a name can never become part of the statement.
std::string QuoteIdentifier(const std::string& name);
// The stored name of a table: as given when it exists so, otherwise in upper case when
// that exists (unquoted names are stored in upper case), otherwise as given.
std::string StoredTableName(TDatabase& database, const std::string& name);

}  // namespace selvane::desktop
