// paradox-dump: prints a Paradox table as CSV, or its header facts with --info.

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/Text.h"
#include "desktop/paradox/File.h"
#include "desktop/paradox/ParadoxCsv.h"
#include "desktop/paradox/ParadoxReader.h"
#include "version/Version.h"

using namespace selvane;
using namespace selvane::paradox;

namespace {

// Reads one Paradox table and writes it to stdout, either as CSV or, with --info, as its header
// facts. main turns the arguments into a DumpOptions and an info flag and finds the file on disk
// whatever the letter case of the typed name. It then passes ReadTableInfo's result to PrintInfo,
// or calls Dump, which streams records from a TableReader. Problems met while reading go to
// stderr, prefixed with the table's file name. Any thrown exception ends in main's catch, so each
// failure path returns 1, and only a finished dump, info print, help or version returns 0.
void PrintUsage(std::FILE* to) {
  std::fputs(
      "usage: paradox-dump [options] FILE.DB\n"
      "Prints the Paradox table FILE.DB as CSV: a header row of field names, then one line\n"
      "per record.\n"
      "\n"
      "  --info                 print the table's version, record count, fields, key, code\n"
      "                         page and encryption instead of its records\n"
      "  --codepage N           read the table's text as code page N instead of the header's\n"
      "  --replace-undecodable  print text the code page cannot decode with U+FFFD and name\n"
      "                         each such value; without it such text stops the dump, naming\n"
      "                         record and field\n"
      "  --without-blob-file    read a table whose .MB file is lost: values kept there are\n"
      "                         left empty and counted\n"
      "  -h, --help             this text\n"
      "  --version              the program's version\n"
      "\n"
      "Problems go to stderr; the exit status is 1 when the dump stopped or the command line\n"
      "was wrong, 0 otherwise.\n",
      to);
}

// This is the code page named in the undecodable-text message: a --codepage value takes precedence
// over the one the header gives, and it is the one the reader was also given through options.read.
int TextCodePage(const TableReader& reader, const ReadOptions& options) {
  return options.codePage ? *options.codePage : reader.Info().codePage;
}

// This text goes straight after the kind letter, so a field declared 20 wide prints the letter
// followed by 20; kinds without a declared size print the letter alone.
std::string FieldSizeText(const FieldDef& f) {
  return HasDeclaredSize(f.kind) ? std::to_string(f.size) : std::string();
}

void PrintInfo(const std::string& file, const TableInfo& info) {
  // Names come from the file and may hold anything; each line stays one readable line.
  std::cout << "file: " << PrintableText(file) << "\n"
            << "version: " << info.VersionText() << " (file version " << info.fileVersion << ")\n"
            << "records: " << info.recordCount << "\n"
            << "keyed: " << (info.keyed ? "yes" : "no") << "\n"
            << "key fields: " << info.keyFieldCount << "\n"
            << "code page: " << (info.codePage ? std::to_string(info.codePage) : "none") << "\n"
            << "sort order: " << PrintableText(info.sortOrder) << "\n"
            << "encrypted: " << (info.encrypted ? "yes" : "no") << "\n"
            << "block size: " << info.blockSize << "\n"
            << "record size: " << info.recordSize << "\n"
            << "fields: " << info.fields.size() << "\n";
  for (std::size_t i = 0; i < info.fields.size(); ++i) {
    const FieldDef& f = info.fields[i];
    // Fields are numbered from 1, and the first keyFieldCount of them are marked key, so the key
    // is taken to be a prefix of the field list.
    std::cout << "  " << (i + 1) << " " << PrintableText(f.name) << " " << FieldKindLetter(f.kind)
              << FieldSizeText(f) << (static_cast<int>(i) < info.keyFieldCount ? " key" : "")
              << "\n";
  }
}

struct DumpOptions {
  ReadOptions read;
  bool replaceUndecodable = false;
};

// Writes a header row of quoted field names, then one CSV line per record. It returns 1 only when
// undecodable text stops the dump, and otherwise throws on failure.
int Dump(const std::string& file, const DumpOptions& options) {
  TableReader reader(file, options.read);
  const std::string table = reader.FileName().filename().string();
  const auto& fields = reader.Info().fields;
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line += ',';
    line += CsvQuote(fields[i].name);
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::vector<Variant> values;
  std::int64_t undecodable = 0;
  std::int64_t blobsLeftNull = 0;
  // Each Next call refills values in field order, so values[i] lines up with fields[i]; the one
  // line buffer is cleared and reused for every record.
  while (reader.Next(values)) {
    const RecordFaults& faults = reader.LastRecordFaults();
    if (faults.undecodableValues > 0) {
      const std::string where = table + ": record " + std::to_string(reader.Position()) +
                                ", field " + faults.firstUndecodableField;
      if (!options.replaceUndecodable) {
        // Flushing first keeps every record already written ahead of the message when stdout and
        // stderr share a terminal or file; what was printed so far stays behind as a partial CSV.
        std::fflush(stdout);
        std::fprintf(stderr,
                     "paradox-dump: %s: text cannot be decoded in code page %s; give the "
                     "right one with --codepage N, or --replace-undecodable\n",
                     where.c_str(), CodePageName(TextCodePage(reader, options.read)).c_str());
        return 1;
      }
      std::fprintf(stderr, "paradox-dump: %s: undecodable text replaced by U+FFFD\n",
                   where.c_str());
      // This counts values, not records: a record with two undecodable fields adds 2, yet gets
      // only one message, and that message names just the first field.
      undecodable += faults.undecodableValues;
    }
    blobsLeftNull += faults.blobsLeftNull;
    line.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i) line += ',';
      line += CsvValue(fields[i].kind, values[i]);
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  // Buffered output can fail here rather than at fwrite; the throw reaches main's catch, which
  // reports it and returns 1, so a full disk is not reported as success.
  if (std::fflush(stdout) != 0) throw std::runtime_error("cannot write the output");
  if (undecodable > 0)
    std::fprintf(stderr, "paradox-dump: %s: %lld text values held undecodable bytes\n",
                 table.c_str(), static_cast<long long>(undecodable));
  if (blobsLeftNull > 0)
    std::fprintf(stderr, "paradox-dump: %s: %lld large values left empty (blob file not read)\n",
                 table.c_str(), static_cast<long long>(blobsLeftNull));
  // This is only a note: the dump still returns 0 after printing every record the blocks held.
  if (auto d = reader.HeaderCountDisagreement())
    std::fprintf(stderr,
                 "paradox-dump: %s: the header states %lld records, the data blocks hold %lld; "
                 "all of these were read\n",
                 table.c_str(), static_cast<long long>(d->headerCount),
                 static_cast<long long>(d->blockCount));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool info = false;
  DumpOptions options;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--info") {
      info = true;
    } else if (arg == "--codepage" && i + 1 < argc) {
      const auto cp = ParseInt64(argv[++i]);
      // Rejects text that is not a whole number, and also 0, negatives and anything above 65535,
      // before the narrowing cast.
      if (!cp || *cp <= 0 || *cp > 65535) {
        std::fprintf(stderr, "paradox-dump: bad code page \"%s\"\n", argv[i]);
        return 1;
      }
      options.read.codePage = static_cast<int>(*cp);
    } else if (arg == "--replace-undecodable") {
      options.replaceUndecodable = true;
    } else if (arg == "--without-blob-file") {
      options.read.readBlobs = false;
    } else if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return 0;
    } else if (arg == "--version") {
      std::fputs(VersionLine("paradox-dump").c_str(), stdout);
      return 0;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      std::fprintf(stderr, "paradox-dump: unknown option %s\n", arg.c_str());
      PrintUsage(stderr);
      return 1;
    } else if (file.empty()) {
      file = arg;
    } else {
      // A second file name is an error and is not ignored.
      PrintUsage(stderr);
      return 1;
    }
  }
  if (file.empty()) {
    PrintUsage(stderr);
    return 1;
  }
  try {
    // The table's name as typed, in whatever letter case, as the engine finds it.
    const std::filesystem::path typed(file);
    // When no case-insensitive match turns up, the name is kept as typed.
    if (auto found = detail::FindIgnoringCase(typed.parent_path(), typed.filename().string()))
      file = found->string();
    if (info) {
      PrintInfo(file, ReadTableInfo(file));
      return 0;
    }
    return Dump(file, options);
  } catch (const std::exception& e) {
    // As in Dump, stdout is flushed first so that partial output stays ahead of the error message.
    std::fflush(stdout);
    std::fprintf(stderr, "paradox-dump: %s\n", PrintableText(e.what()).c_str());
    return 1;
  }
}
