#include "transfer/common/RecordCopy.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <set>

#include "core/DateTime.h"
#include "core/Exception.h"
#include "core/Text.h"
#include "dataset/DataSet.h"
#include "dataset/Fields.h"
#include "transfer/common/DestinationFailure.h"
#include "transfer/common/ErrorLog.h"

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

std::string DateText(const DateParts& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%04d-%02d-%02d", date.year < 0 ? "-" : "",
                date.year < 0 ? -date.year : date.year, date.month, date.day);
  return text;
}

// Dates the two-digit year rule moved in one table: the warning names how many and the
// first of them.
struct TDateChanges {
  std::int64_t Count = 0;
  std::int32_t FirstRecord = 0;
  std::string FirstField;
  DateParts FirstBefore;
  DateParts FirstAfter;

  void Note(std::int32_t record, const std::string& field, const DateParts& before,
            const DateParts& after) {
    if (Count++ > 0) return;
    FirstRecord = record;
    FirstField = field;
    FirstBefore = before;
    FirstAfter = after;
  }

  std::string Message() const {
    return std::to_string(Count) + " datumov z dvomestno letnico postavljenih v leta 1900-1999 " +
           "(prvi v zapisu " + std::to_string(FirstRecord) + ", polje " + FirstField + ": " +
           DateText(FirstBefore) + " postane " + DateText(FirstAfter) + ")";
  }
};

// Values of one table that could not be read from the source and arrived as null.
struct TUnreadableValues {
  std::int64_t Count = 0;
  std::int32_t FirstRecord = 0;
  std::string FirstField;
  std::string FirstCause;

  void Note(std::int32_t record, const std::string& field, const std::string& cause) {
    if (Count++ > 0) return;
    FirstRecord = record;
    FirstField = field;
    FirstCause = cause;
  }

  std::string Message() const {
    return std::to_string(Count) + " vrednosti ni bilo mogoče prebrati, prenešene so prazne " +
           "(prva v zapisu " + std::to_string(FirstRecord) + ", polje " + FirstField + ": " +
           FirstCause + ")";
  }
};

// The destination value of a date or date-time, or null. Years 0 to 99 were typed with two
// digits by old programs and mean 1900 to 1999; they move there and are noted in `changes`.
// Every other year is kept: 1819 is a real year of real records. A date that cannot be
// carried (before year 1, or one the rule would make a day the calendar does not have)
// refuses its record rather than arriving as another day or as nothing.
Variant CopiedDate(const TField& field, std::int32_t record, TDateChanges& changes) {
  const Variant copied = CopiedDateValue(field);
  if (copied.IsNull()) return copied;
  const DateParts read = DecodeDate(field.AsDateTime());
  const DateParts date = DecodeDate(copied.ToDateTime());
  if (date.year != read.year) changes.Note(record, field.FieldName(), read, date);
  return copied;
}

// Refusals of one table that follow one another with the same cause (a read-only database
// refuses every record alike): the first few keep their lines, which show the records; the
// rest are only counted and told in one line, naming the cause and how many, once the row of
// them ends (another cause, a record that arrived, the table's end). Each is still a refused
// record of the table's count.
class TRepeatedRefusals {
 public:
  static constexpr std::int64_t kLinesPerCause = 3;

  // Whether `cause` would end the row of refusals counted so far.
  bool Ends(const std::string& cause) const { return inARow_ == 0 || cause != cause_; }
  // True when the refusal gets a line of its own. Tell TakeLine's line first when it Ends
  // the row.
  bool Note(const std::string& cause) {
    if (Ends(cause)) {
      cause_ = cause;
      inARow_ = 0;
    }
    if (++inARow_ <= kLinesPerCause) return true;
    ++untold_;
    return false;
  }
  // A record arrived: the row of refusals has ended.
  void Break() { inARow_ = 0; }

  // The line for the refusals counted since the last one, if any; counted again from none.
  std::optional<std::string> TakeLine(const std::string& tableName) {
    if (untold_ == 0) return std::nullopt;
    const std::string line = " <-Tabela-> " + tableName + kErrorMarker + "še " +
                             std::to_string(untold_) +
                             " zapisov zavrnjenih z enakim vzrokom: " + cause_;
    untold_ = 0;
    return line;
  }

 private:
  std::string cause_;
  std::int64_t inARow_ = 0;
  std::int64_t untold_ = 0;
};

}  // namespace

