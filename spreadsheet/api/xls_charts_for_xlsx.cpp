// Charts held as BIFF8 records lent chart spaces for a package save.

#include "spreadsheet/api/xls_charts_for_xlsx.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "spreadsheet/api/chart_sheets.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/xls_chart.h"
#include "spreadsheet/chart/chart_options.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/chart_text_options.h"
#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_shape_walk.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"

namespace dedodiv {

namespace {

void TraceChart(const UString& message, const UString& fileName) {
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(message, fileName, UString()));
}

// A chart held only as its records.
bool HoldsRecordsOnly(const TZozChart* chart) {
  return chart && chart->Chart && !chart->Chart->IsXlsxChart() && chart->Chart->ChartCache;
}

// What the records' chart object reads of a chart, taken before the chart
// gets its chart space (the object answers from the space after).
struct TChartContent {
  TChartStyle Style;
  std::vector<IChartOptions> Groups;  // by z-order
  std::vector<IChartSeries> Series;
  std::vector<IChartBubbleSeries> Bubbles;  // beside Series; empty outside bubble groups
  IDataLabel Title;
  IChartLegend Legend;
  std::vector<IChartAxis> Axes;
};

TChartContent ReadContent(IExcelChart& source) {
  TChartContent content;
  content.Style = source.Get_Style();
  content.Groups = source.Get_ChartOptions();
  std::stable_sort(content.Groups.begin(), content.Groups.end(),
                   [](const IChartOptions& a, const IChartOptions& b) { return a->Get_ZOrder() < b->Get_ZOrder(); });
  const int32_t count = source.Get_SeriesCount();
  for (int32_t i = 1; i <= count; ++i) {
    content.Series.push_back(source.GetSeries(i, true, false, true));
    const int32_t group = content.Series.back()->Get_ChartOptionsIndex();
    const bool bubble = std::any_of(content.Groups.begin(), content.Groups.end(), [&](const IChartOptions& g) {
      return g->Get_ZOrder() == group && g->Get_ChartType() == TChartType::Bubble;
    });
    content.Bubbles.push_back(bubble ? source.GetBubbleSeries(i, true, false) : nullptr);
  }
  content.Title = source.GetTitle();
  content.Legend = source.GetChartLegend();
  content.Axes = source.GetChartAxis();
  return content;
}

// Runs a step that only refines the chart; a refusal names the part in
// leftOut.
void Refine(std::vector<UString>& leftOut, const UString& what, const std::function<void()>& step) {
  try {
    step();
  } catch (const Exception&) {
    leftOut.push_back(what);
  }
}

// Gives the chart a chart space holding the content; the parts the space
// refused are named in leftOut. Throws when the chart cannot be made.
void BuildChartSpace(DAziZada& workbook, TZozChart& chart, TCellList* cells, const TChartContent& content,
                     std::vector<UString>& leftOut) {
  if (content.Groups.empty()) throw EGeneralException(u"it has no chart group");
  const auto axisOf = [](const IChartOptions& group) { return std::clamp(group->Get_AxisNumber(), 0, 1); };
  std::unique_ptr<TXlsxChartSpace> space =
      CreateChartSpace(workbook, content.Groups.front()->Get_ChartType(), axisOf(content.Groups.front()),
                       content.Style, false);
  space->ZozChart = &chart;
  chart.Chart->XlsxChart = std::move(space);
  const std::shared_ptr<IExcelChart> target = CreateChartContainer(&workbook, &chart, cells, false);
  std::vector<bool> placed(content.Series.size(), false);
  for (size_t g = 0; g < content.Groups.size(); ++g) {
    const IChartOptions& group = content.Groups[g];
    if (g > 0) target->AddSubchart(group->Get_ChartType(), axisOf(group));
    const int32_t subchart = target->Get_SubchartCount();
    Refine(leftOut, u"the options of a chart group", [&] { target->SetChartOptions(subchart, group); });
    for (size_t s = 0; s < content.Series.size(); ++s) {
      if (content.Series[s]->Get_ChartOptionsIndex() != group->Get_ZOrder()) continue;
      const int32_t index = target->AddSeries(content.Series[s]);
      placed[s] = true;
      if (content.Bubbles[s])
        Refine(leftOut, u"the bubble sizes of a series", [&] { target->SetBubbleSeries(index, content.Bubbles[s]); });
    }
  }
  if (std::find(placed.begin(), placed.end(), false) != placed.end()) leftOut.push_back(u"series of no chart group");
  if (content.Title) Refine(leftOut, u"the title", [&] { target->SetTitle(content.Title); });
  if (content.Legend) Refine(leftOut, u"the legend", [&] { target->SetChartLegend(content.Legend); });
  else Refine(leftOut, u"the absence of a legend", [&] { target->RemoveChartLegend(); });
  // The records keep an axis pair under groups that show none (a pie);
  // a chart space without axes has nothing to take from them.
  if (!target->GetChartAxis().empty())
    for (const IChartAxis& axis : content.Axes)
      if (axis) Refine(leftOut, u"an axis", [&] { target->SetChartAxis(axis); });
}

UString JoinParts(const std::vector<UString>& parts) {
  std::vector<UString> unique;
  for (const UString& part : parts)
    if (std::find(unique.begin(), unique.end(), part) == unique.end()) unique.push_back(part);
  UString text;
  for (size_t i = 0; i < unique.size(); ++i) text += (i > 0 ? u", " : u"") + unique[i];
  return text;
}

}  // namespace

