#pragma once

// A destination that refuses every record of a table for one and the same cause (a database
// opened read-only, a table the login may not write) would otherwise write one line per
// record, tens of thousands of lines that hide the cause. This sink wraps the sink of a table
// and holds back its refusals while every record so far was refused with the same message;
// when the table ends (Flush) with all of them refused alike, they become one line with the
// count and the first record:
//
//   " <-Tabela-> T <-Napaka-> vseh 25001 poslanih zapisov tabele je ciljna baza zavrnila z istim
//   vzrokom: <message> <-Zapis-> <first record>"
//
// As soon as a record arrives or another cause appears, the held refusals are told one by one
// as they came, and every later one as it comes. A table with a single refused record keeps
// its usual line. Held records keep their text up to a bound; past it only their count is
// kept, and told in one line with the cause should they not all turn out alike.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "transfer/common/RecordCopy.h"

namespace selvane {

class TSameCauseRefusals : public TRecordSink {
 public:
  explicit TSameCauseRefusals(std::unique_ptr<TRecordSink> inner);

  const std::vector<std::string>& Columns() const override { return inner_->Columns(); }
  void Write(const TRecordValues& record) override { inner_->Write(record); }
  void Flush() override;
  std::int32_t CommittedArrivals() const override { return inner_->CommittedArrivals(); }

  TRecordSink& Inner() { return *inner_; }

 private:
  void Refused(const std::string& message, const std::string& recordText);
  // Tells what is held one by one; from here on every refusal is told as it comes.
  void Release();
  // At the table's end: what is held, in one line when all of it was refused alike.
  void Tell();

  std::unique_ptr<TRecordSink> inner_;
  bool alike_ = true;
  std::string cause_;
  std::int64_t count_ = 0;
  std::vector<std::string> held_;
};

}  // namespace selvane
