#pragma once

// The catalog reader and the data source administrator.

#include "odbc/Administrator.h"
#include "odbc/Catalog.h"
