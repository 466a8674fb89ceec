/*
 * Reads selvane-transfer's command line into a TTransferArguments, raising EUsage on any bad word.
 * ParseTransferArguments walks the words once and keeps the raw --from and --to text and each
 * end's password source and user in locals. After the loop it parses both ends with ParseEnd,
 * attaches those passwords and users, and then checks the rules that join options. ParseShard,
 * ParseBlobLimit, ParseJobs and ParseEnd each read one value. UsageText gives the help text that
 * --help prints.
 */
#include "Arguments.h"

#include "transfer/company/CompanyTransfer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

namespace selvane::cli {
namespace {

// Converts byte by byte through unsigned char, because std::toupper on a negative char is
// undefined; used so connection-string keys match in any letter case.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Lowers the KIND before ParseEnd looks it up, so "Paradox:X" and "PARADOX:X" both find dkParadox.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Strips only spaces and tabs from both ends; a text of nothing but blanks gives "", e.g. "  a
// b\t" gives "a b".
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Splits on ';' and treats each piece as KEY=VALUE. The loop runs while start <= size so that the
// last piece, after the final ';' or the whole text when there is none, is read too. For
// "DRIVER=X;UID=u;" the pieces are "DRIVER=X", "UID=u" and "", and start then passes size. Empty
// pieces, such as those from ";;", are skipped.
void ParseConnectionString(const std::string& option, const std::string& text, TEndArgument& end) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t stop = std::min(text.find(';', start), text.size());
    const std::string pair = Trim(text.substr(start, stop - start));
    start = stop + 1;
    if (pair.empty()) continue;
    // Either no '=' at all or an empty key, as in "=x", is refused.
    const auto eq = pair.find('=');
    if (eq == std::string::npos || eq == 0)
      throw EUsage(option + ": \"" + pair + "\" in the connection string is not KEY=VALUE");
    // Only the key used for matching is upper-cased; an unknown key is stored below with the
    // spelling the user gave.
    const std::string key = Upper(Trim(pair.substr(0, eq)));
    const std::string value = Trim(pair.substr(eq + 1));
    // The password check comes before any other key, so PWD is refused even in a string that also
    // lacks DRIVER.
    if (key == "PWD" || key == "PASSWORD")
      throw EUsage(option +
                   ": a password does not belong on the command line, where every user of the "
                   "machine can read it; use " +
                   option + "-password-env or " + option + "-password-file");
    if (key == "DSN")
      throw EUsage(option + ": name the data source as sqlserver:NAME, not in a connection string");
    // A repeated DRIVER or UID overwrites the earlier one; other keys are appended, repeats
    // included, in the order given.
    if (key == "DRIVER")
      end.driver = value;
    else if (key == "UID")
      end.user = value;
    else
      end.attributes.push_back(Trim(pair.substr(0, eq)) + "=" + value);
  }
  // end.name stays empty on this path, which is what TEndArgument::IsConnectionString tests.
  if (end.driver.empty()) throw EUsage(option + ": a connection string must name its DRIVER");
}

// A whole number of at most six digits and nothing else; nullopt otherwise.
std::optional<int> SmallNumber(const std::string& text) {
  // At most six digits keeps std::stoi far from the int range (999999 at most). Signs, blanks and
  // any other character give nullopt, while leading zeros pass: "007" gives 7.
  if (text.empty() || text.size() > 6) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoi(text);
}

}  // namespace

// Without a slash, substr(0, npos) is the whole text and count stays nullopt, so the value is
// refused. "2/4" gives {2, 4}; "0/4", "3/2" and "2/4/1" (whose count "4/1" is not all digits) are
// refused.
TCompanyShard ParseShard(const std::string& text) {
  const auto slash = text.find('/');
  const auto index = SmallNumber(text.substr(0, slash));
  const auto count =
      slash == std::string::npos ? std::nullopt : SmallNumber(text.substr(slash + 1));
  if (!index || !count || *count < 1 || *index < 1 || *index > *count)
    throw EUsage("--shard " + text + ": expected K/N, whole numbers with 1 <= K <= N");
  return TCompanyShard{*index, *count};
}

// std::from_chars takes a leading '-' but not '+', so "-5" parses and is then refused by bytes <
// 0, and "+5" fails. Trailing text fails the end check, and a number too big for int64 fails as
// result_out_of_range. "0" is accepted and means no limit.
std::int64_t ParseBlobLimit(const std::string& text) {
  std::int64_t bytes = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || bytes < 0)
    throw EUsage("--blob-limit " + text + ": expected a whole number of bytes (0: no limit)");
  return bytes;
}

