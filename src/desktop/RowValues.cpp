#include "desktop/RowValues.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/Exception.h"
#include "dataset/Field.h"
#include "dataset/NativeValues.h"
#include "desktop/Decimal.h"

namespace selvane::desktop {
namespace {

bool IsTextType(TFieldType type) {
  return type == ftString || type == ftFixedChar || type == ftMemo || type == ftFmtMemo;
}

bool IsIntegerType(TFieldType type) {
  return type == ftSmallint || type == ftWord || type == ftInteger || type == ftAutoInc ||
         type == ftLargeint;
}

Currency ToBcd(const Variant& value) {
  switch (value.VarType()) {
    case Variant::Type::Currency:
      return value.ToCurrency();
    case Variant::Type::String: {
      if (auto scaled = TextToScaled(value.ToString(), -kBcdPlaces)) return Currency{*scaled};
      throw EConvertError("'" + value.ToString() + "' is not a decimal number that fits");
    }
    case Variant::Type::Integer: {
      const std::int64_t v = value.ToInt64();
      if (v > std::numeric_limits<std::int64_t>::max() / 10000 ||
          v < std::numeric_limits<std::int64_t>::min() / 10000)
        throw EConvertError(std::to_string(v) + " is out of the decimal range");
      return Currency{v * 10000};
    }
    default: {
      const double d = value.ToDouble();
      if (!std::isfinite(d) || std::fabs(d) >= 9.2e14)
        throw EConvertError(FloatToText(d) + " is out of the decimal range");
      return Currency::FromDouble(d);
    }
  }
}

template <class T>
void Put(void* buffer, T v) {
  std::memcpy(buffer, &v, sizeof v);
}

template <class T>
T Get(const void* buffer) {
  T v;
  std::memcpy(&v, buffer, sizeof v);
  return v;
}

}  // namespace

Variant ToCanonical(TFieldType type, const Variant& value) {
  if (value.IsNull()) return value;
  if (IsTextType(type)) return Variant::FromString(value.ToString());
  if (IsIntegerType(type)) return Variant::FromInteger(value.ToInt64());
  switch (type) {
    case ftBoolean:
      return Variant::FromBoolean(value.ToBoolean());
    case ftFloat:
    case ftCurrency:
      return Variant::FromFloat(value.ToDouble());
    case ftBCD:
      return Variant::FromCurrency(ToBcd(value));
    case ftDate:
    case ftTime:
    case ftDateTime:
      return Variant::FromDateTime(value.ToDateTime());
    default:
      return Variant::FromBytes(value.ToBytes());
  }
}

Variant BlobValue(TFieldType type, Bytes bytes) {
  if (type == ftMemo || type == ftFmtMemo)
    return Variant::FromString(std::string(bytes.begin(), bytes.end()));
  return Variant::FromBytes(std::move(bytes));
}

Bytes BlobBytes(const Variant& value) {
  if (value.IsNull()) return {};
  if (value.VarType() == Variant::Type::Bytes) return value.ToBytes();
  const std::string text = value.ToString();
  return Bytes(text.begin(), text.end());
}

void CanonicalToNative(const TField& field, const Variant& value, void* buffer) {
  switch (field.DataType()) {
    case ftString:
    case ftFixedChar: {
      const std::string text = value.ToString();
      const auto room = static_cast<std::size_t>(field.DataSize() - 1);
      const std::size_t n = std::min(text.size(), room);
      std::memcpy(buffer, text.data(), n);
      static_cast<char*>(buffer)[n] = '\0';
      break;
    }
    case ftSmallint:
      Put<std::int16_t>(buffer, static_cast<std::int16_t>(value.ToInt64()));
      break;
    case ftWord:
      Put<std::uint16_t>(buffer, static_cast<std::uint16_t>(value.ToInt64()));
      break;
    case ftBoolean:
      Put<std::uint16_t>(buffer, value.ToBoolean() ? 1 : 0);
      break;
    case ftInteger:
    case ftAutoInc:
      Put<std::int32_t>(buffer, static_cast<std::int32_t>(value.ToInt64()));
      break;
    case ftLargeint:
      Put<std::int64_t>(buffer, value.ToInt64());
      break;
    case ftFloat:
    case ftCurrency:
      Put<double>(buffer, value.ToDouble());
      break;
    case ftBCD:
      Put<std::int64_t>(buffer, value.ToCurrency().scaled);
      break;
    case ftDate:
      Put<std::int32_t>(buffer, DateTimeToDayNumber(value.ToDateTime()));
      break;
    case ftTime:
      Put<std::int32_t>(buffer, DateTimeToTimeMs(value.ToDateTime()));
      break;
    case ftDateTime:
      Put<double>(buffer, DateTimeToMsStamp(value.ToDateTime()));
      break;
    case ftBytes: {
      const Bytes bytes = value.ToBytes();
      const auto size = static_cast<std::size_t>(field.DataSize());
      std::memset(buffer, 0, size);
      std::memcpy(buffer, bytes.data(), std::min(size, bytes.size()));
      break;
    }
    case ftVarBytes: {
      const Bytes bytes = value.ToBytes();
      const std::size_t n = std::min<std::size_t>(bytes.size(), field.Size());
      Put<std::uint16_t>(buffer, static_cast<std::uint16_t>(n));
      std::memcpy(static_cast<char*>(buffer) + 2, bytes.data(), n);
      break;
    }
    default:
      break;  // large objects travel through blob streams
  }
}

Variant NativeToCanonical(const TField& field, const void* buffer) {
  switch (field.DataType()) {
    case ftString:
    case ftFixedChar: {
      const auto* text = static_cast<const char*>(buffer);
      return Variant::FromString(
          std::string(text, strnlen(text, static_cast<std::size_t>(field.DataSize()))));
    }
    case ftSmallint:
      return Variant::FromInteger(Get<std::int16_t>(buffer));
    case ftWord:
      return Variant::FromInteger(Get<std::uint16_t>(buffer));
    case ftBoolean:
      return Variant::FromBoolean(Get<std::uint16_t>(buffer) != 0);
    case ftInteger:
    case ftAutoInc:
      return Variant::FromInteger(Get<std::int32_t>(buffer));
    case ftLargeint:
      return Variant::FromInteger(Get<std::int64_t>(buffer));
    case ftFloat:
    case ftCurrency:
      return Variant::FromFloat(Get<double>(buffer));
    case ftBCD:
      return Variant::FromCurrency(Currency{Get<std::int64_t>(buffer)});
    case ftDate:
      return Variant::FromDateTime(DayNumberToDateTime(Get<std::int32_t>(buffer)));
    case ftTime:
      return Variant::FromDateTime(TimeMsToDateTime(Get<std::int32_t>(buffer)));
    case ftDateTime:
      return Variant::FromDateTime(MsStampToDateTime(Get<double>(buffer)));
    case ftBytes: {
      const auto* p = static_cast<const std::uint8_t*>(buffer);
      return Variant::FromBytes(Bytes(p, p + field.DataSize()));
    }
    case ftVarBytes: {
      const auto n = Get<std::uint16_t>(buffer);
      const auto* p = static_cast<const std::uint8_t*>(buffer) + 2;
      return Variant::FromBytes(Bytes(p, p + n));
    }
    default:
      return Variant::Null();
  }
}

}  // namespace selvane::desktop
