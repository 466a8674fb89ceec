#pragma once

// What a sink writes down about a record it sent: its values as text, and the refusal of a
// record whose text the destination cannot hold.

#include <optional>
#include <string>
#include <vector>

#include "transfer/common/RecordCopy.h"
#include "transfer/dialects/Dialect.h"

namespace selvane {

// The record text of a sent record (RecordText): booleans as "T"/"F", binary values left out.
std::string SentRecordText(const TRecordValues& record);

// Why `dialect`'s destination cannot take `record` as it is — a text holding NUL where the
// destination's text cannot (TDialect::TextHoldsNul) — naming the first such field of
// `columns`; nothing when it can.
std::optional<std::string> TextRefusal(const TRecordValues& record,
                                       const std::vector<std::string>& columns,
                                       const TDialect& dialect);

}  // namespace selvane
