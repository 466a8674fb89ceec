#include "desktop/paradox/ParadoxWriter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/Exception.h"
#include "core/Text.h"
#include "desktop/paradox/Binary.h"
#include "desktop/paradox/BlobFile.h"
#include "desktop/paradox/FieldCodec.h"
#include "desktop/paradox/File.h"
#include "desktop/paradox/Header.h"
#include "desktop/paradox/Journal.h"
#include "desktop/paradox/Scanner.h"
#include "desktop/paradox/TableFileWriter.h"
#include "desktop/paradox/TableLock.h"
#include "desktop/paradox/TextCodec.h"

namespace selvane::paradox {

using namespace detail;

namespace {

std::size_t Utf8Length(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string SortOrderFor(int codePage) { return codePage == 1252 ? "ANSIINTL" : "ascii"; }

TableInfo CheckedDefinition(const std::filesystem::path& dbFile,
                            const std::vector<FieldDef>& fields, int keyFieldCount,
                            const CreateOptions& options) {
  const std::string table = dbFile.filename().string();
  auto fail = [&](const std::string& fault) -> void {
    throw EDatabaseError(PrintableText("Cannot create table " + table + ": " + fault));
  };
  if (fields.empty() || fields.size() > 255) fail("a table has 1 to 255 fields");
  if (keyFieldCount < 0 || keyFieldCount > static_cast<int>(fields.size()))
    fail("key field count outside 0.." + std::to_string(fields.size()));
  if (options.fileVersion != 9 && options.fileVersion != 11 && options.fileVersion != 12)
    fail("file version " + std::to_string(options.fileVersion) + " cannot be written (9, 11, 12)");
  if (options.blockSize % 1024 != 0 || options.blockSize < 1024 ||
      (options.blockSize > 4096 && options.blockSize != 16384 && options.blockSize != 32768) ||
      (options.blockSize > 4096 && options.fileVersion < 12))
    fail("block size " + std::to_string(options.blockSize) + " is not supported");
  TableInfo info;
  info.fileVersion = options.fileVersion;
  info.blockSize = options.blockSize;
  info.codePage = options.codePage;
  info.keyed = keyFieldCount > 0;
  info.keyFieldCount = keyFieldCount;
  info.sortOrder = SortOrderFor(options.codePage);
  info.tableName = table;
  info.fields = fields;
  TextCodec codec(IconvName(options.codePage), TextCodec::Direction::FromUtf8);
  std::unordered_set<std::string> names;
  int recordSize = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldDef& f = fields[i];
    const std::string which = "field " + std::to_string(i + 1) + " (" + f.name + ")";
    if (f.name.empty() || Utf8Length(f.name) > 25) fail(which + ": names have 1 to 25 characters");
    try {
      codec.Convert(f.name);
    } catch (const EConvertError& e) {
      fail(which + ": " + e.Message());
    }
    if (!names.insert(FoldNameCase(f.name)).second) fail(which + ": the name is used twice");
    if (!IsKnownFieldKind(static_cast<std::uint8_t>(f.kind))) fail(which + ": unknown type");
    switch (f.kind) {
      case FieldKind::Alpha:
      case FieldKind::Bytes:
        if (f.size < 1 || f.size > 255) fail(which + ": size must be 1..255");
        break;
      case FieldKind::Memo:
      case FieldKind::FmtMemo:
        if (f.size < 1 || f.size > 240) fail(which + ": memo size must be 1..240");
        break;
      case FieldKind::Blob:
      case FieldKind::Ole:
      case FieldKind::Graphic:
        if (f.size < 0 || f.size > 240) fail(which + ": blob size must be 0..240");
        break;
      case FieldKind::BCD:
        if (f.size < 0 || f.size > 32) fail(which + ": BCD decimals must be 0..32");
        break;
      default:
        info.fields[i].size = 0;
    }
    if (static_cast<int>(i) < keyFieldCount && IsBlobKind(f.kind))
      fail(which + ": a blob field cannot be part of the primary key");
    recordSize += info.fields[i].StoredSize();
  }
  if (recordSize > options.blockSize - 6)
    fail("records of " + std::to_string(recordSize) + " bytes do not fit blocks of " +
         std::to_string(options.blockSize));
  info.recordSize = recordSize;
  info.headerSize = HeaderSizeFor(info);
  return info;
}

bool HasBlobFields(const TableInfo& info) {
  return std::any_of(info.fields.begin(), info.fields.end(),
                     [](const FieldDef& f) { return IsBlobKind(f.kind); });
}

// Takes the table for a writer: other writers wait until `lock` goes, and a commit that a
// crash interrupted is finished first. Waiting for a write of this very process would wait
// forever; that is refused instead.
std::unique_ptr<TableLock> TakeForWriting(const std::filesystem::path& dbFile) {
  if (WriteInProgress::Here(dbFile))
    throw EDatabaseError(PrintableText(dbFile.filename().string()) +
                         ": the table is being written; its new records must be committed first");
  auto lock = std::make_unique<TableLock>(dbFile);
  lock->Exclusive(TableLock::Range::Writer);
  lock->Exclusive(TableLock::Range::Files);
  FinishInterruptedCommit(dbFile);
  lock->Release(TableLock::Range::Files);
  return lock;
}

// Device and inode of the file now at `path`; zeros when there is none.
std::pair<std::uint64_t, std::uint64_t> IdentityAt(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {0, 0};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// The new files of a table written beside its old ones and swapped in for them by Commit; a
// rewrite given up (or destroyed uncommitted) removes what it wrote and leaves the table as
// it was. It holds the table's lock for writing all along. Validity checks (.VAL) describe the
// fields; they stay when the structure stays. An encrypted table stays encrypted with its key (0: a
// plain table).
class Rewrite {
 public:
  Rewrite(const std::filesystem::path& dbFile, const TableInfo& info, std::uint32_t encryptionKey,
          bool keepValidity)
      : dbFile_(dbFile), lock_(TakeForWriting(dbFile)), inProgress_(dbFile) {
    const bool blobs = HasBlobFields(info);
    const std::filesystem::path mb = CompanionPath(dbFile, ".MB");
    const std::filesystem::path px = CompanionPath(dbFile, ".PX");
    swap_.renames.push_back({TemporaryPath(dbFile), dbFile});
    if (blobs) swap_.renames.push_back({TemporaryPath(mb), mb});
    if (info.keyed) swap_.renames.push_back({TemporaryPath(px), px});
    // Companions this codec does not keep up to date would no longer match the table.
    for (const auto& p : CompanionFiles(dbFile)) {
      const std::string ext = UpperCase(p.extension().string());
      const bool rewritten = (ext == ".MB" && blobs) || (ext == ".PX" && info.keyed);
      if (!rewritten && !(ext == ".VAL" && keepValidity)) swap_.removals.push_back(p);
      // The rewritten ones under another letter case than ours.
      if (rewritten && p.filename() != (ext == ".MB" ? mb : px).filename())
        swap_.removals.push_back(p);
    }
    try {
      writer_.emplace(info, TemporaryPath(dbFile),
                      blobs ? std::optional(TemporaryPath(mb)) : std::nullopt,
                      info.keyed ? std::optional(TemporaryPath(px)) : std::nullopt, encryptionKey);
    } catch (...) {
      RemoveNewFiles();
      throw;
    }
  }
  ~Rewrite() {
    if (!committed_) {
      writer_.reset();
      RemoveNewFiles();
    }
  }
  Rewrite(const Rewrite&) = delete;
  Rewrite& operator=(const Rewrite&) = delete;

  TableFileWriter& Writer() {
    // Finished (or given up after a failed commit): nothing more can be written here.
    if (!writer_)
      throw EDatabaseError(PrintableText(dbFile_.filename().string()) +
                           ": the new files of this table were already written or given up");
    return *writer_;
  }

  void Commit(std::int32_t nextAutoInc) {
    writer_->Finish(nextAutoInc);
    writer_.reset();
    // From here the journal of the swap finishes or undoes it; the new files are its own.
    committed_ = true;
    CommitSwap(dbFile_, swap_, *lock_);
  }

 private:
  void RemoveNewFiles() {
    std::error_code ec;
    for (const auto& r : swap_.renames) std::filesystem::remove(r.first, ec);
  }

  std::filesystem::path dbFile_;
  std::unique_ptr<TableLock> lock_;  // held from the first new file until the swap is done
  WriteInProgress inProgress_;
  FileSwap swap_;
  std::optional<TableFileWriter> writer_;
  bool committed_ = false;
};

// Writes the files of `info` through `fill` and swaps them in for the table's files.
template <typename Fill>
void RewriteTable(const std::filesystem::path& dbFile, const TableInfo& info,
                  std::uint32_t encryptionKey, bool keepValidity, Fill fill) {
  Rewrite rewrite(dbFile, info, encryptionKey, keepValidity);
  const std::int32_t nextAutoInc = fill(rewrite.Writer());
  rewrite.Commit(nextAutoInc);
}

}  // namespace

void CreateTable(const std::filesystem::path& dbFile, const std::vector<FieldDef>& fields,
                 int keyFieldCount, const CreateOptions& options) {
  const TableInfo info = CheckedDefinition(dbFile, fields, keyFieldCount, options);
  RewriteTable(dbFile, info, 0, false, [](TableFileWriter&) { return std::int32_t{0}; });
}

void DeleteTable(const std::filesystem::path& dbFile) {
  const auto lock = TakeForWriting(dbFile);
  lock->Exclusive(TableLock::Range::Files);
  std::error_code ec;
  for (const auto& p : CompanionFiles(dbFile)) std::filesystem::remove(p, ec);
  std::filesystem::remove(dbFile, ec);
  if (ec) throw EDatabaseError(Format("%s: cannot delete (%s)", {dbFile.string(), ec.message()}));
}

// ---------------------------------------------------------------------------------------------

class TableEditor::Impl {
 public:
  Impl(const std::filesystem::path& dbFile, std::optional<int> textCodePage)
      : path_(dbFile), textCodePage_(textCodePage) {
    Load();
  }

