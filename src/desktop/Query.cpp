#include "desktop/Query.h"

#include "core/Exception.h"
#include "core/Text.h"
#include "desktop/Database.h"
#include "desktop/FirebirdRowSource.h"
#include "desktop/LocalSql.h"
#include "desktop/LocalSqlRunner.h"
#include "desktop/ParadoxRowSource.h"
#include "desktop/Session.h"
#include "desktop/firebird/Statement.h"

namespace selvane {

TQuery::TQuery() = default;

TQuery::~TQuery() { CloseQuietly(); }

void TQuery::SetDatabaseName(const std::string& name) {
  if (name == databaseName_) return;
  CheckInactive();
  databaseName_ = name;
}

void TQuery::SetSQL(const TStringList& lines) {
  Close();
  sql_ = lines;
}

std::string TQuery::Text() const {
  std::string text = Trim(sql_.Text());
  if (text.empty()) throw EDatabaseError("No SQL statement available");
  return text;
}

std::unique_ptr<desktop::RowSource> TQuery::OpenSource() {
  const std::string text = Text();
  const TDataLocation location = Session().Locate(databaseName_);
  AttachDatabase(location.database);
  if (location.database && location.database->IsSQLBased())
    return std::make_unique<desktop::FirebirdRowSource>(*location.database, text);
  const localsql::Statement statement = localsql::Parse(text);
  if (!localsql::HasResult(statement))
    throw EDatabaseError("The statement does not return rows; run it with ExecSQL");
  const std::int64_t count =
      desktop::RunLocalStatement(statement, location.directory, location.codePage);
  return std::make_unique<desktop::ValueRowSource>(
      std::vector<desktop::ColumnInfo>{{"COUNT", ftInteger, 0, false, 0}},
      std::vector<desktop::Row>{{Variant::FromInteger(count)}});
}

void TQuery::ExecSQL() {
  Close();
  const std::string text = Text();
  const TDataLocation location = Session().Locate(databaseName_);
  // A database the session opened only for this statement is let go afterwards.
  struct LetGo {
    TDatabase* database;
    ~LetGo() {
      if (!database || !database->Temporary() || database->DataSetCount() > 0) return;
      try {
        database->Close();  // with no data sets open there is nothing left to write
      } catch (...) {
      }
    }
  } letGo{location.database};
  if (location.database && location.database->IsSQLBased()) {
    auto& database = *location.database;
    database.RunWrite([&](firebird::Transaction& transaction) {
      firebird::Statement statement(database.Attachment(), transaction, text);
      rowsAffected_ = static_cast<std::int64_t>(statement.Execute(transaction));
    });
    return;
  }
  rowsAffected_ =
      desktop::RunLocalStatement(localsql::Parse(text), location.directory, location.codePage);
}

}  // namespace selvane
