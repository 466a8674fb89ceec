// Parameters: creating them from the text or the stored procedure, binding their values and
// reading output values back.
#include "odbcdataset/OEParams.h"

#include "core/Exception.h"
#include "core/Text.h"
#include "dataset/NativeValues.h"
#include "odbc/Catalog.h"
#include "odbc/ParamValue.h"
#include "odbcdataset/OEDataSet.h"

namespace selvane {

namespace {

// The field type of a parameter's SQL type: the column table, except that short integers are
// always signed.
TFieldType ParamFieldType(SQLSMALLINT sqlType) {
  // Maps the SQL type codes a procedure's catalog or DescribeParam report to field types; any code
  // not listed, including the 0 left when nothing was described, gives ftUnknown, so the parameter
  // then takes its type from its first value.
  switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    // A GUID parameter is held as text, like the character types above.
    case SQL_GUID:
      return ftString;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
      return ftMemo;
    // Exact numerics share the float path, so NUMERIC and DECIMAL parameters are held as doubles.
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
      return ftFloat;
    case SQL_INTEGER:
      return ftInteger;
    case SQL_SMALLINT:
    case SQL_TINYINT:
      return ftSmallint;
    case SQL_BIGINT:
      return ftLargeint;
    case SQL_BIT:
      return ftBoolean;
    case SQL_TYPE_DATE:
      return ftDate;
    case SQL_TYPE_TIME:
      return ftTime;
    case SQL_TYPE_TIMESTAMP:
      return ftDateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
      return ftBytes;
    case SQL_LONGVARBINARY:
      return ftBlob;
    default:
      return ftUnknown;
  }
}

// The SQL type a parameter of each field type is sent as; text and bytes over
// TParamValue::kLongValue bytes go as long data. Field types not listed send each value as
// its own type gives it.
struct TParamSqlType {
  TFieldType fieldType;
  // The type sent when the value is not text or bytes, or is no longer than kLongValue bytes.
  SQLSMALLINT sqlType;
  // The type sent once a text or bytes value passes kLongValue bytes; for fixed-size types it
  // repeats sqlType.
  SQLSMALLINT longSqlType;
};

// Searched in order by ParamSqlType, which stops at the first matching field type; each field type
// appears once.
constexpr TParamSqlType kParamSqlTypes[] = {
    {ftString, SQL_VARCHAR, SQL_LONGVARCHAR},
    {ftFixedChar, SQL_CHAR, SQL_LONGVARCHAR},
    {ftWideString, SQL_VARCHAR, SQL_LONGVARCHAR},
    {ftMemo, SQL_LONGVARCHAR, SQL_LONGVARCHAR},
    {ftFmtMemo, SQL_LONGVARCHAR, SQL_LONGVARCHAR},
    {ftSmallint, SQL_SMALLINT, SQL_SMALLINT},
    {ftWord, SQL_INTEGER, SQL_INTEGER},
    {ftInteger, SQL_INTEGER, SQL_INTEGER},
    {ftAutoInc, SQL_INTEGER, SQL_INTEGER},
    {ftLargeint, SQL_BIGINT, SQL_BIGINT},
    {ftBoolean, SQL_BIT, SQL_BIT},
    {ftFloat, SQL_DOUBLE, SQL_DOUBLE},
    {ftCurrency, SQL_DECIMAL, SQL_DECIMAL},
    {ftBCD, SQL_DECIMAL, SQL_DECIMAL},
    {ftDate, SQL_TYPE_DATE, SQL_TYPE_DATE},
    {ftTime, SQL_TYPE_TIME, SQL_TYPE_TIME},
    {ftDateTime, SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP},
    {ftBytes, SQL_VARBINARY, SQL_LONGVARBINARY},
    {ftVarBytes, SQL_VARBINARY, SQL_LONGVARBINARY},
    {ftBlob, SQL_LONGVARBINARY, SQL_LONGVARBINARY},
    {ftGraphic, SQL_LONGVARBINARY, SQL_LONGVARBINARY},
    {ftTypedBinary, SQL_LONGVARBINARY, SQL_LONGVARBINARY},
};

// Only the value's length chooses between a row's two SQL types: an ftString parameter holding a
// string longer than kLongValue bytes goes as SQL_LONGVARCHAR, and a shorter one as SQL_VARCHAR.
SQLSMALLINT ParamSqlType(TFieldType fieldType, const Variant& value) {
  for (const TParamSqlType& row : kParamSqlTypes) {
    if (row.fieldType != fieldType) continue;
    std::size_t bytes = 0;
    // Only string and byte values have a length here; numbers, dates and nulls count as zero bytes
    // and always get sqlType.
    if (value.VarType() == Variant::Type::String) bytes = value.ToString().size();
    if (value.VarType() == Variant::Type::Bytes) bytes = value.ToBytes().size();
    // The comparison is strict, so a value of exactly kLongValue bytes still goes as the short
    // type.
    return bytes > TParamValue::kLongValue ? row.longSqlType : row.sqlType;
  }
  // Field types absent from the table, ftUnknown among them, leave the choice to TParamValue, by
  // the value's own type.
  return TParamValue::kTypeOfValue;
}

// Room for what the driver may write into an output parameter of text or bytes.
std::size_t OutputBytes(const TOEParamDesc* description) {
  // Used when there is no description, or its size is 0 or less.
  constexpr std::size_t kDefault = 8000;
  // One byte beyond the described size, room for a terminating null on text: a described size of
  // 50 gives a 51-byte buffer.
  return description != nullptr && description->size > 0
             ? static_cast<std::size_t>(description->size) + 1
             : kDefault;
}

// Result values count as output: ReadOutputParams reads them back like output and in/out
// parameters, and BindParams reserves room for them.
bool IsOutput(TParamType type) {
  return type == ptOutput || type == ptInputOutput || type == ptResult;
}

// Translates the parameter's direction into the ODBC SQL_PARAM_* code; ptResult is bound as a
// plain output, and ptUnknown gives 0.
SQLSMALLINT Direction(TParamType type) {
  switch (type) {
    case ptInput:
      return SQL_PARAM_INPUT;
    case ptInputOutput:
      return SQL_PARAM_INPUT_OUTPUT;
    case ptOutput:
    case ptResult:
      return SQL_PARAM_OUTPUT;
    default:
      return 0;
  }
}

}  // namespace

