#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/RunMessage.h"
#include "app/SideModel.h"
#include "core/UiSeams.h"
#include "transfer/common/ErrorLog.h"
#include "transfer/common/RunOutcome.h"
#include "transfer/common/TransferOptions.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSettings;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

namespace selvane {

class TComponent;
class TDBNavigator;
class TKreiraSQLDBF;
class TRadioGroup;
class TCompanyGridModel;
struct TTransferObjects;
struct TTransferEnds;
struct TTransferHooks;
struct TTransferProgress;
class TSQLPrijavaF;
class TStatusGridModel;
struct TStartOptions;

// Database objects of the desktop engine and the ODBC layer.
class TDatabase;
class TQuery;
class TTable;
class THdbc;
class THstmt;
class TwwOEDataSet;
class TDataSet;
enum TUpdateKind : std::uint8_t;
class TOECatalog;
class TOEAdministrator;

struct TOsnovniSideTypes {
  using Database = TDatabase;
  using Connection = THdbc;
  using Query = TQuery;
  using Statement = THstmt;
  using NameList = QComboBox;
  using CompanyTable = TTable;
  using Edit = QLineEdit;
};

// The main window: two sides, the direction between them, and the side model every
// operation of the tool reads.
class TOsnovniF : public QWidget, public TSideModel<TOsnovniSideTypes> {
  Q_OBJECT

 public:
  explicit TOsnovniF(QWidget* parent = nullptr);
  ~TOsnovniF() override;

  // Handlers; each can also be run from code, as the start-up sequence does.
  void bPrenosSmerClick();
  void rgLevoTipBPClick();
  void rgDesnoTipBPClick();
  void ApplyDatabaseKind();
  void cbLevoImeBPChange();
  void cbDesnoImeBPChange();
  // Bound to both "Vsa podjetja" boxes; `sender` is the box that changed.
  void cbLevoPodjetjaClick(QCheckBox* sender);
  void bPrekiniClick();
  // True from the start of a run until its end: the run owns the window meanwhile, and every
  // control that would change its ends, tables or options is disabled.
  bool Running() const { return running_; }
  // OnUpdateRecord of both ODBC data sets: leaves every row to the data set's own statements.
  void UpdateRecord(TDataSet& dataSet, TUpdateKind updateKind, bool& applyUpdate);
  // Company tables. The open and create handlers serve both sides; `sender` decides which.
  void sbLevoPodjetjaClick(QToolButton* sender);
  void sbLevoPodjetjaCreateClick(QToolButton* sender);
  void sbDesnoPodjetjaPrepisClick();
  // Puts an open company table into the grid of the page "Podjetja" with the column widths
  // of the kind's layout; false, with the grid as it was, when a field of the layout is missing.
  bool ShowCompanyTable(TTable& table, TDatabaseKind kind);
  // The transfer button with "Vsa podjetja" checked, once the route is bound: every company of
  // the source side's company table into a SQL Server database of its own. False when the run
  // was refused before any company (the operator was told why, and no final message follows).
  bool TransferCompanies();
  // "&Prenos": every ticked table of the status table, from the source to the destination.
  void bPrenosClick();
  // One run over the two bound databases (single mode: those chosen in the lists).
  void TransferDatabase(TTransferMode mode);
  // `openByName`: the opening operations open the database by the name chosen in the list.
  void DatabaseNameChanged(bool openByName);

  // The database creation and login dialogs, made after the window; the window's SQL Server
  // operations use them from then on.
  void AttachDialogs(TKreiraSQLDBF& kreiraSQLDB, TSQLPrijavaF& sqlPrijava);

  // The status table and the source's tables in it (OsnovniTables.cpp).
  // The source's tables as the two boxes of the page "Parametri" ask: with counts ("Prikaz
  // števila zapisov v tabeli") or names only.
  void ListSourceTables();
  // Bound to "&Izb.Vse" and "&Odk.Vse"; `sender` is the button pressed.
  void bSelectAllClick(QPushButton* sender);
  TStatusGridModel& StatusGrid() const { return *statusGrid_; }

  // SQL Server data sources, login and database creation (OsnovniSqlServer.cpp).
  // Fills CurrentNameList with the data sources whose driver is "SQL Server", none chosen.
  void FillDataSourceList();
  // Connects `connection`, offering the login dialog when that fails; false when it did not.
  bool ConnectDataSource(THdbc& connection, const std::string& dataSource, bool useName);
  // Shows the login dialog for `connection`; true when it ended connected.
  bool ShowLoginDialog(THdbc& connection);
  // Creates a database with the creation dialog's connection, user and password (a company
  // run creates one per company); false, with the failure in ErrorLog, when it was not.
  bool CreateSqlDatabase(const std::string& server, const std::string& database,
                         const std::string& path, std::int32_t size);
  void bKreiraSQLDBClick();
  void bCreateDSClick();
  void bRemoveDSClick();

