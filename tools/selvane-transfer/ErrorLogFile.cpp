/*
 * Writes each error-log entry as a single line. The file is opened only on the first entry, and
 * once it fails to open, every later line goes to the error stream instead.
 */
#include "ErrorLogFile.h"

namespace selvane::cli {

std::string OneLine(const std::string& entry) {
  std::string line;
  line.reserve(entry.size());
  for (std::size_t i = 0; i < entry.size(); ++i) {
    if (entry[i] == '\r' || entry[i] == '\n') {
      // CR LF counts as a single break, so "a\r\nb" becomes "a b" rather than "a  b".
      if (entry[i] == '\r' && i + 1 < entry.size() && entry[i + 1] == '\n') ++i;
      line += ' ';
    } else {
      line += entry[i];
    }
  }
  return line;
}

void ErrorLogFile::Append(const std::string& entry) {
  const std::string line = OneLine(entry);
  // The count includes lines that went to err_ because the file could not be written.
  ++lines_;
  if (!file_.is_open() && !failed_) {
    file_.open(path_, std::ios::app | std::ios::binary);
    if (!file_) {
      failed_ = true;
      err_ << "selvane-transfer: cannot write the error log " << path_
           << "; its lines follow here\n";
    }
  }
  if (failed_)
    err_ << line << "\n";
  else
    file_ << line << "\n" << std::flush;
}

}  // namespace selvane::cli
