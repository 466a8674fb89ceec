#pragma once

// Error-log lines into the named file, opened on the first line and appended to, so that a
// run without failures leaves no file and one with failures never loses an older one's
// lines. One entry is one line of the file: the drivers' messages carry line breaks of their
// own, which would otherwise split an entry for anyone reading the file line by line (grep,
// wc -l). A file that cannot be written is said so on `err` once, and its lines follow there.

#include <fstream>
#include <ostream>
#include <string>

namespace selvane::cli {

// An entry as one line: each line break (CR, LF or CR LF) a blank.
std::string OneLine(const std::string& entry);

class ErrorLogFile {
 public:
  ErrorLogFile(std::string path, std::ostream& err) : path_(std::move(path)), err_(err) {}

  void Append(const std::string& entry);
  int Lines() const { return lines_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::ostream& err_;
  std::ofstream file_;
  bool failed_ = false;
  int lines_ = 0;
};

}  // namespace selvane::cli
