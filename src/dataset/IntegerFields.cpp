#include <cmath>
#include <cstring>
#include <limits>

#include "core/Exception.h"
#include "core/Text.h"
#include "dataset/Fields.h"
#include "dataset/Messages.h"

namespace selvane {
namespace {

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Rounds half to even, as the variant conversions do; nullopt when it does not fit 64 bits.
std::optional<std::int64_t> RoundToInt64(double value) {
  if (!std::isfinite(value) || value < -9.2233720368547758e18 || value >= 9.2233720368547758e18)
    return std::nullopt;
  return static_cast<std::int64_t>(std::nearbyint(value));
}

}  // namespace

// ---------------------------------------------------------------- 16 and 32-bit integers

TIntegerField::TIntegerField(TDataSet& dataSet, TFieldType type)
    : TNumericField(dataSet, type, 0) {}

int TIntegerField::DataSize() const {
  return DataType() == ftSmallint || DataType() == ftWord ? 2 : 4;
}

std::int64_t TIntegerField::MinRange() const {
  switch (DataType()) {
    case ftSmallint:
      return std::numeric_limits<std::int16_t>::min();
    case ftWord:
      return 0;
    default:
      return kInt32Min;
  }
}

std::int64_t TIntegerField::MaxRange() const {
  switch (DataType()) {
    case ftSmallint:
      return std::numeric_limits<std::int16_t>::max();
    case ftWord:
      return std::numeric_limits<std::uint16_t>::max();
    default:
      return kInt32Max;
  }
}

bool TIntegerField::InRange(std::int64_t value) const {
  return value >= MinRange() && value <= MaxRange();
}

void TIntegerField::CheckRange(std::int64_t value) const {
  if (!InRange(value))
    throw EDatabaseError(
        Format(msg::kFieldRangeError, {std::to_string(value), DisplayName(),
                                       std::to_string(MinRange()), std::to_string(MaxRange())}));
}

void TIntegerField::StoreInteger(std::int64_t value) {
  CheckRange(value);
  switch (DataType()) {
    case ftSmallint: {
      const auto v = static_cast<std::int16_t>(value);
      SetData(&v);
      break;
    }
    case ftWord: {
      const auto v = static_cast<std::uint16_t>(value);
      SetData(&v);
      break;
    }
    default: {
      const auto v = static_cast<std::int32_t>(value);
      SetData(&v);
      break;
    }
  }
}

bool TIntegerField::LoadInteger(std::int64_t& value) const {
  switch (DataType()) {
    case ftSmallint: {
      std::int16_t v = 0;
      if (!GetData(&v)) return false;
      value = v;
      return true;
    }
    case ftWord: {
      std::uint16_t v = 0;
      if (!GetData(&v)) return false;
      value = v;
      return true;
    }
    default: {
      std::int32_t v = 0;
      if (!GetData(&v)) return false;
      value = v;
      return true;
    }
  }
}

std::string TIntegerField::GetAsString() const {
  std::int64_t v = 0;
  return LoadInteger(v) ? std::to_string(v) : std::string();
}

void TIntegerField::SetAsStringValue(const std::string& value) {
  const std::string text = Trim(value);
  if (text.empty()) {
    Clear();
    return;
  }
  const auto v = ParseInt64(text);
  if (!v || *v < kInt32Min || *v > kInt32Max)
    throw EDatabaseError(Format(msg::kInvalidIntegerValue, {value, DisplayName()}));
  StoreInteger(*v);
}

std::int32_t TIntegerField::GetAsInteger() const {
  std::int64_t v = 0;
  return LoadInteger(v) ? static_cast<std::int32_t>(v) : 0;
}

void TIntegerField::SetAsIntegerValue(std::int32_t value) { StoreInteger(value); }

std::int64_t TIntegerField::GetAsLargeInt() const {
  std::int64_t v = 0;
  return LoadInteger(v) ? v : 0;
}

void TIntegerField::SetAsLargeIntValue(std::int64_t value) { StoreInteger(value); }

double TIntegerField::GetAsFloat() const { return static_cast<double>(GetAsLargeInt()); }

void TIntegerField::SetAsFloatValue(double value) {
  const auto v = RoundToInt64(value);
  if (!v)
    throw EDatabaseError(
        Format(msg::kFieldRangeError, {FloatToText(value), DisplayName(),
                                       std::to_string(MinRange()), std::to_string(MaxRange())}));
  StoreInteger(*v);
}

Currency TIntegerField::GetAsCurrency() const { return Currency{GetAsLargeInt() * 10000}; }

void TIntegerField::SetAsCurrencyValue(Currency value) { SetAsFloatValue(value.ToDouble()); }

Variant TIntegerField::GetAsVariantValue() const {
  std::int64_t v = 0;
  return LoadInteger(v) ? Variant::FromInteger(v) : Variant::Null();
}

void TIntegerField::SetVarValue(const Variant& value) {
  const std::int64_t v = value.ToInt64();
  if (!InRange(v)) throw EConvertError("value out of range");
  StoreInteger(v);
}

// ---------------------------------------------------------------- 64-bit integers

std::string TLargeintField::GetAsString() const {
  std::int64_t v = 0;
  return GetData(&v) ? std::to_string(v) : std::string();
}

void TLargeintField::SetAsStringValue(const std::string& value) {
  const std::string text = Trim(value);
  if (text.empty()) {
    Clear();
    return;
  }
  const auto v = ParseInt64(text);
  if (!v) throw EDatabaseError(Format(msg::kInvalidIntegerValue, {value, DisplayName()}));
  SetData(&*v);
}

std::int32_t TLargeintField::GetAsInteger() const {
  const std::int64_t v = GetAsLargeInt();
  if (v < kInt32Min || v > kInt32Max)
    throw EConvertError(Format("Value %s of field '%s' does not fit a 32-bit integer",
                               {std::to_string(v), DisplayName()}));
  return static_cast<std::int32_t>(v);
}

void TLargeintField::SetAsIntegerValue(std::int32_t value) { SetAsLargeInt(value); }

std::int64_t TLargeintField::GetAsLargeInt() const {
  std::int64_t v = 0;
  return GetData(&v) ? v : 0;
}

void TLargeintField::SetAsLargeIntValue(std::int64_t value) { SetData(&value); }

double TLargeintField::GetAsFloat() const { return static_cast<double>(GetAsLargeInt()); }

void TLargeintField::SetAsFloatValue(double value) {
  const auto v = RoundToInt64(value);
  if (!v)
    throw EDatabaseError(
        Format(msg::kFieldRangeError, {FloatToText(value), DisplayName(),
                                       std::to_string(std::numeric_limits<std::int64_t>::min()),
                                       std::to_string(std::numeric_limits<std::int64_t>::max())}));
  SetData(&*v);
}

// Exact both ways: a double would round integers beyond 2^53 and the ties of half units.
Currency TLargeintField::GetAsCurrency() const {
  return Variant::FromInteger(GetAsLargeInt()).ToCurrency();
}

void TLargeintField::SetAsCurrencyValue(Currency value) {
  SetAsLargeInt(Variant::FromCurrency(value).ToInt64());
}

Variant TLargeintField::GetAsVariantValue() const {
  std::int64_t v = 0;
  return GetData(&v) ? Variant::FromInteger(v) : Variant::Null();
}

void TLargeintField::SetVarValue(const Variant& value) {
  const std::int64_t v = value.ToInt64();
  SetData(&v);
}

}  // namespace selvane
