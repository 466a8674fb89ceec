#include <algorithm>

#include "odbc/OCLError.h"
#include "odbc/Stmt.h"
#include "odbc/StmtText.h"

namespace selvane {

SQLLEN THstmt::NumRowsAffected() {
  SQLLEN rows = 0;
  Check(SQLRowCount(handle_.Get(), &rows));
  return rows;
}

void THstmt::RebindParams(THstmt& target, int firstParam, int count) const {
  for (int i = 0; i < count; ++i) {
    const TParamRec* rec = FindParam(firstParam + i);
    if (rec == nullptr) continue;
    target.BindParam(i + 1, rec->cType, rec->sqlType, rec->buffer);
    // The length the caller gave (a NULL, a length of text or binary data) goes along.
    target.SetParamSize(i + 1, ParamSize(rec->number));
  }
}

SQLLEN THstmt::RowCount() {
  const SQLULEN max_rows = MaxRows();
  // Fetching stops at MaxRows, while a count of the rows the query matches, the driver's own
  // or "SELECT Count(*)", does not.
  const auto fetchable = [max_rows](SQLLEN count) {
    return max_rows > 0 && count > static_cast<SQLLEN>(max_rows) ? static_cast<SQLLEN>(max_rows)
                                                                 : count;
  };
  if (row_count_method_ == TRowCountMethod::rcFunction) {
    SQLLEN count = -1;
    const SQLRETURN rc = SQLGetDiagField(SQL_HANDLE_STMT, handle_.Get(), 0,
                                         SQL_DIAG_CURSOR_ROW_COUNT, &count, 0, nullptr);
    if (IsSuccess(rc) && count >= 0) return fetchable(count);
  } else if (row_count_method_ == TRowCountMethod::rcCustom) {
    const SQLLEN count = DoRowCount();
    if (count >= 0) return count;
  }

  THstmt counter;
  counter.SetHdbc(hdbc_);
  counter.SetMaxRows(max_rows);
  int param_count = 0;
  for (const auto& rec : params_) param_count = std::max<int>(param_count, rec->number);

  if (row_count_method_ != TRowCountMethod::rcTraverse) {
    if (const auto query = CountQueryText(sql_)) {
      try {
        counter.SetSQL(query->sql);
        counter.Prepare();
        RebindParams(counter, query->firstParam, query->paramCount);
        counter.Execute();
        return counter.FetchNext() ? fetchable(counter.CellLargeint(1, 1)) : 0;
      } catch (const EQuarnelix&) {
        // The rewritten text may not be what this database accepts; reading the rows
        // still counts them. Its failure is dropped here.
        counter.Terminate();
      }
    }
  }

  counter.SetSQL(sql_);
  counter.Prepare();
  RebindParams(counter, 1, param_count);
  counter.Execute();
  SQLLEN rows = 0;
  while (counter.FetchNext()) ++rows;
  return rows;
}

}  // namespace selvane
