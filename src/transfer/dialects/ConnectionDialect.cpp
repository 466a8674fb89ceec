/*
 * Builds a destination's dialect from a connected ODBC driver. The DBMS name picks a fixed
 * dialect. A DBMS without a fixed table of its own gets one built from the types the driver
 * offers. RulesFromDriver then lays the driver's quote character and keywords over the fixed
 * identifier rules. IdentifierRulesOfConnection uses the same step when only the rules are needed.
 */
#include "transfer/dialects/ConnectionDialect.h"

#include "odbc/Dbc.h"
#include "transfer/dialects/ReservedWords.h"

namespace selvane {

namespace {

// The fixed dialect's rules with the driver's quote character and reserved words.
TIdentifierRules RulesFromDriver(THdbc& connection, TIdentifierRules rules) {
  const std::string quote = connection.IdentifierQuoteChar();
  // A single space means the driver cannot quote, so quoting is turned off. An empty answer keeps
  // the fixed dialect's quote.
  if (quote == " ")
    rules.Quote.clear();
  else if (!quote.empty())
    rules.Quote = quote;
  // The shared list is const, so a new list is built from a copy with the driver's keywords
  // appended.
  std::vector<std::string> reserved = *rules.ReservedWords;
  const std::vector<std::string> own = connection.Keywords();
  reserved.insert(reserved.end(), own.begin(), own.end());
  rules.ReservedWords =
      std::make_shared<const std::vector<std::string>>(JoinReservedWords({}, reserved));
  return rules;
}

}  // namespace

TIdentifierRules IdentifierRulesOfConnection(THdbc& connection) {
  return RulesFromDriver(connection,
                         FixedDialect(DialectKindOfDbms(connection.DbmsName())).Identifiers);
}

TDialect DialectOfConnection(THdbc& connection) {
  const std::string dbms = connection.DbmsName();
  const TDialectKind kind = DialectKindOfDbms(dbms);
  TDialect dialect = FixedDialect(kind);
  if (kind == TDialectKind::Generic) {
    if (!dbms.empty()) dialect.Name = dbms;
    // The lambda holds the connection by reference. ColumnTypesFromOffers calls it only while it
    // runs, once for each SQL data type it asks about.
    auto table = std::make_shared<TColumnTypeTable>(
        ColumnTypesFromOffers([&connection](std::int16_t sqlType) {
          std::vector<TOfferedType> offered;
          for (const TDriverType& type : connection.TypesOf(sqlType))
            offered.push_back({type.TypeName, type.ColumnSize, type.CreateParams});
          return offered;
        }));
    dialect.Types = std::move(table);
  }
  dialect.Identifiers = RulesFromDriver(connection, dialect.Identifiers);
  return dialect;
}

std::string DialectLine(const TDialect& dialect) { return "Ciljna baza: " + dialect.Name; }

}  // namespace selvane
