#include "app/KreiraSQLDB.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Controls.h"
#include "core/Component.h"
#include "core/UiSeams.h"
#include "odbc/OCL.h"
#include "transfer/ends/SqlDatabase.h"

namespace selvane {
namespace {

QLineEdit* AddRow(QGridLayout* grid, QWidget* parent, int row, const char* caption,
                  const char* labelName, const char* editName, QLabel** label) {
  *label = new QLabel(QString::fromUtf8(caption), parent);
  (*label)->setObjectName(QString::fromLatin1(labelName));
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(editName));
  edit->setFixedHeight(21);
  (*label)->setBuddy(edit);
  grid->addWidget(*label, row, 0);
  grid->addWidget(edit, row, 1);
  return edit;
}

}  // namespace

TKreiraSQLDBF::TKreiraSQLDBF(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("KreiraSQLDBF"));
  setWindowTitle(QString::fromUtf8("Kreiranje SQL Banke podatkov"));

  auto* fields = new QWidget(this);
  auto* grid = new QGridLayout(fields);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->setVerticalSpacing(4);
  eServer = AddRow(grid, fields, 0, "SQL Server", "lServer", "eServer", &lServer);
  eDatabase = AddRow(grid, fields, 1, "Banka podatkov", "lDatabase", "eDatabase", &lDatabase);
  ePath = AddRow(grid, fields, 2, "Pot za podatke", "lPath", "ePath", &lPath);
  eSize = AddRow(grid, fields, 3, "Velikost", "lSize", "eSize", &lSize);
  eUserName = AddRow(grid, fields, 4, "Uporabnik", "lUserName", "eUserName", &lUserName);
  ePassword = AddRow(grid, fields, 5, "Geslo", "lPassword", "ePassword", &lPassword);
  // A password on the screen is readable over the operator's shoulder.
  ePassword->setEchoMode(QLineEdit::Password);
  grid->setColumnMinimumWidth(1, 200);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  bKreira = new QPushButton(QString::fromUtf8("Kreiranje"), Panel1);
  bKreira->setObjectName(QStringLiteral("bKreira"));
  bKreira->setToolTip(QString::fromUtf8("Kreiranje banke podatkov na SQL Server"));
  bCreateDS = new QPushButton(QString::fromUtf8("&Kreira DS"), Panel1);
  bCreateDS->setObjectName(QStringLiteral("bCreateDS"));
  bCreateDS->setToolTip(QString::fromUtf8("Kreiranje DataSource(a)"));
  // Leaving without creating anything is a choice of its own, not only the title bar's.
  bPreklici = new QPushButton(QString::fromUtf8("Prekliči"), Panel1);
  bPreklici->setObjectName(QStringLiteral("bPreklici"));
  connect(bPreklici, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(8, 4, 8, 4);
  buttons->addStretch(1);
  for (QPushButton* button : {bKreira, bCreateDS, bPreklici}) {
    button->setMinimumSize(75, 25);
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(fields);
  layout->addWidget(Panel1);

  odbc_ = std::make_unique<TComponent>();
  hdbc_ = &odbc_->CreateOwned<THdbc>();
  hdbc_->SetName("Hdbc");
  hdbc_->SetDriver("SQL Server");
  hdbc_->SetUserName("sa");
  hstmt_ = &odbc_->CreateOwned<THstmt>();
  hstmt_->SetName("Hstmt");
  hstmt_->SetHdbc(hdbc_);

  connect(bKreira, &QPushButton::clicked, this, [this] { RunHandler([this] { bKreiraClick(); }); });
  connect(bCreateDS, &QPushButton::clicked, this, [this] {
    RunHandler([this] {
      if (OnCreateDataSource) OnCreateDataSource();
    });
  });

  FormCreate();
  setFixedSize(sizeHint());
  CentreOnScreen(*this);
}

TKreiraSQLDBF::~TKreiraSQLDBF() = default;

bool TKreiraSQLDBF::CreateSqlDatabase(const std::string& server, const std::string& database,
                                      const std::string& path, std::int32_t size) {
  TSqlDatabaseCreation with{*hdbc_,
                            *hstmt_,
                            *errorLog_,
                            eUserName->text().toStdString(),
                            ePassword->text().toStdString(),
                            [](bool busy) {
                              if (busy)
                                QApplication::setOverrideCursor(Qt::WaitCursor);
                              else
                                QApplication::restoreOverrideCursor();
                            }};
  return selvane::CreateSqlDatabase(with, server, database, path, size);
}

void TKreiraSQLDBF::bKreiraClick() {
  const std::optional<std::int32_t> size = ParseDatabaseSize(eSize->text().toStdString());
  if (!size) {
    MessageDlg("Velikost banke podatkov mora biti numeričen podatek!", TMsgDlgType::mtError,
               TMsgDlgButtons::mbOK);
    return;
  }
  const std::string server = eServer->text().toStdString();
  if (CreateSqlDatabase(server, eDatabase->text().toStdString(), ePath->text().toStdString(),
                        *size)) {
    MessageDlg("Kreiranje SQL banke podatkov uspešno!", TMsgDlgType::mtInformation,
               TMsgDlgButtons::mbOK);
    if (OnDatabaseCreated) OnDatabaseCreated(server);
  } else {
    MessageDlg("Kreiranje SQL banke podatkov NI bilo uspešno!", TMsgDlgType::mtError,
               TMsgDlgButtons::mbOK);
  }
}

void TKreiraSQLDBF::FormCreate() {
  eServer->setText(QStringLiteral("(Local)"));
  eDatabase->setText(QStringLiteral("MSZelmora"));
  ePath->clear();
  eSize->clear();
  eUserName->setText(QStringLiteral("sa"));
  ePassword->clear();
}

}  // namespace selvane
