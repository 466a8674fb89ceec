// Construction, settings, preparing, opening and closing.
#include "odbcdataset/OEDataSet.h"

#include "core/Text.h"
#include "odbc/RowStatementText.h"
#include "odbcdataset/ColumnTypes.h"

namespace selvane {

// Routes the statement's insert, update, delete, refresh and row-count questions to the Do*
// methods. CreateHstmt is virtual but called while this class is being built, so this class's
// version runs even in subclasses. hstmt_ is made after statement_ because its constructor
// configures that statement. With an owner, the first THdbc among its components becomes the
// connection.
TCustomOEDataSet::TCustomOEDataSet(TComponent* owner) : masterLink_(*this) {
  statement_ = CreateHstmt();
  statement_->SetOnInsert([this](THstmt&, const std::string&) { return DoInsert(); });
  statement_->SetOnUpdate([this](THstmt&, const std::string&) { return DoUpdate(); });
  statement_->SetOnDelete([this](THstmt&, const std::string&) { return DoDelete(); });
  statement_->SetOnRefresh(
      [this](THstmt& sender, const std::string&) { return DoRefresh(sender); });
  statement_->SetOnRowCount([this](THstmt&) { return DoRowCount(); });
  hstmt_ = std::make_unique<TDataSetHstmt>(*this, *statement_);
  params_ = std::make_unique<TOEParams>(*this);
  if (owner != nullptr) {
    for (int i = 0; i < owner->ComponentCount(); ++i) {
      if (auto* dbc = dynamic_cast<THdbc*>(&owner->Components(i))) {
        statement_->SetHdbc(dbc);
        break;
      }
    }
  }
}

// Close may throw here; the exception is swallowed so the rest still runs. hstmt_ is reset before
// statement_ so its destructor can still clear the hook on a live statement.
TCustomOEDataSet::~TCustomOEDataSet() {
  try {
    Close();
  } catch (...) {  // a destructor does not raise; the statement is freed below all the same
  }
  FreeRecords();
  deletedBookmarks_.clear();
  SetUpdateObject(nullptr);
  masterLink_.SetDataSource(nullptr);
  hstmt_.reset();
  try {
    statement_.reset();
  } catch (...) {
  }
}

std::unique_ptr<THstmt> TCustomOEDataSet::CreateHstmt() { return std::make_unique<THstmt>(); }

// ---------------------------------------------------------------- the statement's life

void TCustomOEDataSet::TerminateStatement() { statement_->Terminate(); }

// Runs as the statement's before-terminate hook; because prepared_ is cleared, the next open
// prepares again.
void TCustomOEDataSet::StatementTerminating() {
  // A closed data set must not keep pointing into buffers the statement is about to drop.
  if (Active()) Close();
  UnPrepare();
}

// Clearing paramsBound_ makes the parameters bind again, and clearing insertColumns_ keeps an
// INSERT column set built for the old text from being reused.
void TCustomOEDataSet::UnPrepare() {
  prepared_ = false;
  paramsBound_ = false;
  insertColumns_.clear();
}

// A connection added to the owner is taken only when none is set. Removing the current one goes
// through SetHdbc, which terminates the statement first.
void TCustomOEDataSet::Notification(TComponent& component, TOperation operation) {
  TDataSet::Notification(component, operation);
  auto* dbc = dynamic_cast<THdbc*>(&component);
  if (dbc == nullptr) return;
  if (operation == TOperation::opInsert && statement_->hDbc() == nullptr)
    statement_->SetHdbc(dbc);
  else if (operation == TOperation::opRemove && statement_->hDbc() == dbc)
    SetHdbc(nullptr);
}

// ---------------------------------------------------------------- settings

void TCustomOEDataSet::SetHdbc(THdbc* dbc) {
  // Terminated first, so the hook closes the data set before the connection changes.
  TerminateStatement();
  statement_->SetHdbc(dbc);
}

void TCustomOEDataSet::TextChanged() {
  // Equals !reading_ && paramCheck_. The target is kept while reading, so a stored target survives
  // the text being read.
  paramsNeedCreating_ = !(reading_ || !paramCheck_);
  UnPrepare();
  if (!reading_) hstmt_->Target().Clear();
  if (!reading_) DataEvent(TDataEvent::dePropertyChange);
}

void TCustomOEDataSet::SetTableName(const std::string& name) {
  TerminateStatement();
  tableName_ = name;
  storedProcName_.clear();
  TextChanged();
}

void TCustomOEDataSet::SetStoredProcName(const std::string& name) {
  TerminateStatement();
  tableName_.clear();
  storedProcName_ = name;
  TextChanged();
}

// The text also goes to the statement now; Prepare later replaces it with what StatementText
// returns.
void TCustomOEDataSet::SetSQLText(const std::string& text) {
  TerminateStatement();
  tableName_.clear();
  storedProcName_.clear();
  sqlText_ = text;
  statement_->SetSQL(text);
  TextChanged();
}

// Cached forces a read-only, forward-only cursor and both skips on. Turning it off restores an
// updatable cursor only where the cursor was read-only or forward-only, sets one row per fetch and
// ends CachedUpdates. While reading, the cursor choices stay as stored, but the skips and the row
// set size still follow.
void TCustomOEDataSet::SetCached(bool value) {
  TerminateStatement();
  cached_ = value;
  if (value) {
    if (!reading_) {
      statement_->SetConcurrencyType(SQL_CONCUR_READ_ONLY);
      statement_->SetCursorType(SQL_CURSOR_FORWARD_ONLY);
    }
    statement_->SetSkipByPosition(true);
    statement_->SetSkipByCursor(true);
  } else {
    if (!reading_) {
      if (statement_->ConcurrencyType() == SQL_CONCUR_READ_ONLY)
        statement_->SetConcurrencyType(SQL_CONCUR_VALUES);
      if (statement_->CursorType() == SQL_CURSOR_FORWARD_ONLY) {
        const THdbc* dbc = statement_->hDbc();
        // A connection using a cursor library other than the driver's gets a static cursor; no
        // connection, or the driver's own cursors, gets keyset-driven.
        statement_->SetCursorType(dbc != nullptr && dbc->CursorLib() != SQL_CUR_USE_DRIVER
                                      ? SQL_CURSOR_STATIC
                                      : SQL_CURSOR_KEYSET_DRIVEN);
      }
    }
    statement_->SetRowSetSize(1);
    cachedUpdates_ = false;
  }
}

// CachedUpdates needs the cache, so turning it on turns Cached on, and SetCached(false) turns it
// off again.
void TCustomOEDataSet::SetCachedUpdates(bool value) {
  TerminateStatement();
  cachedUpdates_ = value;
  if (value) SetCached(true);
}

void TCustomOEDataSet::SetEditable(bool value) {
  TerminateStatement();
  editable_ = value;
  // A read-only cursor is left alone when both skips are on, as Cached sets them.
  if (value && !reading_ && statement_->ConcurrencyType() == SQL_CONCUR_READ_ONLY &&
      (!statement_->SkipByPosition() || !statement_->SkipByCursor()))
    statement_->SetConcurrencyType(SQL_CONCUR_VALUES);
}

void TCustomOEDataSet::SetRequestLive(bool value) {
  // Goes through hstmt_ so the statement terminates before the concurrency changes; SetEditable
  // then terminates again and records the flag.
  if (!value)
    hstmt_->SetConcurrencyType(SQL_CONCUR_READ_ONLY);
  else if (statement_->ConcurrencyType() == SQL_CONCUR_READ_ONLY)
    hstmt_->SetConcurrencyType(SQL_CONCUR_VALUES);
  SetEditable(value);
}

void TCustomOEDataSet::SetUniDirectional(bool value) {
  if (value) {
    hstmt_->SetCursorType(SQL_CURSOR_FORWARD_ONLY);
  } else if (statement_->CursorType() == SQL_CURSOR_FORWARD_ONLY) {
    const THdbc* dbc = statement_->hDbc();
    // Leaving forward-only uses the same static-or-keyset choice as SetCached(false).
    hstmt_->SetCursorType(dbc != nullptr && dbc->CursorLib() != SQL_CUR_USE_DRIVER
                              ? SQL_CURSOR_STATIC
                              : SQL_CURSOR_KEYSET_DRIVEN);
  }
}

void TCustomOEDataSet::SetDataSource(TDataSource* source) {
  if (source != nullptr && source->DataSet() != nullptr) {
    // Walk the chain of masters: it must not lead back here.
    for (TDataSet* master = source->DataSet(); master != nullptr;) {
      if (master == this) throw EQuarnelix(oeds_text::kCircularDataSource);
      auto* oe = dynamic_cast<TCustomOEDataSet*>(master);
      master = oe != nullptr && oe->DataSource() != nullptr ? oe->DataSource()->DataSet() : nullptr;
    }
  }
  masterLink_.SetDataSource(source);
}

void TCustomOEDataSet::SetFiltered(bool value) {
  filtered_ = value;
  // Reopens so the rows are read again under the new filter.
  if (Active()) RefreshResults();
}

void TCustomOEDataSet::SetOnFilterRecord(TFilterRecordEvent event) {
  onFilterRecord_ = std::move(event);
  if (Active()) RefreshResults();
}

void TCustomOEDataSet::ReadError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // Only a std::exception whose message mentions StringTrimming is excused; any other exception,
    // including one not derived from std::exception, propagates.
    if (std::string(e.what()).find("StringTrimming") == std::string::npos) throw;
    hstmt_->SetStringTrimming(TStringTrimming::stTrimNone);
  }
}

