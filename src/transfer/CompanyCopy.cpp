#include "transfer/CompanyCopy.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/Text.h"
#include "core/UiSeams.h"
#include "desktop/Table.h"

namespace selvane {
namespace {

constexpr const char* kOnlySqlTable =
    "Prepisati je možno samo tabelo podjetij za SQL (sqlPodjetje.db)!";
constexpr const char* kCopied = "Prepis tabele podjetij uspešen.";
constexpr const char* kNotCopied = "Prepis tabele podjetij NI bil uspešen.";

std::string FileNamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Written beside the target and renamed over it, so that a copy that breaks off never
// leaves a half-written table in place of the old one.
bool CopyReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(from, ec)) return false;
  std::filesystem::path partial = to;
  partial += ".part-" + std::to_string(getpid());
  if (!std::filesystem::copy_file(from, partial, std::filesystem::copy_options::overwrite_existing,
                                  ec)) {
    std::filesystem::remove(partial, ec);
    return false;
  }
  std::filesystem::rename(partial, to, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    return false;
  }
  return true;
}

}  // namespace

std::string CompanyCopyPath() {
  if (const char* path = std::getenv("SELVANE_COMPANY_COPY"); path && *path) return path;
  const char* home = std::getenv("HOME");
  const std::filesystem::path folder = home && *home ? home : "/";
  return (folder / "Podjetje.db").string();
}

std::string CompanyCopyHint() { return "Prepis SQL tabele podjetij na " + CompanyCopyPath(); }

void CopySqlCompanyTable(TTable& table, const std::string& filePath) {
  if (!SameText(FileNamePart(filePath), "SQLPODJETJE.DB")) {
    MessageDlg(kOnlySqlTable, TMsgDlgType::mtWarning, TMsgDlgButtons::mbOK);
    return;
  }
  table.Close();
  const std::string target = CompanyCopyPath();
  std::error_code ec;
  if (std::filesystem::exists(target, ec) &&
      MessageDlg(
          "Tabela podjetij '" + target + "' že obstaja. Ali vseeno želiš nadaljevati s prepisom?",
          TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbYesNo) == TModalResult::mrNo)
    return;
  if (CopyReplacing(filePath, target))
    MessageDlg(kCopied, TMsgDlgType::mtInformation, TMsgDlgButtons::mbOK);
  else
    MessageDlg(kNotCopied, TMsgDlgType::mtWarning, TMsgDlgButtons::mbOK);
}

}  // namespace selvane
