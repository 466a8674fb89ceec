#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

namespace selvane {

class TDataSet;

// The rows of a company table for the grid of the page "Podjetja": a copy of its records,
// read when the table is put in place and whenever Reload is called. Company tables hold a few
// dozen rows, so holding them all costs nothing and keeps the grid independent of where the
// table's cursor stands.
class TCompanyGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* dataSet);
  // Reads the records again; a closed or missing table shows nothing.
  void Reload();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  TDataSet* dataSet_ = nullptr;  // not owned: the window owns its company tables
  std::vector<std::string> columns_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace selvane
