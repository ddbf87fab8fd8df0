// What a chart's series link shows and how its definition is set, over a
// workbook object: values and number formats of the cells a link refers
// to, multi-level category texts, raw arrays and their layouts, and the
// definition texts (formula, literal, none) with a failed parse changing
// nothing.

#include <gtest/gtest.h>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/chart/chart_ai_record.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formats/zoz_format.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;
using testing_support::SplitRecords;
using testing_support::TPositionStream;
using testing_support::XlsErrorOf;

// A book whose Sheet1 holds 1..5 in A1:A5 (A3 as a percentage) and the
// texts a, b, c in B1:B3.
void Fill(DAziZada& xls) {
  xls.NewFile(1);
  TZozFormat percent = xls.GetFormat(0);
  percent.Format = u"0%";
  const int32_t pct = xls.AddFormat(percent);
  for (int32_t r = 1; r <= 5; ++r) xls.SetCellValue(1, r, 1, double(r), r == 3 ? pct : -1);
  xls.SetCellValue(1, 1, 2, TCellValue(UString(u"a")), -1);
  xls.SetCellValue(1, 2, 2, TCellValue(UString(u"b")), -1);
  xls.SetCellValue(1, 3, 2, TCellValue(UString(u"c")), -1);
}

std::unique_ptr<TChartAIRecord> Link(DAziZada& xls, TChartRecordList& list, const UString& text) {
  return TChartAIRecord::CreateFromData(&xls, 1, text, list.GetCache(), 0, true);
}

TEST(ChartLinkValues, ValuesAndFormatsOfTheCellsReferredTo) {
  DAziZada xls;
  Fill(xls);
  TChartRecordList list;
  auto values = Link(xls, list, u"=Sheet1!$A$1:$A$5");
  EXPECT_EQ(values->RefType, 2);
  TChartFormatList formats;
  const std::vector<TCellValue> cells = values->GetValues(2, &xls, 1, &list, true, formats, false);
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_EQ(cells[4].ToSimpleString(), u"5");
  ASSERT_EQ(formats.size(), 5u);
  EXPECT_EQ(formats[2], u"0%");
  EXPECT_EQ(formats[0], xls.GetFormat(0).Format);

  // A row of four cells gives four points.
  xls.SetCellValue(1, 7, 1, 1.0, -1);
  xls.SetCellValue(1, 7, 4, 4.0, -1);
  auto row = Link(xls, list, u"=Sheet1!$A$7:$D$7");
  EXPECT_EQ(row->GetValues(2, &xls, 1, &list, false, formats, false).size(), 4u);
}

// The format of a point is the one its cell shows: an empty cell shows its
// row's format, else its column's; on a sheet other than the chart's too.
TEST(ChartLinkValues, FormatsAreTheOnesTheCellsShow) {
  DAziZada xls;
  Fill(xls);
  xls.InsertAndCopySheets(1, 2, 1);
  xls.Set_ActiveSheet(2);
  xls.Set_SheetName(u"Sheet2");
  TZozFormat oneDecimal = xls.GetFormat(0);
  oneDecimal.Format = u"0.0";
  TZozFormat twoDecimals = xls.GetFormat(0);
  twoDecimals.Format = u"0.00";
  for (int32_t sheet = 1; sheet <= 2; ++sheet) {
    xls.Set_ActiveSheet(sheet);
    xls.SetRowFormat(6, xls.AddFormat(oneDecimal));
    xls.SetColFormat(1, xls.AddFormat(twoDecimals), false);
  }
  xls.Set_ActiveSheet(1);
  TChartRecordList list;
  for (const UString& text : {UString(u"=Sheet1!$A$1:$A$7"), UString(u"=Sheet2!$A$1:$A$7")}) {
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    auto values = Link(xls, list, text);
    TChartFormatList formats;
    values->GetValues(2, &xls, 1, &list, true, formats, false);
    ASSERT_EQ(formats.size(), 7u);
    // The cells' own formats, then the row's, then the column's.
    EXPECT_EQ(formats[0], xls.GetFormat(0).Format);
    EXPECT_EQ(formats[2], u"0%");
    EXPECT_EQ(formats[5], u"0.0");
    EXPECT_EQ(formats[6], u"0.00");
  }
}

