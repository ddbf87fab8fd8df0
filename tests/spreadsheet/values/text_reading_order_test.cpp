// The bidirectional class table and the reading order found from a text.

#include "spreadsheet/values/text_reading_order.h"

#include <gtest/gtest.h>

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(BidiReference, TableLookups) {
  EXPECT_EQ(BidiReference::RunCount(), 990);
  struct Case {
    int32_t cp;
    TBidiClass cls;
  } cases[] = {
      {0x0000, TBidiClass::BN},   {0x0009, TBidiClass::S},     {0x000A, TBidiClass::B},   {0x0020, TBidiClass::WS},
      {0x002B, TBidiClass::ES},   {0x002C, TBidiClass::CS},    {0x0030, TBidiClass::EN},  {0x0041, TBidiClass::L},
      {0x0590, TBidiClass::ET},   {0x05D0, TBidiClass::R},     {0x05EB, TBidiClass::R},   {0x0627, TBidiClass::AL},
      {0x0660, TBidiClass::AN},   {0x06F0, TBidiClass::EN},    {0x0892, TBidiClass::AN},  {0x0897, TBidiClass::AN},
      {0x2065, TBidiClass::BN},   {0x200F, TBidiClass::R},     {0x061C, TBidiClass::AL},  {0x2066, TBidiClass::LRI},
      {0xD800, TBidiClass::L},    {0xE000, TBidiClass::L},     {0xFDD0, TBidiClass::ON},  {0xFFFF, TBidiClass::ON},
      {0x1D6C1, TBidiClass::L},   {0x1E900, TBidiClass::R},    {0x1FBFA, TBidiClass::EN}, {0x20000, TBidiClass::L},
      {0xE0001, TBidiClass::BN},  {0xEFFFF, TBidiClass::NSM},  {0xF0000, TBidiClass::L},
  };
  for (const Case& c : cases) EXPECT_EQ(BidiReference::DirectionOfCodePoint(c.cp), c.cls) << std::hex << c.cp;
  EXPECT_EQ(BidiReference::Direction(u'\u05D0'), TBidiClass::R);
}

TEST(TextAndUnicodeInfo, ReadingOrderOfContextText) {
  struct Case {
    std::u16string text;
    bool rtl;
  } cases[] = {
      {u"abc", false},
      {u"\u05E9\u05DC\u05D5\u05DD", true},
      {u"\u0645\u0631\u062D\u0628\u0627", true},
      {u"\u200F abc", true},
      {u"\u061C abc", true},
      {u"\u200E \u05D0", false},
      {u"123 \u05D0", true},
      {u"( \u0645", true},
      {u"$\u0645", true},
      {u"\t\n%\u05D0", true},
      {u"+\u05D0", false},
      {u"-\u05D0", false},
      {u",\u05D0", false},
      {u"/\u05D0", false},
      {u"\u00A0\u05D0", false},
      {u"3.5 \u05D0", false},
      {u"\u0661\u05D0", false},
      {u"\u06F1\u05D0", true},
      {u"\u202B" u"abc", true},
      {u"\u202E" u"abc", true},
      {u"\u202A\u05D0", false},
      {u"\u2067" u"abc", false},
      {u"\u2068\u05D0", true},
      {u"\U0001E900", false},  // its first surrogate is L
      {u"", false},
      {u"   ", false},
  };
  for (const Case& c : cases) {
    TTextAndUnicodeInfo info = TTextAndUnicodeInfo::Create(TRichString(c.text), TZozReadingOrder::Context);
    EXPECT_EQ(info.DefinedReadingOrder(), c.rtl ? TZozReadingOrder::RightToLeft : TZozReadingOrder::LeftToRight)
        << c.text.size();
  }
  // Arabic-Indic digits are skipped when aligning.
  EXPECT_TRUE(TTextAndUnicodeInfo::IsTextRightToLeft(u"\u0661\u05D0", true));
}

TEST(TextAndUnicodeInfo, FormatOrderWinsAndResultIsKept) {
  TTextAndUnicodeInfo ltr = TTextAndUnicodeInfo::Create(TRichString(u"\u05D0"), TZozReadingOrder::LeftToRight);
  EXPECT_EQ(ltr.DefinedReadingOrder(), TZozReadingOrder::LeftToRight);
  EXPECT_EQ(ltr.ActualReadingOrder, TZozReadingOrder::Context);
  TTextAndUnicodeInfo rtl = TTextAndUnicodeInfo::Create(TRichString(u"abc"), TZozReadingOrder::RightToLeft);
  EXPECT_EQ(rtl.DefinedReadingOrder(), TZozReadingOrder::RightToLeft);

  TTextAndUnicodeInfo ctx = TTextAndUnicodeInfo::Create(TRichString(u"\u05D0"), TZozReadingOrder::Context);
  EXPECT_EQ(ctx.DefinedReadingOrder(), TZozReadingOrder::RightToLeft);
  ctx.Text = TRichString(u"abc");  // the order found first is kept
  EXPECT_EQ(ctx.DefinedReadingOrder(), TZozReadingOrder::RightToLeft);
  EXPECT_EQ(ctx.FTextStartsRightToLeft, T3StateBoolean::Undefined);

  EXPECT_EQ(TTextAndUnicodeInfo_Mg().Text.Value(), u"Mg");
  EXPECT_EQ(TTextAndUnicodeInfo_Mg().ContextReadingOrder, TZozReadingOrder::LeftToRight);
}

} }  // namespace
}  // namespace dedodiv
