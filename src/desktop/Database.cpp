#include "desktop/Database.h"

#include <algorithm>
#include <system_error>

#include "core/Exception.h"
#include "core/Text.h"
#include "desktop/DesktopDataSet.h"
#include "desktop/ParadoxFiles.h"
#include "desktop/Session.h"
#include "desktop/firebird/Statement.h"
#include "desktop/paradox/TextCodec.h"

namespace selvane {
namespace {

constexpr const char* kLocalIsolation =
    "The transaction isolation level must be dirty read for local databases";

// The CODEPAGE parameter of a Paradox database: empty for none, else a code page the text
// converter knows (checked here, so that a mistyped value fails at opening, not mid-copy).
std::optional<int> ParadoxCodePage(const std::string& value, const std::string& database) {
  if (Trim(value).empty()) return std::nullopt;
  const auto number = ParseInt64(Trim(value));
  if (!number || *number <= 0 || *number > 65535)
    throw EDatabaseError("Invalid CODEPAGE value \"" + value + "\" for database " + database +
                         "; give a code page number such as CODEPAGE=1250");
  const int codePage = static_cast<int>(*number);
  if (!paradox::detail::IsKnownEncoding(paradox::detail::IconvName(codePage)))
    throw EDatabaseError("Code page " + std::to_string(codePage) +
                         " given by CODEPAGE for database " + database +
                         " is not known to the text converter");
  return codePage;
}

// The alias's parameters with the database's own lines laid over them by name.
TStringList EffectiveParams(const TStringList& aliasParams, const TStringList& own) {
  TStringList result = aliasParams;
  for (const auto& line : own) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = line.substr(0, eq);
    const int at = result.IndexOfName(name);
    if (at >= 0)
      result.SetStrings(at, line);
    else
      result.Add(line);
  }
  return result;
}

}  // namespace

TDatabase::TDatabase() = default;

TDatabase::~TDatabase() {
  CloseQuietly();
  if (!databaseName_.empty()) Session().UnregisterDatabase(*this);
}

void TDatabase::CheckInactive(const char* what) const {
  if (Connected())
    throw EDatabaseError(std::string("Cannot change the ") + what + " of an open database");
}

void TDatabase::CheckActive() const {
  if (!Connected()) throw EDatabaseError("Cannot perform this operation on a closed database");
}

void TDatabase::SetDatabaseName(const std::string& name) {
  if (name == databaseName_) return;
  CheckInactive("name");
  if (!name.empty()) {
    TDatabase* other = Session().FindDatabase(name);
    if (other && other != this)
      throw EDatabaseError(Format("Duplicate database name '%s'", {name}));
  }
  if (!databaseName_.empty()) Session().UnregisterDatabase(*this);
  databaseName_ = name;
  if (!databaseName_.empty()) Session().RegisterDatabase(*this);
}

void TDatabase::SetAliasName(const std::string& name) {
  if (name == aliasName_) return;
  CheckInactive("alias");
  aliasName_ = name;
}

void TDatabase::SetDriverName(const std::string& name) {
  if (name == driverName_) return;
  CheckInactive("driver");
  driverName_ = name;
}

bool TDatabase::Connected() const { return !driver_.empty(); }

void TDatabase::SetConnected(bool connected) {
  if (connected)
    Open();
  else
    Close();
}

void TDatabase::Open() {
  if (Connected()) return;
  std::string driver;
  TStringList params;
  if (!aliasName_.empty()) {
    const TAliasStore aliases = Session().Aliases();
    const TAliasEntry& alias = aliases.Find(aliasName_);
    driver = alias.driver;
    params = EffectiveParams(alias.params, params_);
  } else if (!driverName_.empty()) {
    driver = driverName_;
    params = EffectiveParams({}, params_);
  } else {
    throw EDatabaseError("Alias name or driver name missing for database " + databaseName_);
  }

  if (driver == kParadoxDriver) {
    const std::string path = params.Values("PATH");
    if (path.empty()) throw EDatabaseError("No PATH given for database " + databaseName_);
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec))
      throw EDatabaseError("Directory not found: " + path);
    codePage_ = ParadoxCodePage(params.Values("CODEPAGE"), databaseName_);
    directory_ = path;
  } else if (driver == kInterBaseDriver) {
    firebird::ConnectParams connect{params.Values("SERVER NAME"), params.Values("USER NAME"),
                                    params.Values("PASSWORD")};
    if (connect.database.empty())
      throw EDatabaseError("No SERVER NAME given for database " + databaseName_);
    attachment_ = std::make_unique<firebird::Attachment>(firebird::Attachment::Attach(connect));
    databaseFile_ = connect.database;
  } else {
    throw EDatabaseError("Unknown database driver " + driver);
  }
  driver_ = driver;
}

