// Sorting, the autofilter, charts and data connections through the
// workbook object: the order of mixed values both ways, two keys with
// formulas following their rows, columns, a failed sort that leaves the
// sheet as it was, the autofilter as openpyxl reads it from the saved file,
// the chart operations' refusals and the connections model round trip.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/api/sort_range.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawing/shape_options.h"
#include "spreadsheet/chart/excel_chart_interface.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/model/data_validation.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/xlsx/data_connections.h"
#include "spreadsheet/formula/test_biff8_converter.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const std::string kPython = "/usr/bin/python3";

// The cells of one column, rows first..last, as short texts ("" for empty,
// a formula as its text).
std::vector<std::string> Column(DAziZada& xls, int32_t col, int32_t first, int32_t last) {
  std::vector<std::string> out;
  for (int32_t r = first; r <= last; ++r) {
    const TCellValue v = xls.GetCellValue(r, col);
    const UString text = v.IsFormula() ? v.AsFormula().Text() : v.IsEmpty() ? UString() : v.ToSimpleString();
    out.emplace_back(text.begin(), text.end());
  }
  return out;
}

// Numbers, texts, booleans, errors and a blank, with a label beside each.
void FillMixed(DAziZada& xls) {
  const TCellValue values[] = {TCellValue(3.0),  TCellValue(u"b"),   TCellValue(true),
                               TCellValue(TZozFormulaErrorValue::ErrNA), TCellValue(),
                               TCellValue(1.0),  TCellValue(u"A"),   TCellValue(false),
                               TCellValue(TZozFormulaErrorValue::ErrDiv0)};
  for (int32_t i = 0; i < 9; ++i) {
    if (!values[i].IsEmpty()) xls.SetCellValue(i + 1, 1, values[i], -1);
    xls.SetCellValue(i + 1, 2, UString(1, char16_t(u'p' + i)), -1);
  }
}

TEST(ExcelFileSort, MixedValuesSortNumbersTextsBooleansErrorsThenBlanksEitherWay) {
  struct {
    TSortOrder Order;
    std::vector<std::string> Values, Labels;
  } cases[] = {
      {TSortOrder::Ascending,
       {"1", "3", "A", "b", "FALSE", "TRUE", "#DIV/0!", "#N/A", ""},
       {"u", "p", "v", "q", "w", "r", "x", "s", "t"}},
      // Reversed, but the blank stays last.
      {TSortOrder::Descending,
       {"#N/A", "#DIV/0!", "TRUE", "FALSE", "b", "A", "3", "1", ""},
       {"s", "x", "r", "w", "q", "v", "p", "u", "t"}},
  };
  for (const auto& c : cases) {
    DAziZada xls;
    xls.NewFile(1);
    FillMixed(xls);
    xls.SetCellValue(10, 1, UString(u"below"), -1);
    const int32_t keys[] = {1};
    const TSortOrder order[] = {c.Order};
    xls.Sort(TXlsCellRange::Create(1, 1, 9, 2), true, keys, order);
    EXPECT_EQ(Column(xls, 1, 1, 9), c.Values) << int(c.Order);
    EXPECT_EQ(Column(xls, 2, 1, 9), c.Labels) << int(c.Order);
    // The staging row is gone: what lay below the range is where it was.
    EXPECT_EQ(Column(xls, 1, 10, 11), (std::vector<std::string>{"below", ""}));
  }
}

