#pragma once

// The ODBC data set: the data set model over one ODBC statement.
//
// Promises:
// - Opening runs the statement text chosen by TableName ("SELECT * FROM " and the name, quoted
//   when it needs it), StoredProcName or the SQL text, in that order; the statement is prepared
//   once and executed again on every opening, so a reopened data set sees rows added meanwhile.
// - Every result column keeps its place; a column whose type has no field gets no field but
//   never shifts the others. Values arrive as the driver gave them: text as UTF-8, exact
//   numbers that a double cannot hold as exact decimals or 64-bit integers, binary values with
//   every byte.
// - A record posted with Cached on and CachedUpdates off reaches the database before the data
//   set changes anything of its own; a refused Post leaves the record pending with every field
//   readable, and nothing of it in the cache.
// - Terminating the statement, for any reason, closes the data set and forgets the prepared
//   statement.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "core/Variant.h"
#include "dataset/DataSet.h"
#include "odbc/Dbc.h"
#include "odbc/OCLError.h"
#include "odbc/Stmt.h"
#include "odbcdataset/DataSetHstmt.h"
#include "odbcdataset/OEParams.h"
#include "odbcdataset/OERecord.h"

namespace selvane {

class TCustomOEDataSet;

enum TUpdateKind : std::uint8_t { ukModify = 0, ukInsert = 1, ukDelete = 2 };
enum class TOELocateOption { loPrefix, loSubString };
enum class TOEParamBindMode { pbByName, pbByNumber };

// Options of Locate.
enum TLocateOption : std::uint8_t { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = std::uint8_t;

namespace oeds_text {
inline constexpr const char* kNothingToOpen = "SQL-, Table- or StoredProc-Property must be set.";
inline constexpr const char* kCircularDataSource = "Circular Reference to DataSource";
inline constexpr const char* kNotEditing = "DataSet not in edit or insert mode.";
inline constexpr const char* kNoPrimaryColumns =
    "Cannot detect primary columns to locate inserted row.";
inline constexpr const char* kCurrentNotInCache = "Current record not found in cache.";
inline constexpr const char* kBookmarkNotInCache = "Bookmark not found in cache.";
inline constexpr const char* kInvalidCharacters = "Invalid characters. Field : ";
}  // namespace oeds_text

// Performs row changes in place of the statement for the kinds it reports it handles.
class TOEUpdateObject : public TComponent {
 public:
  virtual TCustomOEDataSet* GetBoundDataSet() const = 0;
  virtual void SetBoundDataSet(TCustomOEDataSet* dataSet) = 0;
  virtual bool HandlesUpdate(TUpdateKind kind) = 0;
  virtual void PerformUpdate(TUpdateKind kind) = 0;
};

// A master data set whose current record fills the detail's parameters.
class TDataSource {
 public:
  explicit TDataSource(TDataSet* dataSet = nullptr) : dataSet_(dataSet) {}
  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* dataSet) { dataSet_ = dataSet; }

 private:
  TDataSet* dataSet_;
};

// Follows the master of a data set: reopens the detail when the master opens, closes or
// moves to another record.
class TOEDataLink : public TDataLink {
 public:
  explicit TOEDataLink(TCustomOEDataSet& detail) : detail_(&detail) {}
  TDataSource* DataSource() const { return source_; }
  void SetDataSource(TDataSource* source);
  TCustomOEDataSet& DetailDataSet() const { return *detail_; }
  void DataEvent(TDataEvent event, const TField* field) override;

 private:
  TCustomOEDataSet* detail_;
  TDataSource* source_ = nullptr;
};

// A stream over one large-object field of one record. Writing marks the field not null and
// tells the data set that the field changed.
class TOEBlobStream : public TStream {
 public:
  TOEBlobStream(TMemoryStream& memory, TCustomOEDataSet& dataSet, TField& field, TOERecord& record,
                int column);
  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() const override { return memory_->Size(); }

