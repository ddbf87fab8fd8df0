// Charts held as BIFF8 records lent chart spaces for a package save, and
// charts held as chart spaces lent BIFF8 records for an .xls save.

#include "spreadsheet/api/xls_charts_for_xlsx.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "spreadsheet/api/chart_sheets.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/xls_chart.h"
#include "spreadsheet/chart/chart_axis_records.h"
#include "spreadsheet/chart/chart_group_options.h"
#include "spreadsheet/chart/chart_group_records.h"
#include "spreadsheet/chart/chart_options.h"
#include "spreadsheet/chart/chart_text_records.h"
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
#include "spreadsheet/records/record_input.h"
#include "spreadsheet/records/record_loader.h"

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
  std::vector<IChartOptions> Listed;  // as the chart lists them; a package chart's series name their group by its place here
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
  content.Listed = content.Groups;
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

namespace {

using TChartVisit = std::function<void(int32_t sheetIndex, TZozChart& chart, TCellList* cells, const UString& what)>;

// Calls visit for every chart of the workbook that holds answers for: the
// charts of chart sheets and the embedded charts of worksheets, inside
// groups too. The chart objects belong to the active sheet: each sheet is
// made active while its charts are visited, and the workbook's active sheet
// (the object's and its window's) is put back after, whether visit throws
// or not.
void ForEachChart(DAziZada& workbook, bool (*holds)(const TZozChart*), const TChartVisit& visit) {
  TWorkbook& book = workbook.Workbook();
  const int32_t activeSheet = workbook.Get_ActiveSheet();
  const size_t window = size_t(std::max(workbook.Get_ActiveWindow() - 1, 0));
  auto& windows = book.Globals().Window1;
  const int32_t windowSheet = window < windows.size() && windows[window] ? windows[window]->Get_ActiveSheet() : -1;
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
      if (auto* chartSheet = dynamic_cast<TZozChart*>(&sheet); holds(chartSheet)) {
        activate();
        TCellList cells(&book.Globals());
        visit(s, *chartSheet, &cells, u"The chart");
      }
      // The charts of a chart sheet's drawing are its own; only worksheets
      // show embedded charts.
      TDrawing* drawing = sheet.Notes ? sheet.Notes->Drawing.get() : nullptr;
      if (sheet.SheetType() != TSheetType::Worksheet || !drawing || !drawing->HasTree()) continue;
      ForEachDrawingShape(*drawing, [&](TEscherOPTRecord& opt) {
        ZUzObj* obj = opt.GetObj();
        auto* chart = obj ? dynamic_cast<TZozChart*>(obj->Chart()) : nullptr;
        if (!holds(chart)) return;
        activate();
        visit(s, *chart, sheet.Cells.get(), u"The chart \"" + opt.ShapeName() + u"\"");
      });
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

UString SheetNameOf(DAziZada& workbook, int32_t sheetIndex) {
  return workbook.Workbook().Globals().GetSheetName(sheetIndex);
}

}  // namespace

TLentXlsxCharts::TLentXlsxCharts(DAziZada& workbook, const UString& fileName) {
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
      TraceChart(what + u" of the sheet \"" + SheetNameOf(workbook, sheetIndex) +
                u"\" could not be made a chart of the package (" + e.Message() + u"): it was left out of the copy.",
            fileName);
      return;
    }
    FLent.push_back(chart.Chart.get());
    if (!leftOut.empty())
      TraceChart(what + u" of the sheet \"" + SheetNameOf(workbook, sheetIndex) + u"\" is saved without " +
                JoinParts(leftOut) + u": the chart of the package could not take them.",
            fileName);
  };
  try {
    ForEachChart(workbook, HoldsRecordsOnly, lend);
  } catch (...) {
    for (TChartDef* chart : FLent) chart->XlsxChart.reset();
    throw;
  }
}

TLentXlsxCharts::~TLentXlsxCharts() {
  for (TChartDef* chart : FLent) chart->XlsxChart.reset();
}

// --- Chart spaces lent BIFF8 records for an .xls save ---

