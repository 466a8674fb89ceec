#pragma once

#include <string>

namespace selvane {

// The current user's temporary directory, with its final separator ('/'). Raises
// selvane::Exception when the directory named by the environment does not exist.
std::string TempDirectory();

// The root of the file system.
std::string RootDirectory();

// The current user's home folder ($HOME), where the company table dialogs start; the root
// when HOME is unset or empty.
std::string HomeDirectory();

}  // namespace selvane
