#pragma once

// The parameters of an ODBC data set: their values, the buffers the statement is bound to,
// and what the driver told about each of them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Variant.h"
#include "dataset/FieldType.h"
#include "dataset/Stream.h"
#include "odbc/ParamValue.h"

namespace selvane {

class TCustomOEDataSet;

enum TParamType : std::uint8_t { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TOEParam {
 public:
  TOEParam(std::string name, TParamType paramType, TFieldType dataType)
      : name_(std::move(name)), paramType_(paramType), dataType_(dataType) {}

  const std::string& Name() const { return name_; }
  TParamType ParamType() const { return paramType_; }
  void SetParamType(TParamType type) { paramType_ = type; }
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType type) { dataType_ = type; }
  const Variant& Value() const { return value_; }
  // A typed value: a parameter without a type takes the type of its first value.
  void SetValue(const Variant& value);
  bool IsNull() const { return value_.IsNull(); }
  void Clear() { value_ = Variant::Null(); }
  bool Bound() const { return bound_; }
  void SetBound(bool bound) { bound_ = bound; }

  std::string AsString() const { return value_.ToString(); }
  void SetAsString(const std::string& v) { SetTyped(ftString, Variant::FromString(v)); }
  std::int32_t AsInteger() const { return static_cast<std::int32_t>(value_.ToInt64()); }
  void SetAsInteger(std::int32_t v) { SetTyped(ftInteger, Variant::FromInteger(v)); }
  double AsFloat() const { return value_.ToDouble(); }
  void SetAsFloat(double v) { SetTyped(ftFloat, Variant::FromFloat(v)); }
  TDateTime AsDateTime() const { return value_.ToDateTime(); }
  void SetAsDateTime(TDateTime v) { SetTyped(ftDateTime, Variant::FromDateTime(v)); }

 private:
  void SetTyped(TFieldType type, const Variant& value);

  std::string name_;
  TParamType paramType_;
  TFieldType dataType_;
  Variant value_;
  bool bound_ = false;
};

// What a parameter is bound through: its value in the form the driver reads, kept in place
// from binding until the statement has run.
struct TOEParamRec {
  std::string name;
  TFieldType dataType = ftUnknown;
  TParamValue value;
  int index = 0;
};

// What the driver reported about a parameter.
struct TOEParamDesc {
  std::string name;
  bool required = false;
  TFieldType dataType = ftUnknown;
  std::int16_t decimalDigits = 0;
  std::int32_t size = 0;
  int index = 0;
};

class TOEParams {
 public:
  explicit TOEParams(TCustomOEDataSet& dataSet) : dataSet_(&dataSet) {}
  TOEParams(const TOEParams&) = delete;
  TOEParams& operator=(const TOEParams&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  TOEParam& Items(int index) const { return *items_.at(static_cast<std::size_t>(index)); }
  TOEParam& operator[](int index) const { return Items(index); }
  TOEParam& CreateParam(TFieldType dataType, const std::string& name, TParamType paramType);
  // Names compare after trimming, without regard to case.
  TOEParam* FindParam(const std::string& name) const;
  // Raises "Parameter '<name>' not found" when absent.
  TOEParam& ParamByName(const std::string& name) const;
  void Clear();
  // The values of `other`'s parameters into the same-named ones here.
  void AssignValues(const TOEParams& other);

  std::vector<std::unique_ptr<TOEParamRec>>& Records() { return records_; }
  TOEParamRec* FindRecord(const std::string& name) const;
  void ClearRecords() { records_.clear(); }
  std::vector<TOEParamDesc>& Descriptions() { return descriptions_; }
  const TOEParamDesc* FindDescription(const std::string& name) const;

  // The older stored form: a version, then per parameter its name, types, value, bound and
  // null flags. Reading it replaces the parameters.
  struct TStoredParam {
    std::string name;
    int paramType = 0;
    int dataType = 0;
    Variant value;
    bool bound = false;
    bool isNull = false;
  };
  void ReadStored(const std::string& version, const std::vector<TStoredParam>& params);

  TCustomOEDataSet& DataSet() const { return *dataSet_; }

 private:
  TCustomOEDataSet* dataSet_;
  std::vector<std::unique_ptr<TOEParam>> items_;
  std::vector<std::unique_ptr<TOEParamRec>> records_;
  std::vector<TOEParamDesc> descriptions_;
};

}  // namespace selvane
