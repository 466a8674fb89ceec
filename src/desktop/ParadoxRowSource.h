#pragma once

#include <memory>

#include "desktop/RowSource.h"
#include "desktop/SharedParadoxTable.h"

namespace selvane::desktop {

// The rows of a Paradox table, through the object the process shares for its file.
class ParadoxRowSource : public RowSource {
 public:
  ParadoxRowSource(std::shared_ptr<SharedParadoxTable> table, bool readOnly)
      : table_(std::move(table)), readOnly_(readOnly) {}

  const std::vector<ColumnInfo>& Columns() const override { return table_->Columns(); }
  bool Has(std::size_t index) override { return index < table_->Count(); }
  std::size_t FetchAll() override { return table_->Count(); }
  const Row& At(std::size_t index) const override { return table_->At(index); }
  std::uint64_t IdAt(std::size_t index) const override { return table_->IdAt(index); }
  std::optional<std::size_t> IndexOf(std::uint64_t id) override { return table_->IndexOf(id); }

  bool CanModify() const override { return !readOnly_; }
  std::size_t Insert(const Row& values) override { return table_->Append(values); }
  void Update(std::size_t index, const Row& values) override { table_->Update(index, values); }
  void Remove(std::size_t index) override { table_->Remove(index); }
  void Reload() override { table_->Reload(); }
  void BeforeSeek() override {
    if (table_->NewRowsOutOfOrder()) table_->Flush();
  }
  void Flush() override {
    if (table_->HasPending()) table_->Flush();
  }

 private:
  std::shared_ptr<SharedParadoxTable> table_;
  bool readOnly_;
};

// Rows computed by the engine itself, such as the count of a local SELECT COUNT(*).
class ValueRowSource : public RowSource {
 public:
  ValueRowSource(std::vector<ColumnInfo> columns, std::vector<Row> rows)
      : columns_(std::move(columns)), rows_(std::move(rows)) {}

  const std::vector<ColumnInfo>& Columns() const override { return columns_; }
  bool Has(std::size_t index) override { return index < rows_.size(); }
  std::size_t FetchAll() override { return rows_.size(); }
  const Row& At(std::size_t index) const override { return rows_.at(index); }
  std::uint64_t IdAt(std::size_t index) const override { return index + 1; }
  std::optional<std::size_t> IndexOf(std::uint64_t id) override {
    if (id == 0 || id > rows_.size()) return std::nullopt;
    return id - 1;
  }

 private:
  std::vector<ColumnInfo> columns_;
  std::vector<Row> rows_;
};

}  // namespace selvane::desktop
