#include "desktop/firebird/Statement.h"

#include <ibase.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/DateTime.h"
#include "core/Exception.h"
#include "core/Text.h"
#include "desktop/Decimal.h"

namespace selvane::firebird {
namespace {

constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUnicodeFss = 3;
constexpr unsigned kCharsetUtf8 = 4;
// ISC_DATE counts days from 1858-11-17; TDateTime from 1899-12-30.
constexpr int kDateShift = 15018;
constexpr double kTimeUnitsPerDay = 86400.0 * ISC_TIME_SECONDS_PRECISION;
// 0001-01-01, the server's first day.
constexpr double kFirstFirebirdDay = -693593;

int BytesPerChar(unsigned charset) {
  switch (charset) {
    case kCharsetUtf8:
      return 4;
    case kCharsetUnicodeFss:
      return 3;
    default:
      return 1;
  }
}

std::vector<Column> Describe(Firebird::IMessageMetadata* meta) {
  std::vector<Column> out;
  if (!meta) return out;
  Status st;
  const unsigned count = meta->getCount(&st);
  st.Check();
  for (unsigned i = 0; i < count; ++i) {
    Column c;
    const char* alias = meta->getAlias(&st, i);
    st.Check();
    const char* field = meta->getField(&st, i);
    st.Check();
    c.name = alias && *alias ? alias : (field ? field : "");
    if (c.name.empty()) c.name = "parameter " + std::to_string(i + 1);
    c.sqlType = meta->getType(&st, i) & ~1u;
    c.subType = meta->getSubType(&st, i);
    c.scale = meta->getScale(&st, i);
    c.charSet = meta->getCharSet(&st, i);
    c.length = meta->getLength(&st, i);
    c.offset = meta->getOffset(&st, i);
    c.nullOffset = meta->getNullOffset(&st, i);
    c.required = !meta->isNullable(&st, i);
    st.Check();
    switch (c.sqlType) {
      case SQL_SHORT:
      case SQL_LONG:
      case SQL_INT64:
        if (c.scale < 0) {
          c.fieldType = ftBCD;
          c.size = -c.scale;
        } else {
          c.fieldType = c.sqlType == SQL_SHORT  ? ftSmallint
                        : c.sqlType == SQL_LONG ? ftInteger
                                                : ftLargeint;
        }
        break;
      case SQL_FLOAT:
      case SQL_DOUBLE:
      case SQL_D_FLOAT:
        c.fieldType = ftFloat;
        break;
      case SQL_TYPE_DATE:
        c.fieldType = ftDate;
        break;
      case SQL_TYPE_TIME:
        c.fieldType = ftTime;
        break;
      case SQL_TIMESTAMP:
        c.fieldType = ftDateTime;
        break;
      case SQL_TEXT:
        c.fieldType = c.charSet == kCharsetOctets ? ftBytes : ftFixedChar;
        c.size = static_cast<int>(c.length) / BytesPerChar(c.charSet);
        break;
      case SQL_VARYING:
        c.fieldType = c.charSet == kCharsetOctets ? ftVarBytes : ftString;
        c.size = static_cast<int>(c.length) / BytesPerChar(c.charSet);
        break;
      case SQL_BLOB:
        c.fieldType = c.subType == isc_blob_text ? ftMemo : ftBlob;
        break;
      case SQL_BOOLEAN:
        c.fieldType = ftBoolean;
        break;
      default:
        c.fieldType = ftUnknown;  // arrays and the like: not carried
        break;
    }
    out.push_back(std::move(c));
  }
  return out;
}

// Fixed-length text parameters are passed as variable-length text: the engine then pads
// them itself and reports the real length of a value that is too long.
Ref<Firebird::IMessageMetadata> VaryingText(Ref<Firebird::IMessageMetadata> meta) {
  if (!meta) return meta;
  Status st;
  const unsigned count = meta->getCount(&st);
  st.Check();
  bool anyText = false;
  for (unsigned i = 0; i < count; ++i) {
    anyText = anyText || (meta->getType(&st, i) & ~1u) == SQL_TEXT;
    st.Check();
  }
  if (!anyText) return meta;
  Ref<Firebird::IMetadataBuilder> builder(meta->getBuilder(&st));
  st.Check();
  for (unsigned i = 0; i < count; ++i) {
    if ((meta->getType(&st, i) & ~1u) != SQL_TEXT) continue;
    builder->setType(&st, i, SQL_VARYING | 1);
    st.Check();
  }
  Ref<Firebird::IMessageMetadata> varying(builder->getMetadata(&st));
  st.Check();
  return varying;
}

std::int64_t Pow10(int n) {
  std::int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// Cuts fixed-length text to its declared number of characters; the engine pads multi-byte
// text with blanks to the byte length of the column.
std::string CutToChars(std::string text, int chars) {
  std::size_t i = 0;
  int n = 0;
  while (i < text.size() && n < chars) {
    const auto lead = static_cast<unsigned char>(text[i]);
    i += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    ++n;
  }
  if (i < text.size()) text.resize(i);
  return text;
}

Bytes ReadBlob(Attachment& attachment, Transaction& transaction, ISC_QUAD id) {
  Status st;
  Ref<Firebird::IBlob> blob(attachment.get()->openBlob(&st, transaction.get(), &id, 0, nullptr));
  st.Check();
  Bytes out;
  std::vector<unsigned char> chunk(65535);
  for (;;) {
    unsigned got = 0;
    const int rc = blob->getSegment(&st, static_cast<unsigned>(chunk.size()), chunk.data(), &got);
    if (rc == Firebird::IStatus::RESULT_NO_DATA) break;
    st.Check();
    out.insert(out.end(), chunk.begin(), chunk.begin() + got);
  }
  blob->close(&st);
  if (!st.Failed()) blob.release();
  return out;
}

ISC_QUAD WriteBlob(Attachment& attachment, Transaction& transaction, const Bytes& data) {
  Status st;
  ISC_QUAD id{};
  Ref<Firebird::IBlob> blob(attachment.get()->createBlob(&st, transaction.get(), &id, 0, nullptr));
  st.Check();
  constexpr std::size_t kSegment = 32768;
  for (std::size_t at = 0; at < data.size(); at += kSegment) {
    const auto n = static_cast<unsigned>(std::min(kSegment, data.size() - at));
    blob->putSegment(&st, n, data.data() + at);
    st.Check();
  }
  blob->close(&st);
  st.Check();
  blob.release();
  return id;
}

[[noreturn]] void DoesNotFit(const Column& column, const std::string& why) {
  throw EDatabaseError("Value for " + column.name + " cannot be stored: " + why);
}

// A date-time value the server's day count can take, before it is converted to one.
TDateTime CalendarValue(const Column& column, const Variant& value) {
  const TDateTime v = value.ToDateTime();
  if (!IsCalendarDateTime(v) || v < kFirstFirebirdDay)
    DoesNotFit(column, FloatToText(v) + " is not a date from 0001-01-01 to 9999-12-31");
  return v;
}

template <class T>
T Load(const unsigned char* at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

template <class T>
void Store(unsigned char* at, T v) {
  std::memcpy(at, &v, sizeof v);
}

Bytes AsBytes(const Variant& value) {
  if (value.VarType() == Variant::Type::Bytes) return value.ToBytes();
  const std::string s = value.ToString();
  return Bytes(s.begin(), s.end());
}

std::int64_t ScaledInteger(const Column& column, const Variant& value) {
  const int places = -column.scale;
  switch (value.VarType()) {
    case Variant::Type::Integer:
    case Variant::Type::Boolean: {
      const std::int64_t v = value.ToInt64();
      const std::int64_t p = Pow10(places);
      if (v > std::numeric_limits<std::int64_t>::max() / p ||
          v < std::numeric_limits<std::int64_t>::min() / p)
        DoesNotFit(column, "numeric overflow");
      return v * p;
    }
    case Variant::Type::Currency:
    case Variant::Type::String: {
      const std::string text = value.VarType() == Variant::Type::Currency
                                   ? ScaledToText(value.ToCurrency().scaled, -4)
                                   : Trim(value.ToString());
      auto v = TextToScaled(text, column.scale);
      if (!v) DoesNotFit(column, "'" + text + "' is not a number that fits");
      return *v;
    }
    default: {
      const double d = value.ToDouble() * static_cast<double>(Pow10(places));
      if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) DoesNotFit(column, "numeric overflow");
      return std::llround(d);
    }
  }
}

void CheckRange(const Column& column, std::int64_t v, std::int64_t lo, std::int64_t hi) {
  if (v < lo || v > hi) DoesNotFit(column, "numeric overflow");
}

}  // namespace

Variant ReadValue(Attachment& attachment, Transaction& transaction, const Column& c,
                  const unsigned char* message) {
  if (Load<ISC_SHORT>(message + c.nullOffset) != 0) return Variant::Null();
  const unsigned char* at = message + c.offset;
  switch (c.sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      const std::int64_t v = c.sqlType == SQL_SHORT  ? Load<ISC_SHORT>(at)
                             : c.sqlType == SQL_LONG ? Load<ISC_LONG>(at)
                                                     : Load<ISC_INT64>(at);
      if (c.scale < 0) return Variant::FromString(ScaledToText(v, c.scale));
      return Variant::FromInteger(v);
    }
    case SQL_FLOAT:
      return Variant::FromFloat(Load<float>(at));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return Variant::FromFloat(Load<double>(at));
    case SQL_TYPE_DATE:
      return Variant::FromDateTime(Load<ISC_DATE>(at) - kDateShift);
    case SQL_TYPE_TIME:
      return Variant::FromDateTime(Load<ISC_TIME>(at) / kTimeUnitsPerDay);
    case SQL_TIMESTAMP: {
      const auto ts = Load<ISC_TIMESTAMP>(at);
      return Variant::FromDateTime(
          CombineDateTime(ts.timestamp_date - kDateShift, ts.timestamp_time / kTimeUnitsPerDay));
    }
    case SQL_TEXT: {
      std::string text(reinterpret_cast<const char*>(at), c.length);
      if (c.charSet == kCharsetOctets) return Variant::FromBytes(Bytes(text.begin(), text.end()));
      return Variant::FromString(CutToChars(std::move(text), c.size));
    }
    case SQL_VARYING: {
      const auto n = Load<ISC_USHORT>(at);
      const auto* data = at + sizeof(ISC_USHORT);
      if (c.charSet == kCharsetOctets) return Variant::FromBytes(Bytes(data, data + n));
      return Variant::FromString(std::string(reinterpret_cast<const char*>(data), n));
    }
    case SQL_BLOB: {
      const bool text = c.subType == isc_blob_text && c.charSet != kCharsetOctets;
      Bytes data = ReadBlob(attachment, transaction, Load<ISC_QUAD>(at));
      return text ? Variant::FromString(std::string(data.begin(), data.end()))
                  : Variant::FromBytes(std::move(data));
    }
    case SQL_BOOLEAN:
      return Variant::FromBoolean(Load<FB_BOOLEAN>(at) != 0);
    default:
      return Variant::Null();
  }
}

void WriteValue(Attachment& attachment, Transaction& transaction, const Column& c,
                const Variant& value, unsigned char* message) {
  if (value.IsNull()) {
    Store<ISC_SHORT>(message + c.nullOffset, -1);
    return;
  }
  Store<ISC_SHORT>(message + c.nullOffset, 0);
  unsigned char* at = message + c.offset;
  try {
    switch (c.sqlType) {
      case SQL_SHORT: {
        const auto v = ScaledInteger(c, value);
        CheckRange(c, v, std::numeric_limits<ISC_SHORT>::min(),
                   std::numeric_limits<ISC_SHORT>::max());
        Store<ISC_SHORT>(at, static_cast<ISC_SHORT>(v));
        break;
      }
      case SQL_LONG: {
        const auto v = ScaledInteger(c, value);
        CheckRange(c, v, std::numeric_limits<ISC_LONG>::min(),
                   std::numeric_limits<ISC_LONG>::max());
        Store<ISC_LONG>(at, static_cast<ISC_LONG>(v));
        break;
      }
      case SQL_INT64:
        Store<ISC_INT64>(at, ScaledInteger(c, value));
        break;
      case SQL_FLOAT: {
        const double d = value.ToDouble();
        // From half a step above the largest float on, the value would round to infinity.
        if (std::isfinite(d) && std::fabs(d) >= 0x1.ffffffp127) DoesNotFit(c, "numeric overflow");
        Store<float>(at, static_cast<float>(d));
        break;
      }
      case SQL_DOUBLE:
      case SQL_D_FLOAT:
        Store<double>(at, value.ToDouble());
        break;
      case SQL_TYPE_DATE:
        Store<ISC_DATE>(at, static_cast<ISC_DATE>(DatePart(CalendarValue(c, value)) + kDateShift));
        break;
      case SQL_TYPE_TIME: {
        auto units = std::llround(TimePart(value.ToDateTime()) * kTimeUnitsPerDay);
        if (units >= static_cast<long long>(kTimeUnitsPerDay)) units = 0;  // reached midnight
        Store<ISC_TIME>(at, static_cast<ISC_TIME>(units));
        break;
      }
      case SQL_TIMESTAMP: {
        const TDateTime v = CalendarValue(c, value);
        auto units = std::llround(TimePart(v) * kTimeUnitsPerDay);
        auto days = static_cast<ISC_DATE>(DatePart(v) + kDateShift);
        if (units >= static_cast<long long>(kTimeUnitsPerDay)) {  // rounding reached midnight
          units = 0;
          ++days;
        }
        Store<ISC_TIMESTAMP>(at, ISC_TIMESTAMP{days, static_cast<ISC_TIME>(units)});
        break;
      }
      case SQL_TEXT: {
        const Bytes data = AsBytes(value);
        if (data.size() > c.length)
          DoesNotFit(c, "string right truncation, " + std::to_string(data.size()) +
                            " bytes where " + std::to_string(c.length) + " fit");
        // An empty value has no bytes to copy (and memcpy must not see its null pointer).
        if (!data.empty()) std::memcpy(at, data.data(), data.size());
        std::memset(at + data.size(), c.charSet == kCharsetOctets ? 0 : ' ',
                    c.length - data.size());
        break;
      }
      case SQL_VARYING: {
        const Bytes data = AsBytes(value);
        if (data.size() > c.length)
          DoesNotFit(c, "string right truncation, " + std::to_string(data.size()) +
                            " bytes where " + std::to_string(c.length) + " fit");
        Store<ISC_USHORT>(at, static_cast<ISC_USHORT>(data.size()));
        if (!data.empty()) std::memcpy(at + sizeof(ISC_USHORT), data.data(), data.size());
        break;
      }
      case SQL_BLOB:
        Store<ISC_QUAD>(at, WriteBlob(attachment, transaction, AsBytes(value)));
        break;
      case SQL_BOOLEAN:
        Store<FB_BOOLEAN>(at, value.ToBoolean() ? FB_TRUE : FB_FALSE);
        break;
      default:
        DoesNotFit(c, "its type is not supported");
    }
  } catch (const EConvertError& e) {
    DoesNotFit(c, e.what());
  }
}

Statement::Statement(Attachment& attachment, Transaction& transaction, const std::string& sql)
    : attachment_(&attachment) {
  Status st;
  stmt_ = Ref<Firebird::IStatement>(attachment.get()->prepare(
      &st, transaction.get(), static_cast<unsigned>(sql.size()), sql.c_str(), SQL_DIALECT_V6,
      Firebird::IStatement::PREPARE_PREFETCH_METADATA));
  st.Check();
  type_ = stmt_->getType(&st);
  st.Check();
  inMeta_ = Ref<Firebird::IMessageMetadata>(stmt_->getInputMetadata(&st));
  st.Check();
  inMeta_ = VaryingText(std::move(inMeta_));
  outMeta_ = Ref<Firebird::IMessageMetadata>(stmt_->getOutputMetadata(&st));
  st.Check();
  params_ = Describe(inMeta_.get());
  columns_ = std::make_shared<const std::vector<Column>>(Describe(outMeta_.get()));
  if (outMeta_) {
    outLength_ = outMeta_->getMessageLength(&st);
    st.Check();
  }
}

Statement::~Statement() {
  if (stmt_) {
    Status st;
    stmt_->free(&st);
    if (!st.Failed()) stmt_.release();
  }
}

Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;

std::vector<unsigned char> Statement::BindParams(Transaction& transaction, const Row& params) {
  if (params.size() != params_.size())
    throw EDatabaseError("The statement takes " + std::to_string(params_.size()) + " parameters, " +
                         std::to_string(params.size()) + " given");
  std::vector<unsigned char> buffer;
  if (!inMeta_) return buffer;
  Status st;
  buffer.resize(inMeta_->getMessageLength(&st));
  st.Check();
  for (std::size_t i = 0; i < params.size(); ++i)
    WriteValue(*attachment_, transaction, params_[i], params[i], buffer.data());
  return buffer;
}

void Statement::NameParams(const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size() && i < params_.size(); ++i) params_[i].name = names[i];
}

