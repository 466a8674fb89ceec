#pragma once

#include <QApplication>

namespace selvane {

// The application object. A failure that escapes an event handler is shown by the default
// error report instead of crossing Qt's event loop, and the window goes on.
class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace selvane
