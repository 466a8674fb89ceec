#include "desktop/firebird/Connection.h"

#include <ibase.h>

#include <cstdint>
#include <vector>

namespace selvane::firebird {
namespace {

constexpr std::uint32_t kLockTimeoutSeconds = 10;

// Builds a database parameter block; the builder is disposed whatever happens.
class DpbBuilder {
 public:
  DpbBuilder() {
    builder_ = Util()->getXpbBuilder(&status_, Firebird::IXpbBuilder::DPB, nullptr, 0);
    status_.Check();
  }
  ~DpbBuilder() { builder_->dispose(); }
  DpbBuilder(const DpbBuilder&) = delete;
  DpbBuilder& operator=(const DpbBuilder&) = delete;

  void String(unsigned char tag, const std::string& value) {
    builder_->insertString(&status_, tag, value.c_str());
    status_.Check();
  }
  void Int(unsigned char tag, int value) {
    builder_->insertInt(&status_, tag, value);
    status_.Check();
  }
  std::vector<unsigned char> Bytes() {
    const unsigned length = builder_->getBufferLength(&status_);
    status_.Check();
    const unsigned char* data = builder_->getBuffer(&status_);
    status_.Check();
    return {data, data + length};
  }

 private:
  Status status_;
  Firebird::IXpbBuilder* builder_ = nullptr;
};

std::vector<unsigned char> ConnectBlock(const ConnectParams& params) {
  DpbBuilder dpb;
  if (!params.user.empty()) dpb.String(isc_dpb_user_name, params.user);
  if (!params.password.empty()) dpb.String(isc_dpb_password, params.password);
  dpb.String(isc_dpb_lc_ctype, "UTF8");
  return dpb.Bytes();
}

}  // namespace

Attachment Attachment::Attach(const ConnectParams& params) {
  const auto dpb = ConnectBlock(params);
  Status status;
  Ref<Firebird::IProvider> provider(Master()->getDispatcher());
  auto* att = provider->attachDatabase(&status, params.database.c_str(),
                                       static_cast<unsigned>(dpb.size()), dpb.data());
  status.Check();
  return Attachment(att);
}

Attachment Attachment::Create(const ConnectParams& params, const CreateOptions& options) {
  std::vector<unsigned char> dpb;
  {
    DpbBuilder builder;
    if (!params.user.empty()) builder.String(isc_dpb_user_name, params.user);
    if (!params.password.empty()) builder.String(isc_dpb_password, params.password);
    builder.String(isc_dpb_lc_ctype, "UTF8");
    builder.String(isc_dpb_set_db_charset, options.charset);
    builder.Int(isc_dpb_sql_dialect, 3);
    builder.Int(isc_dpb_force_write, options.forcedWrites ? 1 : 0);
    dpb = builder.Bytes();
  }
  Status status;
  Ref<Firebird::IProvider> provider(Master()->getDispatcher());
  auto* att = provider->createDatabase(&status, params.database.c_str(),
                                       static_cast<unsigned>(dpb.size()), dpb.data());
  status.Check();
  return Attachment(att);
}

Attachment::~Attachment() {
  if (att_) {
    Status status;
    att_->detach(&status);
    if (!status.Failed()) att_.release();  // detach released it
  }
}

Attachment& Attachment::operator=(Attachment&& other) noexcept {
  if (this != &other) {
    Attachment dropped(std::move(*this));
    att_ = std::move(other.att_);
  }
  return *this;
}

void Attachment::Detach() {
  if (!att_) return;
  Status status;
  att_->detach(&status);
  if (status.Failed()) {
    att_.reset();
    status.Check();
  }
  att_.release();
}

Transaction::Transaction(Attachment& attachment, TxMode mode) {
  std::vector<unsigned char> tpb = {isc_tpb_version3};
  tpb.push_back(mode == TxMode::ReadOnly ? isc_tpb_read : isc_tpb_write);
  if (mode == TxMode::Snapshot) {
    tpb.push_back(isc_tpb_concurrency);
  } else {
    tpb.push_back(isc_tpb_read_committed);
    tpb.push_back(isc_tpb_rec_version);
  }
  // Waiting a little rides out short locks such as the engine's own clean-up of old record
  // versions (which would otherwise make a DROP TABLE after an UPDATE fail at once); a
  // lock still held after the timeout fails the statement instead of hanging the window.
  tpb.push_back(isc_tpb_wait);
  tpb.push_back(isc_tpb_lock_timeout);
  tpb.push_back(sizeof(kLockTimeoutSeconds));
  for (std::size_t i = 0; i < sizeof(kLockTimeoutSeconds); ++i)
    tpb.push_back(static_cast<unsigned char>(kLockTimeoutSeconds >> (8 * i)));
  Status status;
  tra_ = Ref<Firebird::ITransaction>(
      attachment.get()->startTransaction(&status, static_cast<unsigned>(tpb.size()), tpb.data()));
  status.Check();
}

Transaction::~Transaction() {
  if (tra_) {
    Status status;
    tra_->rollback(&status);
    if (!status.Failed()) tra_.release();
  }
}

Transaction& Transaction::operator=(Transaction&& other) noexcept {
  if (this != &other) {
    Transaction dropped(std::move(*this));
    tra_ = std::move(other.tra_);
  }
  return *this;
}

void Transaction::Commit() {
  if (!tra_) return;
  Status status;
  tra_->commit(&status);
  status.Check();  // a failed commit leaves the transaction open for a rollback
  tra_.release();
}

void Transaction::Rollback() {
  if (!tra_) return;
  Status status;
  tra_->rollback(&status);
  if (status.Failed()) {
    tra_.reset();
    status.Check();
  }
  tra_.release();
}

}  // namespace selvane::firebird
