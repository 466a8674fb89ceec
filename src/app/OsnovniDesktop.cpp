// The window's desktop databases: the alias lists of the InterBase and Paradox kinds, and
// opening a side's database by alias.

#include <QComboBox>

#include "app/Osnovni.h"
#include "app/ProgramSettings.h"
#include "desktop/AliasStore.h"
#include "desktop/Database.h"
#include "desktop/Query.h"
#include "desktop/Session.h"
#include "desktop/Table.h"
#include "transfer/common/ErrorLog.h"
#include "transfer/ends/OpenDatabase.h"

namespace selvane {
namespace {

constexpr const char* kKindNames[] = {"InterBase", "SQL Server", "Paradox"};

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// Whether an alias serves the kind: the driver name, and for Paradox the last parameter
// line, compared exactly. An alias without parameter lines has no last line and is not
// offered as Paradox.
bool Fits(const TAliasEntry& alias, TDatabaseKind kind) {
  if (kind == dkInterBase) return alias.driver == kInterBaseDriver;
  return alias.driver == kParadoxDriver && alias.params.Count() > 0 &&
         alias.params.Strings(alias.params.Count() - 1) == "DEFAULT DRIVER=PARADOX";
}

}  // namespace

void TOsnovniF::CreateDesktopObjects() {
  engine_ = std::make_unique<TComponent>();
  auto database = [this](const char* name) {
    auto& db = engine_->CreateOwned<TDatabase>();
    db.SetName(name);
    db.SetDatabaseName(name);
    db.SetLoginPrompt(false);
    return &db;
  };
  auto query = [this](const char* name, const char* database) {
    auto& q = engine_->CreateOwned<TQuery>();
    q.SetName(name);
    q.SetDatabaseName(database);
    return &q;
  };
  auto table = [this](const char* name, const char* database) {
    auto& t = engine_->CreateOwned<TTable>();
    t.SetName(name);
    t.SetDatabaseName(database);
    return &t;
  };
  // Made before the tables and queries on them, so destroyed after them.
  dbLevo = database("dbLevo");
  dbDesno = database("dbDesno");
  qLevo = query("qLevo", "dbLevo");
  qDesno = query("qDesno", "dbDesno");
  tLevo = table("tLevo", "dbLevo");
  tDesno = table("tDesno", "dbDesno");
  tTabele = table("tTabele", "");
  tLevoPodjetja = table("tLevoPodjetja", "");
  tDesnoPodjetja = table("tDesnoPodjetja", "");
}

void TOsnovniF::FillAliasList() {
  CurrentNameList->clear();
  TAliasStore aliases;
  try {
    aliases = Session().Aliases();
  } catch (const std::exception& e) {
    // An alias file that cannot be read is told once on the page "Napake"; the list stays
    // empty and the window carries on as with no aliases.
    Note(kErrorMarker + std::string("Datoteke z Alias(i) ni mogoče prebrati: ") + e.what(), true);
    return;
  }
  for (const auto& alias : aliases.Aliases())
    if (Fits(alias, CurrentKind)) CurrentNameList->addItem(QString::fromStdString(alias.name));
  if (CurrentNameList->count() == 0) {
    // Told once, calmly, with where the aliases were looked for: the window is usable with
    // the other kinds meanwhile.
    Note(kWarningMarker + std::string("Na sistemu ni Alias(ov) za ") + kKindNames[CurrentKind] +
             ". Iskane datoteke: " + Joined(TAliasStore::SearchPath(Session().AliasLocations())) +
             ".",
         true);
    return;
  }
  // Nothing is chosen: the operator's choice is what opens a database.
  CurrentNameList->setCurrentIndex(-1);
}

bool TOsnovniF::OpenDesktopDatabase(TDatabase& database, const std::string& aliasName,
                                    TDatabaseKind kind, bool setAlias) {
  return selvane::OpenDesktopDatabase(database, aliasName, kind, setAlias, InterBasePassword());
}

}  // namespace selvane
