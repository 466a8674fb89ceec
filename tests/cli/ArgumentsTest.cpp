// The command line of selvane-transfer, read without running anything.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "selvane-transfer/Arguments.h"
#include "selvane-transfer/Passwords.h"
#include "selvane-transfer/WorkerArguments.h"
#include "support/Scratch.h"

using namespace selvane;
using namespace selvane::cli;

namespace {

using Args = std::vector<std::string>;

std::string UsageError(const Args& args) {
  try {
    ParseTransferArguments(args);
  } catch (const EUsage& e) {
    return e.what();
  }
  return "(accepted)";
}

}  // namespace

TEST(TransferArguments, EndsTablesAndOptions) {
  const TTransferArguments a = ParseTransferArguments(
      {"--from", "paradox:PODATKI", "--to=SQLServer:Firma 1", "--table", "Stranke", "--table",
       "Stare stranke", "--drop", "--append", "--error-log", "napake.txt", "--progress", "lines"});
  EXPECT_EQ(a.source.kind, dkParadox);
  EXPECT_EQ(a.source.name, "PODATKI");
  EXPECT_EQ(a.dest.kind, dkSqlServer);
  EXPECT_EQ(a.dest.name, "Firma 1");
  EXPECT_EQ(a.dest.user, "sa");
  EXPECT_EQ(a.tables, (std::vector<std::string>{"Stranke", "Stare stranke"}));
  EXPECT_TRUE(a.dropExisting);
  EXPECT_TRUE(a.appendToExisting);
  EXPECT_FALSE(a.companies);
  EXPECT_EQ(a.errorLog, "napake.txt");
  EXPECT_EQ(a.progress, TTransferArguments::Progress::Lines);

  const TTransferArguments defaults =
      ParseTransferArguments({"--from", "interbase:FIRMA", "--to", "paradox:ARHIV"});
  EXPECT_EQ(defaults.source.kind, dkInterBase);
  EXPECT_TRUE(defaults.tables.empty());
  EXPECT_FALSE(defaults.dropExisting);
  EXPECT_FALSE(defaults.appendToExisting);
  EXPECT_EQ(defaults.errorLog, "selvane-transfer-errors.log");
  EXPECT_EQ(defaults.progress, TTransferArguments::Progress::Auto);
  EXPECT_EQ(defaults.source.password.from, TPasswordSource::From::Setting);

  EXPECT_TRUE(ParseTransferArguments({"--help"}).help);
  EXPECT_TRUE(ParseTransferArguments({"--from", "x", "-h"}).help);
  // Like --help, --version needs no ends.
  EXPECT_TRUE(ParseTransferArguments({"--version"}).version);
  EXPECT_THROW(ParseTransferArguments({"--version=1"}), EUsage);
}

TEST(TransferArguments, AConnectionStringGivesDriverUserAndAttributes) {
  const TEndArgument end =
      ParseEnd("--to",
               "sqlserver:DRIVER={PostgreSQL ANSI}; SERVER=127.0.0.1;PORT=5432;"
               "Database=selvane;uid=selvane;");
  EXPECT_TRUE(end.IsConnectionString());
  EXPECT_EQ(end.driver, "{PostgreSQL ANSI}");
  EXPECT_EQ(end.user, "selvane");
  EXPECT_EQ(end.attributes,
            (std::vector<std::string>{"SERVER=127.0.0.1", "PORT=5432", "Database=selvane"}));
  // A desktop alias may hold "=": only SQL Server reads connection strings.
  EXPECT_EQ(ParseEnd("--from", "paradox:A=B").name, "A=B");
}

