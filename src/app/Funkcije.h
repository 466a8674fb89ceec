#pragma once

#include <string>

namespace selvane {

// The current user's temporary directory, with its final separator ('/'). Raises
// selvane::Exception when the directory named by the environment does not exist.
std::string TempDirectory();

// The folder the file dialogs start in: the root of the file system.
std::string RootDirectory();

}  // namespace selvane
