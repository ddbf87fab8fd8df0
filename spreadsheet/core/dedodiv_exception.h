#pragma once
// The exception classes every part of the library stands on.
//
// `Exception` plays the platform's base exception: it carries its message as
// UTF-16 (the library's text) and as UTF-8 for what(), and the class name that
// the workbench shows as "class name: message". `EDedoDivException` is the
// root of the library's own failures; the other classes here are the general
// platform failures (conversion, range, stream, resource) that the library
// raises where a platform routine would.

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

// Text that is not a number, an integer or a date.
DEDODIV_EXCEPTION_CLASS(EConvertError, Exception)
// A value or index outside the range an operation accepts.
DEDODIV_EXCEPTION_CLASS(ERangeError, Exception)
// A container index outside its bounds ("Index out of bounds").
DEDODIV_EXCEPTION_CLASS(EArgumentOutOfRangeException, Exception)
// An integer result that does not fit its type.
DEDODIV_EXCEPTION_CLASS(EIntOverflow, Exception)
// Stream failures: a short read or a write the stream below refused.
DEDODIV_EXCEPTION_CLASS(EStreamError, Exception)
DEDODIV_EXCEPTION_CLASS(EReadError, EStreamError)
DEDODIV_EXCEPTION_CLASS(EWriteError, EStreamError)
// An embedded resource that does not exist.
DEDODIV_EXCEPTION_CLASS(EResNotFound, Exception)

#undef DEDODIV_EXCEPTION_CLASS

}  // namespace dedodiv