  const TableInfo& Info() const { return info_; }

  void Append(const std::vector<Variant>& values) {
    if (stream_) {
      if (!TryAppendStreamed(values))
        throw EDatabaseError(path_.filename().string() +
                             ": records appended in key order must be written before one out of "
                             "order");
      return;
    }
    const std::size_t slot = NewSlot();
    try {
      Encode(values, slot, true);
      if (info_.keyed) {
        const std::string key = KeyOf(slot);
        EnsureKeys();
        if (!liveKeys_.insert(key).second) KeyViolation();
      }
    } catch (...) {
      DropSlot(slot);
      throw;
    }
    appended_.push_back(slot);
  }

  void Update(std::int64_t n, const std::vector<Variant>& values) {
    CheckNotStreaming();
    CheckNumber(n);
    const std::size_t slot = NewSlot();
    try {
      Encode(values, slot, false);
      if (info_.keyed) {
        EnsureKeys();
        const std::string oldKey = CurrentKey(n);
        const std::string key = KeyOf(slot);
        if (key != oldKey) {
          if (liveKeys_.count(key)) KeyViolation();
          liveKeys_.erase(oldKey);
          liveKeys_.insert(key);
        }
      }
    } catch (...) {
      DropSlot(slot);
      throw;
    }
    if (n < oldCount_) {
      replaced_[n] = slot;
    } else {
      appended_[static_cast<std::size_t>(n - oldCount_)] = slot;
    }
  }

