#pragma once
// The exception classes every part of the library stands on.
//
// `Exception` plays the platform's base exception: it carries its message as
// UTF-16 (the library's text) and as UTF-8 for what(), and the class name that
// the workbench shows as "class name: message". `EDedoDivException` is the
// root of every failure the library raises for bad input: the general
// failures (conversion, range, stream, resource) derive from it too, so one
// catch of EDedoDivException holds whatever a malformed file can cause.
// Failures of platform/ (std:: exceptions) are turned into EDedoDivException
// where the library calls it (RaisePlatformError).

#include <exception>
#include <string>

namespace dedodiv {

using UString = std::u16string;

class Exception : public std::exception {
 public:
  explicit Exception(UString message);
  const char* what() const noexcept override { return FMessageUtf8.c_str(); }
  const UString& Message() const noexcept { return FMessage; }
  virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  UString FMessage;
  std::string FMessageUtf8;
};

#define DEDODIV_EXCEPTION_CLASS(Name, Base)                                  \
  class Name : public Base {                                                 \
   public:                                                                   \
    using Base::Base;                                                        \
    const char* ClassName() const noexcept override { return #Name; }        \
  };

// Root of the library's own exceptions.
DEDODIV_EXCEPTION_CLASS(EDedoDivException, Exception)

// The platform's general exception where the library raises it for bad
// input (an ISO date, Base64 text or encoding name that is none): shown as
// "Exception", like the platform's own, yet under the library's root.
class EGeneralException : public EDedoDivException {
 public:
  using EDedoDivException::EDedoDivException;
  const char* ClassName() const noexcept override { return "Exception"; }
};

// Text that is not a number, an integer or a date.
DEDODIV_EXCEPTION_CLASS(EConvertError, EDedoDivException)
// A value or index outside the range an operation accepts.
DEDODIV_EXCEPTION_CLASS(ERangeError, EDedoDivException)
// A container index outside its bounds ("Index out of bounds").
DEDODIV_EXCEPTION_CLASS(EArgumentOutOfRangeException, EDedoDivException)
// An integer result that does not fit its type.
DEDODIV_EXCEPTION_CLASS(EIntOverflow, EDedoDivException)
// Stream failures: a short read or a write the stream below refused.
DEDODIV_EXCEPTION_CLASS(EStreamError, EDedoDivException)
DEDODIV_EXCEPTION_CLASS(EReadError, EStreamError)
DEDODIV_EXCEPTION_CLASS(EWriteError, EStreamError)
// An embedded resource that does not exist.
DEDODIV_EXCEPTION_CLASS(EResNotFound, EDedoDivException)

#undef DEDODIV_EXCEPTION_CLASS

// Raises the failure of a platform routine as EDedoDivException with its text.
[[noreturn]] void RaisePlatformError(const std::exception& e);

}  // namespace dedodiv
