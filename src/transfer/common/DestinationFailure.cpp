#include "transfer/common/DestinationFailure.h"

#include <string>

#include "core/ConnectionLost.h"
#include "core/WriteFailed.h"
#include "odbc/OCLError.h"

namespace selvane {
namespace {

// A diagnostic by which a server or driver says its storage refused a write. SQLite tells it
// by its own texts only (its numbers overlap other drivers' own), and rolls the whole
// transaction back when it does: nothing written since Begin is left.
struct TStorageRefusal {
  const char* SqlState;     // the diagnostic's SQLSTATE, or its first characters
  const char* MessagePart;  // a text the message holds; empty: any
};

constexpr TStorageRefusal kStorageRefusals[] = {
    {"53100", ""},                          // PostgreSQL: disk_full
    {"HY000", "database or disk is full"},  // SQLite: SQLITE_FULL (a full disk)
    {"HY000", "disk I/O error"},            // SQLite: SQLITE_IOERR (a file size limit, EFBIG)
    {"S1000", "database or disk is full"},  // the same from a driver of ODBC 2's states
    {"S1000", "disk I/O error"},
};

bool StorageRefused(const std::exception& failure) {
  const auto* odbc = dynamic_cast<const EODBC*>(&failure);
  if (odbc == nullptr) return false;
  for (const auto& error : odbc->Errors())
    for (const TStorageRefusal& refusal : kStorageRefusals)
      if (error.SqlState.rfind(refusal.SqlState, 0) == 0 &&
          error.MessageText.find(refusal.MessagePart) != std::string::npos)
        return true;
  return false;
}

}  // namespace

bool LostConnection(const std::exception& failure) {
  // The layer that read the failure raised it as a lost connection (the ODBC layer for class
  // 08 and PostgreSQL's ended sessions, the libpq and MariaDB session checks for theirs).
  return dynamic_cast<const EConnectionLost*>(&failure) != nullptr;
}

bool EndsTheTable(const std::exception& failure) {
  return dynamic_cast<const EWriteFailed*>(&failure) != nullptr || StorageRefused(failure) ||
         LostConnection(failure);
}

}  // namespace selvane
