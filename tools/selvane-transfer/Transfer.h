#pragma once

// One command-line transfer: the window's run, driven without a window. The databases are
// opened as the window opens them, the source's tables listed with their counts into a status
// table of this run's own (in a fresh folder under $TMPDIR, so that a window running at the
// same time keeps its own), the ticked tables copied, and the status table printed.
//
// Messages the libraries would show in a box go to `err`; a question is answered No, so that
// nothing waits for a person. Error-log lines are appended to the file the arguments name as
// they arise. Ctrl-C asks the run to stop as the window's abort button does: the current
// table stops at its next 50 records, what arrived is committed and counted, and the status
// table is still printed.

#include <ostream>

#include "Arguments.h"

namespace selvane::cli {

// The exit status: 0 when every ticked table was created (or appended to) and every record
// copied, 1 otherwise, 2 when a password could not be read or the destination is the source's
// own database (nothing is dropped, created or written then).
int RunTransfer(const TTransferArguments& arguments, std::ostream& out, std::ostream& err,
                bool terminal);

}  // namespace selvane::cli
