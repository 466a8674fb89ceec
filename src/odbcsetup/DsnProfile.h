#pragma once

#include <optional>
#include <string>
#include <vector>

#include "DsnRequest.h"

namespace selvane::odbcsetup {

// The data sources of the profile the installer's configuration mode points at (the user's or
// the system's odbc.ini), read and written only through the installer's profile calls.
class TDsnProfile {
 public:
  // The data source's Driver= value; nothing when the profile has no such data source.
  static std::optional<std::string> DriverOf(const std::string& name);
  // The keywords of the data source's section, in profile order, Driver= included.
  static std::vector<TDsnEntry> Entries(const std::string& name);

  // A new section for the data source (an existing one of that name is replaced) with Driver=
  // and the entries.
  static bool Write(const std::string& name, const std::string& driver,
                    const std::vector<TDsnEntry>& entries);
  // Sets the entries in the existing section; other keywords stay.
  static bool Update(const std::string& name, const std::vector<TDsnEntry>& entries);
  static bool Remove(const std::string& name);
  // Removes a whole section that is not a data source, such as [Default].
  static bool RemoveSection(const std::string& section);
};

}  // namespace selvane::odbcsetup