// ---------------------------------------------------------------- the list

void TOEParam::SetValue(const Variant& value) {
  // The value is stored first, so a null still replaces the old value even though it cannot set a
  // type.
  value_ = value;
  // A typed parameter keeps its type whatever the value; only an ftUnknown parameter with a
  // non-null value is typed here.
  if (dataType_ != ftUnknown || value.IsNull()) return;
  switch (value.VarType()) {
    case Variant::Type::Integer:
      dataType_ = ftInteger;
      break;
    case Variant::Type::Float:
      dataType_ = ftFloat;
      break;
    case Variant::Type::Currency:
      dataType_ = ftCurrency;
      break;
    case Variant::Type::DateTime:
      dataType_ = ftDateTime;
      break;
    case Variant::Type::Boolean:
      dataType_ = ftBoolean;
      break;
    case Variant::Type::Bytes:
      dataType_ = ftBlob;
      break;
    // Strings and any variant type not listed above make the parameter ftString.
    default:
      dataType_ = ftString;
      break;
  }
}

// The type comes from which typed setter was called, not from the variant, and applies only while
// the type is ftUnknown: SetAsInteger on an ftFloat parameter keeps ftFloat.
void TOEParam::SetTyped(TFieldType type, const Variant& value) {
  if (dataType_ == ftUnknown) dataType_ = type;
  value_ = value;
}

TOEParam& TOEParams::CreateParam(TFieldType dataType, const std::string& name,
                                 TParamType paramType) {
  // Each parameter lives behind a unique_ptr, so the references returned here and by FindParam
  // stay valid as more parameters are appended; a repeated name is appended too, and FindParam
  // then returns the first.
  items_.push_back(std::make_unique<TOEParam>(name, paramType, dataType));
  return *items_.back();
}

TOEParam* TOEParams::FindParam(const std::string& name) const {
  // The wanted name is trimmed once and each stored name per comparison, so " id " finds "ID".
  const std::string wanted = Trim(name);
  for (const auto& item : items_)
    if (SameText(Trim(item->Name()), wanted)) return item.get();
  return nullptr;
}

TOEParam& TOEParams::ParamByName(const std::string& name) const {
  if (TOEParam* param = FindParam(name)) return *param;
  throw EDatabaseError("Parameter '" + name + "' not found");
}

void TOEParams::Clear() {
  // Records are not cleared here: callers clear them with ClearRecords, and BindParams drops them
  // when one names a parameter no longer in the list.
  items_.clear();
  descriptions_.clear();
}

void TOEParams::AssignValues(const TOEParams& other) {
  // Parameters of other with no same-named counterpart here are skipped; values go through
  // SetValue, so an untyped parameter here takes the type of what it receives.
  for (const auto& item : other.items_)
    if (TOEParam* mine = FindParam(item->Name())) mine->SetValue(item->Value());
}

