#pragma once

#include <deque>
#include <memory>

#include "desktop/RowSource.h"
#include "desktop/SharedParadoxTable.h"

namespace selvane::desktop {

// The rows of a Paradox table, through the object the process shares for its file.
//
// While nothing changes the table, the rows stream from the file: a window of the rows
// around the last one asked for is kept, so that reading forward (a copy) holds a few rows
// whatever the table's size, and a step back stays cheap. A row outside the window is found
// by reading the file again from its start, skipping what comes before it undecoded (Last,
// bookmarks, long steps back). Once a change comes, the shared object holds the rows and
// this source shows them.
class ParadoxRowSource : public RowSource {
 public:
  ParadoxRowSource(std::shared_ptr<SharedParadoxTable> table, bool readOnly);
  ~ParadoxRowSource() override;

  const std::vector<ColumnInfo>& Columns() const override { return table_->Columns(); }
  bool Has(std::size_t index) override;
  std::size_t FetchAll() override;
  const Row& At(std::size_t index) const override;
  std::uint64_t IdAt(std::size_t index) const override;
  std::optional<std::size_t> IndexOf(std::uint64_t id) override;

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

  DecodeProblems Undecodable() const override { return table_->Undecodable(); }
  std::optional<RecordCountDisagreement> CountDisagreement() const override {
    return table_->CountDisagreement();
  }

 private:
  bool Streaming() const { return !table_->Loaded(); }
  // Forgets the window when the file was written or read again since it was filled.
  void FollowGeneration();
  // Brings row `index` into the window; false when the table has fewer rows.
  bool Reach(std::size_t index);
  std::size_t ReaderPosition() const;
  void Restart();

  std::shared_ptr<SharedParadoxTable> table_;
  bool readOnly_;
  std::unique_ptr<paradox::TableReader> reader_;
  std::uint64_t generation_ = 0;
  std::deque<Row> window_;
  std::size_t windowStart_ = 0;  // row number of window_.front(); the window ends where the
                                 // reader stands
  std::optional<std::size_t> count_;
  std::vector<Variant> values_;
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