TEST(ExcelFileSort, TwoKeysKeepEqualRowsInOrderAndFormulasFollowTheirRows) {
  DAziZada xls;
  xls.NewFile(1);
  // Group, score, a formula on the row, and a label to keep equal rows apart.
  const char16_t* groups[] = {u"b", u"a", u"b", u"a", u"a"};
  const double scores[] = {5, 2, 7, 2, 9};
  for (int32_t i = 0; i < 5; ++i) {
    const int32_t r = i + 1;
    xls.SetCellValue(r, 1, UString(groups[i]), -1);
    xls.SetCellValue(r, 2, scores[i], -1);
    xls.SetCellValue(r, 3, TCellValue(TFormula::Create(u"=B" + U16(std::to_string(r)) + u"*10")), -1);
    xls.SetCellValue(r, 4, UString(1, char16_t(u'1' + i)), -1);
  }
  // Outside the range: points at the row that holds score 9 (row 5).
  xls.SetCellValue(1, 6, TCellValue(TFormula::Create(u"=B5")), -1);
  xls.SetCellValue(7, 1, UString(u"below"), -1);

  // Group ascending, then score descending; the two ("a", 2) rows keep
  // their order.
  const int32_t keys[] = {1, 2};
  const TSortOrder order[] = {TSortOrder::Ascending, TSortOrder::Descending};
  xls.Sort(TXlsCellRange::Create(1, 1, 5, 4), true, keys, order);
  EXPECT_EQ(Column(xls, 1, 1, 5), (std::vector<std::string>{"a", "a", "a", "b", "b"}));
  EXPECT_EQ(Column(xls, 2, 1, 5), (std::vector<std::string>{"9", "2", "2", "7", "5"}));
  EXPECT_EQ(Column(xls, 4, 1, 5), (std::vector<std::string>{"5", "2", "4", "3", "1"}));
  EXPECT_EQ(Column(xls, 3, 1, 5), (std::vector<std::string>{"=B1*10", "=B2*10", "=B3*10", "=B4*10", "=B5*10"}));
  EXPECT_EQ(Column(xls, 6, 1, 1), (std::vector<std::string>{"=B1"}));
  EXPECT_EQ(Column(xls, 1, 6, 8), (std::vector<std::string>{"", "below", ""}));
  xls.Recalc();
  EXPECT_EQ(xls.GetCellValue(1, 3).AsFormula().FormulaResult().AsNumber(), 90);
  EXPECT_EQ(xls.GetCellValue(1, 6).AsFormula().FormulaResult().AsNumber(), 9);

  // Sorting what is sorted moves nothing.
  xls.Sort(TXlsCellRange::Create(1, 1, 5, 4), true, keys, order);
  EXPECT_EQ(Column(xls, 4, 1, 5), (std::vector<std::string>{"5", "2", "4", "3", "1"}));
  EXPECT_EQ(Column(xls, 1, 6, 8), (std::vector<std::string>{"", "below", ""}));

  // A key outside the sheet is refused before anything moves.
  const int32_t badKeys[] = {0};
  EXPECT_EQ(MessageOf([&] { xls.Sort(TXlsCellRange::Create(1, 1, 5, 4), true, badKeys); }),
            MessageOf([] { TExcelFile::CheckCol(0); }));
}

// Sorting moves row after row: every move must find the references that
// earlier changes (a move, an inserted row) already walked.
TEST(ExcelFileSort, ReferencesFollowEachOfSeveralMoves) {
  DAziZada xls;
  xls.NewFile(1);
  for (int32_t r = 1; r <= 5; ++r) xls.SetCellValue(r, 2, double(r), -1);
  xls.SetCellValue(7, 1, TCellValue(TFormula::Create(u"=B5+$B$4+SUM(B3:C3)")), -1);
  xls.MoveRange(TXlsCellRange::Create(1, 1, 1, 4), 6, 1, TZozInsertMode::NoneDown);
  xls.MoveRange(TXlsCellRange::Create(5, 1, 5, 4), 1, 1, TZozInsertMode::NoneDown);
  xls.InsertAndCopyRange(TXlsCellRange::Create(2, 1, 2, 4), 2, 1, 1, TZozInsertMode::ShiftRangeDown,
                         TRangeCopyMode::None);
  xls.MoveRange(TXlsCellRange::Create(5, 1, 5, 4), 9, 1, TZozInsertMode::NoneDown);
  xls.MoveRange(TXlsCellRange::Create(4, 1, 4, 4), 10, 1, TZozInsertMode::NoneDown);
  EXPECT_EQ(Column(xls, 1, 8, 8), (std::vector<std::string>{"=B1+$B$9+SUM(B10:C10)"}));
}

