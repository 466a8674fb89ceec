// Parameters: creating them from the text or the stored procedure, binding their values and
// reading output values back.
#include "odbcdataset/OEParams.h"

#include <cstring>

#include "core/Text.h"
#include "dataset/NativeValues.h"
#include "odbc/Catalog.h"
#include "odbcdataset/OEDataSet.h"

namespace selvane {

namespace {

// The field type of a parameter's SQL type: the column table, except that short integers are
// always signed.
TFieldType ParamFieldType(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_GUID:
      return ftString;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
      return ftMemo;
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

SQLSMALLINT CTypeOf(TFieldType type) {
  switch (type) {
    case ftSmallint:
      return SQL_C_SSHORT;
    case ftInteger:
      return SQL_C_SLONG;
    case ftWord:
      return SQL_C_USHORT;
    case ftBoolean:
      return SQL_C_BIT;
    case ftFloat:
    case ftCurrency:
      return SQL_C_DOUBLE;
    case ftDate:
      return SQL_C_TYPE_DATE;
    case ftTime:
      return SQL_C_TYPE_TIME;
    case ftDateTime:
      return SQL_C_TYPE_TIMESTAMP;
    case ftBytes:
    case ftBlob:
      return SQL_C_BINARY;
    case ftLargeint:
      return SQL_C_SBIGINT;
    default:
      return SQL_C_CHAR;
  }
}

SQLSMALLINT SqlTypeOfCType(SQLSMALLINT cType) {
  switch (cType) {
    case SQL_C_SSHORT:
    case SQL_C_USHORT:
      return SQL_SMALLINT;
    case SQL_C_SLONG:
      return SQL_INTEGER;
    case SQL_C_BIT:
      return SQL_BIT;
    case SQL_C_DOUBLE:
      return SQL_DOUBLE;
    case SQL_C_TYPE_DATE:
      return SQL_TYPE_DATE;
    case SQL_C_TYPE_TIME:
      return SQL_TYPE_TIME;
    case SQL_C_TYPE_TIMESTAMP:
      return SQL_TYPE_TIMESTAMP;
    case SQL_C_BINARY:
      return SQL_VARBINARY;
    case SQL_C_SBIGINT:
      return SQL_BIGINT;
    default:
      return SQL_VARCHAR;
  }
}

std::size_t FixedSize(TFieldType type) {
  switch (type) {
    case ftSmallint:
    case ftWord:
      return 2;
    case ftInteger:
      return 4;
    case ftBoolean:
      return 1;
    case ftFloat:
    case ftCurrency:
    case ftLargeint:
      return 8;
    case ftDate:
    case ftTime:
      return 6;
    case ftDateTime:
      return sizeof(TTimeStamp);
    default:
      return 4;
  }
}

TTimeStamp ToTimeStamp(TDateTime value) {
  const DateParts d = DecodeDate(value);
  const TimeParts t = DecodeTime(value);
  TTimeStamp ts = ZeroTimeStamp();
  ts.year = static_cast<SQLSMALLINT>(d.year);
  ts.month = static_cast<SQLUSMALLINT>(d.month);
  ts.day = static_cast<SQLUSMALLINT>(d.day);
  ts.hour = static_cast<SQLUSMALLINT>(t.hour);
  ts.minute = static_cast<SQLUSMALLINT>(t.minute);
  ts.second = static_cast<SQLUSMALLINT>(t.second);
  ts.fraction = static_cast<SQLUINTEGER>(t.millisecond) * 1000000u;
  return ts;
}

template <class T>
void Store(std::vector<std::uint8_t>& buffer, T value) {
  std::memcpy(buffer.data(), &value, std::min(sizeof value, buffer.size()));
}

template <class T>
T Load(const std::vector<std::uint8_t>& buffer) {
  T value{};
  std::memcpy(&value, buffer.data(), std::min(sizeof value, buffer.size()));
  return value;
}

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
  value_ = value;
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
    default:
      dataType_ = ftString;
      break;
  }
}

void TOEParam::SetTyped(TFieldType type, const Variant& value) {
  if (dataType_ == ftUnknown) dataType_ = type;
  value_ = value;
}

TOEParam& TOEParams::CreateParam(TFieldType dataType, const std::string& name,
                                 TParamType paramType) {
  items_.push_back(std::make_unique<TOEParam>(name, paramType, dataType));
  return *items_.back();
}

TOEParam* TOEParams::FindParam(const std::string& name) const {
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
  items_.clear();
  descriptions_.clear();
}

void TOEParams::AssignValues(const TOEParams& other) {
  for (const auto& item : other.items_)
    if (TOEParam* mine = FindParam(item->Name())) mine->SetValue(item->Value());
}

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

void TOEParams::ReadStored(const std::string&, const std::vector<TStoredParam>& params) {
  Clear();
  ClearRecords();
  for (const TStoredParam& stored : params) {
    TOEParam& param = CreateParam(static_cast<TFieldType>(stored.dataType), stored.name,
                                  static_cast<TParamType>(stored.paramType));
    if (!stored.isNull) param.SetValue(stored.value);
    param.SetBound(stored.bound);
  }
}

// ---------------------------------------------------------------- creating

TOEParams& TCustomOEDataSet::Params() {
  if (paramsNeedCreating_) CreateParams();
  return *params_;
}

void TCustomOEDataSet::CreateParams() {
  if (!paramsNeedCreating_ || reading_) return;
  TOEParams& params = *params_;
  if (!tableName_.empty()) {
    params.Clear();
    params.ClearRecords();
    return;
  }
  params.Clear();
  if (!storedProcName_.empty()) {
    THdbc* dbc = statement_->hDbc();
    bool connected = false;
    if (dbc != nullptr) {
      try {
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
            default:
              break;
          }
          const TFieldType dataType = ParamFieldType(column->SqlDataType);
          // A parameter the catalog leaves unnamed (a function's return value) still needs a
          // token in the call text.
          const std::string name =
              column->Name.empty() ? "Param" + std::to_string(params.Count() + 1) : column->Name;
          params.CreateParam(dataType, name, type);
          params.Descriptions().push_back({name, column->Nullable == SQL_NO_NULLS, dataType,
                                           column->DecimalDigits, column->ColumnSize,
                                           static_cast<int>(params.Descriptions().size())});
        }
      }
    }
  } else {
    const TStringList names = statement_->ParamNames();
    THdbc* dbc = statement_->hDbc();
    bool describe = false;
    if (dbc != nullptr) {
      try {
        dbc->Connect();
        describe = !dbc->NoDescribeParam();
      } catch (const std::exception&) {
        describe = false;
      }
    }
    for (int i = 0; i < names.Count(); ++i) {
      SQLSMALLINT sqlType = 0;
      SQLULEN size = 0;
      SQLSMALLINT digits = 0;
      SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
      if (describe) {
        try {
          Prepare();
          if (!IsSuccess(SQLDescribeParam(statement_->Handle(), static_cast<SQLUSMALLINT>(i + 1),
                                          &sqlType, &size, &digits, &nullable))) {
            sqlType = 0;
            size = 0;
            digits = 0;
            nullable = SQL_NULLABLE_UNKNOWN;
          }
        } catch (const std::exception&) {
          describe = false;
        }
      }
      const TFieldType dataType = ParamFieldType(sqlType);
      params.CreateParam(dataType, names.Strings(i), ptInput);
      params.Descriptions().push_back({names.Strings(i), nullable == SQL_NO_NULLS, dataType, digits,
                                       static_cast<std::int32_t>(size), i});
    }
  }
  paramsNeedCreating_ = false;
  paramsBound_ = false;
}

