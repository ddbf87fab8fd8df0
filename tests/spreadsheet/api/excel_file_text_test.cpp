// Typed text through the workbook object under pinned format settings: what
// each text becomes, the number format it brings, and the cell shown back as
// the text its format displays.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/api/typed_text_shortcut.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/streams.h"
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

// The bulk road types its commonest texts without the parsers; every text
// must come out as ConvertString makes it: the same value and the same
// format. Each case is typed both ways into cells with a column format and
// a row format, and the shortcut's own answer is checked, so that a text
// it wrongly takes shows up as a kind of its own.
TEST_F(ExcelFileText, TheBulkShortcutTypesTextsAsConvertStringDoes) {
  using K = TTypedTextShortcut::TKind;
  const struct {
    const char16_t* Typed;
    K Kind;
  } cases[] = {
      {u"42", K::Number}, {u"-12.5", K::Number}, {u"007", K::Number}, {u"-0", K::Number},
      {u"123456789012345678901234567890", K::Number}, {u"0.1000000000000000055511151231257827", K::Number},
      {u"5.", K::Unknown}, {u".5", K::Unknown}, {u"-", K::Unknown}, {u"+5", K::Unknown}, {u"1,000", K::Unknown},
      {u"1e5", K::Unknown}, {u"12%", K::Unknown}, {u"$5", K::Unknown}, {u"(5)", K::Unknown}, {u"1 1/2", K::Unknown},
      {u"3/15/2024", K::Unknown}, {u"10:30", K::Unknown}, {u"2024-03-15", K::Unknown}, {u"5 PM", K::Unknown},
      {u"answer 5", K::Text}, {u"said \"yes\", then, no", K::Text}, {u"yes", K::Text}, {u"x", K::Text},
      {u"true", K::Unknown}, {u"FALSE", K::Unknown}, {u"truest", K::Text},
      {u"March 5", K::Unknown}, {u"mar 5 2024", K::Unknown}, {u"Marketing 2020", K::Unknown},
      {u"Sunday 5", K::Unknown}, {u"sunny 5", K::Unknown}, {u"Z 10:30", K::Unknown}, {u"Zebra 5", K::Unknown},
      {u"gmt 10:30", K::Unknown}, {u"PM 5", K::Unknown}, {u"am 5", K::Unknown}, {u"apple 5", K::Text},
      {u"buy $5", K::Unknown}, {u"at 10:30", K::Unknown}, {u"line\nfeed", K::Unknown}, {u"caf\u00e9", K::Unknown},
      {u"=A1+1", K::Unknown}, {u"{1,2}", K::Unknown}, {u"'quoted", K::Unknown}, {u" lead", K::Unknown},
      {u"", K::Unknown},
  };
  TZozFormat shaded = Xls.GetFormat(0);
  shaded.Format = u"0.000";
  const int32_t columnXf = Xls.AddFormat(shaded);
  shaded.Format = u"@";
  const int32_t rowXf = Xls.AddFormat(shaded);
  Xls.SetColFormat(2, 3, columnXf, false);
  for (const int32_t formattedRow : {2, 7, 21}) Xls.SetRowFormat(formattedRow, rowXf, false);
  const TTypedTextShortcut shortcut({});
  int32_t row = 0;
  for (const auto& c : cases) {
    ++row;
    const std::u16string typed = c.Typed;
    SCOPED_TRACE(std::string(typed.begin(), typed.end()));
    double number = 0;
    EXPECT_EQ(shortcut.Read(typed, number), c.Kind);
    Xls.SetCellFromString(1, row, 2, TRichString(typed), -1, {});
    SetCellFromTypedText(Xls, 1, row, 3, typed, shortcut, {});
    int32_t xfParsed = -1, xfShortcut = -1;
    const TCellValue parsed = Xls.GetCellValue(1, row, 2, xfParsed);
    const TCellValue quick = Xls.GetCellValue(1, row, 3, xfShortcut);
    EXPECT_EQ(quick.ValueType(), parsed.ValueType());
    EXPECT_TRUE(quick == parsed);
    if (parsed.IsNumber()) EXPECT_EQ(std::signbit(quick.AsNumber()), std::signbit(parsed.AsNumber()));
    EXPECT_EQ(xfShortcut, xfParsed);
  }
}

