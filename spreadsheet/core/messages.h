#pragma once
// Message tables of the library: each code yields its text, filled with
// values through `StringFormat` when values are given, and the raising
// helpers that turn a code into the matching exception.

#include <cstdint>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/message_codes.h"
#include "spreadsheet/core/string_format.h"

namespace dedodiv {

// A string resource: the text a code is mapped to.
struct TResStringRec {
  const char16_t* Text;
};

// Loads the text of a string resource under the process-wide resource lock.
// A missing text gives the empty string.
UString LoadResStringTS(const TResStringRec& res);

class TZozMessages {
 public:
  // The text of the code; with values it is formatted, without them returned
  // as it stands (placeholders and doubled braces included).
  static UString GetString(TZozErr code, const FmtArgs& args = {});
  static UString GetString(TZozMessage code);
  static UString GetString(TCondFmtError code);
  // Raises EDedoDivCoreException with the message and the code.
  [[noreturn]] static void ThrowException(TZozErr code, const FmtArgs& args = {});
  // Raises a plain EDedoDivException with the code's text; the code is not kept.
  [[noreturn]] static void ThrowException(TCondFmtError code);
};

class XlsMessages {
 public:
  static UString GetString(TXlsErr code, const FmtArgs& args = {});
  // Raises EDedoDivZizAduzuviException with the message and the code.
  [[noreturn]] static void ThrowException(TXlsErr code, const FmtArgs& args = {});
};

// Worksheet error values are passed by their numeric code (0 #NULL! ... 50
// #FIELD!); 255 means "no error".
constexpr int32_t NoFormulaError = 255;

// True exactly for the numeric codes of the worksheet error values.
bool IsValidFormulaErrorCode(int32_t code);

enum class TZozFormulaErrorValue : uint8_t;  // core_enums.h

class TFormulaMessages {
 public:
  // Text and first character of a formula token; a value outside the
  // enumeration raises ERangeError.
  static const UString& TokenString(TFormulaToken token);
  static char16_t TokenChar(TFormulaToken token);
  // "#N/A" outside 0..50; the empty text for a number that is no error value.
  static UString ErrString(int32_t errorCode);
  // Case-sensitive reverse lookup; `errorCode` is 255 when the text is no
  // error text.
  static bool StringToErrCode(const UString& text, int32_t& errorCode);
  // The code of an error text; otherwise #N/A, or ErrInvalidErrorCode raised
  // when `raiseOnError` is set.
  static int32_t StringToErrCode(const UString& text, bool raiseOnError);
  // The same over the error values themselves; `error` holds 255 (no error
  // value) when the text is no error text.
  static UString ErrString(TZozFormulaErrorValue error) { return ErrString(static_cast<int32_t>(error)); }
  static bool StringToErrCode(const UString& text, TZozFormulaErrorValue& error);
  // A number as formula text (invariant culture).
  static UString FloatToString(double value);
};

}  // namespace dedodiv
