#pragma once

#include <cstdint>
#include <string>

#include "dataset/Field.h"

namespace selvane {

// Text of at most Size() characters; a longer text is cut at Size() characters.
class TStringField : public TField {
 public:
  TStringField(TDataSet& dataSet, std::uint16_t size, TFieldType type = ftString);
  // Room for Size() characters of up to four UTF-8 bytes each, and the terminating zero.
  int DataSize() const override;
  bool FixedChar() const { return DataType() == ftFixedChar; }

 protected:
  std::string GetAsString() const override;
  void SetAsStringValue(const std::string& value) override;
  std::int32_t GetAsInteger() const override;
  void SetAsIntegerValue(std::int32_t value) override;
  std::int64_t GetAsLargeInt() const override;
  void SetAsLargeIntValue(std::int64_t value) override;
  double GetAsFloat() const override;
  void SetAsFloatValue(double value) override;
  bool GetAsBoolean() const override;
  void SetAsBooleanValue(bool value) override;
  TDateTime GetAsDateTime() const override;
  void SetAsDateTimeValue(TDateTime value) override;
  Variant GetAsVariantValue() const override;
  void SetVarValue(const Variant& value) override;
};

// Base of the number fields.
class TNumericField : public TField {
 protected:
  using TField::TField;
};

// 32-bit signed integer; also the base of the 16-bit and auto-increment fields, which only
// narrow the allowed range.
class TIntegerField : public TNumericField {
 public:
  explicit TIntegerField(TDataSet& dataSet) : TIntegerField(dataSet, ftInteger) {}
  int DataSize() const override;
  std::int64_t MinRange() const;
  std::int64_t MaxRange() const;

 protected:
  TIntegerField(TDataSet& dataSet, TFieldType type);
  // "%s is not a valid value for field '%s'. The allowed range is %s to %s" when outside.
  void CheckRange(std::int64_t value) const;
  bool InRange(std::int64_t value) const;
  // Native form of an in-range value, and back.
  void StoreInteger(std::int64_t value);
  bool LoadInteger(std::int64_t& value) const;

  std::string GetAsString() const override;
  // Empty text makes the field null; anything but an integer fails with
  // "'%s' is not a valid integer value for field '%s'".
  void SetAsStringValue(const std::string& value) override;
  std::int32_t GetAsInteger() const override;
  void SetAsIntegerValue(std::int32_t value) override;
  std::int64_t GetAsLargeInt() const override;
  void SetAsLargeIntValue(std::int64_t value) override;
  double GetAsFloat() const override;
  void SetAsFloatValue(double value) override;
  Currency GetAsCurrency() const override;
  void SetAsCurrencyValue(Currency value) override;
  Variant GetAsVariantValue() const override;
  void SetVarValue(const Variant& value) override;
};

class TSmallintField : public TIntegerField {
 public:
  explicit TSmallintField(TDataSet& dataSet) : TIntegerField(dataSet, ftSmallint) {}
};

class TWordField : public TIntegerField {
 public:
  explicit TWordField(TDataSet& dataSet) : TIntegerField(dataSet, ftWord) {}
};

class TAutoIncField : public TIntegerField {
 public:
  explicit TAutoIncField(TDataSet& dataSet) : TIntegerField(dataSet, ftAutoInc) {}
};

class TLargeintField : public TNumericField {
 public:
  explicit TLargeintField(TDataSet& dataSet) : TNumericField(dataSet, ftLargeint, 0) {}
  int DataSize() const override { return 8; }

 protected:
  std::string GetAsString() const override;
  void SetAsStringValue(const std::string& value) override;
  std::int32_t GetAsInteger() const override;
  void SetAsIntegerValue(std::int32_t value) override;
  std::int64_t GetAsLargeInt() const override;
  void SetAsLargeIntValue(std::int64_t value) override;
  double GetAsFloat() const override;
  void SetAsFloatValue(double value) override;
  Currency GetAsCurrency() const override;
  void SetAsCurrencyValue(Currency value) override;
  Variant GetAsVariantValue() const override;
  void SetVarValue(const Variant& value) override;
};

// 64-bit floating point; the currency field is the same value shown as money.
class TFloatField : public TNumericField {
 public:
  explicit TFloatField(TDataSet& dataSet) : TFloatField(dataSet, ftFloat) {}
  int DataSize() const override { return 8; }

 protected:
  TFloatField(TDataSet& dataSet, TFieldType type) : TNumericField(dataSet, type, 0) {}

  std::string GetAsString() const override;
  // Empty text makes the field null; anything but a number fails with
  // "'%s' is not a valid floating point value for field '%s'".
  void SetAsStringValue(const std::string& value) override;
  std::int32_t GetAsInteger() const override;
  void SetAsIntegerValue(std::int32_t value) override;
  std::int64_t GetAsLargeInt() const override;
  void SetAsLargeIntValue(std::int64_t value) override;
  double GetAsFloat() const override;
  void SetAsFloatValue(double value) override;
  Currency GetAsCurrency() const override;
  void SetAsCurrencyValue(Currency value) override;
  Variant GetAsVariantValue() const override;
  void SetVarValue(const Variant& value) override;
};

class TCurrencyField : public TFloatField {
 public:
  explicit TCurrencyField(TDataSet& dataSet) : TFloatField(dataSet, ftCurrency) {}
};

// Decimal number kept to four decimal places; Size() is the number of decimals declared.
class TBCDField : public TNumericField {
 public:
  TBCDField(TDataSet& dataSet, std::uint16_t size) : TNumericField(dataSet, ftBCD, size) {}
  int DataSize() const override { return 8; }

