#include "app/StatusGrid.h"

#include <QColor>
#include <QTimer>

#include "app/Numbers.h"
#include "core/Exception.h"
#include "core/UiSeams.h"
#include "dataset/Field.h"
#include "desktop/Table.h"
#include "transfer/common/StatusTable.h"

namespace selvane {
namespace {

constexpr int kTransferColumn = 1;

QString Count(std::int32_t value, const char* displayFormat) {
  // Only the grouped formats separate thousands.
  if (std::string_view(displayFormat).find(',') != std::string_view::npos)
    return GroupedCount(value);
  return PlainCount(value);
}

}  // namespace

TStatusGridModel::TStatusGridModel(TTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
  SetDataSet(&table_);
}

void TStatusGridModel::DataEvent(TDataEvent event, const TField*) {
  if (reloading_) return;
  switch (event) {
    case TDataEvent::deDataSetChange:
    case TDataEvent::deRecordChange:
    case TDataEvent::deUpdateState:
    case TDataEvent::deLayoutChange:
      ScheduleReload();
      break;
    default:
      break;
  }
}

void TStatusGridModel::ScheduleReload() {
  if (reloadScheduled_) return;
  reloadScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    reloadScheduled_ = false;
    RunHandler([this] { Reload(); });
  });
}

void TStatusGridModel::Reload() {
  // The table goes first when the window is torn down; a reload still queued then finds none.
  if (DataSet() == nullptr) return;
  if (table_.Active() && table_.State() != TDataSetState::dsBrowse) return;
  std::vector<Row> rows;
  if (table_.Active()) {
    reloading_ = true;
    // The table's key, not a bookmark, finds the current row again: a bookmark taken right
    // after a row was appended does not always lead back to it.
    const bool hadRow = !table_.IsEmpty();
    const std::string current =
        hadRow ? table_.FieldByName(kStatusTableNameField).AsString() : std::string();
    int currentIndex = -1;
    table_.DisableControls();
    try {
      for (table_.First(); !table_.Eof(); table_.Next()) {
        Row row;
        row.tableName = table_.FieldByName(kStatusTableNameField).AsString();
        row.transfer = table_.FieldByName(kStatusTransferField).AsString();
        row.no = table_.FieldByName(kStatusNoField).AsInteger();
        row.recordCount = table_.FieldByName(kStatusRecordCountField).AsInteger();
        row.recordTransfered = table_.FieldByName(kStatusRecordTransferedField).AsInteger();
        if (hadRow && currentIndex < 0 && row.tableName == current)
          currentIndex = static_cast<int>(rows.size());
        rows.push_back(std::move(row));
      }
      table_.First();
      if (currentIndex > 0) table_.MoveBy(currentIndex);
    } catch (...) {
      table_.EnableControls();
      reloading_ = false;
      throw;
    }
    table_.EnableControls();
    reloading_ = false;
  }
  // The same rows with other values (a tick, a count): the view keeps its current cell and
  // selection, so Space and Down go on from where the operator stands.
  if (rows.size() == rows_.size() && !rows_.empty()) {
    rows_ = std::move(rows);
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    return;
  }
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

void TStatusGridModel::SetRunTables(std::set<std::string> tables) {
  runTables_ = std::move(tables);
  if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

std::string TStatusGridModel::FieldNameOf(int column) const {
  return StatusColumns().at(static_cast<std::size_t>(column)).FieldName;
}

bool TStatusGridModel::CalcCellColors(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return false;
  const Row& r = rows_[static_cast<std::size_t>(row)];
  if (!runTables_.contains(r.tableName)) return false;
  return IsShortCountCell(FieldNameOf(column), r.transfer, r.recordCount, r.recordTransfered);
}

int TStatusGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TStatusGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(StatusColumns().size());
}

QVariant TStatusGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  const TStatusColumn& column = StatusColumns().at(static_cast<std::size_t>(index.column()));
  const std::string_view field = column.FieldName;
  switch (role) {
    case Qt::DisplayRole:
      if (column.CheckBox) return {};
      if (field == kStatusTableNameField) return QString::fromStdString(row.tableName);
      if (field == kStatusNoField) return Count(index.row() + 1, column.DisplayFormat);
      if (field == kStatusRecordCountField) return Count(row.recordCount, column.DisplayFormat);
      return Count(row.recordTransfered, column.DisplayFormat);
    case Qt::CheckStateRole:
      if (!column.CheckBox) return {};
      return row.transfer == kTransferYes ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      if (field == kStatusTableNameField) return int(Qt::AlignLeft | Qt::AlignVCenter);
      return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      if (CalcCellColors(index.row(), index.column())) return QColor(Qt::red);
      return {};
    case Qt::ForegroundRole:
      if (CalcCellColors(index.row(), index.column())) return QColor(Qt::white);
      return {};
    default:
      return {};
  }
}

QVariant TStatusGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole)
    return QString::fromUtf8(StatusColumns().at(static_cast<std::size_t>(section)).Label);
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags TStatusGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == kTransferColumn) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

bool TStatusGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || index.column() != kTransferColumn || !index.isValid() ||
      index.row() >= rowCount())
    return false;
  Row& row = rows_[static_cast<std::size_t>(index.row())];
  const std::string transfer =
      value.value<Qt::CheckState>() == Qt::Checked ? kTransferYes : kTransferNo;
  // Called by the view from the event loop, which no failure may reach.
  bool written = false;
  // The row is changed here and told below; the table's own change events would only read
  // every row again.
  reloading_ = true;
  RunHandler([&] {
    table_.First();
    if (index.row() > 0) table_.MoveBy(index.row());
    if (table_.FieldByName(kStatusTableNameField).AsString() != row.tableName)
      throw EDatabaseError("Record not found");
    table_.Edit();
    table_.FieldByName(kStatusTransferField).SetAsString(transfer);
    table_.Post();
    written = true;
  });
  reloading_ = false;
  if (!written) {
    if (table_.State() != TDataSetState::dsBrowse) table_.Cancel();
    return false;
  }
  row.transfer = transfer;
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
  return true;
}

}  // namespace selvane
