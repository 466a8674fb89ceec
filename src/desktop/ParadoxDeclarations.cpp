#include "desktop/ParadoxDeclarations.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "core/Text.h"
#include "desktop/paradox/Binary.h"
#include "desktop/paradox/File.h"
#include "desktop/paradox/Header.h"
#include "desktop/paradox/IndexHeader.h"

namespace selvane::desktop {
namespace {

using paradox::detail::File;

std::vector<std::uint8_t> ReadHead(File& file) {
  std::vector<std::uint8_t> head(paradox::detail::kFixedHeaderSize);
  head.resize(file.ReadAt(0, head.data(), head.size()));
  if (head.size() >= 4) {
    const std::size_t size = paradox::detail::GetU16(head.data() + 2);
    if (size > head.size()) {
      head.resize(size);
      head.resize(file.ReadAt(0, head.data(), size));
    }
  }
  return head;
}

// ".X02", ".XG0" (any letter case): a secondary index file; its .Ynn/.YGn partner only
// orders it and declares nothing more.
bool IsSecondaryIndexExtension(const std::string& extension) {
  const std::string upper = UpperCase(extension);
  if (upper.size() != 4 || upper[0] != '.' || upper[1] != 'X') return false;
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  if (upper[2] == 'G') return hex(upper[3]);
  return hex(upper[2]) && hex(upper[3]);
}

std::vector<std::filesystem::path> SecondaryIndexFiles(const std::filesystem::path& dbFile) {
  std::vector<std::filesystem::path> files;
  const std::string stem = FoldNameCase(dbFile.stem().string());
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dbFile.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    if (FoldNameCase(path.stem().string()) == stem &&
        IsSecondaryIndexExtension(path.extension().string()))
      files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

ParadoxDeclarations ReadParadoxDeclarations(const std::filesystem::path& dbFile,
                                            std::optional<int> codePage) {
  ParadoxDeclarations declared;
  File table(dbFile, File::Mode::Read);
  const paradox::detail::HeaderFacts facts =
      paradox::detail::ParseHeader(ReadHead(table), table.Size(), table.Name(), codePage);
  const auto& fields = facts.info.fields;
  for (int i = 0; i < facts.info.keyFieldCount; ++i) declared.keyFields.push_back(fields[i].name);
  for (const auto& field : fields)
    if (field.kind == paradox::FieldKind::AutoInc) declared.autoIncFields.push_back(field.name);
  declared.lastAutoInc = facts.info.nextAutoInc;

  for (const auto& path : SecondaryIndexFiles(dbFile)) {
    try {
      File file(path, File::Mode::Read);
      const auto index = paradox::detail::ParseSecondaryIndexHeader(
          ReadHead(file), file.Name(), facts.info.keyFieldCount, facts.iconvName);
      ParadoxIndex found;
      bool text = false;
      for (const int number : index.fieldNumbers) {
        if (number > static_cast<int>(fields.size()))
          throw EDatabaseError(file.Name() + ": indexes field " + std::to_string(number) +
                               " of a table with " + std::to_string(fields.size()));
        const auto& field = fields[static_cast<std::size_t>(number - 1)];
        found.fields.push_back(field.name);
        text = text || field.kind == paradox::FieldKind::Alpha;
      }
      found.name = index.name.empty() ? found.fields.front() : index.name;
      // The flag is kept also on an index of numbers, where it changes nothing.
      found.caseInsensitive = index.caseInsensitive && text;
      found.descending = index.descending;
      declared.indexes.push_back(std::move(found));
    } catch (const std::exception& e) {
      declared.skipped.push_back(e.what());
    }
  }
  if (const auto rules = paradox::detail::FindCompanion(dbFile, ".VAL"))
    declared.skipped.push_back(PrintableText(rules->filename().string()) +
                               ": pravila veljavnosti (obvezna polja, privzete, najmanjše in "
                               "največje vrednosti, iskalne tabele) niso prebrana");
  return declared;
}

}  // namespace selvane::desktop