// Accepts 1 to kMostJobs; "0", "65" and anything that is not plain digits are refused with one
// message.
int ParseJobs(const std::string& text) {
  const auto jobs = SmallNumber(text);
  if (!jobs || *jobs < 1 || *jobs > kMostJobs)
    throw EUsage("--jobs " + text + ": expected a whole number from 1 to " +
                 std::to_string(kMostJobs));
  return *jobs;
}

// Splits at the first colon only, so NAME may itself hold colons. The blank test uses the trimmed
// name, but the name is stored untrimmed.
TEndArgument ParseEnd(const std::string& option, const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos)
    throw EUsage(option + " " + text +
                 ": expected KIND:NAME, KIND one of paradox, interbase, sqlserver");
  // Built once, on the first call.
  static const std::map<std::string, TDatabaseKind> kinds = {
      {"paradox", dkParadox}, {"interbase", dkInterBase}, {"sqlserver", dkSqlServer}};
  const auto kind = kinds.find(Lower(text.substr(0, colon)));
  if (kind == kinds.end())
    throw EUsage(option + ": unknown kind \"" + text.substr(0, colon) +
                 "\" (paradox, interbase or sqlserver)");
  TEndArgument end;
  end.kind = kind->second;
  const std::string name = text.substr(colon + 1);
  if (Trim(name).empty()) throw EUsage(option + ": no name after " + text.substr(0, colon + 1));
  // A NAME holding '=' is read as a connection string only where IsOdbcKind holds for the kind;
  // for other kinds it stays a plain name.
  if (IsOdbcKind(end.kind) && name.find('=') != std::string::npos)
    ParseConnectionString(option, name, end);
  else
    end.name = name;
  return end;
}

