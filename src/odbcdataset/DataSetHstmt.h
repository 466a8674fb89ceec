#pragma once

// The statement settings of an ODBC data set (published as its hStmt) and the description of
// the table its generated row statements write (the target).

#include <cstdint>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "odbc/Stmt.h"

namespace selvane {

class TCustomOEDataSet;

// Which table the row statements write and which of its columns they key on or leave out.
// Stored as five strings: the version, Table, then the three lists, each item followed by ";".
class TTarget {
 public:
  explicit TTarget(THstmt& statement) : statement_(&statement) {}

  const std::string& Table() const { return table_; }
  void SetTable(const std::string& table) { table_ = table; }
  TStringList& PrimaryCols() { return primary_; }
  const TStringList& PrimaryCols() const { return primary_; }
  TStringList& IgnoreInsertCols() { return ignoreInsert_; }
  const TStringList& IgnoreInsertCols() const { return ignoreInsert_; }
  TStringList& IgnoreUpdateCols() { return ignoreUpdate_; }
  const TStringList& IgnoreUpdateCols() const { return ignoreUpdate_; }

  void Clear();
  bool Empty() const;

  // The stored form and the way back. Forms older than "OE5.03" may have no update list of
  // their own: their insert list then serves both.
  std::vector<std::string> Write() const;
  void Read(const std::vector<std::string>& stored);

  // Before a row operation: the statement's TargetTable, its key columns and the columns
  // left out of this operation (insert, or update and delete).
  void Apply(bool insert) const;

  static std::string JoinList(const TStringList& list);
  static void SplitList(const std::string& text, TStringList& list);

 private:
  THstmt* statement_;
  std::string table_;
  TStringList primary_;
  TStringList ignoreInsert_;
  TStringList ignoreUpdate_;
};

// The statement's settings as the data set publishes them. Settings that change what the
// driver's cursor is terminate the statement first (which closes the data set); the cursor
// switches keep the data set's Cached in line with what the statement can do.
class TDataSetHstmt {
 public:
  TDataSetHstmt(TCustomOEDataSet& dataSet, THstmt& statement);
  ~TDataSetHstmt();
  TDataSetHstmt(const TDataSetHstmt&) = delete;
  TDataSetHstmt& operator=(const TDataSetHstmt&) = delete;

  THstmt& Statement() const { return *statement_; }

  std::uint32_t ConcurrencyType() const { return statement_->ConcurrencyType(); }
  void SetConcurrencyType(std::uint32_t value);
  std::uint32_t CursorType() const { return statement_->CursorType(); }
  void SetCursorType(std::uint32_t value);
  std::uint32_t RowSetSize() const { return statement_->RowSetSize(); }
  void SetRowSetSize(std::uint32_t value);
  bool SkipByPosition() const { return statement_->SkipByPosition(); }
  void SetSkipByPosition(bool value);
  bool SkipByCursor() const { return statement_->SkipByCursor(); }
  void SetSkipByCursor(bool value);
  bool BindBookmarks() const { return statement_->BindBookmarks(); }
  void SetBindBookmarks(bool value);
  std::int32_t BlobSize() const { return statement_->BlobSize(); }
  void SetBlobSize(std::int32_t value) { statement_->SetBlobSize(value); }
  bool BlobDeferral() const { return statement_->BlobDeferral(); }
  void SetBlobDeferral(bool value) { statement_->SetBlobDeferral(value); }
  TBlobPlacement BlobPlacement() const { return statement_->BlobPlacement(); }
  void SetBlobPlacement(TBlobPlacement value) { statement_->SetBlobPlacement(value); }
  bool ExecAsync() const { return statement_->ExecAsync(); }
  void SetExecAsync(bool value) { statement_->SetExecAsync(value); }
  TEmptyToNull EmptyStringToNull() const { return statement_->EmptyStringToNull(); }
  void SetEmptyStringToNull(TEmptyToNull value) { statement_->SetEmptyStringToNull(value); }
  TStringTrimming StringTrimming() const { return statement_->StringTrimming(); }
  void SetStringTrimming(TStringTrimming value) { statement_->SetStringTrimming(value); }
  bool BindByName() const { return statement_->BindByName(); }
  void SetBindByName(bool value) { statement_->SetBindByName(value); }
  TRowCountMethod RowCountMethod() const { return statement_->RowCountMethod(); }
  void SetRowCountMethod(TRowCountMethod value) { statement_->SetRowCountMethod(value); }
  TNoRowsAffected NoRowsAffected() const { return statement_->NoRowsAffected(); }
  void SetNoRowsAffected(TNoRowsAffected value) { statement_->SetNoRowsAffected(value); }
  TTarget& Target() { return target_; }
  const TTarget& Target() const { return target_; }

 private:
  TCustomOEDataSet* dataSet_;
  THstmt* statement_;
  TTarget target_;
};

}  // namespace selvane
