#pragma once

// Where a run writes to: a desktop database (Paradox folder, InterBase database) or an ODBC
// connection. The run is written once over this interface; each kind says only how it opens,
// what its CREATE and DROP look like, how it runs them and where the records go.
//
// Contract:
// - Open is called once at the start of a run, Close once at its end, however it ended; Close
//   keeps quiet about failures.
// - For each table: CreateTableText (from the open source data set), DropTable when asked
//   for, CreateTable; then OpenSink, Begin, the records into the sink, Commit, and CloseTable
//   after the sink is gone. OpenSink and Begin fail when the table cannot be written; Commit
//   fails with the destination's message when what arrived could not be kept.
// - A DROP that fails is never reported (the table usually did not exist); a refused CREATE
//   gives the destination's message, which the run writes to the error log.
//
// The CREATE and DROP texts follow the end's Dialect, so a destination that speaks another
// SQL is another dialect's row of data, not an override. Which sink its records go into is
// the end's own: an ODBC destination chooses the fastest its dialect offers (OdbcBulkLoad.h).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "transfer/common/DatabaseKind.h"
#include "transfer/common/RecordCopy.h"
#include "transfer/common/TransferHooks.h"
#include "transfer/dialects/Dialect.h"
#include "transfer/ends/EndIdentity.h"
#include "transfer/schema/TableKeys.h"

namespace selvane {

class TDataSet;
struct TTransferEnds;
struct TTransferObjects;
struct TTransferOptions;

class TDestinationEnd {
 public:
  TDestinationEnd(TDatabaseKind kind, std::string name)
      : kind_(kind), name_(std::move(name)), dialect_(DialectOfKind(kind)) {}
  virtual ~TDestinationEnd();
  TDestinationEnd(const TDestinationEnd&) = delete;
  TDestinationEnd& operator=(const TDestinationEnd&) = delete;

  TDatabaseKind Kind() const { return kind_; }
  // The text of the side's database-name list.
  const std::string& Name() const { return name_; }
  // What the destination speaks: its kind's, and an ODBC destination's as its driver says once
  // it is open. The CREATE and DROP texts and the sinks follow it.
  const TDialect& Dialect() const { return dialect_; }

  // Opens the database or connection through the driver's hook, by Name when `byName`; false
  // when it did not open (the hook has said why).
  virtual bool Open(const TTransferHooks& hooks, bool byName) = 0;
  virtual void Close() = 0;
  // Which database the open end reached, and what its server calls it (EndIdentity.h).
  virtual TEndIdentity Identity() = 0;
  virtual std::string ServerIdentity() { return {}; }

  // The statement for the open source data set's fields. Fails with EDatabaseError on a name
  // that cannot be quoted.
  // With `keys`, the key, the required columns and the counter are declared in it too.
  virtual std::string CreateTableText(const TDataSet& source, const std::string& tableName,
                                      const TKeyPlan* keys = nullptr) const;
  // False when the DROP could not be written or failed; never reported.
  bool DropTable(const std::string& tableName);
  // Runs the CREATE text; the destination's message when it was refused.
  virtual std::optional<std::string> CreateTable(const std::string& tableName,
                                                 const std::string& sql) = 0;

  virtual std::unique_ptr<TRecordSink> OpenSink(const std::string& tableName) = 0;
  // The table as the destination holds it, read from its first record (after the copy, to
  // compare it with the source); CloseReadBack keeps quiet.
  virtual TDataSet& ReadBack(const std::string& tableName) = 0;
  virtual void CloseReadBack() = 0;
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void CloseTable() = 0;

  // Runs one statement outside a copy (an index, a counter's restart); the refusal's message,
  // nothing when it ran.
  std::optional<std::string> RunStatement(const std::string& sql) { return Execute(sql); }
  // The integer the query's first column holds in its first row; nothing for NULL or no row.
  // Fails with the destination's message.
  virtual std::optional<std::int64_t> ReadInteger(const std::string& sql) = 0;

 protected:
  virtual std::string DropTableText(const std::string& tableName) const;
  // Runs one statement; the refusal's message, nothing when it ran.
  virtual std::optional<std::string> Execute(const std::string& sql) = 0;
  void SetDialect(TDialect dialect) { dialect_ = std::move(dialect); }

 private:
  TDatabaseKind kind_;
  std::string name_;
  TDialect dialect_;
};

// The destination end of `ends` by its kind, writing through the objects of `objects`.
std::unique_ptr<TDestinationEnd> MakeDestinationEnd(const TTransferEnds& ends,
                                                    TTransferObjects& objects,
                                                    const TTransferOptions& options);

}  // namespace selvane
