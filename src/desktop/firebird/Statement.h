#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Variant.h"
#include "dataset/FieldType.h"
#include "desktop/firebird/Client.h"
#include "desktop/firebird/Connection.h"

namespace selvane::firebird {

// One column of a result or one parameter, as the engine describes it, with the field type
// that holds its values without loss.
struct Column {
  std::string name;  // the alias of a result column, the field name otherwise
  TFieldType fieldType = ftUnknown;
  int size = 0;   // characters for text, bytes for binary text, decimal places for NUMERIC
  int scale = 0;  // the engine's scale (0 or negative)
  bool required = false;

  unsigned sqlType = 0;
  int subType = 0;
  unsigned charSet = 0;
  unsigned length = 0;  // bytes in the message buffer
  unsigned offset = 0;
  unsigned nullOffset = 0;
};

using Row = std::vector<Variant>;

class Cursor;

// A prepared statement. Values travel as variants: integers, floats, date-times, Booleans,
// strings (UTF-8 text and exact decimals) and byte arrays (binary large objects and binary
// text); see ReadValue for the forms.
class Statement {
 public:
  Statement(Attachment& attachment, Transaction& transaction, const std::string& sql);
  ~Statement();
  Statement(Statement&&) noexcept;
  Statement& operator=(Statement&&) noexcept;

  const std::vector<Column>& Columns() const { return *columns_; }
  const std::vector<Column>& Params() const { return params_; }
  // The statement gives rows (a SELECT, or a procedure or statement that returns values).
  bool HasResult() const { return !columns_->empty(); }

  // Names the parameters in messages about values that do not fit (the engine leaves the
  // parameters of most statements unnamed: "parameter 1", ...).
  void NameParams(const std::vector<std::string>& names);

  // Runs a statement and returns the number of records it changed.
  std::uint64_t Execute(Transaction& transaction, const Row& params = {});
  // Runs a statement that gives rows; the cursor reads them in `transaction`.
  Cursor Open(Transaction& transaction, const Row& params = {});

 private:
  friend class Cursor;
  std::vector<unsigned char> BindParams(Transaction& transaction, const Row& params);

  Attachment* attachment_ = nullptr;
  Ref<Firebird::IStatement> stmt_;
  Ref<Firebird::IMessageMetadata> inMeta_;
  Ref<Firebird::IMessageMetadata> outMeta_;
  std::shared_ptr<const std::vector<Column>> columns_;
  std::vector<Column> params_;
  unsigned outLength_ = 0;
  unsigned type_ = 0;
};

// Rows of an open result, read forward; large objects are read whole with their row. The
// attachment and transaction it reads in must outlive it.
class Cursor {
 public:
  Cursor() = default;
  ~Cursor();
  Cursor(Cursor&&) noexcept;
  Cursor& operator=(Cursor&&) noexcept;

  // The next row, or nothing at the end (after which the cursor is closed).
  std::optional<Row> Fetch();
  void Close();
  bool Active() const { return static_cast<bool>(rs_) || single_.has_value(); }

 private:
  friend class Statement;
  Attachment* attachment_ = nullptr;
  Transaction* transaction_ = nullptr;
  std::shared_ptr<const std::vector<Column>> columns_;
  Ref<Firebird::IStatement> stmt_;  // kept alive while its rows are read
  Ref<Firebird::IResultSet> rs_;
  std::vector<unsigned char> buffer_;
  std::optional<Row> single_;  // the one row of a statement that is not a SELECT
};

// Reads one column of a message buffer into a variant. Integers come as Integer, NUMERIC
// and DECIMAL with a scale as the exact decimal text ("-12.50"), text as UTF-8 String
// (CHAR keeps its padding up to the declared length), binary text and BLOB SUB_TYPE other
// than 1 as Bytes, dates and times as DateTime, BOOLEAN as Boolean.
Variant ReadValue(Attachment& attachment, Transaction& transaction, const Column& column,
                  const unsigned char* message);
// Writes a variant into a parameter of a message buffer; large objects are created in
// `transaction`. Throws EDatabaseError when the value does not fit the parameter.
void WriteValue(Attachment& attachment, Transaction& transaction, const Column& column,
                const Variant& value, unsigned char* message);

}  // namespace selvane::firebird
