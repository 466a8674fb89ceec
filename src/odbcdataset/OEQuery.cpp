// The query (SQL lines) and the main window's data set.
#include "core/Text.h"
#include "odbcdataset/OEDataSet.h"

namespace selvane {

// Keeps the lines and joins them into one text, ending each line with CRLF, the last one included:
// {"select *", "from t"} becomes "select *\r\nfrom t\r\n".
void TCustomOEQuery::SetSQL(const TStringList& lines) {
  sql_ = lines;
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  SetSQLText(text);
}

// Splits the text into lines and passes them to the list overload, so both forms store the lines
// and the text the same way.
void TCustomOEQuery::SetSQL(const std::string& text) {
  TStringList lines;
  lines.SetText(text);
  SetSQL(lines);
}

TwwOEDataSet::TwwOEDataSet(TComponent* owner) : TOEQuery(owner) {}

std::string TwwOEDataSet::DatabaseName() const {
  return hDbc() != nullptr ? hDbc()->Name() : std::string();
}

void TwwOEDataSet::SetDatabaseName(const std::string& name) {
  // Without an owner there is nothing to search, so the connection stays as it was.
  if (Owner() == nullptr) return;
  // Only a component of that name that is a THdbc is taken. Any other name or type leaves the
  // current connection unchanged.
  if (auto* dbc = dynamic_cast<THdbc*>(Owner()->FindComponent(name))) SetHdbc(dbc);
}

void TwwOEDataSet::DoBeforePost() {
  TOEQuery::DoBeforePost();
  // Runs after the base checks. When mask validation is off, no field is tested.
  if (!validateWithMask_) return;
  for (int i = 0; i < FieldCount(); ++i) {
    TField& field = Fields(i);
    const std::string* mask = nullptr;
    std::string value;
    for (const std::string& line : pictureMasks_) {
      const std::size_t eq = line.find('=');
      // The first line of the form "Name=mask" whose name matches the field, ignoring case, wins.
      // A line without '=' is skipped.
      if (eq != std::string::npos && SameText(line.substr(0, eq), field.FieldName())) {
        value = line.substr(eq + 1);
        mask = &value;
        break;
      }
    }
    if (mask == nullptr || field.ReadOnly()) continue;
    // An empty maskMatcher_ accepts every value, as does a field with no mask or a read-only
    // field.
    if (!maskMatcher_ || maskMatcher_(field.AsString(), *mask)) continue;
    // Focus moves to the failing field before the handler runs, and the throw then stops the post.
    DataEvent(TDataEvent::deFocusControl, &field);
    if (OnInvalidValue) OnInvalidValue(*this, field);
    throw EDatabaseError(oeds_text::kInvalidCharacters + field.DisplayName());
  }
}

}  // namespace selvane