TLentXlsxCharts::TLentXlsxCharts(DAziZada& workbook, const UString& fileName) {
  TWorkbook& book = workbook.Workbook();
  // The chart objects belong to the active sheet: each sheet is made active
  // while its charts are read and built, and the workbook's active sheet
  // (the object's and its window's) is put back after.
  const int32_t activeSheet = workbook.Get_ActiveSheet();
  const size_t window = size_t(std::max(workbook.Get_ActiveWindow() - 1, 0));
  auto& windows = book.Globals().Window1;
  const int32_t windowSheet = window < windows.size() && windows[window] ? windows[window]->Get_ActiveSheet() : -1;

  const auto lend = [&](int32_t sheetIndex, TZozChart& chart, TCellList* cells, const UString& what) {
    std::vector<UString> leftOut;
    try {
      TChartContent content;
      {
        const std::shared_ptr<IExcelChart> source = CreateChartContainer(&workbook, &chart, cells, false);
        content = ReadContent(*source);
      }
      BuildChartSpace(workbook, chart, cells, content, leftOut);
    } catch (const Exception& e) {
      chart.Chart->XlsxChart.reset();
      TraceChart(what + u" of the sheet \"" + book.Globals().GetSheetName(sheetIndex) +
                u"\" could not be made a chart of the package (" + e.Message() + u"): it was left out of the copy.",
            fileName);
      return;
    }
    FLent.push_back(chart.Chart.get());
    if (!leftOut.empty())
      TraceChart(what + u" of the sheet \"" + book.Globals().GetSheetName(sheetIndex) + u"\" is saved without " +
                JoinParts(leftOut) + u": the chart of the package could not take them.",
            fileName);
  };

  const auto restore = [&] {
    if (activeSheet >= 1 && activeSheet != workbook.Get_ActiveSheet()) workbook.Set_ActiveSheet(activeSheet);
    if (windowSheet >= 0 && window < windows.size() && windows[window]) windows[window]->Set_ActiveSheet(windowSheet);
  };
  try {
    for (int32_t s = 0; s < book.Sheets().Count(); ++s) {
      TSheet& sheet = book.Sheets().Item(s);
      bool active = false;
      const auto activate = [&] {
        if (!active) workbook.Set_ActiveSheet(s + 1);
        active = true;
      };
      // The chart object marks the objects of a sheet read from a package
      // changed as it builds; nothing of the sheet changes for the save.
      TKeptDrawingList* kept = sheet.KeptDrawings.get();
      const bool keptChanged = kept && kept->ObjectsChanged;
      struct TKeepMark {
        TKeptDrawingList* List;
        bool Value;
        ~TKeepMark() {
          if (List) List->ObjectsChanged = Value;
        }
      } keepMark{kept, keptChanged};
      if (auto* chartSheet = dynamic_cast<TZozChart*>(&sheet); HoldsRecordsOnly(chartSheet)) {
        activate();
        TCellList cells(&book.Globals());
        lend(s, *chartSheet, &cells, u"The chart");
      }
      // The charts of a chart sheet's drawing are its own; only worksheets
      // show embedded charts.
      TDrawing* drawing = sheet.Notes ? sheet.Notes->Drawing.get() : nullptr;
      if (sheet.SheetType() != TSheetType::Worksheet || !drawing || !drawing->HasTree()) continue;
      ForEachDrawingShape(*drawing, [&](TEscherOPTRecord& opt) {
        ZUzObj* obj = opt.GetObj();
        auto* chart = obj ? dynamic_cast<TZozChart*>(obj->Chart()) : nullptr;
        if (!HoldsRecordsOnly(chart)) return;
        activate();
        lend(s, *chart, sheet.Cells.get(), u"The chart \"" + opt.ShapeName() + u"\"");
      });
    }
  } catch (...) {
    for (TChartDef* chart : FLent) chart->XlsxChart.reset();
    restore();
    throw;
  }
  restore();
}

TLentXlsxCharts::~TLentXlsxCharts() {
  for (TChartDef* chart : FLent) chart->XlsxChart.reset();
}

}  // namespace dedodiv