TEST(TransferArguments, PasswordsComeFromAVariableOrAFileNeverTheCommandLine) {
  const TTransferArguments a = ParseTransferArguments(
      {"--from", "interbase:FIRMA", "--from-password-file", "/run/geslo", "--to", "sqlserver:DS",
       "--to-password-env", "MOJE_GESLO", "--to-user", "prenos"});
  EXPECT_EQ(a.source.password.from, TPasswordSource::From::File);
  EXPECT_EQ(a.source.password.name, "/run/geslo");
  EXPECT_EQ(a.dest.password.from, TPasswordSource::From::Environment);
  EXPECT_EQ(a.dest.password.name, "MOJE_GESLO");
  EXPECT_EQ(a.dest.user, "prenos");

  const std::string refused =
      UsageError({"--from", "paradox:A", "--to", "sqlserver:DRIVER=x;PWD=Skrivnost-123"});
  EXPECT_NE(refused.find("--to-password-env"), std::string::npos) << refused;
  EXPECT_EQ(refused.find("Skrivnost-123"), std::string::npos) << refused;
}

TEST(TransferArguments, BadCommandLinesNameWhatIsWrong) {
  struct Case {
    Args args;
    std::string message;
  } cases[] = {
      {{}, "--from is missing"},
      {{"--from", "paradox:A"}, "--to is missing"},
      {{"--from", "paradox:A", "--to", "paradox:B", "--frmo", "x"}, "unknown option --frmo"},
      {{"--from", "paradox:A", "--to", "paradox:B", "extra"}, "unexpected argument extra"},
      {{"--from", "paradox:A", "--to"}, "--to needs a value"},
      {{"--from", "paradox:A", "--from", "paradox:B", "--to", "paradox:C"},
       "--from is given twice"},
      {{"--from", "PODATKI", "--to", "paradox:B"}, "expected KIND:NAME"},
      {{"--from", "access:A", "--to", "paradox:B"}, "unknown kind \"access\""},
      {{"--from", "paradox:", "--to", "paradox:B"}, "no name after paradox:"},
      {{"--from", "paradox:A", "--to", "sqlserver:SERVER=x"}, "must name its DRIVER"},
      {{"--from", "paradox:A", "--to", "sqlserver:DRIVER=x;DSN=y"}, "not in a connection string"},
      {{"--from", "paradox:A", "--to", "sqlserver:DRIVER=x;junk"}, "\"junk\" in the connection"},
      {{"--from", "paradox:A", "--to", "paradox:B", "--drop=yes"}, "--drop takes no value"},
      {{"--from", "paradox:A", "--to", "paradox:B", "--table", "T", "--table", "T"},
       "--table T is given twice"},
      {{"--from", "paradox:A", "--to", "paradox:B", "--progress", "fast"}, "--progress fast"},
      {{"--from", "paradox:A", "--from-password-env", "V", "--to", "paradox:B"},
       "a Paradox directory has no password"},
      {{"--from", "interbase:A", "--from-user", "u", "--to", "paradox:B"},
       "only a sqlserver end takes a user"},
      {{"--from", "interbase:A", "--from-password-env", "V", "--from-password-file", "F", "--to",
        "paradox:B"},
       "two passwords given for --from"},
      {{"--from", "paradox:A", "--to", "sqlserver:B", "--companies", "p.db"},
       "--companies needs two company tables"},
      {{"--from", "paradox:A", "--to", "sqlserver:B", "--companies", "p.db", "s.db"},
       "--companies needs --server"},
      {{"--from", "sqlserver:A", "--to", "paradox:B", "--companies", "p.db", "s.db", "--server",
        "S"},
       "--companies copies from a paradox or interbase source to a sqlserver destination"},
      {{"--from", "paradox:A", "--to", "sqlserver:B", "--companies", "p.db", "s.db", "--server",
        "S", "--table", "T"},
       "--table and --companies do not go together"},
      {{"--from", "paradox:A", "--to", "sqlserver:B", "--server", "S"},
       "--server and --data-path belong to --companies"},
      {{"--from", "paradox:A", "--to", "sqlserver:B", "--shard", "1/2"},
       "--shard and --resume belong to --companies"},
      {{"--from", "paradox:A", "--to", "sqlserver:B", "--resume"},
       "--shard and --resume belong to --companies"},
      {{"--from", "paradox:A", "--to", "sqlserver:B", "--companies", "p.db", "s.db", "--server",
        "S", "--shard", "1/2", "--shard", "2/2"},
       "--shard is given twice"},
      {{"--from", "paradox:A", "--to", "paradox:B", "--jobs", "2", "--jobs", "3"},
       "--jobs is given twice"},
      {{"--from", "paradox:A", "--to", "sqlserver:B", "--companies", "p.db", "s.db", "--server",
        "S", "--jobs", "2", "--resume"},
       "--jobs does not go with --shard or --resume"},
      {{"--from", "paradox:A", "--to", "paradox:B", "--jobs", "2", "--worker-report", "r"},
       "--worker-report belongs to the processes a run with --jobs starts"},
  };
  for (const Case& c : cases) {
    const std::string message = UsageError(c.args);
    EXPECT_NE(message.find(c.message), std::string::npos)
        << testing::PrintToString(c.args) << " gave: " << message;
  }
}

