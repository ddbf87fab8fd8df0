// Embedded charts added to a sheet drawing: the frame, its OBJ record with
// the chart, the anchor counted from 1 by the caller, and the way back
// through the drawing's chart lookup and a saved file.

#include <gtest/gtest.h>

#include <filesystem>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/chart/xlsx_chart_plot_area.h"
#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

struct TChartDrawing {
  DAziZada Xls;
  TSheet* Sheet = nullptr;
  TDrawing* Dwg = nullptr;
  TChartDrawing() {
    Xls.NewFile(1);
    Sheet = &Xls.Workbook().Sheets().Item(0);
    Dwg = Sheet->Notes->Drawing.get();
  }
  // An embedded chart over a chart space with one empty group of the kind.
  std::unique_ptr<TZozChart> NewChart(TChartType kind) {
    TWorkbookGlobals* globals = &Xls.Workbook().Globals();
    auto def = std::make_unique<TChartDef>(globals);
    def->XlsxChart = std::make_unique<TXlsxChartSpace>();
    def->XlsxChart->Chart = std::make_unique<TXlsxChartChartRecord>();
    def->XlsxChart->Chart->PlotArea = std::make_unique<TXlsxChartPlotArea>(TRandom::Create(1, 2, 3, 4));
    def->XlsxChart->Chart->PlotArea->AddEmptyChart(kind, 0);
    return std::make_unique<TZozChart>(globals, true, std::move(def));
  }
};

std::shared_ptr<TShapeProperties> ChartFrame(const TClientAnchor& anchor1Based, const UString& name) {
  auto props = std::make_shared<TShapeProperties>(TObjectType::Chart);
  props->Set_Anchor(anchor1Based);
  props->Set_ShapeName(name);
  props->Set_ShapeOptions(std::make_shared<TShapeOptionList>());
  return props;
}

TClientAnchor Cells(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  return TClientAnchor::Create(TZozAnchorType::MoveAndResize, r1, 0, c1, 0, r2, 0, c2, 0);
}

TEST(NewCharts, AChartFrameHoldsItsChartAtTheZeroBasedAnchor) {
  TChartDrawing n;
  std::unique_ptr<TZozChart> chart = n.NewChart(TChartType::Bar);
  TZozChart* held = chart.get();
  auto frame = ChartFrame(Cells(3, 2, 10, 6), u"Scores chart");
  frame->Set_Print(false);
  frame->Set_IsLocked(true);
  TEscherClientDataRecord* record =
      n.Dwg->AddChartFrom1BasedAnchor(nullptr, n.Sheet, 0, frame.get(), nullptr, false, std::move(chart));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(n.Dwg->Get_ObjectCount(), 1);
  TEscherSpContainerRecord* shape = ShapeContainerOf(record->Parent());
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->SP()->ShapeType(), 201) << "a host-control frame";
  auto* anchor = dynamic_cast<TEscherImageAnchorRecord*>(shape->ClientAnchor());
  ASSERT_NE(anchor, nullptr);
  const TClientAnchor placed = anchor->GetAnchor();
  EXPECT_EQ(placed.FRow1, 2);
  EXPECT_EQ(placed.FCol1, 1);
  EXPECT_EQ(placed.FRow2, 9);
  EXPECT_EQ(placed.FCol2, 5);
  auto* obj = dynamic_cast<ZUzObj*>(record->ClientData.get());
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->Get_ObjType(), 5);
  EXPECT_GE(obj->GetId(), 1);
  EXPECT_TRUE(obj->Get_IsLocked());
  EXPECT_FALSE(obj->Get_IsPrintable());
  EXPECT_EQ(obj->Chart(), static_cast<IChartSubstream*>(held));
  EXPECT_EQ(n.Dwg->GetChart(0, u""), static_cast<IChartSubstream*>(held));
  EXPECT_EQ(n.Dwg->DwgCache()->OptByName->FindObj(u"SCORES CHART"), shape->Opt());
  EXPECT_EQ(n.Dwg->GetChart(-1, u"@Scores chart"), static_cast<IChartSubstream*>(held));

  // A second chart takes the next object id and keeps the first in place.
  TEscherClientDataRecord* second = n.Dwg->AddChartFrom1BasedAnchor(
      nullptr, n.Sheet, 0, ChartFrame(Cells(12, 2, 20, 6), u"").get(), nullptr, false, n.NewChart(TChartType::Line));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(n.Dwg->Get_ObjectCount(), 2);
  EXPECT_EQ(dynamic_cast<ZUzObj*>(second->ClientData.get())->GetId(), obj->GetId() + 1);
  EXPECT_EQ(n.Dwg->GetChart(0, u""), static_cast<IChartSubstream*>(held));
}

