#include "odbc/Catalog.h"

#include <climits>

#include "core/Text.h"
#include "odbc/Dbc.h"
#include "odbc/OCLError.h"
#include "odbc/Stmt.h"

namespace selvane {

namespace {

// A catalog pattern as the call takes it: an empty value is a null pointer with length 0,
// which the catalog functions read as "any".
struct TPattern {
  SQLCHAR* text = nullptr;
  SQLSMALLINT length = 0;
};

TPattern Pattern(const std::string& value) {
  if (value.empty()) return {};
  return {reinterpret_cast<SQLCHAR*>(const_cast<char*>(value.c_str())),
          value.size() <= SHRT_MAX ? static_cast<SQLSMALLINT>(value.size())
                                   : static_cast<SQLSMALLINT>(SQL_NTS)};
}

// The catalog of a spreadsheet driver knows no table types of its own.
const char* const kSpreadsheetDriver = "Excel;odbcjt32.dll";

}  // namespace

std::string TableTypeList(TTableTypes types) {
  std::string list;
  const auto add = [&list](const char* name) {
    if (!list.empty()) list += ", ";
    list += std::string("'") + name + "'";
  };
  if (types.Contains(TTableType::ttTable)) add("TABLE");
  if (types.Contains(TTableType::ttView)) add("VIEW");
  if (types.Contains(TTableType::ttSystem)) add("SYSTEM TABLE");
  return list;
}

TTableType TableTypeOf(const std::string& text) {
  const std::string type = Trim(text);
  if (SameText(type, "VIEW")) return TTableType::ttView;
  if (SameText(type, "SYSTEM TABLE")) return TTableType::ttSystem;
  return TTableType::ttTable;
}

std::string ProcedureNameOf(const std::string& reported) {
  return Trim(reported.substr(0, reported.find(';')));
}

TCatalogColumns& TCatalogProcedure::Columns() {
  if (columns_stale_) {
    catalog_.ReadColumns(*this, columns_);
    columns_stale_ = false;
  }
  return columns_;
}

const TStringList& TCatalogProcedure::ColumnNames() {
  TCatalogColumns& columns = Columns();
  column_names_.Clear();
  for (const auto& column : columns) column_names_.Add(column->Name);
  return column_names_;
}

TOECatalog::TOECatalog(TComponent* owner) : statement_(std::make_unique<THstmt>()) {
  if (owner == nullptr) return;
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (auto* dbc = dynamic_cast<THdbc*>(&owner->Components(i))) {
      SetHdbc(dbc);
      break;
    }
}

TOECatalog::~TOECatalog() {
  // The statement goes first: it may still hold a handle under the connection.
  statement_.reset();
  if (hdbc_ != nullptr) RemoveFreeNotification(*hdbc_);
}

void TOECatalog::SetHdbc(THdbc* dbc) {
  if (hdbc_ != nullptr && hdbc_ != dbc) RemoveFreeNotification(*hdbc_);
  hdbc_ = dbc;
  if (hdbc_ != nullptr) FreeNotification(*hdbc_);
  statement_->SetHdbc(dbc);
  RefreshCatalog();
}

void TOECatalog::Notification(TComponent& component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && &component == hdbc_) {
    // The connection is going away; its statements (this catalog's among them) are freed
    // already, and the statement forgets it through its own notification.
    hdbc_ = nullptr;
  } else if (operation == TOperation::opInsert && hdbc_ == nullptr && Owner() != nullptr &&
             component.Owner() == Owner()) {
    if (auto* dbc = dynamic_cast<THdbc*>(&component)) SetHdbc(dbc);
  }
}

void TOECatalog::SetTableOwner(const std::string& value) {
  if (value == table_owner_) return;
  table_owner_ = value;
  tables_stale_ = true;
}

void TOECatalog::SetTableName(const std::string& value) {
  if (value == table_name_) return;
  table_name_ = value;
  tables_stale_ = true;
}

void TOECatalog::SetTableType(TTableTypes value) {
  if (value == table_type_) return;
  table_type_ = value;
  tables_stale_ = true;
}

void TOECatalog::SetProcedureOwner(const std::string& value) {
  if (value == procedure_owner_) return;
  procedure_owner_ = value;
  procedures_stale_ = true;
}

void TOECatalog::SetProcedureName(const std::string& value) {
  if (value == procedure_name_) return;
  procedure_name_ = value;
  procedures_stale_ = true;
}

void TOECatalog::RefreshCatalog() {
  tables_stale_ = true;
  procedures_stale_ = true;
}

TCatalogTables& TOECatalog::Tables() {
  if (tables_stale_) {
    ReadTables();
    tables_stale_ = false;
  }
  return tables_;
}

TCatalogProcedures& TOECatalog::Procedures() {
  if (procedures_stale_) {
    ReadProcedures();
    procedures_stale_ = false;
  }
  return procedures_;
}

