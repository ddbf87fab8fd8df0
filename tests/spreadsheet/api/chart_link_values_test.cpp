// What a chart's series link shows and how its definition is set, over a
// workbook object: values and number formats of the cells a link refers
// to (conditional formats included, in xlsx and .xls files too),
// multi-level category texts, raw arrays and their layouts, and the
// definition texts (formula, literal, none) with a failed parse changing
// nothing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/chart/chart_ai_record.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/excel_chart_interface.h"
#include "spreadsheet/condfmt/conditional_formats.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/values/formula_contents.h"
#include "support/peer_script.h"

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

// That book with a copy of Sheet1 named Sheet2, which is active.
void FillTwoSheets(DAziZada& xls) {
  Fill(xls);
  xls.InsertAndCopySheets(1, 2, 1);
  xls.Set_ActiveSheet(2);
  xls.Set_SheetName(u"Sheet2");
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
  FillTwoSheets(xls);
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

// A conditional format that applies to a cell and sets a number format
// gives the point that format, over the cell's own; a rule that sets only a
// fill leaves it. The sheet the link names need not be the active one.
TEST(ChartLinkValues, AConditionalNumberFormatIsTheOneTheCellShows) {
  DAziZada xls;
  FillTwoSheets(xls);
  for (int32_t sheet = 1; sheet <= 2; ++sheet) {
    xls.Set_ActiveSheet(sheet);
    auto numeric = TConditionalCellIsRule_Create(1, false, TConditionType::GreaterThan, u"=2", UString());
    numeric->Get_FormatDef()->Set_ApplyNumericFormat(true);
    numeric->Get_FormatDef()->Set_NumericFormat(u"0.000");
    auto fill = TConditionalCellIsRule_Create(2, false, TConditionType::GreaterThan, u"=0", UString());
    fill->Get_FormatDef()->ApplyFill = TCondFmtApplyFill::Create(true);
    fill->Get_FormatDef()->Fill.Pattern = TZozPatternStyle::Solid;
    xls.AddConditionalFormat(
        TConditionalFormat::Create({TXlsCellRange::Create(1, 1, 5, 1)}, {std::move(numeric), std::move(fill)}, false));
  }
  xls.Set_ActiveSheet(1);
  TChartRecordList list;
  for (const UString& text : {UString(u"=Sheet1!$A$1:$A$5"), UString(u"=Sheet2!$A$1:$A$5"), UString(u"=Sheet2!$A$4")}) {
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    auto values = Link(xls, list, text);
    TChartFormatList formats;
    values->GetValues(2, &xls, 1, &list, true, formats, false);
    if (formats.size() == 1) {
      EXPECT_EQ(formats[0], u"0.000");
      continue;
    }
    ASSERT_EQ(formats.size(), 5u);
    EXPECT_EQ(formats[0], xls.GetFormat(0).Format);
    EXPECT_EQ(formats[1], xls.GetFormat(0).Format);
    EXPECT_EQ(formats[2], u"0.000") << "over the cell's own percentage";
    EXPECT_EQ(formats[4], u"0.000");
  }
  // The cell's own format once the rule no longer holds.
  xls.SetCellValue(1, 3, 1, 1.0, xls.GetCellFormat(1, 3, 1));
  auto values = Link(xls, list, u"=Sheet1!$A$3");
  TChartFormatList formats;
  values->GetValues(2, &xls, 1, &list, true, formats, false);
  ASSERT_EQ(formats.size(), 1u);
  EXPECT_EQ(formats[0], u"0%");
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

// The same through files: an xlsx chart's refreshed cache and an .xls chart
// read through the chart interface and saved as xlsx, the caches read by
// openpyxl (tests/peers/openpyxl_chart_caches.py). The workbooks are
// written by xlsxwriter and gnumeric
// (tests/fixtures/make_chart_cond_number_formats.py): a rule over B2:B5
// (greater than 2) sets "0.000", the values are 2.5, 1.25, 3.125 and 4 in
// General.

const std::string kPython = "/usr/bin/python3";

std::vector<uint8_t> SavedAs(DAziZada& xls, TFileFormats format) {
  TMemoryStream out;
  xls.Save(out, format);
  return out.Data();
}

// The lines openpyxl prints for the values of the package's first series.
std::vector<std::string> ValueCaches(const std::vector<uint8_t>& package) {
  std::string output;
  EXPECT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_chart_caches", package, output));
  std::vector<std::string> lines;
  for (const std::string& line : SplitLines(output))
    if (line.find("\tval\t") != std::string::npos) lines.push_back(line);
  return lines;
}

// The number formats of the first series of the first chart of the sheet.
std::vector<UString> SeriesFormats(DAziZada& xls) {
  xls.Set_ActiveSheet(1);
  std::shared_ptr<IExcelChart> chart = xls.GetChart(1, UString());
  EXPECT_TRUE(chart);
  if (!chart) return {};
  std::shared_ptr<TChartSeries> series = chart->GetSeries(1, true, true, false);
  EXPECT_TRUE(series);
  return series ? series->Get_DataFormats() : std::vector<UString>{};
}

TEST(ChartShownFormats, AnXlsxChartCachesTheFormatAConditionalFormatSets) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "no python3-openpyxl";
  EXPECT_EQ(ValueCaches(ReadBytes(Fixture("chart_cond_number_formats.xlsx"))),
            std::vector<std::string>{"xl/charts/chart1.xml\tser\t1\tval\tGeneral\t2.5|1.25|3.125|4.0"});
  DAziZada xls;
  xls.Open(U16(Fixture("chart_cond_number_formats.xlsx")));
  EXPECT_EQ(ValueCaches(SavedAs(xls, TFileFormats::Xlsx)),
            std::vector<std::string>{"xl/charts/chart1.xml\tser\t1\tval\t0.000\t2.5|1.25|3.125|4.0"});
}

TEST(ChartShownFormats, AnXlsChartReadsAndCachesTheFormatAConditionalFormatSets) {
  DAziZada xls;
  xls.Open(U16(Fixture("chart_cond_number_formats_gnumeric.xls")));
  // 1.25 keeps its General format (empty text).
  const std::vector<UString> shown{u"0.000", xls.GetFormat(0).Format, u"0.000", u"0.000"};
  EXPECT_EQ(SeriesFormats(xls), shown);

  // The .xls copy keeps the rule (a CF12 record now, as it sets a number
  // format) and its chart reads the same.
  const std::vector<uint8_t> copy = SavedAs(xls, TFileFormats::Xls);
  DAziZada back;
  auto in = TMemoryStream_Create(copy);
  back.Open(*in, TFileFormats::Xls);
  EXPECT_EQ(SeriesFormats(back), shown);

  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "no python3-openpyxl";
  EXPECT_EQ(ValueCaches(SavedAs(back, TFileFormats::Xlsx)),
            std::vector<std::string>{"xl/charts/chart1.xml\tser\t1\tval\t0.000\t2.5|1.25|3.125|4.0"});
}

} }  // namespace
}  // namespace dedodiv
