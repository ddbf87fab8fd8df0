// Typed text through the workbook object under pinned format settings: what
// each text becomes, the number format it brings, and the cell shown back as
// the text its format displays.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

// US conventions with the currency layout written out: "$" before the
// amount, negative amounts in parentheses, two decimals.
class ExcelFileText : public ::testing::Test {
 protected:
  void SetUp() override {
    TFormatSettingsRecord fmt = TDedoDivFormatSettings::CreateForLocale(u"en-US")->Get_Format();
    fmt.CurrencyString = u"$";
    fmt.CurrencyFormat = 0;
    fmt.NegCurrFormat = 0;
    fmt.CurrencyDecimals = 2;
    fmt.DecimalSeparator = u'.';
    fmt.ThousandSeparator = u',';
    fmt.DateSeparator = u'/';
    fmt.TimeSeparator = u':';
    fmt.TimeAMString = u"AM";
    fmt.TimePMString = u"PM";
    TDedoDivFormatSettings::SetThreadFormat(std::make_shared<TDedoDivFormatSettings>(u"en-US", fmt));
    Xls.NewFile(1);
  }
  void TearDown() override { TDedoDivFormatSettings::SetThreadFormat(nullptr); }

  // The number format of the cell.
  std::u16string FormatOf(int32_t row, int32_t col) {
    int32_t xf = -1;
    Xls.GetCellValue(row, col, xf);
    const TWorkbookGlobals& g = Xls.Workbook().Globals();
    return g.Formats->Format((*g.CellXF)[xf < 0 ? 0 : xf]->NumberFormat);
  }
  bool WrapsText(int32_t row, int32_t col) {
    int32_t xf = -1;
    Xls.GetCellValue(row, col, xf);
    return (*Xls.Workbook().Globals().CellXF)[xf < 0 ? 0 : xf]->FAlignment.WrapText;
  }

  DAziZada Xls;
};

TEST_F(ExcelFileText, TypedTextBecomesWhatItMeansWithAFormatThatShowsIt) {
  const std::u16string general = TFormatRecordList::XlsBuiltInFormats(0);
  struct TCase {
    const char16_t* Typed;
    TCellValueType Kind;
    double Number;  // numbers, booleans (1/0) and date serials (the cell keeps a date as its serial)
    std::u16string Format;
    std::u16string Shown;
  } cases[] = {
      {u"=A1+1", TCellValueType::Formula, 0, general, u""},
      {u"=A1+", TCellValueType::StringValue, 0, general, u"=A1+"},
      {u"=", TCellValueType::StringValue, 0, general, u"="},
      {u"12%", TCellValueType::Number, 0.12, u"0%", u"12%"},
      {u"12.5%", TCellValueType::Number, 0.125, u"0.00%", u"12.50%"},
      {u"1E3", TCellValueType::Number, 1000, u"0.00E+00", u"1.00E+03"},
      {u"$1,234.50", TCellValueType::Number, 1234.5, u"$###,###.00_);[Red]\\($###,###.00\\)", u"$1,234.50 "},
      {u"42", TCellValueType::Number, 42, general, u"42"},
      {u"true", TCellValueType::Boolean, 1, general, u"TRUE"},
      {u"FALSE", TCellValueType::Boolean, 0, general, u"FALSE"},
      {u"yes", TCellValueType::StringValue, 0, general, u"yes"},
      {u"3/15/2024", TCellValueType::Number, 45366, TFormatRecordList::XlsBuiltInFormats(14), u""},
      {u"3/15/2024 10:30", TCellValueType::Number, 45366.4375, TFormatRecordList::XlsBuiltInFormats(22), u""},
      {u"10:30", TCellValueType::Number, 0.4375, u"h:mm", u"10:30"},
      {u"10:30:15", TCellValueType::Number, 0.43767361111, u"h:mm:ss", u"10:30:15"},
      {u"10:30 PM", TCellValueType::Number, 0.9375, u"h:mm AM/PM", u"10:30 PM"},
  };
  int32_t row = 1;
  for (const TCase& c : cases) {
    ++row;
    SCOPED_TRACE(std::string(c.Typed, c.Typed + std::char_traits<char16_t>::length(c.Typed)));
    Xls.SetCellFromString(row, 2, TRichString(c.Typed));
    const TCellValue v = Xls.GetCellValue(row, 2);
    ASSERT_EQ(v.ValueType(), c.Kind);
    if (c.Kind == TCellValueType::Number) {
      EXPECT_NEAR(v.AsNumber(), c.Number, 1e-8);
    } else if (c.Kind == TCellValueType::Boolean) {
      EXPECT_EQ(v.AsBoolean(), c.Number == 1);
    } else if (c.Kind == TCellValueType::Formula) {
      EXPECT_EQ(v.AsFormula().Text(), c.Typed);
    }
    EXPECT_EQ(FormatOf(row, 2), c.Format);
    if (!c.Shown.empty()) {
      EXPECT_EQ(Xls.GetStringFromCell(row, 2).Value(), c.Shown);
    }
  }
  EXPECT_TRUE(Xls.Get_NeedsRecalc());
}

