#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace selvane {

// Creating a database on a SQL Server. Created once at start, hidden until the main window
// shows it; its values persist between showings.
class TKreiraSQLDBF : public QDialog {
  Q_OBJECT

 public:
  explicit TKreiraSQLDBF(QWidget* parent = nullptr);

  QLabel* lServer = nullptr;
  QLineEdit* eServer = nullptr;
  QLabel* lDatabase = nullptr;
  QLineEdit* eDatabase = nullptr;
  QLabel* lPath = nullptr;
  QLineEdit* ePath = nullptr;
  QLabel* lSize = nullptr;
  QLineEdit* eSize = nullptr;
  QLabel* lUserName = nullptr;
  QLineEdit* eUserName = nullptr;
  QLabel* lPassword = nullptr;
  QLineEdit* ePassword = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* bKreira = nullptr;
  QPushButton* bCreateDS = nullptr;

 private:
  void FormCreate();
};

}  // namespace selvane
