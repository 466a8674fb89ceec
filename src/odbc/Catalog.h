#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/StringList.h"

namespace selvane {

class THdbc;
class THstmt;
class TOECatalog;

enum class TTableType : std::uint8_t { ttTable = 1, ttView = 2, ttSystem = 4 };

// A set of table types.
class TTableTypes {
 public:
  constexpr TTableTypes() = default;
  constexpr TTableTypes(std::initializer_list<TTableType> types) {
    for (TTableType type : types) bits_ |= static_cast<std::uint8_t>(type);
  }
  constexpr bool Contains(TTableType type) const {
    return (bits_ & static_cast<std::uint8_t>(type)) != 0;
  }
  constexpr bool Empty() const { return bits_ == 0; }
  bool operator==(const TTableTypes&) const = default;

 private:
  std::uint8_t bits_ = 0;
};

// "'TABLE', 'VIEW', 'SYSTEM TABLE'" for the types in the set, in that order; empty for the
// empty set, which asks for every type.
std::string TableTypeList(TTableTypes types);
// A TABLE_TYPE of the catalog: "VIEW" and "SYSTEM TABLE" (trimmed, any case) are views and
// system tables, everything else a table.
TTableType TableTypeOf(const std::string& text);
// A procedure name as a catalog reports it, without a version suffix such as ";1".
std::string ProcedureNameOf(const std::string& reported);

// Records read from the catalog, owned by their list.
template <class Record>
class TCatalogList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  Record& Items(int index) const { return *items_.at(static_cast<std::size_t>(index)); }
  Record& operator[](int index) const { return Items(index); }
  void Clear() { items_.clear(); }
  Record& Add(std::unique_ptr<Record> record) {
    items_.push_back(std::move(record));
    return *items_.back();
  }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::unique_ptr<Record>> items_;
};

struct TCatalogTable {
  std::string Owner;
  std::string Name;
  TTableType TableType = TTableType::ttTable;
  std::string Remarks;
};
using TCatalogTables = TCatalogList<TCatalogTable>;

// One column or parameter of a stored procedure.
struct TCatalogColumn {
  std::string Name;
  SQLSMALLINT ColumnType = 0;  // SQL_PARAM_INPUT, SQL_RESULT_COL, ...
  SQLSMALLINT SqlDataType = 0;
  std::string TypeName;
  std::int32_t ColumnSize = 0;
  SQLSMALLINT DecimalDigits = 0;
  SQLSMALLINT Radix = 0;
  SQLSMALLINT Nullable = 0;
  std::string Remarks;
  std::string DefaultValue;
};
using TCatalogColumns = TCatalogList<TCatalogColumn>;

class TCatalogProcedure {
 public:
  explicit TCatalogProcedure(TOECatalog& catalog) : catalog_(catalog) {}

  std::string Owner;
  std::string Name;  // without a version suffix such as ";1"
  SQLSMALLINT ProcedureType = 0;
  std::string Remarks;

  // The procedure's columns, read from the catalog on first use.
  TCatalogColumns& Columns();
  // Fills the procedure's own name list with the names of its columns and returns it.
  const TStringList& ColumnNames();

 private:
  TOECatalog& catalog_;
  TCatalogColumns columns_;
  TStringList column_names_;
  bool columns_stale_ = true;
};
using TCatalogProcedures = TCatalogList<TCatalogProcedure>;

// The tables and stored procedures of a connection's catalog, read once and kept until
// something marks them stale.
class TOECatalog : public TComponent {
 public:
  // With an owner, the first connection among the owner's components becomes hDbc. The
  // catalog is not inserted into the owner; the caller does that (owner.CreateOwned).
  explicit TOECatalog(TComponent* owner = nullptr);
  ~TOECatalog() override;

  THdbc* hDbc() const { return hdbc_; }
  // Also marks tables and procedures stale.
  void SetHdbc(THdbc* dbc);
  // Each setter marks its list stale only when the value changes (compared case-sensitively).
  const std::string& TableOwner() const { return table_owner_; }
  void SetTableOwner(const std::string& value);
  const std::string& TableName() const { return table_name_; }
  void SetTableName(const std::string& value);
  TTableTypes TableType() const { return table_type_; }
  void SetTableType(TTableTypes value);
  const std::string& ProcedureOwner() const { return procedure_owner_; }
  void SetProcedureOwner(const std::string& value);
  const std::string& ProcedureName() const { return procedure_name_; }
  void SetProcedureName(const std::string& value);

  void RefreshCatalog();
  bool TablesStale() const { return tables_stale_; }
  bool ProceduresStale() const { return procedures_stale_; }

  // The records, read first when stale; a failed read raises and leaves the list stale.
  TCatalogTables& Tables();
  TCatalogProcedures& Procedures();
  // The names of the tables in order; the list belongs to the catalog.
  const TStringList& TableNames();
  // The first procedure named `name` (and, when `owner` is not empty, owned by `owner`),
  // without regard to case; nullptr when there is none.
  TCatalogProcedure* FindProcedure(const std::string& owner, const std::string& name);
  // Frees the handle of the catalog's statement.
  void ReleaseStatement();

 protected:
  void Notification(TComponent& component, TOperation operation) override;

 private:
  friend class TCatalogProcedure;
  THstmt& FreshStatement();
  void ReadTables();
  void ReadProcedures();
  void ReadColumns(TCatalogProcedure& procedure, TCatalogColumns& columns);

  THdbc* hdbc_ = nullptr;
  std::string table_owner_;
  std::string table_name_ = "%";
  TTableTypes table_type_{TTableType::ttTable, TTableType::ttView};
  std::string procedure_owner_;
  std::string procedure_name_ = "%";
  std::unique_ptr<THstmt> statement_;
  TCatalogTables tables_;
  TCatalogProcedures procedures_;
  TStringList table_names_;
  bool tables_stale_ = true;
  bool procedures_stale_ = true;
};

}  // namespace selvane
