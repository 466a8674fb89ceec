#pragma once

#include <sql.h>
#include <sqlext.h>

#include <forward_list>
#include <functional>
#include <memory>

#include "core/Component.h"

namespace selvane {

class THbase;

// Notification with the handle object as sender.
using THandleNotify = std::function<void(THbase& sender)>;

// Tells an exception that outlives its handle object whether the object is still there, and
// whether its destruction has begun (its derived parts may already be gone).
struct THandleLife {
  THbase* object = nullptr;
  bool destroying = false;
};

// Base of the environment, connection and statement objects: one ODBC handle, allocated on
// first use (Init) and freed again with everything under it (Terminate).
class THbase : public TComponent {
 public:
  THbase();
  ~THbase() override;

  // Allocates the handle unless it is; true when it is allocated afterwards. The base version
  // only calls the after-init hook; subclasses call it once their handle exists.
  virtual bool Init();
  // Frees the handle and everything under it; true when it is free afterwards. The base
  // version only calls the before-terminate hook; subclasses call it first.
  virtual bool Terminate();

  // SQL_HANDLE_ENV, SQL_HANDLE_DBC or SQL_HANDLE_STMT.
  virtual SQLSMALLINT HandleType() const = 0;
  // The current handle; SQL_NULL_HANDLE while unallocated.
  virtual SQLHANDLE Handle() const = 0;
  // The object whose handle this one was allocated under (the connection of a statement, the
  // environment of a connection); nullptr for the environment or when unset.
  virtual THbase* ParentHandle() const = 0;

  bool Allocated() const { return Handle() != SQL_NULL_HANDLE; }
  SQLRETURN RetCode() const { return ret_code_; }
  void SetRetCode(SQLRETURN code) { ret_code_ = code; }

  // Stores the code as the last return code and raises EODBC through the environment's error
  // object when the code is not a success (unless errors are suppressed). Returns the code.
  SQLRETURN Check(SQLRETURN code);

  const THandleNotify& AfterInit() const { return after_init_; }
  void SetAfterInit(THandleNotify hook) { after_init_ = std::move(hook); }
  const THandleNotify& BeforeTerminate() const { return before_terminate_; }
  void SetBeforeTerminate(THandleNotify hook) { before_terminate_ = std::move(hook); }

  bool Destroying() const { return life_->destroying; }
  std::weak_ptr<THandleLife> Life() const { return life_; }

  // Called by the error object just before it raises an EODBC for a call of this object.
  virtual void BeforeRaise() {}

 protected:
  // Every concrete destructor calls this first, so that an exception raised for this object
  // and still alive knows not to touch the parts already unwound.
  void BeginDestruction() { life_->destroying = true; }

 private:
  SQLRETURN ret_code_ = SQL_SUCCESS;
  THandleNotify after_init_;
  THandleNotify before_terminate_;
  std::shared_ptr<THandleLife> life_;
};

// The live children of a handle object, newest first. Holds references only.
class TChildren {
 public:
  TChildren() = default;
  TChildren(const TChildren&) = delete;
  TChildren& operator=(const TChildren&) = delete;

  void Add(THbase& child) { items_.push_front(&child); }
  // Unlinks the first entry of `child`; nothing happens when it is absent.
  void Remove(THbase& child);
  void Clear() { items_.clear(); }
  // Terminates the newest child until none is left; every child's Terminate removes it.
  void TerminateAll();

  bool Empty() const { return items_.empty(); }
  bool Contains(const THbase& child) const;
  int Count() const;
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::forward_list<THbase*> items_;
};

}  // namespace selvane
