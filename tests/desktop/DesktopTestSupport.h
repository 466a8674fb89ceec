#pragma once

// Helpers of the desktop engine tests.

#include <functional>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/Variant.h"
#include "dataset/DataSet.h"

namespace selvane::desktoptest {

// The message of the EDatabaseError `f` raises, or "(no failure)".
inline std::string Failure(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return "(no failure)";
}

// Every record of an open data set from the first on, one variant per field.
inline std::vector<std::vector<Variant>> Records(TDataSet& dataSet) {
  std::vector<std::vector<Variant>> out;
  dataSet.First();
  while (!dataSet.Eof()) {
    std::vector<Variant> row;
    for (int i = 0; i < dataSet.FieldCount(); ++i) row.push_back(dataSet.Fields(i).AsVariant());
    out.push_back(std::move(row));
    dataSet.Next();
  }
  return out;
}

// The values of one field over every record.
inline std::vector<std::string> Column(TDataSet& dataSet, const std::string& field) {
  std::vector<std::string> out;
  dataSet.First();
  while (!dataSet.Eof()) {
    out.push_back(dataSet.FieldByName(field).AsString());
    dataSet.Next();
  }
  return out;
}

}  // namespace selvane::desktoptest
