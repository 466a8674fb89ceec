#include "desktop/FirebirdRowSource.h"

#include <string>

#include "core/Exception.h"
#include "core/Text.h"
#include "desktop/Database.h"

namespace selvane::desktop {
namespace {

// Read forward only, so many rows stay behind the last: more than the data set's record
// buffers ever look back on.
constexpr std::size_t kRowsHeldForward = 256;

ColumnInfo Describe(const firebird::Column& c) {
  ColumnInfo info;
  info.name = c.name;
  info.type = c.fieldType;
  info.size = c.size;
  if (c.fieldType == ftBCD) {
    info.precision = c.sqlType == SQL_SHORT ? 4 : c.sqlType == SQL_LONG ? 9 : 18;
    if (c.size > kBcdPlaces) {
      info.type = ftFloat;
      info.size = 0;
    }
  }
  if (IsBlobType(info.type)) info.size = 0;
  // NOT NULL is left to the database: it knows the defaults and triggers that fill a
  // column, which a check in the data set would refuse too early.
  info.required = false;
  return info;
}

}  // namespace

std::string QuoteIdentifier(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string StoredTableName(TDatabase& database, const std::string& name) {
  auto& attachment = database.Attachment();
  firebird::Transaction read(attachment, firebird::TxMode::ReadOnly);
  firebird::Statement find(attachment, read,
                           "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?");
  auto exists = [&](const std::string& candidate) {
    firebird::Cursor cursor = find.Open(read, {Variant::FromString(candidate)});
    auto row = cursor.Fetch();
    cursor.Close();
    return row && (*row)[0].ToInt64() > 0;
  };
  std::string stored = name;
  if (!exists(name)) {
    const std::string upper = UpperCase(name);
    if (upper != name && exists(upper)) stored = upper;
  }
  read.Commit();
  return stored;
}

FirebirdRowSource::FirebirdRowSource(TDatabase& database, const std::string& sql)
    : database_(database), sql_(sql) {
  OpenCursor();
  for (const auto& c : statement_->Columns()) columns_.push_back(Describe(c));
}

FirebirdRowSource::~FirebirdRowSource() { CloseCursor(); }

void FirebirdRowSource::OpenCursor() {
  auto& attachment = database_.Attachment();
  read_ = std::make_unique<firebird::Transaction>(attachment, firebird::TxMode::ReadOnly);
  statement_ = std::make_unique<firebird::Statement>(attachment, *read_, sql_);
  if (!statement_->HasResult()) throw EDatabaseError("The statement does not return rows");
  cursor_ = std::make_unique<firebird::Cursor>(statement_->Open(*read_));
}

void FirebirdRowSource::CloseCursor() {
  cursor_.reset();
  statement_.reset();
  if (read_) {
    try {
      read_->Commit();
    } catch (...) {
      // A read-only transaction has nothing to keep; dropping it rolls it back.
    }
    read_.reset();
  }
}

void FirebirdRowSource::Reload() {
  CloseCursor();
  rows_.clear();
  first_ = 0;
  appended_ = false;
  OpenCursor();
}

bool FirebirdRowSource::FetchOne() {
  if (!cursor_ || !cursor_->Active()) return false;
  auto row = cursor_->Fetch();
  if (!row) return false;
  Row canonical;
  canonical.reserve(row->size());
  for (std::size_t i = 0; i < row->size(); ++i) {
    try {
      canonical.push_back(columns_[i].type == ftUnknown ? Variant::Null()
                                                        : ToCanonical(columns_[i].type, (*row)[i]));
    } catch (const EConvertError& e) {
      throw EDatabaseError("Field " + columns_[i].name + ": " + e.what());
    }
  }
  Hold(std::move(canonical));
  return true;
}

std::size_t FirebirdRowSource::Hold(Row row) {
  rows_.push_back(std::move(row));
  while (forward_ && rows_.size() > kRowsHeldForward) {
    rows_.pop_front();
    ++first_;
  }
  return first_ + rows_.size() - 1;
}

bool FirebirdRowSource::Has(std::size_t index) {
  if (index < first_) {
    // Read anew from the start: the same rows, unless some were added that the reading
    // transaction does not see.
    if (appended_)
      throw EDatabaseError("Record " + std::to_string(index + 1) +
                           " is no longer held; the table is read forward only");
    Reload();
  }
  while (first_ + rows_.size() <= index)
    if (!FetchOne()) return false;
  return true;
}

std::size_t FirebirdRowSource::FetchAll() {
  while (FetchOne()) {
  }
  return first_ + rows_.size();
}

std::optional<std::size_t> FirebirdRowSource::IndexOf(std::uint64_t id) {
  if (id == 0 || !Has(id - 1)) return std::nullopt;
  return id - 1;
}

FirebirdTableSource::FirebirdTableSource(TDatabase& database, const std::string& quotedName,
                                         bool readOnly)
    : FirebirdRowSource(database, "SELECT * FROM " + quotedName),
      quotedName_(quotedName),
      readOnly_(readOnly) {}

std::size_t FirebirdTableSource::Insert(const Row& values) {
  // Read to the end first: the reading transaction sees committed records, and would show
  // this one a second time if it were still reading when the record is committed.
  FetchAll();
  std::vector<bool> given(columns_.size(), false);
  Row params;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < columns_.size() && i < values.size(); ++i) {
    // Columns left null are left out, so that their defaults apply.
    if (values[i].IsNull() || columns_[i].type == ftUnknown) continue;
    given[i] = true;
    params.push_back(values[i]);
    names.push_back(columns_[i].name);
  }
  database_.RunWrite([&](firebird::Transaction& transaction) {
    auto& insert = inserts_[given];
    if (!insert) {
      std::string sql = "INSERT INTO " + quotedName_;
      if (names.empty()) {
        sql += " DEFAULT VALUES";
      } else {
        std::string columns, marks;
        for (const auto& name : names) {
          columns += (columns.empty() ? "" : ", ") + QuoteIdentifier(name);
          marks += marks.empty() ? "?" : ", ?";
        }
        sql += " (" + columns + ") VALUES (" + marks + ")";
      }
      auto prepared =
          std::make_unique<firebird::Statement>(database_.Attachment(), transaction, sql);
      prepared->NameParams(names);
      insert = std::move(prepared);
    }
    insert->Execute(transaction, params);
  });
  Row stored(columns_.size(), Variant::Null());
  for (std::size_t i = 0; i < values.size() && i < stored.size(); ++i)
    if (columns_[i].type != ftUnknown) stored[i] = values[i];
  appended_ = true;
  return Hold(std::move(stored));
}

void FirebirdTableSource::CheckUpdate() const {
  throw EDatabaseError(
      "Records of an InterBase table opened as a table can only be appended; change or delete "
      "them with a query");
}

void FirebirdTableSource::Update(std::size_t, const Row&) { CheckUpdate(); }

void FirebirdTableSource::Remove(std::size_t) { CheckUpdate(); }

}  // namespace selvane::desktop
