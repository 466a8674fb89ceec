#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/Variant.h"
#include "dataset/FieldType.h"
#include "dataset/Stream.h"

namespace selvane {

class TDataSet;

enum class TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

// One column of a data set's current record. The value lives in the data set's record
// buffer; a field only knows its column and how its type is stored and converted.
//
// Every field type has a native form, the bytes GetData and SetData exchange with the data
// set (DataSize() bytes):
//   ftString, ftFixedChar   UTF-8 text ending in a zero byte (at most Size characters)
//   ftSmallint / ftWord     int16 / uint16
//   ftBoolean               uint16, nonzero for true
//   ftInteger, ftAutoInc    int32
//   ftFloat, ftCurrency     double
//   ftBCD                   int64, the value * 10000
//   ftDate                  int32 day number, 0001-01-01 being day 1 (1899-12-30 is 693594)
//   ftTime                  int32 milliseconds since midnight
//   ftDateTime              double, day number * 86400000 + milliseconds since midnight
//   ftLargeint              int64
//   ftBytes                 Size bytes
//   ftVarBytes              uint16 length, then up to Size bytes
//   large objects           none: read and written through the data set's blob streams
class TField {
 public:
  virtual ~TField();
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  TDataSet& DataSet() const { return *dataSet_; }
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& name) { fieldName_ = name; }
  TFieldType DataType() const { return dataType_; }
  std::uint16_t Size() const { return size_; }
  void SetSize(std::uint16_t size) { size_ = size; }
  bool Required() const { return required_; }
  void SetRequired(bool required) { required_ = required; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  const std::string& DisplayLabel() const { return displayLabel_; }
  void SetDisplayLabel(const std::string& label) { displayLabel_ = label; }
  // What messages call the field: its label, or its name when the label is empty.
  const std::string& DisplayName() const;
  TFieldKind FieldKind() const { return fieldKind_; }
  void SetFieldKind(TFieldKind kind) { fieldKind_ = kind; }
  // 1-based column number in the data set's table or result.
  int FieldNo() const { return fieldNo_; }
  void SetFieldNo(int fieldNo) { fieldNo_ = fieldNo; }
  // Position in the data set's Fields, 0-based.
  int Index() const;
  // Decimal digits, where the column reports them.
  int Precision() const { return precision_; }
  void SetPrecision(int precision) { precision_ = precision; }

  // Bytes of the native form (see above); 0 for large objects.
  virtual int DataSize() const = 0;
  bool IsBlob() const { return IsBlobType(dataType_); }

  bool IsNull() const;
  // Native form of the current value; false when the field is null (buffer untouched then).
  // A null buffer only asks for the null state.
  bool GetData(void* buffer) const;
  // Stores a native value; nullptr makes the field null. Allowed in edit or insert state.
  void SetData(const void* buffer);

  std::string AsString() const { return GetAsString(); }
  void SetAsString(const std::string& value) { SetAsStringValue(value); }
  std::int32_t AsInteger() const { return GetAsInteger(); }
  void SetAsInteger(std::int32_t value) { SetAsIntegerValue(value); }
  std::int64_t AsLargeInt() const { return GetAsLargeInt(); }
  void SetAsLargeInt(std::int64_t value) { SetAsLargeIntValue(value); }
  double AsFloat() const { return GetAsFloat(); }
  void SetAsFloat(double value) { SetAsFloatValue(value); }
  Currency AsCurrency() const { return GetAsCurrency(); }
  void SetAsCurrency(Currency value) { SetAsCurrencyValue(value); }
  bool AsBoolean() const { return GetAsBoolean(); }
  void SetAsBoolean(bool value) { SetAsBooleanValue(value); }
  TDateTime AsDateTime() const { return GetAsDateTime(); }
  void SetAsDateTime(TDateTime value) { SetAsDateTimeValue(value); }
  // Null when the field is null. Writing null clears the field; a value that cannot be
  // converted to the field's type fails with "Invalid value for field '%s'".
  Variant AsVariant() const;
  void SetAsVariant(const Variant& value);
  virtual void Clear();

 protected:
  TField(TDataSet& dataSet, TFieldType dataType, std::uint16_t size);
  // The whole text where the current value is longer than the native form holds.
  std::optional<std::string> WholeText() const;

  virtual std::string GetAsString() const;
  virtual void SetAsStringValue(const std::string& value);
  virtual std::int32_t GetAsInteger() const;
  virtual void SetAsIntegerValue(std::int32_t value);
  virtual std::int64_t GetAsLargeInt() const;
  virtual void SetAsLargeIntValue(std::int64_t value);
  virtual double GetAsFloat() const;
  virtual void SetAsFloatValue(double value);
  virtual Currency GetAsCurrency() const;
  virtual void SetAsCurrencyValue(Currency value);
  virtual bool GetAsBoolean() const;
  virtual void SetAsBooleanValue(bool value);
  virtual TDateTime GetAsDateTime() const;
  virtual void SetAsDateTimeValue(TDateTime value);
  // The value as a variant; null when the field is null.
  virtual Variant GetAsVariantValue() const = 0;
  // Stores a non-null variant; throws EConvertError when it has no form of this type.
  virtual void SetVarValue(const Variant& value) = 0;

  // "Cannot access field '%s' as type %s".
  [[noreturn]] void AccessError(const char* typeName) const;

 private:
  friend class TDataSet;

  TDataSet* dataSet_;
  std::string fieldName_;
  TFieldType dataType_;
  std::uint16_t size_;
  bool required_ = false;
  bool readOnly_ = false;
  std::string displayLabel_;
  TFieldKind fieldKind_ = TFieldKind::fkData;
  int fieldNo_ = 0;
  int precision_ = 0;
};

// Whether a type code has a field class (and so becomes a field when a data set opens).
bool HasFieldClass(TFieldType type);
// Creates the field class of a type code for `dataSet`; nullptr for codes that have none
// (ftUnknown, ftCursor, ftWideString and the object types ftADT to ftDataSet).
std::unique_ptr<TField> CreateFieldOfType(TDataSet& dataSet, TFieldType type, std::uint16_t size);

}  // namespace selvane
