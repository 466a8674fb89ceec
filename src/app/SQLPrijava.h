#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace selvane {

class THdbc;
class TKreiraSQLDBF;

// Logging in to a SQL Server with another user and password after a connection failed.
// Created once at start, hidden until a failed connection offers it.
class TSQLPrijavaF : public QDialog {
  Q_OBJECT

 public:
  explicit TSQLPrijavaF(QWidget* parent = nullptr);

  // The connection to log in; the caller sets it before each showing.
  THdbc* LoginHdbc = nullptr;

  // The dialog whose user and password each showing starts from.
  void SetCreationDialog(const TKreiraSQLDBF& dialog) { creationDialog_ = &dialog; }
  // Tries the typed user and password on LoginHdbc, which keeps them whatever the outcome.
  void bPrijavaClick();

  QLabel* Label3 = nullptr;
  QLineEdit* eUserName = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* ePassword = nullptr;
  QPushButton* bPrijava = nullptr;
  QPushButton* bCreateDS = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();

  const TKreiraSQLDBF* creationDialog_ = nullptr;
};

}  // namespace selvane