namespace {

// A chart held only as its chart space.
bool HoldsSpaceOnly(const TZozChart* chart) {
  return chart && chart->Chart && chart->Chart->IsXlsxChart() && chart->Chart->ChartRecords.Count() == 0;
}

// A BIFF8 record stream as a file holds it, record by record.
class TChartRecordWriter {
 public:
  void Add(uint16_t id, const std::vector<uint16_t>& words = {}) {
    Put(id);
    Put(uint16_t(words.size() * 2));
    for (uint16_t word : words) Put(word);
  }
  // A record of `zeros` empty words followed by the words given.
  void AddAfterZeros(uint16_t id, size_t zeros, const std::vector<uint16_t>& words) {
    std::vector<uint16_t> all(zeros, 0);
    all.insert(all.end(), words.begin(), words.end());
    Add(id, all);
  }
  void Begin() { Add(XlrChart::BEGIN); }
  void End() { Add(XlrChart::END); }
  const TBytes& Bytes() const { return FBytes; }

 private:
  void Put(uint16_t word) {
    FBytes.push_back(uint8_t(word));
    FBytes.push_back(uint8_t(word >> 8));
  }
  TBytes FBytes;
};

constexpr uint16_t AXESUSED = 0x1046;
constexpr uint16_t CATSERRANGE = 0x1020;
constexpr uint16_t VALUERANGE = 0x101F;
constexpr uint16_t AXCEXT = 0x1062;
constexpr uint16_t AXISLINEFORMAT = 0x1021;
constexpr uint16_t LINEFORMAT = 0x1007;
constexpr uint16_t CHARTFORMATLINK = 0x1022;

uint16_t Percent(double fraction) { return uint16_t(int16_t(std::clamp(std::lround(fraction * 100), -32768L, 32767L))); }

uint16_t StackFlags(TStackedMode mode) {
  if (mode == TStackedMode::Stacked100) return 3;
  return mode == TStackedMode::Stacked ? 1 : 0;
}

// The record saying what a group draws; a kind the records do not take
// is refused.
void AddGroupKind(TChartRecordWriter& out, const IChartOptions& group) {
  const TChartOptions* options = group.get();
  if (const auto* bar = dynamic_cast<const TBarChartOptions*>(options); bar && group->Get_ChartType() == TChartType::Bar) {
    uint16_t flags = bar->Get_Horizontal() ? 1 : 0;
    if (bar->Get_StackedMode() == TStackedMode::Stacked) flags |= 2;
    if (bar->Get_StackedMode() == TStackedMode::Stacked100) flags |= 6;
    if (bar->Get_HasShadow()) flags |= 8;
    out.Add(XlrChart::BAR, {Percent(bar->Get_BarOverlap()), Percent(bar->Get_CategoriesGap()), flags});
    return;
  }
  if (const auto* line = dynamic_cast<const TAreaLineChartOptions*>(options)) {
    const uint16_t flags = uint16_t(StackFlags(line->Get_StackedMode()) | (line->Get_HasShadow() ? 4 : 0));
    if (group->Get_ChartType() == TChartType::Line) return out.Add(XlrChart::LINE, {flags});
    if (group->Get_ChartType() == TChartType::Area) return out.Add(XlrChart::AREA, {flags});
  }
  if (const auto* pie = dynamic_cast<const TPieChartOptions*>(options); pie && group->Get_ChartType() == TChartType::Pie) {
    out.Add(XlrChart::PIE, {uint16_t(std::clamp(pie->Get_FirstSliceAngle(), 0, 359)),
                            uint16_t(pie->Get_IsDoughnut() ? std::clamp(pie->Get_DoughnutRadius(), 10, 90) : 0),
                            uint16_t(pie->Get_HasShadow() ? 1 : 0)});
    return;
  }
  if (dynamic_cast<const TScatterChartOptions*>(options) && group->Get_ChartType() == TChartType::Scatter) {
    out.Add(XlrChart::SCATTER, {100, 1, 0});
    return;
  }
  throw EGeneralException(u"an .xls file holds no chart group of its kind");
}

// TICK: outside major marks, labels next to the axis, automatic colour and rotation.
void AddTick(TChartRecordWriter& out) {
  out.Add(XlrChart::TICK, {0x0002, 0x0103, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0023, 0x004D, 0});
}

// A value axis with every bound automatic.
void AddValueRange(TChartRecordWriter& out) { out.AddAfterZeros(VALUERANGE, 20, {0x011F}); }

// The category (or, for scatter groups, x-value) axis and the value axis
// of an axis group; the primary value axis shows its major gridlines.
void AddAxes(TChartRecordWriter& out, bool xValues, bool primary) {
  out.AddAfterZeros(XlrChart::AXIS, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0});
  out.Begin();
  if (xValues) {
    AddValueRange(out);
  } else {
    out.Add(CATSERRANGE, {1, 1, 1, 1});
    out.Add(AXCEXT, {0, 0, 1, 0, 1, 0, 0, 0, 0x00EF});
  }
  AddTick(out);
  out.End();
  out.Add(XlrChart::AXIS, {1, 0, 0, 0, 0, 0, 0, 0, 0});
  out.Begin();
  AddValueRange(out);
  AddTick(out);
  if (primary) {
    out.Add(AXISLINEFORMAT, {1});
    out.Add(LINEFORMAT, {0x8080, 0x0080, 0, 0xFFFF, 0, 0x0017});
  }
  out.End();
}

