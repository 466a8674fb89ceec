#include "core/Text.h"
#include "odbc/Dbc.h"

namespace selvane {

namespace {

TDriverRec Row(const char* key) {
  TDriverRec rec;
  rec.Key = key;
  return rec;
}

}  // namespace

std::vector<TDriverRec> DefaultDriverRecs() {
  std::vector<TDriverRec> recs;
  {
    // Milliseconds travel unless a driver's own row says otherwise: SQLite's driver keeps
    // only as many decimals of a timestamp parameter's seconds as the binding declares.
    TDriverRec r = Row("Default");
    r.TimestampSize = 23;
    r.TimestampDigits = 3;
    recs.push_back(r);
  }
  {
    TDriverRec r = Row("Microsoft SQL Server;sqlsrv32.dll");
    r.TimestampSize = 23;
    r.TimestampDigits = 3;
    recs.push_back(r);
  }
  {
    TDriverRec r = Row("Oracle;msorcl32.dll");
    r.VarCharSize = 2000;
    recs.push_back(r);
  }
  {
    TDriverRec r = Row("Oracle8;sqoci32.dll");
    r.VarCharSize = 2000;
    recs.push_back(r);
  }
  {
    TDriverRec r = Row("SQL Server;sysybnt.dll");
    r.VarCharSize = 30;
    r.VarBinarySize = 8;
    r.TimestampSize = 23;
    r.TimestampDigits = 3;
    recs.push_back(r);
  }
  {
    TDriverRec r = Row("Adaptive Server Anywhere;dbodbc6w.dll");
    r.CharSize = r.VarCharSize = r.BinarySize = r.VarBinarySize = 32767;
    r.TimestampSize = 26;
    r.TimestampDigits = 6;
    recs.push_back(r);
  }
  {
    TDriverRec r = Row("Informix;iclit09a.dll");
    r.CharSize = 32767;
    r.TimestampSize = 25;
    r.TimestampDigits = 5;
    recs.push_back(r);
  }
  {
    TDriverRec r = Row("InterBase;iscdrv32.dll");
    r.CharSize = 32767;
    r.VarCharSize = 32765;
    recs.push_back(r);
  }
  {
    TDriverRec r = Row("Access;odbcjt32.dll");
    r.LongVarBinarySize = 1073741823;
    recs.push_back(r);
  }
  {
    TDriverRec r = Row("dBase;odbcjt32.dll");
    r.CharSize = r.VarCharSize = r.BinarySize = r.VarBinarySize = 254;
    r.LongVarCharSize = r.LongVarBinarySize = 1073741823;
    recs.push_back(r);
  }
  {
    TDriverRec r = Row("Paradox;odbcjt32.dll");
    r.BinarySize = r.VarBinarySize = 254;
    r.LongVarCharSize = r.LongVarBinarySize = 1073741823;
    recs.push_back(r);
  }
  {
    TDriverRec r = Row("Visual FoxPro;vfpodbc.dll");
    r.CharSize = r.VarCharSize = r.BinarySize = r.VarBinarySize = 254;
    recs.push_back(r);
  }
  {
    TDriverRec r = Row("FoxPro;odbcjt32.dll");
    r.CharSize = r.VarCharSize = r.BinarySize = r.VarBinarySize = 254;
    recs.push_back(r);
  }
  return recs;
}

const TDriverRec* THdbc::FindDriverRec(const std::string& key) const {
  for (const TDriverRec& rec : driver_recs_)
    if (SameText(rec.Key, key)) return &rec;
  return nullptr;
}

}  // namespace selvane
