// How the command line shows what the libraries would put in a message box.

#include <gtest/gtest.h>

#include <sstream>

#include "core/UiSeams.h"
#include "selvane-transfer/CommandLineSeams.h"

using namespace selvane;
using namespace selvane::cli;

namespace {

TEST(PlainLines, WindowsLineBreaksBecomeTerminalOnesAndNoneEndsTheText) {
  struct Case {
    const char* text;
    const char* plain;
  };
  const Case cases[] = {
      {"Prijava v banko podatkov ni možna!\r\n\r\nno such alias",
       "Prijava v banko podatkov ni možna!\n\nno such alias"},
      {"one line", "one line"},
      {"ends with breaks\r\n\r\n", "ends with breaks"},
      {"\n\n", ""},
      // What replacing each "\r\n" until none is left makes of a run of carriage returns.
      {"a\r\r\nb", "a\nb"},
      // A carriage return of its own is the driver's text and stays.
      {"a\rb\r", "a\rb\r"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainLines(c.text), c.plain) << c.text;
}

TEST(CommandLineSeams, MessagesArePrintedAndQuestionsAnsweredNo) {
  std::ostringstream err;
  ScopedUiSeams seams(CommandLineSeams(err));
  EXPECT_EQ(MessageDlg("Ali želite?\r\n", TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbYesNo),
            TModalResult::mrNo);
  EXPECT_EQ(MessageDlg("Prenos končan!", TMsgDlgType::mtInformation, TMsgDlgButtons::mbOK),
            TModalResult::mrOK);
  EXPECT_EQ(err.str(), "selvane-transfer: Ali želite?\nselvane-transfer: Prenos končan!\n");
}

}  // namespace
