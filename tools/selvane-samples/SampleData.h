#pragma once

// The sample databases a new user sees the tool work on. Each maker replaces what an earlier
// run made at the same place and touches nothing else, so running it again is harmless. The
// contents are fixed (no randomness): a test or a user can count on the same records each time.

#include <filesystem>
#include <string>

namespace selvane::samples {

// Names and sizes the makers promise; the set-up script and the tests rely on them.
inline constexpr int kCustomerCount = 240;
inline constexpr int kArticleCount = 60;
inline constexpr int kInvoiceLineCount = 3000;
inline constexpr int kFormerCustomerCount = 12;
inline constexpr const char* kFormerCustomersTable = "Stare stranke";
inline constexpr int kPlaceCount = 20;
inline constexpr int kEmployeeCount = 35;

// Paradox tables "Stranke", "Artikli", "Racuni" and "Stare stranke" in `directory`, which is
// created when missing.
void MakeParadoxTables(const std::filesystem::path& directory);

// An InterBase database (the embedded Firebird engine) with the tables KRAJI and ZAPOSLENI.
// It is built beside `file` and then moved over it, so a failed run keeps the older one.
void MakeInterBaseDatabase(const std::filesystem::path& file);

// Connects to an ODBC data source to show that it is registered and reachable; throws EODBC
// with the driver's message otherwise.
void CheckDataSource(const std::string& dataSource);

}  // namespace selvane::samples
