/*
 * Append and AppendWarning each raise their own counter and hand the line to Add. Add stores it
 * and then tells OnAppend, when bound, of the stored line.
 */
#include "transfer/common/ErrorLog.h"

#include <utility>

namespace selvane {

void TErrorLog::Append(std::string line) {
  ++errors_;
  Add(std::move(line));
}

void TErrorLog::AppendWarning(std::string line) {
  ++warnings_;
  Add(std::move(line));
}

void TErrorLog::Add(std::string line) {
  lines_.push_back(std::move(line));
  if (OnAppend) OnAppend(lines_.back());
}

std::string WarningLine(const std::string& tableName, const std::string& message) {
  return " <-Tabela-> " + tableName + kWarningMarker + message;
}

}  // namespace selvane
