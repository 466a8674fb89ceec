#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace selvane::desktop {

// Where a Paradox table named `name` lives in `directory`: an existing file whose name
// matches without regard to letter case (with or without its .DB extension), otherwise the
// name with ".DB" added when it has no extension. Names that would leave the directory (path
// separators, "." and "..") are refused with EDatabaseError.
std::filesystem::path ParadoxTableFile(const std::filesystem::path& directory,
                                       const std::string& name);
// The same for a full file path given as the table name.
std::filesystem::path ParadoxTableFile(const std::filesystem::path& file);

// The table names of a directory: its .DB files without extension, sorted without regard
// to letter case.
std::vector<std::string> ParadoxTableNames(const std::filesystem::path& directory);

// The key under which the process shares one table file.
std::filesystem::path TableKey(const std::filesystem::path& file);

}  // namespace selvane::desktop
