/*
 * Defines the two company-table layouts, and opens, checks and creates Paradox company tables by
 * them. CompanyLayout picks the layout from the kind. HasCompanyLayout, CreateCompanyTable and
 * CompanyColumnWidths all read field names, sizes and widths from that one span. A change to an
 * array therefore changes the layout check, the created table and the grid widths together.
 */
#include "transfer/company/CompanyTable.h"

#include <array>
#include <filesystem>

#include "core/Text.h"
#include "core/UiSeams.h"
#include "desktop/ParadoxFiles.h"
#include "desktop/Table.h"

namespace selvane {
namespace {

// Each entry gives a name, a size in characters and a grid width. The array's order is the field
// order the layout check demands.
constexpr std::array<TCompanyField, 2> kDesktopLayout{{
    {"Podjetje", 30, 20},
    {"Database", 255, 60},
}};

constexpr std::array<TCompanyField, 3> kSqlServerLayout{{
    {"Podjetje", 30, 20},
    {"ServerName", 30, 30},
    {"DatabaseName", 30, 30},
}};

constexpr const char* kOverwrite = "Tabela že obstaja. Ali jo prepišem?";

bool FileExists(const std::string& filePath) {
  std::error_code ec;
  // Existence is checked on the table file that ParadoxTableFile gives for the path. An error in
  // the check counts as absent.
  return std::filesystem::exists(desktop::ParadoxTableFile(filePath), ec);
}

}  // namespace

std::span<const TCompanyField> CompanyLayout(TDatabaseKind kind) {
  if (IsOdbcKind(kind)) return kSqlServerLayout;
  return kDesktopLayout;
}

const char* CompanyTableFileName(TDatabaseKind kind) {
  return IsOdbcKind(kind) ? "sqlPodjetje.db" : "Podjetje.db";
}

const char* CompanyTableFilter(TDatabaseKind kind) {
  return IsOdbcKind(kind) ? "sqlPodjetje (*.db)|*.db" : "Podjetje (*.db)|*.db";
}

bool HasCompanyLayout(const TDataSet& table, TDatabaseKind kind) {
  const auto layout = CompanyLayout(kind);
  // The count check comes first, so Fields(i) is never asked for an index past the table's last
  // field.
  if (table.FieldCount() < static_cast<int>(layout.size())) return false;
  for (std::size_t i = 0; i < layout.size(); ++i)
    if (!SameText(table.Fields(static_cast<int>(i)).FieldName(), layout[i].Name)) return false;
  return true;
}

bool OpenCompanyTable(TTable& table, const std::string& filePath, TDatabaseKind kind) {
  try {
    table.Close();
    table.SetDatabaseName("");
    table.SetTableName(filePath);
    table.Open();
    return HasCompanyLayout(table, kind);
  } catch (const std::exception&) {
    return false;
  }
}

bool CreateCompanyTable(TTable& table, const std::string& filePath, TDatabaseKind kind) {
  try {
    // Answering No returns before anything is closed, so a table already open on the old file
    // stays open.
    if (FileExists(filePath) && MessageDlg(kOverwrite, TMsgDlgType::mtConfirmation,
                                           TMsgDlgButtons::mbYesNo) == TModalResult::mrNo)
      return true;
    table.Close();
    table.SetDatabaseName("");
    table.SetTableName(filePath);
    // Definitions left over from an earlier creation are cleared, so that only this kind's fields
    // go into the new table.
    table.FieldDefs().Clear();
    for (const TCompanyField& field : CompanyLayout(kind))
      table.FieldDefs().Add(field.Name, TFieldType::ftString, field.Size);
    table.IndexDefs().Clear();
    table.IndexDefs().Add("", "Podjetje", {ixPrimary, ixUnique});
    table.CreateTable();
    table.Open();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::vector<TColumnWidth> CompanyColumnWidths(const TDataSet& table, TDatabaseKind kind) {
  std::vector<TColumnWidth> widths;
  for (const TCompanyField& field : CompanyLayout(kind))
    widths.push_back({table.FieldByName(field.Name).Index(), field.DisplayWidth});
  return widths;
}

}  // namespace selvane
