#include "transfer/common/DestinationFailure.h"

#include "core/ConnectionLost.h"
#include "core/WriteFailed.h"
#include "odbc/OCLError.h"

namespace selvane {

bool LostConnection(const std::exception& failure) {
  if (dynamic_cast<const EConnectionLost*>(&failure) != nullptr) return true;
  const auto* odbc = dynamic_cast<const EODBC*>(&failure);
  if (odbc == nullptr) return false;
  // Class 08 is the connection's; PostgreSQL's 57P01..57P03 say the server ended the session.
  for (const auto& error : odbc->Errors())
    if (error.SqlState.rfind("08", 0) == 0 || error.SqlState.rfind("57P0", 0) == 0) return true;
  return false;
}

bool EndsTheTable(const std::exception& failure) {
  return dynamic_cast<const EWriteFailed*>(&failure) != nullptr || LostConnection(failure);
}

}  // namespace selvane
