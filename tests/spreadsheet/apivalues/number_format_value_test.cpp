#include <gtest/gtest.h>

#include <vector>

#include "platform/utf.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/apivalues/number_format.h"
#include "spreadsheet/values/rich_string.h"
#include "tests/spreadsheet/core/format_settings_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::CurrentLocale;

std::string U8(const UString& s) { return platform::Utf16ToUtf8(s); }

TEST(NumberFormatValueTest, EveryKindOfCellValue) {
  CurrentLocale us(u"en-US");
  double date = 0;
  ASSERT_TRUE(TZozDateTime::TryEncodeDate(2023, 3, 15, date));
  const struct {
    TCellValue Value;
    const char16_t* Format;
    const char* Text;
  } cases[] = {
      {TCellValue(), u"0.00", ""},
      {TCellValue(1234.5), u"#,##0.00", "1,234.50"},
      {TCellValue::CreateDateTime(date + 0.75), u"d/m/yyyy h:mm AM/PM", "15/3/2023 6:00 PM"},
      {TCellValue::CreateDateTime(date + 0.75), u"0.00", "45000.75"},
      {TCellValue::CreateDateTime(date), u"", "3/15/2023"},
      {TCellValue(u"abc"), u"0;0;0;\"<\"@\">\"", "<abc>"},
      {TCellValue(true), u"0", "TRUE"},
      {TCellValue(TZozFormulaErrorValue::ErrDiv0), u"0", "#DIV/0!"},
      {TCellValue(TFormula::Create(u"=1/4", TSingleFormulaValue(0.25))), u"0%", "25%"},
      {TCellValue(TFormula::Create(u"=A1", TSingleFormulaValue(UString(u"x")))), u"\"[\"@\"]\"", "[x]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Format) + " " + U8(c.Value.ToSimpleString()));
    EXPECT_EQ(U8(TZozNumberFormat::FormatValue(c.Value, c.Format, nullptr)), c.Text);
  }
}

TEST(NumberFormatValueTest, RichTextKeepsItsRunsUnlessATextSectionRewritesIt) {
  TZozFont font;
  font.FName = u"Bold";
  const std::vector<TRTFRun> runs{TRTFRun::Create(2, font)};
  const TCellValue rich(TRichString(u"Hello", runs));
  TUIColor color = TUIColor::Create(0xFF00FF00);
  const TRichString kept = TZozNumberFormat::FormatValue(rich, u"@", nullptr, color);
  EXPECT_EQ(kept.RTFRunCount(), 1);
  EXPECT_EQ(U8(kept.Get_Value()), "Hello");
  EXPECT_EQ(color.Value, 0xFF00FF00);
  const TRichString plain = TZozNumberFormat::FormatValue(rich, u"[Red]\"Name: \"@", nullptr, color);
  EXPECT_EQ(plain.RTFRunCount(), 0);
  EXPECT_EQ(U8(plain.Get_Value()), "Name: Hello");
  EXPECT_EQ(color.Value, 0xFFFF0000);
}

TEST(NumberFormatValueTest, OutputsAndWorkbookOptionsReachTheCaller) {
  CurrentLocale us(u"en-US");
  TUIColor color = TUIColor::Empty();
  bool hasDate = false, hasTime = false;
  int32_t percents = 0;
  TAdaptativeFormats af;
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TCellValue(0.5), u"0%_)", nullptr, color, hasDate, hasTime, percents, af)
                   .ToString()),
            "50% ");
  EXPECT_EQ(percents, 1);
  ASSERT_EQ(af.Separators().size(), 1u);
  EXPECT_EQ(af.Separators()[0].Pos(), 3);
  TZozNumberFormat::FormatValue(TCellValue(0.5), u"h:mm", nullptr, color, hasDate, hasTime);
  EXPECT_FALSE(hasDate);
  EXPECT_TRUE(hasTime);

  TNumberFormatWorkbook book;
  book.HideZeroValues = true;
  book.PrintErrors = TPrintErrors::AsDashes;
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TCellValue(0.0), u"0", &book)), "");
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TCellValue(TZozFormulaErrorValue::ErrNA), u"0", &book)), "--");
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TCellValue(TZozFormulaErrorValue::ErrNA), u"0", &book, color, true)
                   .ToString()),
            "#N/A");
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TCellValue(0.0), u"0", &book, color, TGeneralDigits(), false, false)
                   .ToString()),
            "0");
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TCellValue(-1.0), u"d/m/yy", nullptr, color, false, u"neg").ToString()),
            "neg");
  EXPECT_EQ(U8(TZozNumberFormat::FormatValue(TCellValue(123456.789), u"", nullptr, color, TGeneralDigits::Create(4, 6),
                                             false, false)
                   .ToString()),
            "123457");
}

} }  // namespace
}  // namespace dedodiv
