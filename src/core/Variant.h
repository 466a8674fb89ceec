#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/DateTime.h"

namespace selvane {

using Bytes = std::vector<std::uint8_t>;

// Money held with four decimal places, as the databases' money types keep it.
struct Currency {
  std::int64_t scaled = 0;  // value * 10000
  static Currency FromDouble(double value);
  double ToDouble() const { return static_cast<double>(scaled) / 10000.0; }
  bool operator==(const Currency&) const = default;
};

// The neutral form in which one field's value is handed to another field.
class Variant {
 public:
  enum class Type { Null, Integer, Float, Currency, DateTime, Boolean, String, Bytes };

  Variant() = default;
  static Variant Null() { return Variant(); }
  static Variant FromInteger(std::int64_t v) { return Variant(Store{v}); }
  static Variant FromFloat(double v) { return Variant(Store{v}); }
  static Variant FromCurrency(Currency v) { return Variant(Store{v}); }
  static Variant FromDateTime(TDateTime v) { return Variant(Store{DateTimeBox{v}}); }
  static Variant FromBoolean(bool v) { return Variant(Store{v}); }
  static Variant FromString(std::string v) { return Variant(Store{std::move(v)}); }
  static Variant FromBytes(Bytes v) { return Variant(Store{std::move(v)}); }

  Type VarType() const { return static_cast<Type>(value_.index()); }
  bool IsNull() const { return VarType() == Type::Null; }

  // Conversions; each throws EConvertError when the value has no such form. Null converts
  // to the empty form (0, false, "", no bytes).
  std::int64_t ToInt64() const;
  double ToDouble() const;
  Currency ToCurrency() const;
  TDateTime ToDateTime() const;
  bool ToBoolean() const;
  std::string ToString() const;
  Bytes ToBytes() const;

  bool operator==(const Variant&) const = default;

 private:
  struct DateTimeBox {
    TDateTime value;
    bool operator==(const DateTimeBox&) const = default;
  };
  using Store = std::variant<std::monostate, std::int64_t, double, Currency, DateTimeBox, bool,
                             std::string, Bytes>;
  explicit Variant(Store v) : value_(std::move(v)) {}
  Store value_;
};

const char* VarTypeName(Variant::Type type);

// Text forms shared by variants, fields and the tools that print values (C locale).
std::string FloatToText(double value);        // shortest form that reads back to the same double
std::string DateTimeToText(TDateTime value);  // YYYY-MM-DD HH:MM:SS.mmm, or the date alone
std::string DateToText(TDateTime value);      // YYYY-MM-DD
std::string TimeToText(TDateTime value);      // HH:MM:SS.mmm

}  // namespace selvane
