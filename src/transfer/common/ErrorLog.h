#pragma once

// The error log of a transfer: every table that could not be created, every record that was
// refused and every value that could not be copied exactly gets one line here. Lines are only
// ever appended. The window mirrors them into its "Napake" page and a command-line run into
// the file it names, each through OnAppend.
//
// A line is an error (something did not arrive: a table, a record) or a warning (everything
// arrived, but not exactly as the source holds it or claims it: dates moved by the two-digit
// year rule, text the code page cannot map, a header count that disagrees with the blocks).
// A warning says so in its text, " <-Opozorilo-> " where an error has " <-Napaka-> ", and is
// counted apart, so that a run whose log holds warnings only still says that everything
// arrived.

#include <functional>
#include <string>
#include <vector>

namespace selvane {

// What stands between the table name and the message of a line.
inline constexpr const char* kErrorMarker = " <-Napaka-> ";
inline constexpr const char* kWarningMarker = " <-Opozorilo-> ";

class TErrorLog {
 public:
  // An error line.
  void Append(std::string line);
  // A warning line.
  void AppendWarning(std::string line);

  const std::vector<std::string>& Lines() const { return lines_; }
  int Errors() const { return errors_; }
  int Warnings() const { return warnings_; }

  // Told of each line as it is appended.
  std::function<void(const std::string& line)> OnAppend;

 private:
  void Add(std::string line);

  std::vector<std::string> lines_;
  int errors_ = 0;
  int warnings_ = 0;
};

// " <-Tabela-> " + table + " <-Opozorilo-> " + message.
std::string WarningLine(const std::string& tableName, const std::string& message);

}  // namespace selvane