TEST(ChartLinkValues, MultiLevelCategoriesAndRawArrays) {
  DAziZada xls;
  Fill(xls);
  TChartRecordList list;
  auto categories = Link(xls, list, u"=Sheet1!$A$1:$B$3");
  TChartFormatList formats;
  bool squareDown = true, emptyArray = false;
  // Points down the columns: each point is the B text over the A value.
  TFormulaOrCellArray down =
      categories->GetValues(2, &xls, 1, &list, false, formats, true, squareDown, false, emptyArray, false);
  ASSERT_TRUE(down.CellArray);
  ASSERT_EQ(down.CellArray->size(), 3u);
  EXPECT_EQ((*down.CellArray)[0].ToSimpleString(), u"a\n1");
  EXPECT_EQ((*down.CellArray)[2].ToSimpleString(), u"c\n300%");
  // Points along the rows: two points of three levels, the last row first.
  squareDown = false;
  TFormulaOrCellArray across =
      categories->GetValues(2, &xls, 1, &list, false, formats, true, squareDown, false, emptyArray, false);
  ASSERT_EQ(across.CellArray->size(), 2u);
  EXPECT_EQ((*across.CellArray)[0].ToSimpleString(), u"300%\n2\n1");
  EXPECT_EQ((*across.CellArray)[1].ToSimpleString(), u"c\nb\na");
  // Without AllowSquare the reading chosen is given back: a single row is
  // read along the row.
  auto oneRow = Link(xls, list, u"=Sheet1!$A$1:$D$1");
  squareDown = true;
  oneRow->GetValues(2, &xls, 1, &list, false, formats, false, squareDown, false, emptyArray, false);
  EXPECT_FALSE(squareDown);

  // Raw values: the evaluated array untouched, wrapped one row per point.
  auto row = Link(xls, list, u"=Sheet1!$A$1:$D$1");
  TFormulaOrCellArray raw = row->GetValues(2, &xls, 1, &list, false, formats, false, squareDown, false, emptyArray, true);
  ASSERT_TRUE(raw.FmlaArray);
  EXPECT_EQ(raw.FmlaArray->size(), 1u);
  const TFormulaValueArray wrapped = TChartValues::WrapMultiArray(false, raw);
  EXPECT_EQ(wrapped.size(), 4u);
  EXPECT_EQ(wrapped[0].size(), 1u);
  EXPECT_EQ(TChartValues::WrapMultiArray(true, raw).size(), 4u) << "one row is turned whatever the direction";
  EXPECT_EQ(TChartValues::WrapMultiArray(true, TFormulaOrCellArray::Create({TCellValue(1.0), TCellValue(2.0)})).size(),
            2u);
  EXPECT_TRUE(TChartValues::WrapMultiArray(true, TFormulaOrCellArray::Empty()).empty());

  // Formats laid out like a 2 x 3 array: transposed, [1][2] is entry 5.
  const TFormulaValueArray twoByThree(2, TFormulaValueRow(3));
  const TChartFormatList six = {u"f0", u"f1", u"f2", u"f3", u"f4", u"f5"};
  EXPECT_EQ(TChartValues::Make2Dim(true, twoByThree, six)[1][2], u"f5");
  EXPECT_EQ(TChartValues::Make2Dim(false, twoByThree, six)[1][0], u"f3");
  EXPECT_EQ(TChartValues::Make2Dim(false, twoByThree, {u"f0"})[1][2], u"");
}

TEST(ChartLinkDefinitions, FormulaLiteralAndNone) {
  DAziZada xls;
  Fill(xls);
  TChartRecordList list;
  TWorkbookPrintGlobals globals(xls.Workbook().Globals());
  auto link = Link(xls, list, u"=Sheet1!$B$2:$B$9");
  EXPECT_EQ(link->RefType, 2);
  EXPECT_EQ(link->GetDefinition(nullptr, &globals, TWState()), u"=Sheet1!$B$2:$B$9");

  link->SetDefinition(&xls, u"Scores", list.GetCache(), 4, false);
  EXPECT_EQ(link->RefType, 1);
  EXPECT_EQ(link->GetDefinition(nullptr, &globals, TWState()), u"Scores");
  EXPECT_EQ(link->FormatIndex, 4);
  EXPECT_EQ(link->OptionFlags & 1, 1);
  TChartFormatList formats;
  const std::vector<TCellValue> literal = link->GetValues(1, &xls, 1, link->Children(), false, formats, false);
  ASSERT_EQ(literal.size(), 1u);
  EXPECT_EQ(literal[0].ToSimpleString(), u"Scores");
  // The SERIESTEXT is written right behind the link.
  TPositionStream out;
  TSaveData saveData;
  link->SaveToStream(out, saveData, 0);
  const auto written = SplitRecords(out.Bytes);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].first, 0x1051);
  EXPECT_EQ(written[1].first, 0x100D);
  EXPECT_EQ(link->TotalSize(), int32_t(out.Bytes.size()));

  // A formula that does not parse changes nothing.
  EXPECT_THROW(link->SetDefinition(&xls, u"=Sheet1!$B$2:", list.GetCache(), 0, true), EDedoDivException);
  EXPECT_EQ(link->RefType, 1);
  EXPECT_EQ(link->GetDefinition(nullptr, &globals, TWState()), u"Scores");

  link->SetDefinition(&xls, u"", list.GetCache(), 0, true);
  EXPECT_EQ(link->RefType, 0);
  EXPECT_EQ(link->GetDefinition(nullptr, &globals, TWState()), u"");
  EXPECT_EQ(link->OptionFlags & 1, 0);
  EXPECT_EQ(link->Children()->Count(), 0);

  EXPECT_EQ(XlsErrorOf([&] { Link(xls, list, UString(300, u'x')); }), TXlsErr::ErrInvalidStringRecord);
}

} }  // namespace
}  // namespace dedodiv
