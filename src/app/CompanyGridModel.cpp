#include "app/CompanyGridModel.h"

#include "dataset/DataSet.h"
#include "dataset/Field.h"

namespace selvane {

void TCompanyGridModel::SetDataSet(TDataSet* dataSet) {
  dataSet_ = dataSet;
  Reload();
}

void TCompanyGridModel::Reload() {
  beginResetModel();
  columns_.clear();
  rows_.clear();
  if (dataSet_ && dataSet_->Active()) {
    columns_ = dataSet_->FieldNames();
    dataSet_->DisableControls();
    dataSet_->First();
    while (!dataSet_->Eof()) {
      std::vector<std::string> row;
      for (int i = 0; i < dataSet_->FieldCount(); ++i)
        row.push_back(dataSet_->Fields(i).AsString());
      rows_.push_back(std::move(row));
      dataSet_->Next();
    }
    dataSet_->First();
    dataSet_->EnableControls();
  }
  endResetModel();
}

int TCompanyGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TCompanyGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TCompanyGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return QString::fromStdString(
      rows_.at(static_cast<std::size_t>(index.row())).at(static_cast<std::size_t>(index.column())));
}

QVariant TCompanyGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  return QString::fromStdString(columns_.at(static_cast<std::size_t>(section)));
}

}  // namespace selvane
