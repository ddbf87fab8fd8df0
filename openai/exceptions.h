#pragma once
// Exceptions of the OpenAI REST client. Every one carries its message (UTF-8)
// and its class name, because the workbench shows "class name: message".

#include <exception>
#include <string>

namespace openai {

// Root of the client's exceptions.
class EOpenApiException : public std::exception {
 public:
  explicit EOpenApiException(std::string Message) : FMessage(std::move(Message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }
  const std::string& Message() const noexcept { return FMessage; }
  virtual const char* ClassName() const noexcept { return "EOpenApiException"; }

 private:
  std::string FMessage;
};

#define OPENAI_DECLARE_EXCEPTION(Name, Base)                             \
  class Name : public Base {                                             \
   public:                                                               \
    using Base::Base;                                                    \
    const char* ClassName() const noexcept override { return #Name; }    \
  };

// A bad argument, such as a missing base URL or a header holding a line break.
OPENAI_DECLARE_EXCEPTION(EArgumentException, EOpenApiException)
// An index outside a JSON array.
OPENAI_DECLARE_EXCEPTION(EArgumentOutOfRangeException, EArgumentException)
// Text that does not convert: a number that is not an integer of the target
// width, a date that does not parse, a character outside the Base64 alphabet.
OPENAI_DECLARE_EXCEPTION(EConvertError, EOpenApiException)
// The HTTP exchange itself failed: malformed URL, name resolution, connection,
// TLS, time-out, or a reply too large to hold.
OPENAI_DECLARE_EXCEPTION(EHttpClientException, EOpenApiException)
// The server did not answer within the time limits of the exchange.
OPENAI_DECLARE_EXCEPTION(EHttpTimeoutException, EHttpClientException)

#undef OPENAI_DECLARE_EXCEPTION

}  // namespace openai
