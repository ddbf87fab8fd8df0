#pragma once
// Errors raised by the record layer and the format records. The codes and
// texts are those of the library's message tables; until the shared message
// module is available these raisers build the messages themselves, so the
// callers already name the codes they will keep.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv::record_errors {

// Codes of the binary-record table (TXlsErr) that these records raise.
enum class XlsErr : int32_t {
  ErrInternal = 0,
  ErrTooManyEntries = 1,
  ErrExcelInvalid = 4,
  ErrReadingRecord = 14,
  ErrInvalidStringRecord = 15,
  ErrXlsIndexOutBounds = 31,
  ErrTooManyXFDefs = 74,
  ErrInvalidFormatStringLength = 81,
  ErrInvalidFormatId = 82,
  ErrNullGradient = 86,
};

// Codes of the core table (TZozErr) that these records raise.
enum class ZozErr : int32_t {
  ErrInternal = 0,
  ErrInvalidEmptyName = 157,
  ErrNameTooLong = 158,
  ErrStyleDoesntExists = 159,
  ErrStyleAlreadyExists = 160,
  ErrCantRenameBuiltInStyle = 161,
  ErrCantDeleteBuiltInStyle = 162,
  ErrFontInvalid = 217,
};

class EXlsRecordException : public EDedoDivException {
 public:
  EXlsRecordException(UString message, XlsErr code)
      : EDedoDivException(std::move(message)), FErrorCode(code) {}
  XlsErr ErrorCode() const noexcept { return FErrorCode; }
  const char* ClassName() const noexcept override { return "EDedoDivZizAduzuviException"; }

 private:
  XlsErr FErrorCode;
};

class ECoreRecordException : public EDedoDivException {
 public:
  ECoreRecordException(UString message, ZozErr code)
      : EDedoDivException(std::move(message)), FErrorCode(code) {}
  ZozErr ErrorCode() const noexcept { return FErrorCode; }
  const char* ClassName() const noexcept override { return "EDedoDivCoreException"; }

 private:
  ZozErr FErrorCode;
};

// The platform's range error: a read or index outside the bytes or items.
class ERangeError : public EDedoDivException {
 public:
  explicit ERangeError(UString message) : EDedoDivException(std::move(message)) {}
  const char* ClassName() const noexcept override { return "ERangeError"; }
};

[[noreturn]] void Throw(XlsErr code, std::initializer_list<UString> args = {});
[[noreturn]] void Throw(ZozErr code, std::initializer_list<UString> args = {});
[[noreturn]] void ThrowRange();

UString IntText(int64_t value);

}  // namespace dedodiv::record_errors
