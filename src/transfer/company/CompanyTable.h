#pragma once

// Company tables: the Paradox tables that list the companies a company transfer copies one
// after the other. A side uses the layout of its kind:
//
//   desktop kinds (InterBase, Paradox), file "Podjetje.db":  Podjetje, Database
//   SQL Server, file "sqlPodjetje.db":                       Podjetje, ServerName, DatabaseName
//
// All fields are strings; the primary index, without a name, is on Podjetje. A table has the
// layout when its leading fields carry these names in this order, letter case aside; more
// fields may follow. Tables are named by full file path with an empty database name.
//
// Nothing here shows anything but the one confirmation of CreateCompanyTable, which goes
// through the message seam.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "transfer/common/DatabaseKind.h"

namespace selvane {

class TDataSet;
class TTable;

struct TCompanyField {
  const char* Name;
  std::uint16_t Size;  // characters
  int DisplayWidth;    // characters, the column width of the company grid
};

std::span<const TCompanyField> CompanyLayout(TDatabaseKind kind);
// "Podjetje.db" or "sqlPodjetje.db".
const char* CompanyTableFileName(TDatabaseKind kind);
// The open dialog's filter for the kind: "Podjetje (*.db)|*.db" or "sqlPodjetje (*.db)|*.db".
const char* CompanyTableFilter(TDatabaseKind kind);

// Whether an open table has the layout of the kind.
bool HasCompanyLayout(const TDataSet& table, TDatabaseKind kind);

// Opens the file into `table`; true when it opened and has the layout of the kind. Any
// failure gives false. A table that opened stays open, also when its layout is wrong.
bool OpenCompanyTable(TTable& table, const std::string& filePath, TDatabaseKind kind);

// Creates an empty company table of the kind at the file path and opens it. When the file
// exists the operator is asked "Tabela že obstaja. Ali jo prepišem?"; No keeps the file and
// the table as they are and still counts as success. Any failure gives false.
bool CreateCompanyTable(TTable& table, const std::string& filePath, TDatabaseKind kind);

// The column widths of the company grid for an open table, by field index, one for each field
// of the kind's layout. Throws EDatabaseError "Field '%s' not found" when a field is missing.
struct TColumnWidth {
  int FieldIndex;
  int Characters;
};
std::vector<TColumnWidth> CompanyColumnWidths(const TDataSet& table, TDatabaseKind kind);

}  // namespace selvane