void TDatabase::Close() {
  if (!Connected()) return;
  // Every data set closes first; one that cannot write its changes stops the close, and
  // the database stays open with it.
  const std::vector<TDesktopDataSet*> open = dataSets_;
  for (auto* dataSet : open) dataSet->Close();
  CloseQuietly();
}

void TDatabase::CloseQuietly() {
  while (!dataSets_.empty()) dataSets_.back()->CloseQuietly();
  transaction_.reset();  // an open transaction is rolled back
  localTransaction_ = false;
  if (attachment_) {
    try {
      attachment_->Detach();
    } catch (...) {
      // The attachment is gone either way.
    }
    attachment_.reset();
  }
  directory_.clear();
  databaseFile_.clear();
  codePage_.reset();
  driver_.clear();
}

firebird::Attachment& TDatabase::Attachment() {
  CheckActive();
  if (!attachment_) throw EDatabaseError("Database " + databaseName_ + " is not an SQL database");
  return *attachment_;
}

void TDatabase::RunWrite(const std::function<void(firebird::Transaction&)>& work) {
  auto& attachment = Attachment();
  if (transaction_ && transaction_->Active()) {
    work(*transaction_);
    return;
  }
  firebird::Transaction own(attachment, firebird::TxMode::ReadWrite);
  work(own);
  own.Commit();
}

void TDatabase::GetTableNames(TStringList& list, bool systemTables) {
  CheckActive();
  list.Clear();
  if (!IsSQLBased()) {
    for (const auto& name : desktop::ParadoxTableNames(directory_)) list.Add(name);
    return;
  }
  auto& attachment = Attachment();
  firebird::Transaction read(attachment, firebird::TxMode::ReadOnly);
  firebird::Statement statement(
      attachment, read,
      std::string("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL "
                  "AND COALESCE(RDB$RELATION_TYPE, 0) = 0") +
          (systemTables ? "" : " AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0") +
          " ORDER BY RDB$RELATION_NAME");
  firebird::Cursor cursor = statement.Open(read);
  while (auto row = cursor.Fetch()) list.Add((*row)[0].ToString());
  cursor.Close();
  read.Commit();
}

bool TDatabase::InTransaction() const {
  return localTransaction_ || (transaction_ && transaction_->Active());
}

void TDatabase::StartTransaction() {
  CheckActive();
  if (InTransaction()) throw EDatabaseError("A transaction is already active");
  if (!IsSQLBased()) {
    if (isolation_ != TTransIsolation::tiDirtyRead) throw EDatabaseError(kLocalIsolation);
    localTransaction_ = true;
    return;
  }
  transaction_ = std::make_unique<firebird::Transaction>(
      Attachment(), isolation_ == TTransIsolation::tiRepeatableRead ? firebird::TxMode::Snapshot
                                                                    : firebird::TxMode::ReadWrite);
}

void TDatabase::Commit() {
  CheckActive();
  if (!InTransaction()) throw EDatabaseError("No transaction is active");
  if (!IsSQLBased()) {
    // Changes of local tables are in the files once their data sets write them.
    for (auto* dataSet : dataSets_) dataSet->FlushChanges();
    localTransaction_ = false;
    return;
  }
  transaction_->Commit();
  transaction_.reset();
}

void TDatabase::Rollback() {
  CheckActive();
  if (!InTransaction()) throw EDatabaseError("No transaction is active");
  if (!IsSQLBased()) {
    localTransaction_ = false;
    throw EDatabaseError("Changes to local tables cannot be rolled back; they are kept");
  }
  auto transaction = std::move(transaction_);
  transaction->Rollback();
}

void TDatabase::DataSetOpened(TDesktopDataSet& dataSet) {
  if (std::find(dataSets_.begin(), dataSets_.end(), &dataSet) == dataSets_.end())
    dataSets_.push_back(&dataSet);
}

void TDatabase::DataSetClosed(TDesktopDataSet& dataSet) {
  dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), &dataSet), dataSets_.end());
  // A database the session opened for a table's alias lives as long as its data sets.
  if (temporary_ && dataSets_.empty()) CloseQuietly();
}

}  // namespace selvane
