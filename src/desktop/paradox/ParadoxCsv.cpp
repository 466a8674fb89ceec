#include "desktop/paradox/ParadoxCsv.h"

namespace selvane::paradox {

std::string CsvQuote(std::string_view text) {
  if (!text.empty() && text.find_first_of(",\"\r\n") == std::string_view::npos)
    return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

namespace {

std::string Hex(const Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace

std::string CsvValue(FieldKind kind, const Variant& value) {
  if (value.IsNull()) return {};
  switch (kind) {
    case FieldKind::Alpha:
    case FieldKind::Memo:
    case FieldKind::BCD:
      return CsvQuote(value.ToString());
    case FieldKind::Short:
    case FieldKind::Long:
    case FieldKind::AutoInc:
      return std::to_string(value.ToInt64());
    case FieldKind::Number:
    case FieldKind::Currency:
      return CsvQuote(FloatToText(value.ToDouble()));
    case FieldKind::Logical:
      return value.ToBoolean() ? "true" : "false";
    case FieldKind::Date:
      return DateToText(value.ToDateTime());
    case FieldKind::Time:
      return TimeToText(value.ToDateTime());
    case FieldKind::Timestamp:
      return DateToText(value.ToDateTime()) + " " + TimeToText(value.ToDateTime());
    case FieldKind::Blob:
    case FieldKind::FmtMemo:
    case FieldKind::Ole:
    case FieldKind::Graphic:
    case FieldKind::Bytes:
      return Hex(value.ToBytes());
  }
  return {};
}

}  // namespace selvane::paradox
