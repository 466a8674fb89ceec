// Searching records (Locate, Lookup, FindRecord) and following a master data set.
#include <cmath>

#include "core/Text.h"
#include "odbcdataset/OEDataSet.h"

namespace selvane {

namespace {

std::vector<std::string> SplitNames(const std::string& names) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t semicolon = names.find(';', start);
    const std::string part = Trim(names.substr(start, semicolon - start));
    if (!part.empty()) parts.push_back(part);
    if (semicolon == std::string::npos) break;
    start = semicolon + 1;
  }
  return parts;
}

bool KeyIsEmpty(const Variant& key) {
  return key.IsNull() || (key.VarType() == Variant::Type::String && key.ToString().empty());
}

}  // namespace

// ---------------------------------------------------------------- matching

bool TCustomOEDataSet::RecordMatches(const std::vector<TField*>& fields,
                                     const std::vector<Variant>& keyValues,
                                     TLocateOptions options) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const TField& field = *fields[i];
    const Variant key =
        fields.size() == 1 ? keyValues.at(0) : (i < keyValues.size() ? keyValues[i] : Variant());
    if (KeyIsEmpty(key)) {
      if (!field.IsNull()) return false;
      continue;
    }
    if (field.IsNull()) return false;
    try {
      switch (field.DataType()) {
        case ftString:
        case ftFixedChar:
        case ftMemo: {
          const TStringTrimming trimming = statement_->StringTrimming();
          std::string text = TrimText(field.AsString(), trimming);
          std::string wanted = TrimText(key.ToString(), trimming);
          if ((options & loCaseInsensitive) != 0) {
            text = FoldNameCase(text);
            wanted = FoldNameCase(wanted);
          }
          if ((options & loPartialKey) != 0) {
            const std::size_t at = text.find(wanted);
            if (locateOption_ == TOELocateOption::loPrefix ? at != 0 : at == std::string::npos)
              return false;
          } else if (text != wanted) {
            return false;
          }
          break;
        }
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint:
          // Compared whole: cutting to 32 bits would make distinct keys equal.
          if (field.AsLargeInt() != key.ToInt64()) return false;
          break;
        case ftBoolean:
          if (field.AsBoolean() != key.ToBoolean()) return false;
          break;
        case ftFloat:
          if (field.AsFloat() != key.ToDouble()) return false;
          break;
        case ftCurrency:
        case ftBCD:
          if (!(field.AsCurrency() == key.ToCurrency())) return false;
          break;
        case ftDate:
        case ftTime:
        case ftDateTime:
          if (field.AsDateTime() != key.ToDateTime()) return false;
          break;
        default:
          if (field.AsString() != key.ToString()) return false;
          break;
      }
    } catch (const Exception&) {
      // A key that has no form of the field's type matches no record.
      return false;
    }
  }
  return true;
}

bool TCustomOEDataSet::LocateRecord(const std::string& keyFields,
                                    const std::vector<Variant>& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  CursorPosChanged();
  std::vector<TField*> fields;
  for (const std::string& name : SplitNames(keyFields)) fields.push_back(&FieldByName(name));
  bool found = false;
  DisableControls();
  try {
    InternalFirst();
    while (GetRecord(locateBuffer_.get(), TGetMode::gmNext, true) == TGetResult::grOK) {
      if (RecordMatches(fields, keyValues, options)) {
        found = true;
        break;
      }
    }
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
  return found;
}

bool TCustomOEDataSet::Locate(const std::string& keyFields, const std::vector<Variant>& keyValues,
                              TLocateOptions options) {
  if (!Active() || IsEmpty()) return false;
  bool found = false;
  WithCurrentSource(1, [&] { found = LocateRecord(keyFields, keyValues, options); });
  if (found) {
    DoBeforeScroll();
    InternalGotoBookmark(locateBuffer_->bookmark);
    Resync(true, true);
    DoAfterScroll();
  }
  return found;
}

std::vector<Variant> TCustomOEDataSet::Lookup(const std::string& keyFields,
                                              const std::vector<Variant>& keyValues,
                                              const std::string& resultFields) {
  const std::vector<std::string> names = SplitNames(resultFields);
  std::vector<Variant> values(std::max<std::size_t>(names.size(), 1));
  if (!Active() || IsEmpty()) return values;
  WithCurrentSource(1, [&] {
    if (!LocateRecord(keyFields, keyValues, 0)) return;
    for (std::size_t i = 0; i < names.size(); ++i) values[i] = FieldByName(names[i]).AsVariant();
  });
  return values;
}

bool TCustomOEDataSet::FindRecord(bool restart, bool forward) {
  CheckBrowseMode();
  DoBeforeScroll();
  found_ = false;
  UpdateCursorPos();
  CursorPosChanged();
  findFlag_ = true;
  TGetResult result = TGetResult::grError;
  try {
    if (restart) {
      if (forward)
        InternalFirst();
      else
        InternalLast();
    }
    result = GetRecord(filterBuffer_.get(), forward ? TGetMode::gmNext : TGetMode::gmPrior, true);
  } catch (...) {
    findFlag_ = false;
    throw;
  }
  findFlag_ = false;
  // Not found: the buffers stay; the cursor, moved by the search, is put back on the active
  // record by the next move.
  if (result != TGetResult::grOK) return false;
  InternalGotoBookmark(filterBuffer_->bookmark);
  Resync(true, true);
  found_ = true;
  DoAfterScroll();
  return true;
}

// ---------------------------------------------------------------- master link

void TOEDataLink::SetDataSource(TDataSource* source) {
  source_ = source;
  SetDataSet(source != nullptr ? source->DataSet() : nullptr);
}

void TOEDataLink::DataEvent(TDataEvent event, const TField*) {
  switch (event) {
    case TDataEvent::deUpdateState:
    case TDataEvent::deDataSetChange:
    case TDataEvent::deDataSetScroll:
    case TDataEvent::deLayoutChange:
      if (detail_->Active()) detail_->RefreshParams();
      break;
    case TDataEvent::deCheckBrowseMode:
      if (detail_->Active()) detail_->CheckBrowseMode();
      break;
    default:
      break;
  }
}

void TCustomOEDataSet::RefreshParams() {
  DisableControls();
  try {
    TDataSet* master = DataSource() != nullptr ? DataSource()->DataSet() : nullptr;
    if (master != nullptr && master->Active() && master->State() != TDataSetState::dsSetKey) {
      Close();
      Open();
    }
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

void TCustomOEDataSet::SetParamsFromCursor() {
  // The master's values go in before the statement runs, so that the detail shows the rows
  // of the master's current record.
  TDataSet* master = DataSource()->DataSet();
  TOEParams& params = Params();
  for (int i = 0; i < params.Count(); ++i) {
    TOEParam& param = params[i];
    if (TField* field = master->FindField(param.Name())) {
      param.SetDataType(field->DataType());
      param.SetValue(field->AsVariant());
      param.SetBound(false);
    }
  }
  InternalInitFieldDefs();
}

void TCustomOEDataSet::GetDetailLinkFields(std::vector<TField*>& masterFields,
                                           std::vector<TField*>& detailFields) {
  masterFields.clear();
  detailFields.clear();
  TDataSet* master = DataSource() != nullptr ? DataSource()->DataSet() : nullptr;
  if (master == nullptr) return;
  TOEParams& params = Params();
  for (int i = 0; i < params.Count(); ++i) {
    TField* field = master->FindField(params[i].Name());
    if (field == nullptr) continue;
    masterFields.push_back(field);
    if (TField* mine = FindField(params[i].Name())) detailFields.push_back(mine);
  }
}

}  // namespace selvane
