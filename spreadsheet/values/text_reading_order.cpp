// The bidirectional class table and the reading order of a text. The run list
// is generated (bidi_runs.inc, resources/unicode/make_bidi_runs.py); the table
// is built from it on first use, once, and only read afterwards.

#include "spreadsheet/values/text_reading_order.h"

#include <memory>

namespace dedodiv {

namespace {

struct TBidiRun {
  int32_t First;
  int8_t Class;
};

constexpr TBidiRun BidiRuns[] = {
#include "spreadsheet/values/bidi_runs.inc"
};

}  // namespace

int32_t BidiReference::RunCount() { return static_cast<int32_t>(std::size(BidiRuns)); }

const int8_t* BidiReference::AllTypes() {
  static const std::unique_ptr<int8_t[]> table = [] {
    auto t = std::make_unique<int8_t[]>(TableSize);  // all L (0)
    int32_t i = 0;
    for (size_t r = 0; r + 1 < std::size(BidiRuns); ++r)
      for (; i < BidiRuns[r + 1].First && i < TableSize; ++i) t[i] = BidiRuns[r].Class;
    return t;
  }();
  return table.get();
}

TZozReadingOrder TTextAndUnicodeInfo::DefinedReadingOrder() {
  if (ContextReadingOrder != TZozReadingOrder::Context) return ContextReadingOrder;
  if (ActualReadingOrder != TZozReadingOrder::Context) return ActualReadingOrder;
  ActualReadingOrder =
      IsTextRightToLeft(Text.Value(), false) ? TZozReadingOrder::RightToLeft : TZozReadingOrder::LeftToRight;
  return ActualReadingOrder;
}

bool TTextAndUnicodeInfo::IsTextRightToLeft(std::u16string_view text, bool doingAlign) {
  for (char16_t ch : text) {
    switch (BidiReference::Direction(ch)) {
      case TBidiClass::L:
      case TBidiClass::LRE:
      case TBidiClass::LRO: return false;
      case TBidiClass::R:
      case TBidiClass::AL:
      case TBidiClass::RLE:
      case TBidiClass::RLO: return true;
      case TBidiClass::ES: return false;
      case TBidiClass::AN:
        if (!doingAlign) return false;
        break;
      case TBidiClass::CS: return false;
      default: break;
    }
  }
  return false;
}

const TTextAndUnicodeInfo& TTextAndUnicodeInfo_Mg() {
  static const TTextAndUnicodeInfo mg = TTextAndUnicodeInfo::Create(TRichString(u"Mg"), TZozReadingOrder::LeftToRight);
  return mg;
}

}  // namespace dedodiv