TEST(ExcelFileSort, ColumnsSortByAKeyRowOutsideTheFirstRowOfTheRange) {
  DAziZada xls;
  xls.NewFile(1);
  // Row 1 labels, row 3 the key; the range starts at column B.
  const char16_t* labels[] = {u"w", u"x", u"y", u"z"};
  const double keys3[] = {30, 10, 40, 20};
  for (int32_t i = 0; i < 4; ++i) {
    xls.SetCellValue(1, i + 2, UString(labels[i]), -1);
    xls.SetCellValue(3, i + 2, keys3[i], -1);
  }
  xls.SetCellValue(1, 6, UString(u"right"), -1);
  const int32_t keys[] = {3};
  const TSortOrder order[] = {TSortOrder::Descending};
  xls.Sort(TXlsCellRange::Create(1, 2, 3, 5), false, keys, order);
  std::vector<std::string> row1;
  for (int32_t c = 2; c <= 7; ++c) {
    const TCellValue v = xls.GetCellValue(1, c);
    const UString t = v.IsEmpty() ? UString() : v.ToSimpleString();
    row1.emplace_back(t.begin(), t.end());
  }
  EXPECT_EQ(row1, (std::vector<std::string>{"y", "w", "z", "x", "right", ""}));
}

TEST(ExcelFileSort, WithoutKeysTheFirstEightColumnsDecide) {
  DAziZada xls;
  xls.NewFile(1);
  // Equal in columns 1 to 8; column 9 would reverse them, column 1 of
  // rows 3 and 4 sorts them.
  for (int32_t c = 1; c <= 10; ++c) {
    xls.SetCellValue(1, c, c == 9 ? 2.0 : 1.0, -1);
    xls.SetCellValue(2, c, 1.0, -1);
    xls.SetCellValue(3, c, c == 1 ? 5.0 : 0.0, -1);
    xls.SetCellValue(4, c, c == 1 ? 4.0 : 0.0, -1);
  }
  xls.SetCellValue(1, 10, UString(u"first"), -1);
  xls.SetCellValue(2, 10, UString(u"second"), -1);
  xls.Sort(TXlsCellRange::Create(1, 1, 4, 10), true);
  EXPECT_EQ(Column(xls, 10, 1, 4), (std::vector<std::string>{"first", "second", "0", "0"}));
  EXPECT_EQ(Column(xls, 1, 1, 4), (std::vector<std::string>{"1", "1", "4", "5"}));
}

// The staging line leaves no row behind: the sheet has as many rows after a
// sort as before, whatever lies below the range and however it is sorted.
TEST(ExcelFileSort, TheRowCountStaysAsItWas) {
  struct {
    const char* Name;
    bool Below;          // a cell under the range
    bool ByRows;
    int32_t RangeRows;   // the range may reach past the last used row
  } cases[] = {
      {"rows, a cell below", true, true, 4},
      {"rows, the range ends the sheet", false, true, 4},
      {"rows, the range reaches past the used rows", false, true, 7},
      {"columns, a cell below", true, false, 4},
  };
  for (const auto& c : cases) {
    DAziZada xls;
    xls.NewFile(1);
    for (int32_t r = 1; r <= 4; ++r) {
      xls.SetCellValue(r, 1, double(5 - r), -1);
      xls.SetCellValue(r, 2, double(r), -1);
    }
    if (c.Below) xls.SetCellValue(6, 1, UString(u"below"), -1);
    const int32_t rowsBefore = xls.Get_RowCount();
    const int32_t keys[] = {1};
    xls.Sort(TXlsCellRange::Create(1, 1, c.RangeRows, 2), c.ByRows, c.ByRows ? std::span<const int32_t>(keys)
                                                                             : std::span<const int32_t>());
    EXPECT_EQ(xls.Get_RowCount(), rowsBefore) << c.Name;
    if (c.ByRows) {
      EXPECT_EQ(Column(xls, 1, 1, 4), (std::vector<std::string>{"1", "2", "3", "4"})) << c.Name;
    }
  }
}

