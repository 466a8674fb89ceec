#pragma once

#include <string>

#include "core/UiSeams.h"
#include "transfer/common/RunOutcome.h"

namespace selvane {

// The box at the end of a run. "Prenos končan!" only when everything arrived; otherwise it
// says whether the run was stopped, how many tables and records were copied, and how many
// did not arrive, pointing to the page "Napake" where each is named.
struct TRunMessage {
  std::string Text;
  TMsgDlgType Type = TMsgDlgType::mtInformation;
};

TRunMessage RunMessage(const TRunOutcome& outcome);

}  // namespace selvane
