#include "dataset/IndexDefs.h"

#include "core/Exception.h"
#include "core/Text.h"
#include "dataset/DataSet.h"
#include "dataset/Field.h"
#include "dataset/FieldDefs.h"
#include "dataset/Messages.h"

namespace selvane {

std::vector<std::string> TIndexDef::FieldNames() const {
  std::vector<std::string> names;
  for (const std::string& part : Split(fields_, ';')) {
    std::string name = Trim(part);
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

void TIndexDefs::CheckChangeable() const {
  if (dataSet_ != nullptr) dataSet_->CheckInactive();
}

TIndexDef& TIndexDefs::Add(const std::string& name, const std::string& fields,
                           TIndexOptions options) {
  CheckChangeable();
  items_.push_back(std::make_unique<TIndexDef>(name, fields, options));
  return *items_.back();
}

void TIndexDefs::Clear() {
  CheckChangeable();
  items_.clear();
}

TIndexDef& TIndexDefs::Items(int index) {
  if (index < 0 || index >= Count()) throw EDatabaseError(msg::kFieldIndexError);
  return *items_[static_cast<std::size_t>(index)];
}

const TIndexDef& TIndexDefs::Items(int index) const {
  if (index < 0 || index >= Count()) throw EDatabaseError(msg::kFieldIndexError);
  return *items_[static_cast<std::size_t>(index)];
}

const TIndexDef* TIndexDefs::Primary() const {
  for (const auto& def : items_)
    if (def->Options().Contains(ixPrimary)) return def.get();
  return nullptr;
}

void CheckTableDefinitions(const TFieldDefs& fieldDefs, const TIndexDefs& indexDefs) {
  if (fieldDefs.Count() == 0) throw EDatabaseError(msg::kNoFieldDefs);
  for (int i = 0; i < fieldDefs.Count(); ++i) {
    const TFieldDef& def = fieldDefs[i];
    if (Trim(def.Name()).empty()) throw EDatabaseError(msg::kFieldNameMissing);
    if (fieldDefs.IndexOf(def.Name()) != i)
      throw EDatabaseError(Format(msg::kDuplicateFieldName, {def.Name()}));
    if (!HasFieldClass(def.DataType()))
      throw EDatabaseError(Format(msg::kUnsupportedFieldType, {def.Name()}));
    const TFieldType t = def.DataType();
    if ((t == ftString || t == ftFixedChar || t == ftBytes || t == ftVarBytes) && def.Size() == 0)
      throw EDatabaseError(Format(msg::kFieldSizeMissing, {def.Name()}));
  }
  for (const auto& index : indexDefs)
    for (const std::string& name : index->FieldNames())
      if (fieldDefs.IndexOf(name) < 0)
        throw EDatabaseError(Format(msg::kIndexFieldMissing, {name}));
}

}  // namespace selvane