Variant CopiedDateValue(const TField& field) {
  if (field.IsNull()) return Variant::Null();
  const TDateTime value = field.AsDateTime();
  if (DatePart(value) == kEmptyDay) return Variant::Null();
  const DateParts read = DecodeDate(value);
  // Before year 0 no rule applies, and no destination takes such a day as it is (the data
  // sets and parameters of this program hold years 1 to 9999): its record is refused.
  if (read.year < 0)
    throw EConvertError("Polje " + field.FieldName() + ": datum " + DateText(read) +
                        " je pred letom 1, takega dne ne sprejme nobena ciljna baza");
  DateParts date = read;
  if (date.year <= 99) date.year += 1900;
  const auto rebuilt = TryEncodeDate(date.year, date.month, date.day);
  if (!rebuilt)
    throw EConvertError("Polje " + field.FieldName() + ": datum " + DateText(read) +
                        " z dvomestno letnico bi postal " + DateText(date) +
                        ", ki ga ni v koledarju");
  return Variant::FromDateTime(CombineDateTime(*rebuilt, TimePart(value)));
}

namespace {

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

// Which destination column each source field goes to, -1 for none. A column of the field's
// exact name is its own; otherwise one that differs only in letter case (the destination
// folded it) and no other field took. Fields "a" and "A" thus keep columns "a" and "A" apart.
std::vector<int> MatchColumns(const TDataSet& source, const std::vector<std::string>& columns) {
  std::vector<int> target(static_cast<std::size_t>(source.FieldCount()), -1);
  std::vector<bool> taken(columns.size(), false);
  for (const bool exact : {true, false})
    for (int i = 0; i < source.FieldCount(); ++i) {
      int& chosen = target[static_cast<std::size_t>(i)];
      if (chosen >= 0) continue;
      const std::string& name = source.Fields(i).FieldName();
      for (std::size_t c = 0; c < columns.size(); ++c)
        if (!taken[c] && (exact ? name == columns[c] : SameText(name, columns[c]))) {
          chosen = static_cast<int>(c);
          taken[c] = true;
          break;
        }
    }
  return target;
}

}  // namespace

void CopyRecords(TDataSet& source, TRecordSink& dest, TCopyCounters& counters,
                 const TRecordCopyContext& context) {
  auto log = [&](const std::string& line) {
    if (context.ErrorLog != nullptr) context.ErrorLog->Append(line);
  };
  TRepeatedRefusals repeated;
  auto tellRepeated = [&] {
    const auto line = repeated.TakeLine(context.TableName);
    if (!line) return;
    if (context.BeforeRefusedLine) context.BeforeRefusedLine();
    log(*line);
  };
  auto refused = [&](const std::string& message, const std::string& text) {
    // A refusal for another cause first tells those counted for the one before.
    if (repeated.Ends(message)) tellRepeated();
    if (!repeated.Note(message)) return;
    if (context.BeforeRefusedLine) context.BeforeRefusedLine();
    log(FillErrorLine(context.TableName, message, text));
  };
  dest.OnArrived = [&] {
    ++counters.Copied;
    tellRepeated();
    repeated.Break();
  };
  dest.OnRefused = refused;
  dest.OnLost = [&](std::int32_t records) { counters.Copied -= records; };
  dest.OnAltered = [&](const std::string& message, const std::string& text) {
    if (context.ErrorLog == nullptr) return;
    if (context.BeforeRefusedLine) context.BeforeRefusedLine();
    context.ErrorLog->AppendWarning(WarningLine(context.TableName, message + " <-Zapis-> " + text));
  };

  const std::vector<int> target = MatchColumns(source, dest.Columns());
  TDateChanges dateChanges;
  TUnreadableValues unreadable;
  auto logTableLines = [&] {
    tellRepeated();
    if (context.ErrorLog == nullptr) return;
    if (dateChanges.Count > 0)
      context.ErrorLog->AppendWarning(WarningLine(context.TableName, dateChanges.Message()));
    if (unreadable.Count > 0)
      context.ErrorLog->Append(" <-Tabela-> " + context.TableName + kErrorMarker +
                               unreadable.Message());
  };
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
            if (!OverBlobLimit(size, context.BlobLimit)) {
              value = field.AsVariant();
            } else {
              log(BlobLimitLine(context.TableName, source.Fields(0), field, size,
                                context.BlobLimit));
            }
            continue;
          }
          // A date that cannot be carried refuses the record (the failure leaves the loop).
          if (field.DataType() == ftDate || field.DataType() == ftDateTime) {
            value = CopiedDate(field, counters.Processed, dateChanges);
            continue;
          }
          // A value that cannot be read leaves its column null; the record still goes, and
          // the table's error line says how many values were lost and where the first was.
          try {
            value = field.AsVariant();
            // Binary objects other than memos may read as text; they go as bytes so that
            // no layer stops at a zero byte.
            if (field.IsBlob() && field.DataType() != ftMemo &&
                value.VarType() == Variant::Type::String)
              value = Variant::FromBytes(value.ToBytes());
          } catch (const std::exception& e) {
            value = Variant::Null();
            unreadable.Note(counters.Processed, field.FieldName(), e.what());
          }
        }
        dest.Write(record);
      } catch (const std::exception& e) {
        if (EndsTheTable(e)) throw;
        // The record cannot be taken up at all (a large object unreadable, a date that
        // cannot be carried): it is written down like a refused one.
        refused(e.what(), SourceRecordText(source));
      }
      if (counters.Processed % kPumpEvery == 0 && context.OnPump && context.OnPump(counters)) {
        // A stop ends the copy normally: what is held back still arrives.
        dest.Flush();
        logTableLines();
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
    logTableLines();
    throw;
  }
  dest.Flush();
  logTableLines();
}

