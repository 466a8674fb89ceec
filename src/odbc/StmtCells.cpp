/*
 * Reads and writes single cells of a statement's column records: each record holds a byte buffer
 * of rows × elementSize and one length indicator per row, except blob columns, which keep one
 * indicator and a stream for the whole column. Rows are 1-based throughout, and every public
 * accessor first checks the column and the row and returns an empty value on failure. Getters
 * convert the stored C type into the type asked for, and text cells can be re-read whole when they
 * were truncated. The typed setters format their value as text and pass it to SetCellText, which
 * trims it, checks its range and hands it to StoreText. StoreText parses the text back into the
 * cell's C type and sets the indicator. SetCellText then applies the empty-to-NULL rule last.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "odbc/OCLError.h"
#include "odbc/SqlTypes.h"
#include "odbc/Stmt.h"

namespace selvane {

namespace {

// Load and Save copy through memcpy, so a cell at any offset in the byte buffer can be read or
// written whatever its alignment.
template <class T>
T Load(const std::uint8_t* element) {
  T value;
  std::memcpy(&value, element, sizeof value);
  return value;
}

template <class T>
void Save(std::uint8_t* element, T value) {
  std::memcpy(element, &value, sizeof value);
}

bool IsFloatType(SQLSMALLINT cType) { return cType == SQL_C_FLOAT || cType == SQL_C_DOUBLE; }

// The value of an integer cell (the 64-bit forms read as signed 64-bit); nothing for other
// C types.
std::optional<std::int64_t> IntegerValue(SQLSMALLINT cType, const std::uint8_t* e) {
  // A UBIGINT cell is reinterpreted as signed, so one holding 2^64-1 reads as -1. BIT shares the
  // unsigned-byte path.
  switch (cType) {
    case SQL_C_BIT:
    case SQL_C_UTINYINT:
      return Load<std::uint8_t>(e);
    case SQL_C_STINYINT:
      return Load<std::int8_t>(e);
    case SQL_C_SSHORT:
      return Load<std::int16_t>(e);
    case SQL_C_USHORT:
      return Load<std::uint16_t>(e);
    case SQL_C_SLONG:
      return Load<std::int32_t>(e);
    case SQL_C_ULONG:
      return Load<std::uint32_t>(e);
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT:
      return Load<std::int64_t>(e);
    default:
      return std::nullopt;
  }
}

// Any type other than SQL_C_FLOAT is read as a double, so callers check IsFloatType first.
double FloatValue(SQLSMALLINT cType, const std::uint8_t* e) {
  return cType == SQL_C_FLOAT ? static_cast<double>(Load<float>(e)) : Load<double>(e);
}

// The integer a stored text stands for: a decimal integer, or a decimal number rounded half
// to even; 0 when it is neither.
std::int64_t IntegerFromText(const std::string& text) {
  // A plain integer wins. Otherwise "3.5" rounds to 4 and "2.5" to 2. A decimal that RoundHalfEven
  // cannot turn into an integer also yields 0.
  if (const auto v = ReadInteger(text)) return *v;
  if (const auto d = ReadDecimal(text))
    if (const auto v = RoundHalfEven(*d)) return *v;
  return 0;
}

// Whether the number in `text` can be stored in an integer cell of that C type. A 16- or
// 32-bit cell takes the signed and the unsigned range alike, since the setters of both forms
// share it. Text that is no number at all fits (it stores 0).
bool IntegerFits(SQLSMALLINT cType, const std::string& text) {
  // The 8-bit types take -128 to 255, so "300" is refused for a UTINYINT cell while "-1" is
  // accepted. The 64-bit types keep the full int64 range and rely on parsing alone.
  std::int64_t low = INT64_MIN;
  std::int64_t high = INT64_MAX;
  switch (cType) {
    case SQL_C_BIT:
    case SQL_C_UTINYINT:
    case SQL_C_STINYINT:
      low = INT8_MIN;
      high = UINT8_MAX;
      break;
    case SQL_C_SSHORT:
    case SQL_C_USHORT:
      low = INT16_MIN;
      high = UINT16_MAX;
      break;
    case SQL_C_SLONG:
    case SQL_C_ULONG:
      low = INT32_MIN;
      high = UINT32_MAX;
      break;
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT:
      break;
    default:
      return true;
  }
  std::optional<std::int64_t> value = ReadInteger(text);
  if (!value) {
    const auto decimal = ReadDecimal(text);
    if (!decimal) return true;
    // If rounding gives nothing, value stays empty and the text is reported as not fitting, unlike
    // text that is no number at all.
    value = RoundHalfEven(*decimal);
  }
  return value && *value >= low && *value <= high;
}

// A field of a date or time text: `count` characters from `first` (0-based) that must be a
// number.
std::optional<int> Field(const std::string& text, std::size_t first, std::size_t count) {
  // A start past the end gives nothing. A field near the end may be shorter than count, since
  // substr stops at the text's end. The range check keeps the value within what the 16-bit struct
  // fields are cast to.
  if (first >= text.size()) return std::nullopt;
  const auto v = ReadInteger(text.substr(first, count));
  if (!v || *v < INT16_MIN || *v > UINT16_MAX) return std::nullopt;
  return static_cast<int>(*v);
}

// Fields that the C type does not carry stay as ZeroTimeStamp gives them, and an unknown C type
// yields the zero stamp.
TTimeStamp FromElement(SQLSMALLINT cType, const std::uint8_t* e) {
  TTimeStamp ts = ZeroTimeStamp();
  if (cType == SQL_C_TYPE_DATE) {
    const auto d = Load<SQL_DATE_STRUCT>(e);
    ts.year = d.year;
    ts.month = d.month;
    ts.day = d.day;
  } else if (cType == SQL_C_TYPE_TIME) {
    const auto t = Load<SQL_TIME_STRUCT>(e);
    ts.hour = t.hour;
    ts.minute = t.minute;
    ts.second = t.second;
  } else if (cType == SQL_C_TYPE_TIMESTAMP) {
    ts = Load<TTimeStamp>(e);
  }
  return ts;
}

}  // namespace

// IsTimeText compares the narrowed SQL type, while IsDateText compares the raw one; both apply
// only to SQL_C_CHAR cells.
bool IsTimeText(const TColRec& rec) {
  return rec.cType == SQL_C_CHAR && NarrowSqlType(rec.sqlType) == SQL_TYPE_TIME;
}

bool IsDateText(const TColRec& rec) {
  return rec.cType == SQL_C_CHAR &&
         (rec.sqlType == SQL_TYPE_DATE || rec.sqlType == SQL_TYPE_TIMESTAMP);
}

// Row 1 is at offset 0, so with elementSize 16, row 3 starts at byte 32. A zero element size gives
// null, which callers treat as no value.
const std::uint8_t* THstmt::Element(const TColRec& rec, int row) const {
  if (rec.elementSize == 0) return nullptr;
  return rec.buffer.data() + static_cast<std::size_t>(row - 1) * rec.elementSize;
}

// For blobs, the single front indicator decides: a non-negative one reports the stream's current
// size, and a negative one such as SQL_NULL_DATA is passed back unchanged.
SQLLEN THstmt::CellLength(int col, int row) {
  const TColRec* rec = Column(col);
  if (rec == nullptr || !RowInRange(*rec, row)) return 0;
  if (rec->isBlob) {
    const SQLLEN length = rec->indicators.front();
    return length >= 0 ? static_cast<SQLLEN>(rec->stream.Size()) : length;
  }
  const SQLLEN length = rec->indicators[static_cast<std::size_t>(row - 1)];
  // A value cut to fit its buffer is as long as what the buffer holds; callers copy this
  // many bytes out of it.
  if ((rec->cType == SQL_C_CHAR || rec->cType == SQL_C_BINARY) && length >= 0)
    return std::min<SQLLEN>(length, static_cast<SQLLEN>(rec->Capacity()));
  return length;
}

// With a capacity of 10, an indicator of 25 counts as truncated while CellLength reports 10.
// SQL_NO_TOTAL also counts as truncated.
bool THstmt::CellTruncated(int col, int row) {
  const TColRec* rec = Column(col);
  if (rec == nullptr || !RowInRange(*rec, row) || rec->isBlob) return false;
  if (rec->cType != SQL_C_CHAR && rec->cType != SQL_C_BINARY) return false;
  const SQLLEN length = rec->indicators[static_cast<std::size_t>(row - 1)];
  return length == SQL_NO_TOTAL || length > static_cast<SQLLEN>(rec->Capacity());
}

// For a blob, any row writes the one shared indicator. A non-negative length resizes the stream to
// match, and blobKept is set.
void THstmt::SetCellLength(int col, int row, SQLLEN length) {
  TColRec* rec = Column(col);
  if (rec == nullptr || !RowInRange(*rec, row)) return;
  if (rec->isBlob) {
    rec->indicators.front() = length;
    if (length >= 0) rec->stream.Resize(static_cast<std::size_t>(length));
    rec->blobKept = true;
  } else {
    rec->indicators[static_cast<std::size_t>(row - 1)] = length;
  }
}

// Passing false leaves the indicator untouched; a later store is what replaces SQL_NULL_DATA.
void THstmt::SetColNull(int col, bool flag) {
  if (flag) SetCellLength(col, 1, SQL_NULL_DATA);
}

// Only row 1's indicator is set to SQL_COLUMN_IGNORE, but the ignore flag itself is stored for
// both true and false.
void THstmt::SetColIgnore(int col, bool flag) {
  TColRec* rec = Column(col);
  if (rec == nullptr) return;
  if (flag) SetCellLength(col, 1, SQL_COLUMN_IGNORE);
  rec->ignore = flag;
}

// A blob yields the stream's data only when CellMemory finds memory for the cell. Other cells
// yield a writable pointer into the row's element.
void* THstmt::CellValue(int col, int row) {
  TColRec* rec = Column(col);
  if (rec == nullptr || !RowInRange(*rec, row)) return nullptr;
  if (rec->isBlob) {
    const TBlobMemory* memory = CellMemory(col, row);
    return memory != nullptr ? rec->stream.Data() : nullptr;
  }
  return const_cast<std::uint8_t*>(Element(*rec, row));
}

// textAsBytes cells take exactly indicator bytes, clamped to 0 through Capacity, so a NULL
// indicator of -1 gives an empty string.
std::string THstmt::ElementText(const TColRec& rec, int row) const {
  const std::uint8_t* e = Element(rec, row);
  if (e == nullptr) return "";
  if (rec.textAsBytes) {
    const SQLLEN length = rec.indicators[static_cast<std::size_t>(row - 1)];
    return std::string(reinterpret_cast<const char*>(e),
                       static_cast<std::size_t>(
                           std::clamp<SQLLEN>(length, 0, static_cast<SQLLEN>(rec.Capacity()))));
  }
  switch (rec.cType) {
    case SQL_C_CHAR: {
      // As long as the driver says: a zero byte inside a value is part of it. A length the
      // driver did not give (a cell the program wrote, or none) ends at the terminator.
      const char* text = reinterpret_cast<const char*>(e);
      const SQLLEN length = rec.indicators[static_cast<std::size_t>(row - 1)];
      if (length >= 0 && static_cast<std::size_t>(length) <= rec.Capacity())
        return std::string(text, static_cast<std::size_t>(length));
      // strnlen is bounded by elementSize, so a buffer without a terminator is not read past its
      // element.
      return std::string(text, strnlen(text, rec.elementSize));
    }
    case SQL_C_FLOAT:
    case SQL_C_DOUBLE:
      return FloatText(FloatValue(rec.cType, e));
    case SQL_C_TYPE_DATE:
      return DateText(FromElement(rec.cType, e));
    case SQL_C_TYPE_TIME:
      return TimeText(FromElement(rec.cType, e));
    case SQL_C_TYPE_TIMESTAMP:
      return TimestampText(FromElement(rec.cType, e));
    default:
      // C types that are neither integer nor handled above read as empty text.
      if (const auto v = IntegerValue(rec.cType, e)) return std::to_string(*v);
      return "";
  }
}

// NULL reads as "", the same as empty text, so callers cannot tell the two apart from this result.
std::string THstmt::CellString(int col, int row) {
  TColRec* rec = Column(col);
  if (rec == nullptr || !RowInRange(*rec, row)) return "";
  if (rec->isBlob) {
    if (ReadBlob(*rec, col, row) == SQL_NULL_DATA) return "";
    // Text read in pieces is as long as the pieces; bytes end at their first zero as before.
    if (IsTextCell(*rec)) return rec->stream.ToString();
    return rec->stream.TextUpToZero();
  }
  if (rec->indicators[static_cast<std::size_t>(row - 1)] == SQL_NULL_DATA) return "";
  // Text longer than its buffer is read whole, never handed out cut.
  if (IsTextCell(*rec) && CellTruncated(col, row)) return Trimmed(*rec, WholeText(*rec, col, row));
  return Trimmed(*rec, ElementText(*rec, row));
}

// Only stTrimPadding is handled here: it drops trailing spaces only for columns whose narrowed SQL
// type is SQL_CHAR. Every other mode goes to TrimText.
std::string THstmt::Trimmed(const TColRec& rec, std::string text) const {
  if (string_trimming_ != TStringTrimming::stTrimPadding) return TrimText(text, string_trimming_);
  if (NarrowSqlType(rec.sqlType) == SQL_CHAR)
    while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Blob text is read through CellString; other blobs, NULL cells and text that is no decimal all
// give 0.
double THstmt::CellDouble(int col, int row) {
  TColRec* rec = Column(col);
  if (rec == nullptr || !RowInRange(*rec, row)) return 0;
  if (rec->isBlob)
    return rec->cType == SQL_C_CHAR ? ReadDecimal(CellString(col, row)).value_or(0) : 0;
  const std::uint8_t* e = Element(*rec, row);
  if (e == nullptr || rec->indicators[static_cast<std::size_t>(row - 1)] == SQL_NULL_DATA) return 0;
  if (rec->cType == SQL_C_CHAR) return ReadDecimal(ElementText(*rec, row)).value_or(0);
  if (IsFloatType(rec->cType)) return FloatValue(rec->cType, e);
  if (const auto v = IntegerValue(rec->cType, e)) return static_cast<double>(*v);
  return 0;
}

// Text goes through ReadInteger alone, without the decimal fallback that IntegerFromText has.
// Floats round half to even, so 2.5 gives 2, and anything unreadable gives 0.
std::int32_t THstmt::CellInteger(int col, int row) {
  TColRec* rec = Column(col);
  if (rec == nullptr || !RowInRange(*rec, row)) return 0;
  std::optional<std::int64_t> value;
  if (rec->isBlob) {
    if (rec->cType == SQL_C_CHAR) value = ReadInteger(CellString(col, row));
  } else if (const std::uint8_t* e = Element(*rec, row);
             e != nullptr && rec->indicators[static_cast<std::size_t>(row - 1)] != SQL_NULL_DATA) {
    if (rec->cType == SQL_C_CHAR)
      value = ReadInteger(ElementText(*rec, row));
    else if (IsFloatType(rec->cType))
      value = RoundHalfEven(FloatValue(rec->cType, e));
    else
      value = IntegerValue(rec->cType, e);
  }
  // 64-bit values are cut to their low 32 bits.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value.value_or(0)));
}

// CellSmallint and CellWord keep the low 16 bits, so an integer cell holding 70000 gives 4464.
std::int16_t THstmt::CellSmallint(int col, int row) {
  return static_cast<std::int16_t>(CellInteger(col, row));
}

std::uint16_t THstmt::CellWord(int col, int row) {
  return static_cast<std::uint16_t>(CellInteger(col, row));
}

// Only 64-bit cells are read in full here. Every other type goes through CellInteger and so is
// limited to 32 bits.
std::int64_t THstmt::CellLargeint(int col, int row) {
  TColRec* rec = Column(col);
  if (rec == nullptr || !RowInRange(*rec, row)) return 0;
  if (rec->cType == SQL_C_SBIGINT || rec->cType == SQL_C_UBIGINT) {
    const std::uint8_t* e = Element(*rec, row);
    if (e == nullptr || rec->indicators[static_cast<std::size_t>(row - 1)] == SQL_NULL_DATA)
      return 0;
    return Load<std::int64_t>(e);
  }
  return CellInteger(col, row);
}

// Blobs and NULL cells give the zero stamp. Time text is parsed as a time of day. Date or
// timestamp text that does not parse throws with the column's name instead of returning a default.
TTimeStamp THstmt::CellTimeStamp(int col, int row) {
  TColRec* rec = Column(col);
  if (rec == nullptr || !RowInRange(*rec, row) || rec->isBlob) return ZeroTimeStamp();
  const std::uint8_t* e = Element(*rec, row);
  if (e == nullptr || rec->indicators[static_cast<std::size_t>(row - 1)] == SQL_NULL_DATA)
    return ZeroTimeStamp();
  if (IsTimeText(*rec)) return ReadTimeOfDay(ElementText(*rec, row)).value_or(ZeroTimeStamp());
  if (IsDateText(*rec)) {
    const std::string text = ElementText(*rec, row);
    if (const auto value = ReadDateTimeText(text)) return *value;
    throw EQuarnelix("Column '" + col_names_.Strings(col - 1) + "' holds \"" + text +
                     "\", which is no day between the years 1 and 9999.");
  }
  return FromElement(rec->cType, e);
}

// This is the only setter that passes fromString as true, so it alone can write a blob and trigger
// the empty-to-NULL rule.
void THstmt::SetCellString(int col, int row, const std::string& value) {
  SetCellText(col, row, value, true);
}

void THstmt::SetCellDouble(int col, int row, double value) {
  SetCellText(col, row, FloatText(value), false);
}

void THstmt::SetCellInteger(int col, int row, std::int32_t value) {
  SetCellText(col, row, std::to_string(value), false);
}

void THstmt::SetCellLargeint(int col, int row, std::int64_t value) {
  SetCellText(col, row, std::to_string(value), false);
}

// Binary date and time columns get matching text. Other columns get a timestamp text, or a time of
// day when the column holds time text, and StoreText then parses that text by fixed positions.
void THstmt::SetCellTimeStamp(int col, int row, const TTimeStamp& value) {
  switch (ColCType(col)) {
    case SQL_C_TYPE_DATE:
      SetCellText(col, row, DateText(value), false);
      break;
    case SQL_C_TYPE_TIME:
      SetCellText(col, row, TimeText(value), false);
      break;
    default: {
      const TColRec* rec = Column(col);
      const bool time = rec != nullptr && IsTimeText(*rec);
      SetCellText(col, row, time ? TimeOfDayText(value) : TimestampText(value), false);
      break;
    }
  }
}

// The range check throws before any byte is written. The NULL rule comes last so that it overrides
// the length StoreText has just set.
void THstmt::SetCellText(int col, int row, const std::string& value, bool fromString) {
  TColRec* rec = Column(col);
  if (rec == nullptr || !RowInRange(*rec, row)) return;
  if (rec->isBlob && !fromString) return;
  const std::string text = TrimText(value, string_trimming_);
  SQLLEN& length =
      rec->isBlob ? rec->indicators.front() : rec->indicators[static_cast<std::size_t>(row - 1)];
  if (rec->isBlob) {
    rec->stream.Assign(text.data(), text.size());
    length = static_cast<SQLLEN>(text.size());
    rec->blobKept = true;
  } else {
    // Cut to the cell's bits, the value would arrive as another number.
    if (!IntegerFits(rec->cType, text))
      throw EQuarnelix(ocl_text::ValueOutOfRange(text, col_names_.Strings(col - 1)));
    StoreText(*rec, row, text);
  }
  // The test is on the trimmed text, so a value that trimming empties also becomes NULL under
  // these settings.
  if (fromString && text.empty() &&
      (empty_to_null_ == TEmptyToNull::enAlways ||
       (empty_to_null_ == TEmptyToNull::enIfNullable && rec->nullable == SQL_NULLABLE)))
    length = SQL_NULL_DATA;
}

void THstmt::StoreText(TColRec& rec, int row, const std::string& text) {
  auto* e = const_cast<std::uint8_t*>(Element(rec, row));
  if (e == nullptr) return;
  SQLLEN& length = rec.indicators[static_cast<std::size_t>(row - 1)];
  switch (rec.cType) {
    case SQL_C_CHAR: {
      // Text longer than the cell is cut, never inside a UTF-8 character.
      std::size_t n = std::min(text.size(), rec.Capacity());
      while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
      std::memcpy(e, text.data(), n);
      e[n] = 0;
      length = static_cast<SQLLEN>(n);
      return;
    }
    case SQL_C_BINARY: {
      // Binary data is bounded by elementSize rather than Capacity, and no terminator is written.
      const std::size_t n = std::min(text.size(), rec.elementSize);
      std::memcpy(e, text.data(), n);
      length = static_cast<SQLLEN>(n);
      return;
    }
    case SQL_C_FLOAT:
      Save(e, static_cast<float>(ReadDecimal(text).value_or(0)));
      length = sizeof(float);
      return;
    case SQL_C_DOUBLE:
      Save(e, ReadDecimal(text).value_or(0));
      length = sizeof(double);
      return;
    case SQL_C_BIT:
    case SQL_C_UTINYINT:
    case SQL_C_STINYINT:
      // The casts keep the low bits. SetCellText has already rejected values outside IntegerFits'
      // range, so with the shared ranges, 255 stored in an STINYINT cell reads back as -1.
      Save(e, static_cast<std::uint8_t>(IntegerFromText(text)));
      length = 1;
      return;
    case SQL_C_SSHORT:
    case SQL_C_USHORT:
      Save(e, static_cast<std::uint16_t>(IntegerFromText(text)));
      length = 2;
      return;
    case SQL_C_SLONG:
    case SQL_C_ULONG:
      Save(e, static_cast<std::uint32_t>(IntegerFromText(text)));
      length = 4;
      return;
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT:
      Save(e, IntegerFromText(text));
      length = 8;
      return;
    default:
      break;
  }

  // Dates and times: fixed positions; a text too short or a field that is no number stops
  // the store there, and the cell's length stays as it was.
  TTimeStamp ts = FromElement(rec.cType, e);
  const bool has_date = rec.cType == SQL_C_TYPE_DATE || rec.cType == SQL_C_TYPE_TIMESTAMP;
  const std::size_t minimum = rec.cType == SQL_C_TYPE_DATE   ? 10
                              : rec.cType == SQL_C_TYPE_TIME ? 8
                                                             : 21;
  if (text.size() < minimum) return;
  auto store = [&] {
    if (rec.cType == SQL_C_TYPE_DATE)
      Save(e, SQL_DATE_STRUCT{ts.year, ts.month, ts.day});
    else if (rec.cType == SQL_C_TYPE_TIME)
      Save(e, SQL_TIME_STRUCT{ts.hour, ts.minute, ts.second});
    else
      Save(e, ts);
  };
  // Each part gives a field's start position, its width and the function that puts its value into
  // the stamp.
  struct Part {
    std::size_t first, count;
    void (*put)(TTimeStamp&, int);
  };
  // A TIME text starts with the hour; a timestamp has its time after the date and one separator,
  // at position 11.
  const std::size_t time_at = rec.cType == SQL_C_TYPE_TIME ? 0 : 11;
  std::vector<Part> parts;
  if (has_date) {
    parts.push_back({0, 4, [](TTimeStamp& t, int v) { t.year = static_cast<SQLSMALLINT>(v); }});
    parts.push_back({5, 2, [](TTimeStamp& t, int v) { t.month = static_cast<SQLUSMALLINT>(v); }});
    parts.push_back({8, 2, [](TTimeStamp& t, int v) { t.day = static_cast<SQLUSMALLINT>(v); }});
  }
  if (rec.cType != SQL_C_TYPE_DATE) {
    parts.push_back(
        {time_at, 2, [](TTimeStamp& t, int v) { t.hour = static_cast<SQLUSMALLINT>(v); }});
    parts.push_back(
        {time_at + 3, 2, [](TTimeStamp& t, int v) { t.minute = static_cast<SQLUSMALLINT>(v); }});
    parts.push_back(
        {time_at + 6, 2, [](TTimeStamp& t, int v) { t.second = static_cast<SQLUSMALLINT>(v); }});
  }
  for (const Part& part : parts) {
    const auto v = Field(text, part.first, part.count);
    if (!v) return;
    part.put(ts, *v);
    store();
  }
  if (rec.cType == SQL_C_TYPE_TIMESTAMP) {
    const auto fraction = ReadInteger(text.substr(20));
    // The fraction is the integer written after position 20, taken as is with no scaling, so ".7"
    // gives 7. It must fit in 32 unsigned bits.
    if (!fraction || *fraction < 0 || *fraction > UINT32_MAX) return;
    ts.fraction = static_cast<SQLUINTEGER>(*fraction);
    store();
  }
  // 6 is the size of the date or time struct, which holds three 16-bit fields. The length is
  // reached only when every field parsed.
  length = static_cast<SQLLEN>(rec.cType == SQL_C_TYPE_TIMESTAMP ? sizeof(TTimeStamp) : 6);
}

}  // namespace selvane
