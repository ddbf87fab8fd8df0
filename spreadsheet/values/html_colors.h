#pragma once
// HTML colour texts (the 16 HTML colour names, "#rgb" and "#rrggbb") to
// colours and back, and the "&K" colour codes of page headers and footers.
// Names are matched exactly (after lowering), never by a hash of the text.

#include <cstdint>
#include <string>
#include <string_view>

#include "spreadsheet/values/ui_color.h"
#include "spreadsheet/values/excel_color.h"

namespace dedodiv {

class TStyleWorkbook;
using UString = std::u16string;

class THtmlColors {
 public:
  // The colour of an HTML colour text; TUIColor::Empty() when the text is
  // empty, no colour name, or holds a non-hexadecimal character after "#".
  static TUIColor GetColor(std::u16string_view value);
  // The colour's name when it equals one of the 16 named colours exactly,
  // else "#" and six lowercase hexadecimal digits (alpha is not written).
  static UString GetColor(TUIColor value);

  // Reads the six-character colour code of a header or footer text. On entry
  // `position` is the index of the "K" after "&"; on return the index after
  // the code, or the length of the text. A code too short, or one whose
  // characters are not the numbers they must be, gives the automatic colour
  // (the text around it still converts).
  static TExcelColor ReadHeaderColor(std::u16string_view text, int32_t& position);
  // "#" and six uppercase hexadecimal digits of the colour resolved through
  // the workbook's palette and theme.
  static UString WriteHeaderColor(const TStyleWorkbook* xls, const TExcelColor& color);
};

}  // namespace dedodiv