TEST_F(ExcelFileText, ADateKeepsAFormatThatShowsItAsTyped) {
  Xls.SetCellValue(1, 1, 1.0, -1);
  Xls.SetCellFromString(1, 1, TRichString(u"3/15/2024"));
  int32_t dateXf = -1;
  EXPECT_EQ(Xls.GetCellValue(1, 1, dateXf).AsNumber(), 45366);
  Xls.SetCellFromString(1, 1, TRichString(u"4/1/2024"));
  int32_t xf = -1;
  EXPECT_EQ(Xls.GetCellValue(1, 1, xf).AsNumber(), 45383);
  EXPECT_EQ(xf, dateXf);
  EXPECT_EQ(Xls.GetStringFromCell(1, 1).Value(), u"4/1/2024");
}

TEST_F(ExcelFileText, ALineFeedMakesTheCellWrapACarriageReturnAloneDoesNot) {
  Xls.SetCellFromString(1, 1, TRichString(u"first\r\nsecond"));
  Xls.SetCellFromString(2, 1, TRichString(u"first\rsecond"));
  EXPECT_EQ(Xls.GetCellValue(1, 1).AsString().Value(), u"first\r\nsecond");
  EXPECT_TRUE(WrapsText(1, 1));
  EXPECT_FALSE(WrapsText(2, 1));
  // Typing the same again reuses the wrapping format.
  const int32_t formats = Xls.Workbook().Globals().CellXF->Count();
  Xls.SetCellFromString(3, 1, TRichString(u"a\nb"));
  EXPECT_EQ(Xls.Workbook().Globals().CellXF->Count(), formats);
}

TEST_F(ExcelFileText, CellsShowTheTextTheirFormatDisplays) {
  EXPECT_EQ(Xls.GetStringFromCell(5, 5).Value(), u"");
  Xls.SetCellValue(1, 1, 3.14159, -1);
  EXPECT_EQ(Xls.GetStringFromCell(1, 1).Value(), u"3.14159");
  EXPECT_EQ(MessageOf([&] { Xls.GetStringFromCell(0, 1); }), MessageOf([] { TExcelFile::CheckRow(0); }));
  EXPECT_EQ(MessageOf([&] { Xls.SetCellFromString(1, 0, TRichString(u"1")); }),
            MessageOf([] { TExcelFile::CheckCol(0); }));
  DAziZada closed;
  EXPECT_EQ(MessageOf([&] { closed.SetCellFromString(1, 1, TRichString(u"1")); }), "There is no open file.");
}

TEST_F(ExcelFileText, ACellCopiedFromAnotherWorkbookMovesItsReferences) {
  DAziZada source;
  source.NewFile(2);
  source.Set_ActiveSheet(2);
  source.SetCellValue(1, 2, TCellValue(TFormula::Create(u"=A1*2")), -1);
  source.SetCellValue(1, 3, UString(u"copied text"), -1);
  Xls.SetCellValue(3, 3, 21.0, -1);
  Xls.CopyCell(&source, 2, 1, 1, 2, 3, 4, TRangeCopyMode::All);
  Xls.CopyCell(&source, 2, 1, 1, 3, 5, 5, TRangeCopyMode::All);
  EXPECT_EQ(Xls.GetCellValue(3, 4).AsFormula().Text(), u"=C3*2");
  EXPECT_EQ(Xls.GetCellValue(5, 5).AsString().Value(), u"copied text");
  Xls.Recalc(false);
  EXPECT_EQ(Xls.GetCellValue(3, 4).AsFormula().FormulaResult().AsNumber(), 42);
  // No source workbook: nothing happens; a sheet outside it is refused.
  Xls.CopyCell(nullptr, 1, 1, 1, 1, 3, 4, TRangeCopyMode::All);
  EXPECT_TRUE(Xls.GetCellValue(3, 4).IsFormula());
  EXPECT_NE(MessageOf([&] { Xls.CopyCell(&source, 3, 1, 1, 1, 3, 4, TRangeCopyMode::All); }), "");
  EXPECT_TRUE(Xls.GetCellValue(3, 4).IsFormula());
}

} }  // namespace
}  // namespace dedodiv