void AddLegend(TChartRecordWriter& out, const TChartLegend& legend) {
  int32_t placement = int32_t(legend.Get_Placement());
  if (placement < 0 || placement > 4) placement = int32_t(TChartLegendPlacement::Right);
  const bool vertical = placement == int32_t(TChartLegendPlacement::Right) ||
                        placement == int32_t(TChartLegendPlacement::Left);
  // Automatic position, docked where the legend says, one line apart.
  out.Add(XlrChart::LEGEND, {0, 0, 0, 0, 0, 0, 0, 0, uint16_t(placement | 0x100), uint16_t(vertical ? 0x1D : 0x0D)});
  out.Begin();
  out.Add(XlrChart::POS, {5, 2, 0, 0, 0, 0, 0, 0, 0, 0});
  out.End();
}

// The groups in the order their records take: those on the primary axes,
// then those on the secondary axes, each by z-order. The place of a group
// in this order is its drawing order in the records.
std::vector<IChartOptions> GroupsInRecordOrder(const std::vector<IChartOptions>& groups) {
  std::vector<IChartOptions> ordered = groups;
  std::stable_partition(ordered.begin(), ordered.end(),
                        [](const IChartOptions& g) { return g->Get_AxisNumber() <= 0; });
  return ordered;
}

// The records of a chart holding the groups (in record order) and the
// legend, without series: CHART and its tree up to the END that closes it.
TBytes ChartRecordsFor(const std::vector<IChartOptions>& groups, const IChartLegend& legend) {
  TChartRecordWriter out;
  // The chart's place on its page in points (16.16), 480 by 288.
  out.Add(XlrChart::CHART, {0, 0, 0, 0, 0, 480, 0, 288});
  out.Begin();
  out.Add(XlrChart::SHTPROPS, {0x0002, 0});
  const bool secondary = groups.back()->Get_AxisNumber() > 0;
  out.Add(AXESUSED, {uint16_t(secondary ? 2 : 1)});
  size_t next = 0;
  for (int32_t axis = 0; axis <= (secondary ? 1 : 0); ++axis) {
    out.Add(XlrChart::AXISPARENT, {uint16_t(axis), 0, 0, 0, 0, 0, 0, 0, 0});
    out.Begin();
    out.Add(XlrChart::POS, {2, 2, 0, 0, 0, 0, 0, 0, 0, 0});
    size_t last = next;
    while (last < groups.size() && (groups[last]->Get_AxisNumber() > 0) == (axis > 0)) ++last;
    // Pie groups show no axes; the first other group says which.
    for (size_t g = next; g < last; ++g)
      if (groups[g]->Get_ChartType() != TChartType::Pie) {
        AddAxes(out, groups[g]->Get_ChartType() == TChartType::Scatter, axis == 0);
        break;
      }
    for (size_t g = next; g < last; ++g) {
      out.AddAfterZeros(XlrChart::CHARTFORMAT, 8,
                        {uint16_t(groups[g]->Get_ChangeColorsOnEachSeries() ? 1 : 0), uint16_t(g)});
      out.Begin();
      AddGroupKind(out, groups[g]);
      out.Add(CHARTFORMATLINK, {0, 0, 0, 0, 0});
      if (g == 0 && legend) AddLegend(out, *legend);
      out.End();
    }
    out.End();
    next = last;
  }
  out.End();
  return out.Bytes();
}

