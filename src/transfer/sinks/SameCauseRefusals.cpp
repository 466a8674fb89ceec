#include "transfer/sinks/SameCauseRefusals.h"

namespace selvane {

namespace {

// Record texts held while a table may still be refused whole.
constexpr std::size_t kMostHeld = 100000;

}  // namespace

TSameCauseRefusals::TSameCauseRefusals(std::unique_ptr<TRecordSink> inner)
    : inner_(std::move(inner)) {
  // The callbacks of this sink are set after it is made: each is looked up when called.
  inner_->OnArrived = [this] {
    if (alike_) Release();
    if (OnArrived) OnArrived();
  };
  inner_->OnRefused = [this](const std::string& message, const std::string& text) {
    Refused(message, text);
  };
  inner_->OnLost = [this](std::int32_t records) {
    if (OnLost) OnLost(records);
  };
  inner_->OnAltered = [this](const std::string& message, const std::string& text) {
    if (OnAltered) OnAltered(message, text);
  };
}

void TSameCauseRefusals::Refused(const std::string& message, const std::string& recordText) {
  if (alike_ && (count_ == 0 || message == cause_)) {
    cause_ = message;
    ++count_;
    if (held_.size() < kMostHeld) held_.push_back(recordText);
    return;
  }
  if (alike_) Release();
  if (OnRefused) OnRefused(message, recordText);
}

void TSameCauseRefusals::Release() {
  alike_ = false;
  if (OnRefused) {
    for (const std::string& text : held_) OnRefused(cause_, text);
    const std::int64_t untold = count_ - static_cast<std::int64_t>(held_.size());
    if (untold > 0)
      OnRefused("še " + std::to_string(untold) +
                    " zapisov je ciljna baza zavrnila z istim vzrokom: " + cause_,
                "");
  }
  held_.clear();
  count_ = 0;
}

void TSameCauseRefusals::Flush() {
  // The held refusals are told however the table ends, a lost connection included.
  try {
    inner_->Flush();
  } catch (...) {
    Tell();
    throw;
  }
  Tell();
}

void TSameCauseRefusals::Tell() {
  if (!alike_ || count_ == 0) return;
  if (count_ == 1) {
    Release();
  } else if (OnRefused) {
    OnRefused("vseh " + std::to_string(count_) +
                  " poslanih zapisov tabele je ciljna baza zavrnila z istim vzrokom: " + cause_,
              held_.front());
  }
  held_.clear();
  count_ = 0;
  alike_ = true;
}

}  // namespace selvane
