#pragma once
// The general exception classes of the platform layer: a base exception with
// a UTF-16 message and a class name, and the few kinds the library's helpers
// raise for bad indexes, ranges and arithmetic.

#include <exception>
#include <string>

namespace platform {

class Exception : public std::exception {
 public:
  explicit Exception(std::u16string message);
  const char* what() const noexcept override { return FMessageUtf8.c_str(); }
  const std::u16string& Message() const noexcept { return FMessage; }
  virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  std::u16string FMessage;
  std::string FMessageUtf8;
};

// An index or argument outside the range an operation accepts.
class EArgumentOutOfRangeException : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EArgumentOutOfRangeException"; }
};

// A field or range that does not lie inside its buffer or string.
class ERangeError : public Exception {
 public:
  ERangeError() : Exception(u"Range check error") {}
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "ERangeError"; }
};

// A count or capacity that would pass the 32-bit integer range.
class EIntOverflow : public Exception {
 public:
  EIntOverflow() : Exception(u"Integer overflow") {}
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EIntOverflow"; }
};

}  // namespace platform
