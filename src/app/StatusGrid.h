#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "dataset/DataSet.h"

namespace selvane {

class TTable;

// The status table as the grid on the page "Tabele" shows it: the columns of StatusColumns(),
// the tick as a check box that writes "T" or "F" into the row, and the short counts in red.
//
// "Zap" is the row's position in the grid, counted from 1.
//
// The rows are a copy, read again after the table changes. Changes come in while the table is
// being walked (a listing appends, a run writes counts), so the copy is read only once control
// is back in the event loop or when Reload is called between two rows, and reading it never
// moves the table off its current record.
class TStatusGridModel : public QAbstractTableModel, private TDataLink {
  Q_OBJECT

 public:
  TStatusGridModel(TTable& table, QObject* parent);

  // Reads the rows now. Does nothing while a row is being edited or appended.
  void Reload();

  // The tables the last run walked. Only their rows are coloured: before a run there is
  // nothing to compare the source's counts with.
  void SetRunTables(std::set<std::string> tables);

  // The colours of one cell: white on red when IsShortCountCell for a row of the last run,
  // else the grid's own.
  bool CalcCellColors(int row, int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 private:
  struct Row {
    std::string tableName;
    std::string transfer;
    std::int32_t no = 0;
    std::int32_t recordCount = 0;
    std::int32_t recordTransfered = 0;
  };

  void DataEvent(TDataEvent event, const TField* field) override;
  void ScheduleReload();
  std::string FieldNameOf(int column) const;

  TTable& table_;
  std::vector<Row> rows_;
  std::set<std::string> runTables_;
  bool reloading_ = false;
  bool reloadScheduled_ = false;
};

}  // namespace selvane
