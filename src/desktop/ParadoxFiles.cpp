#include "desktop/ParadoxFiles.h"

#include <algorithm>
#include <system_error>

#include "core/Exception.h"
#include "core/Text.h"
#include "desktop/paradox/File.h"

namespace selvane::desktop {
namespace {

bool HasDbExtension(const std::string& name) {
  return name.size() > 3 && SameText(name.substr(name.size() - 3), ".db");
}

// An existing entry of `directory` named `wanted` in any letter case.
std::filesystem::path FindIgnoringCase(const std::filesystem::path& directory,
                                       const std::string& wanted) {
  return paradox::detail::FindIgnoringCase(directory, wanted).value_or(std::filesystem::path());
}

std::filesystem::path Resolve(const std::filesystem::path& directory, const std::string& name) {
  if (HasDbExtension(name)) {
    auto found = FindIgnoringCase(directory, name);
    return found.empty() ? directory / name : found;
  }
  auto found = FindIgnoringCase(directory, name + ".DB");
  return found.empty() ? directory / (name + ".DB") : found;
}

}  // namespace

std::filesystem::path ParadoxTableFile(const std::filesystem::path& directory,
                                       const std::string& name) {
  if (name.empty()) throw EDatabaseError("Table name missing");
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find('\0') != std::string::npos || name == "." || name == "..")
    throw EDatabaseError("Invalid table name " + name);
  return Resolve(directory, name);
}

std::filesystem::path ParadoxTableFile(const std::filesystem::path& file) {
  if (file.empty() || !file.has_filename()) throw EDatabaseError("Table name missing");
  const auto parent = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  return Resolve(parent, file.filename().string());
}

std::vector<std::string> ParadoxTableNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (HasDbExtension(file) && it->is_regular_file(ec))
      names.push_back(file.substr(0, file.size() - 3));
  }
  if (ec) throw EDatabaseError("Cannot list " + directory.string() + ": " + ec.message());
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string ua = FoldNameCase(a), ub = FoldNameCase(b);
    return ua != ub ? ua < ub : a < b;
  });
  return names;
}

std::filesystem::path TableKey(const std::filesystem::path& file) {
  std::error_code ec;
  auto key = std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
  return ec ? std::filesystem::absolute(file) : key;
}

}  // namespace selvane::desktop