 private:
  TMemoryStream* memory_;
  TCustomOEDataSet* dataSet_;
  TField* field_;
  TOERecord* record_;
  int column_;
};

class TCustomOEDataSet : public TDataSet {
 public:
  using TUpdateRecordEvent =
      std::function<void(TDataSet& dataSet, TUpdateKind kind, bool& applyUpdate)>;
  using TUpdateErrorEvent =
      std::function<void(TDataSet& dataSet, const EODBC& error, TUpdateKind kind, bool& raise)>;
  using TFilterRecordEvent = std::function<void(TDataSet& dataSet, bool& accept)>;
  using TRefreshRecordEvent = std::function<void(THstmt& sender)>;

  explicit TCustomOEDataSet(TComponent* owner = nullptr);
  ~TCustomOEDataSet() override;

  // ---- settings ----
  THdbc* hDbc() const { return statement_->hDbc(); }
  void SetHdbc(THdbc* dbc);
  TDataSetHstmt& hStmt() const { return *hstmt_; }
  const std::string& TableName() const { return tableName_; }
  void SetTableName(const std::string& name);
  const std::string& StoredProcName() const { return storedProcName_; }
  void SetStoredProcName(const std::string& name);
  bool RequestLive() const { return statement_->ConcurrencyType() != SQL_CONCUR_READ_ONLY; }
  void SetRequestLive(bool value);
  bool UniDirectional() const { return statement_->CursorType() == SQL_CURSOR_FORWARD_ONLY; }
  void SetUniDirectional(bool value);
  bool CacheBlobs() const { return !statement_->BlobDeferral(); }
  void SetCacheBlobs(bool value) { hstmt_->SetBlobDeferral(!value); }
  TOEParamBindMode ParamBindMode() const {
    return statement_->BindByName() ? TOEParamBindMode::pbByName : TOEParamBindMode::pbByNumber;
  }
  void SetParamBindMode(TOEParamBindMode mode) {
    hstmt_->SetBindByName(mode == TOEParamBindMode::pbByName);
  }
  TDataSource* DataSource() const { return masterLink_.DataSource(); }
  void SetDataSource(TDataSource* source);
  bool ParamCheck() const { return paramCheck_; }
  void SetParamCheck(bool value) { paramCheck_ = value; }
  bool Editable() const { return editable_; }
  void SetEditable(bool value);
  // Created first when the text asks for them.
  TOEParams& Params();
  void SetParams(const TOEParams& params) { Params().AssignValues(params); }
  TOELocateOption LocateOption() const { return locateOption_; }
  void SetLocateOption(TOELocateOption option) { locateOption_ = option; }
  bool LocateInsert() const { return locateInsert_; }
  void SetLocateInsert(bool value) { locateInsert_ = value; }
  TOEUpdateObject* UpdateObject() const { return updateObject_; }
  void SetUpdateObject(TOEUpdateObject* object);
  bool Cached() const { return cached_; }
  void SetCached(bool value);
  bool CachedUpdates() const { return cachedUpdates_; }
  void SetCachedUpdates(bool value);
  bool EmptyFieldToNull() const { return emptyFieldToNull_; }
  void SetEmptyFieldToNull(bool value) { emptyFieldToNull_ = value; }
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool value);
  const TFilterRecordEvent& OnFilterRecord() const { return onFilterRecord_; }
  void SetOnFilterRecord(TFilterRecordEvent event);
  // While a stored form is read, setters skip what only a finished data set needs.
  bool Reading() const { return reading_; }
  void SetReading(bool reading) { reading_ = reading; }
  // A failure while reading a stored form: one about StringTrimming (a value older forms
  // wrote) is excused and leaves the text untrimmed; any other is raised again.
  void ReadError(const std::exception_ptr& error);

  TUpdateRecordEvent OnUpdateRecord;
  TUpdateErrorEvent OnUpdateError;
  TRefreshRecordEvent OnRefreshRecord;

