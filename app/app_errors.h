#pragma once
// Failures raised by the workbench itself. Each names its class; what the
// teacher reads of a failure is its message alone.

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
// reply's Retry-After header is kept for the caller that tries again, and
// the "code" and "message" of its JSON error object (empty when it had none)
// for the caller that tells the teacher why.
class EHttpStatusError : public EWorkbenchError {
 public:
  EHttpStatusError(const std::string& message, int32_t status, std::string retryAfter, std::string serverCode = {},
                   std::string serverMessage = {})
      : EWorkbenchError(message),
        FStatus(status),
        FRetryAfter(std::move(retryAfter)),
        FServerCode(std::move(serverCode)),
        FServerMessage(std::move(serverMessage)) {}
  const char* ClassName() const noexcept override { return "EHttpStatusError"; }
  int32_t Status() const noexcept { return FStatus; }
  const std::string& RetryAfter() const noexcept { return FRetryAfter; }
  const std::string& ServerCode() const noexcept { return FServerCode; }
  const std::string& ServerMessage() const noexcept { return FServerMessage; }

 private:
  int32_t FStatus;
  std::string FRetryAfter;
  std::string FServerCode;
  std::string FServerMessage;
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
