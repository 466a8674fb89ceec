#pragma once

// Creating and changing Paradox tables.
//
// Sharing a table between processes. Every writer (CreateTable, DeleteTable, Commit) holds an
// advisory lock on the table for the whole of its work, and recovery (RecoverTable, or a
// reader that finds the table free) holds it exclusively too. The lock is an open file
// description lock (fcntl F_OFD_SETLK) on "<table file>.lock" beside the table, chosen over
// flock() because it also works on network file systems that only know fcntl locks, and over
// classic fcntl locks because those neither exclude two handles of one process nor survive
// the closing of any other descriptor of the file. A lock on the table file itself would not
// do: a commit replaces that file. The first writer makes the lock file; readers never make
// it (reading leaves nothing beside the tables), and read a table without one unlocked: the
// lock file appears before any writer's first new file, so a reader that still finds none
// once it has opened the table's files has opened one committed state, and otherwise opens
// them again under the lock. Readers (TableReader, ReadTableInfo) never wait for a
// writer: while one works they read the last committed state and leave its temporary files
// and journal alone; they wait only for the moment the files are renamed, so that the table
// file and its blob file they open always belong together. A reader in a directory it cannot
// write reads the committed state as the journal describes it. Programs that do not take the
// lock are not kept out by it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/Variant.h"
#include "desktop/paradox/ParadoxTypes.h"

namespace selvane::paradox {

struct CreateOptions {
  int codePage = 1250;   // code page of the text in the table
  int fileVersion = 12;  // header version byte: 12 writes a 7.x table
  int blockSize = 4096;  // 1024, 2048, 3072 or 4096
};

// Creates an empty table at dbFile (".DB"), replacing an existing table of that name with all
// its companion files (.MB, .PX, .VAL, .Xnn, .Ynn, ...). The first keyFieldCount fields form
// the primary key (0: unkeyed). Field names must be unique (letter case ignored), 1..25
// characters. Throws EDatabaseError on a bad definition; nothing is changed then.
void CreateTable(const std::filesystem::path& dbFile, const std::vector<FieldDef>& fields,
                 int keyFieldCount = 0, const CreateOptions& options = {});

// Deletes a table with all its companion files; no error when it does not exist.
void DeleteTable(const std::filesystem::path& dbFile);

// Changes to one table. Changes are collected and written by Commit, which replaces the
// table's files as a whole: a failure or crash before Commit ends leaves the table as it was,
// and a crash during it leaves either the old or the new table (finished when the table is
// next opened by this codec). Values are given as the reader returns them (one Variant per
// field, null for blank) and converted to the field types; a value that does not fit its
// field is refused with EDatabaseError naming the field.
//
// Record numbers are positions in file order as TableReader returns them, counted from 0, as
// the table stood at the last Commit (or when it was opened).
//
// In a keyed table records are kept in primary key order. Append and Update throw
// EKeyViolation when the key is already used, leaving the pending changes as they were.
//
// textCodePage, when given, is the code page of the table's text instead of the one its
// header names (the header keeps its claim; text is written as the table really holds it).
class TableEditor {
 public:
  explicit TableEditor(const std::filesystem::path& dbFile,
                       std::optional<int> textCodePage = std::nullopt);
  ~TableEditor();  // uncommitted changes are dropped
  TableEditor(const TableEditor&) = delete;
  TableEditor& operator=(const TableEditor&) = delete;

  const TableInfo& Info() const;

  // Adds a record; an autoincrement field given as null is numbered by the table.
  void Append(const std::vector<Variant>& values);
  // Adds a record the way a copy fills a table, with memory that does not grow with the
  // table: the new files are written as records come and swapped in by Commit, the stored
  // records copied ahead of them, so the record stands after them. Possible while nothing
  // else is pending and, in a keyed table, while each key is above every key stored and the
  // one before; otherwise returns false with nothing changed (Commit first, then Append).
  // Once records went this way, Update and Delete fail until Commit or Rollback, and Append
  // takes this way too. Throws as Append does.
  bool TryAppendStreamed(const std::vector<Variant>& values);
  void Update(std::int64_t recordNumber, const std::vector<Variant>& values);
  void Delete(std::int64_t recordNumber);
  // Deletes every record.
  void Clear();

  bool HasChanges() const;
  // Writes the changes; afterwards record numbers follow the new table.
  void Commit();
  // Drops the pending changes.
  void Rollback();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// Finishes or undoes a write that a crash interrupted; TableReader and TableEditor call it
// themselves. Returns true when something was repaired.
bool RecoverTable(const std::filesystem::path& dbFile);

}  // namespace selvane::paradox