  // ---- operations ----
  bool Prepared() const { return prepared_; }
  void Prepare();
  void UnPrepare();
  void ExecSQL();
  // Close and open again, controls held back meanwhile.
  void RefreshResults();
  void FetchAll();
  bool MoveAbsolute(int position);
  bool FetchFirst();
  bool FetchNext();
  bool FetchLast();
  bool FetchPrev();
  bool FetchAbsolute(int position);
  bool FetchBookmark(const TBookmark& bookmark);
  // The update status of the current record (usUnmodified unless CachedUpdates).
  TOEUpdateStatus UpdateStatus();
  // Field values of the current record as they were before the pending edit.
  Variant OldValue(const TField& field);

  // ---- searching ----
  bool Locate(const std::string& keyFields, const std::vector<Variant>& keyValues,
              TLocateOptions options = 0);
  bool Locate(const std::string& keyFields, const Variant& keyValue, TLocateOptions options = 0) {
    return Locate(keyFields, std::vector<Variant>{keyValue}, options);
  }
  // One result field gives one value; several give one value each. Null when nothing matches.
  std::vector<Variant> Lookup(const std::string& keyFields, const std::vector<Variant>& keyValues,
                              const std::string& resultFields);
  // The next record (forward) or the prior one that OnFilterRecord accepts.
  bool FindRecord(bool restart, bool forward);
  bool Found() const { return found_; }
  void GetDetailLinkFields(std::vector<TField*>& masterFields, std::vector<TField*>& detailFields);

  // ---- held-back changes (CachedUpdates) ----
  // Each returns after sending (apply) or dropping the pending changes of its kind.
  void UpdateRecords(TOERecord& buffer, bool apply);
  void InsertRecords(TOERecord& buffer, bool apply);
  void DeleteRecords(TOERecord& buffer, bool apply);
  void RefreshRecords(TOERecord& buffer);

  // The statement the data set runs on.
  THstmt& Statement() const { return *statement_; }
  int CachePosition() const { return cachePos_; }
  int CacheCount() const { return static_cast<int>(cache_.size()); }
  bool AllFetched() const { return allFetched_; }

