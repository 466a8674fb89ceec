/*
 * Reads a copied table back from both ends and compares, record by record, every source field that
 * has a destination field of the same name. The comparison kind comes from the source field's type
 * through kCompareAs, and is Text for a type not listed there. Sent rebuilds the value the copy
 * wrote, Same applies the tolerance of the kind, and Shown shortens values for the log. VerifyCopy
 * counts both sets, pairs the fields, then walks both sets in step and appends one error line per
 * differing value, up to a limit.
 */
#include "transfer/VerifyCopy.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <optional>
#include <vector>

#include "core/Text.h"
#include "dataset/DataSet.h"
#include "dataset/Fields.h"
#include "transfer/ErrorLog.h"
#include "transfer/RecordCopy.h"

namespace selvane {
namespace {

// Differences past this many in one table are only counted; one closing line gives how many more
// there were.
constexpr int kLinesPerTable = 100;
// A shown value longer than this is cut to this many characters and followed by "...".
constexpr std::size_t kShownLength = 60;

enum class TCompareAs { Text, Integer, Float, Decimal, Logical, Moment, Bytes, FixedBytes };

// How the value of a source field compares with what its destination column gives back.
const std::map<TFieldType, TCompareAs> kCompareAs = {
    {ftString, TCompareAs::Text},     {ftFixedChar, TCompareAs::Text},
    {ftWideString, TCompareAs::Text}, {ftMemo, TCompareAs::Text},
    {ftFmtMemo, TCompareAs::Text},    {ftSmallint, TCompareAs::Integer},
    {ftInteger, TCompareAs::Integer}, {ftWord, TCompareAs::Integer},
    {ftAutoInc, TCompareAs::Integer}, {ftLargeint, TCompareAs::Integer},
    {ftFloat, TCompareAs::Float},     {ftCurrency, TCompareAs::Decimal},
    {ftBCD, TCompareAs::Decimal},     {ftBoolean, TCompareAs::Logical},
    {ftDate, TCompareAs::Moment},     {ftTime, TCompareAs::Moment},
    {ftDateTime, TCompareAs::Moment}, {ftBytes, TCompareAs::FixedBytes},
    {ftVarBytes, TCompareAs::Bytes},  {ftBlob, TCompareAs::Bytes},
    {ftGraphic, TCompareAs::Bytes},   {ftParadoxOle, TCompareAs::Bytes},
    {ftDBaseOle, TCompareAs::Bytes},  {ftTypedBinary, TCompareAs::Bytes},
};

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// FixedBytes values are compared without their trailing zero bytes, so {1,2,0,0} and {1,2} are
// equal.
Bytes WithoutTrailingZeros(Bytes bytes) {
  while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
  return bytes;
}

// "T", "F", 1, 0, true, false.
std::optional<bool> Truth(const Variant& value) {
  // Strings are trimmed and upper-cased first, so "t " counts as true. Any other text or type
  // gives nullopt, which Same never takes as equal to a sent boolean.
  switch (value.VarType()) {
    case Variant::Type::Boolean:
      return value.ToBoolean();
    case Variant::Type::Integer:
    case Variant::Type::Float:
      return value.ToDouble() != 0;
    case Variant::Type::String: {
      const std::string text = UpperCase(TrimRight(value.ToString()));
      if (text == "T" || text == "TRUE" || text == "1" || text == "Y") return true;
      if (text == "F" || text == "FALSE" || text == "0" || text == "N") return false;
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

bool Close(double a, double b, double tolerance) {
  // The tolerance is relative to the larger magnitude, with a floor of 1. For 1e6 and 1e6+0.0005
  // at 1e-9 the bound is 0.001, so they are equal. Below magnitude 1 the tolerance works as an
  // absolute bound.
  return std::fabs(a - b) <= tolerance * std::max({1.0, std::fabs(a), std::fabs(b)});
}

bool Same(TCompareAs how, const Variant& sent, const Variant& got) {
  // Text is compared before the null check below, on the right-trimmed ToString texts of both
  // values.
  if (how == TCompareAs::Text) return TrimRight(sent.ToString()) == TrimRight(got.ToString());
  // For every other kind, a null on one side only is a difference, and two nulls are equal.
  if (sent.IsNull() || got.IsNull()) return sent.IsNull() == got.IsNull();
  switch (how) {
    case TCompareAs::Integer:
      return sent.ToInt64() == got.ToInt64();
    case TCompareAs::Float:
      return Close(sent.ToDouble(), got.ToDouble(), 1e-9);
    case TCompareAs::Decimal:
      // The absolute bound is half of the fourth decimal: 1.23454 and 1.2345 differ by 0.00004 and
      // are equal.
      return std::fabs(sent.ToDouble() - got.ToDouble()) < 0.00005 ||
             Close(sent.ToDouble(), got.ToDouble(), 1e-15);
    case TCompareAs::Logical:
      return Truth(got) == std::optional<bool>(sent.ToBoolean());
    case TCompareAs::Moment:
      // TDateTime counts days, so this bound is half a millisecond expressed in days.
      return std::fabs(sent.ToDateTime() - got.ToDateTime()) < 0.5 / 86400000.0;
    case TCompareAs::FixedBytes:
      return WithoutTrailingZeros(sent.ToBytes()) == WithoutTrailingZeros(got.ToBytes());
    case TCompareAs::Bytes:
      return sent.ToBytes() == got.ToBytes();
    case TCompareAs::Text:
      break;
  }
  return false;
}

// What the copy sent for a source field.
Variant Sent(const TField& field, std::int64_t blobLimit) {
  // Dates go through the copy's own two-digit year rule, so a moved year is compared as it was
  // moved. A blob larger than blobLimit is expected as null.
  switch (field.DataType()) {
    case ftDate:
    case ftDateTime:
      return CopiedDateValue(field);
    case ftBlob:
      if (static_cast<const TBlobField&>(field).BlobSize() > blobLimit) return Variant::Null();
      return field.AsVariant();
    default:
      return field.AsVariant();
  }
}

std::string Shown(const Variant& value) {
  // A null is shown as a fixed marker rather than as an empty text.
  if (value.IsNull()) return "(prazno)";
  std::string text;
  try {
    // Bytes are shown as their length only. A value that cannot be turned into text is shown as
    // "(?)".
    text = value.VarType() == Variant::Type::Bytes
               ? std::to_string(value.ToBytes().size()) + " bajtov"
               : value.ToString();
  } catch (const std::exception&) {
    return "(?)";
  }
  if (text.size() > kShownLength) text = text.substr(0, kShownLength) + "...";
  return text;
}

std::int64_t CountRecords(TDataSet& dataSet) {
  std::int64_t count = 0;
  // Each set is walked in full once to count it, then rewound for the comparison.
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) ++count;
  dataSet.First();
  return count;
}

}  // namespace

TVerifyResult VerifyCopy(TDataSet& source, TDataSet& dest, const std::string& tableName,
                         std::int64_t blobLimit, TErrorLog& errorLog) {
  TVerifyResult result;
  auto line = [&](const std::string& message) {
    errorLog.Append(" <-Tabela-> " + tableName + kErrorMarker + "preverjanje: " + message);
  };
  const std::int64_t sourceCount = CountRecords(source);
  const std::int64_t destCount = CountRecords(dest);
  // A destination holding more records than the source is not compared. Compared stays false, so
  // Verified() is false.
  if (destCount > sourceCount) {
    line("izvor ima " + std::to_string(sourceCount) + " zapisov, cilj " +
         std::to_string(destCount) + "; vrednosti niso primerjane");
    return result;
  }
  // Source field -> destination field, matched by name as the copy matches them.
  std::vector<std::pair<int, int>> pairs;
  // Each source field takes the first destination field whose name matches without regard to case.
  // A source field with no match is not compared.
  for (int i = 0; i < source.FieldCount(); ++i)
    for (int j = 0; j < dest.FieldCount(); ++j)
      if (SameText(source.Fields(i).FieldName(), dest.Fields(j).FieldName())) {
        pairs.emplace_back(i, j);
        break;
      }
  // The fields of the current pair of records that differ, with what was sent and read.
  struct Difference {
    std::string field;
    Variant sent;
    Variant got;
  };
  auto differences = [&] {
    std::vector<Difference> found;
    for (const auto& [i, j] : pairs) {
      const TField& field = source.Fields(i);
      const auto how = kCompareAs.find(field.DataType());
      Difference d{field.FieldName(), {}, {}};
      bool same = false;
      // Any exception while building or comparing the values marks the field as differing, logged
      // with whatever sent and got already hold.
      try {
        d.sent = Sent(field, blobLimit);
        d.got = dest.Fields(j).AsVariant();
        same = Same(how == kCompareAs.end() ? TCompareAs::Text : how->second, d.sent, d.got);
      } catch (const std::exception&) {
        same = false;
      }
      if (!same) found.push_back(std::move(d));
    }
    return found;
  };
  result.Compared = true;
  // Records the destination refused have their own lines and are not there: as many source
  // records as are missing may be passed over where they have no counterpart.
  std::int64_t passable = sourceCount - destCount;
  std::int64_t record = 0;
  for (source.First(), dest.First(); !source.Eof(); source.Next()) {
    ++record;
    // Once the destination runs out, the remaining source records are neither compared nor
    // counted.
    if (dest.Eof()) break;
    const std::vector<Difference> found = differences();
    // A passed-over record leaves the destination where it is, so the next source record is
    // compared with the same destination record.
    if (!found.empty() && passable > 0) {
      --passable;
      continue;
    }
    ++result.Records;
    for (const Difference& d : found)
      if (++result.Mismatches <= kLinesPerTable)
        line("zapis " + std::to_string(record) + ", polje " + d.field + ": poslano '" +
             Shown(d.sent) + "', prebrano '" + Shown(d.got) + "'");
    // The destination advances only past a record that was counted as compared.
    dest.Next();
  }
  if (result.Mismatches > kLinesPerTable)
    line("še " + std::to_string(result.Mismatches - kLinesPerTable) + " razlik");
  return result;
}

}  // namespace selvane
