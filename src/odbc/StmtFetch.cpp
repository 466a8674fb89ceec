#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "odbc/OCLError.h"
#include "odbc/Stmt.h"

namespace selvane {

namespace {

// Bookmarks longer than this are no bookmarks a driver would hand out.
constexpr SQLLEN kMaxBookmark = 64;
// Bytes of one piece of a text read in pieces.
constexpr std::size_t kTextPiece = 8192;

}  // namespace

bool THstmt::Fetch(SQLSMALLINT orientation, SQLLEN offset) {
  Init();
  DoBeforeFetch();
  BindCols();
  const SQLHSTMT h = handle_.Get();
  const SQLRETURN rc = orientation == SQL_FETCH_NEXT && hdbc_->CursorLib() == SQL_CUR_USE_DRIVER
                           ? SQLFetch(h)
                           : SQLFetchScroll(h, orientation, offset);
  std::fill(row_flags_.begin(), row_flags_.end(), 0);
  if (rc == SQL_NO_DATA) {
    rows_fetched_ = 0;
    return false;
  }
  Check(rc);
  for (int col = 1; col <= num_cols_; ++col) {
    TColRec& rec = *cols_[static_cast<std::size_t>(col - 1)];
    rec.wholeTexts.clear();
    if (!rec.isBlob) continue;
    rec.blobKept = false;
    if (!has_blobs_) continue;
    rec.blobRead = false;
    if (blob_deferral_)
      rec.indicators.front() = SQL_NULL_DATA;
    else
      rec.indicators.front() = ReadBlob(rec, col, 1);
  }
  DoAfterFetch();
  return true;
}

bool THstmt::FetchBookmark(const Bytes& bookmark) {
  Init();
  BindCols();
  // The driver reads the bookmark through a pointer; a copy of our own outlives the caller's.
  fetch_bookmark_ = bookmark;
  if (fetch_bookmark_.size() < static_cast<std::size_t>(bookmark_length_))
    fetch_bookmark_.resize(static_cast<std::size_t>(bookmark_length_), 0);
  Check(SQLSetStmtAttr(handle_.Get(), SQL_ATTR_FETCH_BOOKMARK_PTR, fetch_bookmark_.data(),
                       static_cast<SQLINTEGER>(bookmark_length_)));
  return Fetch(SQL_FETCH_BOOKMARK, 0);
}

Bytes THstmt::Bookmark() {
  Init();
  BindCols();
  if ((cursor_attributes_ & SQL_CA1_BOOKMARK) == 0 || !RowValid(1)) return {};
  Bytes bookmark(static_cast<std::size_t>(bookmark_length_), 0);
  if (bind_bookmarks_ && bookmarks_) {
    std::memcpy(bookmark.data(), bookmarks_->buffer.data(), bookmark.size());
    return bookmark;
  }
  if (!IsSuccess(SQLSetPos(handle_.Get(), 1, SQL_POSITION, SQL_LOCK_NO_CHANGE))) return {};
  SQLLEN length = 0;
  Check(
      SQLGetData(handle_.Get(), 0, SQL_C_VARBOOKMARK, bookmark.data(), bookmark_length_, &length));
  if (length > bookmark_length_ && length <= kMaxBookmark) {
    // The driver could not describe its bookmarks and they are longer than assumed: take
    // the whole bookmark, and its length from now on.
    bookmark_length_ = length;
    bookmark.assign(static_cast<std::size_t>(length), 0);
    if (!IsSuccess(SQLSetPos(handle_.Get(), 1, SQL_POSITION, SQL_LOCK_NO_CHANGE))) return {};
    Check(SQLGetData(handle_.Get(), 0, SQL_C_VARBOOKMARK, bookmark.data(), bookmark_length_,
                     nullptr));
  }
  return bookmark;
}

SQLUSMALLINT THstmt::RowStatus(int row) const {
  if (row < 1 || static_cast<std::size_t>(row) > row_status_.size()) return SQL_ROW_NOROW;
  return row_status_[static_cast<std::size_t>(row - 1)];
}

bool THstmt::RowValid(int row) const {
  switch (RowStatus(row)) {
    case SQL_ROW_SUCCESS:
    case SQL_ROW_UPDATED:
    case SQL_ROW_ADDED:
    case SQL_ROW_SUCCESS_WITH_INFO:
      return true;
    default:
      return false;
  }
}

std::uint16_t THstmt::RowFlags(int row) const {
  if (row < 1 || static_cast<std::size_t>(row) > row_flags_.size()) return 0;
  return row_flags_[static_cast<std::size_t>(row - 1)] & 0x000F;
}

void THstmt::SetRowFlags(int row, std::uint16_t flags) {
  if (row < 1 || static_cast<std::size_t>(row) > row_flags_.size()) return;
  std::uint16_t& entry = row_flags_[static_cast<std::size_t>(row - 1)];
  entry = static_cast<std::uint16_t>((entry & 0xFFF0) | (flags & 0x000F));
}

SQLLEN THstmt::ReadBlob(TColRec& rec, int col, int row) {
  if (rec.blobKept) return rec.indicators.front();
  if (row_set_size_ <= 1) {
    if (rec.blobRead) return rec.indicators.front();
    const SQLLEN length = ReadBlobData(rec, col);
    rec.blobRead = true;
    return length;
  }
  if ((cursor_attributes_ & SQL_CA1_POS_POSITION) == 0) return rec.indicators.front();
  // A row the fetch did not fill cannot be positioned on (the driver refuses it); it has no
  // value to read.
  if (!RowValid(row)) return SQL_NULL_DATA;
  Check(
      SQLSetPos(handle_.Get(), static_cast<SQLSETPOSIROW>(row), SQL_POSITION, SQL_LOCK_NO_CHANGE));
  try {
    return ReadBlobData(rec, col);
  } catch (const EODBC& e) {
    if (e.RetCode() != SQL_NO_DATA) throw;
    return rec.indicators.front();
  }
}

SQLLEN THstmt::ReadBlobData(TColRec& rec, int col) {
  const SQLHSTMT h = handle_.Get();
  const auto column = static_cast<SQLUSMALLINT>(col);
  const SQLLEN blob = blob_size_;
  const bool text = rec.cType == SQL_C_CHAR;
  // One more byte for the terminator that character data always gets.
  blob_work_.resize(static_cast<std::size_t>(blob) + 1);
  char* work = blob_work_.data();

  SQLLEN total = 0;
  SQLRETURN rc = SQLGetData(h, column, rec.cType, work, text ? blob + 1 : blob, &total);
  Check(rc);
  rec.stream.Clear();
  if (total == SQL_NO_TOTAL) throw EQuarnelix(ocl_text::kBlobRetrieve);
  if (total != SQL_NULL_DATA) {
    SQLLEN read = std::min(total, blob);
    rec.stream.Append(work, static_cast<std::size_t>(read));
    while (rc == SQL_SUCCESS_WITH_INFO && read < total) {
      const SQLLEN want = std::min(blob, total - read);
      SQLLEN remaining = 0;
      rc = SQLGetData(h, column, rec.cType, work, text ? want + 1 : want, &remaining);
      if (!IsSuccess(rc)) break;
      // The driver says how much was left before this part; the part is at most `want`.
      const SQLLEN piece = remaining == SQL_NO_TOTAL ? want : std::min(remaining, want);
      rec.stream.Append(work, static_cast<std::size_t>(piece));
      read += piece;
    }
    // Data that ends before the announced length is taken as it is.
    if (rc == SQL_NO_DATA)
      total = read;
    else
      Check(rc);
  }
  rec.indicators.front() = total;
  return total;
}

const std::string& THstmt::WholeText(TColRec& rec, int col, int row) {
  if (const auto it = rec.wholeTexts.find(row); it != rec.wholeTexts.end()) return it->second;
  const SQLHSTMT h = handle_.Get();
  const auto cannot = [&](const std::string& why) {
    return EQuarnelix("Column '" + col_names_.Strings(col - 1) +
                      "' holds a value longer than its described size (" +
                      std::to_string(rec.columnSize) + "); it cannot be read whole: " + why);
  };
  // The value is read again from its start, past the bound buffer that holds only a part.
  if ((static_cast<std::uint32_t>(hdbc_->InfoInteger(SQL_GETDATA_EXTENSIONS)) & SQL_GD_BOUND) == 0)
    throw cannot("the driver reads no bound column again");
  if (row_set_size_ > 1) {
    if ((cursor_attributes_ & SQL_CA1_POS_POSITION) == 0 || !RowValid(row))
      throw cannot("the cursor cannot stand on one row of its rowset");
    Check(SQLSetPos(h, static_cast<SQLSETPOSIROW>(row), SQL_POSITION, SQL_LOCK_NO_CHANGE));
  }
  std::string text;
  // Character data gets its terminator in every piece; text read as bytes does not.
  std::vector<char> piece(rec.textAsBytes ? kTextPiece : kTextPiece + 1);
  for (;;) {
    SQLLEN length = 0;
    const SQLRETURN rc = SQLGetData(h, static_cast<SQLUSMALLINT>(col), rec.cType, piece.data(),
                                    static_cast<SQLLEN>(piece.size()), &length);
    if (rc == SQL_NO_DATA) break;
    Check(rc);
    if (length == SQL_NULL_DATA) break;
    // A piece that does not fill the buffer is the last one.
    const bool more = length == SQL_NO_TOTAL || static_cast<std::size_t>(length) > kTextPiece;
    text.append(piece.data(), more ? kTextPiece : static_cast<std::size_t>(length));
    if (!more) break;
  }
  return rec.wholeTexts[row] = std::move(text);
}

const TBlobMemory* THstmt::CellMemory(int col, int row) {
  TColRec* rec = Column(col);
  if (rec == nullptr || !rec->isBlob || !RowInRange(*rec, row)) return nullptr;
  ReadBlob(*rec, col, row);
  return &rec->stream;
}

const TBlobMemory* THstmt::ColMemory(int col) {
  TColRec* rec = Column(col);
  if (rec == nullptr || !rec->isBlob) return nullptr;
  if (blob_deferral_) ReadBlob(*rec, col, 1);
  return &rec->stream;
}

void THstmt::SetColMemory(int col, const void* data, std::size_t size) {
  TColRec* rec = Column(col);
  if (rec == nullptr || !rec->isBlob) return;
  rec->stream.Assign(data, size);
  rec->indicators.front() = static_cast<SQLLEN>(size);
  rec->blobKept = true;
}

}  // namespace selvane