TEST(TransferArguments, CompanyMode) {
  const TTransferArguments a = ParseTransferArguments(
      {"--from", "paradox:PODATKI", "--to", "sqlserver:DS", "--companies", "/d/Podjetje.db",
       "/d/sqlPodjetje.db", "--server", "STREZNIK", "--data-path", "D:\\SQL\\"});
  EXPECT_TRUE(a.companies);
  EXPECT_EQ(a.sourceCompanyTable, "/d/Podjetje.db");
  EXPECT_EQ(a.destCompanyTable, "/d/sqlPodjetje.db");
  EXPECT_EQ(a.server, "STREZNIK");
  EXPECT_EQ(a.dataPath, "D:\\SQL\\");
}

TEST(TransferArguments, ShareAndResumeOfACompanyRun) {
  const TTransferArguments whole =
      ParseTransferArguments({"--from", "paradox:P", "--to", "sqlserver:DS", "--companies", "p.db",
                              "s.db", "--server", "S"});
  EXPECT_EQ(whole.shard.Index, 1);
  EXPECT_EQ(whole.shard.Count, 1);
  EXPECT_FALSE(whole.resume);
  const TTransferArguments share =
      ParseTransferArguments({"--from", "paradox:P", "--to", "sqlserver:DS", "--companies", "p.db",
                              "s.db", "--server", "S", "--shard=3/4", "--resume"});
  EXPECT_EQ(share.shard.Index, 3);
  EXPECT_EQ(share.shard.Count, 4);
  EXPECT_TRUE(share.resume);

  struct Case {
    std::string text;
    int index;  // 0: refused
    int count;
  } cases[] = {
      {"1/1", 1, 1},   {"4/4", 4, 4},
      {"2/10", 2, 10}, {"0/4", 0, 0},
      {"5/4", 0, 0},   {"1/0", 0, 0},
      {"1", 0, 0},     {"/4", 0, 0},
      {"1/", 0, 0},    {"-1/4", 0, 0},
      {"1/4x", 0, 0},  {" 1/4", 0, 0},
      {"1/4/2", 0, 0}, {"9999999/9999999", 0, 0},
  };
  for (const Case& c : cases) {
    if (c.index == 0) {
      EXPECT_THROW(ParseShard(c.text), EUsage) << c.text;
      continue;
    }
    const TCompanyShard shard = ParseShard(c.text);
    EXPECT_EQ(shard.Index, c.index) << c.text;
    EXPECT_EQ(shard.Count, c.count) << c.text;
  }
}

