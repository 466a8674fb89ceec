#pragma once

#include <QDialog>
#include <string>

#include "odbc/OCLError.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace selvane {

// Shows a failed ODBC call: a headline, and on request the driver's records one at a time
// with their SQLSTATE and native error.
class TOEErrorDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TOEErrorDialog(QWidget* parent = nullptr);

  const std::string& Headline() const { return headline_; }
  void SetHeadline(const std::string& headline) { headline_ = headline; }
  // The exception shown; it must outlive the dialog's showing. Navigation moves its index.
  EODBC* Error() const { return error_; }
  void SetError(EODBC& error) { error_ = &error; }
  bool Expanded() const { return expanded_; }

  QLabel* Image1() const { return image1_; }
  QLabel* Label1() const { return label1_; }
  QPushButton* Button1() const { return button1_; }
  QPushButton* Button2() const { return button2_; }
  QFrame* Bevel1() const { return bevel1_; }
  QPlainTextEdit* Memo1() const { return memo1_; }
  QLabel* Label2() const { return label2_; }
  QLineEdit* Edit1() const { return edit1_; }
  QLabel* Label3() const { return label3_; }
  QLineEdit* Edit2() const { return edit2_; }
  QPushButton* Button3() const { return button3_; }
  QPushButton* Button4() const { return button4_; }

  // The button handlers, also reachable without a click.
  void Button2Click();
  void Button3Click();
  void Button4Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Collapse();
  void Expand();
  void SetClientHeight(int height);
  void ShowCurrentRecord();

  std::string headline_;
  EODBC* error_ = nullptr;  // not owned
  bool expanded_ = false;

  QLabel* image1_;
  QLabel* label1_;
  QPushButton* button1_;
  QPushButton* button2_;
  QFrame* bevel1_;
  QPlainTextEdit* memo1_;
  QLabel* label2_;
  QLineEdit* edit1_;
  QLabel* label3_;
  QLineEdit* edit2_;
  QPushButton* button3_;
  QPushButton* button4_;
};

// Shows `error` under `headline` in a modal TOEErrorDialog and returns when it is closed.
void ShowODBCError(EODBC& error, const std::string& headline);

}  // namespace selvane
