#pragma once

// The small Paradox table most command-line tests copy: a number, a name and a quantity, one
// row a record. A test picks the width of the name so that its longest text fits.

#include <filesystem>
#include <string>
#include <vector>

#include "dataset/FieldType.h"
#include "desktop/Table.h"

namespace selvane::clitest {

struct ItemRow {
  int sifra;
  std::string naziv;
  int kolicina;
};

inline void MakeItemTable(const std::filesystem::path& dir, const std::string& name,
                          const std::vector<ItemRow>& rows, int nazivSize = 30) {
  std::filesystem::create_directories(dir);
  TTable table;
  table.SetDatabaseName(dir.string());
  table.SetTableName(name);
  table.FieldDefs().Add("Sifra", ftInteger);
  table.FieldDefs().Add("Naziv", ftString, nazivSize);
  table.FieldDefs().Add("Kolicina", ftInteger);
  table.CreateTable();
  table.Open();
  for (const ItemRow& r : rows) {
    table.Append();
    table.FieldByName("Sifra").SetAsInteger(r.sifra);
    table.FieldByName("Naziv").SetAsString(r.naziv);
    table.FieldByName("Kolicina").SetAsInteger(r.kolicina);
    table.Post();
  }
  table.Close();
}

}  // namespace selvane::clitest
