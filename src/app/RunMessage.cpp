#include "app/RunMessage.h"

#include "app/Numbers.h"

namespace selvane {
namespace {

std::string Count(std::int64_t value) { return GroupedCount(value).toStdString(); }

}  // namespace

TRunMessage RunMessage(const TRunOutcome& o) {
  if (o.EverythingArrived()) return {"Prenos končan!", TMsgDlgType::mtInformation};
  std::string text = o.Aborted ? "Prenos prekinjen" : "Prenos končan, vendar ni prišlo vse.";
  text += "\r\n\r\nPrepisanih tabel: " + Count(o.TablesCopied) + " od " + Count(o.TablesTicked) +
          ", zapisov: " + Count(o.RecordsCopied) + ".";
  if (o.DatabasesNotOpened > 0)
    text += "\r\nNeodprtih banek podatkov: " + Count(o.DatabasesNotOpened) + ".";
  if (o.TablesRefused > 0) text += "\r\nNeprenesenih tabel: " + Count(o.TablesRefused) + ".";
  if (o.TablesFailed > 0)
    text += "\r\nTabel, prekinjenih zaradi napake: " + Count(o.TablesFailed) + ".";
  if (o.RecordsRefused > 0) text += "\r\nZavrnjenih zapisov: " + Count(o.RecordsRefused) + ".";
  if (o.ObjectsRefused > 0)
    text += "\r\nZavrnjenih ključev, indeksov in števcev: " + Count(o.ObjectsRefused) + ".";
  if (o.TablesRefused > 0 || o.TablesFailed > 0 || o.RecordsRefused > 0 || o.ObjectsRefused > 0)
    text += "\r\nPodrobnosti so na strani \"Napake\".";
  return {text, TMsgDlgType::mtWarning};
}

}  // namespace selvane
