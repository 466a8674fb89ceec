#pragma once

// The libraries' message boxes and questions without a window.

#include <ostream>
#include <string>

#include "core/UiSeams.h"

namespace selvane::cli {

// A message's text for a terminal: "\r\n" as "\n", no line break at the end.
std::string PlainLines(const std::string& text);

// Nothing is shown and nobody is asked: messages are printed to `err`, questions answered No.
UiSeams CommandLineSeams(std::ostream& err);

}  // namespace selvane::cli
