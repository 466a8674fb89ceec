#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvane::odbcsetup {

struct TDsnEntry {
  std::string Key;
  std::string Value;
};

// One installer request as the driver manager hands it over: the data source name and the
// further keyword=value entries to store with it.
struct TDsnRequest {
  std::string Name;
  std::vector<TDsnEntry> Entries;  // in the caller's order, one per keyword
};

// A request the setup library refuses, with the installer error code to post.
struct TSetupError {
  unsigned Code;
  std::string Message;
};

// Whether a data source name may go into the profile: the installer's own name check, and no
// control characters, which would break the section line it becomes.
bool IsValidDsnName(std::string_view name);

// Reads the installer's list (entries each ended by a NUL, the list by one more). DSN= gives the
// name; DRIVER= is dropped (the driver is the request's own); a password (PWD=, PASSWORD=) is
// dropped because the profile is a plain text file. A later entry for the same keyword replaces
// an earlier one. Anything that would corrupt the profile is refused.
std::optional<TSetupError> ParseAttributeList(const char* list, TDsnRequest& out);

// The same checks for keyword=value lines separated by LF, as the setup window edits them.
std::optional<TSetupError> ParseAttributeLines(std::string_view lines, TDsnRequest& out);

// The entries as LF-separated keyword=value lines.
std::string AttributeLines(const TDsnRequest& request);

}  // namespace selvane::odbcsetup
