#include "transfer/company/CompanyDatabaseName.h"

#include <gtest/gtest.h>

namespace selvane {
namespace {

struct NameCase {
  const char* setting;
  TStringList usedBefore;
  const char* expected;
  TStringList usedAfter;
};

TEST(DeriveDatabaseName, LastDirectoryUnlessKavrinOrUsedWithWindowsAndLinuxPaths) {
  const NameCase cases[] = {
      {"PATH=C:\\DATA\\FIRMA1", {}, "FIRMA1", {"FIRMA1"}},
      {"PATH=C:\\DATA\\FIRMA1\\KAVRIN", {}, "FIRMA1KAVRIN", {"FIRMA1KAVRIN"}},
      {"PATH=C:\\B\\FIRMA", {"FIRMA"}, "BFIRMA", {"FIRMA", "BFIRMA"}},
      {"SERVER NAME=C:\\DATA\\FIRMA2.GDB", {}, "FIRMA2", {"FIRMA2"}},
      // Linux directories give the same names.
      {"PATH=/srv/data/FIRMA1", {}, "FIRMA1", {"FIRMA1"}},
      {"PATH=/srv/data/FIRMA1/kavrin", {}, "FIRMA1kavrin", {"FIRMA1kavrin"}},
      {"PATH=/b/FIRMA", {"firma"}, "bFIRMA", {"firma", "bFIRMA"}},
      {"SERVER NAME=/srv/firebird/FIRMA2.fdb", {}, "FIRMA2", {"FIRMA2"}},
      {"PATH=C:\\data/mixed\\Firma", {}, "Firma", {"Firma"}},
      // Used names compare without regard to letter case; every used parent is passed.
      {"PATH=/a/b/x", {"X", "bx"}, "abx", {"X", "bx", "abx"}},
      // A path ending in a separator gives the empty name, which then counts as used.
      {"PATH=C:\\DATA\\", {}, "", {""}},
      {"PATH=/srv/data/", {}, "", {""}},
      {"PATH=/srv/data/", {""}, "data", {"", "data"}},
      // No separator stops the walk: every character scanned, nothing used.
      {"PATH=FIRMA", {}, "PATH=FIRMA", {}},
      {"PATH=/FIRMA", {"FIRMA"}, "PATH=FIRMA", {"FIRMA"}},
      {"PATH=C:\\KAVRIN", {}, "PATH=C:KAVRIN", {}},
      // Without "PATH" in front (letter case counts) the last four characters are dropped.
      {"path=/srv/FIRMA3", {}, "FI", {"FI"}},
      {"path=/srv/FIRMA3.xyz", {}, "FIRMA3", {"FIRMA3"}},
      {"ABCD", {}, "", {}},
      {"AB", {}, "", {}},
      {"", {}, "", {}},
      {"PATH", {}, "PATH", {}},
      // Letters beyond ASCII are kept whole.
      {"PATH=/srv/Čebelarstvo Žiga", {}, "Čebelarstvo Žiga", {"Čebelarstvo Žiga"}},
      // A name is outside input and comes back as it is; quoting is the user's job.
      {"PATH=/srv/x; DROP DATABASE y", {}, "x; DROP DATABASE y", {"x; DROP DATABASE y"}},
  };
  for (const NameCase& c : cases) {
    TStringList used = c.usedBefore;
    EXPECT_EQ(DeriveDatabaseName(c.setting, used), c.expected) << c.setting;
    EXPECT_EQ(used.Items(), c.usedAfter.Items()) << c.setting;
  }
}

TEST(DeriveDatabaseName, CompaniesInDirectoriesOfTheSameNameGetDifferentNamesInOneRun) {
  TStringList used;
  EXPECT_EQ(DeriveDatabaseName("PATH=C:\\PODJETJA\\2023\\FIRMA", used), "FIRMA");
  EXPECT_EQ(DeriveDatabaseName("PATH=/podjetja/2024/FIRMA", used), "2024FIRMA");
  EXPECT_EQ(DeriveDatabaseName("PATH=/arhiv/2024/FIRMA", used), "arhiv2024FIRMA");
  EXPECT_EQ(used.Items(), (std::vector<std::string>{"FIRMA", "2024FIRMA", "arhiv2024FIRMA"}));
}

}  // namespace
}  // namespace selvane
