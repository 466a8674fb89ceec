#include <gtest/gtest.h>

#include "app/RunMessage.h"

namespace selvane {
namespace {

// The box at the end of a run: "Prenos končan!" only when everything arrived; otherwise what
// arrived, what did not, and where to read about it.
TEST(RunMessage, SaysFinishedOnlyWhenEverythingArrived) {
  struct Case {
    const char* what;
    TRunOutcome outcome;
    const char* text;
    TMsgDlgType type;
  };
  auto outcome = [](int ticked, int copied, int refused, int failed, std::int64_t records,
                    std::int64_t refusedRecords, int notOpened, bool aborted) {
    TRunOutcome o;
    o.TablesTicked = ticked;
    o.TablesCopied = copied;
    o.TablesRefused = refused;
    o.TablesFailed = failed;
    o.RecordsCopied = records;
    o.RecordsRefused = refusedRecords;
    o.DatabasesNotOpened = notOpened;
    o.Aborted = aborted;
    return o;
  };
  const Case cases[] = {
      {"everything", outcome(4, 4, 0, 0, 3312, 0, 0, false), "Prenos končan!",
       TMsgDlgType::mtInformation},
      {"nothing ticked", outcome(0, 0, 0, 0, 0, 0, 0, false), "Prenos končan!",
       TMsgDlgType::mtInformation},
      {"refused records", outcome(4, 4, 0, 0, 3310, 2, 0, false),
       "Prenos končan, vendar ni prišlo vse.\r\n\r\nPrepisanih tabel: 4 od 4, zapisov: 3.310.\r\n"
       "Zavrnjenih zapisov: 2.\r\nPodrobnosti so na strani \"Napake\".",
       TMsgDlgType::mtWarning},
      {"a table failed part-way and one was not created", outcome(3, 1, 1, 1, 1500, 0, 0, false),
       "Prenos končan, vendar ni prišlo vse.\r\n\r\nPrepisanih tabel: 1 od 3, zapisov: 1.500.\r\n"
       "Neprenesenih tabel: 1.\r\nTabel, prekinjenih zaradi napake: 1.\r\nPodrobnosti so na "
       "strani \"Napake\".",
       TMsgDlgType::mtWarning},
      {"a database not opened", outcome(0, 0, 0, 0, 0, 0, 1, false),
       "Prenos končan, vendar ni prišlo vse.\r\n\r\nPrepisanih tabel: 0 od 0, zapisov: 0.\r\n"
       "Neodprtih banek podatkov: 1.",
       TMsgDlgType::mtWarning},
      {"aborted", outcome(4, 1, 0, 0, 1060, 0, 0, true),
       "Prenos prekinjen\r\n\r\nPrepisanih tabel: 1 od 4, zapisov: 1.060.", TMsgDlgType::mtWarning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TRunMessage message = RunMessage(c.outcome);
    EXPECT_EQ(message.Text, c.text);
    EXPECT_EQ(message.Type, c.type);
  }
}

// The read-back's finding joins the box; a difference makes it a warning pointing to "Napake".
// A run stopped by a failure it did not expect says so in a sentence.
TEST(RunMessage, TellsWhatTheReadBackFoundAndAnUnexpectedStop) {
  TRunOutcome all;
  all.TablesTicked = all.TablesCopied = 4;
  all.RecordsCopied = 3312;
  struct Case {
    const char* what;
    TVerifyTally verify;
    bool failed;
    const char* text;
    TMsgDlgType type;
  };
  const Case cases[] = {
      {"all alike",
       {true, 4, 0},
       false,
       "Prenos končan!\r\n\r\nPreverjanje: ujemajočih se tabel 4, različnih 0.",
       TMsgDlgType::mtInformation},
      {"one differs",
       {true, 3, 1},
       false,
       "Prenos končan!\r\n\r\nPreverjanje: ujemajočih se tabel 3, različnih 1.\r\n"
       "Podrobnosti so na strani \"Napake\".",
       TMsgDlgType::mtWarning},
      {"stopped by a failure",
       {},
       true,
       "Prenos se je ustavil zaradi nepričakovane napake.\r\n\r\nPrepisanih tabel: 4 od 4, "
       "zapisov: 3.312.\r\nPodrobnosti so na strani \"Napake\".",
       TMsgDlgType::mtWarning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TRunMessage message = RunMessage(all, c.verify, c.failed);
    EXPECT_EQ(message.Text, c.text);
    EXPECT_EQ(message.Type, c.type);
  }
}

}  // namespace
}  // namespace selvane
