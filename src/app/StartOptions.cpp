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

}  // namespace selvane
