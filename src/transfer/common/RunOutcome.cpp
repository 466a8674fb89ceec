/*
 * Gives each table state its short name and builds the error-log lines for an aborted run, for a
 * run whose source and destination are one database, and for a table that is its own destination.
 * Each line begins with the same tab markers the other error-log lines use.
 */
#include "transfer/common/RunOutcome.h"

#include <map>

namespace selvane {

// at() throws std::out_of_range for a state missing from the map; all six states of TTableState
// are listed now, so a new state needs its entry here.
const char* TableStateName(TTableState state) {
  static const std::map<TTableState, const char*> names = {
      {TTableState::Copied, "copied"},          {TTableState::Refused, "refused"},
      {TTableState::Failed, "failed"},          {TTableState::Stopped, "stopped"},
      {TTableState::NotReached, "not-reached"}, {TTableState::Compared, "compared"}};
  return names.at(state);
}

std::string AbortedRunLine(const std::string& tableName, const TRunOutcome& outcome) {
  // With TablesCopied 3, TablesTicked 5 and RecordsCopied 1200 the line ends "prepisanih tabel 3
  // od 5, zapisov 1200".
  return " <-Tabela-> " + tableName + " <-Napaka-> Prenos prekinjen: prepisanih tabel " +
         std::to_string(outcome.TablesCopied) + " od " + std::to_string(outcome.TablesTicked) +
         ", zapisov " + std::to_string(outcome.RecordsCopied);
}

std::string SameDatabaseLine(const std::string& database) {
  return " <-Napaka-> Izvor in cilj sta ista baza podatkov (" + database +
         "): prenos ni mogoč, nobena tabela ni bila spremenjena";
}

std::string SameTableLine(const std::string& tableName) {
  return " <-Tabela-> " + tableName +
         " <-Napaka-> ciljna tabela je izvorna tabela (isti strežnik in baza podatkov): ni "
         "prenesena, nič ni bilo spremenjeno";
}

}  // namespace selvane
