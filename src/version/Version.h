#pragma once

// The version every program of the project prints (--version) and writes where it records a
// run: the project's version, and when built from a git checkout the checkout's description
// (tag or commit, "-dirty" when tracked files were changed), so that what a user reports can
// be traced to the exact build.

#include <string>
#include <string_view>

namespace selvane {

// "0.1", or "0.1 (git c4f34e2)" when built from a checkout.
std::string VersionText();

// What --version prints: "PROGRAM VERSION-TEXT\n".
std::string VersionLine(std::string_view program);

}  // namespace selvane