void TCustomOEDataSet::SetUpdateObject(TOEUpdateObject* object) {
  if (object == updateObject_) return;
  // Keeps the pairing one-to-one. The old object is unbound only if it points here, and a data set
  // the new object was bound to first lets it go; that nested call ends after unbinding because
  // the new object is null.
  if (updateObject_ != nullptr && updateObject_->GetBoundDataSet() == this)
    updateObject_->SetBoundDataSet(nullptr);
  updateObject_ = object;
  if (object != nullptr) {
    TCustomOEDataSet* other = object->GetBoundDataSet();
    if (other != nullptr && other != this) other->SetUpdateObject(nullptr);
    object->SetBoundDataSet(this);
  }
}

// ---------------------------------------------------------------- preparing and executing

std::string TCustomOEDataSet::StatementText() {
  // A table name wins over a stored procedure, which wins over SQL text.
  if (!tableName_.empty()) return "SELECT * FROM " + QuoteName(tableName_);
  if (!storedProcName_.empty()) {
    // Builds ODBC call syntax. A result parameter R and inputs A, B give "{:R = CALL proc(:A,
    // :B)}". With no inputs, "{CALL proc(" ends in "(", which becomes "}", giving "{CALL proc}".
    CreateParams();
    std::string text = "{";
    TOEParams& params = *params_;
    for (int i = 0; i < params.Count(); ++i) {
      if (params[i].ParamType() == ptResult) {
        text += ":" + params[i].Name() + " = ";
        break;
      }
    }
    text += "CALL " + storedProcName_ + "(";
    for (int i = 0; i < params.Count(); ++i)
      if (params[i].ParamType() != ptResult) text += ":" + params[i].Name() + ", ";
    if (text.back() == ' ')
      text.replace(text.size() - 2, 2, ")}");
    else if (text.back() == '(')
      text.back() = '}';
    return text;
  }
  // SQL text that is only whitespace counts as none.
  if (!Trim(sqlText_).empty()) return sqlText_;
  throw EQuarnelix(oeds_text::kNothingToOpen);
}