// ---------------------------------------------------------------- binding

void TCustomOEDataSet::BindParams() {
  if (reading_) return;
  if (!paramsBound_) {
    Prepare();
    CreateParams();
  }
  TOEParams& params = *params_;
  auto& records = params.Records();
  for (const auto& record : records) {
    if (params.FindParam(record->name) == nullptr) {
      records.clear();
      break;
    }
  }
  for (int i = 0; i < params.Count(); ++i) {
    TOEParam& param = params[i];
    TOEParamRec* record = params.FindRecord(param.Name());
    if (record != nullptr && record->dataType == param.DataType()) continue;
    if (record == nullptr) {
      records.push_back(std::make_unique<TOEParamRec>());
      record = records.back().get();
      record->name = param.Name();
      record->index = static_cast<int>(records.size()) - 1;
    }
    record->dataType = param.DataType();
    const TOEParamDesc* description = params.FindDescription(param.Name());
    const bool described = description != nullptr && description->dataType == param.DataType() &&
                           description->size > 0;
    std::size_t size = FixedSize(param.DataType());
    if (param.DataType() == ftString)
      size = described ? static_cast<std::size_t>(description->size) + 1 : 256;
    else if (param.DataType() == ftBytes)
      size = described ? static_cast<std::size_t>(description->size) : 256;
    record->buffer.assign(size, 0);
    record->stream.reset();
    if (param.DataType() == ftMemo || param.DataType() == ftBlob)
      record->stream = std::make_unique<TMemoryStream>();
    paramsBound_ = false;
  }

  for (int i = 0; i < params.Count(); ++i) {
    TOEParam& param = params[i];
    TOEParamRec& record = *params.FindRecord(param.Name());
    if (param.IsNull()) continue;
    const Variant& value = param.Value();
    switch (param.DataType()) {
      case ftString: {
        const std::string text = value.ToString();
        // A value longer than the buffer gets a larger one rather than being cut.
        if (text.size() + 1 > record.buffer.size()) {
          record.buffer.assign(text.size() + 1, 0);
          paramsBound_ = false;
        }
        std::fill(record.buffer.begin(), record.buffer.end(), 0);
        std::memcpy(record.buffer.data(), text.data(), text.size());
        break;
      }
      case ftBytes: {
        const Bytes bytes = value.ToBytes();
        if (bytes.size() > record.buffer.size()) {
          record.buffer.assign(bytes.size(), 0);
          paramsBound_ = false;
        }
        std::memcpy(record.buffer.data(), bytes.data(), bytes.size());
        break;
      }
      case ftMemo:
      case ftBlob: {
        const Bytes bytes =
            param.DataType() == ftMemo
                ? [&] {
                    const std::string text = value.ToString();
                    return Bytes(text.begin(), text.end());
                  }()
                : value.ToBytes();
        const void* before = record.stream->Memory().data();
        record.stream->Clear();
        if (!bytes.empty()) record.stream->Write(bytes.data(), bytes.size());
        if (record.stream->Memory().data() != before) paramsBound_ = false;
        break;
      }
      case ftSmallint:
        Store(record.buffer, static_cast<std::int16_t>(value.ToInt64()));
        break;
      case ftWord:
        Store(record.buffer, static_cast<std::uint16_t>(value.ToInt64()));
        break;
      case ftInteger:
        Store(record.buffer, static_cast<std::int32_t>(value.ToInt64()));
        break;
      case ftLargeint:
        Store(record.buffer, value.ToInt64());
        break;
      case ftBoolean:
        Store(record.buffer, static_cast<std::uint8_t>(value.ToBoolean() ? 1 : 0));
        break;
      case ftFloat:
      case ftCurrency:
        Store(record.buffer, value.ToDouble());
        break;
      case ftDate: {
        const TTimeStamp ts = ToTimeStamp(value.ToDateTime());
        Store(record.buffer, SQL_DATE_STRUCT{ts.year, ts.month, ts.day});
        break;
      }
      case ftTime: {
        const TTimeStamp ts = ToTimeStamp(value.ToDateTime());
        Store(record.buffer, SQL_TIME_STRUCT{ts.hour, ts.minute, ts.second});
        break;
      }
      case ftDateTime:
        Store(record.buffer, ToTimeStamp(value.ToDateTime()));
        break;
      default: {
        const std::string text = value.ToString();
        if (text.size() + 1 > record.buffer.size()) {
          record.buffer.assign(text.size() + 1, 0);
          paramsBound_ = false;
        }
        std::memcpy(record.buffer.data(), text.c_str(), text.size() + 1);
        break;
      }
    }
  }

  if (!paramsBound_) {
    for (int i = 0; i < params.Count(); ++i) {
      TOEParam& param = params[i];
      TOEParamRec& record = *params.FindRecord(param.Name());
      const int number = statement_->ParamByName(param.Name());
      statement_->SetParamType(Direction(param.ParamType()));
      if (param.DataType() == ftMemo || param.DataType() == ftBlob) {
        statement_->BindBlobParam(number, record.stream->Memory().data(),
                                  record.stream->Memory().size(), param.DataType() == ftBlob);
      } else {
        const SQLSMALLINT cType = CTypeOf(param.DataType());
        statement_->BindParam(number, cType, SqlTypeOfCType(cType), record.buffer.data());
      }
    }
    paramsBound_ = true;
  }

  for (int i = 0; i < params.Count(); ++i) {
    TOEParam& param = params[i];
    TOEParamRec& record = *params.FindRecord(param.Name());
    const int number = statement_->ParamByName(param.Name());
    SQLLEN length = 0;
    if (param.IsNull())
      length = SQL_NULL_DATA;
    else if (param.DataType() == ftString)
      length = static_cast<SQLLEN>(
          strnlen(reinterpret_cast<const char*>(record.buffer.data()), record.buffer.size()));
    else if (param.DataType() == ftMemo || param.DataType() == ftBlob)
      length = static_cast<SQLLEN>(record.stream->Size());
    else if (param.DataType() == ftBytes)
      length = static_cast<SQLLEN>(param.Value().ToBytes().size());
    statement_->SetParamSize(number, length);
  }
}

