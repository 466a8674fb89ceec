#pragma once

// Walks the data block chain of a table and hands out raw records, one block in memory.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Variant.h"
#include "desktop/paradox/BlobFile.h"
#include "desktop/paradox/File.h"
#include "desktop/paradox/Header.h"

namespace selvane::paradox::detail {

class RecordScanner {
 public:
  RecordScanner(const std::filesystem::path& dbFile, std::optional<int> codePage);

  const HeaderFacts& Facts() const { return facts_; }
  const TableInfo& Info() const { return facts_.info; }
  const std::filesystem::path& Path() const { return path_; }
  const std::string& FileName() const { return file_.Name(); }

  // The next record's bytes (recordSize long, valid until the next call); nullptr at the end.
  // Throws EDatabaseError on a broken block chain. The records are those the blocks hold,
  // whatever count the header states.
  const std::uint8_t* NextRaw();
  // Records the block chain holds, once NextRaw reached its end.
  std::optional<std::int64_t> ChainCount() const { return chainCount_; }
  void Rewind();
  // Records handed out so far.
  std::int64_t Position() const { return position_; }

  // The whole value of a blob field (leader plus the .MB part); empty for a blank field.
  // `leaderAndRef` points at the field in a record.
  Bytes ReadBlob(const FieldDef& field, const std::uint8_t* leaderAndRef, const std::string& where);

  [[noreturn]] void Fail(const std::string& fault) const;

 private:
  void LoadBlock(std::uint16_t number);

  std::filesystem::path path_;
  File file_;
  HeaderFacts facts_;
  std::optional<BlobReader> blobs_;
  std::vector<std::uint8_t> block_;
  std::vector<bool> visited_;
  std::uint64_t blocksInFile_ = 0;
  std::uint16_t current_ = 0;
  int recordsInBlock_ = 0;
  int recordInBlock_ = 0;
  std::int64_t position_ = 0;
  bool finished_ = false;
  std::optional<std::int64_t> chainCount_;
};

// Reads the header of an open table file.
HeaderFacts ReadHeader(File& file, std::optional<int> codePage);

}  // namespace selvane::paradox::detail
