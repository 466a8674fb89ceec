#pragma once

#include <firebird/Interface.h>

#include <string>
#include <utility>

// Thin RAII layer over the Firebird 3 client interfaces. Every failure becomes an
// EDatabaseError carrying the engine's own text.
namespace selvane::firebird {

Firebird::IMaster* Master();
Firebird::IUtil* Util();

// Stops the embedded engine and its threads, once, when it was ever started; the session
// does it as the program ends, after its last database closed. Threads left running into
// the process's exit race with whatever runs then (a leak checker stopping every thread).
void ShutdownEngine();

// A status vector for one call sequence; Check() throws when the last call failed.
class Status {
 public:
  Status();
  ~Status();
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;

  Firebird::CheckStatusWrapper* operator&() { return &wrapper_; }
  bool Failed() const;
  std::string Message() const;
  // Throws EDatabaseError with the engine's message when the last call failed.
  void Check();

 private:
  Firebird::IStatus* status_;
  Firebird::CheckStatusWrapper wrapper_;
};

// Owns one reference to a reference-counted interface and releases it when dropped.
template <class T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* p) : p_(p) {}
  ~Ref() { reset(); }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Gives up ownership without releasing: for calls that release the object on success.
  T* release() { return std::exchange(p_, nullptr); }
  void reset() {
    if (p_) std::exchange(p_, nullptr)->release();
  }

 private:
  T* p_ = nullptr;
};

}  // namespace selvane::firebird