  void Delete(std::int64_t n) {
    CheckNotStreaming();
    CheckNumber(n);
    if (info_.keyed) {
      EnsureKeys();
      liveKeys_.erase(CurrentKey(n));
    }
    if (n < oldCount_) {
      deleted_.insert(n);
      replaced_.erase(n);
    } else {
      appended_[static_cast<std::size_t>(n - oldCount_)] = kDeleted;
    }
  }

  void Clear() {
    Rollback();
    clearAll_ = true;
    liveKeys_.clear();
    keysLoaded_ = true;
    oldKeys_.clear();
  }

  bool HasChanges() const {
    return clearAll_ || !deleted_.empty() || !replaced_.empty() || !appended_.empty() ||
           (stream_ && stream_->count > 0);
  }

  bool TryAppendStreamed(const std::vector<Variant>& values) {
    if (!stream_ && HasChanges()) return false;
    const std::int32_t autoIncBefore = nextAutoInc_;
    const std::size_t slot = NewSlot();
    try {
      Encode(values, slot, true);
      const std::string key = info_.keyed ? KeyOf(slot) : std::string();
      if (info_.keyed && stream_ && stream_->count > 0 && key <= stream_->lastKey) {
        DropSlot(slot);
        nextAutoInc_ = autoIncBefore;
        return false;
      }
      if (!stream_) StartStream();
      Stream& st = *stream_;
      // The stored records that come before this one go first.
      while (st.oldRecord && (!info_.keyed || OldKey(st.oldRecord) < key)) CopyOldRecord();
      if (info_.keyed && st.oldRecord) {
        if (OldKey(st.oldRecord) == key) KeyViolation();
        // It belongs among the stored records: the rows shown so far would move.
        DropSlot(slot);
        nextAutoInc_ = autoIncBefore;
        return false;
      }
      WriteToStream([&] { st.rewrite->Writer().Add(SlotData(slot), SlotBlobPointers(slot)); });
      st.lastKey = key;
      ++st.count;
    } catch (...) {
      DropSlot(slot);
      nextAutoInc_ = autoIncBefore;
      throw;
    }
    DropSlot(slot);
    return true;
  }

