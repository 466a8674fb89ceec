#include "app/SQLPrijava.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/Controls.h"
#include "app/KreiraSQLDB.h"
#include "core/UiSeams.h"
#include "odbc/Dbc.h"
#include "transfer/ends/OpenDatabase.h"

namespace selvane {

TSQLPrijavaF::TSQLPrijavaF(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("SQLPrijavaF"));
  setWindowTitle(QString::fromUtf8("SQL Prijava"));

  Label3 = new QLabel(QString::fromUtf8("Uporabnik"), this);
  Label3->setObjectName(QStringLiteral("Label3"));
  eUserName = new QLineEdit(this);
  eUserName->setObjectName(QStringLiteral("eUserName"));
  Label4 = new QLabel(QString::fromUtf8("Geslo"), this);
  Label4->setObjectName(QStringLiteral("Label4"));
  ePassword = new QLineEdit(this);
  ePassword->setObjectName(QStringLiteral("ePassword"));
  ePassword->setEchoMode(QLineEdit::Password);
  Label3->setBuddy(eUserName);
  Label4->setBuddy(ePassword);

  bPrijava = new QPushButton(QString::fromUtf8("&Prijava"), this);
  bPrijava->setObjectName(QStringLiteral("bPrijava"));
  bPrijava->setToolTip(QString::fromUtf8("Kreiranje banke podatkov na SQL Server"));
  bPrijava->setDefault(true);
  bCreateDS = new QPushButton(QString::fromUtf8("&Konec"), this);
  bCreateDS->setObjectName(QStringLiteral("bCreateDS"));
  bCreateDS->setToolTip(QString::fromUtf8("Kreiranje DataSource(a)"));
  bCreateDS->setAutoDefault(false);
  connect(bCreateDS, &QPushButton::clicked, this, &QDialog::reject);
  connect(bPrijava, &QPushButton::clicked, this,
          [this] { RunHandler([this] { bPrijavaClick(); }); });

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->setVerticalSpacing(4);
  grid->addWidget(Label3, 0, 0);
  grid->addWidget(eUserName, 0, 1);
  grid->addWidget(Label4, 1, 0);
  grid->addWidget(ePassword, 1, 1);
  grid->setColumnMinimumWidth(1, 160);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* button : {bPrijava, bCreateDS}) {
    button->setFixedSize(75, 25);
    buttons->addWidget(button);
  }
  grid->addLayout(buttons, 2, 0, 1, 2);

  setFixedSize(sizeHint());
  CentreOnScreen(*this);
}

void TSQLPrijavaF::showEvent(QShowEvent* event) {
  RunHandler([this] { FormShow(); });
  QDialog::showEvent(event);
}

void TSQLPrijavaF::FormShow() {
  if (creationDialog_ == nullptr) return;
  eUserName->setText(creationDialog_->eUserName->text());
  ePassword->setText(creationDialog_->ePassword->text());
}

void TSQLPrijavaF::bPrijavaClick() {
  if (LoginHdbc == nullptr) {
    reject();
    return;
  }
  LoginHdbc->SetUserName(eUserName->text().toStdString());
  LoginHdbc->SetPassword(ePassword->text().toStdString());
  std::string failure;
  try {
    LoginHdbc->Connect();
    accept();
    return;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // Asked outside the handler, so that the failure is gone before another attempt.
  if (MessageDlg(LoginRetryQuestion(failure), TMsgDlgType::mtConfirmation,
                 TMsgDlgButtons::mbYesNo) != TModalResult::mrYes)
    reject();
}

}  // namespace selvane
