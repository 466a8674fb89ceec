/*
 * Checks a copied table in one forward pass over both data sets. Source and destination fields are
 * paired by name, and each pair of current records is compared field by field through Same, whose
 * comparison kind comes from the source field's type. Both sides' values are also folded into
 * per-column checksums through Canonical. Differences go to the error log, capped per table.
 * Refused records absorb missing or differing source records before any of those count as
 * mismatches.
 */
#include "transfer/common/VerifyCopy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "core/Text.h"
#include "dataset/DataSet.h"
#include "dataset/Fields.h"
#include "transfer/common/ErrorLog.h"
#include "transfer/common/RecordCopy.h"
#include "transfer/common/ValueChecksum.h"

namespace selvane {
namespace {

// This many mismatch lines are logged per table; the rest are only counted and then reported
// together in one closing line.
constexpr int kLinesPerTable = 100;
// A value longer than this many characters is cut to this length in a log line, and three dots are
// added.
constexpr std::size_t kShownLength = 60;

// A source type missing from kCompareAs compares as Text.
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

// Only trailing blanks are dropped; tabs and zero bytes stay, so they still count.
std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Bytes as sent or read; a driver that describes a binary column as text (SQLite's) gives
// them as the literal X'0A1B...'.
Bytes AsBytes(const Variant& value) {
  // Decoding is tried only for string values. For example "X'0A1B'" has 7 characters (odd: X, two
  // quotes and an even number of digits) and gives the bytes 0x0A and 0x1B.
  if (value.VarType() == Variant::Type::String) {
    const std::string text = value.ToString();
    if (text.size() >= 3 && text.size() % 2 == 1 && (text[0] == 'X' || text[0] == 'x') &&
        text[1] == '\'' && text.back() == '\'') {
      Bytes bytes;
      auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
      };
      bool hex = true;
      // The loop stops at the first pair that is not hex. The byte pushed for that pair is not
      // used, because the function then falls through to ToBytes on the whole value.
      for (std::size_t i = 2; i + 1 < text.size() && hex; i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        hex = high >= 0 && low >= 0;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
      }
      if (hex) return bytes;
    }
  }
  return value.ToBytes();
}

// Fixed-length byte columns pad with zeros, so FixedBytes compares values with their trailing
// zeros removed.
Bytes WithoutTrailingZeros(Bytes bytes) {
  while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
  return bytes;
}

// "T", "F", 1, 0, true, false.
std::optional<bool> Truth(const Variant& value) {
  // Numbers are true when nonzero. Strings are trimmed on the right and upper-cased first, so "t "
  // is true. Any other text or type gives no answer, which never equals a known sent value.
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

// Doubles are the same value when they are the same bits; every NaN is the same "not a
// number", whichever bits a driver gives it.
bool SameDouble(double a, double b) {
  // Comparing bits makes 0.0 and -0.0 different, while two NaNs with different payloads count as
  // equal.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Amounts are kept to four decimals at every destination (DECIMAL(18,4), MONEY): equal there,
// they are equal; beyond what 18 digits hold, only the same double is.
bool SameAmount(double a, double b) {
  // Below 9e17 ten-thousandths, llround stays well inside a 64-bit integer. For example, 1.5 and
  // 1.50004 scale to 15000 and 15000.4, both round to 15000, and so they are equal.
  constexpr double kScaledLimit = 9e17;
  const double scaledA = a * 10000.0;
  const double scaledB = b * 10000.0;
  if (std::fabs(scaledA) >= kScaledLimit || std::fabs(scaledB) >= kScaledLimit)
    return SameDouble(a, b);
  return std::llround(scaledA) == std::llround(scaledB);
}

// A double as sent or read; a driver may give it as its text, NaN and the infinities too.
double AsDouble(const Variant& value) {
  if (value.VarType() == Variant::Type::String) {
    const std::string text = UpperCase(Trim(value.ToString()));
    if (text == "NAN") return std::numeric_limits<double>::quiet_NaN();
    if (text == "INF" || text == "INFINITY" || text == "+INF" || text == "+INFINITY")
      return std::numeric_limits<double>::infinity();
    if (text == "-INF" || text == "-INFINITY") return -std::numeric_limits<double>::infinity();
  }
  return value.ToDouble();
}

// `padded` says whether the destination column is fixed-length CHAR. Text is handled before the
// null check, so a null and an empty text compare equal.
bool Same(TCompareAs how, const Variant& sent, const Variant& got, bool padded) {
  if (how == TCompareAs::Text) {
    // Every character counts; a fixed-length column pads what it holds with blanks.
    const std::string a = sent.IsNull() ? std::string() : sent.ToString();
    const std::string b = got.IsNull() ? std::string() : got.ToString();
    return padded ? TrimRight(a) == TrimRight(b) : a == b;
  }
  // For every kind other than text, a null matches only a null.
  if (sent.IsNull() || got.IsNull()) return sent.IsNull() == got.IsNull();
  switch (how) {
    case TCompareAs::Integer:
      return sent.ToInt64() == got.ToInt64();
    case TCompareAs::Float:
      return SameDouble(AsDouble(sent), AsDouble(got));
    case TCompareAs::Decimal:
      return SameAmount(sent.ToDouble(), got.ToDouble());
    case TCompareAs::Logical:
      // The sent value is read as a boolean directly; only the read-back value may come as text or
      // a number.
      return Truth(got) == std::optional<bool>(sent.ToBoolean());
    case TCompareAs::Moment:
      // ToDateTime is in days, so 0.5/86400000 is half a millisecond: values that differ by less
      // than that are equal.
      return std::fabs(sent.ToDateTime() - got.ToDateTime()) < 0.5 / 86400000.0;
    case TCompareAs::FixedBytes:
      return WithoutTrailingZeros(AsBytes(sent)) == WithoutTrailingZeros(AsBytes(got));
    case TCompareAs::Bytes:
      return AsBytes(sent) == AsBytes(got);
    case TCompareAs::Text:
      break;
  }
  return false;
}

// The text a value is summed as: two values the comparison calls equal have the same text.
std::string Canonical(TCompareAs how, const Variant& value) {
  if (how == TCompareAs::Text) return "V" + (value.IsNull() ? "" : TrimRight(value.ToString()));
  if (value.IsNull()) return "N";
  switch (how) {
    case TCompareAs::Integer:
      return "V" + std::to_string(value.ToInt64());
    case TCompareAs::Float: {
      const double number = value.ToDouble();
      char text[40];
      // %.12g keeps 12 significant digits, so doubles that differ only beyond that sum alike. -0.0
      // is written as 0.0, so both zeros give the same text.
      std::snprintf(text, sizeof text, "%.12g", number == 0 ? 0.0 : number);
      return std::string("V") + text;
    }
    case TCompareAs::Decimal:
      // Ten-thousandths, rounded as SameAmount rounds them: 1.5 becomes 15000.
      return "V" + std::to_string(std::llround(value.ToDouble() * 10000));
    case TCompareAs::Logical: {
      const auto truth = Truth(value);
      return truth ? (*truth ? "V1" : "V0") : "?" + value.ToString();
    }
    case TCompareAs::Moment:
      // Days times 86400000, rounded to whole milliseconds to match the half-millisecond tolerance
      // of Same.
      return "V" + std::to_string(std::llround(value.ToDateTime() * 86400000.0));
    case TCompareAs::FixedBytes:
    case TCompareAs::Bytes: {
      const Bytes bytes =
          how == TCompareAs::FixedBytes ? WithoutTrailingZeros(AsBytes(value)) : AsBytes(value);
      // The raw bytes follow the V directly, zero bytes included, because the digest covers the
      // whole string.
      return "V" + std::string(bytes.begin(), bytes.end());
    }
    case TCompareAs::Text:
      break;
  }
  return "?";
}

// Adds a value to a column's checksum; a value that cannot be read counts as unreadable.
void AddToChecksum(TValueChecksum& sum, TCompareAs how, const std::function<Variant()>& value) {
  // Reading the value or forming its text may throw. "E" is added instead, so the column's value
  // count still includes the record.
  try {
    sum.Add(Canonical(how, value()));
  } catch (const std::exception&) {
    sum.Add("E");
  }
}

// What the copy sent for a source field.
Variant Sent(const TField& field, std::int64_t blobLimit) {
  // Dates go through the copy's own date conversion, and blobs over the limit become null, so the
  // check expects what the copy wrote, not the raw source.
  switch (field.DataType()) {
    case ftDate:
    case ftDateTime:
      return CopiedDateValue(field);
    case ftBlob:
      if (OverBlobLimit(static_cast<const TBlobField&>(field).BlobSize(), blobLimit))
        return Variant::Null();
      return field.AsVariant();
    default:
      return field.AsVariant();
  }
}

std::string Shown(const Variant& value) {
  if (value.IsNull()) return "(prazno)";
  std::string text;
  try {
    text = value.VarType() == Variant::Type::Bytes
               ? std::to_string(value.ToBytes().size()) + " bajtov"
               : value.ToString();
  } catch (const std::exception&) {
    return "(?)";
  }
  // Only the first kShownLength characters are kept.
  if (text.size() > kShownLength) text = text.substr(0, kShownLength) + "...";
  return text;
}

}  // namespace

TVerifyResult VerifyCopy(TDataSet& source, TDataSet& dest, const std::string& tableName,
                         std::int64_t blobLimit, std::int64_t refused, TErrorLog& errorLog) {
  TVerifyResult result;
  // Each line carries the table name and the error marker, in the same form as the copy's own
  // error lines.
  auto line = [&](const std::string& message) {
    errorLog.Append(" <-Tabela-> " + tableName + kErrorMarker + "preverjanje: " + message);
  };
  // Source field -> destination field, matched by name as the copy matches them.
  std::vector<std::pair<int, int>> pairs;
  // Each source field takes the first destination field whose name SameText accepts. Unmatched
  // fields on either side are neither compared nor summed.
  for (int i = 0; i < source.FieldCount(); ++i)
    for (int j = 0; j < dest.FieldCount(); ++j)
      if (SameText(source.Fields(i).FieldName(), dest.Fields(j).FieldName())) {
        pairs.emplace_back(i, j);
        break;
      }
  auto compareAs = [&](int sourceField) {
    const auto how = kCompareAs.find(source.Fields(sourceField).DataType());
    return how == kCompareAs.end() ? TCompareAs::Text : how->second;
  };
  std::vector<TValueChecksum> sentSums(pairs.size());
  std::vector<TValueChecksum> gotSums(pairs.size());
  // sumSent adds every source record, including those later passed over as refused. sumGot adds
  // only destination records actually read, so refused records make the two sums differ.
  auto sumSent = [&] {
    for (std::size_t p = 0; p < pairs.size(); ++p)
      AddToChecksum(sentSums[p], compareAs(pairs[p].first),
                    [&] { return Sent(source.Fields(pairs[p].first), blobLimit); });
  };
  auto sumGot = [&] {
    for (std::size_t p = 0; p < pairs.size(); ++p)
      AddToChecksum(gotSums[p], compareAs(pairs[p].first),
                    [&] { return dest.Fields(pairs[p].second).AsVariant(); });
  };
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
      try {
        d.sent = Sent(field, blobLimit);
        d.got = dest.Fields(j).AsVariant();
        // The padding rule follows the destination column's type, not the source's.
        same = Same(how == kCompareAs.end() ? TCompareAs::Text : how->second, d.sent, d.got,
                    dest.Fields(j).DataType() == ftFixedChar);
      } catch (const std::exception&) {
        // A value that cannot be read or compared counts as a difference; d keeps whatever was
        // read before the throw.
        same = false;
      }
      if (!same) found.push_back(std::move(d));
    }
    return found;
  };
  result.Compared = true;
  // Each refused record may absorb one source record that either has no counterpart or differs, on
  // the assumption that it was the refused one.
  std::int64_t passable = refused;
  std::int64_t missing = 0;
  std::int64_t record = 0;
  for (; !source.Eof(); source.Next()) {
    ++record;
    sumSent();
    // Once the destination is exhausted, each remaining source record first uses up a pass and,
    // when none is left, counts as missing.
    if (dest.Eof()) {
      if (passable > 0)
        --passable;
      else
        ++missing;
      continue;
    }
    const std::vector<Difference> found = differences();
    // With refused 1, source A B C and destination A C: A matches, B differs from C and uses the
    // pass while the destination stays on C, then C matches C. The result is Records 2 and
    // Mismatches 0.
    if (!found.empty() && passable > 0) {
      --passable;
      continue;
    }
    // Records counts every paired destination record, whether or not its fields matched.
    // Mismatches counts differing values, not records.
    ++result.Records;
    for (const Difference& d : found)
      if (++result.Mismatches <= kLinesPerTable)
        line("zapis " + std::to_string(record) + ", polje " + d.field + ": poslano '" +
             Shown(d.sent) + "', prebrano '" + Shown(d.got) + "'");
    // The destination advances only here, after its record has been paired.
    sumGot();
    dest.Next();
  }
  if (missing > 0) {
    // Each missing record adds one mismatch.
    result.Mismatches += missing;
    line(std::to_string(missing) + " zapisov izvora ni na cilju");
  }
  std::int64_t extra = 0;
  // Destination records left after the source ended are extra. They are still summed, so the
  // destination checksum covers every record read.
  for (; !dest.Eof(); dest.Next()) {
    ++extra;
    sumGot();
  }
  if (extra > 0) {
    result.Mismatches += extra;
    line("cilj ima " + std::to_string(extra) + " zapisov več kot izvor");
  }
  // Reports the differences that were not logged one by one: with 130 mismatches, 30 are reported
  // here.
  if (result.Mismatches > kLinesPerTable)
    line("še " + std::to_string(result.Mismatches - kLinesPerTable) + " razlik");
  // The names are the source field names, in source field order, for the paired fields only.
  for (std::size_t p = 0; p < pairs.size(); ++p)
    result.Checksums.push_back({source.Fields(pairs[p].first).FieldName(), sentSums[p].Hex(),
                                gotSums[p].Hex(), sentSums[p].Values(), gotSums[p].Values()});
  return result;
}

}  // namespace selvane