  // Fills CurrentNameList with the aliases of CurrentKind (InterBase or Paradox), none
  // chosen; with no fitting alias, tells the operator and leaves the list empty.
  void FillAliasList();
  // Closes `database`, with `setAlias` names it by `aliasName` (and for InterBase gives it
  // the user and password), and opens it. False, after an error message, when it failed.
  bool OpenDesktopDatabase(TDatabase& database, const std::string& aliasName, TDatabaseKind kind,
                           bool setAlias);

  // Picks the databases the start-up options name, each as the operator would from its
  // side's list. Returns what could not be picked, one line each; the rest is done.
  std::vector<std::string> PresetSides(const TStartOptions& options);

  // The page "Napake": its text into a file the operator chooses, and emptied.
  void SaveLog();
  void ClearLog();
  // The log's context menu: the editor's own entries and the two above.
  QMenu* LogMenu();

  // The operator's choices and the window's place and size, per user (QSettings); restored
  // by the program at start, saved when the window closes.
  void SaveChoices(QSettings& settings) const;
  void RestoreChoices(QSettings& settings);
  // Keeps the window inside the free area of its screen, centred.
  void FitToScreen();

  // Initial folder and settings of the open and the save file dialogs.
  FileDialogRequest OpenDialog1;
  FileDialogRequest SaveDialog1;

  // The database objects the window owns, made with the window. Nothing is opened or
  // connected, and no ODBC handle is allocated, until a side is used.
  TDatabase* dbLevo = nullptr;
  TDatabase* dbDesno = nullptr;
  THdbc* hdbcLevo = nullptr;
  THdbc* hdbcDesno = nullptr;
  THstmt* oehstmtLevo = nullptr;
  THstmt* oehstmtDesno = nullptr;
  TQuery* qLevo = nullptr;
  TQuery* qDesno = nullptr;
  TTable* tLevo = nullptr;
  TTable* tDesno = nullptr;
  TwwOEDataSet* oedsLevo = nullptr;
  TwwOEDataSet* oedsDesno = nullptr;
  TOECatalog* oeCatalog = nullptr;
  TOEAdministrator* oeAdministrator = nullptr;
  TTable* tTabele = nullptr;
  TTable* tLevoPodjetja = nullptr;
  TTable* tDesnoPodjetja = nullptr;

  // Controls, owned by the window through Qt's parent chain.
  QWidget* Panel1 = nullptr;
  QPushButton* bPrenos = nullptr;
  QPushButton* bPrenosSmer = nullptr;
  QPushButton* bKreiraSQLDB = nullptr;
  QPushButton* bCreateDS = nullptr;
  QPushButton* bRemoveDS = nullptr;
  QPushButton* bPrekini = nullptr;

  QTabWidget* PageControl1 = nullptr;
  QWidget* tsNastavitve = nullptr;
  QWidget* tsPodjetja = nullptr;
  QWidget* tsTabele = nullptr;
  QWidget* tsStatus = nullptr;
  QWidget* tsParametri = nullptr;
  QWidget* tsNapake = nullptr;

  QGroupBox* gbLevo = nullptr;
  QGroupBox* gbDesno = nullptr;
  QCheckBox* fAppendVObstojece = nullptr;
  QCheckBox* cbDropExistTable = nullptr;

  QGroupBox* gbLevoImeBP = nullptr;
  QComboBox* cbLevoImeBP = nullptr;
  QGroupBox* gbLevoPodjetja = nullptr;
  QCheckBox* cbLevoPodjetja = nullptr;
  QLineEdit* eLevoPodjetja = nullptr;
  QToolButton* sbLevoPodjetjaCreate = nullptr;
  QToolButton* sbLevoPodjetja = nullptr;
  QLabel* lLevoSQLServer = nullptr;
  QLineEdit* eLevoSQLServer = nullptr;
  QLabel* lLevoPotZaPodatke = nullptr;
  QLineEdit* eLevoPotZaPodatke = nullptr;
  TRadioGroup* rgLevoTipBP = nullptr;

  QGroupBox* gbDesnoImeBP = nullptr;
  QComboBox* cbDesnoImeBP = nullptr;
  QGroupBox* gbDesnoPodjetja = nullptr;
  QCheckBox* cbDesnoPodjetja = nullptr;
  QLineEdit* eDesnoPodjetja = nullptr;
  QToolButton* sbDesnoPodjetjaCreate = nullptr;
  QToolButton* sbDesnoPodjetja = nullptr;
  QToolButton* sbDesnoPodjetjaPrepis = nullptr;
  QLabel* lDesnoSQLServer = nullptr;
  QLineEdit* eDesnoSQLServer = nullptr;
  QLabel* lDesnoPotZaPodatke = nullptr;
  QLineEdit* eDesnoPotZaPodatke = nullptr;
  TRadioGroup* rgDesnoTipBP = nullptr;