const TStringList& TOECatalog::TableNames() {
  table_names_.Clear();
  for (const auto& table : Tables()) table_names_.Add(table->Name);
  return table_names_;
}

TCatalogProcedure* TOECatalog::FindProcedure(const std::string& owner, const std::string& name) {
  const std::string wantedOwner = Trim(owner);
  const std::string wantedName = Trim(name);
  for (const auto& procedure : Procedures()) {
    if (!SameText(procedure->Name, wantedName)) continue;
    if (!wantedOwner.empty() && !SameText(procedure->Owner, wantedOwner)) continue;
    return procedure.get();
  }
  return nullptr;
}

void TOECatalog::ReleaseStatement() { statement_->Terminate(); }

THstmt& TOECatalog::FreshStatement() {
  statement_->Terminate();
  statement_->Init();
  return *statement_;
}

void TOECatalog::ReadTables() {
  if (hdbc_ == nullptr) throw EQuarnelix(ocl_text::HdbcNotSet(Name()));
  table_owner_ = Trim(table_owner_);
  table_name_ = Trim(table_name_);
  hdbc_->Connect();
  if (hdbc_->IsDriver({kSpreadsheetDriver})) table_type_ = TTableTypes();
  const std::string types = TableTypeList(table_type_);

  THstmt& statement = FreshStatement();
  const TPattern owner = Pattern(table_owner_);
  const TPattern name = Pattern(table_name_);
  const TPattern typeList = Pattern(types);
  statement.Check(SQLTables(statement.Handle(), nullptr, 0, owner.text, owner.length, name.text,
                            name.length, typeList.text, typeList.length));

  // MariaDB's driver answers a listing without a catalog from every database the login can
  // see; the connection's own database is the one meant, as on the other servers.
  const std::string ownCatalog = hdbc_->InfoString(SQL_DATABASE_NAME);
  tables_.Clear();
  while (statement.FetchNext()) {
    const std::string catalog = statement.ColString(1);
    if (!ownCatalog.empty() && !catalog.empty() && catalog != ownCatalog) continue;
    auto table = std::make_unique<TCatalogTable>();
    table->Owner = statement.ColString(2);
    table->Name = statement.ColString(3);
    table->TableType = TableTypeOf(statement.ColString(4));
    table->Remarks = statement.ColString(5);
    tables_.Add(std::move(table));
  }
}

void TOECatalog::ReadProcedures() {
  if (hdbc_ == nullptr) throw EQuarnelix(ocl_text::HdbcNotSet(Name()));
  procedure_owner_ = Trim(procedure_owner_);
  procedure_name_ = Trim(procedure_name_);

  THstmt& statement = FreshStatement();
  const TPattern owner = Pattern(procedure_owner_);
  const TPattern name = Pattern(procedure_name_);
  statement.Check(SQLProcedures(statement.Handle(), nullptr, 0, owner.text, owner.length, name.text,
                                name.length));

  procedures_.Clear();
  while (statement.FetchNext()) {
    auto procedure = std::make_unique<TCatalogProcedure>(*this);
    procedure->Owner = statement.ColString(2);
    // Some servers report a version after the name ("Naziv;1").
    procedure->Name = ProcedureNameOf(statement.ColString(3));
    procedure->ProcedureType = statement.ColSmallint(8);
    procedure->Remarks = statement.ColString(7);
    procedures_.Add(std::move(procedure));
  }
}

void TOECatalog::ReadColumns(TCatalogProcedure& procedure, TCatalogColumns& columns) {
  if (hdbc_ == nullptr) throw EQuarnelix(ocl_text::HdbcNotSet(Name()));
  THstmt& statement = FreshStatement();
  const TPattern owner = Pattern(procedure.Owner);
  const std::string name = procedure.Name;
  statement.Check(SQLProcedureColumns(
      statement.Handle(), nullptr, 0, owner.text, owner.length,
      reinterpret_cast<SQLCHAR*>(const_cast<char*>(name.c_str())),
      name.size() <= SHRT_MAX ? static_cast<SQLSMALLINT>(name.size()) : SQL_NTS, nullptr, 0));

  columns.Clear();
  while (statement.FetchNext()) {
    auto column = std::make_unique<TCatalogColumn>();
    column->Name = statement.ColString(4);
    column->ColumnType = statement.ColSmallint(5);
    column->SqlDataType = statement.ColSmallint(6);
    column->TypeName = statement.ColString(7);
    column->ColumnSize = statement.ColInteger(8);
    column->DecimalDigits = statement.ColSmallint(10);
    column->Radix = statement.ColSmallint(11);
    column->Nullable = statement.ColSmallint(12);
    column->Remarks = statement.ColString(13);
    column->DefaultValue = statement.ColString(14);
    columns.Add(std::move(column));
  }
}

}  // namespace selvane
