// The window's status table: made at start, emptied and filled from the source side whenever
// its database name changes, shown on the page "Tabele" with its navigator.

#include <algorithm>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "app/Controls.h"
#include "app/Osnovni.h"
#include "app/ProgramSettings.h"
#include "app/StatusGrid.h"
#include "desktop/Table.h"
#include "transfer/common/StatusTable.h"
#include "transfer/ends/SourceEnd.h"
#include "transfer/ends/TableList.h"
#include "transfer/ends/TransferEnds.h"
#include "transfer/ends/TransferObjects.h"

namespace selvane {
namespace {

// The navigator's moves, in the order of its buttons.
constexpr int kPage = 10;
constexpr int kMoves[TDBNavigator::ButtonCount] = {-1'000'000'000, -kPage,       -1, 1,
                                                   kPage,          1'000'000'000};

}  // namespace

void TOsnovniF::SetUpStatusGrid() {
  statusGrid_ = new TStatusGridModel(*tTabele, this);
  wwDBGrid1->setModel(statusGrid_);
  wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  wwDBGrid1->verticalHeader()->hide();
  wwDBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The name takes the room the window gains; every other column is as wide as its caption
  // or its widest value, whichever is wider, so no caption is cut ("Prenos" over its boxes).
  const auto& columns = StatusColumns();
  for (std::size_t i = 0; i < columns.size(); ++i)
    wwDBGrid1->horizontalHeader()->setSectionResizeMode(
        static_cast<int>(i), std::string_view(columns[i].FieldName) == kStatusTableNameField
                                 ? QHeaderView::Stretch
                                 : QHeaderView::ResizeToContents);
  for (int b = 0; b < TDBNavigator::ButtonCount; ++b) {
    QToolButton* button = DBNavigator1->Button(b);
    button->setEnabled(true);
    const int move = kMoves[b];
    QObject::connect(button, &QToolButton::clicked, this, [this, move] {
      const int rows = statusGrid_->rowCount();
      if (rows == 0) return;
      const int current = wwDBGrid1->currentIndex().isValid() ? wwDBGrid1->currentIndex().row() : 0;
      const long long target =
          std::clamp<long long>(static_cast<long long>(current) + move, 0, rows - 1);
      wwDBGrid1->setCurrentIndex(statusGrid_->index(static_cast<int>(target), 0));
    });
  }
  // A listing left for later ("Samodejni prikaz tabel" unticked) is done when the operator
  // opens the page that shows it.
  QObject::connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
    if (!listingPending_ || PageControl1->currentWidget() != tsTabele || running_) return;
    RunHandler([this] {
      ListSourceTables();
      PageControl1->setCurrentWidget(tsTabele);
    });
  });
}

// The listings always open by the chosen name, as every caller asks.
void TOsnovniF::DatabaseNameChanged([[maybe_unused]] bool openByName) {
  // The run owns the status table and both ends until it ends.
  if (running_) return;
  // A new choice: what the bars and the colours said was about the run before it.
  ResetProgress();
  // A name chosen on the destination side changes nothing until the run binds it.
  if (!IsSourceSide(EditedSide)) return;
  listingPending_ = false;
  statusGrid_->SetRunTables({});
  PrepareStatusTable(*tTabele, *qLevo);
  BindEditedSideAsSource();
  statusGrid_->Reload();
  if (CurrentNameList->currentText().isEmpty()) return;
  // "Samodejni prikaz tabel" unticked: the tables are listed when the page "Tabele" opens.
  if (!cbPrikazTabelSam->isChecked()) {
    listingPending_ = true;
    return;
  }
  ListSourceTables();
}

namespace {

TTableListHooks ListingHooks(TOsnovniF& w) {
  TTableListHooks hooks;
  hooks.ShowTablesPage = [&w] { w.PageControl1->setCurrentWidget(w.tsTabele); };
  hooks.Repaint = [&w] {
    w.StatusGrid().Reload();
    w.PageControl1->repaint();
  };
  hooks.ShowSettingsPage = [&w] { w.PageControl1->setCurrentWidget(w.tsNastavitve); };
  hooks.NotListed = [&w](const std::string& table, const std::string& cause) {
    w.ErrorLog.Append(NotListedLine(table, cause));
  };
  return hooks;
}

}  // namespace

void TOsnovniF::ListSourceTables() {
  listingPending_ = false;
  // The window's own objects, without the run's hold on the error log's pane.
  TTransferObjects objects{*tLevo,       *oedsLevo,  *tDesno,  *oedsDesno, *qLevo,
                           *oehstmtLevo, *oeCatalog, *tTabele, ErrorLog};
  // The source side only: the destination may not be chosen yet.
  TTransferEnds ends;
  ends.SourceKind = CurrentKind;
  ends.SourceName = CurrentNameList->currentText().toStdString();
  ends.SourceDatabase = SourceDatabase;
  ends.SourceConnection = SourceConnection;
  const std::unique_ptr<TSourceEnd> source = MakeSourceEnd(ends, objects);
  const TListingLogin login{InterBasePassword(),
                            [this](THdbc& connection) { return ShowLoginDialog(connection); }};
  const TListingObjects listing{*tTabele, SourceQuery, SourceStatement, oeCatalog};
  if (cbPrikazTabelSamRecords->isChecked()) {
    OpenAndListTables(*source, login, listing, ListingHooks(*this));
  } else {
    // Without counts: the names only, once the source is open.
    if (!source->OpenForListing(login)) return;
    source->ListTables(listing, false, ListingHooks(*this));
  }
  statusGrid_->Reload();
}

void TOsnovniF::bSelectAllClick(QPushButton* sender) {
  if (running_) return;
  SetTransferAll(*tTabele, *qLevo, sender->objectName() == QStringLiteral("bSelectAll"));
  statusGrid_->Reload();
}

}  // namespace selvane