namespace {

const std::set<TFieldType> kEndsAtZeroByte = {ftString, ftFixedChar, ftWideString};

class TDataSetSink : public TRecordSink {
 public:
  explicit TDataSetSink(TDataSet& dest) : dest_(dest), before_(dest.RecordCount()) {
    for (int i = 0; i < dest.FieldCount(); ++i) columns_.push_back(dest.Fields(i).FieldName());
  }

  const std::vector<std::string>& Columns() const override { return columns_; }

  void Write(const TRecordValues& record) override {
    dest_.Append();
    for (std::size_t c = 0; c < record.Values.size(); ++c) {
      if (record.Values[c].IsNull()) continue;
      try {
        CheckHeld(Field(c), record.Values[c]);
        Field(c).SetAsVariant(record.Values[c]);
      } catch (const std::exception& e) {
        // A value the destination cannot hold refuses its record: it never arrives as null
        // or as another value.
        Refuse("Polje " + columns_[c] + ": " + e.what(), record);
        dest_.Cancel();
        return;
      }
    }
    try {
      dest_.Post();
    } catch (const std::exception& e) {
      if (EndsTheTable(e)) {
        Lost();
        throw;
      }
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
      // Positions the destination anew for the records that follow; reopening makes new
      // fields, which are looked up again.
      fields_.clear();
      dest_.Close();
      dest_.Open();
      if (OnRefused) OnRefused(message, RecordText(values));
      return;
    }
    ++arrived_;
    if (OnArrived) OnArrived();
  }

  void Flush() override {}

 private:
  // Taken by position once, not for every value: columns_ holds the fields in their order,
  // and a lookup by name (without regard to case) would send columns "a" and "A" both to the
  // first.
  TField& Field(std::size_t column) {
    if (fields_.empty())
      for (std::size_t c = 0; c < columns_.size(); ++c)
        fields_.push_back(&dest_.Fields(static_cast<int>(c)));
    return *fields_[column];
  }

  // A fixed-length text field ends its value at a zero byte: a text holding one would arrive
  // cut there.
  static void CheckHeld(const TField& field, const Variant& value) {
    if (!kEndsAtZeroByte.count(field.DataType()) || value.VarType() != Variant::Type::String)
      return;
    if (value.ToString().find('\0') != std::string::npos)
      throw EConvertError("besedilo vsebuje bajt 0, ki ga polje te vrste ne hrani");
  }

  void Refuse(const std::string& message, const TRecordValues& record) {
    if (!OnRefused) return;
    std::vector<std::string> values;
    for (const Variant& value : record.Values) {
      try {
        values.push_back(value.IsNull() ? std::string() : value.ToString());
      } catch (const std::exception&) {
        values.emplace_back();
      }
    }
    OnRefused(message, RecordText(values));
  }

  // A failed write gave up what the destination had not committed yet: the records told as
  // arrived that the table no longer holds are taken back.
  void Lost() {
    try {
      dest_.Cancel();
    } catch (const std::exception&) {
    }
    std::int64_t held = arrived_;
    try {
      held = std::max<std::int64_t>(0, dest_.RecordCount() - before_);
    } catch (const std::exception&) {
      held = 0;
    }
    if (held < arrived_ && OnLost) OnLost(static_cast<std::int32_t>(arrived_ - held));
    arrived_ = held;
  }

  TDataSet& dest_;
  std::int64_t before_ = 0;  // records the destination held when the copy began
  std::int64_t arrived_ = 0;
  std::vector<std::string> columns_;
  std::vector<TField*> fields_;
};

}  // namespace

std::unique_ptr<TRecordSink> MakeDataSetSink(TDataSet& dest) {
  return std::make_unique<TDataSetSink>(dest);
}

}  // namespace selvane
