/*
 * Copies the SQL Server company table file to the place CompanyCopyPath names, and builds the copy
 * button's hint from that same path. CopySqlCompanyTable checks the source's file name, closes the
 * table, asks before replacing an existing target and reports the outcome through MessageDlg. The
 * copy itself is done by CopyReplacing, which writes a partial file and renames it over the
 * target.
 */
#include "transfer/company/CompanyCopy.h"

#include <unistd.h>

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

// Cuts after the last backslash or slash, so that both path styles compare by file name alone:
// "C:\x\sqlPodjetje.db" and "/x/sqlPodjetje.db" both give "sqlPodjetje.db". A path without a
// separator is returned whole.
std::string FileNamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Written beside the target and renamed over it, so that a copy that breaks off never
// leaves a half-written table in place of the old one.
bool CopyReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  // A missing source, or one that is a directory, fails before any partial file is made. The error
  // code keeps filesystem errors from throwing here and below.
  if (!std::filesystem::is_regular_file(from, ec)) return false;
  std::filesystem::path partial = to;
  // The process id in the suffix gives two processes copying to the same target different partial
  // files.
  partial += ".part-" + std::to_string(getpid());
  if (!std::filesystem::copy_file(from, partial, std::filesystem::copy_options::overwrite_existing,
                                  ec)) {
    // Whatever the failed copy left is removed, so only the old target remains.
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

std::string CompanyCopyPath(const char* setting, const char* home) {
  // An empty setting counts as unset. With setting null and home "/home/u", the result is
  // "/home/u/Podjetje.db"; with both null, it is "/Podjetje.db".
  if (setting != nullptr && *setting != '\0') return setting;
  const std::filesystem::path folder = home != nullptr && *home != '\0' ? home : "/";
  return (folder / "Podjetje.db").string();
}

std::string CompanyCopyHint(const std::string& target) {
  return "Prepis SQL tabele podjetij na " + target;
}

void CopySqlCompanyTable(TTable& table, const std::string& filePath, const std::string& target) {
  // Only the file name is checked, so the source may lie in any directory.
  if (!SameText(FileNamePart(filePath), "SQLPODJETJE.DB")) {
    MessageDlg(kOnlySqlTable, TMsgDlgType::mtWarning, TMsgDlgButtons::mbOK);
    return;
  }
  // The table stays closed afterwards, whatever the outcome.
  table.Close();
  std::error_code ec;
  // An error in the existence check counts as no target, so no question is asked. Any answer other
  // than No goes on to the copy.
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
