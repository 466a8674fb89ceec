#pragma once

// The catalog reader and the data source administrator.

#include "odbc/Administrator.h"