 protected:
  std::string GetAsString() const override;
  void SetAsStringValue(const std::string& value) override;
  std::int32_t GetAsInteger() const override;
  void SetAsIntegerValue(std::int32_t value) override;
  std::int64_t GetAsLargeInt() const override;
  void SetAsLargeIntValue(std::int64_t value) override;
  double GetAsFloat() const override;
  void SetAsFloatValue(double value) override;
  Currency GetAsCurrency() const override;
  void SetAsCurrencyValue(Currency value) override;
  Variant GetAsVariantValue() const override;
  void SetVarValue(const Variant& value) override;
};

// Texts "True" and "False"; writing also takes T/F, 1/0 and Yes/No in any case.
class TBooleanField : public TField {
 public:
  explicit TBooleanField(TDataSet& dataSet) : TField(dataSet, ftBoolean, 0) {}
  int DataSize() const override { return 2; }

 protected:
  std::string GetAsString() const override;
  void SetAsStringValue(const std::string& value) override;
  bool GetAsBoolean() const override;
  void SetAsBooleanValue(bool value) override;
  std::int32_t GetAsInteger() const override;
  void SetAsIntegerValue(std::int32_t value) override;
  Variant GetAsVariantValue() const override;
  void SetVarValue(const Variant& value) override;
};

// Date and time; the date field keeps only the date part of what it is given, the time
// field only the time of day. Null reads as 0, which is 1899-12-30 00:00.
class TDateTimeField : public TField {
 public:
  explicit TDateTimeField(TDataSet& dataSet) : TDateTimeField(dataSet, ftDateTime) {}
  int DataSize() const override;

 protected:
  TDateTimeField(TDataSet& dataSet, TFieldType type) : TField(dataSet, type, 0) {}

  std::string GetAsString() const override;
  // Empty text makes the field null; "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" or
  // "HH:MM[:SS[.fff]]" otherwise.
  void SetAsStringValue(const std::string& value) override;
  double GetAsFloat() const override;
  void SetAsFloatValue(double value) override;
  TDateTime GetAsDateTime() const override;
  void SetAsDateTimeValue(TDateTime value) override;
  Variant GetAsVariantValue() const override;
  void SetVarValue(const Variant& value) override;
};

class TDateField : public TDateTimeField {
 public:
  explicit TDateField(TDataSet& dataSet) : TDateTimeField(dataSet, ftDate) {}
};

class TTimeField : public TDateTimeField {
 public:
  explicit TTimeField(TDataSet& dataSet) : TDateTimeField(dataSet, ftTime) {}
};

// Bytes held in the record; AsString gives and takes them unchanged.
class TBinaryField : public TField {
 public:
  Bytes AsBytes() const;
  void SetAsBytes(const Bytes& value);

 protected:
  using TField::TField;
  std::string GetAsString() const override;
  void SetAsStringValue(const std::string& value) override;
  Variant GetAsVariantValue() const override;
  void SetVarValue(const Variant& value) override;
};

// Exactly Size() bytes: a shorter value is padded with zeros, a longer one cut.
class TBytesField : public TBinaryField {
 public:
  TBytesField(TDataSet& dataSet, std::uint16_t size) : TBinaryField(dataSet, ftBytes, size) {}
  int DataSize() const override { return Size(); }
};

// Up to Size() bytes; a longer value is cut.
class TVarBytesField : public TBinaryField {
 public:
  TVarBytesField(TDataSet& dataSet, std::uint16_t size) : TBinaryField(dataSet, ftVarBytes, size) {}
  int DataSize() const override { return Size() + 2; }
};

// Large object, read and written through the data set's blob streams. Text large objects
// (ftMemo, ftFmtMemo) give and take their variant as a string, the others as bytes.
class TBlobField : public TField {
 public:
  TBlobField(TDataSet& dataSet, std::uint16_t size, TFieldType type = ftBlob);
  int DataSize() const override { return 0; }

  // Length of the value in bytes; 0 when null.
  std::int64_t BlobSize() const;
  Bytes AsBytes() const;
  void SetAsBytes(const Bytes& value);
  void LoadFromStream(TStream& source);
  void SaveToStream(TStream& target) const;
  // Makes the field null; an empty value is written with SetAsBytes({}) instead.
  void Clear() override;

 protected:
  std::string GetAsString() const override;
  // The text becomes the whole content; an empty text writes nothing into the emptied value.
  void SetAsStringValue(const std::string& value) override;
  Variant GetAsVariantValue() const override;
  void SetVarValue(const Variant& value) override;
  // Replaces the content with `size` bytes; 0 bytes is an empty value, not null.
  void WriteContent(const void* data, std::size_t size);
};

class TMemoField : public TBlobField {
 public:
  TMemoField(TDataSet& dataSet, std::uint16_t size) : TBlobField(dataSet, size, ftMemo) {}
};

class TGraphicField : public TBlobField {
 public:
  TGraphicField(TDataSet& dataSet, std::uint16_t size) : TBlobField(dataSet, size, ftGraphic) {}
};

}  // namespace selvane
