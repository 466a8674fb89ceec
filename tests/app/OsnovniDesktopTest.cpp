// The window's desktop databases: alias lists by kind and opening a side's database.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <memory>

#include "app/AppTestSupport.h"
#include "app/Controls.h"
#include "app/Osnovni.h"
#include "desktop/Database.h"
#include "desktop/Query.h"
#include "desktop/Table.h"
#include "desktop/firebird/Connection.h"
#include "support/Aliases.h"
#include "support/Scratch.h"

namespace selvane {
namespace {

constexpr const char* kCannotOpen = "Prijava v banko podatkov ni možna!\r\n\r\n";

class OsnovniDesktopTest : public testing::Test {
 protected:
  OsnovniDesktopTest() { test::EnsureApplication(); }

  // The alias file first, then the window, whose start-up fills the left list.
  void Start(const std::string& aliasText) {
    aliases_ = std::make_unique<testsupport::ScopedAliases>(dir_.Path(), aliasText);
    seams_ = std::make_unique<ScopedUiSeams>(ui_.Seams());
    window_ = std::make_unique<TOsnovniF>();
  }

  static std::vector<std::string> Items(const QComboBox* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->itemText(i).toStdString());
    return out;
  }

  testsupport::ScratchDir dir_{"window-desktop"};
  std::string data_ = dir_ / "data";
  test::ScriptedUi ui_;
  std::unique_ptr<testsupport::ScopedAliases> aliases_;
  std::unique_ptr<ScopedUiSeams> seams_;
  std::unique_ptr<TOsnovniF> window_;
};

TEST_F(OsnovniDesktopTest, ListsOfferTheAliasesOfTheKindWithNoneChosen) {
  std::filesystem::create_directories(data_);
  Start("[Podatki]\nDRIVER=STANDARD\nPATH=" + data_ +
        "\nDEFAULT DRIVER=PARADOX\n"
        "[DBASE]\nDRIVER=STANDARD\nPATH=/srv/dbf\nDEFAULT DRIVER=DBASE\n"
        "[NOTLAST]\nDRIVER=STANDARD\nDEFAULT DRIVER=PARADOX\nPATH=/srv/x\n"
        "[LOWER]\nDRIVER=STANDARD\nPATH=/srv/y\ndefault driver=paradox\n"
        "[BARE]\nDRIVER=STANDARD\n"
        "[Firma]\nDRIVER=INTRBASE\nSERVER NAME=/srv/firma.fdb\n"
        "[case]\nDRIVER=intrbase\nSERVER NAME=/srv/case.fdb\n"
        "[Arhiv]\nDRIVER=INTRBASE\nSERVER NAME=/srv/arhiv.fdb\n"
        "[Zadnji]\nDRIVER=STANDARD\nPATH=/srv/z\nDEFAULT DRIVER=PARADOX\n");
  TOsnovniF& w = *window_;
  // Start-up made the left side Paradox: only aliases whose last line names the Paradox
  // driver exactly, in file order.
  EXPECT_EQ(Items(w.cbLevoImeBP), (std::vector<std::string>{"Podatki", "Zadnji"}));
  EXPECT_EQ(w.cbLevoImeBP->currentIndex(), -1);
  EXPECT_TRUE(w.cbLevoImeBP->currentText().isEmpty());

  w.rgLevoTipBP->Item(dkInterBase)->click();
  EXPECT_EQ(Items(w.cbLevoImeBP), (std::vector<std::string>{"Firma", "Arhiv"}));
  EXPECT_TRUE(w.cbLevoImeBP->currentText().isEmpty());
  w.rgDesnoTipBP->Item(dkParadox)->click();
  EXPECT_EQ(Items(w.cbDesnoImeBP), (std::vector<std::string>{"Podatki", "Zadnji"}));
  EXPECT_TRUE(w.cbDesnoImeBP->currentText().isEmpty());
  EXPECT_TRUE(ui_.messages.empty());
}

// No fitting alias is one calm line on the page "Napake" naming the file looked in, however
// often the kind is chosen (start-up alone chooses it twice), and no box.
TEST_F(OsnovniDesktopTest, NoFittingAliasIsOneLineOnNapakeNamingTheFile) {
  Start("[Podatki]\nDRIVER=STANDARD\nPATH=/srv/p\nDEFAULT DRIVER=PARADOX\n");
  TOsnovniF& w = *window_;
  EXPECT_TRUE(w.mError->toPlainText().isEmpty());  // the left side starts as Paradox, which has one

  w.cbLevoImeBP->setCurrentIndex(0);
  w.rgLevoTipBP->Item(dkInterBase)->click();
  w.rgLevoTipBP->Item(dkParadox)->click();
  EXPECT_EQ(w.cbLevoImeBP->count(), 1);
  w.rgLevoTipBP->Item(dkInterBase)->click();
  w.rgDesnoTipBP->Item(dkInterBase)->click();
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(w.mError->toPlainText().toStdString(),
            " <-Opozorilo-> Na sistemu ni Alias(ov) za InterBase. Iskane datoteke: " +
                (dir_ / "aliases.conf") + ".");
  EXPECT_EQ(w.cbLevoImeBP->count(), 0);
  EXPECT_TRUE(w.cbLevoImeBP->currentText().isEmpty());
}

TEST_F(OsnovniDesktopTest, AnUnreadableAliasFileIsReportedOnceAndTheWindowStillStarts) {
  Start("PATH=/outside/any/section\n");
  TOsnovniF& w = *window_;
  // Start-up runs the left kind handler twice; the page "Napake" tells it once.
  EXPECT_TRUE(ui_.failures.empty());
  EXPECT_TRUE(ui_.messages.empty());
  const QStringList lines = w.mError->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 1) << w.mError->toPlainText().toStdString();
  EXPECT_TRUE(lines[0].startsWith(" <-Napaka-> Datoteke z Alias(i) ni mogoče prebrati: "));
  EXPECT_TRUE(lines[0].contains("line 1: a line outside any [alias] section"));
  EXPECT_EQ(w.cbLevoImeBP->count(), 0);
  EXPECT_EQ(w.RightKind, dkSqlServer);  // the start-up went on to the right side
  EXPECT_TRUE(w.LeftToRight);
}

