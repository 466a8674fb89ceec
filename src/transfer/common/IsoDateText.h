#pragma once

// Dates and times as the text a server's bulk path reads them in: "YYYY-MM-DD" and
// "hh:mm:ss.mmm", digits padded with zeros, to the millisecond. PostgreSQL's COPY and
// MariaDB's literals both take these forms; appending avoids a string per value.

#include <string>

#include "core/DateTime.h"

namespace selvane {

void AppendIsoDate(std::string& out, TDateTime value);
void AppendIsoTime(std::string& out, TDateTime value);

}  // namespace selvane
