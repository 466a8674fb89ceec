#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dataset/DataSet.h"

namespace selvane::testing {

struct MemColumn {
  std::string name;
  TFieldType type;
  std::uint16_t size = 0;
  bool required = false;
};

// A column value as the table stores it: native bytes, or the content of a large object;
// nullopt is null.
using MemValue = std::optional<Bytes>;

struct MemRow {
  std::int32_t id = 0;
  std::vector<MemValue> values;
};

// A small table held in memory, driven entirely through the implementation operations, so
// that the model can be exercised without a database. Rows carry ids that serve as
// bookmarks; the cursor is an index with -1 before the first row and Rows().size() after the
// last.
class MemDataSet : public TDataSet {
 public:
  explicit MemDataSet(std::vector<MemColumn> columns);
  ~MemDataSet() override;

  std::vector<MemRow>& Rows() { return rows_; }
  // Adds a stored row, encoding each value in the column's native form by hand (not through
  // the field classes, which are what the tests look at). Null stays null.
  void AddRow(const std::vector<Variant>& values);
  // A stored value decoded the same way, to see what reached the table.
  Variant Stored(std::size_t row, std::size_t column) const;

  void SetEditable(bool editable) { editable_ = editable; }
  // Values of this column must be unique among the stored rows ("Key violation").
  void SetUniqueColumn(int column) { uniqueColumn_ = column; }
  // Opening fails with this message.
  void SetOpenFailure(std::string message) { openFailure_ = std::move(message); }
  using TDataSet::SetBufferCount;

  int postCount = 0;
  int initFieldDefsCount = 0;

 protected:
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return open_; }
  void InternalInitFieldDefs() override;
  void InternalFirst() override { position_ = -1; }
  void InternalLast() override { position_ = static_cast<int>(rows_.size()); }
  TGetResult GetRecord(TRecordBuffer* buffer, TGetMode mode, bool doCheck) override;
  std::unique_ptr<TRecordBuffer> AllocRecordBuffer() override;
  int GetRecordSize() const override;
  void InternalInitRecord(TRecordBuffer& buffer) override;
  bool GetFieldData(const TField& field, void* buffer) override;
  void SetFieldData(TField& field, const void* buffer) override;
  std::unique_ptr<TStream> CreateBlobStream(TField& field, TBlobStreamMode mode) override;
  void InternalPost() override;
  void InternalAddRecord(TRecordBuffer& buffer, bool append) override;
  void InternalDelete() override;
  void InternalSetToRecord(TRecordBuffer& buffer) override;
  TBookmark GetBookmarkData(const TRecordBuffer& buffer) const override;
  void SetBookmarkData(TRecordBuffer& buffer, const TBookmark& bookmark) override;
  TBookmarkFlag GetBookmarkFlag(const TRecordBuffer& buffer) const override;
  void SetBookmarkFlag(TRecordBuffer& buffer, TBookmarkFlag flag) override;
  void InternalGotoBookmark(const TBookmark& bookmark) override;
  int GetRecNo() override;
  int GetRecordCount() override { return static_cast<int>(rows_.size()); }
  bool GetCanModify() const override { return editable_; }

 private:
  int IndexOfId(std::int32_t id) const;
  void CheckUnique(const std::vector<MemValue>& values, int skipIndex) const;
  // Places a new row made from `values` where a new record with `flag` and `bookmark`
  // belongs, and makes it current.
  void StoreNewRow(const std::vector<MemValue>& values, TBookmarkFlag flag,
                   const TBookmark& bookmark, bool append);

  std::vector<MemColumn> columns_;
  std::vector<MemRow> rows_;
  std::int32_t lastId_ = 0;
  int position_ = -1;
  bool open_ = false;
  bool editable_ = true;
  int uniqueColumn_ = -1;
  std::string openFailure_;
};

}  // namespace selvane::testing
