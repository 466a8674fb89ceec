#include "desktop/paradox/ParadoxReader.h"

#include <cstring>

#include "core/Exception.h"
#include "desktop/paradox/BlobFile.h"
#include "desktop/paradox/FieldCodec.h"
#include "desktop/paradox/ParadoxWriter.h"
#include "desktop/paradox/Scanner.h"
#include "desktop/paradox/TextCodec.h"

namespace selvane::paradox {

using namespace detail;

class TableReader::Impl {
 public:
  Impl(const std::filesystem::path& dbFile, ReadOptions options)
      : options_(options), scanner_((RecoverTable(dbFile), dbFile), options.codePage) {
    if (scanner_.Facts().textEncodingKnown)
      codec_.emplace(scanner_.Facts().iconvName, TextCodec::Direction::ToUtf8);
  }

  const TableInfo& Info() const { return scanner_.Info(); }
  const std::filesystem::path& Path() const { return scanner_.Path(); }
  std::int64_t Position() const { return scanner_.Position(); }
  void Rewind() { scanner_.Rewind(); }

  const RecordFaults& Faults() const { return faults_; }
  std::optional<paradox::CountDisagreement> Disagreement() const {
    const auto chain = scanner_.ChainCount();
    if (!chain || *chain == Info().recordCount) return std::nullopt;
    return paradox::CountDisagreement{Info().recordCount, *chain};
  }

  bool Skip() {
    faults_ = {};
    return scanner_.NextRaw() != nullptr;
  }

  bool Next(std::vector<Variant>& values) {
    faults_ = {};
    const std::uint8_t* rec = scanner_.NextRaw();
    if (!rec) return false;
    const auto& fields = Info().fields;
    values.resize(fields.size());
    std::size_t off = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const FieldDef& f = fields[i];
      const std::uint8_t* p = rec + off;
      off += static_cast<std::size_t>(f.StoredSize());
      if (f.kind == FieldKind::Alpha) {
        const void* nul = std::memchr(p, 0, static_cast<std::size_t>(f.size));
        const std::size_t len =
            nul ? static_cast<const std::uint8_t*>(nul) - p : static_cast<std::size_t>(f.size);
        values[i] = len == 0 ? Variant::Null() : Variant::FromString(Text(f, p, len));
      } else if (IsBlobKind(f.kind)) {
        values[i] = DecodeBlob(f, p);
      } else {
        try {
          values[i] = DecodeScalar(f, p);
        } catch (const EConvertError& e) {
          scanner_.Fail("record " + std::to_string(scanner_.Position()) + ", field " + f.name +
                        ": " + e.Message());
        }
      }
    }
    return true;
  }

 private:
  std::string Text(const FieldDef& f, const std::uint8_t* p, std::size_t n) {
    if (!codec_)
      scanner_.Fail("record " + std::to_string(scanner_.Position()) + ", field " + f.name + ": " +
                    UnknownCodePageFault(scanner_.Facts().textCodePage));
    bool replaced = false;
    std::string text =
        codec_->Convert(std::string_view(reinterpret_cast<const char*>(p), n), &replaced);
    if (replaced && faults_.undecodableValues++ == 0) faults_.firstUndecodableField = f.name;
    return text;
  }

  Variant DecodeBlob(const FieldDef& f, const std::uint8_t* p) {
    const BlobRef ref = ReadBlobRef(p + f.size);
    if (ref.length == 0) return Variant::Null();
    if (ref.length > static_cast<std::uint32_t>(f.size) && !options_.readBlobs) {
      ++faults_.blobsLeftNull;
      return Variant::Null();
    }
    Bytes data = scanner_.ReadBlob(
        f, p, "record " + std::to_string(scanner_.Position()) + ", field " + f.name);
    if (f.kind == FieldKind::Memo) return Variant::FromString(Text(f, data.data(), data.size()));
    return Variant::FromBytes(std::move(data));
  }

  ReadOptions options_;
  RecordScanner scanner_;
  std::optional<TextCodec> codec_;
  RecordFaults faults_;
};

TableReader::TableReader(const std::filesystem::path& dbFile, ReadOptions options)
    : impl_(std::make_unique<Impl>(dbFile, options)) {}
TableReader::~TableReader() = default;
const TableInfo& TableReader::Info() const { return impl_->Info(); }
const std::filesystem::path& TableReader::FileName() const { return impl_->Path(); }
bool TableReader::Next(std::vector<Variant>& values) { return impl_->Next(values); }
void TableReader::Rewind() { impl_->Rewind(); }
std::int64_t TableReader::Position() const { return impl_->Position(); }
bool TableReader::Skip() { return impl_->Skip(); }
const RecordFaults& TableReader::LastRecordFaults() const { return impl_->Faults(); }
std::optional<CountDisagreement> TableReader::HeaderCountDisagreement() const {
  return impl_->Disagreement();
}

TableInfo ReadTableInfo(const std::filesystem::path& dbFile, std::optional<int> codePage) {
  RecoverTable(dbFile);
  File file(dbFile, File::Mode::Read);
  return ReadHeader(file, codePage).info;
}

std::string CodePageName(int codePage) { return IconvName(codePage); }

}  // namespace selvane::paradox
