/*
 * Appends each line, then gives OnAppend the stored copy, when it is set.
 */
#include "transfer/ErrorLog.h"

#include <utility>

namespace selvane {

void TErrorLog::Append(std::string line) {
  lines_.push_back(std::move(line));
  if (OnAppend) OnAppend(lines_.back());
}

}  // namespace selvane
