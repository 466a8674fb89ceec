#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "transfer/common/ErrorLog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace selvane {

class TComponent;
class THdbc;
class THstmt;

// Creating a database on a SQL Server. Created once at start, hidden until the main window
// shows it; its values persist between showings.
class TKreiraSQLDBF : public QDialog {
  Q_OBJECT

 public:
  explicit TKreiraSQLDBF(QWidget* parent = nullptr);
  ~TKreiraSQLDBF() override;

  // Creates `database` on `server` with the user and password of this dialog; a failure is
  // one line of the error log. True when the database was created.
  bool CreateSqlDatabase(const std::string& server, const std::string& database,
                         const std::string& path, std::int32_t size);
  void bKreiraClick();

  // Where failures are logged: the main window's log once the window attached it.
  void SetErrorLog(TErrorLog& log) { errorLog_ = &log; }
  // Run by "&Kreira DS": the main window's data source creation.
  std::function<void()> OnCreateDataSource;
  // Told the server after a database was created there.
  std::function<void(const std::string& server)> OnDatabaseCreated;

  // The connection to the server (driver "SQL Server", user "sa") and its statement.
  THdbc& Hdbc() const { return *hdbc_; }
  THstmt& Hstmt() const { return *hstmt_; }

  QLabel* lServer = nullptr;
  QLineEdit* eServer = nullptr;
  QLabel* lDatabase = nullptr;
  QLineEdit* eDatabase = nullptr;
  QLabel* lPath = nullptr;
  QLineEdit* ePath = nullptr;
  QLabel* lSize = nullptr;
  QLineEdit* eSize = nullptr;
  QLabel* lUserName = nullptr;
  QLineEdit* eUserName = nullptr;
  QLabel* lPassword = nullptr;
  QLineEdit* ePassword = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* bKreira = nullptr;
  QPushButton* bCreateDS = nullptr;
  QPushButton* bPreklici = nullptr;

 private:
  void FormCreate();

  std::unique_ptr<TComponent> odbc_;
  THdbc* hdbc_ = nullptr;  // owned by odbc_
  THstmt* hstmt_ = nullptr;
  TErrorLog ownLog_;
  TErrorLog* errorLog_ = &ownLog_;
};

}  // namespace selvane
