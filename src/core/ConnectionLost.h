#pragma once

#include "core/Exception.h"

namespace selvane {

// A connection to a server that is gone (the server stopped, an administrator ended the
// session, the network went away), raised where the failure is known to be the connection's
// and not the statement's. Whatever its open transaction held is lost, and nothing more can
// be sent on it, so a copy ends at once instead of trying each record that follows.
class EConnectionLost : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

}  // namespace selvane
