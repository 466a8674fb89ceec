#include "app/odbc/ErrorDialog.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace selvane {

namespace {

constexpr int kClientWidth = 291;
constexpr int kStoredClientHeight = 244;

QString Q(const std::string& s) { return QString::fromStdString(s); }

template <class Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height) {
  widget->setObjectName(name);
  widget->setGeometry(left, top, width, height);
  return widget;
}

}  // namespace

TOEErrorDialog::TOEErrorDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName("OEErrorDialog");
  image1_ = Place(new QLabel(this), "Image1", 12, 12, 32, 32);
  image1_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
  label1_ = Place(new QLabel(this), "Label1", 56, 12, 225, 41);
  label1_->setWordWrap(true);
  label1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  button1_ = Place(new QPushButton("OK", this), "Button1", 108, 56, 75, 25);
  button1_->setDefault(true);
  button2_ = Place(new QPushButton("Details >>", this), "Button2", 212, 56, 75, 25);
  bevel1_ = Place(new QFrame(this), "Bevel1", 4, 88, 281, 2);
  bevel1_->setFrameShape(QFrame::HLine);
  bevel1_->setFrameShadow(QFrame::Sunken);
  memo1_ = Place(new QPlainTextEdit(this), "Memo1", 8, 100, 277, 81);
  memo1_->setReadOnly(true);
  label2_ = Place(new QLabel("ODBC Error", this), "Label2", 8, 192, 65, 13);
  label2_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edit1_ = Place(new QLineEdit(this), "Edit1", 80, 188, 61, 21);
  edit1_->setReadOnly(true);
  label3_ = Place(new QLabel("Database Error", this), "Label3", 144, 192, 73, 13);
  label3_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edit2_ = Place(new QLineEdit(this), "Edit2", 224, 188, 61, 21);
  edit2_->setReadOnly(true);
  button3_ = Place(new QPushButton("Prev", this), "Button3", 108, 216, 75, 25);
  button4_ = Place(new QPushButton("Next", this), "Button4", 212, 216, 75, 25);

  connect(button1_, &QPushButton::clicked, this, &QDialog::accept);
  connect(button2_, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(button3_, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(button4_, &QPushButton::clicked, this, [this] { Button4Click(); });
  SetClientHeight(kStoredClientHeight);
}

void TOEErrorDialog::showEvent(QShowEvent* event) {
  setWindowTitle("Database Error: " + QGuiApplication::applicationDisplayName());
  label1_->setText(Q(headline_));
  Collapse();
  if (error_ != nullptr) error_->First();
  ShowCurrentRecord();
  button3_->setEnabled(false);
  button4_->setEnabled(true);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
  QDialog::showEvent(event);
}

void TOEErrorDialog::SetClientHeight(int height) { setFixedSize(kClientWidth, height); }

void TOEErrorDialog::Collapse() {
  SetClientHeight(bevel1_->geometry().top() - 2);
  button2_->setText("Details >>");
  expanded_ = false;
}

void TOEErrorDialog::Expand() {
  SetClientHeight(button4_->geometry().top() + button4_->geometry().height() + 4);
  button2_->setText("Details <<");
  expanded_ = true;
}

void TOEErrorDialog::ShowCurrentRecord() {
  if (error_ == nullptr) return;
  memo1_->setPlainText(Q(error_->MessageText()));
  edit1_->setText(Q(error_->SqlState()));
  edit2_->setText(QString::number(error_->NativeError()));
}

void TOEErrorDialog::Button2Click() {
  if (expanded_)
    Collapse();
  else
    Expand();
}

void TOEErrorDialog::Button4Click() {
  button3_->setEnabled(true);
  button4_->setEnabled(true);
  if (error_ == nullptr) return;
  if (error_->Next()) {
    ShowCurrentRecord();
  } else {
    error_->Prev();  // back onto the last record
    button4_->setEnabled(false);
  }
}

void TOEErrorDialog::Button3Click() {
  button3_->setEnabled(true);
  button4_->setEnabled(true);
  if (error_ == nullptr) return;
  if (error_->Prev()) {
    ShowCurrentRecord();
  } else {
    error_->Next();  // back onto record 0
    button3_->setEnabled(false);
  }
}

void ShowODBCError(EODBC& error, const std::string& headline) {
  TOEErrorDialog dialog;
  dialog.SetHeadline(headline);
  dialog.SetError(error);
  dialog.exec();
}

}  // namespace selvane
