#pragma once

// Proving a copy: the records of a copied table are read back from the destination and
// compared, value by value, with what the copy sent for the same record of the source.
//
// What was sent follows the copy's own rules (RecordCopy.h): dates with the two-digit year
// rule, binary objects above the limit (when one is set) as null. What comes back is compared
// exactly, after only the widening the destination's column types make, by the source field's
// type:
//   text               every byte, trailing blanks and zero bytes too; empty and null alike
//                      (Paradox keeps no empty text); trailing blanks dropped only where the
//                      destination column is fixed-length (CHAR pads with them)
//   whole numbers      equal as 64-bit integers
//   floating point     the same bits as doubles (a float widened to a double first; a driver
//                      may pass them as text); NaN equals NaN, each infinity itself
//   money, BCD         equal at the 4 decimals of DECIMAL(18,4)
//   logical            true and false, also as "T"/"F" or 1/0 of a CHAR(1) column
//   dates and times    equal to the millisecond
//   bytes, formatted   equal, also when a driver gives them as the literal X'..' (SQLite's
//   memos             describes binary columns as text); fixed-length bytes without their
//                      trailing zeros
// Records are compared in the order both ends give them, in one forward pass (a read-back
// ODBC data set does not scroll). Records the copy refused (each has its own line already)
// are missing there: that many source records are passed over where they have no
// counterpart. Records missing beyond them, or more records at the destination (appended
// to), are one line each way and count as differences.
//
// Each value that differs gets one error-log line
// " <-Tabela-> T <-Napaka-> preverjanje: zapis r, polje F: poslano 'x', prebrano 'y'"
// up to 100 per table, then one line with how many more there were.
//
// Each pair of columns also gets two checksums (ValueChecksum.h), one over every value the
// copy sent for the source's records and one over every value read back, each value taken in
// the canonical form of the comparison above (text without trailing blanks, null as empty;
// whole numbers in decimal; floating point to 12 significant digits; money and BCD in
// ten-thousandths; logical as 1 or 0; dates and times in milliseconds; bytes as they are).
// Equal tables give equal sums, whatever order their rows come in and whichever database
// holds them.

#include <cstdint>
#include <string>
#include <vector>

namespace selvane {

class TDataSet;
class TErrorLog;

struct TColumnChecksums {
  std::string Column;  // the source field's name
  std::string Source;  // 64 hex digits
  std::string Destination;
  std::int64_t SourceValues = 0;
  std::int64_t DestinationValues = 0;
};

struct TVerifyResult {
  std::int64_t Records = 0;     // destination records compared with their source records
  std::int64_t Mismatches = 0;  // values that differ
  bool Compared = false;        // false when the destination held more records
  std::vector<TColumnChecksums> Checksums;  // one per column compared, in source field order
  bool Verified() const { return Compared && Mismatches == 0; }
};

// Reads both data sets once, forward, from the record each stands on (just opened: the
// first) to their end. `refused`: source records the copy logged as not arrived.
TVerifyResult VerifyCopy(TDataSet& source, TDataSet& dest, const std::string& tableName,
                         std::int64_t blobLimit, std::int64_t refused, TErrorLog& errorLog);

}  // namespace selvane