TEST(TransferArguments, PasswordsResolveFromTheirSourceAndFailuresDoNotQuoteThem) {
  testsupport::ScratchDir dir("cli-passwords");
  testsupport::WriteTextFile(dir.Path() / "geslo", "Geslo-čšž-1\r\nsecond line\n");
  testsupport::WriteTextFile(dir.Path() / "empty", "");
  testsupport::ScopedEnv variable("SELVANE_TEST_GESLO", "iz-spremenljivke");
  testsupport::ScopedEnv ib("SELVANE_INTERBASE_PASSWORD", "ib-nastavitev");
  testsupport::ScopedEnv sql("SELVANE_SQLSERVER_PASSWORD", "sql-nastavitev");

  auto end = [](TDatabaseKind kind, TPasswordSource::From from, std::string name) {
    TEndArgument e;
    e.kind = kind;
    e.name = "X";
    e.password = {from, std::move(name)};
    return e;
  };
  using From = TPasswordSource::From;
  EXPECT_EQ(ResolvePassword(end(dkInterBase, From::Setting, ""), "--from"), "ib-nastavitev");
  EXPECT_EQ(ResolvePassword(end(dkSqlServer, From::Setting, ""), "--from"), "sql-nastavitev");
  EXPECT_EQ(ResolvePassword(end(dkParadox, From::Setting, ""), "--from"), "");
  EXPECT_EQ(ResolvePassword(end(dkSqlServer, From::Environment, "SELVANE_TEST_GESLO"), "--to"),
            "iz-spremenljivke");
  EXPECT_EQ(ResolvePassword(end(dkInterBase, From::File, dir / "geslo"), "--to"), "Geslo-čšž-1");
  {
    testsupport::ScopedEnv unset("SELVANE_SQLSERVER_PASSWORD", "");
    unsetenv("SELVANE_SQLSERVER_PASSWORD");
    EXPECT_EQ(ResolvePassword(end(dkSqlServer, From::Setting, ""), "--to"), "");
  }

  struct Failing {
    TEndArgument end;
    std::string message;
  } failing[] = {
      {end(dkSqlServer, From::Environment, "SELVANE_TEST_NO_SUCH_VARIABLE"),
       "--to-password-env: the variable SELVANE_TEST_NO_SUCH_VARIABLE is not set"},
      {end(dkSqlServer, From::File, dir / "missing"),
       "--to-password-file: cannot read a password from " + (dir / "missing")},
      {end(dkSqlServer, From::File, dir / "empty"),
       "--to-password-file: cannot read a password from " + (dir / "empty")},
  };
  for (const Failing& f : failing) {
    try {
      ResolvePassword(f.end, "--to");
      ADD_FAILURE() << f.message << ": accepted";
    } catch (const EUsage& e) {
      EXPECT_EQ(std::string(e.what()), f.message);
    }
  }
}

TEST(TransferArguments, JobsTakeAWholeNumberFromOneToTheMost) {
  EXPECT_EQ(ParseTransferArguments({"--from", "paradox:A", "--to", "paradox:B"}).jobs, 1);
  EXPECT_EQ(ParseTransferArguments({"--from", "paradox:A", "--to", "paradox:B", "--jobs=4"}).jobs,
            4);
  struct Case {
    std::string text;
    int jobs;  // 0: refused
  } cases[] = {{"1", 1}, {"64", 64}, {"0", 0}, {"65", 0}, {"-2", 0}, {"2x", 0}, {"", 0}};
  for (const Case& c : cases) {
    if (c.jobs > 0) {
      EXPECT_EQ(ParseJobs(c.text), c.jobs) << c.text;
    } else {
      EXPECT_THROW(ParseJobs(c.text), EUsage) << c.text;
    }
  }
}