// Flags may come in any order, because the ends are parsed, and the passwords and users attached,
// only after every word has been read.
TTransferArguments ParseTransferArguments(const std::vector<std::string>& args) {
  TTransferArguments parsed;
  std::optional<std::string> from;
  std::optional<std::string> to;
  // Index 0 holds the --from values and index 1 the --to values. They are kept here because
  // --from-user may come before --from itself.
  struct Password {
    std::optional<TPasswordSource> source;
    std::optional<std::string> user;
  } passwords[2];
  // shard and jobs have default values in TTransferArguments, so a repeat cannot be seen from the
  // field; these record that the option was given.
  bool shardGiven = false;
  bool jobsGiven = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> inlineValue;
    // Only long options are split at the first '=': "--table=Ra*" gives arg "--table" and value
    // "Ra*", and "--table=" gives an empty value. "-h=x" is not split and ends up as an unknown
    // option.
    if (arg.starts_with("--")) {
      if (const auto eq = arg.find('='); eq != std::string::npos) {
        inlineValue = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
      }
    }
    // An inline value comes first. Otherwise the next word is taken whatever it looks like, and i
    // advances so that the loop skips it: "--table --drop" makes "--drop" a table name.
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= args.size()) throw EUsage(arg + " needs a value");
      return args[++i];
    };
    // Refuses "--drop=yes" and the like; a flag given twice is simply set again.
    auto flag = [&](bool& target) {
      if (inlineValue) throw EUsage(arg + " takes no value");
      target = true;
    };
    // Checks for a repeat before consuming the value, so the error names the option and not its
    // value.
    auto setOnce = [&](std::optional<std::string>& target) {
      if (target) throw EUsage(arg + " is given twice");
      target = value();
    };
    // --from-password-env, --to-password-file, --from-user, ...
    auto endOption = [&](const std::string& prefix, Password& end) {
      if (!arg.starts_with(prefix)) return false;
      const std::string rest = arg.substr(prefix.size());
      if (rest == "-password-env" || rest == "-password-file") {
        if (end.source) throw EUsage("two passwords given for " + prefix);
        const std::string name = value();
        if (name.empty()) throw EUsage(arg + " needs a value");
        end.source = TPasswordSource{rest == "-password-env" ? TPasswordSource::From::Environment
                                                             : TPasswordSource::From::File,
                                     name};
        return true;
      }
      if (rest == "-user") {
        if (end.user) throw EUsage(arg + " is given twice");
        end.user = value();
        if (end.user->empty()) throw EUsage(arg + " needs a value");
        return true;
      }
      return false;
    };

    // --help takes no value check and parsing goes on, so a bad word after -h still raises EUsage.
    if (arg == "-h" || arg == "--help") {
      parsed.help = true;
    } else if (arg == "--version") {
      flag(parsed.version);
    } else if (arg == "--from") {
      setOnce(from);
    } else if (arg == "--to") {
      setOnce(to);
    } else if (arg == "--table") {
      const std::string name = value();
      if (name.empty()) throw EUsage("--table needs a table name");
      // The duplicate test compares exact strings, so "Ra*" and "ra*" both pass even though
      // matching ignores letter case.
      if (std::find(parsed.tables.begin(), parsed.tables.end(), name) != parsed.tables.end())
        throw EUsage("--table " + name + " is given twice");
      parsed.tables.push_back(name);
    } else if (arg == "--exclude") {
      const std::string pattern = value();
      if (pattern.empty()) throw EUsage("--exclude needs a table name or pattern");
      // Repeats are allowed here, unlike --table.
      parsed.excludes.push_back(pattern);
    } else if (arg == "--tables-from") {
      // An empty tablesFrom means not yet given; that works only because an empty value is refused
      // just below.
      if (!parsed.tablesFrom.empty()) throw EUsage("--tables-from is given twice");
      parsed.tablesFrom = value();
      if (parsed.tablesFrom.empty()) throw EUsage("--tables-from needs a file name");
    } else if (arg == "--report") {
      if (!parsed.report.empty()) throw EUsage("--report is given twice");
      parsed.report = value();
      if (parsed.report.empty()) throw EUsage("--report needs a file name");
    } else if (arg == "--plan") {
      flag(parsed.plan);
    } else if (arg == "--verify-only") {
      flag(parsed.verifyOnly);
    } else if (arg == "--drop") {
      flag(parsed.dropExisting);
    } else if (arg == "--append") {
      flag(parsed.appendToExisting);
    } else if (arg == "--verify") {
      flag(parsed.verify);
    } else if (arg == "--no-keys") {
      flag(parsed.noKeys);
    } else if (arg == "--blob-limit") {
      // A repeated --blob-limit, --server, --data-path, --worker-report, --error-log or --progress
      // keeps the last value given.
      parsed.blobLimit = ParseBlobLimit(value());
    } else if (arg == "--companies") {
      if (parsed.companies) throw EUsage("--companies is given twice");
      parsed.companies = true;
      // Takes the next two words as they are, so an inline value is refused. With --companies at
      // index i, both args[i+1] and args[i+2] must exist: for three words and i = 0, 2 < 3 passes.
      if (inlineValue || i + 2 >= args.size())
        throw EUsage("--companies needs two company tables: SOURCE.db DEST.db");
      parsed.sourceCompanyTable = args[++i];
      parsed.destCompanyTable = args[++i];
    } else if (arg == "--server") {
      parsed.server = value();
    } else if (arg == "--data-path") {
      parsed.dataPath = value();
    } else if (arg == "--shard") {
      if (shardGiven) throw EUsage("--shard is given twice");
      shardGiven = true;
      parsed.shard = ParseShard(value());
    } else if (arg == "--resume") {
      flag(parsed.resume);
    } else if (arg == "--jobs") {
      if (jobsGiven) throw EUsage("--jobs is given twice");
      jobsGiven = true;
      parsed.jobs = ParseJobs(value());
    } else if (arg == "--worker-report") {
      parsed.workerReport = value();
      if (parsed.workerReport.empty()) throw EUsage("--worker-report needs a file name");
    } else if (arg == "--error-log") {
      parsed.errorLog = value();
      if (parsed.errorLog.empty()) throw EUsage("--error-log needs a file name");
    } else if (arg == "--progress") {
      const std::string mode = value();
      if (mode == "auto")
        parsed.progress = TTransferArguments::Progress::Auto;
      else if (mode == "lines")
        parsed.progress = TTransferArguments::Progress::Lines;
      else if (mode == "none")
        parsed.progress = TTransferArguments::Progress::None;
      else
        throw EUsage("--progress " + mode + ": expected auto, lines or none");
    } else if (endOption("--from", passwords[0]) || endOption("--to", passwords[1])) {
    } else {
      // A word without a leading '-' has no place on this command line, so it gets the "unexpected
      // argument" wording.
      throw EUsage((arg.starts_with("-") ? "unknown option " : "unexpected argument ") + arg);
    }
  }
  // Returns before the checks for --from and --to, so "--help" or "--version" alone succeeds with
  // both ends left at their defaults.
  if (parsed.help || parsed.version) return parsed;

  // Errors in the KIND:NAME syntax are raised only after every word has passed the loop.
  if (!from) throw EUsage("--from is missing: the source, as KIND:NAME");
  if (!to) throw EUsage("--to is missing: the destination, as KIND:NAME");
  parsed.source = ParseEnd("--from", *from);
  parsed.dest = ParseEnd("--to", *to);
  // Lined up with passwords[] and prefixes[], so index e names the same end in all three.
  TEndArgument* ends[2] = {&parsed.source, &parsed.dest};
  const char* prefixes[2] = {"--from", "--to"};
  for (int e = 0; e < 2; ++e) {
    if (passwords[e].source) {
      // An interbase end may take a password, but only a kind for which IsOdbcKind holds may take
      // a user.
      if (ends[e]->kind == dkParadox)
        throw EUsage(std::string(prefixes[e]) + ": a Paradox directory has no password");
      ends[e]->password = *passwords[e].source;
    }
    if (passwords[e].user) {
      if (!IsOdbcKind(ends[e]->kind))
        throw EUsage(std::string(prefixes[e]) + "-user: only a sqlserver end takes a user");
      ends[e]->user = *passwords[e].user;
    }
  }

  // The rules below need every option at once, so they run after the loop; the first that fails is
  // the one reported.
  if (parsed.plan && parsed.verifyOnly)
    throw EUsage("--plan and --verify-only do not go together: choose one");
  if (parsed.verifyOnly && (parsed.dropExisting || parsed.appendToExisting))
    throw EUsage("--verify-only changes nothing at the destination: no --drop or --append");
  if (parsed.companies && (parsed.plan || parsed.verifyOnly))
    throw EUsage("--plan and --verify-only are for one database, not --companies");
  if (parsed.companies && (!parsed.excludes.empty() || !parsed.tablesFrom.empty()))
    throw EUsage(
        "--exclude and --tables-from do not go with --companies: a company run copies every "
        "table");
  // A --worker-report with the default --jobs 1 passes this check.
  if (!parsed.workerReport.empty() && parsed.jobs > 1)
    throw EUsage("--worker-report belongs to the processes a run with --jobs starts");
  // In company mode each end's name counts for nothing; here the kinds, --server and the table
  // choices are checked instead.
  if (parsed.companies) {
    if (!parsed.tables.empty())
      throw EUsage("--table and --companies do not go together: a company run copies every table");
    if (!CompanyTransferServes(parsed.source.kind, parsed.dest.kind))
      throw EUsage(
          "--companies copies from a paradox or interbase source to a sqlserver destination");
    if (parsed.server.empty())
      throw EUsage("--companies needs --server, the SQL Server the companies' databases go to");
    // --shard and --resume are accepted with --jobs 1 only.
    if (parsed.jobs > 1 && (shardGiven || parsed.resume))
      throw EUsage(
          "--jobs does not go with --shard or --resume: run the shares side by side instead");
  } else if (!parsed.server.empty() || !parsed.dataPath.empty()) {
    // Outside company mode, each company-only option is refused; --server and --data-path are
    // checked before --shard and --resume.
    throw EUsage("--server and --data-path belong to --companies");
  } else if (shardGiven || parsed.resume) {
    throw EUsage("--shard and --resume belong to --companies");
  }
  return parsed;
}

