#pragma once

#include <string>
#include <vector>

#include "core/Variant.h"
#include "dataset/FieldType.h"

namespace selvane {

class TField;

namespace desktop {

// One record as the engine keeps it: one value per column, in column order, each in the
// canonical form of its column's field type:
//   text types (ftString, ftFixedChar, ftMemo, ftFmtMemo)   String, UTF-8
//   integer types (ftSmallint, ftWord, ftInteger, ftAutoInc, ftLargeint)   Integer
//   ftBoolean Boolean; ftFloat, ftCurrency Float; ftBCD Currency (four decimal places)
//   ftDate, ftTime, ftDateTime DateTime; every binary type Bytes; null for no value.
using Row = std::vector<Variant>;

// Decimal places a BCD value keeps in the data set model. A column with more is shown as a
// floating-point column rather than cut.
inline constexpr int kBcdPlaces = 4;

struct ColumnInfo {
  std::string name;
  TFieldType type = ftUnknown;
  int size = 0;
  bool required = false;
  int precision = 0;
};

// Converts a value to the canonical form of `type`. Throws EConvertError when it has none,
// naming the value; a BCD value out of the four-decimal range fails rather than wraps.
Variant ToCanonical(TFieldType type, const Variant& value);

// The native form a field exchanges with its data set (see TField) and back.
void CanonicalToNative(const TField& field, const Variant& value, void* buffer);
Variant NativeToCanonical(const TField& field, const void* buffer);

// The canonical value of a large-object field from its bytes.
Variant BlobValue(TFieldType type, Bytes bytes);
Bytes BlobBytes(const Variant& value);

}  // namespace desktop
}  // namespace selvane