 protected:
  // ---- implementation operations of the data set model ----
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return cursorOpen_; }
  void InternalInitFieldDefs() override;
  void InternalFirst() override;
  void InternalLast() override;
  TGetResult GetRecord(TRecordBuffer* buffer, TGetMode mode, bool doCheck) override;
  std::unique_ptr<TRecordBuffer> AllocRecordBuffer() override;
  int GetRecordSize() const override { return static_cast<int>(layout_.DataSize()); }
  void InternalInitRecord(TRecordBuffer& buffer) override;
  bool GetFieldData(const TField& field, void* buffer) override;
  std::optional<std::string> GetFieldWholeText(const TField& field) override;
  void SetFieldData(TField& field, const void* buffer) override;
  std::unique_ptr<TStream> CreateBlobStream(TField& field, TBlobStreamMode mode) override;
  void InternalPost() override;
  void InternalAddRecord(TRecordBuffer& buffer, bool append) override;
  void InternalDelete() override;
  void InternalRefresh() override;
  void InternalCancel() override;
  void InternalSetToRecord(TRecordBuffer& buffer) override;
  TBookmark GetBookmarkData(const TRecordBuffer& buffer) const override;
  void SetBookmarkData(TRecordBuffer& buffer, const TBookmark& bookmark) override;
  TBookmarkFlag GetBookmarkFlag(const TRecordBuffer& buffer) const override;
  void SetBookmarkFlag(TRecordBuffer& buffer, TBookmarkFlag flag) override;
  void InternalGotoBookmark(const TBookmark& bookmark) override;
  int GetRecNo() override;
  int GetRecordCount() override;
  bool GetCanModify() const override { return editable_; }
  void ClearCalcFields(TRecordBuffer& buffer) override;
  void CheckFieldWrite(const TField& field) const override;
  void DoBeforeEdit() override;
  void DoBeforeDelete() override;
  void DoAfterCancel() override;
  void DoAfterDelete() override;
  void DoAfterPost() override;

 public:
  void SetRecNo(int value) override;
  bool BookmarkValid(const TBookmark& bookmark) override { return !bookmark.empty(); }

 protected:
  // ---- the statement's questions ----
  virtual bool DoInsert();
  virtual bool DoUpdate();
  virtual bool DoDelete();
  virtual bool DoRefresh(THstmt& sender);
  virtual SQLLEN DoRowCount();
  virtual void DoUpdateRecord(TUpdateKind kind, bool& applyUpdate);
  virtual void DoUpdateError(const EODBC& error, TUpdateKind kind, bool& raiseError);
  // The statement the data set runs on; made once, by the constructor.
  virtual std::unique_ptr<THstmt> CreateHstmt();

  void Notification(TComponent& component, TOperation operation) override;
  // The text the statement runs when nothing but the SQL property names one.
  const std::string& SQLText() const { return sqlText_; }
  // A new SQL text: what the query's SQL lines set.
  void SetSQLText(const std::string& text);

 private:
  friend class TDataSetHstmt;
  friend class TOEBlobStream;
  friend class TOEDataLink;

  void TerminateStatement();
  // Called before the statement frees its handle, whatever the reason.
  void StatementTerminating();
  void TextChanged();
  std::string StatementText();
  void CreateParams();
  void BindParams();
  void ReadOutputParams();
  void SetParamsFromCursor();
  void RefreshParams();

  // Records.
  TOERecord& Rec(TRecordBuffer& buffer) const { return static_cast<TOERecord&>(buffer); }
  const TOERecord& Rec(const TRecordBuffer& buffer) const {
    return static_cast<const TOERecord&>(buffer);
  }
  std::unique_ptr<TOERecord> NewRecord() const;
  void FreeRecords();
  TOERecord* CurrentRecord() const;
  void ToField(int column, int row, TOERecord& record);
  // Reads a large object the fetch left for later into the record; from then on the record
  // knows whether it is null.
  void ReadDeferredBlob(TOERecord& record, int column);
  void ReadRow(int row, TOERecord& record);
  void FromField(int column, const TOERecord& record, bool insert);
  void SendRecord(const TOERecord& record, bool insert);
  void InitOldValues();
  TField* FieldOfColumn(int column) const;

  // Cache.
  void FillCache(int count);
  void MoveCache(int position);
  bool FetchCache(int orientation, int offset);
  TBookmark CurrentBookmark();
  bool BookmarkDeleted(const TBookmark& bookmark) const;
  bool RowHidden(const TBookmark& bookmark);
  bool FilterAccepts(const TBookmark& bookmark);
  void LoadRecord(TOERecord& record, const TBookmark& bookmark);
  TOERecord* SavedByBookmark(const TBookmark& bookmark) const;
  int SavedIndexById(std::int32_t id) const;
  TOERecord& BeforeImage(TOERecord& cacheRecord);
  std::unique_ptr<TOERecord> NewCacheRecord();
  static std::int32_t RecordId(const TOERecord& record);

  // Posting.
  void InsertIntoCache(const TOERecord& source);
  void StoreLocateKeys(const TOERecord& source);
  void SendRow(const TOERecord& record, bool insert, int operation);
  // Runs `walk` with field values read from `source` (1 locate buffer, 2 a held-back record).
  void WithCurrentSource(int source, const std::function<void()>& walk);

  // Searching.
  bool LocateRecord(const std::string& keyFields, const std::vector<Variant>& keyValues,
                    TLocateOptions options);
  bool RecordMatches(const std::vector<TField*>& fields, const std::vector<Variant>& keyValues,
                     TLocateOptions options);

  std::unique_ptr<THstmt> statement_;
  std::unique_ptr<TDataSetHstmt> hstmt_;
  bool cursorOpen_ = false;
  std::string sqlText_;
  std::string tableName_;
  std::string storedProcName_;
  TOEDataLink masterLink_;
  bool paramCheck_ = true;
  std::unique_ptr<TOEParams> params_;
  TStringList paramNames_;
  bool prepared_ = false;
  bool editable_ = false;
  bool paramsNeedCreating_ = false;
  bool paramsBound_ = false;
  TOELocateOption locateOption_ = TOELocateOption::loPrefix;
  bool locateInsert_ = false;
  TOEUpdateObject* updateObject_ = nullptr;
  bool cached_ = false;
  bool allFetched_ = false;
  int cachePos_ = 0;
  std::int32_t lastRecordId_ = 0;
  bool cachedUpdates_ = false;
  bool emptyFieldToNull_ = false;
  bool findFlag_ = false;
  bool found_ = false;
  int currentSource_ = 0;
  bool filtered_ = false;
  TFilterRecordEvent onFilterRecord_;
  bool reading_ = false;
  std::size_t bookmarkSize_ = 4;

  TOERecordLayout layout_;
  std::unique_ptr<TOERecord> filterBuffer_;
  std::unique_ptr<TOERecord> oldBuffer_;
  std::unique_ptr<TOERecord> locateBuffer_;
  int savedIndex_ = -1;
  int cacheIndex_ = -1;
  bool readingOldValues_ = false;
  std::vector<std::unique_ptr<TOERecord>> saved_;
  std::vector<std::unique_ptr<TOERecord>> cache_;
  std::vector<TBookmark> deletedBookmarks_;
  // Which columns the last generated INSERT names; empty: none built in this opening.
  std::vector<bool> insertColumns_;
  std::string locateKeyNames_;
  std::vector<Variant> locateKeyValues_;
};

