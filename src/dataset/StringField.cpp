#include <cstring>
#include <limits>
#include <vector>

#include "core/Exception.h"
#include "core/Text.h"
#include "dataset/Fields.h"
#include "dataset/Messages.h"

namespace selvane {
namespace {

// Byte length of the first `chars` UTF-8 characters of `text` (all of it when shorter).
std::size_t PrefixOfChars(const std::string& text, std::size_t chars) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) {  // a character starts here
      if (seen == chars) return i;
      ++seen;
    }
  }
  return text.size();
}

}  // namespace

TStringField::TStringField(TDataSet& dataSet, std::uint16_t size, TFieldType type)
    : TField(dataSet, type, size) {}

int TStringField::DataSize() const { return Size() * 4 + 1; }

std::string TStringField::GetAsString() const {
  std::vector<char> buffer(static_cast<std::size_t>(DataSize()), '\0');
  if (!GetData(buffer.data())) return {};
  if (auto whole = WholeText()) return std::move(*whole);
  buffer.back() = '\0';
  return std::string(buffer.data());
}

void TStringField::SetAsStringValue(const std::string& value) {
  // The native form ends at the first zero byte, so the text does too.
  const std::size_t zero = std::min(value.find('\0'), value.size());
  const std::size_t length = PrefixOfChars(value.substr(0, zero), Size());
  std::vector<char> buffer(static_cast<std::size_t>(DataSize()), '\0');
  std::memcpy(buffer.data(), value.data(), length);
  SetData(buffer.data());
}

std::int64_t TStringField::GetAsLargeInt() const {
  const std::string text = Trim(GetAsString());
  if (text.empty()) return 0;
  if (auto v = ParseInt64(text)) return *v;
  throw EConvertError(Format("'%s' is not a valid integer value", {text}));
}

std::int32_t TStringField::GetAsInteger() const {
  const std::int64_t v = GetAsLargeInt();
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    throw EConvertError(Format("'%s' is not a valid integer value", {Trim(GetAsString())}));
  return static_cast<std::int32_t>(v);
}

void TStringField::SetAsIntegerValue(std::int32_t value) { SetAsString(std::to_string(value)); }
void TStringField::SetAsLargeIntValue(std::int64_t value) { SetAsString(std::to_string(value)); }

double TStringField::GetAsFloat() const {
  const std::string text = Trim(GetAsString());
  if (text.empty()) return 0;
  if (auto v = ParseDouble(text)) return *v;
  throw EConvertError(Format("'%s' is not a valid floating point value", {text}));
}

void TStringField::SetAsFloatValue(double value) { SetAsString(FloatToText(value)); }

bool TStringField::GetAsBoolean() const {
  const std::string text = UpperCase(Trim(GetAsString()));
  return !text.empty() && (text[0] == 'T' || text[0] == 'Y' || text == "1" || text == "-1");
}

void TStringField::SetAsBooleanValue(bool value) { SetAsString(value ? "True" : "False"); }

TDateTime TStringField::GetAsDateTime() const {
  const std::string text = Trim(GetAsString());
  if (text.empty()) return 0;
  if (auto v = ParseDateTimeText(text)) return *v;
  throw EConvertError(Format("'%s' is not a valid date and time", {text}));
}

void TStringField::SetAsDateTimeValue(TDateTime value) { SetAsString(DateTimeToText(value)); }

Variant TStringField::GetAsVariantValue() const {
  std::vector<char> buffer(static_cast<std::size_t>(DataSize()), '\0');
  if (!GetData(buffer.data())) return Variant::Null();
  if (auto whole = WholeText()) return Variant::FromString(std::move(*whole));
  buffer.back() = '\0';
  return Variant::FromString(std::string(buffer.data()));
}

void TStringField::SetVarValue(const Variant& value) { SetAsString(value.ToString()); }

}  // namespace selvane