// Records are matched by name, not position, so a record stays with its parameter when the list is
// rebuilt in another order.
TOEParamRec* TOEParams::FindRecord(const std::string& name) const {
  const std::string wanted = Trim(name);
  for (const auto& record : records_)
    if (SameText(Trim(record->name), wanted)) return record.get();
  return nullptr;
}

const TOEParamDesc* TOEParams::FindDescription(const std::string& name) const {
  const std::string wanted = Trim(name);
  for (const auto& description : descriptions_)
    if (SameText(Trim(description.name), wanted)) return &description;
  return nullptr;
}

// Parameters, records and descriptions are all discarded before the stored list is turned into
// parameters.
void TOEParams::ReadStored(const std::string&, const std::vector<TStoredParam>& params) {
  Clear();
  ClearRecords();
  for (const TStoredParam& stored : params) {
    // The stored integers are cast straight to the enums, so they must hold values of TFieldType
    // and TParamType.
    TOEParam& param = CreateParam(static_cast<TFieldType>(stored.dataType), stored.name,
                                  static_cast<TParamType>(stored.paramType));
    // A set null flag leaves the value null whatever stored.value holds; otherwise SetValue types
    // a parameter stored as ftUnknown.
    if (!stored.isNull) param.SetValue(stored.value);
    param.SetBound(stored.bound);
  }
}

// ---------------------------------------------------------------- creating

TOEParams& TCustomOEDataSet::Params() {
  // Creation is lazy: the list is built only on access while paramsNeedCreating_ is set.
  if (paramsNeedCreating_) CreateParams();
  return *params_;
}

void TCustomOEDataSet::CreateParams() {
  // While reading_ is set the list is left as it is and the flag stays set, so a later call builds
  // it.
  if (!paramsNeedCreating_ || reading_) return;
  TOEParams& params = *params_;
  // A set with a table name has no parameters, so both parameters and records are cleared.
  if (!tableName_.empty()) {
    params.Clear();
    params.ClearRecords();
    return;
  }
  // Only Clear runs here, so records survive and BindParams can reuse one whose name reappears.
  params.Clear();
  if (!storedProcName_.empty()) {
    THdbc* dbc = statement_->hDbc();
    bool connected = false;
    if (dbc != nullptr) {
      try {
        // The catalog can only be asked over a connection; a failure leaves connected false and
        // the procedure with an empty list.
        dbc->Connect();
        connected = true;
      } catch (const std::exception&) {
        // A procedure whose connection cannot be reached simply has no parameters yet.
      }
    }
    if (connected) {
      TOECatalog catalog;
      catalog.SetHdbc(dbc);
      catalog.RefreshCatalog();
      if (TCatalogProcedure* procedure = catalog.FindProcedure("", storedProcName_)) {
        for (const auto& column : procedure->Columns()) {
          // Result-set columns are not parameters; every other procedure column becomes one, in
          // catalog order.
          if (column->ColumnType == SQL_RESULT_COL) continue;
          TParamType type = ptUnknown;
          switch (column->ColumnType) {
            case SQL_PARAM_INPUT:
              type = ptInput;
              break;
            case SQL_PARAM_INPUT_OUTPUT:
              type = ptInputOutput;
              break;
            case SQL_PARAM_OUTPUT:
              type = ptOutput;
              break;
            case SQL_RETURN_VALUE:
              type = ptResult;
              break;
            // Any other column type leaves ptUnknown, which Direction later turns into 0.
            default:
              break;
          }
          const TFieldType dataType = ParamFieldType(column->SqlDataType);
          // A parameter the catalog leaves unnamed (a function's return value) still needs a
          // token in the call text.
          const std::string name =
              column->Name.empty() ? "Param" + std::to_string(params.Count() + 1) : column->Name;
          params.CreateParam(dataType, name, type);
          // Descriptions were cleared with the parameters, so the index taken before this push
          // equals the parameter's index; required is true only for SQL_NO_NULLS.
          params.Descriptions().push_back({name, column->Nullable == SQL_NO_NULLS, dataType,
                                           column->DecimalDigits, column->ColumnSize,
                                           static_cast<int>(params.Descriptions().size())});
        }
      }
    }
  } else {
    // Names come from the statement's text; each becomes an input parameter.
    const TStringList names = statement_->ParamNames();
    THdbc* dbc = statement_->hDbc();
    bool describe = false;
    if (dbc != nullptr) {
      try {
        dbc->Connect();
        // A driver flagged NoDescribeParam is never asked, so each parameter gets SQL type 0 and
        // so ftUnknown.
        describe = !dbc->NoDescribeParam();
      } catch (const std::exception&) {
        describe = false;
      }
    }
    for (int i = 0; i < names.Count(); ++i) {
      SQLSMALLINT sqlType = 0;
      SQLULEN size = 0;
      SQLSMALLINT digits = 0;
      // Defaults kept when describing is off or fails: type 0, size 0, nullability unknown, so
      // required stays false.
      SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
      if (describe) {
        try {
          Prepare();
          // DescribeParam numbers parameters from 1, hence i + 1.
          if (const auto described = statement_->DescribeParam(i + 1)) {
            sqlType = described->sqlType;
            size = described->size;
            digits = described->digits;
            nullable = described->nullable;
          }
        } catch (const std::exception&) {
          // One failure stops describing for the rest of the list; the remaining parameters are
          // created with the defaults.
          describe = false;
        }
      }
      const TFieldType dataType = ParamFieldType(sqlType);
      params.CreateParam(dataType, names.Strings(i), ptInput);
      params.Descriptions().push_back({names.Strings(i), nullable == SQL_NO_NULLS, dataType, digits,
                                       static_cast<std::int32_t>(size), i});
    }
  }
  // Cleared only after a full build; paramsBound_ is reset so the next BindParams prepares and
  // builds before binding.
  paramsNeedCreating_ = false;
  paramsBound_ = false;
}