void TCustomOEDataSet::Prepare() {
  // Skipped while a stored form is read, and after preparing until UnPrepare runs. paramsBound_ is
  // cleared so the newly prepared statement gets its parameters bound.
  if (prepared_ || reading_) return;
  const std::string text = StatementText();
  statement_->SetSQL(text);
  statement_->Prepare();
  prepared_ = true;
  paramsBound_ = false;
}

void TCustomOEDataSet::ExecSQL() {
  BindParams();
  statement_->Execute();
  // Runs after Execute, once output values exist.
  ReadOutputParams();
}

void TCustomOEDataSet::RefreshResults() {
  DisableControls();
  try {
    Close();
    Open();
  } catch (...) {
    // Called on both paths so a failed reopen does not leave the controls held back.
    EnableControls();
    throw;
  }
  EnableControls();
}

// ---------------------------------------------------------------- opening and closing

void TCustomOEDataSet::InternalInitFieldDefs() {
  // Executes the statement, then makes result column c field number c. Size is passed only for
  // sized types, and the scale becomes the precision. A ftUnknown column still takes its slot in
  // layout_, so later columns keep their positions.
  ExecSQL();
  FieldDefs().Clear();
  layout_.Clear();
  const int columns = statement_->NumCols();
  const TStringList& names = statement_->ColNames();
  for (int col = 1; col <= columns; ++col) {
    const TColumnField column = ColumnField(*statement_, col);
    const bool sized = column.type == ftString || column.type == ftBytes ||
                       column.type == ftVarBytes || column.type == ftBCD;
    TFieldDef& def = FieldDefs().Add(names.Strings(col - 1), column.type,
                                     sized ? column.size : std::uint16_t{0});
    def.SetFieldNo(col);
    def.SetPrecision(statement_->ColScale(col));
    layout_.AddColumn(column.type, IsBlobType(column.type), column.size);
  }
}