  void Rollback() {
    stream_.reset();
    clearAll_ = false;
    deleted_.clear();
    replaced_.clear();
    appended_.clear();
    store_.clear();
    slotBlobs_.clear();
    slots_ = 0;
    keysLoaded_ = false;
    liveKeys_.clear();
    oldKeys_.clear();
    nextAutoInc_ = info_.nextAutoInc;
  }

  void Commit() {
    if (stream_) {
      WriteToStream([&] {
        if (stream_->count == 0) return;
        while (stream_->oldRecord) CopyOldRecord();
        stream_->rewrite->Commit(nextAutoInc_);
      });
      stream_.reset();
      Load();
      return;
    }
    if (!HasChanges()) return;
    {
      Rewrite rewrite(path_, info_, encryptionKey_, true);
      CheckUnchangedSinceLoad();
      rewrite.Commit(Fill(rewrite.Writer()));
    }
    Load();
  }

 private:
  static constexpr std::size_t kDeleted = static_cast<std::size_t>(-1);

  // Records appended straight into the new files after the stored records, which are
  // copied ahead of them, so that neither side is held in memory.
  struct Stream {
    std::unique_ptr<Rewrite> rewrite;
    std::unique_ptr<RecordScanner> old;
    const std::uint8_t* oldRecord = nullptr;  // the next stored record not copied yet
    std::string lastKey;
    std::int64_t count = 0;
  };

  void StartStream() {
    Stream st;
    st.rewrite = std::make_unique<Rewrite>(path_, info_, encryptionKey_, true);
    CheckUnchangedSinceLoad();
    st.old = std::make_unique<RecordScanner>(path_, textCodePage_);
    st.oldRecord = st.old->NextRaw();
    stream_ = std::move(st);
  }

  std::string OldKey(const std::uint8_t* rec) const {
    return std::string(reinterpret_cast<const char*>(rec), KeySize(info_));
  }

  void CopyOldRecord() {
    WriteToStream([&] {
      Stream& st = *stream_;
      CopyStored(st.rewrite->Writer(), *st.old, st.oldRecord, st.old->Position() - 1);
      st.oldRecord = st.old->NextRaw();
    });
  }

  // A stream whose new files could not be written (a full disk) cannot go on: what it
  // wrote is given up whole, and the editor starts again from the table as last committed,
  // which is untouched.
  template <typename Write>
  void WriteToStream(Write write) {
    try {
      write();
    } catch (...) {
      stream_.reset();
      try {
        Load();
      } catch (...) {
        Rollback();
      }
      throw;
    }
  }

  void CheckNotStreaming() const {
    if (stream_)
      throw EDatabaseError(path_.filename().string() +
                           ": appended records must be written before records are changed");
  }

