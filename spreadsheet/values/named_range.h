#pragma once
// Defined names of a workbook. Only the character test that other names
// (allow-edit range titles) share is here so far.

namespace dedodiv {

struct TXlsNamedRange {
  // True for a character a defined name may not hold: codes 0 to 45, '/',
  // 58 to 62, '@', brackets and braces, '~', the no-break space, and most of
  // 127 to 191. Digits, letters, '.' and '?' are allowed.
  static bool InvalidUnicodeChar(char16_t c);
};

}  // namespace dedodiv