  TDBNavigator* DBNavigator2 = nullptr;
  QTableView* wwDBGrid2 = nullptr;
  TCompanyGridModel* dsPodjetja = nullptr;

  TDBNavigator* DBNavigator1 = nullptr;
  QPushButton* bSelectAll = nullptr;
  QPushButton* bDeSelectAll = nullptr;
  QTableView* wwDBGrid1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QProgressBar* ProgressBar2 = nullptr;
  QProgressBar* ProgressBar3 = nullptr;

  QPlainTextEdit* mStatus = nullptr;

  QCheckBox* cbPrikazPodjetijSam = nullptr;
  QCheckBox* cbPrikazTabelSam = nullptr;
  QCheckBox* cbPrikazTabelSamRecords = nullptr;
  // After each table its records are read back from the destination and compared.
  QCheckBox* cbPreveriPrenos = nullptr;
  // Each table gets the key, indexes, required columns and counter its source declares.
  QCheckBox* cbKljuciIndeksi = nullptr;

  QPlainTextEdit* mError = nullptr;
  QPushButton* bShraniNapake = nullptr;
  QPushButton* bPocistiNapake = nullptr;
  // Every line shown in mError, appended there as it is appended here.
  TErrorLog ErrorLog;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The desktop engine's databases, tables and queries, owned by engine_.
  void CreateDesktopObjects();
  // The connections, statements, catalog and administrator, owned by odbc_.
  void CreateOdbcObjects();
  void BuildControls();
  void BuildBottomPanel();
  void BuildSettingsPage();
  void BuildCompanyPage();
  void BuildTablesPage();
  void BuildStatusPage();
  void BuildParametersPage();
  void BuildErrorPage();
  void ConnectHandlers();
  void SetTabOrder();
  // Disables (or gives back) every control a run must not have changed under it.
  void SetRunning(bool running);
  // "&Prenos" in single mode needs a database chosen on both sides; false, after saying so.
  bool SidesChosen();
  // The source counts of the ticked rows, read again so that the run is judged against them.
  void RecountTickedTables();
  // A line of the page "Napake" that is not an error: the start of a run, a missing
  // configuration. Such a note is written once per text.
  void Note(const std::string& line, bool once);
  // "Paradox »Izvor« -> SQL Server »Cilj«": the route the run is bound to.
  std::string RouteText() const;
  // The single press of "&Prenos", inside the run's ownership of the window.
  void RunTransfer();
  void ConnectCompanyHandlers();
  // The company table, kind and path edit of the side whose company button was pressed.
  void TakeCompanySide(TSideIndex side);
  void FormCreate();
  void SetUpStatusGrid();
  // After a data source was added or removed: lists of every side of kind SQL Server anew.
  void RefillDataSourceLists();
  // What follows from the direction, the kinds and the company boxes: the groups' captions
  // and the "SQL Server" and "Pot za podatke" controls of both sides.
  void ApplySideRules();
  // The "SQL Server" and "Pot za podatke" labels and edits of one side.
  void EnableServerControls(TSideIndex side, bool enabled);
  // What a run works through, as the side model has bound it and the operator has chosen.
  TTransferObjects RunObjects();
  TTransferHooks RunHooks();
  TTransferEnds BoundEnds() const;
  TTransferOptions ChosenOptions() const;
  // The progress bars of the page "Tabele": empty; and what the bars say at a run's end.
  void ResetProgress();
  void ShowFinalProgress(double seconds);
  void ShowProgress(const TTransferProgress& progress);
  // The end of a run: its outcome on the page "Status" and in the box.
  void ShowOutcome();

  std::unique_ptr<TComponent> engine_;
  std::unique_ptr<TComponent> odbc_;
  TStatusGridModel* statusGrid_ = nullptr;  // owned through Qt's parent chain
  TKreiraSQLDBF* kreiraSQLDBF_ = nullptr;   // owned by the program, parented here
  TSQLPrijavaF* sqlPrijavaF_ = nullptr;
  // What the current (or last) press of "&Prenos" achieved, all companies added up.
  TRunOutcome runOutcome_;
  // The destination dialect the error log last named during the current press.
  std::string dialectLogged_;
  // The verify results of the current press.
  TVerifyTally verified_;
  // A failure no step of the run caught (the run stopped there).
  std::string runFailure_;
  bool running_ = false;
  // The window was closed during a run and the operator chose to stop it: it closes after.
  bool closeAfterRun_ = false;
  // "Samodejni prikaz tabel" unticked: the source's tables are listed once the operator opens
  // the page "Tabele".
  bool listingPending_ = false;
  // The first showing has put the focus on the chosen kind.
  bool focusGiven_ = false;
  QElapsedTimer runClock_;
  // The rate of the run: records read in the tables before the current one, and in it.
  std::int64_t processedBefore_ = 0;
  std::string progressTable_;
  std::int64_t progressProcessed_ = 0;
  int progressDone_ = 0;
  std::set<std::string> notes_;
};

}  // namespace selvane
