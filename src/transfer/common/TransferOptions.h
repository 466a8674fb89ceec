#pragma once

#include <cstdint>

namespace selvane {

// What the operator chose for a whole run, whatever the direction.
struct TTransferOptions {
  // "Drop obstoječih tabel": drop each destination table before creating it anew.
  bool DropExisting = false;
  // "Append v obstoječe": copy the records also when the table could not be created
  // (it usually exists already).
  bool AppendToExisting = false;
  // A binary large object above this many bytes is not copied; the record still is, with
  // the field cleared and one error-log line. 0, the default, copies binary values of any
  // size: the limit is there for a destination that must stay small, chosen by the operator.
  std::int64_t BlobLimit = 0;
  // Records an ODBC destination receives in one statement (fewer for wide tables). Counts
  // written during the copy are of records that arrived, so they may lag by one batch.
  int OdbcBatchRows = 500;
  // After each table, read its records back from the destination and compare them with the
  // source (VerifyCopy.h).
  bool Verify = false;
  // Nothing is created or copied: each table the destination holds already (from an earlier
  // run or another tool) is read back and compared with the source, as Verify does.
  bool VerifyOnly = false;
  // "Ključi in indeksi": each table gets the key, the secondary indexes, the required columns
  // and the counter its source declares, as far as the destination can hold them. Off, the
  // tables get their columns only.
  bool Keys = true;
};

// A run for the two databases chosen in the lists, or for one company of a company run.
enum class TTransferMode { tmSingle, tmCompany };

}  // namespace selvane