TEST(TransferArguments, ABlobLimitIsAWholeNumberOfBytesAndNoneUnlessGiven) {
  EXPECT_EQ(ParseTransferArguments({"--from", "paradox:A", "--to", "paradox:B"}).blobLimit, 0);
  struct Case {
    std::string text;
    std::int64_t bytes;  // -1: refused
  } cases[] = {{"400000", 400000}, {"0", 0}, {"10000000000", 10000000000}, {"-1", -1}, {"4e5", -1},
               {"400 000", -1},    {"", -1}, {"99999999999999999999", -1}};
  for (const Case& c : cases) {
    if (c.bytes >= 0) {
      EXPECT_EQ(ParseTransferArguments(
                    {"--from", "paradox:A", "--to", "paradox:B", "--blob-limit", c.text})
                    .blobLimit,
                c.bytes)
          << c.text;
    } else {
      EXPECT_THROW(ParseBlobLimit(c.text), EUsage) << c.text;
    }
  }
}

// A process started by --jobs must reach the same ends, with the same users, passwords and
// options, as the run that starts it: what it is given reads back to the run's own values.
TEST(TransferArguments, AJobsProcessIsGivenTheRunsEndsAndOptionsAndOneTable) {
  const Args runs[] = {
      {"--from", "paradox:Stari podatki", "--to", "sqlserver:Firma 1", "--to-user", "janez",
       "--to-password-env", "GESLO", "--drop", "--verify", "--blob-limit", "400000", "--jobs", "3"},
      {"--from", "sqlserver:DRIVER=PostgreSQL Unicode; SERVER=db;PORT=5433;UID=ana", "--to",
       "sqlserver:DRIVER=SQLite3;Database=/tmp/a b.db", "--from-password-file", "/k/geslo",
       "--append", "--jobs", "2", "--error-log", "x.log", "--progress", "lines"},
      {"--from", "interbase:FIRMA", "--from-password-env", "IB", "--to", "paradox:ARHIV"},
  };
  for (const Args& args : runs) {
    const TTransferArguments run = ParseTransferArguments(args);
    const TTransferArguments worker =
        ParseTransferArguments(TableWorkerArguments(run, "Stare stranke", "/r/1.report"));
    for (const auto& [from, to] :
         {std::pair{&run.source, &worker.source}, std::pair{&run.dest, &worker.dest}}) {
      EXPECT_EQ(to->kind, from->kind) << EndArgumentText(*from);
      EXPECT_EQ(to->name, from->name);
      EXPECT_EQ(to->driver, from->driver);
      EXPECT_EQ(to->attributes, from->attributes);
      EXPECT_EQ(to->user, from->user);
      EXPECT_EQ(to->password.from, from->password.from);
      EXPECT_EQ(to->password.name, from->password.name);
    }
    EXPECT_EQ(worker.dropExisting, run.dropExisting);
    EXPECT_EQ(worker.appendToExisting, run.appendToExisting);
    EXPECT_EQ(worker.verify, run.verify);
    EXPECT_EQ(worker.blobLimit, run.blobLimit);
    EXPECT_EQ(worker.tables, std::vector<std::string>{"Stare stranke"});
    EXPECT_EQ(worker.jobs, 1);
    EXPECT_EQ(worker.workerReport, "/r/1.report");
    EXPECT_EQ(worker.progress, TTransferArguments::Progress::None);
  }

  const TTransferArguments companies =
      ParseTransferArguments({"--from", "paradox:P", "--to", "sqlserver:DS", "--companies", "p.db",
                              "s.db", "--server", "S", "--data-path", "/srv/sql", "--jobs", "2"});
  const TTransferArguments company = ParseTransferArguments(
      CompanyWorkerArguments(companies, 3, 5, "/r/company-3.db", "/r/company-3.report"));
  EXPECT_TRUE(company.companies);
  EXPECT_EQ(company.sourceCompanyTable, "p.db");
  EXPECT_EQ(company.destCompanyTable, "/r/company-3.db");
  EXPECT_EQ(company.server, "S");
  EXPECT_EQ(company.dataPath, "/srv/sql");
  EXPECT_EQ(company.shard.Index, 3);
  EXPECT_EQ(company.shard.Count, 5);
  EXPECT_FALSE(company.resume);
  EXPECT_EQ(company.workerReport, "/r/company-3.report");
}