  // Writes a stored record to the new files, its blob values moved to the new blob file.
  void CopyStored(TableFileWriter& writer, RecordScanner& scanner, const std::uint8_t* rec,
                  std::int64_t n) {
    std::size_t off = 0;
    for (std::size_t i = 0; i < info_.fields.size(); ++i) {
      const FieldDef& f = info_.fields[i];
      oldPtrs_[i] = nullptr;
      if (IsBlobKind(f.kind) &&
          ReadBlobRef(rec + off + f.size).length > static_cast<std::uint32_t>(f.size)) {
        oldBlobs_[i] =
            scanner.ReadBlob(f, rec + off, "record " + std::to_string(n + 1) + ", field " + f.name);
        oldPtrs_[i] = &oldBlobs_[i];
      }
      off += static_cast<std::size_t>(f.StoredSize());
    }
    writer.Add(rec, oldPtrs_);
  }

  void Load() {
    {
      RecordScanner scanner(path_, textCodePage_);
      loadedFile_ = scanner.FileIdentity();
      info_ = scanner.Info();
      iconvName_ = scanner.Facts().iconvName;
      encryptionKey_ = scanner.Facts().encryption;
      // Record numbers follow what the blocks hold, which need not be the header's count.
      std::int64_t count = 0;
      while (scanner.NextRaw()) ++count;
      info_.recordCount = count;
    }
    if (info_.fileVersion < 5 && HasBlobFields(info_))
      throw EDatabaseError(PrintableText(path_.string()) +
                           ": old table with blob fields cannot be changed");
    // Rewriting keeps the table's own format, except 3.x tables, which become 4.x ones.
    if (info_.fileVersion < 5) {
      info_.fileVersion = 9;
      if (info_.codePage == 0) info_.codePage = 437;
    }
    info_.headerSize = std::max(info_.headerSize, HeaderSizeFor(info_));
    oldCount_ = info_.recordCount;
    oldBlobs_.assign(info_.fields.size(), Bytes{});
    oldPtrs_.assign(info_.fields.size(), nullptr);
    encoder_ = std::make_unique<TextCodec>(IconvName(textCodePage_.value_or(info_.codePage)),
                                           TextCodec::Direction::FromUtf8);
    Rollback();
  }

  // Called with the table taken for writing. The changes were made against the table as it
  // was read; written over a newer one they would silently undo what was committed since.
  void CheckUnchangedSinceLoad() const {
    if (IdentityAt(path_) != loadedFile_) ChangedElsewhere();
  }

  [[noreturn]] void ChangedElsewhere() const {
    throw EDatabaseError(PrintableText(path_.filename().string()) +
                         ": the table was changed by someone else since it was read; "
                         "these changes were not written");
  }

  [[noreturn]] void KeyViolation() const {
    throw EKeyViolation("Key violation: table " + PrintableText(path_.filename().string()) +
                        " already holds a record with this primary key");
  }

  void CheckNumber(std::int64_t n) const {
    const bool ok =
        n >= 0 && ((n < oldCount_ && !clearAll_ && !deleted_.count(n)) ||
                   (n >= oldCount_ && n - oldCount_ < static_cast<std::int64_t>(appended_.size()) &&
                    appended_[static_cast<std::size_t>(n - oldCount_)] != kDeleted));
    if (!ok)
      throw EDatabaseError(PrintableText(path_.filename().string()) + ": record " +
                           std::to_string(n) + " does not exist");
  }

  std::size_t NewSlot() {
    store_.resize((slots_ + 1) * static_cast<std::size_t>(info_.recordSize));
    return slots_++;
  }
  void DropSlot(std::size_t slot) {
    if (slot + 1 == slots_) {
      --slots_;
      store_.resize(slots_ * static_cast<std::size_t>(info_.recordSize));
    }
    slotBlobs_.erase(slot);
  }
  std::uint8_t* SlotData(std::size_t slot) {
    return store_.data() + slot * static_cast<std::size_t>(info_.recordSize);
  }
  std::string KeyOf(std::size_t slot) {
    return std::string(reinterpret_cast<const char*>(SlotData(slot)), KeySize(info_));
  }

  std::string CurrentKey(std::int64_t n) {
    if (n < oldCount_) {
      auto r = replaced_.find(n);
      return r != replaced_.end() ? KeyOf(r->second) : oldKeys_[static_cast<std::size_t>(n)];
    }
    return KeyOf(appended_[static_cast<std::size_t>(n - oldCount_)]);
  }

