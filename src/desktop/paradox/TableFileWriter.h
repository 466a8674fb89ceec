#pragma once

// Writes a whole table (.DB, its .MB and for keyed tables its .PX) from records given in
// the order they are to be stored.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Variant.h"
#include "desktop/paradox/BlobFile.h"
#include "desktop/paradox/File.h"
#include "desktop/paradox/ParadoxTypes.h"

namespace selvane::paradox::detail {

class TableFileWriter {
 public:
  // info: fields, key, block size, version, code page, names; counts are filled in here.
  // mbFile is needed when the table has blob fields, pxFile when it is keyed. A non-zero
  // encryptionKey scrambles the data blocks and the blob file with it (the index stays
  // plain, as engines commonly leave it).
  TableFileWriter(const TableInfo& info, const std::filesystem::path& dbFile,
                  const std::optional<std::filesystem::path>& mbFile,
                  const std::optional<std::filesystem::path>& pxFile,
                  std::uint32_t encryptionKey = 0);

  // Adds one record (recordSize bytes). blobs[i] is the whole value of the i-th field when it
  // must go to the .MB file (longer than its leader), else null; the record's pointer to it
  // is filled in here.
  void Add(const std::uint8_t* record, const std::vector<const Bytes*>& blobs);
  // Writes the header (and the index) and closes the files, flushed to the disk.
  void Finish(std::int32_t nextAutoInc);

  std::int64_t RecordCount() const { return count_; }

 private:
  struct BlockKey {
    std::string key;
    std::uint16_t block;
    std::int64_t records;
  };
  void FlushBlock(bool last);
  void WriteIndex();

  TableInfo info_;
  std::uint32_t key_ = 0;
  File db_;
  std::optional<BlobWriter> mb_;
  std::optional<std::filesystem::path> pxPath_;
  std::vector<std::uint8_t> block_;
  std::vector<std::uint8_t> record_;
  int perBlock_ = 0;
  int inBlock_ = 0;
  std::uint16_t blocks_ = 0;
  std::int64_t count_ = 0;
  std::size_t keySize_ = 0;
  std::vector<BlockKey> blockKeys_;
};

// Bytes of the primary key at the start of a record.
std::size_t KeySize(const TableInfo& info);

}  // namespace selvane::paradox::detail
