#pragma once

// Where a run reads from: a desktop database (Paradox folder, InterBase database) or an ODBC
// connection. The run is written once over this interface; each kind says only how it opens,
// how it reads a table and what it could not read exactly.
//
// Contract:
// - Open is called once at the start of a run, Close once at its end, however it ended; Close
//   keeps quiet about failures.
// - OpenTable gives the table read forward from its first record, or fails with the reason;
//   CloseTable keeps quiet and may be called whether or not OpenTable succeeded.
// - OpenForListing and ListTables fill the status table before a run (TableList.h): each kind
//   opens by its name and lists its tables the way its engine or catalog gives them, so
//   whoever lists a source asks the end instead of telling the kinds apart.
// - LogReadProblems, after a table was read, writes one error-log line per kind of value the
//   end could not read exactly; an end that reads everything exactly writes none.

#include <memory>
#include <string>

#include "transfer/common/DatabaseKind.h"
#include "transfer/common/TransferHooks.h"
#include "transfer/ends/EndIdentity.h"
#include "transfer/schema/TableDescription.h"

namespace selvane {

class TDataSet;
struct TListingLogin;
struct TListingObjects;
struct TTableListHooks;
struct TTransferEnds;
struct TTransferObjects;

class TSourceEnd {
 public:
  TSourceEnd(TDatabaseKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
  virtual ~TSourceEnd();
  TSourceEnd(const TSourceEnd&) = delete;
  TSourceEnd& operator=(const TSourceEnd&) = delete;

  TDatabaseKind Kind() const { return kind_; }
  // The text of the side's database-name list.
  const std::string& Name() const { return name_; }

  // Opens the database or connection through the driver's hook, by Name when `byName`; false
  // when it did not open (the hook has said why).
  virtual bool Open(const TTransferHooks& hooks, bool byName) = 0;
  virtual void Close() = 0;
  // Which database the open end reached, and what its server calls it (EndIdentity.h).
  virtual TEndIdentity Identity() = 0;
  virtual std::string ServerIdentity() { return {}; }

  // Opens the end by Name as a listing does, with `login`; false when it did not open (the
  // operator has been told why).
  virtual bool OpenForListing(const TListingLogin& login) = 0;
  // Appends one ticked row per table of the open end to the status table, with its record
  // count when `counted` (counted on `objects`), 0 otherwise.
  virtual void ListTables(const TListingObjects& objects, bool counted,
                          const TTableListHooks& hooks) = 0;

  virtual TDataSet& OpenTable(const std::string& tableName) = 0;
  virtual void CloseTable() = 0;
  virtual void LogReadProblems(const std::string& /*tableName*/) const {}
  // What the table declares beside its columns; `open` is the table as OpenTable gave it.
  // Nothing by default; fails only when the table itself cannot be read.
  virtual TTableDescription Describe(const std::string& /*tableName*/, const TDataSet& /*open*/) {
    return {};
  }

 private:
  TDatabaseKind kind_;
  std::string name_;
};

// The source end of `ends` by its kind, reading through the data sets of `objects`.
std::unique_ptr<TSourceEnd> MakeSourceEnd(const TTransferEnds& ends, TTransferObjects& objects);

}  // namespace selvane
