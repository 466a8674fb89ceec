#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace selvane {

class THdbc;

// Logging in to a SQL Server with another user and password after a connection failed.
// Created once at start, hidden until a failed connection offers it.
class TSQLPrijavaF : public QDialog {
  Q_OBJECT

 public:
  explicit TSQLPrijavaF(QWidget* parent = nullptr);

  // The connection to log in; the caller sets it before each showing.
  THdbc* LoginHdbc = nullptr;

  QLabel* Label3 = nullptr;
  QLineEdit* eUserName = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* ePassword = nullptr;
  QPushButton* bPrijava = nullptr;
  QPushButton* bCreateDS = nullptr;
};

}  // namespace selvane