TEST(ExcelFileSort, KeyItemsCompareKeysInOrderAndEmptyCellsLast) {
  const TSortOrder desc[] = {TSortOrder::Descending};
  const TKeyItem a(1, {TCellValue(1.0), TCellValue(5.0)}, desc, nullptr);
  const TKeyItem b(2, {TCellValue(1.0), TCellValue(3.0)}, desc, nullptr);
  const TKeyItem blank(3, {TCellValue(), TCellValue(0.0)}, desc, nullptr);
  const TKeyItem shorter(4, {TCellValue(1.0)}, desc, nullptr);
  // The second key is past the sort order: ascending.
  EXPECT_GT(a.CompareTo(b), 0);
  EXPECT_LT(b.CompareTo(a), 0);
  // Descending, an empty key still sorts after a value.
  EXPECT_LT(a.CompareTo(blank), 0);
  EXPECT_GT(blank.CompareTo(a), 0);
  EXPECT_GT(a.CompareTo(shorter), 0);
  EXPECT_EQ(a.CompareTo(a), 0);
}

// Refuses the formula parse once, at the given call.
class TFailOnceConverter : public testing_support::TTestBiff8Converter {
 public:
  int32_t FailAt = 0;
  std::unique_ptr<TParsedTokenList> ParseRPN(const IBiff8FormulaNames* names, int32_t row, int32_t col,
                                             std::span<const uint8_t> data, int32_t start, int32_t length, bool r3d,
                                             bool& hasSubtotal, bool& hasAggregate, bool isFmlaObject,
                                             TFunctionCache* cache) override {
    if (ParseCalls + 1 == FailAt) {
      ++ParseCalls;
      throw EDedoDivCoreException(u"injected failure");
    }
    return TTestBiff8Converter::ParseRPN(names, row, col, data, start, length, r3d, hasSubtotal, hasAggregate,
                                         isFmlaObject, cache);
  }
};

TEST(ExcelFileSort, AFailureWhileRowsMoveLeavesTheSheetAsItWas) {
  TFailOnceConverter converter;
  DAziZada xls;
  xls.NewFile(1);
  for (int32_t r = 1; r <= 4; ++r) xls.SetCellValue(r, 1, double(5 - r), -1);
  xls.SetCellValue(5, 1, UString(u"below"), -1);
  // A validation whose formula every range change reads through the
  // converter: the staging insertion reads it once, then each row move.
  auto dv = std::make_unique<TDataValidation>();
  dv->FValidationType = TDataValidationDataType::WholeNumber;
  dv->FCondition = TDataValidationConditionType::GreaterThan;
  dv->FirstFormula = TDvFormula{{0x1E, 0x00, 0x00}};
  xls.Workbook().Sheets().Item(0).DataValidation->AddRange(TXlsCellRange::Create(0, 2, 0, 2), std::move(dv), false);

  // Two rows moved (row 1 to the staging row, row 4 to row 1), the third fails.
  converter.FailAt = converter.ParseCalls + 4;
  EXPECT_EQ(MessageOf([&] { xls.Sort(TXlsCellRange::Create(1, 1, 4, 1), true); }), "injected failure");
  EXPECT_EQ(Column(xls, 1, 1, 6), (std::vector<std::string>{"4", "3", "2", "1", "below", ""}));

  // Without the failure the same sort goes through.
  xls.Sort(TXlsCellRange::Create(1, 1, 4, 1), true);
  EXPECT_EQ(Column(xls, 1, 1, 6), (std::vector<std::string>{"1", "2", "3", "4", "below", ""}));
}

