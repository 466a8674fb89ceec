#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "core/UiSeams.h"

namespace selvane {

// The seams as the window shows them: Qt message boxes and file dialogs, Qt's event pump.
UiSeams QtUiSeams();

// Title of a message box of each kind.
QString MessageCaption(TMsgDlgType type);
// The program writes its line breaks as CR LF; Qt wants LF.
QString MessageText(const std::string& text);
// "Description|*.db;*.DB|..." pairs as Qt name filters ("Description (*.db *.DB)").
QStringList QtNameFilters(const std::string& filter);
// "*.db", ".db" or "db" as the suffix a file dialog adds to a name without one.
QString DefaultSuffix(const std::string& defaultExt);

}  // namespace selvane
