#pragma once

// Copying the records of one table: one destination record per source record, field by
// field, matched by name: a column of the field's exact name, else one that differs only in
// letter case and no other field took. Source fields the destination lacks are
// skipped; destination columns without a source field stay null.
//
// Values, by the source field's type:
// - dates and date-times: a null value and the day 1899-12-30 (the model's empty date)
//   arrive as null. Years 0 to 99 were typed with two digits and arrive as 1900 to 1999
//   (0099-05-01 as 1999-05-01); each table that had such dates gets one warning line with
//   their count and the first of them:
//   " <-Tabela-> T <-Opozorilo-> n datumov z dvomestno letnico postavljenih v leta 1900-1999
//   (prvi v zapisu r, polje F: 0099-05-01 postane 1999-05-01)"
//   Every other year arrives as it is (1819-12-14 stays 1819-12-14); a destination that
//   cannot hold it refuses the record with its line. A day before year 0, which no
//   destination takes as it is, and a day the rule would make that the calendar lacks
//   (0000-02-29) refuse their record with a line naming the field. The time of day is kept.
// - times arrive as they are.
// - binary large objects (ftBlob) above the limit arrive as null with one error-log line;
//   the record still arrives and counts:
//   " <-Tabela-> T (F1:v1) <-Napaka-> BLOB ni prenešen (nKb>400Kb) <-Polje-> F"
//   where F1 and v1 are the source's first field and its value and n the size / 1024.
// - everything else as its variant. A value that cannot be read from the source leaves its
//   column null and the record still goes; the table then gets one error line with the
//   number of such values and the first of them (record, field, cause).
// A value the destination cannot hold (a date before its first day, a text too long) refuses
// the record; it never arrives as null or as another value.
//
// A write the destination's storage refuses (a full disk: EndsTheTable) ends the table at
// once: the failure leaves the copy, and the count is taken back to what the destination
// still holds.
//
// A record the destination refuses is logged (FillErrorLine) and not counted. Refusals that
// follow one another with the very same cause (a read-only database refuses every record
// alike) get their own lines for the first three only; the others of that row are told by one
// line when it ends (another cause, a record that arrived, the table's end):
// " <-Tabela-> T <-Napaka-> še n zapisov zavrnjenih z enakim vzrokom: " + cause.
// Only records that arrived count, so a sink that sends in batches shows its count one batch late.
// Every 50 processed records the copy tells the caller (progress, pumping) and asks whether to
// stop; at its end, and when it stops, everything written has been sent.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Variant.h"

namespace selvane {

class TDataSet;
class TErrorLog;
class TField;

struct TCopyCounters {
  // Source records taken up, refused ones included.
  std::int32_t Processed = 0;
  // Records known to have arrived at the destination.
  std::int32_t Copied = 0;
};

// One record on its way: its values in the order of the sink's Columns().
struct TRecordValues {
  std::vector<Variant> Values;  // one per destination column; null where nothing was set
};

// Where records go. A sink may hold records back to send them together; Flush sends them.
// Each record that arrives is told through OnArrived, each refused one through OnRefused
// with the refusing layer's message and the record's text (its non-empty values joined by
// ";").
class TRecordSink {
 public:
  virtual ~TRecordSink();
  // The destination's column names, in its order.
  virtual const std::vector<std::string>& Columns() const = 0;
  virtual void Write(const TRecordValues& record) = 0;
  virtual void Flush() = 0;

  std::function<void()> OnArrived;
  std::function<void(const std::string& message, const std::string& recordText)> OnRefused;
  // Records told as arrived that a failed write then gave up.
  std::function<void(std::int32_t records)> OnLost;
  // A record that arrived with a value the destination changed on its own (a server that
  // only warns): the message names the field and what became of its value. Written down as
  // a warning; the record counts.
  std::function<void(const std::string& message, const std::string& recordText)> OnAltered;

  // Of the records told as arrived, those the sink has already made permanent by commits of
  // its own (a sink working over two connections commits between them, so that neither waits
  // for the other's open rows). They stay when the run's commit fails, which takes back the
  // rest; a sink whose records all wait for the run's commit has none.
  virtual std::int32_t CommittedArrivals() const { return 0; }
};

// Everything the copy of one table reports to and asks of its run.
struct TRecordCopyContext {
  std::string TableName;
  TErrorLog* ErrorLog = nullptr;
  // See TTransferOptions::BlobLimit; 0 is no limit.
  std::int64_t BlobLimit = 0;
  // Before each refused record's line: the run adds a company header when one is due.
  std::function<void()> BeforeRefusedLine;
  // At every 50th processed record: the status row, progress and pumping. True asks the
  // copy to stop there.
  std::function<bool(const TCopyCounters&)> OnPump;
};

// Whether a binary value of `size` bytes is held back by `limit` (0: nothing is).
inline bool OverBlobLimit(std::int64_t size, std::int64_t limit) {
  return limit > 0 && size > limit;
}

// The record text of a refused record: its non-empty values joined by ";".
std::string RecordText(const std::vector<std::string>& values);
// " <-Tabela-> " + table + " <-Napaka-> " + message + " <-Zapis-> " + record text.
std::string FillErrorLine(const std::string& tableName, const std::string& message,
                          const std::string& recordText);

// The value the copy sends for a date or date-time field: null for a null date and for
// 1899-12-30, years 0 to 99 moved to 1900 to 1999. EConvertError, naming the field, for a
// date that cannot be carried.
Variant CopiedDateValue(const TField& field);

// Copies from the source's current record to its end (or until OnPump asks to stop).
// A failure of the source (reading, moving) leaves by exception; what was written before it
// has been flushed to the sink as far as the sink could take it.
void CopyRecords(TDataSet& source, TRecordSink& dest, TCopyCounters& counters,
                 const TRecordCopyContext& context);

// A sink over a desktop data set open at the destination: Append, the fields, Post. A
// refused record is cancelled and the data set closed and opened again.
std::unique_ptr<TRecordSink> MakeDataSetSink(TDataSet& dest);

}  // namespace selvane
