#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/RowValues.h"

namespace selvane::desktop {

// Text values that held bytes their code page cannot map (each such byte was read as
// U+FFFD): how many, and where the first was. Records count from 1 in file order.
struct DecodeProblems {
  std::int64_t values = 0;
  std::int64_t firstRecord = 0;
  std::string firstField;
};

// A table whose header states another record count than its data blocks hold; the records
// read are those of the blocks.
struct RecordCountDisagreement {
  std::int64_t headerCount = 0;
  std::int64_t blockCount = 0;
};

// The rows behind one open desktop data set: a Paradox table, an InterBase table or query,
// or a computed result. Rows are numbered from 0 in the order the data set shows them and
// carry an identity that survives other rows coming and going (a bookmark).
class RowSource {
 public:
  virtual ~RowSource() = default;

  virtual const std::vector<ColumnInfo>& Columns() const = 0;
  // True when row `index` exists, reading further rows when the source reads lazily.
  virtual bool Has(std::size_t index) = 0;
  // Reads every row and returns how many there are.
  virtual std::size_t FetchAll() = 0;
  // A row that Has() confirmed.
  virtual const Row& At(std::size_t index) const = 0;
  virtual std::uint64_t IdAt(std::size_t index) const = 0;
  // Where the row with this identity stands now; nothing when it is gone.
  virtual std::optional<std::size_t> IndexOf(std::uint64_t id) = 0;

  virtual bool CanModify() const { return false; }
  // Fails when stored records cannot be changed or deleted, only new ones added.
  virtual void CheckUpdate() const {}
  // Adds a record and returns where it stands. Values are canonical and in column order.
  virtual std::size_t Insert(const Row& values);
  virtual void Update(std::size_t index, const Row& values);
  virtual void Remove(std::size_t index);
  // Reads the rows again from the database.
  virtual void Reload() {}
  // Called before the data set reads from the start or the end: a source that shows new
  // rows out of their proper order can put them in order here.
  virtual void BeforeSeek() {}
  // Writes what is still pending. Called before the data set closes; may fail.
  virtual void Flush() {}
  // The rows are read forward and appended to only (a copy of a table): a source that keeps
  // rows in memory may forget those well behind the last one read or added, so that a table
  // of any size needs memory for a few rows. A forgotten row asked for again is read anew
  // from the start where that gives the same rows, and is a failure otherwise.
  virtual void SetForwardOnly(bool /*forward*/) {}

  // What the rows read so far could not give exactly.
  virtual DecodeProblems Undecodable() const { return {}; }
  // Known once the rows were read to their end.
  virtual std::optional<RecordCountDisagreement> CountDisagreement() const { return std::nullopt; }
};

}  // namespace selvane::desktop
