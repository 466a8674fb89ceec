#include "app/Program.h"

#include <QApplication>
#include <QSettings>

#include "app/DriverDialogParent.h"
#include "app/KreiraSQLDB.h"
#include "app/Osnovni.h"
#include "app/QtUiSeams.h"
#include "app/SQLPrijava.h"

namespace selvane {

TProgram::TProgram() : TProgram(QtUiSeams()) {
  // The operator's last choices and window, from the per-user settings file
  // ($XDG_CONFIG_HOME/selvane/selvane.conf); a test's program starts without them.
  QSettings settings;
  RunHandler([&] { osnovniF_->RestoreChoices(settings); });
}

TProgram::TProgram(UiSeams seams)
    : seams_(std::move(seams)),
      osnovniF_(std::make_unique<TOsnovniF>()),
      dialogParent_(std::make_unique<TDriverDialogParent>(*osnovniF_)),
      kreiraSQLDBF_(new TKreiraSQLDBF(osnovniF_.get())),
      sqlPrijavaF_(new TSQLPrijavaF(osnovniF_.get())) {
  osnovniF_->AttachDialogs(*kreiraSQLDBF_, *sqlPrijavaF_);
}

TProgram::~TProgram() = default;

int TProgram::Run() {
  osnovniF_->show();
  return QApplication::exec();
}

}  // namespace selvane
