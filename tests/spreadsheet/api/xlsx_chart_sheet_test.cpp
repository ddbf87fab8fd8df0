// Chart sheets made for the workbook: what their chart holds and how the
// chart object reaches it; adding one through the workbook is refused, with
// the workbook left as it was, until the xlsx save can write its chart. Then
// the objects drawn on a chart sheet, counted, described, given text and
// deleted through the chart object, and the user shapes of an xlsx chart,
// a shape added through the chart included.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "spreadsheet/api/chart_sheets.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/chart/excel_chart_interface.h"
#include "spreadsheet/chart/chart_options.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/chart/xlsx_chart_test_support.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

class XlsxChartSheetApi : public ::testing::Test {
 protected:
  void SetUp() override { xls = xlsx_chart_test::NewBook(); }

  // A chart sheet made for the workbook, inserted before the 1-based
  // position and made active; its chart.
  std::shared_ptr<IExcelChart> InsertMade(int32_t before, TChartType kind, int32_t style, bool rounded) {
    xls->Workbook().InsertSheets(-1, before - 1, 1, nullptr,
                                 CreateChartSheet(*xls, kind, TChartStyle::Create(style), rounded));
    xls->Set_ActiveSheet(before);
    return xls->GetChart(1, UString());
  }
  TZozChart* ChartSheetAt(int32_t sheet) {
    return dynamic_cast<TZozChart*>(&xls->Workbook().Sheets().Item(sheet - 1));
  }
  // The sheet names in order, for checking that nothing moved.
  std::vector<UString> Names() {
    std::vector<UString> names;
    const int32_t active = xls->Get_ActiveSheet();
    for (int32_t i = 1; i <= xls->Get_SheetCount(); ++i) {
      xls->Set_ActiveSheet(i);
      names.push_back(xls->Get_SheetName());
    }
    xls->Set_ActiveSheet(active);
    return names;
  }

  std::unique_ptr<DAziZada> xls;
};

TEST_F(XlsxChartSheetApi, AMadeChartSheetHoldsAnEmptyChartOfTheKind) {
  struct Case {
    int32_t before;
    TChartType kind;
    int32_t style;
    bool rounded;
    int32_t storedStyle;
  };
  const Case cases[] = {
      {1, TChartType::Bar, 5, false, 5},
      {2, TChartType::Line, 105, true, 105},
      {3, TChartType::Pie, 0, false, 2},  // no style given reads as style 2
      {3, TChartType::Scatter, 48, false, 48},
      {2, TChartType::Area, 148, true, 148},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    SetUp();
    xls->Set_OptionsDates1904(c.rounded);
    std::shared_ptr<IExcelChart> chart = InsertMade(c.before, c.kind, c.style, c.rounded);
    ASSERT_TRUE(chart);
    EXPECT_EQ(xls->Get_SheetType(), TSheetType::Chart);
    EXPECT_EQ(xls->Get_ChartCount(), 1);

    EXPECT_TRUE(chart->Get_IsXlsxChart());
    ASSERT_EQ(chart->Get_SubchartCount(), 1);
    EXPECT_EQ(chart->Get_ChartOptions().at(0)->Get_ChartType(), c.kind);
    EXPECT_EQ(chart->Get_SeriesCount(), 0);
    const TXlsxChartSpace* space = ChartSheetAt(c.before)->Chart->GetXlsxChart();
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->Style, c.storedStyle);
    EXPECT_EQ(space->RoundedCorners, c.rounded);
    EXPECT_EQ(space->Date1904, c.rounded);
    EXPECT_EQ(space->ZozChart, ChartSheetAt(c.before));
    // The chart object and the sheet's chart are one chart.
    chart->AddSeries(TChartSeries_Create(u"=Data!$A$1", u"=Data!$B$2:$B$4", u"=Data!$A$2:$A$4", TCellValue(), {},
                                         {}, {}, {}, 0, 0, 0));
    EXPECT_EQ(xls->GetChart(1, UString())->Get_SeriesCount(), 1);
  }
}

