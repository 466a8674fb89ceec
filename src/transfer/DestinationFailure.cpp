/*
 * Only an EWriteFailed, recognised by dynamic_cast, ends the table; every other failure answers
 * false.
 */
#include "transfer/DestinationFailure.h"

#include "core/Exception.h"
#include "core/WriteFailed.h"

namespace selvane {

bool EndsTheTable(const std::exception& failure) {
  return dynamic_cast<const EWriteFailed*>(&failure) != nullptr;
}

}  // namespace selvane
