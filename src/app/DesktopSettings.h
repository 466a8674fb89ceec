#pragma once

#include <string>

namespace selvane {

// The password the window gives InterBase databases, with the user SYSDBA, when it opens
// them by alias: the environment variable SELVANE_INTERBASE_PASSWORD when it is set,
// otherwise the password these databases were always opened with. It is handed to the
// engine only, never shown or written anywhere.
std::string InterBasePassword();

}  // namespace selvane