TEST_F(XlsxChartSheetApi, AddingIsRefusedWithTheWorkbookLeftAsItWas) {
  struct Case {
    const char* what;
    std::function<void(DAziZada&)> add;
    TZozErr code;  // ErrInternal: a refusal without a code of its own
  };
  const TChartStyle style = TChartStyle::Create(2);
  const Case cases[] = {
      {"before the first", [&](DAziZada& x) { AddChartSheet(x, 0, TChartType::Bar, style, false); },
       TZozErr::ErrInvalidValue},
      {"past the end", [&](DAziZada& x) { AddChartSheet(x, 4, TChartType::Bar, style, false); },
       TZozErr::ErrInvalidValue},
      {"unknown kind", [&](DAziZada& x) { AddChartSheet(x, 1, TChartType::Unknown, style, false); },
       TZozErr::ErrInternal},
      {"surface", [&](DAziZada& x) { AddChartSheet(x, 1, TChartType::Surface, style, false); }, TZozErr::ErrInternal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    xls->Set_ActiveSheet(2);
    std::string message;
    try {
      c.add(*xls);
      ADD_FAILURE() << "no error raised";
    } catch (const EDedoDivCoreException& e) {
      if (c.code != TZozErr::ErrInternal) EXPECT_EQ(e.ErrorCode(), c.code);
      message = e.what();
    } catch (const std::exception& e) {
      EXPECT_EQ(c.code, TZozErr::ErrInternal);
      message = e.what();
    }
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(Names(), (std::vector<UString>{u"Data", u"Other"}));
    EXPECT_EQ(xls->Get_ActiveSheet(), 2);
  }
}

// A chart sheet of record-tree charts after the two worksheets, with two
// shapes, "Box" and "Oval", on its drawing.
class ChartSheetObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    xls = xlsx_chart_test::NewBook();
    TWorkbook& book = xls->Workbook();
    book.InsertSheets(-1, 2, 1, nullptr,
                      std::make_unique<TZozChart>(&book.Globals(), false, std::make_unique<TChartDef>(&book.Globals())));
    sheet = dynamic_cast<TZozChart*>(&book.Sheets().Item(2));
    ASSERT_TRUE(sheet && sheet->Notes && sheet->Notes->Drawing);
    for (const char16_t* name : {u"Box", u"Oval"}) {
      TObjectProperties props(TClientAnchor::Create(TZozAnchorType::MoveAndResize, 1, 0, 1, 0, 4, 0, 3, 0), name);
      auto options = std::make_shared<TShapeProperties>();
      options->Set_ShapeType(TShapeType::Rectangle);
      props.FShapeOptions = options;
      sheet->Notes->Drawing->AddShape(xls.get(), sheet, 2, props, nullptr, false);
    }
    xls->Set_ActiveSheet(3);
    chart = xls->GetChart(1, UString());
    ASSERT_TRUE(chart && !chart->Get_IsXlsxChart());
  }
  UString Text(int32_t index) { return chart->GetObjectProperties(index, true)->Get_Text().ToString(); }

  std::unique_ptr<DAziZada> xls;
  TZozChart* sheet = nullptr;
  std::shared_ptr<IExcelChart> chart;
};

TEST_F(ChartSheetObjects, CountedDescribedAndGivenText) {
  EXPECT_EQ(chart->Get_ObjectCount(), 2);
  EXPECT_EQ(chart->Get_ImageCount(), 0);
  EXPECT_EQ(chart->GetObjectProperties(1, false)->Get_ShapeName(), u"Box");
  EXPECT_EQ(chart->GetObjectProperties(2, true)->Get_ShapeName(), u"Oval");
  chart->SetObjectText(2, u"", std::u16string(u"plain"));
  EXPECT_EQ(Text(2), u"plain");
  chart->SetObjectText(1, u"", TRichString(u"rich"));
  EXPECT_EQ(Text(1), u"rich");
  chart->SetObjectText(1, u"@Oval", TDrawingRichString::Create(u"by name"));
  EXPECT_EQ(Text(2), u"by name");
  EXPECT_EQ(Text(1), u"rich");
}

TEST_F(ChartSheetObjects, DeletedByIndexOrPath) {
  chart->DeleteObject(1);
  ASSERT_EQ(chart->Get_ObjectCount(), 1);
  EXPECT_EQ(chart->GetObjectProperties(1, false)->Get_ShapeName(), u"Oval");
  chart->DeleteObject(1, u"@Oval");
  EXPECT_EQ(chart->Get_ObjectCount(), 0);
  // The worksheets' drawings are not the chart's.
  xls->Set_ActiveSheet(1);
  EXPECT_EQ(xls->Workbook().Sheets().Item(0).Notes->Drawing->Get_ObjectCount(), 0);
}

TEST_F(ChartSheetObjects, IndexesOutsideTheObjectsAreRefused) {
  const std::function<void()> calls[] = {
      [&] { chart->GetObjectProperties(0, false); },
      [&] { chart->GetObjectProperties(3, false); },
      [&] { chart->SetObjectText(3, u"", std::u16string(u"x")); },
      [&] { chart->SetObjectText(0, u"", TRichString(u"x")); },
      [&] { chart->DeleteObject(3); },
      [&] { chart->DeleteObject(-1, u""); },
  };
  for (size_t i = 0; i < std::size(calls); ++i) {
    SCOPED_TRACE(i);
    try {
      calls[i]();
      ADD_FAILURE() << "no error raised";
    } catch (const EDedoDivCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidValue);
    }
  }
  EXPECT_EQ(chart->Get_ObjectCount(), 2);
  EXPECT_EQ(Text(1), u"");
}

// Once the chart sheet is deleted, its objects are out of reach.
TEST_F(ChartSheetObjects, AGoneChartHasNoObjects) {
  xls->DeleteSheet(1);
  const std::function<void()> calls[] = {
      [&] { chart->Get_ObjectCount(); },
      [&] { chart->GetObjectProperties(1, false); },
      [&] { chart->SetObjectText(1, u"", std::u16string(u"x")); },
      [&] { chart->DeleteObject(1); },
  };
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "no error raised";
    } catch (const EDedoDivCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), TZozErr::ErrNotConnected);
    }
  }
}

