#include <algorithm>

#include "core/Text.h"
#include "odbc/OCLError.h"
#include "odbc/SqlTypes.h"
#include "odbc/Stmt.h"

namespace selvane {

namespace {

// Character columns are described in characters; their buffers hold UTF-8 bytes, at most four
// to a character. A huge described size is not multiplied beyond this many bytes.
constexpr SQLULEN kMaxCharElement = SQLULEN{1} << 24;
// Significant digits a double carries without changing any of them.
constexpr SQLULEN kExactDoubleDigits = 15;
// Room for a time of day as text: hours (MariaDB's go to 838, with a sign), minutes, seconds,
// nine fraction digits and the terminating zero, with some to spare.
constexpr std::size_t kTimeOfDayText = 32;
// Room for a date and time as text: a year of any length, "BC", a zone, with some to spare.
constexpr std::size_t kDateText = 64;
// Room for a NUMERIC whose driver does not say how many digits it has.
constexpr std::size_t kUnsizedNumericText = 1024;

std::size_t CTypeSize(SQLSMALLINT cType) {
  switch (cType) {
    case SQL_C_DOUBLE:
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT:
      return 8;
    case SQL_C_FLOAT:
    case SQL_C_SLONG:
    case SQL_C_ULONG:
      return 4;
    case SQL_C_SSHORT:
    case SQL_C_USHORT:
      return 2;
    case SQL_C_BIT:
    case SQL_C_STINYINT:
    case SQL_C_UTINYINT:
      return 1;
    case SQL_C_TYPE_DATE:
    case SQL_C_TYPE_TIME:
      return 6;
    case SQL_C_TYPE_TIMESTAMP:
      return 16;
    default:
      return 0;
  }
}

// SQLite keeps no column sizes, and its driver describes every BLOB as BINARY(255) whatever
// the value measures: its binary column sizes are no limit of their values.
bool IsSqlite(THdbc* dbc) {
  return dbc != nullptr && SameText(dbc->InfoString(SQL_DBMS_NAME), "SQLite");
}

// SQLite keeps every integer in up to eight bytes whatever type its column declares, while its
// driver describes an INTEGER column as 32 bits (SMALLINT as 16): such a column is read as
// the 64 bits its values may need.
constexpr SQLSMALLINT kSqliteIntegerTypes[] = {SQL_INTEGER, SQL_SMALLINT, SQL_TINYINT};

bool IsSqliteIntegerType(SQLSMALLINT sqlType) {
  for (const SQLSMALLINT type : kSqliteIntegerTypes)
    if (type == sqlType) return true;
  return false;
}

}  // namespace

bool IsTextCell(const TColRec& rec) { return rec.cType == SQL_C_CHAR || rec.textAsBytes; }

std::size_t TColRec::Capacity() const {
  if (cType == SQL_C_CHAR) return elementSize > 0 ? elementSize - 1 : 0;
  return elementSize;
}

void THstmt::BindCols() {
  if (cols_bound_) return;
  try {
    DescribeAndBindCols();
  } catch (...) {
    // Nothing stays half bound: a later call describes the columns afresh.
    ReleaseCols();
    throw;
  }
}

void THstmt::DescribeAndBindCols() {
  const SQLHSTMT h = handle_.Get();
  SQLLEN count = 0;
  if (!IsSuccess(SQLColAttribute(h, 0, SQL_DESC_COUNT, nullptr, 0, nullptr, &count))) {
    // Some drivers (SQLite's) refuse column 0 unless bookmarks are on.
    SQLSMALLINT n = 0;
    Check(SQLNumResultCols(h, &n));
    count = n;
  }
  const std::size_t rows = row_set_size_;
  const bool sqlite = IsSqlite(hdbc_);
  for (SQLUSMALLINT i = 1; i <= count; ++i) {
    SQLCHAR name[256] = {};
    SQLSMALLINT name_length = 0;
    auto rec = std::make_unique<TColRec>();
    Check(SQLDescribeCol(h, i, name, sizeof name, &name_length, &rec->sqlType, &rec->columnSize,
                         &rec->decimalDigits, &rec->nullable));
    const std::string column_name(reinterpret_cast<const char*>(name));
    col_names_.Add(column_name);
    bool textAsBytes = false;
    if (const auto readAs = columns_read_as_.find(column_name); readAs != columns_read_as_.end()) {
      rec->sqlType = readAs->second.sqlType;
      rec->columnSize = readAs->second.size;
      rec->decimalDigits = 0;
      textAsBytes = readAs->second.bytes;
    }

    // A binary column whose size the driver only guesses is read as long data, in pieces:
    // a buffer of the guessed size would cut every longer value.
    if (sqlite && (rec->sqlType == SQL_BINARY || rec->sqlType == SQL_VARBINARY)) {
      rec->sqlType = SQL_LONGVARBINARY;
      rec->columnSize = 0;
    }
    if (sqlite && IsSqliteIntegerType(rec->sqlType)) {
      rec->sqlType = SQL_BIGINT;
      rec->columnSize = 19;
    }
    // A GUID is read and written as its text, which every driver at hand turns into its own
    // form (PostgreSQL's takes no binary GUID for a uuid column).
    const SQLSMALLINT type = rec->sqlType == SQL_GUID ? SQL_CHAR : NarrowSqlType(rec->sqlType);
    auto is_unsigned = [&] {
      SQLLEN flag = 0;
      Check(SQLColAttribute(h, i, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &flag));
      return flag != 0;
    };
    bool has_buffer = true;
    switch (type) {
      case SQL_CHAR:
      case SQL_VARCHAR:
      case SQL_LONGVARCHAR:
        rec->textAsBytes = textAsBytes;
        rec->cType = rec->textAsBytes ? SQL_C_BINARY : SQL_C_CHAR;
        break;
      case SQL_NUMERIC:
      case SQL_DECIMAL:
        // A double keeps 15 significant digits; wider exact numbers (amounts, identifiers
        // kept as NUMERIC(18,0)) are read as their decimal text so that no digit changes.
        rec->cType = rec->columnSize == 0 || rec->columnSize > kExactDoubleDigits ? SQL_C_CHAR
                                                                                  : SQL_C_DOUBLE;
        break;
      case SQL_FLOAT:
      case SQL_DOUBLE:
        rec->cType = SQL_C_DOUBLE;
        break;
      case SQL_REAL:
        rec->cType = SQL_C_FLOAT;
        break;
      case SQL_INTEGER:
        rec->cType = is_unsigned() ? SQL_C_ULONG : SQL_C_SLONG;
        break;
      case SQL_SMALLINT:
        rec->cType = is_unsigned() ? SQL_C_USHORT : SQL_C_SSHORT;
        break;
      case SQL_TINYINT:
        rec->cType = is_unsigned() ? SQL_C_UTINYINT : SQL_C_STINYINT;
        break;
      case SQL_BIGINT:
        rec->cType = is_unsigned() ? SQL_C_UBIGINT : SQL_C_SBIGINT;
        break;
      case SQL_BIT:
        rec->cType = SQL_C_BIT;
        break;
      case SQL_TYPE_DATE:
      case SQL_TYPE_TIMESTAMP:
        rec->cType = dates_as_text_ ? SQL_C_CHAR : type;
        break;
      case SQL_TYPE_TIME:
        // As text: the ODBC time record has no fraction, and drivers that fill a timestamp
        // record from a TIME leave its fraction out too (MariaDB's, SQLite's).
        rec->cType = SQL_C_CHAR;
        break;
      case SQL_BINARY:
      case SQL_VARBINARY:
        rec->cType = SQL_C_BINARY;
        break;
      default:
        rec->cType = SQL_C_BINARY;
        has_buffer = false;
        break;
    }
    rec->isBlob = type == SQL_LONGVARCHAR || type == SQL_LONGVARBINARY;
    if (rec->isBlob) has_buffer = false;

    if (type == SQL_CHAR || type == SQL_VARCHAR) {
      const SQLULEN bytes = rec->columnSize > kMaxCharElement / 4
                                ? std::max(rec->columnSize, kMaxCharElement)
                                : rec->columnSize * 4;
      rec->elementSize = static_cast<std::size_t>(bytes) + 1;
    } else if (rec->cType == SQL_C_CHAR && (type == SQL_NUMERIC || type == SQL_DECIMAL)) {
      // Sign, leading zero, point, every digit and the terminating zero.
      rec->elementSize = static_cast<std::size_t>(std::min<SQLULEN>(rec->columnSize, 1000)) + 4;
      if (rec->columnSize == 0) rec->elementSize = kUnsizedNumericText;
    } else if (type == SQL_TYPE_TIME) {
      rec->elementSize = kTimeOfDayText;
    } else if (IsDateText(*rec)) {
      rec->elementSize = kDateText;
    } else if (type == SQL_BINARY || type == SQL_VARBINARY) {
      rec->elementSize = static_cast<std::size_t>(rec->columnSize);
    } else {
      rec->elementSize = CTypeSize(rec->cType);
    }
    if (!has_buffer) rec->elementSize = 0;
    rec->buffer.assign(rows * rec->elementSize, 0);
    rec->indicators.assign(rows, SQL_NULL_DATA);

    if (rec->isBlob) {
      has_blobs_ = true;
    } else if (has_buffer) {
      const bool sized = rec->cType == SQL_C_CHAR || rec->cType == SQL_C_BINARY;
      Check(SQLBindCol(h, i, rec->cType, rec->buffer.data(),
                       sized ? static_cast<SQLLEN>(rec->elementSize) : 0, rec->indicators.data()));
    }
    // A column of a type without a C form gets no buffer and is not bound: it never
    // receives a value and reads as NULL.
    cols_.push_back(std::move(rec));
    num_cols_ = static_cast<int>(cols_.size());
  }

  row_status_.assign(rows, SQL_ROW_NOROW);
  row_status_.front() = SQL_ROW_SUCCESS;
  row_flags_.assign(rows, 0);

  if ((cursor_attributes_ & SQL_CA1_BOOKMARK) != 0) {
    // A driver that cannot describe the bookmark column keeps the previous length.
    SQLLEN length = 0;
    if (IsSuccess(SQLColAttribute(h, 0, SQL_DESC_OCTET_LENGTH, nullptr, 0, nullptr, &length)) &&
        length > 0)
      bookmark_length_ = length;
  }
  if (bind_bookmarks_) {
    bookmarks_ = std::make_unique<TColRec>();
    bookmarks_->cType = SQL_C_VARBOOKMARK;
    bookmarks_->elementSize = static_cast<std::size_t>(bookmark_length_);
    bookmarks_->buffer.assign(rows * bookmarks_->elementSize, 0);
    bookmarks_->indicators.assign(rows, 0);
    // A driver may take bookmarks and still refuse to bind them (SQLite's does): they are
    // then read row by row instead of failing every fetch.
    if (!IsSuccess(SQLBindCol(h, 0, SQL_C_VARBOOKMARK, bookmarks_->buffer.data(), bookmark_length_,
                              bookmarks_->indicators.data()))) {
      bind_bookmarks_ = false;
      bookmarks_.reset();
    }
  }
  if (row_set_size_ > 1) has_blobs_ = false;
  SQLSetStmtAttr(h, SQL_ATTR_ROW_STATUS_PTR, row_status_.data(), 0);
  cols_bound_ = true;
}

SQLRETURN THstmt::ReleaseCols() {
  SQLRETURN rc = SQL_SUCCESS;
  if (Allocated()) {
    // The driver lets go of every buffer before it is freed.
    if (bookmarks_) SQLBindCol(handle_.Get(), 0, SQL_C_VARBOOKMARK, nullptr, 0, nullptr);
    SQLSetStmtAttr(handle_.Get(), SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    rc = SQLFreeStmt(handle_.Get(), SQL_UNBIND);
  }
  cols_.clear();
  bookmarks_.reset();
  row_status_.clear();
  row_flags_.clear();
  num_cols_ = 0;
  rows_fetched_ = 0;
  col_names_.Clear();
  has_blobs_ = false;
  cols_bound_ = false;
  return rc;
}

void THstmt::UnbindCols() {
  const SQLRETURN rc = ReleaseCols();
  if (Allocated()) Check(rc);
}

int THstmt::NumCols() {
  Init();
  BindCols();
  return num_cols_;
}

int THstmt::ColByName(const std::string& name) {
  BindCols();
  for (int i = 0; i < col_names_.Count(); ++i)
    if (SameText(col_names_.Strings(i), name)) return i + 1;
  throw EQuarnelix(ocl_text::IdentifierNotFound(name));
}

TColRec* THstmt::Column(int col) {
  Init();
  BindCols();
  if (col < 1 || col > num_cols_) return nullptr;
  return cols_[static_cast<std::size_t>(col - 1)].get();
}

bool THstmt::RowInRange(const TColRec& rec, int row) const {
  return row >= 1 && static_cast<std::size_t>(row) <= rec.indicators.size();
}

SQLSMALLINT THstmt::ColCType(int col) {
  const TColRec* rec = Column(col);
  return rec != nullptr ? rec->cType : 0;
}
SQLSMALLINT THstmt::ColSqlType(int col) {
  const TColRec* rec = Column(col);
  return rec != nullptr ? rec->sqlType : 0;
}
SQLULEN THstmt::ColSize(int col) {
  const TColRec* rec = Column(col);
  return rec != nullptr ? rec->columnSize : 0;
}
SQLSMALLINT THstmt::ColScale(int col) {
  const TColRec* rec = Column(col);
  return rec != nullptr ? rec->decimalDigits : 0;
}
SQLSMALLINT THstmt::ColNullable(int col) {
  const TColRec* rec = Column(col);
  return rec != nullptr ? rec->nullable : SQL_NULLABLE_UNKNOWN;
}
bool THstmt::ColIsBlob(int col) {
  const TColRec* rec = Column(col);
  return rec != nullptr && rec->isBlob;
}
bool THstmt::ColPrimary(int col) {
  const TColRec* rec = Column(col);
  return rec != nullptr && rec->primary;
}
void THstmt::SetColPrimary(int col, bool flag) {
  if (TColRec* rec = Column(col)) rec->primary = flag;
}

}  // namespace selvane
