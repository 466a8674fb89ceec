#pragma once

#include "core/Exception.h"

namespace selvane {

// A write the storage refused (a full disk, a file size limit, no permission). The files
// being written are given up whole, and nothing more can go there until the cause is mended,
// so a copy ends the table at once instead of trying each record that follows.
class EWriteFailed : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

}  // namespace selvane
