#include "transfer/company/CompanyArrival.h"

#include <utility>

#include "core/Variant.h"
#include "desktop/Table.h"
#include "transfer/common/ErrorLog.h"
#include "transfer/company/CompanyTable.h"
#include "transfer/run/TransferRun.h"

namespace selvane {

void RecordArrivalField(TTable& destCompanies, const std::string& filePath) {
  if (destCompanies.FindField(kCompanyArrivalField)) return;
  destCompanies.Close();
  destCompanies.SetDatabaseName("");
  destCompanies.SetTableName(filePath);
  destCompanies.FieldDefs().Clear();
  for (const TCompanyField& field : CompanyLayout(dkSqlServer))
    destCompanies.FieldDefs().Add(field.Name, TFieldType::ftString, field.Size);
  destCompanies.FieldDefs().Add(kCompanyArrivalField, TFieldType::ftString, 1);
  destCompanies.IndexDefs().Clear();
  destCompanies.IndexDefs().Add("", "Podjetje", {ixPrimary, ixUnique});
  destCompanies.CreateTable();
  destCompanies.Open();
}

TCompanyArrival::TCompanyArrival(const TErrorLog& log)
    : log_(log), linesBefore_(log.Lines().size()) {}

void TCompanyArrival::Watch(TTransferRun& run) {
  auto refill = std::move(run.Hooks.RefillStatusTable);
  run.Hooks.RefillStatusTable = [this, refill](TTransferRun& r) {
    if (refill) refill(r);
    listed_ = true;
  };
  auto progress = std::move(run.Hooks.OnProgress);
  run.Hooks.OnProgress = [this, progress](const TTransferProgress& p) {
    // Only the report after a table carries its final counts; the ones during the copy lag
    // behind by the records still on their way.
    if (p.TablesDone > tablesDone_ && p.Processed != p.Copied) allCopied_ = false;
    tablesDone_ = p.TablesDone;
    tablesTicked_ = p.TablesTicked;
    if (progress) progress(p);
  };
}

bool TCompanyArrival::Arrived(const TTransferRun& run) const {
  if (!listed_ || !allCopied_ || tablesDone_ != tablesTicked_) return false;
  if (log_.Lines().size() != linesBefore_) return false;
  // A table that was not created, or whose copy could not start, says so in the log.
  return !(run.Hooks.AbortRequested && run.Hooks.AbortRequested());
}

}  // namespace selvane
