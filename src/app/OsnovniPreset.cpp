// Choosing each side's database at start-up, as the operator would pick it from the list.

#include <QComboBox>

#include "app/Osnovni.h"
#include "app/StartOptions.h"

namespace selvane {
namespace {

// The entry whose text is `name`, letter case ignored as the engine compares alias names;
// -1 when the list does not offer it.
int FindEntry(const QComboBox& list, const std::string& name) {
  return list.findText(QString::fromStdString(name), Qt::MatchFixedString);
}

}  // namespace

std::vector<std::string> TOsnovniF::PresetSides(const TStartOptions& options) {
  std::vector<std::string> problems;
  // The right side first: choosing the left side, the source, lists its tables, and the
  // destination must already be in place when the operator sees them.
  if (!options.rightDataSource.empty()) {
    const int entry = FindEntry(*cbDesnoImeBP, options.rightDataSource);
    if (entry < 0) {
      problems.push_back("--right-data-source " + options.rightDataSource +
                         ": the right side's list does not offer it");
    } else {
      cbDesnoImeBP->setCurrentIndex(entry);
      cbDesnoImeBPChange();
    }
  }
  if (!options.leftAlias.empty()) {
    const int entry = FindEntry(*cbLevoImeBP, options.leftAlias);
    if (entry < 0) {
      problems.push_back("--left-alias " + options.leftAlias +
                         ": the left side's list does not offer it");
    } else {
      cbLevoImeBP->setCurrentIndex(entry);
      cbLevoImeBPChange();
    }
  }
  return problems;
}

}  // namespace selvane
