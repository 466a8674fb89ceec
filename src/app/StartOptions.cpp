#include "app/StartOptions.h"

#include <string_view>

namespace selvane {

TStartOptions ParseStartOptions(const std::vector<std::string>& args) {
  TStartOptions options;
  struct Known {
    std::string_view name;
    std::string TStartOptions::*value;
  };
  const Known known[] = {{"--left-alias", &TStartOptions::leftAlias},
                         {"--right-data-source", &TStartOptions::rightDataSource}};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") options.help = true;
    if (arg == "--version") options.version = true;
    for (const Known& option : known) {
      std::string value;
      if (arg == option.name) {
        if (i + 1 >= args.size())
          throw std::invalid_argument(std::string(option.name) + " needs a name");
        value = args[++i];
      } else if (arg.size() > option.name.size() && arg.starts_with(option.name) &&
                 arg[option.name.size()] == '=') {
        value = arg.substr(option.name.size() + 1);
      } else {
        continue;
      }
      if (value.empty()) throw std::invalid_argument(std::string(option.name) + " needs a name");
      options.*option.value = value;
      break;
    }
  }
  return options;
}

std::string StartOptionsHelp() {
  return R"(usage: selvane [--left-alias NAME] [--right-data-source NAME]

Opens the window that copies database tables, structure and records, between Paradox
tables, InterBase databases and databases reached through ODBC. Without options it starts
with nothing chosen on either side.

  --left-alias NAME          choose the Paradox alias NAME on the left side (IZ), as if
                             picked in its list; its tables are listed on the page "Tabele"
  --right-data-source NAME   choose the ODBC data source NAME on the right side (V)
  -h, --help                 this text
  --version                  the program's version

Each option may also be written with "=" before its name (--left-alias=NAME). A name the
side's list does not offer is reported on stderr and the window starts without it. Qt's own
options (-platform, -style, ...) are taken as Qt takes them. Exit status: 2 for an option
without a name; otherwise the window's own when it is closed.

Example: the window on the sample databases (made by selvane-samples):
  . ~/.local/share/selvane/samples/selvane.env
  selvane --left-alias SAMPLES --right-data-source SelvaneSamples
)";
}

}  // namespace selvane
