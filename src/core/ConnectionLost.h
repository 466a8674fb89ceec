#pragma once

#include <string>

#include "core/Exception.h"

namespace selvane {

// A connection to a server that is gone (the server stopped, an administrator ended the
// session, the network went away), raised where the failure is known to be the connection's
// and not the statement's. Whatever its open transaction held is lost, and nothing more can
// be sent on it, so a copy ends at once instead of trying each record that follows.
//
// The base is virtual so that a layer's own failure class can be a lost connection too (the
// ODBC layer's EODBCConnectionLost is both an EODBC and this), caught as either.
class EConnectionLost : public virtual EDatabaseError {
 public:
  explicit EConnectionLost(const std::string& message) : EDatabaseError(message) {}
  // Copied, never moved: a move through the virtual base could be done twice over.
  EConnectionLost(const EConnectionLost&) = default;
  EConnectionLost& operator=(const EConnectionLost&) = default;
};

}  // namespace selvane