void TCustomOEDataSet::ReadOutputParams() {
  TOEParams& params = *params_;
  for (int i = 0; i < params.Count(); ++i) {
    TOEParam& param = params[i];
    if (param.ParamType() != ptOutput && param.ParamType() != ptInputOutput &&
        param.ParamType() != ptResult)
      continue;
    const TOEParamRec* record = params.FindRecord(param.Name());
    if (record == nullptr) continue;
    const int number = statement_->ParamByName(param.Name());
    const SQLLEN length = statement_->ParamSize(number);
    if (length == SQL_NULL_DATA) {
      param.Clear();
      continue;
    }
    const auto& buffer = record->buffer;
    switch (param.DataType()) {
      case ftSmallint:
        param.SetValue(Variant::FromInteger(Load<std::int16_t>(buffer)));
        break;
      case ftWord:
        param.SetValue(Variant::FromInteger(Load<std::uint16_t>(buffer)));
        break;
      case ftInteger:
        param.SetValue(Variant::FromInteger(Load<std::int32_t>(buffer)));
        break;
      case ftLargeint:
        param.SetValue(Variant::FromInteger(Load<std::int64_t>(buffer)));
        break;
      case ftBoolean:
        param.SetValue(Variant::FromBoolean(Load<std::uint8_t>(buffer) != 0));
        break;
      case ftFloat:
      case ftCurrency:
        param.SetValue(Variant::FromFloat(Load<double>(buffer)));
        break;
      case ftDate: {
        const auto d = Load<SQL_DATE_STRUCT>(buffer);
        param.SetValue(Variant::FromDateTime(TryEncodeDate(d.year, d.month, d.day).value_or(0)));
        break;
      }
      case ftTime: {
        const auto t = Load<SQL_TIME_STRUCT>(buffer);
        param.SetValue(
            Variant::FromDateTime(TryEncodeTime(t.hour, t.minute, t.second, 0).value_or(0)));
        break;
      }
      case ftDateTime: {
        const auto ts = Load<TTimeStamp>(buffer);
        const TDateTime date = TryEncodeDate(ts.year, ts.month, ts.day).value_or(0);
        const TDateTime time =
            TryEncodeTime(ts.hour, ts.minute, ts.second, static_cast<int>(ts.fraction / 1000000))
                .value_or(0);
        param.SetValue(Variant::FromDateTime(CombineDateTime(date, time)));
        break;
      }
      case ftMemo:
        param.SetValue(Variant::FromString(
            std::string(record->stream->Memory().begin(), record->stream->Memory().end())));
        break;
      case ftBlob:
        param.SetValue(Variant::FromBytes(record->stream->Memory()));
        break;
      case ftBytes:
        param.SetValue(Variant::FromBytes(Bytes(
            buffer.begin(), buffer.begin() + std::min<std::size_t>(static_cast<std::size_t>(length),
                                                                   buffer.size()))));
        break;
      default:
        param.SetValue(Variant::FromString(
            std::string(reinterpret_cast<const char*>(buffer.data()),
                        strnlen(reinterpret_cast<const char*>(buffer.data()), buffer.size()))));
        break;
    }
  }
}

}  // namespace selvane