// The objects of an xlsx chart are its user shapes: given text and deleted
// in the chart sheet's drawing, with the chart's list of anchors following.
TEST_F(XlsxChartSheetApi, UserShapesAreEditedInTheSheetDrawing) {
  std::shared_ptr<IExcelChart> chart = InsertMade(3, TChartType::Bar, 2, false);
  TXlsxChartSpace* space = ChartSheetAt(3)->Chart->GetXlsxChart();
  space->UserShapes = std::make_unique<TChartShapePropsList>();
  space->UserShapes->Items.push_back(std::make_unique<TChartShapeProps>());
  space->UserShapes->Items[0]->px2 = 0.5;
  TDrawing& drawing = *ChartSheetAt(3)->Notes->Drawing;
  for (const char16_t* name : {u"Box", u"Oval"}) {
    TObjectProperties props(TClientAnchor::Create(true, TZozAnchorType::MoveAndResize, 400, 0, 800, 0, 1200, 0, 2000, 0),
                            name);
    auto options = std::make_shared<TShapeProperties>();
    options->Set_ShapeType(TShapeType::Rectangle);
    props.FShapeOptions = options;
    drawing.AddShape(xls.get(), ChartSheetAt(3), 2, props, nullptr, false);
  }
  // The list says one shape until a change brings it into step.
  ASSERT_EQ(chart->Get_ObjectCount(), 1);
  chart->SetObjectText(1, u"", std::u16string(u"x"));
  ASSERT_EQ(chart->Get_ObjectCount(), 2);
  EXPECT_EQ(chart->GetObjectProperties(1, true)->Get_Text().ToString(), u"x");
  EXPECT_EQ(space->UserShapes->Items[0]->px2, 0.5) << "the first shape keeps its entry";
  // The second gets one from its chart coordinates.
  EXPECT_EQ(space->UserShapes->Items[1]->px1, 0.2);
  EXPECT_EQ(space->UserShapes->Items[1]->py2, 0.3);
  EXPECT_TRUE(space->UserShapesChanged);
  chart->DeleteObject(1);
  EXPECT_EQ(drawing.Get_ObjectCount(), 1);
  ASSERT_EQ(space->UserShapes->Items.size(), 1u);
  EXPECT_EQ(space->UserShapes->Items[0]->px1, 0.2);
  EXPECT_EQ(chart->GetObjectProperties(1, false)->Get_ShapeName(), u"Oval");
  EXPECT_ANY_THROW(chart->DeleteObject(2));
}


// A shape added through an xlsx chart is one of its user shapes: its entry
// takes the chart coordinates of its anchor, and the saved copy gives it back
// over the chart.
TEST(XlsxChartSheetShapes, AShapeAddedToAChartIsAUserShapeOfTheCopy) {
  const TClientAnchor anchor =
      TClientAnchor::Create(true, TZozAnchorType::MoveAndResize, 400, 0, 800, 0, 1200, 0, 2000, 0);
  const auto chartSheetChart = [](DAziZada& book) {
    for (int32_t sheet = 1; sheet <= book.Get_SheetCount(); ++sheet) {
      book.Set_ActiveSheet(sheet);
      if (book.Get_SheetType() == TSheetType::Chart) return book.GetChart(1, UString());
    }
    return std::shared_ptr<IExcelChart>();
  };
  DAziZada xls;
  xls.Open(api_test::U16(api_test::Fixture("chartsheet_xlsxwriter.xlsx")));
  std::shared_ptr<IExcelChart> chart = chartSheetChart(xls);
  ASSERT_TRUE(chart && chart->Get_IsXlsxChart());
  ASSERT_EQ(chart->Get_ObjectCount(), 0);
  auto box = TShapeProperties::Create();
  box->Set_ShapeType(TShapeType::Rectangle);
  box->Set_ShapeOptions(std::make_shared<TShapeOptionList>());
  box->Set_Anchor(anchor);
  box->Set_ShapeName(u"Verdict");
  box->Set_Text(TDrawingRichString::Create(u"Passed"));
  EXPECT_EQ(chart->AddAutoShape(box), 1);
  // The chart tells its objects' anchors as its drawing holds them.
  EXPECT_EQ(chart->GetObjectProperties(1, false)->Get_Anchor(), anchor.Dec());

  TMemoryStream copy;
  xls.Save(copy, TFileFormats::Xlsx);
  DAziZada again;
  again.Open(*TMemoryStream_Create(copy.Data()), TFileFormats::Xlsx);
  std::shared_ptr<IExcelChart> read = chartSheetChart(again);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->Get_ObjectCount(), 1);
  const std::shared_ptr<TShapeProperties> props = read->GetObjectProperties(1, true);
  EXPECT_EQ(props->Get_ShapeName(), u"Verdict");
  EXPECT_EQ(props->Get_Text().ToString(), u"Passed");
  EXPECT_EQ(props->Get_Anchor(), anchor.Dec());
}
} }  // namespace
}  // namespace dedodiv
