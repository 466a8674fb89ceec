#pragma once

#include <stdexcept>
#include <string>

namespace selvane {

// Base of every failure the program raises on purpose; the message is what the operator sees.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// Failures of data sets, fields and the desktop database engine.
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

// A value that cannot be converted to the form asked for.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// Fills "%s" placeholders in order, the way the program's fixed messages are written.
std::string Format(const std::string& pattern, std::initializer_list<std::string> args);

}  // namespace selvane