  // Keys of the stored records, read once per editing session.
  void EnsureKeys() {
    if (keysLoaded_) return;
    RecordScanner scanner(path_, textCodePage_);
    // The keys must be those of the records the pending changes are numbered against.
    if (scanner.FileIdentity() != loadedFile_) ChangedElsewhere();
    const std::size_t ks = KeySize(info_);
    oldKeys_.clear();
    oldKeys_.reserve(static_cast<std::size_t>(oldCount_));
    while (const std::uint8_t* rec = scanner.NextRaw())
      oldKeys_.emplace_back(reinterpret_cast<const char*>(rec), ks);
    for (std::size_t n = 0; n < oldKeys_.size(); ++n)
      if (!deleted_.count(static_cast<std::int64_t>(n)))
        liveKeys_.insert(CurrentKey(static_cast<std::int64_t>(n)));
    for (std::size_t slot : appended_)
      if (slot != kDeleted) liveKeys_.insert(KeyOf(slot));
    keysLoaded_ = true;
  }

  void Encode(const std::vector<Variant>& values, std::size_t slot, bool appending) {
    if (values.size() != info_.fields.size())
      throw EDatabaseError(
          Format("%s: %s values given for %s fields",
                 {PrintableText(path_.filename().string()), std::to_string(values.size()),
                  std::to_string(info_.fields.size())}));
    std::uint8_t* rec = SlotData(slot);
    std::memset(rec, 0, static_cast<std::size_t>(info_.recordSize));
    std::vector<Bytes> blobs;
    std::size_t off = 0;
    std::int32_t autoInc = nextAutoInc_;
    for (std::size_t i = 0; i < info_.fields.size(); ++i) {
      const FieldDef& f = info_.fields[i];
      std::uint8_t* p = rec + off;
      off += static_cast<std::size_t>(f.StoredSize());
      const Variant& v = values[i];
      auto toTable = [&](const std::string& utf8) {
        try {
          return encoder_->Convert(utf8);
        } catch (const EConvertError& e) {
          throw EConvertError("Value does not fit field " + f.name + ": " + e.Message());
        }
      };
      try {
        if (f.kind == FieldKind::Alpha) {
          if (v.IsNull()) continue;
          const std::string bytes = toTable(v.ToString());
          if (bytes.size() > static_cast<std::size_t>(f.size))
            throw EConvertError(
                Format("Value does not fit field %s: %s bytes, the field holds %s",
                       {f.name, std::to_string(bytes.size()), std::to_string(f.size)}));
          std::memcpy(p, bytes.data(), bytes.size());
        } else if (IsBlobKind(f.kind)) {
          if (v.IsNull()) continue;
          Bytes data;
          if (f.kind == FieldKind::Memo) {
            const std::string bytes = toTable(v.ToString());
            data.assign(bytes.begin(), bytes.end());
          } else {
            data = v.ToBytes();
          }
          if (data.empty()) continue;
          const std::size_t leader = std::min(data.size(), static_cast<std::size_t>(f.size));
          std::memcpy(p, data.data(), leader);
          WriteBlobRef(p + f.size, BlobRef{0, static_cast<std::uint32_t>(data.size()), 0});
          if (data.size() > static_cast<std::size_t>(f.size)) {
            blobs.resize(info_.fields.size());
            blobs[i] = std::move(data);
          }
        } else if (f.kind == FieldKind::AutoInc && v.IsNull()) {
          if (!appending) throw EConvertError("Field " + f.name + " cannot be blanked");
          ++autoInc;
          PutSignedField(p, 4, autoInc);
        } else {
          EncodeScalar(f, v, p);
          if (f.kind == FieldKind::AutoInc) {
            const std::int64_t given = v.ToInt64();
            if (given > autoInc) autoInc = static_cast<std::int32_t>(given);
          }
        }
      } catch (const EConvertError& e) {
        throw EDatabaseError(PrintableText(path_.filename().string() + ": " + e.Message()));
      }
    }
    nextAutoInc_ = autoInc;
    if (!blobs.empty())
      slotBlobs_[slot] = std::move(blobs);
    else
      slotBlobs_.erase(slot);
  }

