#pragma once

// The objects a transfer works through, over real databases in a scratch folder: a Paradox
// directory per side, or an InterBase database served by the embedded Firebird engine.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/UiSeams.h"
#include "core/Variant.h"
#include "dataset/DataSet.h"
#include "dataset/Fields.h"
#include "desktop/Database.h"
#include "desktop/Query.h"
#include "desktop/Table.h"
#include "desktop/firebird/Connection.h"
#include "desktop/firebird/Statement.h"
#include "odbc/Catalog.h"
#include "odbc/Dbc.h"
#include "odbc/Stmt.h"
#include "odbcdataset/OEDataSet.h"
#include "support/Aliases.h"
#include "support/Scratch.h"
#include "transfer/common/ErrorLog.h"
#include "transfer/common/StatusTable.h"
#include "transfer/ends/TransferObjects.h"
#include "transfer/run/TransferRun.h"
#include "transfer/run/TransferSession.h"

namespace selvane::transfertest {

inline std::filesystem::path TestData() { return SELVANE_TESTDATA_DIR "/paradox"; }

// Every record of an open data set from the first on, one variant per field.
inline std::vector<std::vector<Variant>> Records(TDataSet& dataSet) {
  std::vector<std::vector<Variant>> out;
  dataSet.First();
  while (!dataSet.Eof()) {
    std::vector<Variant> row;
    for (int i = 0; i < dataSet.FieldCount(); ++i) row.push_back(dataSet.Fields(i).AsVariant());
    out.push_back(std::move(row));
    dataSet.Next();
  }
  return out;
}

// Copies one Paradox table family (.DB, .MB, .PX) from the shared test data into `dir`
// under `name`.
inline void CopyParadoxTable(const std::filesystem::path& from, const std::filesystem::path& dir,
                             const std::string& name) {
  for (const char* ext : {".DB", ".db", ".MB", ".mb", ".PX", ".px"}) {
    auto file = from;
    file.replace_extension(ext);
    if (!std::filesystem::exists(file)) continue;
    std::string upper = ext;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::filesystem::copy_file(file, dir / (name + upper),
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// What a source value becomes at the destination: booleans are CHAR(01) "T"/"F", empty dates
// are null, years 0 to 99 become 19yy; everything else is the value itself.
inline Variant Expected(const TField& field) {
  if (field.IsNull()) return Variant::Null();
  switch (field.DataType()) {
    case ftBoolean:
      return Variant::FromString(field.AsBoolean() ? "T" : "F");
    case ftDate:
    case ftDateTime: {
      const TDateTime value = field.AsDateTime();
      if (DatePart(value) == 0) return Variant::Null();
      DateParts date = DecodeDate(value);
      if (date.year < 0 || date.year > 99) return Variant::FromDateTime(value);
      date.year += 1900;
      const auto day = TryEncodeDate(date.year, date.month, date.day);
      if (!day) return Variant::Null();
      return Variant::FromDateTime(CombineDateTime(*day, TimePart(value)));
    }
    case ftFmtMemo:
      return Variant::FromBytes(field.AsVariant().ToBytes());
    default:
      return field.AsVariant();
  }
}

// The fifth record of TYPSAMMLUNG holds a day before year 1, which no destination takes as
// it is: that record is refused with its line (never moved to another day).
inline bool HoldsADayBeforeYearOne(const TDataSet& record) {
  for (int i = 0; i < record.FieldCount(); ++i) {
    const TField& field = record.Fields(i);
    if ((field.DataType() == ftDate || field.DataType() == ftDateTime) && !field.IsNull() &&
        DecodeDate(field.AsDateTime()).year < 1)
      return true;
  }
  return false;
}
inline bool RefusedForADayBeforeYearOne(const std::string& line) {
  return line.find(" <-Napaka-> Polje ") != std::string::npos &&
         line.find(" je pred letom 1") != std::string::npos;
}

// A warning about a table's key, indexes, counter or validity rules that the destination does
// not get as the source declares them; it says nothing about records or values.
inline bool IsKeyWarning(const std::string& line) {
  if (line.find(" <-Opozorilo-> ") == std::string::npos) return false;
  for (const char* what : {"ključ", "indeks", "števec", "pravila veljavnosti"})
    if (line.find(what) != std::string::npos) return true;
  return false;
}

// CHAR columns of a server pad their values with blanks.
inline std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Compares a value read back at the destination with what the source value should have
// become. Types may differ between the ends (a CHAR(01) for a boolean, a decimal for an
// amount), so values are compared by what they mean: instants, numbers, bytes or text.
inline void ExpectSameValue(const Variant& got, const Variant& expected, const std::string& where) {
  if (expected.IsNull() || got.IsNull()) {
    EXPECT_EQ(got.IsNull(), expected.IsNull())
        << where << ": " << (got.IsNull() ? "null" : got.ToString()) << " vs "
        << (expected.IsNull() ? "null" : expected.ToString());
    return;
  }
  using T = Variant::Type;
  if (expected.VarType() == T::DateTime) {
    EXPECT_NEAR(got.ToDateTime(), expected.ToDateTime(), 1.0 / 86400000.0) << where;
  } else if (expected.VarType() == T::Bytes || got.VarType() == T::Bytes) {
    EXPECT_EQ(got.ToBytes(), expected.ToBytes()) << where;
  } else if (expected.VarType() == T::Integer) {
    EXPECT_EQ(got.ToInt64(), expected.ToInt64()) << where;
  } else if (expected.VarType() == T::Float || expected.VarType() == T::Currency) {
    EXPECT_DOUBLE_EQ(got.ToDouble(), expected.ToDouble()) << where;
  } else {
    EXPECT_EQ(WithoutTrailingBlanks(got.ToString()), WithoutTrailingBlanks(expected.ToString()))
        << where;
  }
}

class TransferFixture : public ::testing::Test {
 protected:
  testsupport::ScratchDir dir{"transfer"};
  std::unique_ptr<testsupport::ScopedAliases> aliases;
  // The objects a run works through, as the command line owns them; named as the window names
  // its own.
  TTransferSession session{"dbLevo", "dbDesno"};
  TDatabase& sourceDatabase = session.SourceDatabase;
  TDatabase& destDatabase = session.DestDatabase;
  TTable& sourceTable = session.SourceTable;
  TTable& destTable = session.DestTable;
  TTable& status = session.StatusTable;
  TQuery& query = session.Query;
  THstmt& ddlStatement = session.DdlStatement;
  TOECatalog& catalog = session.Catalog;
  TErrorLog& errorLog = session.ErrorLog;
  THdbc& sourceConnection = session.SourceConnection;
  THdbc& destConnection = session.DestConnection;
  TwwOEDataSet& sourceOdbc = session.SourceOdbc;
  TwwOEDataSet& destOdbc = session.DestOdbc;

  TransferFixture() {
    std::filesystem::create_directories(dir.Path() / "status");
    CreateStatusTable(status, (dir.Path() / "status").string() + "/");
  }

  ~TransferFixture() override {
    status.Close();
    sourceTable.Close();
    destTable.Close();
    sourceDatabase.Close();
    destDatabase.Close();
  }

  // A Paradox directory (alias PX_<name>) or an InterBase database (alias IB_<name>) of
  // this test; returns the alias.
  // A code page other than 0 is the alias's CODEPAGE, in which its tables' text is written.
  std::string ParadoxDirectory(const std::string& name, int codePage = 0) {
    const auto path = dir.Path() / name;
    std::filesystem::create_directories(path);
    aliasText_ += "[PX_" + name + "]\nDRIVER=STANDARD\nPATH=" + path.string() + "\n" +
                  (codePage != 0 ? "CODEPAGE=" + std::to_string(codePage) + "\n" : "") +
                  "DEFAULT DRIVER=PARADOX\n";
    ApplyAliases();
    return "PX_" + name;
  }
  std::string InterBaseDatabase(const std::string& name, const std::vector<std::string>& sql = {}) {
    const std::string path = dir / (name + ".fdb");
    auto attachment = firebird::Attachment::Create({path, "SYSDBA", ""}, {"UTF8", false});
    for (const auto& statement : sql) {
      firebird::Transaction tx(attachment, firebird::TxMode::ReadWrite);
      firebird::Statement(attachment, tx, statement).Execute(tx);
      tx.Commit();
    }
    aliasText_ += "[IB_" + name + "]\nDRIVER=INTRBASE\nSERVER NAME=" + path + "\n";
    ApplyAliases();
    return "IB_" + name;
  }
  std::filesystem::path ParadoxPath(const std::string& name) const { return dir.Path() / name; }
  // Another alias, to any folder or file: a Paradox folder at `path`, or an InterBase file.
  std::string ParadoxAlias(const std::string& alias, const std::filesystem::path& path) {
    aliasText_ +=
        "[" + alias + "]\nDRIVER=STANDARD\nPATH=" + path.string() + "\nDEFAULT DRIVER=PARADOX\n";
    ApplyAliases();
    return alias;
  }
  std::string InterBaseAlias(const std::string& alias, const std::filesystem::path& file) {
    aliasText_ += "[" + alias + "]\nDRIVER=INTRBASE\nSERVER NAME=" + file.string() + "\n";
    ApplyAliases();
    return alias;
  }

  // Adds a ticked row to the status table.
  void Tick(const std::string& table, const std::string& transfer = "T", int count = 0) {
    status.Append();
    status.FieldByName(kStatusTableNameField).SetAsString(table);
    status.FieldByName(kStatusTransferField).SetAsString(transfer);
    status.FieldByName(kStatusNoField).SetAsInteger(1);
    status.FieldByName(kStatusRecordCountField).SetAsInteger(count);
    status.FieldByName(kStatusRecordTransferedField).SetAsInteger(0);
    status.Post();
  }
  // RecordTransfered of a status row.
  int Transfered(const std::string& table) {
    for (status.First(); !status.Eof(); status.Next())
      if (status.FieldByName(kStatusTableNameField).AsString() == table)
        return status.FieldByName(kStatusRecordTransferedField).AsInteger();
    ADD_FAILURE() << "no status row " << table;
    return -1;
  }

  TTransferObjects Objects() { return session.Objects(); }

  // A run between two desktop databases opened by alias (the alias opens both ends).
  TTransferEnds DesktopEnds(const std::string& sourceAlias, TDatabaseKind sourceKind,
                            const std::string& destAlias, TDatabaseKind destKind) {
    return session.Ends(sourceKind, sourceAlias, destKind, destAlias);
  }

  // Opens desktop ends as the window does, without its message box.
  static bool OpenByAlias(TDatabase& database, const std::string& alias, TDatabaseKind kind,
                          bool setAlias) {
    try {
      database.Close();
      if (setAlias) {
        database.SetAliasName(alias);
        database.Params().Clear();
        if (kind == dkInterBase) database.Params().Add("USER NAME=SYSDBA");
      }
      database.Open();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  void Hook(TTransferRun& run) {
    run.Hooks.OpenDesktopDatabase = &OpenByAlias;
    run.Hooks.ConnectDataSource = [](THdbc& connection, const std::string& name, bool) {
      try {
        connection.Disconnect();
        connection.SetDataSource(name);
        connection.Connect();
        return true;
      } catch (const std::exception&) {
        return false;
      }
    };
  }

 private:
  void ApplyAliases() {
    aliases.reset();
    aliases = std::make_unique<testsupport::ScopedAliases>(dir.Path(), aliasText_);
  }

  std::string aliasText_;
};

}  // namespace selvane::transfertest
