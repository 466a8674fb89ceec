/*
 * Defines the out-of-line destructors of the two end bases and the destination's CREATE and DROP
 * texts, both built from the end's own Dialect(). It also defines a DROP that reports success as a
 * bool, and the two factories. The factories pick an ODBC or a desktop end by the kind in
 * TTransferEnds and hand it its slots from the shared TTransferObjects.
 */
#include "transfer/ends/TransferEnds.h"

#include <exception>

#include "transfer/common/TransferOptions.h"
#include "transfer/ends/DesktopDestinationEnd.h"
#include "transfer/ends/DesktopSourceEnd.h"
#include "transfer/ends/OdbcDestinationEnd.h"
#include "transfer/ends/OdbcSourceEnd.h"
#include "transfer/ends/TransferObjects.h"
#include "transfer/schema/StructureCopy.h"

namespace selvane {

TSourceEnd::~TSourceEnd() = default;
TDestinationEnd::~TDestinationEnd() = default;

std::string TDestinationEnd::CreateTableText(const TDataSet& source, const std::string& tableName,
                                             const TKeyPlan* keys) const {
  return selvane::CreateTableText(source, tableName, Dialect(), keys);
}

std::string TDestinationEnd::DropTableText(const std::string& tableName) const {
  return selvane::DropTableText(tableName, Dialect());
}

// False both when the DROP text cannot be built (DropTableText throws) and when Execute returns a
// value. Only an empty result from Execute counts as success.
bool TDestinationEnd::DropTable(const std::string& tableName) {
  std::string sql;
  try {
    sql = DropTableText(tableName);
  } catch (const std::exception&) {
    return false;
  }
  return !Execute(sql).has_value();
}

// Only an ODBC kind reads SourceConnection; every other kind is built as a desktop source from
// SourceDatabase, so the slot of the other kind is never touched.
std::unique_ptr<TSourceEnd> MakeSourceEnd(const TTransferEnds& ends, TTransferObjects& objects) {
  if (IsOdbcKind(ends.SourceKind))
    return std::make_unique<TOdbcSourceEnd>(ends.SourceKind, ends.SourceName, ends.SourceConnection,
                                            objects.SourceOdbc);
  return std::make_unique<TDesktopSourceEnd>(ends.SourceKind, ends.SourceName, ends.SourceDatabase,
                                             objects.SourceTable, objects.ErrorLog);
}

std::unique_ptr<TDestinationEnd> MakeDestinationEnd(const TTransferEnds& ends,
                                                    TTransferObjects& objects,
                                                    const TTransferOptions& options) {
  // OdbcBatchRows reaches only an ODBC destination. A desktop destination writes through DestTable
  // and runs its statements on the shared Query.
  if (IsOdbcKind(ends.DestKind))
    return std::make_unique<TOdbcDestinationEnd>(ends.DestKind, ends.DestName, ends.DestConnection,
                                                 objects.DdlStatement, objects.DestOdbc,
                                                 options.OdbcBatchRows);
  return std::make_unique<TDesktopDestinationEnd>(ends.DestKind, ends.DestName, ends.DestDatabase,
                                                  objects.DestTable, objects.Query);
}

}  // namespace selvane
