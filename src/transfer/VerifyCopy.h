#pragma once

// Proving a copy: the records of a copied table are read back from the destination and
// compared, value by value, with what the copy sent for the same record of the source.
//
// What was sent follows the copy's own rules (RecordCopy.h): dates with the two-digit year
// rule, large objects above the limit as null. What comes back is compared after the
// widening the destination's column types allow, by the source field's type:
//   text               trailing blanks dropped (CHAR columns pad); empty and null alike
//   whole numbers      equal as 64-bit integers
//   floating point     equal to 1e-9 of their size (a driver may pass them as text)
//   money, BCD         equal to the 4 decimals of DECIMAL(18,4)
//   logical            true and false, also as "T"/"F" or 1/0 of a CHAR(1) column
//   dates and times    equal to the millisecond
//   bytes              equal; fixed-length bytes without their trailing zeros
// Records are compared in the order both ends give them. Records the destination refused
// (each has its own line already) are missing there: as many source records as are missing
// are passed over where they have no counterpart. A destination holding more records than
// the source (appended to) is not compared, and one line says so.
//
// Each value that differs gets one error-log line
// " <-Tabela-> T <-Napaka-> preverjanje: zapis r, polje F: poslano 'x', prebrano 'y'"
// up to 100 per table, then one line with how many more there were.

#include <cstdint>
#include <string>

namespace selvane {

class TDataSet;
class TErrorLog;

struct TVerifyResult {
  std::int64_t Records = 0;     // destination records compared with their source records
  std::int64_t Mismatches = 0;  // values that differ
  bool Compared = false;        // false when the destination held more records
  bool Verified() const { return Compared && Mismatches == 0; }
};

// Reads both data sets from their first record to their end.
TVerifyResult VerifyCopy(TDataSet& source, TDataSet& dest, const std::string& tableName,
                         std::int64_t blobLimit, TErrorLog& errorLog);

}  // namespace selvane
