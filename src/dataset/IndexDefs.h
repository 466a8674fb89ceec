#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace selvane {

class TDataSet;

enum TIndexOption : std::uint8_t {
  ixPrimary,
  ixUnique,
  ixDescending,
  ixCaseInsensitive,
  ixExpression,
  ixNonMaintained,
};

// A set of index options.
class TIndexOptions {
 public:
  TIndexOptions() = default;
  TIndexOptions(std::initializer_list<TIndexOption> options) {
    for (TIndexOption o : options) Include(o);
  }
  bool Contains(TIndexOption option) const { return (bits_ >> option) & 1u; }
  void Include(TIndexOption option) { bits_ = static_cast<std::uint8_t>(bits_ | (1u << option)); }
  void Exclude(TIndexOption option) { bits_ = static_cast<std::uint8_t>(bits_ & ~(1u << option)); }
  bool Empty() const { return bits_ == 0; }
  bool operator==(const TIndexOptions&) const = default;

 private:
  std::uint8_t bits_ = 0;
};

class TIndexDef {
 public:
  TIndexDef(std::string name, std::string fields, TIndexOptions options)
      : name_(std::move(name)), fields_(std::move(fields)), options_(options) {}

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  // Indexed field names joined by ";".
  const std::string& Fields() const { return fields_; }
  void SetFields(const std::string& fields) { fields_ = fields; }
  // The names of Fields() one by one, blanks around each name removed, empty parts dropped.
  std::vector<std::string> FieldNames() const;
  TIndexOptions Options() const { return options_; }
  void SetOptions(TIndexOptions options) { options_ = options; }

 private:
  std::string name_;
  std::string fields_;
  TIndexOptions options_;
};

class TIndexDefs {
 public:
  // The owning data set, when there is one, must be closed for the list to change.
  explicit TIndexDefs(const TDataSet* dataSet = nullptr) : dataSet_(dataSet) {}
  TIndexDefs(const TIndexDefs&) = delete;
  TIndexDefs& operator=(const TIndexDefs&) = delete;

  TIndexDef& Add(const std::string& name, const std::string& fields, TIndexOptions options);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  TIndexDef& Items(int index);
  const TIndexDef& Items(int index) const;
  TIndexDef& operator[](int index) { return Items(index); }
  const TIndexDef& operator[](int index) const { return Items(index); }
  // The primary index, or nullptr.
  const TIndexDef* Primary() const;

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  void CheckChangeable() const;

  const TDataSet* dataSet_;
  std::vector<std::unique_ptr<TIndexDef>> items_;
};

// Checks definitions before a table is created from them, so that nothing is replaced on
// disk for a definition that cannot work: at least one field, every field named once (case
// ignored) with a type that has a field class, string and byte fields with a size, and every
// index field defined. Raises EDatabaseError.
void CheckTableDefinitions(const class TFieldDefs& fieldDefs, const TIndexDefs& indexDefs);

}  // namespace selvane