// The options this text names must match the branches of ParseTransferArguments, since the parser
// itself never reads it.
std::string UsageText() {
  return R"(usage: selvane-transfer --from KIND:NAME --to KIND:NAME [options]

Copies tables, structure and records, from one database to another, as the window's
"&Prenos" does: each table is created at the destination, then its records are copied.
It never opens a window and never asks a question.

Ends (KIND is paradox, interbase or sqlserver):
  --from KIND:NAME          the source; NAME is an alias (paradox, interbase), an ODBC data
                            source (sqlserver), or for sqlserver a connection string such as
                            "DRIVER=SQL Server;SERVER=host;DATABASE=db;UID=user"
  --to KIND:NAME            the destination, the same way

Tables:
  --table NAME              copy this table (repeat for more); default: every table. NAME
                            may be a shell pattern ('Ra*', 'Art?[0-9]'), letter case ignored;
                            a pattern that matches no table is a warning, a plain name the
                            source lacks stops the run before anything is copied
  --exclude PATTERN         leave out the tables PATTERN matches (repeat for more)
  --tables-from FILE        the names or patterns of FILE, one a line (blank lines and lines
                            starting with # are passed over), as if each were a --table
  --drop                    drop each destination table before creating it
  --append                  copy the records also into a table that exists already
  --verify                  read each table back from the destination and compare every
                            value with the source; each difference is an error-log line
  --verify-only             copy nothing: read each table the destination holds already
                            (an earlier run's or another tool's copy) and compare every value
                            with the source, as --verify does
  --plan                    open both ends and change nothing: print for each table the
                            records, the CREATE it would run, each column's type and the rule
                            that chose it, and what the destination would refuse or warn of
  --report FILE.json        at the end of the run (also after Ctrl-C or a failure), write
                            what it did as JSON: both ends, the options, each table's counts,
                            warnings, verification and per-column checksums (docs/report.md)
  --no-keys                 create columns only: no primary key, secondary indexes, NOT NULL
                            or counter (by default each table gets those its source declares)
  --blob-limit BYTES        leave out binary values above BYTES bytes: the field is cleared,
                            the record still copied, one error-log line per value left out;
                            default 0, every binary value arrives whole whatever its size

Company mode (a paradox or interbase source, a sqlserver destination):
  --companies SRC.db DEST.db  the source company table (Podjetje, Database) and the
                            destination company table (Podjetje, ServerName, DatabaseName),
                            rewritten; each company's database is created on the server,
                            then every table of the company's own database (its Database
                            line, such as PATH=/srv/podatki/FIRMA1) is copied into it. Only
                            the KIND of --from and --to counts then, and the --to user and
                            password log in to the server
  --server NAME             the SQL Server the companies' databases are created on
  --data-path DIR           the folder of their files on that server
  --shard K/N               take only companies K, K+N, K+2N, ... of the source company
                            table (counted from 1), so that N runs side by side copy every
                            company once; give each run its own destination company table.
                            Database names are the ones a run of all companies gives
  --resume                  keep the destination company table's rows and skip each company
                            it records as arrived (field Preneseno "T", written by runs
                            with --shard or --resume; a table without the field is made
                            anew with it, keyed on Podjetje);
                            the others are copied again into the database an earlier run
                            made; add --drop so that their tables are made anew

Several at once:
  --jobs N                  copy up to N tables at once (in a company run N companies at
                            once), each by a process of its own with its own connection to
                            each end; default 1. Each table's (company's) messages and
                            error-log lines come together as it finishes, in the order they
                            finish; the status table, summary and exit status are those of a
                            run without --jobs. Where an end cannot take more, the tables go
                            one after another and the run says so: an InterBase database
                            (the embedded engine opens it in one process at a time) and a
                            SQLite destination (one writer at a time). Ctrl-C (or SIGTERM)
                            stops every table being copied; no other starts. Not with
                            --shard or --resume

