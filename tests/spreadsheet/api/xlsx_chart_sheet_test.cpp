// Chart sheets made for the workbook: what their chart holds and how the
// chart object reaches it; adding one through the workbook is refused, with
// the workbook left as it was, until the xlsx save can write its chart.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "spreadsheet/api/chart_sheets.h"
#include "spreadsheet/api/excel_file.h"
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
#include "spreadsheet/values/object_properties.h"

namespace dedodiv {
namespace {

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
      {"a sheet that could not be saved", [&](DAziZada& x) { AddChartSheet(x, 3, TChartType::Bar, style, true); },
       TZozErr::ErrInternal},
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
  // The last refusal says why.
  try {
    AddChartSheet(*xls, 1, TChartType::Line, style, false);
  } catch (const EDedoDivCoreException& e) {
    EXPECT_NE(std::string(e.what()).find("cannot be saved"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace dedodiv