TEST_F(OsnovniDesktopTest, OpeningClosesFirstAndSetsAliasAndParams) {
  const std::string other = dir_ / "other";
  std::filesystem::create_directories(data_);
  std::filesystem::create_directories(other);
  Start("[Podatki]\nDRIVER=STANDARD\nPATH=" + data_ + "\nDEFAULT DRIVER=PARADOX\n");
  TOsnovniF& w = *window_;
  TDatabase& db = *w.dbLevo;
  EXPECT_EQ(db.DatabaseName(), "dbLevo");
  EXPECT_FALSE(db.LoginPrompt());

  // A Paradox open by alias leaves no parameter lines of its own.
  db.Params().Add("PATH=" + other);
  ASSERT_TRUE(w.OpenDesktopDatabase(db, "Podatki", dkParadox, true));
  EXPECT_EQ(db.AliasName(), "Podatki");
  EXPECT_EQ(db.Params().Count(), 0);
  EXPECT_EQ(db.Directory(), data_);

  // Opening again closes first: the table open on the database is closed by it.
  w.qLevo->SQL().SetText("CREATE TABLE T (A INTEGER)");
  w.qLevo->ExecSQL();
  w.tLevo->SetTableName("T");
  w.tLevo->Open();
  ASSERT_TRUE(w.OpenDesktopDatabase(db, "Podatki", dkParadox, true));
  EXPECT_FALSE(w.tLevo->Active());
  EXPECT_TRUE(db.Connected());

  // With the flag clear, alias and parameter lines stay as they are: a company's PATH line
  // overrides the alias.
  db.Close();
  db.Params().Clear();
  db.Params().Add("PATH=" + other);
  ASSERT_TRUE(w.OpenDesktopDatabase(db, "ignored", dkParadox, false));
  EXPECT_EQ(db.AliasName(), "Podatki");
  EXPECT_EQ(db.Params(), TStringList{"PATH=" + other});
  EXPECT_EQ(db.Directory(), other);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(OsnovniDesktopTest, InterBaseOpensWithTheConfiguredUserAndPassword) {
  const std::string path = dir_ / "firma.fdb";
  firebird::Attachment::Create({path, "SYSDBA", ""}, {"UTF8", false}).Detach();
  Start(
      "[Podatki]\nDRIVER=STANDARD\nPATH=/srv/p\nDEFAULT DRIVER=PARADOX\n[Firma]\nDRIVER=INTRBASE\n"
      "SERVER NAME=" +
      path + "\n");
  TOsnovniF& w = *window_;
  TDatabase& db = *w.dbDesno;
  ASSERT_TRUE(w.OpenDesktopDatabase(db, "Firma", dkInterBase, true));
  EXPECT_TRUE(db.IsSQLBased());
  EXPECT_EQ(db.Params(), (TStringList{"USER NAME=SYSDBA", "PASSWORD=pondeviro"}));

  testsupport::ScopedEnv password("SELVANE_INTERBASE_PASSWORD", "skrito geslo");
  ASSERT_TRUE(w.OpenDesktopDatabase(db, "Firma", dkInterBase, true));
  EXPECT_EQ(db.Params(), (TStringList{"USER NAME=SYSDBA", "PASSWORD=skrito geslo"}));
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(OsnovniDesktopTest, AFailedOpenIsToldAndLeavesTheDatabaseClosed) {
  const std::string missingDir = dir_ / "nowhere";
  const std::string missingDb = dir_ / "izgubljena.fdb";
  ui_.answers = {TModalResult::mrOK, TModalResult::mrOK, TModalResult::mrOK};
  Start("[Podatki]\nDRIVER=STANDARD\nPATH=" + missingDir +
        "\nDEFAULT DRIVER=PARADOX\n[Firma]\nDRIVER=INTRBASE\nSERVER NAME=" + missingDb + "\n");
  TOsnovniF& w = *window_;
  testsupport::ScopedEnv password("SELVANE_INTERBASE_PASSWORD", "zelo-skrito");

  EXPECT_FALSE(w.OpenDesktopDatabase(*w.dbLevo, "Podatki", dkParadox, true));
  EXPECT_FALSE(w.dbLevo->Connected());
  EXPECT_FALSE(w.OpenDesktopDatabase(*w.dbLevo, "Firma", dkInterBase, true));
  EXPECT_FALSE(w.dbLevo->Connected());
  // No entry chosen in the list: its text is empty.
  EXPECT_FALSE(w.OpenDesktopDatabase(*w.dbLevo, "", dkParadox, true));
  EXPECT_FALSE(w.dbLevo->Connected());

  ASSERT_EQ(ui_.messages.size(), 3u);
  EXPECT_EQ(ui_.messages[0].text, kCannotOpen + ("Directory not found: " + missingDir));
  EXPECT_EQ(ui_.messages[0].type, TMsgDlgType::mtError);
  EXPECT_EQ(ui_.messages[0].buttons, TMsgDlgButtons::mbOK);
  const std::string& engine = ui_.messages[1].text;
  EXPECT_EQ(engine.rfind(kCannotOpen, 0), 0u) << engine;
  EXPECT_NE(engine.find(missingDb), std::string::npos) << engine;
  EXPECT_EQ(engine.find("zelo-skrito"), std::string::npos) << "the password is never shown";
  EXPECT_EQ(ui_.messages[2].text,
            kCannotOpen + std::string("Alias name or driver name missing for database dbLevo"));
}

}  // namespace
}  // namespace selvane