void TCustomOEDataSet::InternalOpen() {
  // With an active master, the work goes to SetParamsFromCursor; otherwise the statement executes
  // here and the field defs are built.
  if (masterLink_.DataSource() != nullptr && masterLink_.DataSource()->DataSet() != nullptr &&
      masterLink_.DataSource()->DataSet()->Active())
    SetParamsFromCursor();
  else
    InternalInitFieldDefs();
  allFetched_ = false;
  cachePos_ = 0;
  lastRecordId_ = 0;
  cursorOpen_ = true;
  if (DefaultFields()) CreateFields();
  // Cached bookmarks are 4 bytes, the size of an int32 record id; otherwise the driver's bookmark
  // length is used.
  bookmarkSize_ = cached_ ? 4 : static_cast<std::size_t>(statement_->BookmarkLength());
  // The scratch records are made after bookmarkSize_ is set because NewRecord sizes each bookmark
  // from it.
  filterBuffer_ = NewRecord();
  oldBuffer_ = NewRecord();
  locateBuffer_ = NewRecord();
  FreeRecords();
  deletedBookmarks_.clear();
  insertColumns_.clear();
}

void TCustomOEDataSet::InternalClose() {
  filterBuffer_.reset();
  oldBuffer_.reset();
  locateBuffer_.reset();
  FreeRecords();
  // Remembered before clearing, so CloseCursor runs only for a cursor this opening had, and only
  // on an allocated handle.
  const bool wasOpen = cursorOpen_;
  cursorOpen_ = false;
  // The values' memory goes with the records: the statement must not keep pointing into it.
  statement_->UnbindParams();
  params_->ClearRecords();
  params_->Descriptions().clear();
  paramsBound_ = false;
  if (wasOpen && statement_->Allocated()) statement_->CloseCursor();
}

void TCustomOEDataSet::FreeRecords() {
  saved_.clear();
  cache_.clear();
}

// Each new record gets a zeroed bookmark of the current size and starts flagged as inserted.
std::unique_ptr<TOERecord> TCustomOEDataSet::NewRecord() const {
  std::unique_ptr<TOERecord> record = layout_.Allocate();
  record->bookmark.assign(bookmarkSize_, 0);
  record->flag = TBookmarkFlag::bfInserted;
  return record;
}

}  // namespace selvane
