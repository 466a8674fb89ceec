#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "dataset/DataSet.h"
#include "desktop/RowSource.h"

namespace selvane {

class TDatabase;

// What desktop tables and queries share: the record buffers, positions and field values of
// the data set model, kept over the rows of a RowSource that the concrete class opens.
class TDesktopDataSet : public TDataSet {
 public:
  TDesktopDataSet();
  ~TDesktopDataSet() override;

  // Writes changes still waiting to go to the files (Paradox tables write in batches).
  void FlushChanges();
  // Closes; changes that cannot be written are given up instead of stopping the close.
  // For destructors and for closing a database that is going away.
  void CloseQuietly();

  // What the records read so far could not give exactly: text values with bytes their code
  // page cannot map (read as U+FFFD), and a header whose record count disagrees with the
  // records the table holds (known once the records were read to the end). Kept after Close
  // until the next Open, so that a copy can report them when it is done.
  desktop::DecodeProblems DecodeProblems() const;
  std::optional<desktop::RecordCountDisagreement> RecordCountDisagreement() const;

  // Read forward and appended to only, from the next Open (RowSource::SetForwardOnly).
  bool ForwardOnly() const { return forwardOnly_; }
  void SetForwardOnly(bool forward) { forwardOnly_ = forward; }

 protected:
  // Opens the rows; the data set owns them until it closes.
  virtual std::unique_ptr<desktop::RowSource> OpenSource() = 0;
  // Lets the database the rows come from know this data set is open (or closed), so that
  // closing the database closes it too.
  void AttachDatabase(TDatabase* database);
  desktop::RowSource* Source() const { return source_.get(); }

  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return source_ != nullptr; }
  void InternalInitFieldDefs() override;
  void InternalFirst() override;
  void InternalLast() override;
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
  void InternalRefresh() override;
  void InternalSetToRecord(TRecordBuffer& buffer) override;
  TBookmark GetBookmarkData(const TRecordBuffer& buffer) const override;
  void SetBookmarkData(TRecordBuffer& buffer, const TBookmark& bookmark) override;
  TBookmarkFlag GetBookmarkFlag(const TRecordBuffer& buffer) const override;
  void SetBookmarkFlag(TRecordBuffer& buffer, TBookmarkFlag flag) override;
  void InternalGotoBookmark(const TBookmark& bookmark) override;
  int GetRecNo() override;
  int GetRecordCount() override;
  bool GetCanModify() const override;
  void InternalEdit() override;
  // Posted changes still waiting are written before the data set closes: a failure keeps
  // it open with its records, instead of losing them silently.
  void DoBeforeClose() override;

 private:
  class Record;
  static constexpr std::int64_t kBof = -1;
  static constexpr std::int64_t kEof = INT64_MAX;

  Record* RecordOf(TRecordBuffer* buffer) const;
  // Index of the current row, found again by identity when rows moved.
  std::int64_t Sync();
  void SetCursor(std::int64_t index);
  void Fill(Record& record);
  Variant& Value(const TField& field, TRecordBuffer* buffer) const;

  std::unique_ptr<desktop::RowSource> source_;
  TDatabase* database_ = nullptr;  // not owning; it detaches us when it goes
  std::int64_t cursor_ = kBof;
  std::uint64_t cursorId_ = 0;
  bool closingQuietly_ = false;
  bool forwardOnly_ = false;
  desktop::DecodeProblems closedProblems_;
  std::optional<desktop::RecordCountDisagreement> closedDisagreement_;

  friend class TDatabase;
  void DatabaseGone() { database_ = nullptr; }
};

}  // namespace selvane