TEST(ExcelFileAutoFilter, SetReadRemovedAndAsOpenpyxlReadsIt) {
  DAziZada xls;
  xls.NewFile(1);
  EXPECT_FALSE(xls.HasAutoFilter());
  EXPECT_TRUE(xls.GetAutoFilterRange().IsNull());
  EXPECT_FALSE(xls.HasAutoFilter(1, 1));

  xls.SetCellValue(1, 1, UString(u"name"), -1);
  xls.SetCellValue(1, 2, UString(u"score"), -1);
  xls.SetAutoFilter(1, 1, 5, 3);
  EXPECT_TRUE(xls.HasAutoFilter());
  const TXlsCellRange r = xls.GetAutoFilterRange();
  EXPECT_EQ((std::vector<int32_t>{r.Top, r.Left, r.Bottom, r.Right}), (std::vector<int32_t>{1, 1, 5, 3}));
  EXPECT_TRUE(xls.HasAutoFilter(5, 3));
  EXPECT_FALSE(xls.HasAutoFilter(6, 3));
  EXPECT_FALSE(xls.HasAutoFilter(2, 4));

  // The short form is one header row; no header cell removes the filter.
  xls.SetAutoFilter(2, 2, 4);
  const TXlsCellRange s = xls.GetAutoFilterRange();
  EXPECT_EQ((std::vector<int32_t>{s.Top, s.Left, s.Bottom, s.Right}), (std::vector<int32_t>{2, 2, 2, 4}));
  xls.SetAutoFilter(1, 3, 5, 2);
  EXPECT_FALSE(xls.HasAutoFilter());

  EXPECT_EQ(MessageOf([&] { xls.SetAutoFilter(0, 1, 5, 3); }), MessageOf([] { TExcelFile::CheckRow(0); }));
  DAziZada closed;
  EXPECT_EQ(MessageOf([&] { closed.HasAutoFilter(); }), MessageOf([&] { closed.CheckConnected(); }));

  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  xls.SetAutoFilter(1, 1, 5, 3);
  xls.Save(folder.File("filtered.xlsx"));
  xls.RemoveAutoFilter();
  EXPECT_FALSE(xls.HasAutoFilter());
  EXPECT_TRUE(xls.GetAutoFilterRange().IsNull());
  xls.Save(folder.File("unfiltered.xlsx"));
  for (const auto& [file, ref] : {std::pair<std::string, std::string>{"filtered.xlsx", "A1:C5"},
                                  std::pair<std::string, std::string>{"unfiltered.xlsx", "None"}}) {
    std::string out;
    ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_workbook_dump", ReadBytes(folder.Path / file),
                                                 out));
    ASSERT_FALSE(SplitLines(out).empty()) << out;
    EXPECT_EQ(SplitLines(out)[0], "sheet|Sheet1|None|" + ref) << file << "\n" << out;
  }
  // Our own reader finds it again.
  DAziZada copy;
  copy.Open(folder.File("filtered.xlsx"));
  const TXlsCellRange c = copy.GetAutoFilterRange();
  EXPECT_EQ((std::vector<int32_t>{c.Top, c.Left, c.Bottom, c.Right}), (std::vector<int32_t>{1, 1, 5, 3}));
}

TEST(ExcelFileCharts, ChartOperationsRefuseClearly) {
  DAziZada xls;
  EXPECT_EQ(MessageOf([&] { xls.GetChart(1, UString()); }), MessageOf([&] { xls.CheckConnected(); }));
  xls.NewFile(1);
  // A sheet without objects has no chart to give.
  EXPECT_NE(MessageOf([&] { xls.GetChart(1, UString()); }).find("There are no elements in the list"),
            std::string::npos);
  // A chart without a description to place it is no chart.
  EXPECT_FALSE(MessageOf([&] { xls.AddChart(nullptr, TChartType::Bar, TChartStyle::Create(2), false); }).empty());
  EXPECT_EQ(xls.Get_ObjectCount(), 0);
}

