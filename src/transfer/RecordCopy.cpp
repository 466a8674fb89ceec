#include "transfer/RecordCopy.h"

#include <exception>

#include "core/DateTime.h"
#include "core/Text.h"
#include "dataset/DataSet.h"
#include "dataset/Fields.h"
#include "transfer/ErrorLog.h"

namespace selvane {

TRecordSink::~TRecordSink() = default;

std::string RecordText(const std::vector<std::string>& values) {
  std::string text;
  for (const auto& value : values) {
    if (value.empty()) continue;
    if (!text.empty()) text += ";";
    text += value;
  }
  return text;
}

std::string FillErrorLine(const std::string& tableName, const std::string& message,
                          const std::string& recordText) {
  return " <-Tabela-> " + tableName + " <-Napaka-> " + message + " <-Zapis-> " + recordText;
}

namespace {

constexpr std::int32_t kPumpEvery = 50;

// The day the data set model reads an empty date as.
constexpr TDateTime kEmptyDay = 0;

// The destination value of a date or date-time, or null.
Variant CopiedDate(const TField& field) {
  if (field.IsNull()) return Variant::Null();
  const TDateTime value = field.AsDateTime();
  if (DatePart(value) == kEmptyDay) return Variant::Null();
  DateParts date = DecodeDate(value);
  // Before year 1 there is no calendar to rebuild the date in (damaged files hold such days).
  if (date.year < 1) return Variant::Null();
  // Two-digit years of old programs: 0099 and 1899 both meant 1999.
  if (date.year < 1900) date.year = date.year % 100 + 1900;
  const auto rebuilt = TryEncodeDate(date.year, date.month, date.day);
  if (!rebuilt) return Variant::Null();
  return Variant::FromDateTime(CombineDateTime(*rebuilt, TimePart(value)));
}

std::string BlobLimitLine(const std::string& tableName, const TField& first, const TField& field,
                          std::int64_t size, std::int64_t limit) {
  return " <-Tabela-> " + tableName + " (" + first.FieldName() + ":" + first.AsString() + ")" +
         " <-Napaka-> BLOB ni prenešen (" + std::to_string(size / 1024) + "Kb>" +
         std::to_string(limit / 1000) + "Kb) <-Polje-> " + field.FieldName();
}

std::string SourceRecordText(const TDataSet& source) {
  std::vector<std::string> values;
  for (int i = 0; i < source.FieldCount(); ++i) {
    try {
      values.push_back(source.Fields(i).AsString());
    } catch (const std::exception&) {
      values.emplace_back();
    }
  }
  return RecordText(values);
}

// Which destination column each source field goes to, -1 for none.
std::vector<int> MatchColumns(const TDataSet& source, const std::vector<std::string>& columns) {
  std::vector<int> target(static_cast<std::size_t>(source.FieldCount()), -1);
  for (int i = 0; i < source.FieldCount(); ++i)
    for (std::size_t c = 0; c < columns.size(); ++c)
      if (SameText(source.Fields(i).FieldName(), columns[c])) {
        target[static_cast<std::size_t>(i)] = static_cast<int>(c);
        break;
      }
  return target;
}

}  // namespace

void CopyRecords(TDataSet& source, TRecordSink& dest, TCopyCounters& counters,
                 const TRecordCopyContext& context) {
  auto log = [&](const std::string& line) {
    if (context.ErrorLog != nullptr) context.ErrorLog->Append(line);
  };
  auto refused = [&](const std::string& message, const std::string& text) {
    if (context.BeforeRefusedLine) context.BeforeRefusedLine();
    log(FillErrorLine(context.TableName, message, text));
  };
  dest.OnArrived = [&] { ++counters.Copied; };
  dest.OnRefused = refused;

  const std::vector<int> target = MatchColumns(source, dest.Columns());
  TRecordValues record;
  try {
    while (!source.Eof()) {
      ++counters.Processed;
      record.Values.assign(dest.Columns().size(), Variant::Null());
      try {
        for (int i = 0; i < source.FieldCount(); ++i) {
          const int column = target[static_cast<std::size_t>(i)];
          if (column < 0) continue;
          const TField& field = source.Fields(i);
          Variant& value = record.Values[static_cast<std::size_t>(column)];
          if (field.DataType() == ftBlob) {
            const auto& blob = static_cast<const TBlobField&>(field);
            const std::int64_t size = blob.BlobSize();
            if (size <= context.BlobLimit) {
              value = field.AsVariant();
            } else {
              log(BlobLimitLine(context.TableName, source.Fields(0), field, size,
                                context.BlobLimit));
            }
            continue;
          }
          // A value that cannot be read or converted leaves its column null; the record
          // still goes.
          try {
            switch (field.DataType()) {
              case ftDate:
              case ftDateTime:
                value = CopiedDate(field);
                break;
              default:
                value = field.AsVariant();
                // Binary objects other than memos may read as text; they go as bytes so that
                // no layer stops at a zero byte.
                if (field.IsBlob() && field.DataType() != ftMemo &&
                    value.VarType() == Variant::Type::String)
                  value = Variant::FromBytes(value.ToBytes());
                break;
            }
          } catch (const std::exception&) {
            value = Variant::Null();
          }
        }
        dest.Write(record);
      } catch (const std::exception& e) {
        // The record cannot be taken up at all (a large object unreadable, the destination
        // unusable): it is written down like a refused one.
        refused(e.what(), SourceRecordText(source));
      }
      if (counters.Processed % kPumpEvery == 0 && context.OnPump && context.OnPump(counters)) {
        // Stopped: the records already taken up still go, and count when they arrive.
        dest.Flush();
        return;
      }
      source.Next();
    }
  } catch (...) {
    // What was written so far still arrives and counts before the failure is passed on.
    try {
      dest.Flush();
    } catch (const std::exception&) {
    }
    throw;
  }
  dest.Flush();
}

namespace {

class TDataSetSink : public TRecordSink {
 public:
  explicit TDataSetSink(TDataSet& dest) : dest_(dest) {
    for (int i = 0; i < dest.FieldCount(); ++i) columns_.push_back(dest.Fields(i).FieldName());
  }

  const std::vector<std::string>& Columns() const override { return columns_; }

  void Write(const TRecordValues& record) override {
    dest_.Append();
    for (std::size_t c = 0; c < record.Values.size(); ++c) {
      if (record.Values[c].IsNull()) continue;
      // Fields are looked up again: reopening after a refused record makes new ones.
      try {
        dest_.FieldByName(columns_[c]).SetAsVariant(record.Values[c]);
      } catch (const std::exception&) {
        // A value the destination field cannot take leaves it null.
      }
    }
    try {
      dest_.Post();
    } catch (const std::exception& e) {
      const std::string message = e.what();
      std::vector<std::string> values;
      for (int i = 0; i < dest_.FieldCount(); ++i) {
        try {
          values.push_back(dest_.Fields(i).AsString());
        } catch (const std::exception&) {
          values.emplace_back();
        }
      }
      dest_.Cancel();
      // Positions the destination anew for the records that follow.
      dest_.Close();
      dest_.Open();
      if (OnRefused) OnRefused(message, RecordText(values));
      return;
    }
    if (OnArrived) OnArrived();
  }

  void Flush() override {}

 private:
  TDataSet& dest_;
  std::vector<std::string> columns_;
};

}  // namespace

std::unique_ptr<TRecordSink> MakeDataSetSink(TDataSet& dest) {
  return std::make_unique<TDataSetSink>(dest);
}

}  // namespace selvane
