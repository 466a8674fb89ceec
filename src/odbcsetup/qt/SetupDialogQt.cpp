// The setup window of the ODBC setup library: the data source's name and its keyword=value
// lines, which the operator may change before accepting, or cancel.

#include <odbcinst.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>

#include "SetupDialog.h"

namespace {

bool Fits(const QByteArray& text, size_t size) { return static_cast<size_t>(text.size()) < size; }

bool ValidName(const QByteArray& name) {
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return !name.isEmpty() && SQLValidDSN(name.constData());
}

int Show(SelvaneSetupDialogData& data) {
  if (QApplication::instance() == nullptr) return kSelvaneSetupNoWindow;
  // The caller's parent, when it named one, is the native id of one of this program's
  // windows; an id that no window of this program has gives no parent.
  QWidget* parent = data.parentWindow != nullptr
                        ? QWidget::find(reinterpret_cast<WId>(data.parentWindow))
                        : nullptr;

  QDialog dialog(parent);
  dialog.setObjectName("odbcSetupDialog");
  dialog.setWindowTitle(data.adding ? "New ODBC data source" : "ODBC data source");
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  form->addRow("Driver:", new QLabel(QString::fromUtf8(data.driver), &dialog));
  auto* name = new QLineEdit(QString::fromUtf8(data.name), &dialog);
  name->setObjectName("dataSourceName");
  form->addRow("Data source name:", name);
  auto* attributes = new QPlainTextEdit(QString::fromUtf8(data.attributes), &dialog);
  attributes->setObjectName("attributes");
  attributes->setLineWrapMode(QPlainTextEdit::NoWrap);
  form->addRow("Attributes (keyword=value):", attributes);
  auto* problem = new QLabel(&dialog);
  problem->setObjectName("problem");
  layout->addWidget(problem);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    const QByteArray nameText = name->text().trimmed().toUtf8();
    const QByteArray lines = attributes->toPlainText().toUtf8();
    if (!ValidName(nameText)) {
      problem->setText("The data source name is empty or holds characters it may not hold.");
      return;
    }
    if (!Fits(nameText, data.nameSize) || !Fits(lines, data.attributesSize)) {
      problem->setText("The name or the attributes are too long.");
      return;
    }
    std::memcpy(data.name, nameText.constData(), static_cast<size_t>(nameText.size()) + 1);
    std::memcpy(data.attributes, lines.constData(), static_cast<size_t>(lines.size()) + 1);
    dialog.accept();
  });
  return dialog.exec() == QDialog::Accepted ? kSelvaneSetupAccepted : kSelvaneSetupCanceled;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int SelvaneOdbcSetupDialog(
    SelvaneSetupDialogData* data) {
  if (data == nullptr) return kSelvaneSetupNoWindow;
  try {
    return Show(*data);
  } catch (...) {
    return kSelvaneSetupCanceled;
  }
}
