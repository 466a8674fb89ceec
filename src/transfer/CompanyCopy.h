#pragma once

// Copying the SQL Server company table to the one place other programs read it from. That
// place is the file named by the environment variable SELVANE_COMPANY_COPY, or Podjetje.db in
// the user's home folder when the variable is unset or empty. Every text that names the place
// names this path.

#include <string>

namespace selvane {

class TTable;

std::string CompanyCopyPath();
// The copy button's hint: "Prepis SQL tabele podjetij na " and the path.
std::string CompanyCopyHint();

// Copies the company table file `filePath`, whose file name must be sqlPodjetje.db in some
// letter case, to CompanyCopyPath(); only the .db file itself goes. `table` is closed first,
// so that nothing of it is left unwritten. Asks before replacing an existing copy, and tells
// the operator the outcome; a failed copy leaves an existing copy as it was.
void CopySqlCompanyTable(TTable& table, const std::string& filePath);

}  // namespace selvane
