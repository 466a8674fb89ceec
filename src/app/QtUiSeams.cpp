#include "app/QtUiSeams.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace selvane {
namespace {

QWidget* DialogParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

QMessageBox::Icon IconOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return QMessageBox::Warning;
    case TMsgDlgType::mtError:
      return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
      return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

TModalResult ShowMessage(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  QMessageBox box(IconOf(type), MessageCaption(type), MessageText(text), QMessageBox::NoButton,
                  DialogParent());
  box.setObjectName(QStringLiteral("MessageDlg"));
  // Messages carry drivers' and engines' texts, which must not be read as markup.
  box.setTextFormat(Qt::PlainText);
  QPushButton* ok = nullptr;
  QPushButton* yes = nullptr;
  QPushButton* no = nullptr;
  if (buttons == TMsgDlgButtons::mbOK) {
    ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
  } else {
    yes = box.addButton(QString::fromUtf8("&Da"), QMessageBox::YesRole);
    yes->setObjectName(QStringLiteral("Yes"));
    no = box.addButton(QString::fromUtf8("&Ne"), QMessageBox::NoRole);
    no->setObjectName(QStringLiteral("No"));
    box.setDefaultButton(yes);
    // Closing the box without an answer is a No.
    box.setEscapeButton(no);
  }
  box.exec();
  const QAbstractButton* clicked = box.clickedButton();
  if (buttons == TMsgDlgButtons::mbOK) return TModalResult::mrOK;
  return clicked == yes ? TModalResult::mrYes : TModalResult::mrNo;
}

std::optional<std::string> RunFileDialog(const FileDialogRequest& request, bool save) {
  QString title = QString::fromStdString(request.title);
  if (title.isEmpty()) title = save ? QString::fromUtf8("Shrani kot") : QString::fromUtf8("Odpri");
  QFileDialog dialog(DialogParent(), title, QString::fromStdString(request.initialDir));
  dialog.setObjectName(save ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The callers ask about replacing an existing file themselves, in their own words.
  if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList filters = QtNameFilters(request.filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  const QString suffix = DefaultSuffix(request.defaultExt);
  if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
  if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.first().toStdString();
}

void ShowFailure(const std::string& message) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Selvane"), MessageText(message),
                  QMessageBox::Ok, DialogParent());
  box.setObjectName(QStringLiteral("ShowException"));
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

QString MessageCaption(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return QString::fromUtf8("Opozorilo");
    case TMsgDlgType::mtError:
      return QString::fromUtf8("Napaka");
    case TMsgDlgType::mtInformation:
      return QString::fromUtf8("Informacija");
    case TMsgDlgType::mtConfirmation:
      return QString::fromUtf8("Potrditev");
  }
  return {};
}

QString MessageText(const std::string& text) {
  QString result = QString::fromStdString(text);
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  result.replace(QChar(u'\r'), QChar(u'\n'));
  return result;
}

QStringList QtNameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QChar(u'|'));
  QStringList result;
  // A description without its patterns at the end is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    const QString raw = parts[i + 1].trimmed();
    if (raw.isEmpty()) continue;
    const QString patterns = raw.split(QChar(u';'), Qt::SkipEmptyParts).join(QChar(u' '));
    // Windows filters often repeat the patterns in the description; Qt reads the patterns
    // from the trailing parentheses, so those are rewritten rather than doubled.
    QString text = description;
    for (const QString& shown : {raw, patterns}) {
      const QString tail = QStringLiteral("(") + shown + QStringLiteral(")");
      if (text.endsWith(tail)) {
        text.chop(tail.size());
        text = text.trimmed();
        break;
      }
    }
    if (text.isEmpty()) text = patterns;
    result << text + QStringLiteral(" (") + patterns + QStringLiteral(")");
  }
  return result;
}

QString DefaultSuffix(const std::string& defaultExt) {
  QString suffix = QString::fromStdString(defaultExt).trimmed();
  while (suffix.startsWith(QChar(u'*')) || suffix.startsWith(QChar(u'.'))) suffix.remove(0, 1);
  if (suffix.contains(QChar(u'*')) || suffix.contains(QChar(u'?'))) return {};
  return suffix;
}

UiSeams QtUiSeams() {
  UiSeams seams;
  seams.processMessages = [] { QCoreApplication::processEvents(); };
  seams.messageDlg = ShowMessage;
  seams.openFileDialog = [](const FileDialogRequest& request) {
    return RunFileDialog(request, false);
  };
  seams.saveFileDialog = [](const FileDialogRequest& request) {
    return RunFileDialog(request, true);
  };
  seams.showException = ShowFailure;
  return seams;
}

}  // namespace selvane
