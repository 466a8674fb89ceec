#pragma once

#include <string>
#include <vector>

namespace selvane {

// Ordered list of texts, with the Name=Value reading used for parameter and attribute lines.
class TStringList {
 public:
  TStringList() = default;
  TStringList(std::initializer_list<std::string> items) : items_(items) {}

  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Strings(int index) const;
  void SetStrings(int index, const std::string& value);
  int Add(const std::string& value);
  void Insert(int index, const std::string& value);
  void Delete(int index);
  void Clear() { items_.clear(); }
  // Case-insensitive; -1 when absent.
  int IndexOf(const std::string& value) const;

  // Lines joined with LF (each line ends with one); SetText splits on LF or CR LF.
  std::string Text() const;
  void SetText(const std::string& text);
  std::string CommaText() const;

  // Name=Value lines; names compare without regard to case.
  std::string Names(int index) const;
  std::string Values(const std::string& name) const;
  void SetValues(const std::string& name, const std::string& value);
  int IndexOfName(const std::string& name) const;

  const std::vector<std::string>& Items() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  bool operator==(const TStringList&) const = default;

 private:
  std::vector<std::string> items_;
};

}  // namespace selvane
