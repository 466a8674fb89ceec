#include "app/Application.h"

#include "core/UiSeams.h"

namespace selvane {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // QSettings() is then the file selvane/selvane.conf in the user's configuration folder.
  setOrganizationName(QStringLiteral("selvane"));
  setApplicationName(QStringLiteral("selvane"));
  setApplicationDisplayName(QStringLiteral("Selvane"));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  RunHandler([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace selvane
