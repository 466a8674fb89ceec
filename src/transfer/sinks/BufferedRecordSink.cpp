#include "transfer/sinks/BufferedRecordSink.h"

namespace selvane {

std::size_t HeldSize(const Variant& value) {
  // Only binary objects grow past what a batch of rows holds anyway; text is counted by the
  // rows (reading its size here would copy it).
  if (value.VarType() == Variant::Type::Bytes) return sizeof(Variant) + value.ToBytes().size();
  return sizeof(Variant);
}

TBufferedRecordSink::TBufferedRecordSink(std::size_t batchRows, std::size_t batchBytes)
    : batchRows_(batchRows == 0 ? 1 : batchRows), batchBytes_(batchBytes) {}

void TBufferedRecordSink::Write(const TRecordValues& record) {
  if (!Held(record)) return;
  held_.push_back(record);
  for (const Variant& value : record.Values) heldBytes_ += HeldSize(value);
  if (held_.size() >= batchRows_ || heldBytes_ >= batchBytes_) SendHeld();
}

void TBufferedRecordSink::Flush() {
  if (!held_.empty()) SendHeld();
}

void TBufferedRecordSink::SendHeld() {
  // Emptied whatever SendBatch does: a batch is never sent twice.
  std::vector<TRecordValues> batch;
  batch.swap(held_);
  heldBytes_ = 0;
  SendBatch(batch);
  batch.clear();
  // The capacity goes back for the next batch.
  if (held_.empty()) held_.swap(batch);
}

void TBufferedRecordSink::Arrived() {
  if (OnArrived) OnArrived();
}

void TBufferedRecordSink::Refused(const std::string& message, const std::string& recordText) {
  if (OnRefused) OnRefused(message, recordText);
}

void TBufferedRecordSink::Altered(const std::string& message, const std::string& recordText) {
  if (OnAltered) OnAltered(message, recordText);
}

}  // namespace selvane
