// Character test of defined names.
#include "spreadsheet/values/named_range.h"

namespace dedodiv {

bool TXlsNamedRange::InvalidUnicodeChar(char16_t c) {
  if (c <= 45 || c == u'/' || (c >= 58 && c <= 62)) return true;
  switch (c) {
    case u'@': case u'[': case u']': case u'{': case u'}': case u'~': case 0x00A0:
      return true;
    default:
      break;
  }
  if (c >= 127 && c <= 191) {
    const bool allowed = c == 161 || c == 164 || c == 167 || c == 168 || c == 170 || (c >= 175 && c <= 186) ||
                         (c >= 188 && c <= 191);
    return !allowed;
  }
  return false;
}

}  // namespace dedodiv
