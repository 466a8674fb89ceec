// Floating point, currency, BCD and Boolean fields.
#include <cmath>
#include <limits>

#include "core/Exception.h"
#include "core/Text.h"
#include "dataset/Fields.h"
#include "dataset/Messages.h"

namespace selvane {
namespace {

std::int32_t DoubleToInt32(double value, const TField& field) {
  const double r = std::nearbyint(value);
  if (!std::isfinite(r) || r < std::numeric_limits<std::int32_t>::min() ||
      r > std::numeric_limits<std::int32_t>::max())
    throw EConvertError(Format("Value %s of field '%s' does not fit a 32-bit integer",
                               {FloatToText(value), field.DisplayName()}));
  return static_cast<std::int32_t>(r);
}

std::int64_t DoubleToInt64(double value, const TField& field) {
  if (!std::isfinite(value) || value < -9.2233720368547758e18 || value >= 9.2233720368547758e18)
    throw EConvertError(Format("Value %s of field '%s' does not fit a 64-bit integer",
                               {FloatToText(value), field.DisplayName()}));
  return static_cast<std::int64_t>(std::nearbyint(value));
}

}  // namespace

// ---------------------------------------------------------------- floating point

std::string TFloatField::GetAsString() const {
  double v = 0;
  return GetData(&v) ? FloatToText(v) : std::string();
}

void TFloatField::SetAsStringValue(const std::string& value) {
  const std::string text = Trim(value);
  if (text.empty()) {
    Clear();
    return;
  }
  const auto v = ParseDouble(text);
  if (!v) throw EDatabaseError(Format(msg::kInvalidFloatValue, {value, DisplayName()}));
  SetData(&*v);
}

std::int32_t TFloatField::GetAsInteger() const { return DoubleToInt32(GetAsFloat(), *this); }
void TFloatField::SetAsIntegerValue(std::int32_t value) { SetAsFloat(value); }
std::int64_t TFloatField::GetAsLargeInt() const { return DoubleToInt64(GetAsFloat(), *this); }
void TFloatField::SetAsLargeIntValue(std::int64_t value) { SetAsFloat(static_cast<double>(value)); }

double TFloatField::GetAsFloat() const {
  double v = 0;
  return GetData(&v) ? v : 0;
}

void TFloatField::SetAsFloatValue(double value) { SetData(&value); }

Currency TFloatField::GetAsCurrency() const { return Currency::FromDouble(GetAsFloat()); }
void TFloatField::SetAsCurrencyValue(Currency value) { SetAsFloat(value.ToDouble()); }

Variant TFloatField::GetAsVariantValue() const {
  double v = 0;
  return GetData(&v) ? Variant::FromFloat(v) : Variant::Null();
}

void TFloatField::SetVarValue(const Variant& value) {
  const double v = value.ToDouble();
  SetData(&v);
}

// ---------------------------------------------------------------- BCD

std::string TBCDField::GetAsString() const {
  Currency v;
  return GetData(&v.scaled) ? Variant::FromCurrency(v).ToString() : std::string();
}

void TBCDField::SetAsStringValue(const std::string& value) {
  const std::string text = Trim(value);
  if (text.empty()) {
    Clear();
    return;
  }
  const auto v = ParseDouble(text);
  if (!v) throw EDatabaseError(Format(msg::kInvalidFloatValue, {value, DisplayName()}));
  // Read as decimal text, not through a double, so that every digit of a large amount stays.
  SetAsCurrency(Variant::FromString(text).ToCurrency());
}

std::int32_t TBCDField::GetAsInteger() const { return DoubleToInt32(GetAsFloat(), *this); }
void TBCDField::SetAsIntegerValue(std::int32_t value) { SetAsCurrency(Currency{value * 10000LL}); }
std::int64_t TBCDField::GetAsLargeInt() const {
  return Variant::FromCurrency(GetAsCurrency()).ToInt64();
}
void TBCDField::SetAsLargeIntValue(std::int64_t value) {
  SetAsCurrency(Variant::FromInteger(value).ToCurrency());
}
double TBCDField::GetAsFloat() const { return GetAsCurrency().ToDouble(); }
void TBCDField::SetAsFloatValue(double value) { SetAsCurrency(Currency::FromDouble(value)); }

Currency TBCDField::GetAsCurrency() const {
  Currency v;
  return GetData(&v.scaled) ? v : Currency{};
}

void TBCDField::SetAsCurrencyValue(Currency value) { SetData(&value.scaled); }

Variant TBCDField::GetAsVariantValue() const {
  Currency v;
  return GetData(&v.scaled) ? Variant::FromCurrency(v) : Variant::Null();
}

void TBCDField::SetVarValue(const Variant& value) {
  const Currency v = value.ToCurrency();
  SetData(&v.scaled);
}

// ---------------------------------------------------------------- Boolean

std::string TBooleanField::GetAsString() const {
  std::uint16_t v = 0;
  if (!GetData(&v)) return {};
  return v != 0 ? "True" : "False";
}

void TBooleanField::SetAsStringValue(const std::string& value) {
  const std::string text = UpperCase(Trim(value));
  if (text.empty()) {
    Clear();
    return;
  }
  if (text == "TRUE" || text == "T" || text == "YES" || text == "Y" || text == "1")
    SetAsBoolean(true);
  else if (text == "FALSE" || text == "F" || text == "NO" || text == "N" || text == "0")
    SetAsBoolean(false);
  else
    throw EDatabaseError(Format(msg::kInvalidBoolValue, {value, DisplayName()}));
}

bool TBooleanField::GetAsBoolean() const {
  std::uint16_t v = 0;
  return GetData(&v) && v != 0;
}

void TBooleanField::SetAsBooleanValue(bool value) {
  const std::uint16_t v = value ? 1 : 0;
  SetData(&v);
}

std::int32_t TBooleanField::GetAsInteger() const { return GetAsBoolean() ? 1 : 0; }
void TBooleanField::SetAsIntegerValue(std::int32_t value) { SetAsBoolean(value != 0); }

Variant TBooleanField::GetAsVariantValue() const {
  std::uint16_t v = 0;
  return GetData(&v) ? Variant::FromBoolean(v != 0) : Variant::Null();
}

void TBooleanField::SetVarValue(const Variant& value) { SetAsBoolean(value.ToBoolean()); }

}  // namespace selvane
