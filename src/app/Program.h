#pragma once

#include <memory>

#include "core/UiSeams.h"

namespace selvane {

class TDriverDialogParent;
class TKreiraSQLDBF;
class TOsnovniF;
class TSQLPrijavaF;

// What runs between the application object and the end of the process: the seams are put in
// place, then the main window is created (its creation runs its start-up sequence) and made
// the parent of ODBC driver and installer dialogs, then the two dialogs are created, hidden.
// Needs a QApplication.
class TProgram {
 public:
  // With the Qt seams, and the operator's choices of the last session restored.
  TProgram();
  // With the seams a test scripts instead of the Qt ones; nothing is restored.
  explicit TProgram(UiSeams seams);
  ~TProgram();
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  TOsnovniF& OsnovniF() const { return *osnovniF_; }
  TKreiraSQLDBF& KreiraSQLDBF() const { return *kreiraSQLDBF_; }
  TSQLPrijavaF& SQLPrijavaF() const { return *sqlPrijavaF_; }

  // Shows the main window and runs the message loop until the window is closed.
  int Run();

 private:
  ScopedUiSeams seams_;
  std::unique_ptr<TOsnovniF> osnovniF_;
  std::unique_ptr<TDriverDialogParent> dialogParent_;
  // Owned by the main window through Qt's parent chain.
  TKreiraSQLDBF* kreiraSQLDBF_ = nullptr;
  TSQLPrijavaF* sqlPrijavaF_ = nullptr;
};

}  // namespace selvane
