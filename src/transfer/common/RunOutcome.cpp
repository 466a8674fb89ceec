#include "transfer/common/RunOutcome.h"

namespace selvane {

std::string AbortedRunLine(const std::string& tableName, const TRunOutcome& outcome) {
  return " <-Tabela-> " + tableName + " <-Napaka-> Prenos prekinjen: prepisanih tabel " +
         std::to_string(outcome.TablesCopied) + " od " + std::to_string(outcome.TablesTicked) +
         ", zapisov " + std::to_string(outcome.RecordsCopied);
}

}  // namespace selvane
