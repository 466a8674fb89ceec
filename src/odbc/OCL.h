#pragma once

// The ODBC handle objects: environment, connections and statements.

#include "odbc/Dbc.h"
#include "odbc/Env.h"
#include "odbc/Handle.h"
#include "odbc/OCLError.h"
#include "odbc/OdbcHandle.h"
#include "odbc/PromptWindow.h"
#include "odbc/Stmt.h"
