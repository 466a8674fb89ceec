#pragma once

// The error log of a transfer: every table that could not be created, every record that was
// refused and every value that could not be copied exactly gets one line here. Lines are only
// ever appended. The window mirrors them into its "Napake" page and a command-line run into
// the file it names, each through OnAppend.

#include <functional>
#include <string>
#include <vector>

namespace selvane {

class TErrorLog {
 public:
  void Append(std::string line);
  const std::vector<std::string>& Lines() const { return lines_; }

  // Told of each line as it is appended.
  std::function<void(const std::string& line)> OnAppend;

 private:
  std::vector<std::string> lines_;
};

}  // namespace selvane