std::uint64_t Statement::Execute(Transaction& transaction, const Row& params) {
  auto in = BindParams(transaction, params);
  std::vector<unsigned char> out(outLength_);
  Status st;
  if (type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd) {
    Cursor cursor = Open(transaction, params);
    cursor.Close();
    return 0;
  }
  stmt_->execute(&st, transaction.get(), inMeta_.get(), in.empty() ? nullptr : in.data(),
                 outMeta_.get(), out.empty() ? nullptr : out.data());
  st.Check();
  const auto affected = stmt_->getAffectedRecords(&st);
  st.Check();
  return affected;
}

Cursor Statement::Open(Transaction& transaction, const Row& params) {
  if (!HasResult()) throw EDatabaseError("The statement does not return a result");
  auto in = BindParams(transaction, params);
  Cursor cursor;
  cursor.attachment_ = attachment_;
  cursor.transaction_ = &transaction;
  cursor.columns_ = columns_;
  cursor.buffer_.resize(outLength_);
  Status st;
  if (type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd) {
    stmt_->addRef();
    cursor.stmt_ = Ref<Firebird::IStatement>(stmt_.get());
    cursor.rs_ = Ref<Firebird::IResultSet>(stmt_->openCursor(&st, transaction.get(), inMeta_.get(),
                                                             in.empty() ? nullptr : in.data(),
                                                             outMeta_.get(), 0));
    st.Check();
    return cursor;
  }
  // A procedure or a statement with RETURNING gives its one row from the execution.
  stmt_->execute(&st, transaction.get(), inMeta_.get(), in.empty() ? nullptr : in.data(),
                 outMeta_.get(), cursor.buffer_.data());
  st.Check();
  Row row;
  for (const auto& c : *columns_)
    row.push_back(ReadValue(*attachment_, transaction, c, cursor.buffer_.data()));
  cursor.single_ = std::move(row);
  return cursor;
}

