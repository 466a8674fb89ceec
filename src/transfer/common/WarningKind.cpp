/*
 * Sorts an error-log line into a kind by searching it for known message fragments in list order,
 * so the first fragment found decides the kind.
 */
#include "transfer/common/WarningKind.h"

#include <utility>
#include <vector>

#include "transfer/common/ErrorLog.h"

namespace selvane {

std::string WarningKindOf(const std::string& line) {
  static const std::vector<std::pair<std::string, std::string>> kinds = {
      {"datumov z dvomestno letnico", "two-digit-year"},
      {"ki jih kodna stran ne pozna", "code-page"},
      {"zapisov, tabela jih ima", "record-count"},
      {"ni bilo mogoče prebrati", "unreadable-value"},
  };
  for (const auto& [fragment, kind] : kinds)
    if (line.find(fragment) != std::string::npos) return kind;
  // Appending, the refused CREATE of the table that is there already is quoted whole.
  const auto marker = line.find(kWarningMarker);
  // When the marker ends the line, compare checks an empty substring against the quote and fails,
  // so such a line stays "other".
  if (marker != std::string::npos &&
      line.compare(marker + std::string(kWarningMarker).size(), 1, "'") == 0)
    return "create-refused-appending";
  return "other";
}

}  // namespace selvane
