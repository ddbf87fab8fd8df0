#pragma once
// Failures raised by the workbench itself, and the class name shown with a
// failure in the output area ("class name: message").

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

class EWorkbenchError : public std::runtime_error {
 public:
  explicit EWorkbenchError(const std::string& message) : std::runtime_error(message) {}
  virtual const char* ClassName() const noexcept { return "EWorkbenchError"; }
};

// A file could not be read or written.
class EFileError : public EWorkbenchError {
 public:
  using EWorkbenchError::EWorkbenchError;
  const char* ClassName() const noexcept override { return "EFileError"; }
};

// The HTTP client could not complete a request (connection, time-out, TLS).
class EHttpClientError : public EWorkbenchError {
 public:
  using EWorkbenchError::EWorkbenchError;
  const char* ClassName() const noexcept override { return "EHttpClientError"; }
};

// The server did not answer in time.
class EHttpTimeoutError : public EHttpClientError {
 public:
  using EHttpClientError::EHttpClientError;
  const char* ClassName() const noexcept override { return "EHttpTimeoutError"; }
};

// The server answered a request with a status other than success; the
// reply's Retry-After header is kept for the caller that tries again.
class EHttpStatusError : public EWorkbenchError {
 public:
  EHttpStatusError(const std::string& message, int32_t status, std::string retryAfter)
      : EWorkbenchError(message), FStatus(status), FRetryAfter(std::move(retryAfter)) {}
  const char* ClassName() const noexcept override { return "EHttpStatusError"; }
  int32_t Status() const noexcept { return FStatus; }
  const std::string& RetryAfter() const noexcept { return FRetryAfter; }

 private:
  int32_t FStatus;
  std::string FRetryAfter;
};

// A reply arrived but could not be read (not JSON).
class EReplyFormatError : public EWorkbenchError {
 public:
  using EWorkbenchError::EWorkbenchError;
  const char* ClassName() const noexcept override { return "EReplyFormatError"; }
};

// A JSON value was not of the kind the reader needs.
class EJsonTypeError : public EWorkbenchError {
 public:
  using EWorkbenchError::EWorkbenchError;
  const char* ClassName() const noexcept override { return "EJsonTypeError"; }
};

// The class name of any failure, for "class name: message" lines.
std::string ExceptionClassName(const std::exception& e);
