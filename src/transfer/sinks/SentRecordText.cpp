#include "transfer/sinks/SentRecordText.h"

namespace selvane {

namespace {

std::string ValueText(const Variant& value) {
  if (value.IsNull()) return {};
  if (value.VarType() == Variant::Type::Boolean) return value.ToBoolean() ? "T" : "F";
  if (value.VarType() == Variant::Type::Bytes) return {};
  return value.ToString();
}

// A NUL shown in the record's line would end it for many readers of the log.
std::string Printable(std::string text) {
  for (char& c : text)
    if (c == '\0') c = ' ';
  return text;
}

}  // namespace

std::string SentRecordText(const TRecordValues& record) {
  std::vector<std::string> texts;
  texts.reserve(record.Values.size());
  for (const Variant& value : record.Values) texts.push_back(Printable(ValueText(value)));
  return RecordText(texts);
}

std::optional<std::string> TextRefusal(const TRecordValues& record,
                                       const std::vector<std::string>& columns,
                                       const TDialect& dialect) {
  if (dialect.TextHoldsNul) return std::nullopt;
  for (std::size_t c = 0; c < record.Values.size(); ++c) {
    const Variant& value = record.Values[c];
    if (value.VarType() != Variant::Type::String) continue;
    const std::string text = value.ToString();
    const std::size_t at = text.find('\0');
    if (at == std::string::npos) continue;
    const std::string field = c < columns.size() ? columns[c] : std::to_string(c + 1);
    return "Polje " + field + ": besedilo ima na mestu " + std::to_string(at + 1) +
           " znak NUL, ki ga " + dialect.Name +
           " v besedilu ne more hraniti; zapis ni prenešen, da ne bi prispel okrnjen";
  }
  return std::nullopt;
}

}  // namespace selvane
