#pragma once
// The Unicode bidirectional class of every code point up to U+F0000 in one
// table built once (a byte per code point, about 1 MB, from 990 runs), and
// the reading order of a text whose format leaves it to the text: the first
// decisive UTF-16 code unit decides. This is not the full bidirectional
// algorithm: nothing is reordered, and a code unit is looked up as it is (a
// surrogate is L), as the layout code that uses it expects.

#include <cstdint>
#include <string_view>

#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

// Bidi_Class abbreviations of Unicode Standard Annex #9; the numbering is
// fixed because the reading-order rule tests ranges of it.
enum class TBidiClass : int8_t {
  L = 0, LRE = 1, LRO = 2, R = 3, AL = 4, RLE = 5, RLO = 6, PDF = 7, EN = 8, ES = 9, ET = 10, AN = 11, CS = 12,
  NSM = 13, BN = 14, B = 15, S = 16, WS = 17, ON = 18, LRI = 19, RLI = 20, FSI = 21, PDI = 22,
};

enum class T3StateBoolean : int32_t { Undefined = 0, False = 1, True = 2 };

class BidiReference {
 public:
  static constexpr int32_t TableSize = 0xF0001;  // U+0000 .. U+F0000
  // The class of one UTF-16 code unit.
  static TBidiClass Direction(char16_t ch) { return static_cast<TBidiClass>(AllTypes()[ch]); }
  // The class of a code point of the table; L outside it.
  static TBidiClass DirectionOfCodePoint(int32_t codePoint) {
    return codePoint < 0 || codePoint >= TableSize ? TBidiClass::L : static_cast<TBidiClass>(AllTypes()[codePoint]);
  }
  // The number of runs the table is built from.
  static int32_t RunCount();

 private:
  static const int8_t* AllTypes();
};

struct TTextAndUnicodeInfo {
  TZozReadingOrder ActualReadingOrder = TZozReadingOrder::Context;  // found from the text, then kept
  T3StateBoolean FTextStartsRightToLeft = T3StateBoolean::Undefined;
  TRichString Text;
  TZozReadingOrder ContextReadingOrder = TZozReadingOrder::Context;  // the format's

  static TTextAndUnicodeInfo Create(const TRichString& aText, TZozReadingOrder aContextReadingOrder) {
    TTextAndUnicodeInfo r;
    r.Text = aText;
    r.ContextReadingOrder = aContextReadingOrder;
    return r;
  }
  // LeftToRight or RightToLeft, never Context; finds and keeps the text's
  // order the first time the format leaves it to the text.
  TZozReadingOrder DefinedReadingOrder();
  // Whether the first decisive code unit reads right to left. Separators
  // (ES, CS) decide left to right; Arabic-Indic digits (AN) too unless
  // doingAlign; EN, ET, NSM, BN, B, S, WS, ON, PDF and isolates are skipped.
  static bool IsTextRightToLeft(std::u16string_view text, bool doingAlign);
};

// The text "Mg", left to right: measured in place of an empty text for a
// line height.
const TTextAndUnicodeInfo& TTextAndUnicodeInfo_Mg();

}  // namespace dedodiv
