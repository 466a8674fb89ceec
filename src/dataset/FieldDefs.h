#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataset/FieldType.h"

namespace selvane {

class TDataSet;

// Description of one column: what opening reads from a table or result, and what creating a
// table writes.
class TFieldDef {
 public:
  TFieldDef(std::string name, TFieldType dataType, std::uint16_t size, bool required, int fieldNo)
      : name_(std::move(name)),
        dataType_(dataType),
        size_(size),
        required_(required),
        fieldNo_(fieldNo) {}

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType type) { dataType_ = type; }
  // Declared length of string and byte columns, decimals of BCD columns, 0 for fixed sizes.
  std::uint16_t Size() const { return size_; }
  void SetSize(std::uint16_t size) { size_ = size; }
  bool Required() const { return required_; }
  void SetRequired(bool required) { required_ = required; }
  // 1-based column number in the table or result; fields keep it to find their column.
  int FieldNo() const { return fieldNo_; }
  void SetFieldNo(int fieldNo) { fieldNo_ = fieldNo; }
  // Decimal digits of numeric columns where the source reports them.
  int Precision() const { return precision_; }
  void SetPrecision(int precision) { precision_ = precision; }

 private:
  std::string name_;
  TFieldType dataType_;
  std::uint16_t size_;
  bool required_;
  int fieldNo_;
  int precision_ = 0;
};

class TFieldDefs {
 public:
  // The owning data set, when there is one, must be closed for the list to change.
  explicit TFieldDefs(const TDataSet* dataSet = nullptr) : dataSet_(dataSet) {}
  TFieldDefs(const TFieldDefs&) = delete;
  TFieldDefs& operator=(const TFieldDefs&) = delete;

  // Appends a definition numbered Count() + 1.
  TFieldDef& Add(const std::string& name, TFieldType dataType, std::uint16_t size = 0,
                 bool required = false);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  TFieldDef& Items(int index);
  const TFieldDef& Items(int index) const;
  TFieldDef& operator[](int index) { return Items(index); }
  const TFieldDef& operator[](int index) const { return Items(index); }
  // Names compare without regard to case; -1 / nullptr when absent.
  int IndexOf(const std::string& name) const;
  const TFieldDef* Find(const std::string& name) const;

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  void CheckChangeable() const;

  const TDataSet* dataSet_;
  std::vector<std::unique_ptr<TFieldDef>> items_;
};

}  // namespace selvane