// Names of the settings count as the invariant ones do: a text opening with
// a month name of the locale is a date, and a number with another decimal
// separator goes to the parsers.
TEST_F(ExcelFileText, TheBulkShortcutFollowsTheFormatSettings) {
  TFormatSettingsRecord fmt = TDedoDivFormatSettings::Current().Get_Format();
  fmt.ShortMonthNames[0] = u"Ans";
  fmt.DecimalSeparator = u',';
  fmt.ThousandSeparator = u'.';
  TDedoDivFormatSettings::SetThreadFormat(std::make_shared<TDedoDivFormatSettings>(u"en-US", fmt));
  const TTypedTextShortcut shortcut({});
  double number = 0;
  EXPECT_EQ(shortcut.Read(u"Ans 5 2024", number), TTypedTextShortcut::TKind::Unknown);
  EXPECT_EQ(shortcut.Read(u"answer", number), TTypedTextShortcut::TKind::Unknown);
  EXPECT_EQ(shortcut.Read(u"12", number), TTypedTextShortcut::TKind::Unknown);
  EXPECT_EQ(shortcut.Read(u"query", number), TTypedTextShortcut::TKind::Text);
  SetCellFromTypedText(Xls, 1, 1, 1, u"Ans 5 2024", shortcut, {});
  EXPECT_TRUE(Xls.GetCellValue(1, 1).IsNumber());
  SetCellFromTypedText(Xls, 1, 2, 1, u"1,5", shortcut, {});
  EXPECT_EQ(Xls.GetCellValue(2, 1).AsNumber(), 1.5);
  // Date patterns given: only numbers take the shortcut.
  const std::u16string patterns[] = {u"MMM yyyy"};
  const TTypedTextShortcut withPatterns(patterns);
  EXPECT_EQ(withPatterns.Read(u"query", number), TTypedTextShortcut::TKind::Unknown);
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

// 29 February 1900, the day the 1900 system counts, typed in any way the
// culture reads a date is serial 60 and shows as typed; in the 1904 system
// it is no date. A serial below 61 shows the days of that calendar.
TEST_F(ExcelFileText, TheLeapDayOf1900TypedIsSerial60) {
  for (const char16_t* typed : {u"2/29/1900", u"1900-02-29", u"29-Feb-1900"}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(typed));
    Xls.SetCellFromString(1, 1, TRichString(typed));
    ASSERT_TRUE(Xls.GetCellValue(1, 1).IsNumber());
    EXPECT_EQ(Xls.GetCellValue(1, 1).AsNumber(), 60);
  }
  Xls.SetCellFromString(1, 1, TRichString(u"2/29/1900 18:00"));
  EXPECT_EQ(Xls.GetCellValue(1, 1).AsNumber(), 60.75);
  Xls.SetCellFromString(1, 1, TRichString(u"2/29/1900"));
  EXPECT_EQ(Xls.GetStringFromCell(1, 1).Value(), u"2/29/1900");
  Xls.SetCellFromString(1, 2, TRichString(u"2/30/1900"));
  EXPECT_EQ(Xls.GetCellValue(1, 2).ValueType(), TCellValueType::StringValue);
  const std::u16string patterns[] = {u"d.M.yyyy"};
  Xls.SetCellFromString(1, 1, 3, TRichString(u"29.2.1900"), -1, patterns);
  EXPECT_EQ(Xls.GetCellValue(1, 3).AsNumber(), 60);

  TZozFormat dayFormat = Xls.GetFormat(0);
  dayFormat.Format = u"yyyy-mm-dd dddd";
  Xls.SetCellValue(2, 1, 0.0, Xls.AddFormat(dayFormat));
  EXPECT_EQ(Xls.GetStringFromCell(2, 1).Value(), u"1900-01-00 Saturday");

  Xls.Set_OptionsDates1904(true);
  Xls.SetCellFromString(1, 4, TRichString(u"2/29/1900"));
  EXPECT_EQ(Xls.GetCellValue(1, 4).ValueType(), TCellValueType::StringValue);
}