Passwords (never printed; the defaults are the settings the window reads):
  interbase: SELVANE_INTERBASE_PASSWORD; sqlserver: SELVANE_SQLSERVER_PASSWORD (when it
  is not set, a sqlserver end gives no password and its data source or driver decides)
  --from-password-env VAR, --to-password-env VAR    read it from the variable VAR
  --from-password-file F,  --to-password-file F     read the first line of the file F
  --from-user NAME, --to-user NAME                  the sqlserver user (default: sa)

Output:
  --error-log FILE          where error-log lines are appended
                            (default: selvane-transfer-errors.log)
  --progress auto|lines|none  progress on the terminal (auto: a live line on a terminal,
                            one line per table otherwise)
  -h, --help                this text
  --version                 the program's version

At the end the status table is printed: each table, the records the source listed and the
records copied. Exit status: 0 when every table was created and every record copied; 1 when
a database could not be opened, a table was not created or copied, or a record was refused
(see the error log); 2 for a bad command line, or a destination that is the source's own
database (nothing was dropped, created or written).

Example: the sample Paradox tables into the sample SQL Server data source (scripts/samples.sh):
  . ~/.local/share/selvane/samples/selvane.env
  selvane-transfer --from paradox:SAMPLES --to sqlserver:SelvaneSamples --drop

Example: a company run spread over four runs at once with GNU parallel; run it again after a
failure and only the companies that did not arrive are copied again:
  parallel selvane-transfer --from paradox:X --to sqlserver:X --companies Podjetje.db \
    sqlPodjetje-{}.db --server db1 --drop --resume --shard {}/4 --error-log errors-{}.log \
    ::: 1 2 3 4
)";
}

}  // namespace selvane::cli
