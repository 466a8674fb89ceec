#pragma once

#include <string>

#include "desktop/firebird/Client.h"

namespace selvane::firebird {

struct ConnectParams {
  // A file path opens the database in this process (embedded); "host:path" reaches a server.
  std::string database;
  std::string user;
  std::string password;
};

// One attachment to a database. Text always travels as UTF-8, whatever the character set
// the database stores.
class Attachment {
 public:
  static Attachment Attach(const ConnectParams& params);
  struct CreateOptions {
    std::string charset = "UTF8";  // the database's default character set
    // Pages reach the disk before a commit returns. Off only for scratch databases.
    bool forcedWrites = true;
  };
  // Makes a new database (dialect 3) and attaches.
  static Attachment Create(const ConnectParams& params, const CreateOptions& options);
  static Attachment Create(const ConnectParams& params) { return Create(params, {}); }

  Attachment() = default;
  ~Attachment();
  Attachment(Attachment&&) noexcept = default;
  Attachment& operator=(Attachment&&) noexcept;

  bool Active() const { return static_cast<bool>(att_); }
  // Detaches; the attachment is gone afterwards even when the engine reports a failure.
  void Detach();
  Firebird::IAttachment* get() const { return att_.get(); }

 private:
  explicit Attachment(Firebird::IAttachment* att) : att_(att) {}
  Ref<Firebird::IAttachment> att_;
};

enum class TxMode {
  ReadWrite,  // read committed, writes allowed
  ReadOnly,   // read committed, for cursors that only read
  Snapshot,   // repeatable read: the database as it stood when the transaction started
};

// A transaction that waits at most a few seconds for a lock another one holds, then fails
// with the engine's lock conflict message. Rolled back when dropped while active.
class Transaction {
 public:
  Transaction() = default;
  Transaction(Attachment& attachment, TxMode mode);
  ~Transaction();
  Transaction(Transaction&&) noexcept = default;
  Transaction& operator=(Transaction&&) noexcept;

  bool Active() const { return static_cast<bool>(tra_); }
  void Commit();
  void Rollback();
  Firebird::ITransaction* get() const { return tra_.get(); }

 private:
  Ref<Firebird::ITransaction> tra_;
};

}  // namespace selvane::firebird
