#include "dataset/FieldDefs.h"

#include "core/Exception.h"
#include "core/Text.h"
#include "dataset/DataSet.h"
#include "dataset/Messages.h"

namespace selvane {

void TFieldDefs::CheckChangeable() const {
  if (dataSet_ != nullptr) dataSet_->CheckInactive();
}

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType dataType, std::uint16_t size,
                           bool required) {
  CheckChangeable();
  items_.push_back(std::make_unique<TFieldDef>(name, dataType, size, required, Count() + 1));
  return *items_.back();
}

void TFieldDefs::Clear() {
  CheckChangeable();
  items_.clear();
}

TFieldDef& TFieldDefs::Items(int index) {
  if (index < 0 || index >= Count()) throw EDatabaseError(msg::kFieldIndexError);
  return *items_[static_cast<std::size_t>(index)];
}

const TFieldDef& TFieldDefs::Items(int index) const {
  if (index < 0 || index >= Count()) throw EDatabaseError(msg::kFieldIndexError);
  return *items_[static_cast<std::size_t>(index)];
}

int TFieldDefs::IndexOf(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(items_[static_cast<std::size_t>(i)]->Name(), name)) return i;
  return -1;
}

const TFieldDef* TFieldDefs::Find(const std::string& name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : items_[static_cast<std::size_t>(i)].get();
}

}  // namespace selvane
