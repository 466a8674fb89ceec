#pragma once

// Copying the SQL Server company table to the one place other programs read it from. That
// place is the file named by the setting SELVANE_COMPANY_COPY, or Podjetje.db in the user's
// home folder when the setting is unset or empty; the program edge reads both and hands the
// path over (CompanyCopyPath). Every text that names the place names this path.

#include <string>

namespace selvane {

class TTable;

// The variable the program edges read the copy's place from.
inline constexpr const char* kCompanyCopyVariable = "SELVANE_COMPANY_COPY";

// The copy's place from the setting and the home folder the edge read (either null when
// unset): the setting when given and not empty, else Podjetje.db in `home`, else in the root.
std::string CompanyCopyPath(const char* setting, const char* home);
// The copy button's hint: "Prepis SQL tabele podjetij na " and the path.
std::string CompanyCopyHint(const std::string& target);

// Copies the company table file `filePath`, whose file name must be sqlPodjetje.db in some
// letter case, to `target` (CompanyCopyPath); only the .db file itself goes. `table` is closed
// first, so that nothing of it is left unwritten. Asks before replacing an existing copy, and tells
// the operator the outcome; a failed copy leaves an existing copy as it was.
void CopySqlCompanyTable(TTable& table, const std::string& filePath, const std::string& target);

}  // namespace selvane