// Adds the SQL text as lines; setting them makes the text the data set runs.
class TCustomOEQuery : public TCustomOEDataSet {
 public:
  using TCustomOEDataSet::TCustomOEDataSet;
  const TStringList& SQL() const { return sql_; }
  // Each line followed by a carriage return and a line feed.
  void SetSQL(const TStringList& lines);
  void SetSQL(const std::string& text);

 private:
  TStringList sql_;
};

class TOEQuery : public TCustomOEQuery {
 public:
  using TCustomOEQuery::TCustomOEQuery;
};

// The data set of the main window: settings for grid controls, the connection by its
// component name, and a check of field texts against picture masks before posting.
class TwwOEDataSet : public TOEQuery {
 public:
  using TInvalidValueEvent = std::function<void(TDataSet& dataSet, TField& field)>;
  // Tells whether a text fits a picture mask; the grid controls supply it. Without one every
  // text fits.
  using TMaskMatcher = std::function<bool(const std::string& text, const std::string& mask)>;

  explicit TwwOEDataSet(TComponent* owner = nullptr);

  TStringList& ControlType() { return controlType_; }
  // "FieldName=mask" lines.
  TStringList& PictureMasks() { return pictureMasks_; }
  bool ValidateWithMask() const { return validateWithMask_; }
  void SetValidateWithMask(bool value) { validateWithMask_ = value; }
  // The component name of the connection; empty without one.
  std::string DatabaseName() const;
  // Takes the owner's component of that name when it is a connection; otherwise nothing.
  void SetDatabaseName(const std::string& name);
  void SetMaskMatcher(TMaskMatcher matcher) { maskMatcher_ = std::move(matcher); }
  TInvalidValueEvent OnInvalidValue;

 protected:
  void DoBeforePost() override;

 private:
  TStringList controlType_;
  TStringList pictureMasks_;
  bool validateWithMask_ = true;
  TMaskMatcher maskMatcher_;
};

}  // namespace selvane