  std::vector<const Bytes*> SlotBlobPointers(std::size_t slot) {
    std::vector<const Bytes*> out;
    auto it = slotBlobs_.find(slot);
    if (it == slotBlobs_.end()) return out;
    out.resize(info_.fields.size(), nullptr);
    for (std::size_t i = 0; i < it->second.size(); ++i)
      if (!it->second[i].empty()) out[i] = &it->second[i];
    return out;
  }

  std::int32_t Fill(TableFileWriter& writer) {
    std::vector<std::size_t> pending;  // slots inserted by key (keyed) or at the end
    for (std::size_t slot : appended_)
      if (slot != kDeleted) pending.push_back(slot);
    if (info_.keyed) {
      for (const auto& [n, slot] : replaced_) pending.push_back(slot);
      std::stable_sort(pending.begin(), pending.end(),
                       [&](std::size_t a, std::size_t b) { return KeyOf(a) < KeyOf(b); });
    }
    std::size_t next = 0;
    const std::size_t ks = KeySize(info_);
    if (!clearAll_ && oldCount_ > 0) {
      RecordScanner scanner(path_, textCodePage_);
      while (const std::uint8_t* rec = scanner.NextRaw()) {
        const std::int64_t n = scanner.Position() - 1;
        if (deleted_.count(n)) continue;
        auto r = replaced_.find(n);
        if (r != replaced_.end() && !info_.keyed) {
          writer.Add(SlotData(r->second), SlotBlobPointers(r->second));
          continue;
        }
        if (r != replaced_.end()) continue;  // goes in again by its new key
        if (info_.keyed) {
          const std::string key(reinterpret_cast<const char*>(rec), ks);
          while (next < pending.size() && KeyOf(pending[next]) < key) {
            writer.Add(SlotData(pending[next]), SlotBlobPointers(pending[next]));
            ++next;
          }
        }
        CopyStored(writer, scanner, rec, n);
      }
    }
    for (; next < pending.size(); ++next)
      writer.Add(SlotData(pending[next]), SlotBlobPointers(pending[next]));
    return nextAutoInc_;
  }

  std::filesystem::path path_;
  std::pair<std::uint64_t, std::uint64_t> loadedFile_;  // File::Identity of what Load read
  std::optional<int> textCodePage_;
  TableInfo info_;
  std::string iconvName_;
  std::uint32_t encryptionKey_ = 0;
  std::unique_ptr<TextCodec> encoder_;
  std::int64_t oldCount_ = 0;
  std::int32_t nextAutoInc_ = 0;
  bool clearAll_ = false;
  std::unordered_set<std::int64_t> deleted_;
  std::unordered_map<std::int64_t, std::size_t> replaced_;
  std::vector<std::size_t> appended_;
  std::vector<std::uint8_t> store_;
  std::size_t slots_ = 0;
  std::unordered_map<std::size_t, std::vector<Bytes>> slotBlobs_;
  bool keysLoaded_ = false;
  std::unordered_set<std::string> liveKeys_;
  std::vector<std::string> oldKeys_;
  std::optional<Stream> stream_;
  std::vector<Bytes> oldBlobs_;
  std::vector<const Bytes*> oldPtrs_;
};

TableEditor::TableEditor(const std::filesystem::path& dbFile, std::optional<int> textCodePage)
    : impl_(std::make_unique<Impl>(dbFile, textCodePage)) {}
TableEditor::~TableEditor() = default;
const TableInfo& TableEditor::Info() const { return impl_->Info(); }
void TableEditor::Append(const std::vector<Variant>& values) { impl_->Append(values); }
void TableEditor::Update(std::int64_t n, const std::vector<Variant>& values) {
  impl_->Update(n, values);
}
void TableEditor::Delete(std::int64_t n) { impl_->Delete(n); }
void TableEditor::Clear() { impl_->Clear(); }
bool TableEditor::TryAppendStreamed(const std::vector<Variant>& values) {
  return impl_->TryAppendStreamed(values);
}
bool TableEditor::HasChanges() const { return impl_->HasChanges(); }
void TableEditor::Commit() { impl_->Commit(); }
void TableEditor::Rollback() { impl_->Rollback(); }

}  // namespace selvane::paradox
