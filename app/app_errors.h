#pragma once
// Failures raised by the workbench itself, and the class name shown with a
// failure in the output area ("class name: message").

#include <exception>
#include <stdexcept>
#include <string>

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

// A JSON value was not of the kind the reader needs.
class EJsonTypeError : public EWorkbenchError {
 public:
  using EWorkbenchError::EWorkbenchError;
  const char* ClassName() const noexcept override { return "EJsonTypeError"; }
};

// The class name of any failure, for "class name: message" lines.
std::string ExceptionClassName(const std::exception& e);