// 48968.xls, which the spreadsheet program saved, notes beside each date in
// column A the text the program showed for it in column D: serial 0.26 is
// "00/01/1900 06:14:24", day 0 of January 1900.
TEST(ProgramSavedDates, CellsShowTheTextsTheirFileNotesBesideThem) {
  DAziZada xls;
  xls.Open(U16(Fixture("../corpus/poi/48968.xls")));
  for (const int32_t row : {1, 12, 22}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(xls.GetStringFromCell(row, 1).Value(), xls.GetCellValue(row, 4).ToString().Value());
  }
}

// A whole number and a fraction read as LibreOffice reads them
// (tests/fixtures/make_mixed_fractions_libreoffice.py): a field of a text
// file, VALUE of the text and the text in arithmetic all give the same
// number, and near misses stay text or an error. The cell shows the
// fraction as typed.
TEST_F(ExcelFileText, MixedFractionsReadAsNumbersEverywhereAsLibreOfficeReadsThem) {
  struct TAnswer {
    std::string Road, Text, Result;
  };
  std::vector<TAnswer> answers;
  std::ifstream in(Fixture("mixed_fractions_libreoffice.txt"));
  for (std::string line; std::getline(in, line);) {
    const size_t a = line.find('|'), b = line.find('|', a + 1);
    answers.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
  }
  ASSERT_FALSE(answers.empty());
  std::string csv;
  for (const TAnswer& answer : answers)
    if (answer.Road == "import") csv += "\"" + answer.Text + "\"\r\n";
  auto stream = TMemoryStream_Create(std::vector<uint8_t>(csv.begin(), csv.end()));
  DAziZada read;
  read.OpenText(*stream, u',');
  const auto u16 = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
  int32_t importRow = 0, formulaRow = 0;
  for (const TAnswer& answer : answers) {
    SCOPED_TRACE(answer.Road + " " + answer.Text);
    TCellValue v;
    if (answer.Road == "import") {
      v = read.GetCellValue(++importRow, 1);
    } else {
      const std::u16string formula =
          answer.Road == "value" ? u"=VALUE(\"" + u16(answer.Text) + u"\")" : u"=\"" + u16(answer.Text) + u"\"+0";
      Xls.SetCellValue(++formulaRow, 1, TCellValue(TFormula::Create(formula)), -1);
      Xls.Recalc(false);
      const TSingleFormulaValue result = Xls.GetCellValue(formulaRow, 1).AsFormula().FormulaResult();
      if (result.IsNumber()) v = TCellValue(result.AsNumber());
      else if (result.IsError()) v = TCellValue(u"error");
    }
    if (answer.Result == "text") {
      EXPECT_EQ(v.ValueType(), TCellValueType::StringValue);
      EXPECT_EQ(v.ToString().Value(), u16(answer.Text));
    } else if (answer.Result == "error") {
      EXPECT_EQ(v.ToString().Value(), u"error");
    } else {
      const std::string number = answer.Result.substr(answer.Result.find('|') + 1);
      ASSERT_EQ(v.ValueType(), TCellValueType::Number);
      EXPECT_DOUBLE_EQ(v.AsNumber(), std::stod(number));
    }
  }
  // Shown as typed: one denominator digit or two.
  Xls.SetCellFromString(1, 3, TRichString(u"3 1/4"));
  Xls.SetCellFromString(2, 3, TRichString(u"1  1/50"));
  EXPECT_EQ(Xls.GetStringFromCell(1, 3).Value(), u"3 1/4");
  EXPECT_EQ(Xls.GetStringFromCell(2, 3).Value(), u"1  1/50");
  EXPECT_EQ(FormatOf(2, 3), TFormatRecordList::XlsBuiltInFormats(13));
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