// ---------------------------------------------------------------- binding

// Every parameter is bound again before each execution: a value's bytes live in its record
// (TParamValue), and binding hands the driver their current address and length, so that the
// driver never reads a buffer a longer value has since replaced.
void TCustomOEDataSet::BindParams() {
  if (reading_) return;
  if (!paramsBound_) {
    // On the first binding since the list changed, the statement is prepared and a pending list
    // built.
    Prepare();
    CreateParams();
  }
  TOEParams& params = *params_;
  auto& records = params.Records();
  // If any record names a parameter no longer in the list, all records are dropped and made afresh
  // below, so none is bound for a parameter that is gone.
  for (const auto& record : records) {
    if (params.FindParam(record->name) == nullptr) {
      records.clear();
      break;
    }
  }
  for (int i = 0; i < params.Count(); ++i) {
    TOEParam& param = params[i];
    // A record found by name is reused, its buffer refilled from the parameter's current value.
    TOEParamRec* record = params.FindRecord(param.Name());
    if (record == nullptr) {
      records.push_back(std::make_unique<TOEParamRec>());
      record = records.back().get();
      record->name = param.Name();
      // index is the record's position when it was created.
      record->index = static_cast<int>(records.size()) - 1;
    }
    record->dataType = param.DataType();
    try {
      // A value that cannot be converted for the chosen SQL type raises EConvertError, raised
      // again as EDatabaseError naming the parameter.
      record->value.Set(param.Value(), ParamSqlType(param.DataType(), param.Value()));
    } catch (const EConvertError& e) {
      throw EDatabaseError("Parameter '" + param.Name() + "': " + e.Message());
    }
    // Output buffers need room for what the driver writes: the described size plus one, or 8000
    // bytes without a description.
    if (IsOutput(param.ParamType()))
      record->value.ReserveOutput(OutputBytes(params.FindDescription(param.Name())));
    // The direction is set just before each BindValue, so every binding takes its own parameter's
    // direction; the statement's parameter is looked up by name, not by list position.
    statement_->SetParamType(Direction(param.ParamType()));
    statement_->BindValue(statement_->ParamByName(param.Name()), record->value);
  }
  paramsBound_ = true;
}

// Run after execution: copies output, in/out and result values from their buffers back into the
// parameters.
void TCustomOEDataSet::ReadOutputParams() {
  TOEParams& params = *params_;
  for (int i = 0; i < params.Count(); ++i) {
    TOEParam& param = params[i];
    if (!IsOutput(param.ParamType())) continue;
    const TOEParamRec* record = params.FindRecord(param.Name());
    // A parameter with no record was never bound and keeps its value.
    if (record == nullptr) continue;
    // The length the statement reports for the parameter tells Read how much of the buffer makes
    // the value.
    const SQLLEN length = statement_->ParamSize(statement_->ParamByName(param.Name()));
    // SetValue keeps a declared type, so only an untyped output takes the type of what came back.
    param.SetValue(record->value.Read(length));
  }
}

}  // namespace selvane
