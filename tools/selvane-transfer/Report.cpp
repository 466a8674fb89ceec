/*
 * Formats what a run prints. A progress printer detects finished tables from successive progress
 * reports, a header is held until the destination's dialect is known, and a status table is
 * aligned by column. Names are measured in code points, and numbers get thousands separators from
 * Grouped.
 */
#include "Report.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <utility>

namespace selvane::cli {
namespace {

// Display width of UTF-8 text: code points, which is what a terminal column counts for the
// letters table names hold.
std::size_t Width(const std::string& text) {
  // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so "Šola" is 4 wide though
  // it is 5 bytes.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string PadRight(const std::string& text, std::size_t width) {
  const std::size_t w = Width(text);
  return w >= width ? text : text + std::string(width - w, ' ');
}

std::string PadLeft(const std::string& text, std::size_t width) {
  // Pads by bytes, which matches the display width only for ASCII such as digits and "-".
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string Rate(double recordsPerSecond) {
  return Grouped(static_cast<std::int64_t>(std::llround(recordsPerSecond))) + " records/s";
}

}  // namespace

std::string Grouped(std::int64_t value) {
  // Groups the digits of the magnitude and then puts the sign back: for -1234567, digits "1234567"
  // gets commas inserted at 4 and then 1, giving "-1,234,567".
  std::string digits = std::to_string(value < 0 ? -value : value);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
    digits.insert(static_cast<std::size_t>(i), ",");
  return value < 0 ? "-" + digits : digits;
}

void TProgressPrinter::Update(const TTransferProgress& p) {
  // A table counts as finished when TablesDone rises above the last value seen, and its Processed
  // is added to recordsBefore_ exactly once.
  const bool tableFinished = p.TablesDone > tablesDone_;
  if (tableFinished) {
    tablesDone_ = p.TablesDone;
    recordsBefore_ += p.Processed;
    finished_.push_back({p.TableName, p.Processed, p.Copied});
  }
  // The run total is the finished tables plus the current table's progress, which is not added
  // again on the report that finishes it: 1,000 records before and 250 processed in the current
  // table gives 1,250.
  const std::int64_t total = recordsBefore_ + (tableFinished ? 0 : p.Processed);
  // Outcomes and totals are kept even when nothing is shown.
  if (!show_) return;
  if (terminal_) {
    std::ostringstream line;
    line << "[" << p.TablesDone << "/" << p.TablesTicked << " tables] " << p.TableName << ": "
         << Grouped(p.Copied)
         << (p.TableRecordCount > 0 ? " of " + Grouped(p.TableRecordCount) : "")
         << " copied | run: " << Grouped(total) << " records, " << Rate(p.RecordsPerSecond);
    // \r returns to the start of the line and \033[K clears to its end, so a shorter line leaves
    // no remains of a longer one.
    out_ << "\r\033[K" << line.str() << std::flush;
    lineShown_ = true;
    // A finished table's line is ended and kept, and the next update starts a new live line.
    if (tableFinished) {
      out_ << "\n";
      lineShown_ = false;
    }
  } else if (tableFinished) {
    // Measured against what the source holds: a table that was not created, or one an abort
    // stopped, shows how far short it fell. A source listed without counts has only what the
    // copy took up.
    const std::int64_t of = p.TableRecordCount > 0 ? p.TableRecordCount : p.Processed;
    out_ << "[" << p.TablesDone << "/" << p.TablesTicked << "] " << p.TableName << ": "
         << Grouped(p.Copied) << " of " << Grouped(of) << " records copied; run: " << Grouped(total)
         << " records, " << Rate(p.RecordsPerSecond) << "\n"
         << std::flush;
  }
}

void TProgressPrinter::Finish() {
  if (lineShown_) out_ << "\n";
  lineShown_ = false;
}

void THeldHeader::Hold(std::string line) {
  // Showing any held line first means holding a new line never drops the previous one.
  Show();
  held_ = std::move(line);
}

void THeldHeader::Show(const std::string& dialect) {
  if (!held_) return;
  out_ << *held_ << (dialect.empty() ? "" : " (dialect " + dialect + ")") << "\n" << std::flush;
  held_.reset();
}

void PrintStatusTable(std::ostream& out, const std::vector<TStatusRow>& rows) {
  // Each column is at least as wide as its heading, and both number columns share one width, the
  // widest of heading, records and copied.
  std::size_t nameWidth = Width("Table");
  std::size_t numberWidth = std::string("Records").size();
  for (const TStatusRow& row : rows) {
    nameWidth = std::max(nameWidth, Width(row.table));
    numberWidth = std::max({numberWidth, Grouped(row.records).size(), Grouped(row.copied).size()});
  }
  out << PadRight("Table", nameWidth) << "  " << PadLeft("Records", numberWidth) << "  "
      << PadLeft("Copied", numberWidth) << "\n";
  for (const TStatusRow& row : rows) {
    out << PadRight(row.table, nameWidth) << "  " << PadLeft(Grouped(row.records), numberWidth)
        << "  " << PadLeft(row.ticked ? Grouped(row.copied) : "-", numberWidth);
    // Only ticked tables can be marked short; unticked ones show "-" in Copied.
    if (row.ticked && row.copied != row.records) out << "  short";
    out << "\n";
  }
}

}  // namespace selvane::cli
