#pragma once
// The library's exceptions that carry a message code: core failures
// (`TZozErr`) and file-format failures (`TXlsErr`).

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/message_codes.h"

namespace dedodiv {

class EDedoDivCoreException : public EDedoDivException {
 public:
  // Without a code the failure counts as an internal error.
  explicit EDedoDivCoreException(UString message);
  EDedoDivCoreException(UString message, TZozErr code);
  TZozErr ErrorCode() const noexcept { return FErrorCode; }
  const char* ClassName() const noexcept override { return "EDedoDivCoreException"; }

 private:
  void InitState(TZozErr code) { FErrorCode = code; }
  TZozErr FErrorCode = TZozErr::ErrInternal;
};

class EDedoDivZizAduzuviException : public EDedoDivException {
 public:
  EDedoDivZizAduzuviException(UString message, TXlsErr code);
  TXlsErr ErrorCode() const noexcept { return FErrorCode; }
  const char* ClassName() const noexcept override { return "EDedoDivZizAduzuviException"; }

 private:
  void InitState(TXlsErr code) { FErrorCode = code; }
  TXlsErr FErrorCode = TXlsErr::ErrInternal;
};

// Caught by type in formula evaluation; nothing in the library raises it.
class ETokenException : public EDedoDivZizAduzuviException {
 public:
  using EDedoDivZizAduzuviException::EDedoDivZizAduzuviException;
  int32_t Token() const noexcept { return FToken; }
  const char* ClassName() const noexcept override { return "ETokenException"; }

 private:
  int32_t FToken = 0;
};

}  // namespace dedodiv