Cursor::~Cursor() { Close(); }
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&& other) noexcept {
  if (this != &other) {
    Close();
    attachment_ = other.attachment_;
    transaction_ = other.transaction_;
    columns_ = std::move(other.columns_);
    stmt_ = std::move(other.stmt_);
    rs_ = std::move(other.rs_);
    buffer_ = std::move(other.buffer_);
    single_ = std::move(other.single_);
  }
  return *this;
}

std::optional<Row> Cursor::Fetch() {
  if (single_) {
    std::optional<Row> row = std::move(single_);
    single_.reset();
    return row;
  }
  if (!rs_) return std::nullopt;
  Status st;
  const int rc = rs_->fetchNext(&st, buffer_.data());
  if (rc == Firebird::IStatus::RESULT_NO_DATA) {
    Close();
    return std::nullopt;
  }
  st.Check();
  Row row;
  row.reserve(columns_->size());
  for (const auto& c : *columns_)
    row.push_back(ReadValue(*attachment_, *transaction_, c, buffer_.data()));
  return row;
}

void Cursor::Close() {
  single_.reset();
  if (rs_) {
    Status st;
    rs_->close(&st);
    if (!st.Failed())
      rs_.release();
    else
      rs_.reset();
  }
  stmt_.reset();
}

}  // namespace selvane::firebird
