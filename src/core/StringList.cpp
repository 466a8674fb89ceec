#include "core/StringList.h"

#include <stdexcept>

#include "core/Exception.h"
#include "core/Text.h"

namespace selvane {
namespace {
[[noreturn]] void OutOfBounds(int index) {
  throw Exception(Format("List index out of bounds (%d)", {std::to_string(index)}));
}
}  // namespace

const std::string& TStringList::Strings(int index) const {
  if (index < 0 || index >= Count()) OutOfBounds(index);
  return items_[static_cast<std::size_t>(index)];
}

void TStringList::SetStrings(int index, const std::string& value) {
  if (index < 0 || index >= Count()) OutOfBounds(index);
  items_[static_cast<std::size_t>(index)] = value;
}

int TStringList::Add(const std::string& value) {
  items_.push_back(value);
  return Count() - 1;
}

void TStringList::Insert(int index, const std::string& value) {
  if (index < 0 || index > Count()) OutOfBounds(index);
  items_.insert(items_.begin() + index, value);
}

void TStringList::Delete(int index) {
  if (index < 0 || index >= Count()) OutOfBounds(index);
  items_.erase(items_.begin() + index);
}

int TStringList::IndexOf(const std::string& value) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(items_[static_cast<std::size_t>(i)], value)) return i;
  return -1;
}

std::string TStringList::Text() const {
  std::string out;
  for (const auto& s : items_) {
    out += s;
    out += '\n';
  }
  return out;
}

void TStringList::SetText(const std::string& text) {
  items_.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string::npos ? text.size() : nl;
    std::size_t cut = end > start && text[end - 1] == '\r' ? end - 1 : end;
    items_.push_back(text.substr(start, cut - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

std::string TStringList::CommaText() const {
  std::string out;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i) out += ',';
    const auto& s = items_[i];
    if (s.find_first_of(" ,\"") != std::string::npos || s.empty()) {
      out += '"';
      for (char c : s) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
    } else {
      out += s;
    }
  }
  return out;
}

std::string TStringList::Names(int index) const {
  const std::string& s = Strings(index);
  auto eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

int TStringList::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = items_[static_cast<std::size_t>(i)];
    auto eq = s.find('=');
    if (eq != std::string::npos && SameText(std::string_view(s).substr(0, eq), name)) return i;
  }
  return -1;
}

std::string TStringList::Values(const std::string& name) const {
  int i = IndexOfName(name);
  if (i < 0) return {};
  const std::string& s = items_[static_cast<std::size_t>(i)];
  return s.substr(s.find('=') + 1);
}

void TStringList::SetValues(const std::string& name, const std::string& value) {
  int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  if (i >= 0)
    items_[static_cast<std::size_t>(i)] = name + "=" + value;
  else
    Add(name + "=" + value);
}

}  // namespace selvane
