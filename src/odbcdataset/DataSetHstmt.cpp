/*
 * Implements the data set's statement settings and its stored target description. TTarget keeps a
 * table name and three column lists, turns them into five strings for storage and back, and before
 * a row operation pushes them onto the statement. TDataSetHstmt sets the statement's defaults when
 * it is built and hooks the statement's termination so the data set closes first. Its
 * cursor-shaping setters terminate the statement before changing it, then bring the data set's
 * Cached in line.
 */
#include "odbcdataset/DataSetHstmt.h"

#include "odbcdataset/OEDataSet.h"

namespace selvane {

namespace {
// Written as the first stored string; Read compares stored versions with kSeparateUpdateList as
// plain strings, character by character.
constexpr const char* kTargetVersion = "DU5.05";
// Forms before this one kept a single list for the columns left out of inserts and updates.
constexpr const char* kSeparateUpdateList = "OE5.03";
}  // namespace

void TTarget::Clear() {
  table_.clear();
  primary_.Clear();
  ignoreInsert_.Clear();
  ignoreUpdate_.Clear();
}

bool TTarget::Empty() const {
  return table_.empty() && primary_.Count() == 0 && ignoreInsert_.Count() == 0 &&
         ignoreUpdate_.Count() == 0;
}

// Every item gets a trailing ";", so {"ID","NAME"} becomes "ID;NAME;" and an empty list becomes an
// empty string.
std::string TTarget::JoinList(const TStringList& list) {
  std::string text;
  for (const std::string& item : list) text += item + ";";
  return text;
}

// Only pieces followed by ";" become items: "A;B;" gives A and B, and any text after the last ";"
// is not added.
void TTarget::SplitList(const std::string& text, TStringList& list) {
  list.Clear();
  std::size_t start = 0;
  for (std::size_t semicolon = text.find(';'); semicolon != std::string::npos;
       semicolon = text.find(';', start)) {
    list.Add(text.substr(start, semicolon - start));
    start = semicolon + 1;
  }
}

std::vector<std::string> TTarget::Write() const {
  return {kTargetVersion, table_, JoinList(primary_), JoinList(ignoreInsert_),
          JoinList(ignoreUpdate_)};
}

// Strings missing from a short stored vector read as empty, so the parts they would hold stay
// empty instead of failing.
void TTarget::Read(const std::vector<std::string>& stored) {
  Clear();
  auto at = [&](std::size_t i) { return i < stored.size() ? stored[i] : std::string(); };
  const std::string version = at(0);
  table_ = at(1);
  SplitList(at(2), primary_);
  SplitList(at(3), ignoreInsert_);
  // The form written here ("DU5.05") sorts below "OE5.03" although it carries its own update
  // list: a fifth string is that list whatever the version says.
  if (version < kSeparateUpdateList && stored.size() < 5)
    ignoreUpdate_ = ignoreInsert_;
  else
    SplitList(at(4), ignoreUpdate_);
}

// Each name is resolved through the statement's ColByName; `insert` picks the insert list, any
// other operation the update list.
void TTarget::Apply(bool insert) const {
  statement_->SetTargetTable(table_);
  for (const std::string& name : primary_)
    statement_->SetColPrimary(statement_->ColByName(name), true);
  for (const std::string& name : insert ? ignoreInsert_ : ignoreUpdate_)
    statement_->SetColIgnore(statement_->ColByName(name), true);
}

// The hook sends every termination through the data set, which closes and unprepares. The defaults
// are a read-only keyset cursor, one row per fetch, no skipping, no bookmarks, 32768-byte blobs
// that are not deferred, synchronous execution, trailing spaces trimmed and binding by number.
TDataSetHstmt::TDataSetHstmt(TCustomOEDataSet& dataSet, THstmt& statement)
    : dataSet_(&dataSet), statement_(&statement), target_(statement) {
  statement_->SetBeforeTerminate([this](THbase&) { dataSet_->StatementTerminating(); });
  statement_->SetConcurrencyType(SQL_CONCUR_READ_ONLY);
  statement_->SetCursorType(SQL_CURSOR_KEYSET_DRIVEN);
  statement_->SetRowSetSize(1);
  statement_->SetSkipByPosition(false);
  statement_->SetSkipByCursor(false);
  statement_->SetBindBookmarks(false);
  statement_->SetBlobSize(32768);
  statement_->SetBlobDeferral(false);
  statement_->SetBlobPlacement(TBlobPlacement::bpDetect);
  statement_->SetExecAsync(false);
  statement_->SetEmptyStringToNull(TEmptyToNull::enNever);
  statement_->SetStringTrimming(TStringTrimming::stTrimTrailing);
  statement_->SetBindByName(false);
  statement_->SetRowCountMethod(TRowCountMethod::rcFunction);
  statement_->SetNoRowsAffected({TNoRowsAffectedItem::nrByUpdate});
}

// Removes the hook because it captures this and dataSet_, which would dangle once this object is
// gone.
TDataSetHstmt::~TDataSetHstmt() { statement_->SetBeforeTerminate(nullptr); }

// Terminate runs the hook, which closes and unprepares the data set, before the cursor setting
// changes; the same holds for the other terminating setters.
void TDataSetHstmt::SetConcurrencyType(std::uint32_t value) {
  statement_->Terminate();
  statement_->SetConcurrencyType(value);
}

void TDataSetHstmt::SetCursorType(std::uint32_t value) {
  statement_->Terminate();
  statement_->SetCursorType(value);
}

void TDataSetHstmt::SetRowSetSize(std::uint32_t value) {
  statement_->Terminate();
  // The check reads RowSetSize() back rather than `value`, so it acts on what the statement kept.
  statement_->SetRowSetSize(value);
  // Rows fetched a row set at a time can only be walked from the cache.
  if (statement_->RowSetSize() > 1 && !dataSet_->Cached()) dataSet_->SetCached(true);
}

// Cached turns both skips on, so switching either one off leaves Cached; SetCached(false) also
// terminates the statement and gives back a scrollable, updatable cursor.
void TDataSetHstmt::SetSkipByPosition(bool value) {
  statement_->SetSkipByPosition(value);
  if (!statement_->SkipByPosition() && dataSet_->Cached()) dataSet_->SetCached(false);
}

void TDataSetHstmt::SetSkipByCursor(bool value) {
  statement_->SetSkipByCursor(value);
  if (!statement_->SkipByCursor() && dataSet_->Cached()) dataSet_->SetCached(false);
}

void TDataSetHstmt::SetBindBookmarks(bool value) {
  statement_->Terminate();
  statement_->SetBindBookmarks(value);
}

}  // namespace selvane
