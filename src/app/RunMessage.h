#pragma once

#include <string>

#include "core/UiSeams.h"
#include "transfer/common/RunOutcome.h"

namespace selvane {

// What the read-back after each table found over one press of "&Prenos" ("Preveri prenesene
// zapise"): tables whose records all matched their source, and tables that differed (each
// difference is a line on the page "Napake").
struct TVerifyTally {
  bool Ran = false;
  int Matched = 0;
  int Differing = 0;
};

// The box at the end of a run. "Prenos končan!" only when everything arrived; otherwise it
// says whether the run was stopped, how many tables and records were copied, and how many
// did not arrive, pointing to the page "Napake" where each is named. A verified run adds what
// the read-back found; a run stopped by a failure no step caught says so in a sentence (the
// failure's own text is on the page "Napake").
struct TRunMessage {
  std::string Text;
  TMsgDlgType Type = TMsgDlgType::mtInformation;
};

TRunMessage RunMessage(const TRunOutcome& outcome, const TVerifyTally& verify = {},
                       bool stoppedByFailure = false);

// The sentence of the box and of the page "Status" about the read-back; empty when it did not
// run.
std::string VerifySentence(const TVerifyTally& verify);

// One run as the page "Status" keeps it: when it started, its route (with the destination's
// dialect), tables and records copied and refused, how long it took, what the read-back found,
// and the box's text.
struct TRunRecord {
  std::string StartTime;  // "HH:mm:ss"
  std::string Route;
  TRunOutcome Outcome;
  double Seconds = 0;
  TVerifyTally Verify;
  std::string Message;
};

std::string RunStatusText(const TRunRecord& record);

}  // namespace selvane