TEST(NewCharts, NothingIsAddedWithoutADescription) {
  TChartDrawing n;
  EXPECT_EQ(n.Dwg->AddChartFrom1BasedAnchor(nullptr, n.Sheet, 0, nullptr, nullptr, false, n.NewChart(TChartType::Pie)),
            nullptr);
  auto bare = ChartFrame(Cells(1, 1, 4, 4), u"bare");
  bare->Set_ShapeOptions(nullptr);
  EXPECT_EQ(n.Dwg->AddChartFrom1BasedAnchor(nullptr, n.Sheet, 0, bare.get(), nullptr, false, n.NewChart(TChartType::Pie)),
            nullptr);
  EXPECT_EQ(n.Dwg->AddChart(nullptr, n.Sheet, 0, nullptr, nullptr, false, n.NewChart(TChartType::Pie)), nullptr);
  EXPECT_EQ(n.Dwg->Get_ObjectCount(), 0);
  EXPECT_FALSE(n.Dwg->HasTree()) << "no skeleton for nothing";
}

TEST(NewCharts, TheDescriptionsExtensionGoesWithTheChart) {
  TChartDrawing n;
  TObjectProperties props(Cells(1, 1, 5, 5), u"From a package");
  props.FShapeOptions = std::make_shared<TShapeProperties>();
  props.XlsxExtension = std::make_unique<TXlsxChartSpace>();
  props.FAutoFill = true;
  props.FAutoLine = false;
  TEscherClientDataRecord* record =
      n.Dwg->AddChart(nullptr, n.Sheet, 0, &props, nullptr, false, n.NewChart(TChartType::Area));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(props.XlsxExtension, nullptr);
  auto* obj = dynamic_cast<ZUzObj*>(record->ClientData.get());
  EXPECT_EQ(obj->XlsxExtension, nullptr);
  EXPECT_TRUE(obj->Get_IsAutoFill()) << "the fill flags come with the description";
  EXPECT_FALSE(obj->Get_IsAutoLine());
  EXPECT_TRUE(props.FText.TextExt.IsNull()) << "a chart gets no placeholder text";
}

TEST(NewCharts, AChartHeldAsAnXlsxChartSpaceStaysOutOfXlsFiles) {
  TChartDrawing n;
  n.Xls.SetCellValue(1, 1, u"score", 0);
  n.Dwg->AddChartFrom1BasedAnchor(nullptr, n.Sheet, 0, ChartFrame(Cells(2, 2, 12, 8), u"Saved").get(), nullptr,
                                  false, n.NewChart(TChartType::Bar));
  TObjectProperties box(Cells(14, 1, 16, 3), u"Box");
  box.FShapeOptions = std::make_shared<TShapeProperties>();
  n.Dwg->AddShape(nullptr, n.Sheet, 0, box, nullptr, false);
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "new_chart_saved.xls";
  std::vector<UString> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) { traced.push_back(e.Get_Message()); });
  n.Xls.Save(api_test::U16(path.string()), TFileFormats::Xls);
  capture.Stop();
  // The chart goes to the copy as chart records lent for the save.
  for (const UString& message : traced) EXPECT_EQ(message.find(u"left out"), UString::npos);
  DAziZada back;
  back.Open(api_test::U16(path.string()));
  std::filesystem::remove(path);
  // The frame and the shape beside it are written, and the workbook in
  // memory keeps both.
  TDrawing& read = *back.Workbook().Sheets().Item(0).Notes->Drawing;
  ASSERT_EQ(read.Get_ObjectCount(), 2);
  EXPECT_NE(read.DwgCache()->OptByName->FindObj(u"Box"), nullptr);
  EXPECT_EQ(n.Dwg->Get_ObjectCount(), 2);
  EXPECT_NE(n.Dwg->GetChart(-1, u"@Saved"), nullptr);
  EXPECT_TRUE(n.Dwg->GetChart(-1, u"@Saved")->ChartIsXlsx());
  // A chart of BIFF records (as read from an xls file) is no xlsx chart.
  TZozChart records(&n.Xls.Workbook().Globals(), true);
  EXPECT_FALSE(records.ChartIsXlsx());
}

} }  // namespace
}  // namespace dedodiv
