#include "DsnProfile.h"

#include <odbcinst.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace selvane::odbcsetup {
namespace {

constexpr const char* kProfile = "odbc.ini";

// Reads one value, or the NUL-separated keyword list when key is null. The installer answers
// the default for a missing keyword, so a marker that no real value can hold tells them apart.
std::optional<std::string> Read(const std::string& section, const char* key) {
  static constexpr char kMissing[] = "\x01missing\x01";
  std::vector<char> buffer(4096);
  for (;;) {
    std::fill(buffer.begin(), buffer.end(), '\0');
    const int length = SQLGetPrivateProfileString(section.c_str(), key, kMissing, buffer.data(),
                                                  static_cast<int>(buffer.size()), kProfile);
    if (length < 0) return std::nullopt;
    // A result that fills the buffer may have been cut; read again with room to spare.
    if (static_cast<std::size_t>(length) + 2 >= buffer.size() && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 4);
      continue;
    }
    if (key != nullptr) {
      if (std::strcmp(buffer.data(), kMissing) == 0) return std::nullopt;
      return std::string(buffer.data());
    }
    return std::string(buffer.data(), static_cast<std::size_t>(length));
  }
}

}  // namespace

std::optional<std::string> TDsnProfile::DriverOf(const std::string& name) {
  if (Entries(name).empty()) return std::nullopt;
  return Read(name, "Driver").value_or("");
}

std::vector<TDsnEntry> TDsnProfile::Entries(const std::string& name) {
  std::vector<TDsnEntry> entries;
  const auto keys = Read(name, nullptr);
  if (!keys) return entries;
  for (const char* p = keys->c_str(); *p != '\0'; p += std::strlen(p) + 1)
    entries.push_back({p, Read(name, p).value_or("")});
  return entries;
}

bool TDsnProfile::Write(const std::string& name, const std::string& driver,
                        const std::vector<TDsnEntry>& entries) {
  if (!SQLWriteDSNToIni(name.c_str(), driver.c_str())) return false;
  return Update(name, entries);
}

bool TDsnProfile::Update(const std::string& name, const std::vector<TDsnEntry>& entries) {
  for (const TDsnEntry& entry : entries)
    if (!SQLWritePrivateProfileString(name.c_str(), entry.Key.c_str(), entry.Value.c_str(),
                                      kProfile))
      return false;
  return true;
}

bool TDsnProfile::Remove(const std::string& name) { return SQLRemoveDSNFromIni(name.c_str()) != 0; }

bool TDsnProfile::RemoveSection(const std::string& section) {
  return SQLWritePrivateProfileString(section.c_str(), nullptr, nullptr, kProfile) != 0;
}

}  // namespace selvane::odbcsetup
