#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/StringList.h"

namespace selvane {

namespace firebird {
class Attachment;
class Transaction;
}  // namespace firebird

class TDesktopDataSet;

enum class TTransIsolation { tiDirtyRead, tiReadCommitted, tiRepeatableRead };

// The kinds of database the engine serves, by driver name.
inline constexpr const char* kParadoxDriver = "STANDARD";
inline constexpr const char* kInterBaseDriver = "INTRBASE";

// One desktop database: a directory of Paradox tables (driver STANDARD, parameter PATH, and
// CODEPAGE=N when the tables' text is in code page N whatever their headers say) or an
// InterBase database served by Firebird (driver INTRBASE, parameters SERVER NAME, USER NAME,
// PASSWORD). It is named by an alias of the engine's configuration (or a driver name), and
// its Params lines override the alias's parameters of the same name. Tables and queries name
// it by DatabaseName.
class TDatabase : public TComponent {
 public:
  TDatabase();
  ~TDatabase() override;

  const std::string& DatabaseName() const { return databaseName_; }
  // Fails with "Duplicate database name '%s'" when another database has the name.
  void SetDatabaseName(const std::string& name);
  const std::string& AliasName() const { return aliasName_; }
  void SetAliasName(const std::string& name);
  // Used when AliasName is empty.
  const std::string& DriverName() const { return driverName_; }
  void SetDriverName(const std::string& name);
  TStringList& Params() { return params_; }
  const TStringList& Params() const { return params_; }
  // Kept for the window's settings; the engine never asks for a login.
  bool LoginPrompt() const { return loginPrompt_; }
  void SetLoginPrompt(bool value) { loginPrompt_ = value; }
  TTransIsolation TransIsolation() const { return isolation_; }
  void SetTransIsolation(TTransIsolation value) { isolation_ = value; }

  bool Connected() const;
  void SetConnected(bool connected);
  // Fails with an exception carrying the engine's message; the database stays closed then.
  void Open();
  // Closes its tables and queries first (their pending changes are written).
  void Close();

  // The driver of the open database; empty when closed.
  const std::string& Driver() const { return driver_; }
  bool IsSQLBased() const { return driver_ == kInterBaseDriver; }
  // The directory of an open Paradox database.
  const std::filesystem::path& Directory() const { return directory_; }
  // The file of an open InterBase database, as its SERVER NAME gives it.
  const std::string& DatabaseFile() const { return databaseFile_; }
  // The code page of its tables' text given by CODEPAGE; none: each header's own.
  std::optional<int> TextCodePage() const { return codePage_; }

  // Table names without extensions and without system tables, sorted.
  void GetTableNames(TStringList& list, bool systemTables = false);

  bool InTransaction() const;
  void StartTransaction();
  void Commit();
  void Rollback();

  int DataSetCount() const { return static_cast<int>(dataSets_.size()); }
  TDesktopDataSet& DataSets(int index) const {
    return *dataSets_.at(static_cast<std::size_t>(index));
  }

  // ---- for the engine's data sets ----
  firebird::Attachment& Attachment();
  // Runs a change in the open transaction, or in one of its own that commits at once.
  void RunWrite(const std::function<void(firebird::Transaction&)>& work);
  // Whether the session made this database for a table named by an alias.
  bool Temporary() const { return temporary_; }
  void SetTemporary(bool value) { temporary_ = value; }

 private:
  friend class TDesktopDataSet;
  void DataSetOpened(TDesktopDataSet& dataSet);
  void DataSetClosed(TDesktopDataSet& dataSet);
  void CheckInactive(const char* what) const;
  void CheckActive() const;
  void CloseQuietly();

  std::string databaseName_;
  std::string aliasName_;
  std::string driverName_;
  TStringList params_;
  bool loginPrompt_ = true;
  TTransIsolation isolation_ = TTransIsolation::tiReadCommitted;
  bool temporary_ = false;

  std::string driver_;  // set while open
  std::filesystem::path directory_;
  std::string databaseFile_;
  std::optional<int> codePage_;
  std::unique_ptr<firebird::Attachment> attachment_;
  std::unique_ptr<firebird::Transaction> transaction_;
  bool localTransaction_ = false;
  std::vector<TDesktopDataSet*> dataSets_;  // not owning: each detaches when it closes
};

}  // namespace selvane