// A chart added to a worksheet is a chart object of its drawing, edited
// through the chart object and written into the xlsx copy with its chart.
TEST(ExcelFileCharts, AChartAddedToAWorksheetIsSavedWithItsChart) {
  DAziZada xls;
  xls.NewFile(2);
  for (int32_t r = 1; r <= 3; ++r) xls.SetCellValue(r, 1, double(r * 10), -1);
  auto props = std::make_shared<TShapeProperties>();
  props->Set_ShapeOptions(std::make_shared<TShapeOptionList>());
  props->Set_Anchor(TClientAnchor::Create(TZozAnchorType::MoveAndResize, 2, 0, 3, 0, 12, 0, 9, 0));
  props->Set_ShapeName(u"Marks");
  std::shared_ptr<IExcelChart> chart = xls.AddChart(props, TChartType::Bar, TChartStyle::Create(2), false);
  ASSERT_TRUE(chart);
  EXPECT_TRUE(chart->Get_IsXlsxChart());
  EXPECT_EQ(xls.Get_ObjectCount(), 1);
  EXPECT_EQ(xls.GetObjectName(1), u"Marks");
  chart->AddSeries(TChartSeries_Create(u"", u"=Sheet1!$A$1:$A$3", u"", TCellValue(), {}, {}, {}, {}, 0, 0, 0));

  TTempFolder folder;
  xls.Save(folder.File("chart.xlsx"));
  const std::string drawing = ZipMember(folder.Path / "chart.xlsx", "xl/drawings/drawing1.xml");
  EXPECT_NE(drawing.find("graphicFrame"), std::string::npos) << drawing;
  EXPECT_NE(drawing.find("name=\"Marks\""), std::string::npos) << drawing;
  const std::string part = ZipMember(folder.Path / "chart.xlsx", "xl/charts/chart1.xml");
  EXPECT_NE(part.find("barChart"), std::string::npos) << part;
  EXPECT_NE(part.find("Sheet1!$A$1:$A$3"), std::string::npos) << part;
  DAziZada copy;
  copy.Open(folder.File("chart.xlsx"));
  EXPECT_EQ(copy.Get_ObjectCount(), 1);
  std::shared_ptr<IExcelChart> again = copy.GetChart(1, UString());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Get_SeriesCount(), 1);
}

TEST(ExcelFileDataConnections, TheModelIsWrittenBackAndReadAgain) {
  DAziZada xls;
  xls.NewFile(1);
  EXPECT_EQ(xls.GetDataConnections()->Count(), 0);
  std::shared_ptr<IDataConnections> model = TDataConnections_Create();
  TDataConnection& c = model->Add();
  c.ID = 1;
  c.Name = u"Orders";
  c.ConnectionType = TDataConnectionType::ODBC;
  c.DbProperties = std::make_unique<TDataConnectionDbProperties>();
  c.DbProperties->Connection = u"DSN=orders";
  c.DbProperties->Command = u"select * from orders";
  xls.SetDataConnections(model);

  // A new model each time, read from the stored text.
  std::shared_ptr<IDataConnections> again = xls.GetDataConnections();
  ASSERT_NE(again, model);
  ASSERT_EQ(again->Count(), 1);
  EXPECT_EQ(again->Item(0).Name, u"Orders");
  EXPECT_EQ(again->Item(0).ConnectionType, TDataConnectionType::ODBC);
  ASSERT_NE(again->Item(0).DbProperties, nullptr);
  EXPECT_EQ(again->Item(0).DbProperties->Command, u"select * from orders");

  xls.SetDataConnections(nullptr);
  EXPECT_EQ(xls.GetDataConnections()->Count(), 0);
}

} }  // namespace
}  // namespace dedodiv
