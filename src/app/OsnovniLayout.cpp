/*
 * Builds the main window's widgets in code: six tab pages above a fixed-height row of buttons,
 * with each control stored in the window member of the same name. The tab pages are created first
 * because every page builder parents its widgets on those page members. Both side groups come from
 * one builder and differ only in names, caption and the right side's extra copy button. Helpers
 * give each widget its object name and a minimum height, and the layouts hand any spare room to
 * grids, logs and stretches instead of to buttons.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Controls.h"
#include "app/Osnovni.h"
#include "app/ProgramSettings.h"
#include "transfer/company/CompanyCopy.h"

namespace selvane {
namespace {

// The smallest sizes; fonts larger than the window's own grow them, so no caption is cut.
constexpr int kButtonHeight = 21;
// Also a minimum only: edits and lists may grow taller with a larger font.
constexpr int kEditHeight = 21;
// A size that shows both sides, the status grid's columns and a few lines of the log without
// scrolling; the layouts let the operator make it smaller down to what the controls need.
constexpr QSize kStartSize(860, 600);

// Returns the same pointer, so creating, naming and storing a widget fit into one expression.
template <class W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// A null hint leaves the button without a tooltip; the "Izb.Vse" button relies on this.
QPushButton* PanelButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
  auto* button = Named(new QPushButton(QString::fromUtf8(caption), parent), name);
  // Only the height is pinned: a width set here would let the layout squeeze the caption.
  button->setMinimumHeight(kButtonHeight);
  button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  if (hint) button->setToolTip(QString::fromUtf8(hint));
  return button;
}

// Unlike PanelButton, this converts the hint without checking it, so every caller passes text.
QToolButton* SpeedButton(QWidget* parent, const QString& name, QStyle::StandardPixmap glyph,
                         const char* hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  // The icon comes from the parent's style, so the parent must not be null.
  button->setIcon(parent->style()->standardIcon(glyph));
  button->setToolTip(QString::fromUtf8(hint));
  // Its icon at the size the style draws it, never squeezed by a small window.
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return button;
}

QLineEdit* Edit(QWidget* parent, const QString& name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setMinimumHeight(kEditHeight);
  return edit;
}

// The controls of one side's group, built the same way for both sides.
struct SideControls {
  QGroupBox* group;
  QGroupBox* imeBP;
  QComboBox* imeBPList;
  QGroupBox* podjetja;
  QCheckBox* vsaPodjetja;
  QLineEdit* podjetjaPath;
  QToolButton* podjetjaCreate;
  QToolButton* podjetjaOpen;
  QToolButton* podjetjaPrepis;  // right side only
  QLabel* sqlServerLabel;
  QLineEdit* sqlServer;
  QLabel* potZaPodatkeLabel;
  QLineEdit* potZaPodatke;
  TRadioGroup* tipBP;
};

SideControls BuildSide(QWidget* parent, const QString& side, const char* caption) {
  // The empty braces zero every pointer, so podjetjaPrepis stays null on the left side, and the
  // path row tests it before adding it.
  SideControls c{};
  c.group = new QGroupBox(QString::fromUtf8(caption), parent);
  // Names are the prefix, the side and a suffix; with side "Levo" this gives "gbLevo",
  // "cbLevoImeBP" and "sbLevoPodjetjaCreate", matching the window's members.
  c.group->setObjectName("gb" + side);

  c.imeBP = new QGroupBox(QString::fromUtf8("Ime Banke Podatkov"), c.group);
  c.imeBP->setObjectName("gb" + side + "ImeBP");
  c.imeBPList = new QComboBox(c.imeBP);
  c.imeBPList->setObjectName("cb" + side + "ImeBP");
  c.imeBPList->setEditable(false);
  c.imeBPList->setMinimumHeight(kEditHeight);
  // The list's width follows a minimum of 16 characters and not its longest entry, so a long name
  // does not widen its side.
  c.imeBPList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c.imeBPList->setMinimumContentsLength(16);
  auto* imeLayout = new QVBoxLayout(c.imeBP);
  imeLayout->setContentsMargins(8, 4, 8, 6);
  imeLayout->addWidget(c.imeBPList);

  c.podjetja = new QGroupBox(QString::fromUtf8("Podjetja"), c.group);
  c.podjetja->setObjectName("gb" + side + "Podjetja");
  c.vsaPodjetja = new QCheckBox(QString::fromUtf8("Vsa podjetja"), c.podjetja);
  c.vsaPodjetja->setObjectName("cb" + side + "Podjetja");
  c.podjetjaPath = Edit(c.podjetja, "e" + side + "Podjetja");
  c.podjetjaCreate = SpeedButton(c.podjetja, "sb" + side + "PodjetjaCreate",
                                 QStyle::SP_FileDialogNewFolder, "Kreiranje tabele podjetij");
  c.podjetjaOpen = SpeedButton(c.podjetja, "sb" + side + "Podjetja", QStyle::SP_DialogOpenButton,
                               "Odpiranje tabele podjetij");
  // The copy button exists only when the side string is exactly "Desno".
  if (side == "Desno")
    c.podjetjaPrepis = SpeedButton(c.podjetja, "sbDesnoPodjetjaPrepis", QStyle::SP_DialogSaveButton,
                                   CompanyCopyHint(CompanyCopyTarget()).c_str());
  c.sqlServerLabel = new QLabel(QString::fromUtf8("SQL Server"), c.podjetja);
  c.sqlServerLabel->setObjectName("l" + side + "SQLServer");
  c.sqlServer = Edit(c.podjetja, "e" + side + "SQLServer");
  c.potZaPodatkeLabel = new QLabel(QString::fromUtf8("Pot za podatke"), c.podjetja);
  c.potZaPodatkeLabel->setObjectName("l" + side + "PotZaPodatke");
  c.potZaPodatke = Edit(c.podjetja, "e" + side + "PotZaPodatke");

  // Column 1 stretches, so the server and path edits take the width and their labels keep theirs.
  // Rows from the top: check box, path row, server, data path.
  auto* grid = new QGridLayout(c.podjetja);
  grid->setContentsMargins(8, 4, 8, 6);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);
  grid->setColumnStretch(1, 1);
  grid->addWidget(c.vsaPodjetja, 0, 0, 1, 2);
  auto* pathRow = new QHBoxLayout;
  pathRow->setSpacing(2);
  // Only the edit stretches, so the tool buttons keep their fixed icon size at the end of the row.
  pathRow->addWidget(c.podjetjaPath, 1);
  pathRow->addWidget(c.podjetjaCreate);
  pathRow->addWidget(c.podjetjaOpen);
  if (c.podjetjaPrepis) pathRow->addWidget(c.podjetjaPrepis);
  grid->addLayout(pathRow, 1, 0, 1, 2);
  grid->addWidget(c.sqlServerLabel, 2, 0);
  grid->addWidget(c.sqlServer, 2, 1);
  grid->addWidget(c.potZaPodatkeLabel, 3, 0);
  grid->addWidget(c.potZaPodatke, 3, 1);

  // The items follow the order the window uses for its kind names elsewhere: InterBase, SQL
  // Server, Paradox.
  c.tipBP = new TRadioGroup(QString::fromUtf8("Tip Banke podatkov"),
                            {QString::fromUtf8("InterBase"), QString::fromUtf8("SQL Server"),
                             QString::fromUtf8("Paradox")},
                            c.group);
  c.tipBP->setObjectName("rg" + side + "TipBP");
  return c;
}

// A side reads from the top as the operator sets it up: the kind, then the database of that
// kind, then the companies; room the window gains stays below them.
void StackFromTop(const SideControls& c) {
  // This installs the group's only layout, so it is called once per side, after BuildSide has
  // created every child.
  auto* layout = new QVBoxLayout(c.group);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(6);
  layout->addWidget(c.tipBP);
  layout->addWidget(c.imeBP);
  layout->addWidget(c.podjetja);
  layout->addStretch(1);
}

// Tabs appear in the order this is called.
QWidget* Page(QTabWidget* pages, const char* name, const char* caption) {
  auto* page = Named(new QWidget(pages), name);
  pages->addTab(page, QString::fromUtf8(caption));
  return page;
}

}  // namespace

// PageControl1 gets stretch 1 and Panel1 a fixed height, so any extra window height goes to the
// pages and none to the button row.
void TOsnovniF::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  PageControl1 = Named(new QTabWidget(this), "PageControl1");
  tsNastavitve = Page(PageControl1, "tsNastavitve", "Nastavitve");
  tsPodjetja = Page(PageControl1, "tsPodjetja", "Podjetja");
  tsTabele = Page(PageControl1, "tsTabele", "Tabele");
  tsStatus = Page(PageControl1, "tsStatus", "Status");
  tsParametri = Page(PageControl1, "tsParametri", "Parametri");
  tsNapake = Page(PageControl1, "tsNapake", "Napake");
  layout->addWidget(PageControl1, 1);

  // The panel is built before it is added; its buttons must exist before anything else refers to
  // them.
  BuildBottomPanel();
  layout->addWidget(Panel1);

  BuildSettingsPage();
  BuildCompanyPage();
  BuildTablesPage();
  BuildStatusPage();
  BuildParametersPage();
  BuildErrorPage();
  // The window opens on the settings page, whatever page was built last.
  PageControl1->setCurrentWidget(tsNastavitve);
  resize(kStartSize);
}

void TOsnovniF::BuildBottomPanel() {
  Panel1 = Named(new QWidget(this), "Panel1");
  Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The ampersand in a caption makes the next letter an Alt shortcut, so "&Prenos" answers to
  // Alt+P.
  bPrenos = PanelButton(Panel1, "bPrenos", "&Prenos", "Selvane");
  bPrenosSmer = PanelButton(Panel1, "bPrenosSmer", "--->", "Selvane iz Leve na Desno");
  bKreiraSQLDB = PanelButton(Panel1, "bKreiraSQLDB", "Kreira &SQL DB",
                             "Kreiranje banke podatkov na SQL Server");
  bCreateDS = PanelButton(Panel1, "bCreateDS", "&Kreira DS", "Kreiranje DataSource(a)");
  bRemoveDS = PanelButton(Panel1, "bRemoveDS", "&Briše DS", "Brisanje DataSource(a)");
  // Alt+R, and Escape while a run is on (Osnovni.cpp).
  bPrekini = PanelButton(Panel1, "bPrekini", "P&rekini", "Prekinitev prenosa");
  auto* row = new QHBoxLayout(Panel1);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(4);
  // The buttons keep their left-to-right order, and the trailing stretch packs them against the
  // left edge.
  for (QPushButton* button : {bPrenos, bPrenosSmer, bKreiraSQLDB, bCreateDS, bRemoveDS, bPrekini})
    row->addWidget(button);
  row->addStretch(1);
}

void TOsnovniF::BuildSettingsPage() {
  // "IZ" and "V" are the group captions; "Levo" and "Desno" drive the object names and decide that
  // only the right group gets a copy button.
  const SideControls left = BuildSide(tsNastavitve, "Levo", "IZ");
  const SideControls right = BuildSide(tsNastavitve, "Desno", "V");

  // Only the right side has a podjetjaPrepis to copy; the left one is null and is not stored.
  gbLevo = left.group;
  gbLevoImeBP = left.imeBP;
  cbLevoImeBP = left.imeBPList;
  gbLevoPodjetja = left.podjetja;
  cbLevoPodjetja = left.vsaPodjetja;
  eLevoPodjetja = left.podjetjaPath;
  sbLevoPodjetjaCreate = left.podjetjaCreate;
  sbLevoPodjetja = left.podjetjaOpen;
  lLevoSQLServer = left.sqlServerLabel;
  eLevoSQLServer = left.sqlServer;
  lLevoPotZaPodatke = left.potZaPodatkeLabel;
  eLevoPotZaPodatke = left.potZaPodatke;
  rgLevoTipBP = left.tipBP;

  gbDesno = right.group;
  gbDesnoImeBP = right.imeBP;
  cbDesnoImeBP = right.imeBPList;
  gbDesnoPodjetja = right.podjetja;
  cbDesnoPodjetja = right.vsaPodjetja;
  eDesnoPodjetja = right.podjetjaPath;
  sbDesnoPodjetjaCreate = right.podjetjaCreate;
  sbDesnoPodjetja = right.podjetjaOpen;
  sbDesnoPodjetjaPrepis = right.podjetjaPrepis;
  lDesnoSQLServer = right.sqlServerLabel;
  eDesnoSQLServer = right.sqlServer;
  lDesnoPotZaPodatke = right.potZaPodatkeLabel;
  eDesnoPotZaPodatke = right.potZaPodatke;
  rgDesnoTipBP = right.tipBP;

  // Each group receives its layout only after the members point at its children.
  StackFromTop(left);
  StackFromTop(right);
  // The two transfer options belong to the transfer as a whole, whatever the direction, so
  // they stand above both sides rather than in the group that is the source now.
  fAppendVObstojece = Named(new QCheckBox(QString::fromUtf8("Append v obstoječe"), tsNastavitve),
                            "fAppendVObstojece");
  cbDropExistTable = Named(new QCheckBox(QString::fromUtf8("Drop obstoječih tabel"), tsNastavitve),
                           "cbDropExistTable");
  auto* options = new QHBoxLayout;
  options->setSpacing(16);
  options->addWidget(fAppendVObstojece);
  options->addWidget(cbDropExistTable);
  options->addStretch(1);

  auto* sides = new QHBoxLayout;
  sides->setSpacing(6);
  // Both sides hold the same controls and get the same share of the width.
  sides->addWidget(gbLevo, 1);
  sides->addWidget(gbDesno, 1);

  auto* page = new QVBoxLayout(tsNastavitve);
  page->setContentsMargins(6, 6, 6, 6);
  page->setSpacing(6);
  page->addLayout(options);
  // The sides take all the height, while the options row above keeps its own.
  page->addLayout(sides, 1);
}

void TOsnovniF::BuildCompanyPage() {
  // Navigator on top, grid below with all the remaining height.
  DBNavigator2 = Named(new TDBNavigator(tsPodjetja), "DBNavigator2");
  wwDBGrid2 = Named(new QTableView(tsPodjetja), "wwDBGrid2");
  auto* layout = new QVBoxLayout(tsPodjetja);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(DBNavigator2);
  layout->addWidget(wwDBGrid2, 1);
}

void TOsnovniF::BuildTablesPage() {
  DBNavigator1 = Named(new TDBNavigator(tsTabele), "DBNavigator1");
  // A null hint: this button gets no tooltip.
  bSelectAll = PanelButton(tsTabele, "bSelectAll", "&Izb.Vse", nullptr);
  bDeSelectAll = PanelButton(tsTabele, "bDeSelectAll", "&Odk.Vse", "Odkloni Vse");
  wwDBGrid1 = Named(new QTableView(tsTabele), "wwDBGrid1");

  auto* top = new QHBoxLayout;
  top->setSpacing(4);
  // The navigator takes the row's spare width, and the two buttons keep their own size.
  top->addWidget(DBNavigator1, 1);
  top->addWidget(bSelectAll);
  top->addWidget(bDeSelectAll);

  auto* layout = new QVBoxLayout(tsTabele);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  layout->addLayout(top);
  layout->addWidget(wwDBGrid1, 1);
  // The current table's records, the tables done of the ticked ones, and the rate: empty
  // until a run shows something in them.
  QProgressBar** bars[] = {&ProgressBar1, &ProgressBar2, &ProgressBar3};
  const char* names[] = {"ProgressBar1", "ProgressBar2", "ProgressBar3"};
  for (int i = 0; i < 3; ++i) {
    auto* bar = Named(new QProgressBar(tsTabele), names[i]);
    // An empty format with visible text shows a blank bar, with no percentage, until a run sets
    // both the value and the text.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setFormat(QString());
    bar->setTextVisible(true);
    layout->addWidget(bar);
    *bars[i] = bar;
  }
}

void TOsnovniF::BuildStatusPage() {
  mStatus = Named(new QPlainTextEdit(tsStatus), "mStatus");
  // The outcome of each run, newest last; the operator reads it, nothing else writes it.
  mStatus->setReadOnly(true);
  auto* layout = new QVBoxLayout(tsStatus);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(mStatus);
}

void TOsnovniF::BuildParametersPage() {
  cbPrikazPodjetijSam =
      Named(new QCheckBox(QString::fromUtf8("Samodejni prikaz podjetij"), tsParametri),
            "cbPrikazPodjetijSam");
  cbPrikazTabelSam = Named(new QCheckBox(QString::fromUtf8("Samodejni prikaz tabel"), tsParametri),
                           "cbPrikazTabelSam");
  cbPrikazTabelSamRecords =
      Named(new QCheckBox(QString::fromUtf8("Prikaz števila zapisov v tabeli"), tsParametri),
            "cbPrikazTabelSamRecords");
  cbPreveriPrenos = Named(new QCheckBox(QString::fromUtf8("Preveri prenesene zapise"), tsParametri),
                          "cbPreveriPrenos");
  cbKljuciIndeksi =
      Named(new QCheckBox(QString::fromUtf8("Ključi in indeksi"), tsParametri), "cbKljuciIndeksi");
  // The only option ticked at start; the other check boxes start unticked.
  cbKljuciIndeksi->setChecked(true);
  auto* layout = new QVBoxLayout(tsParametri);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(cbPrikazPodjetijSam);
  layout->addWidget(cbPrikazTabelSam);
  auto* indented = new QHBoxLayout;
  // The 20-pixel indent places the record-count option under the automatic table display option.
  indented->addSpacing(20);
  indented->addWidget(cbPrikazTabelSamRecords);
  layout->addLayout(indented);
  layout->addWidget(cbPreveriPrenos);
  layout->addWidget(cbKljuciIndeksi);
  layout->addStretch(1);
}

void TOsnovniF::BuildErrorPage() {
  mError = Named(new QPlainTextEdit(tsNapake), "mError");
  // The log is only appended to by the program; the operator reads, copies, saves and clears
  // it (the buttons below and the context menu).
  mError->setReadOnly(true);
  // With CustomContextMenu, Qt shows no built-in menu and only emits customContextMenuRequested,
  // so a menu appears only where something is connected to that signal.
  mError->setContextMenuPolicy(Qt::CustomContextMenu);
  bShraniNapake = PanelButton(tsNapake, "bShraniNapake", "Shrani &dnevnik ...",
                              "Shrani vsebino strani Napake v datoteko");
  bPocistiNapake =
      PanelButton(tsNapake, "bPocistiNapake", "Po&čisti dnevnik", "Počisti stran Napake");
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(4);
  buttons->addWidget(bShraniNapake);
  buttons->addWidget(bPocistiNapake);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(tsNapake);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  // The log takes all the page's height, and the buttons stay in one row beneath it.
  layout->addWidget(mError, 1);
  layout->addLayout(buttons);
}

}  // namespace selvane
