#pragma once

// A record sink that gathers records into batches and hands each full batch to its kind of
// destination at once: by count of records, or sooner when the batch's values grow large
// (so that a table of big binary objects still needs memory for one batch only). Flush hands
// over what is gathered. A kind of destination derives from it and only sends a batch:
//
//   class TMySink : public TBufferedRecordSink {
//    public:
//     TMySink() : TBufferedRecordSink(5000, 8 << 20) {}
//     const std::vector<std::string>& Columns() const override { return columns_; }
//    protected:
//     void SendBatch(std::vector<TRecordValues>& batch) override {
//       ... send; Arrived() for each record that arrived, Refused(...) for each refused ...
//     }
//   };
//
// SendBatch tells every record of its batch, arrived or refused; a failure it raises instead
// (the destination went away) leaves the batch's records untold, and the batch is dropped.

#include <cstddef>
#include <vector>

#include "transfer/common/RecordCopy.h"

namespace selvane {

class TBufferedRecordSink : public TRecordSink {
 public:
  void Write(const TRecordValues& record) final;
  void Flush() final;

 protected:
  TBufferedRecordSink(std::size_t batchRows, std::size_t batchBytes);

  // Told of each record as it joins the batch, before it is held (a kind that streams
  // starts sending it here). False when the kind has refused the record itself (told through
  // Refused); a failure raised here also leaves the record out of the batch.
  virtual bool Held(const TRecordValues& /*record*/) { return true; }
  virtual void SendBatch(std::vector<TRecordValues>& batch) = 0;

  void Arrived();
  void Refused(const std::string& message, const std::string& recordText);
  void Altered(const std::string& message, const std::string& recordText);

  void SetBatchRows(std::size_t rows) { batchRows_ = rows == 0 ? 1 : rows; }
  std::size_t BatchRows() const { return batchRows_; }

 private:
  void SendHeld();

  std::size_t batchRows_;
  std::size_t batchBytes_;
  std::size_t heldBytes_ = 0;
  std::vector<TRecordValues> held_;
};

// About how many bytes a value occupies held in a batch (its text or bytes).
std::size_t HeldSize(const Variant& value);

}  // namespace selvane
