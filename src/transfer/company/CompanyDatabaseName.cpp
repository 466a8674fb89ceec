/*
 * Scans the setting backwards and puts each character in front of a candidate. A separator ends
 * the search only when the candidate is neither KAVRIN nor already used; otherwise the parent's
 * name is added in front.
 */
#include "transfer/company/CompanyDatabaseName.h"

#include "core/Text.h"

namespace selvane {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string DeriveDatabaseName(const std::string& setting, TStringList& usedNames) {
  const bool wholeSetting = setting.compare(0, 4, "PATH") == 0;
  const std::size_t scanned =
      wholeSetting ? setting.size() : (setting.size() > 4 ? setting.size() - 4 : 0);
  std::string candidate;
  // The condition i-- > 0 runs i from scanned - 1 down to 0, and runs no pass when scanned is 0.
  for (std::size_t i = scanned; i-- > 0;) {
    const char c = setting[i];
    if (!IsSeparator(c)) {
      candidate.insert(candidate.begin(), c);
      continue;
    }
    if (!SameText(candidate, "KAVRIN") && usedNames.IndexOf(candidate) < 0) {
      usedNames.Add(candidate);
      return candidate;
    }
  }
  return candidate;
}

}  // namespace selvane