// The records read into a chart definition of the workbook, as a file's
// chart is read.
std::unique_ptr<TChartDef> LoadChartRecords(TWorkbookGlobals& globals, const TBytes& bytes) {
  TMemoryRecordInput input(bytes);
  TXlsRecordLoader loader(input, globals);
  loader.ReadHeader();
  std::unique_ptr<TxBaseRecord> chart = loader.LoadxBaseRecord();
  if (!chart || chart->Id != XlrChart::CHART) throw EGeneralException(u"the chart records could not be built");
  auto definition = std::make_unique<TChartDef>(&globals);
  definition->LoadFromStream(loader,
                             std::make_unique<TChartChartRecord>(chart->Id, std::move(chart->Data), chart->ContinueRec));
  return definition;
}

}  // namespace

TLentXlsCharts::TLentXlsCharts(DAziZada& workbook, const UString& fileName) {
  TWorkbookGlobals& globals = workbook.Workbook().Globals();
  const auto lend = [&](int32_t sheetIndex, TZozChart& chart, TCellList* cells, const UString& what) {
    std::vector<UString> leftOut;
    const UString where = what + u" of the sheet \"" + SheetNameOf(workbook, sheetIndex) + u"\"";
    TChartContent content;
    try {
      {
        const std::shared_ptr<IExcelChart> source = CreateChartContainer(&workbook, &chart, cells, false);
        content = ReadContent(*source);
      }
      if (content.Groups.empty()) throw EGeneralException(u"it has no chart group");
      const std::vector<IChartOptions> groups = GroupsInRecordOrder(content.Groups);
      std::unique_ptr<TChartDef> records = LoadChartRecords(globals, ChartRecordsFor(groups, content.Legend));
      FLent.push_back(TLent{&chart, std::move(chart.Chart)});
      chart.Chart = std::move(records);
      try {
        const std::shared_ptr<IExcelChart> target = CreateChartContainer(&workbook, &chart, cells, false);
        int32_t index = 0;
        std::vector<bool> placed(content.Series.size(), false);
        for (size_t g = 0; g < groups.size(); ++g) {
          const auto listed = std::find(content.Listed.begin(), content.Listed.end(), groups[g]);
          const int32_t place = int32_t(listed - content.Listed.begin());
          for (size_t s = 0; s < content.Series.size(); ++s) {
            if (placed[s] || content.Series[s]->Get_ChartOptionsIndex() != place) continue;
            const IChartSeries& series = content.Series[s];
            series->Set_ChartOptionsIndex(int32_t(g));
            series->Set_SeriesIndex(index);
            series->Set_SeriesNumber(index);
            target->AddSeries(series);
            placed[s] = true;
            ++index;
          }
        }
        if (std::find(placed.begin(), placed.end(), false) != placed.end()) leftOut.push_back(u"series of no chart group");
      } catch (...) {
        chart.Chart = std::move(FLent.back().Space);
        FLent.pop_back();
        throw;
      }
    } catch (const Exception& e) {
      TraceChart(where + u" could not be made chart records of an .xls file (" + e.Message() +
                     u"): it was left out of the copy.",
                 fileName);
      return;
    }
    if (content.Title) leftOut.push_back(u"the title");
    if (!leftOut.empty())
      TraceChart(where + u" is saved without " + JoinParts(leftOut) + u": the chart records could not take them.",
                 fileName);
  };
  try {
    ForEachChart(workbook, HoldsSpaceOnly, lend);
  } catch (...) {
    GiveBack();
    throw;
  }
}

void TLentXlsCharts::GiveBack() noexcept {
  for (TLent& lent : FLent) lent.Chart->Chart = std::move(lent.Space);
  FLent.clear();
}

TLentXlsCharts::~TLentXlsCharts() { GiveBack(); }

}  // namespace dedodiv
