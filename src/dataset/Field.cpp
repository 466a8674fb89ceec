#include "dataset/Field.h"

#include "core/Exception.h"
#include "dataset/DataSet.h"
#include "dataset/Fields.h"
#include "dataset/Messages.h"

namespace selvane {

TField::TField(TDataSet& dataSet, TFieldType dataType, std::uint16_t size)
    : dataSet_(&dataSet), dataType_(dataType), size_(size) {}

TField::~TField() = default;

const std::string& TField::DisplayName() const {
  return displayLabel_.empty() ? fieldName_ : displayLabel_;
}

int TField::Index() const {
  for (int i = 0; i < dataSet_->FieldCount(); ++i)
    if (&dataSet_->Fields(i) == this) return i;
  return -1;
}

bool TField::IsNull() const { return !dataSet_->ReadField(*this, nullptr); }

bool TField::GetData(void* buffer) const { return dataSet_->ReadField(*this, buffer); }

std::optional<std::string> TField::WholeText() const { return dataSet_->ReadFieldWholeText(*this); }

void TField::SetData(const void* buffer) { dataSet_->WriteField(*this, buffer); }

Variant TField::AsVariant() const { return GetAsVariantValue(); }

void TField::SetAsVariant(const Variant& value) {
  if (value.IsNull()) {
    Clear();
    return;
  }
  try {
    SetVarValue(value);
  } catch (const EConvertError&) {
    throw EDatabaseError(Format(msg::kFieldValueError, {DisplayName()}));
  }
}

void TField::Clear() { SetData(nullptr); }

void TField::AccessError(const char* typeName) const {
  throw EDatabaseError(Format(msg::kFieldAccessError, {DisplayName(), typeName}));
}

std::string TField::GetAsString() const { AccessError("String"); }
void TField::SetAsStringValue(const std::string&) { AccessError("String"); }
std::int32_t TField::GetAsInteger() const { AccessError("Integer"); }
void TField::SetAsIntegerValue(std::int32_t) { AccessError("Integer"); }
std::int64_t TField::GetAsLargeInt() const { AccessError("Largeint"); }
void TField::SetAsLargeIntValue(std::int64_t) { AccessError("Largeint"); }
double TField::GetAsFloat() const { AccessError("Float"); }
void TField::SetAsFloatValue(double) { AccessError("Float"); }
Currency TField::GetAsCurrency() const { AccessError("Currency"); }
void TField::SetAsCurrencyValue(Currency) { AccessError("Currency"); }
bool TField::GetAsBoolean() const { AccessError("Boolean"); }
void TField::SetAsBooleanValue(bool) { AccessError("Boolean"); }
TDateTime TField::GetAsDateTime() const { AccessError("DateTime"); }
void TField::SetAsDateTimeValue(TDateTime) { AccessError("DateTime"); }

bool HasFieldClass(TFieldType type) {
  switch (type) {
    case ftUnknown:
    case ftCursor:
    case ftWideString:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet:
      return false;
    default:
      return type <= ftDataSet;
  }
}

std::unique_ptr<TField> CreateFieldOfType(TDataSet& dataSet, TFieldType type, std::uint16_t size) {
  switch (type) {
    case ftString:
    case ftFixedChar:
      return std::make_unique<TStringField>(dataSet, size, type);
    case ftSmallint:
      return std::make_unique<TSmallintField>(dataSet);
    case ftInteger:
      return std::make_unique<TIntegerField>(dataSet);
    case ftWord:
      return std::make_unique<TWordField>(dataSet);
    case ftBoolean:
      return std::make_unique<TBooleanField>(dataSet);
    case ftFloat:
      return std::make_unique<TFloatField>(dataSet);
    case ftCurrency:
      return std::make_unique<TCurrencyField>(dataSet);
    case ftBCD:
      return std::make_unique<TBCDField>(dataSet, size);
    case ftDate:
      return std::make_unique<TDateField>(dataSet);
    case ftTime:
      return std::make_unique<TTimeField>(dataSet);
    case ftDateTime:
      return std::make_unique<TDateTimeField>(dataSet);
    case ftBytes:
      return std::make_unique<TBytesField>(dataSet, size);
    case ftVarBytes:
      return std::make_unique<TVarBytesField>(dataSet, size);
    case ftAutoInc:
      return std::make_unique<TAutoIncField>(dataSet);
    case ftMemo:
      return std::make_unique<TMemoField>(dataSet, size);
    case ftGraphic:
      return std::make_unique<TGraphicField>(dataSet, size);
    case ftBlob:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
      return std::make_unique<TBlobField>(dataSet, size, type);
    case ftLargeint:
      return std::make_unique<TLargeintField>(dataSet);
    default:
      return nullptr;
  }
}

}  // namespace selvane
