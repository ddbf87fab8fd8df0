// The chart API over the chart-space model: the frame of the chart object,
// chart groups and their options, series, fonts and text properties, legend,
// plot area, background and walls. Axes, data labels and titles are in
// xlsx_chart_axes_labels.cpp, the user shapes in xlsx_chart_user_shapes.cpp.

#include "spreadsheet/api/xlsx_chart.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "spreadsheet/api/chart_sheets.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/chart/xlsx_chart_layout.h"
#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/values/excel_color.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_print_globals.h"

namespace dedodiv {

namespace {

// What the formula printer asks of the sheet: nothing but the workbook's
// names, for the references of a chart.
class TXlsxChartPrintCells final : public IFormulaPrintCells {
 public:
  explicit TXlsxChartPrintCells(const TWorkbookGlobals& globals) : FGlobals(globals) {}
  IFormulaPrintGlobals* PrintGlobals() const override { return const_cast<TWorkbookPrintGlobals*>(&FGlobals); }
  TParsedTokenList* ArrayFormula(int32_t, int32_t) const override { return nullptr; }
  bool TableFormula(int32_t, int32_t, TTableFormulaInputs&) const override { return false; }

 private:
  TWorkbookPrintGlobals FGlobals;
};

// A percentage of the model (a fraction) as the whole percent of the public
// options; ERangeError when it does not fit.
int32_t XlsxChartPercent(double fraction) { return Convert::ToInt32(fraction * 100.0); }

IChartLineOptions LineOfProps(const IObjectProperties& props) {
  if (!props) return nullptr;
  const IShapeLine line = props->Get_ShapeBorder();
  return TChartLineOptions_Create(line ? line->Clone() : nullptr);
}

// Shape properties holding a copy of the line, or none without options.
IObjectProperties PropsOfLine(const IChartLineOptions& options) {
  if (!options) return nullptr;
  IObjectProperties props;
  TXlsxChartSerBase::EnsureSpPr(props);
  if (options->Get_Line()) props->Set_ShapeBorder(options->Get_Line()->Clone());
  return props;
}

std::unique_ptr<TChartDropBars> GetDropBars(const TXlsxChartUpDownBars* upDown, const IObjectProperties& hiLo,
                                            const IObjectProperties& drop) {
  if (!upDown && !hiLo && !drop) return nullptr;
  std::unique_ptr<TChartOneDropBar> up, down;
  if (upDown) {
    const int32_t gap = Convert::ToInt32(std::trunc(upDown->GapWidth * 100.0));
    if (upDown->UpBars)
      up = std::make_unique<TChartOneDropBar>(TXlsxChart::GetChartFrameOptions(upDown->UpBars, false), gap);
    if (upDown->DownBars)
      down = std::make_unique<TChartOneDropBar>(TXlsxChart::GetChartFrameOptions(upDown->DownBars, false), gap);
  }
  return std::make_unique<TChartDropBars>(LineOfProps(drop), LineOfProps(hiLo), std::move(up), std::move(down));
}

std::unique_ptr<TXlsxChartUpDownBars> GetUpDownBars(const TChartDropBars* bars) {
  if (!bars) return nullptr;
  auto result = std::make_unique<TXlsxChartUpDownBars>();
  result->GapWidth = 1.5;
  if (bars->UpBar())
    result->GapWidth = bars->UpBar()->GapWidth() / 100.0;
  else if (bars->DownBar())
    result->GapWidth = bars->DownBar()->GapWidth() / 100.0;
  if (bars->UpBar()) TXlsxChart::SetFrame(bars->UpBar()->Frame(), result->UpBars);
  if (bars->DownBar()) TXlsxChart::SetFrame(bars->DownBar()->Frame(), result->DownBars);
  return result;
}

template <class TOptions>
std::shared_ptr<TOptions> CheckXlsxChartOptions(const IChartOptions& options, const char16_t* kind,
                                                const char16_t* typeName) {
  auto typed = std::dynamic_pointer_cast<TOptions>(options);
  if (!typed) XlsMessages::ThrowException(TXlsErr::ErrInvalidChartOptions, {UString(kind), UString(typeName)});
  return typed;
}

// The group as the class its options are written to; a group of another
// class of the same kind (a 3-D one) cannot take them.
template <class TGroup>
TGroup& XlsxChartGroupAs(TXlsxChartDefinition& group, const char16_t* kind, const char16_t* typeName) {
  auto* typed = dynamic_cast<TGroup*>(&group);
  if (!typed) XlsMessages::ThrowException(TXlsErr::ErrInvalidChartOptions, {UString(kind), UString(typeName)});
  return *typed;
}

TChartLayoutMode ReadLayoutMode(const NullableTXlsxChartLayoutMode& mode, TChartLayoutMode absent) {
  if (!mode.HasValue()) return absent;
  switch (mode.Value()) {
    case TXlsxChartLayoutMode::Factor: return TChartLayoutMode::Factor;
    case TXlsxChartLayoutMode::Edge: return TChartLayoutMode::Edge;
  }
  return TChartLayoutMode::Auto;
}

// The rectangle of a manual layout that states all four numbers.
bool FullRectangle(const TXlsxChartLayout* layout, TChartRelativeRectangle& rect) {
  const TXlsxChartManualLayout* m = layout ? layout->ManualLayout.get() : nullptr;
  if (!m || !m->X.HasValue() || !m->Y.HasValue() || !m->W.HasValue() || !m->H.HasValue()) return false;
  rect = TChartRelativeRectangle::Create(
      ReadLayoutMode(m->XMode, TChartLayoutMode::Factor), ReadLayoutMode(m->YMode, TChartLayoutMode::Factor),
      ReadLayoutMode(m->WMode, TChartLayoutMode::Factor), ReadLayoutMode(m->HMode, TChartLayoutMode::Factor),
      m->X.Value(), m->Y.Value(), m->W.Value(), m->H.Value());
  return true;
}

// An automatic layout keeps the layout element and drops only its manual
// layout; a manual one replaces the layout.
void SetXlsxChartLayout(const TChartRelativeRectangle& rect, bool automatic, std::unique_ptr<TXlsxChartLayout>& slot,
                        const NullableTXlsxChartLayoutTarget& target) {
  if (automatic) {
    if (slot) slot->ManualLayout.reset();
    return;
  }
  slot.reset();
  SetManualChartLayout(rect, slot, target);
}

}  // namespace

// --- Construction and model access ---

TXlsxChart::TXlsxChart(DAziZada* workbook, TZozChart* chart, TCellList* cellList, bool ownsCellList)
    : TXlsBaseChart(workbook, chart, cellList, ownsCellList) {
  DoAfterConstruction(true);
  Get_SeriesCount();
}

TXlsxChart::~TXlsxChart() = default;

TXlsxChartSpace* TXlsxChart::ChartSpace() const {
  TZozChart* chart = CurrentChart();
  return chart && chart->Chart ? chart->Chart->GetXlsxChart() : nullptr;
}

void TXlsxChart::CheckChangeable() const {
  const TXlsxChartSpace* space = ChartSpace();
  if (space && space->KeptPart)
    throw EGeneralException(
        u"This chart could not be read when the file was opened and is kept as it was read: it can't be changed.");
}

TChartChangeMark TXlsxChart::ChangeMark() const {
  CheckChangeable();
  return TChartChangeMark(Workbook(), ChartSheet());
}

TXlsxChartChartRecord* TXlsxChart::ChartChart() const {
  TXlsxChartSpace* space = ChartSpace();
  return space ? space->Chart.get() : nullptr;
}

TXlsxChartPlotArea* TXlsxChart::PlotArea() const {
  TXlsxChartChartRecord* chart = ChartChart();
  return chart ? chart->PlotArea.get() : nullptr;
}

const std::vector<std::unique_ptr<TXlsxChartDefinition>>* TXlsxChart::Groups() const {
  TXlsxChartPlotArea* plotArea = PlotArea();
  return plotArea ? &plotArea->Charts : nullptr;
}

int32_t TXlsxChart::GroupCount() const {
  const auto* groups = Groups();
  return groups ? int32_t(groups->size()) : 0;
}

TXlsxChartDefinition& TXlsxChart::Group(int32_t index) const {
  const auto* groups = Groups();
  if (!groups || index < 0 || index >= int32_t(groups->size())) ThrowIndexOutOfBounds();
  return *(*groups)[size_t(index)];
}

TXlsxChartSerBase* TXlsxChart::SeriesAt(int32_t index, int32_t& groupIndex) const {
  TXlsxChartPlotArea* plotArea = PlotArea();
  if (!plotArea) TZozMessages::ThrowException(TZozErr::ErrInvalidIndex);
  return plotArea->Series(index, groupIndex);
}

TWState TXlsxChart::WState() const {
  TWState state;
  if (Workbook()) state.FormulaReferenceStyle = Workbook()->Get_FormulaReferenceStyle();
  return state;
}

std::unique_ptr<IFormulaPrintCells> TXlsxChart::PrintCells() const {
  TWorkbook* book = Workbook() ? DAziZada::GetWorkbook(Workbook()) : nullptr;
  if (!book) return nullptr;
  return std::make_unique<TXlsxChartPrintCells>(book->Globals());
}

int32_t TXlsxChart::ChartSheet() const { return CurrentChart() ? SheetIndex() : 0; }

// --- Style and chart-wide switches ---

TChartStyle TXlsxChart::Get_Style() {
  TXlsxChartSpace* space = ChartSpace();
  return TChartStyle::Create(space ? space->Style : 0);
}

void TXlsxChart::Set_Style(const TChartStyle& value) {
  const TChartChangeMark mark = ChangeMark();
  if (TXlsxChartSpace* space = ChartSpace()) space->Style = value.Id() + (value.IsExtended() ? 100 : 0);
}

TPlotEmptyCells TXlsxChart::Get_PlotEmptyCells() {
  TXlsxChartChartRecord* chart = ChartChart();
  return chart ? chart->DispBlanksAs : TPlotEmptyCells::NotPlotted;
}

void TXlsxChart::Set_PlotEmptyCells(TPlotEmptyCells value) {
  const TChartChangeMark mark = ChangeMark();
  if (TXlsxChartChartRecord* chart = ChartChart()) chart->DispBlanksAs = value;
}

bool TXlsxChart::Get_ShowDataInHiddenRowsAndCols() {
  TXlsxChartChartRecord* chart = ChartChart();
  return chart && !chart->PlotVisOnly;
}

void TXlsxChart::Set_ShowDataInHiddenRowsAndCols(bool value) {
  const TChartChangeMark mark = ChangeMark();
  if (TXlsxChartChartRecord* chart = ChartChart()) chart->PlotVisOnly = !value;
}

// --- Subcharts ---

int32_t TXlsxChart::Get_SubchartCount() { return GroupCount(); }

int32_t TXlsxChart::SeriesInSubchart(int32_t subchart) {
  if (!Groups()) return 0;
  CheckRange(subchart, 1, GroupCount(), TZozParam::SubchartPos);
  return Group(subchart - 1).SeriesCount();
}

int32_t TXlsxChart::AddSubchart(TChartType chartType, int32_t axisIndex) {
  const TChartChangeMark mark = ChangeMark();
  CheckRange(axisIndex, 0, 1, TZozParam::AxisIndex);
  TXlsxChartChartRecord* chart = ChartChart();
  if (!chart) return 0;
  if (!chart->PlotArea) chart->PlotArea = std::make_unique<TXlsxChartPlotArea>();
  TXlsxChartPlotArea& plotArea = *chart->PlotArea;
  while (!plotArea.Charts.empty() && plotArea.Charts.back()->SeriesCount() == 0) {
    RemoveRelatedAxis(int32_t(plotArea.Charts.size()) - 1);
    plotArea.Charts.pop_back();
  }
  plotArea.AddEmptyChart(chartType, axisIndex);
  return int32_t(plotArea.Charts.size());
}

void TXlsxChart::RemoveRelatedAxis(int32_t groupIndex) {
  TXlsxChartPlotArea* plotArea = PlotArea();
  if (!plotArea) return;
  const auto* group = dynamic_cast<const TXlsxChartDefinitionWithAxis*>(&Group(groupIndex));
  if (!group || group->AxId.empty()) return;
  const std::set<int64_t> ids(group->AxId.begin(), group->AxId.end());
  for (int32_t i = 0; i < int32_t(plotArea->Charts.size()); ++i) {
    if (i == groupIndex) continue;
    const auto* other = dynamic_cast<const TXlsxChartDefinitionWithAxis*>(plotArea->Charts[size_t(i)].get());
    if (!other) continue;
    for (int64_t id : other->AxId)
      if (ids.count(id)) return;
  }
  for (int32_t i = int32_t(plotArea->Axis.size()) - 1; i >= 0; --i)
    if (plotArea->Axis[size_t(i)] && ids.count(plotArea->Axis[size_t(i)]->AxId))
      plotArea->Axis.erase(plotArea->Axis.begin() + i);
}

// --- Chart options ---

std::vector<IChartOptions> TXlsxChart::Get_ChartOptions() {
  std::vector<IChartOptions> result;
  if (const auto* groups = Groups())
    for (const auto& group : *groups) result.push_back(GetChartOptions(*group));
  return result;
}

IChartOptions TXlsxChart::GetChartOptions(const TXlsxChartDefinition& group) const {
  const auto* withAxis = dynamic_cast<const TXlsxChartDefinitionWithAxis*>(&group);
  const int32_t axisNumber = withAxis ? GetAxisNumber(withAxis->AxId) : 0;
  switch (group.ChartType) {
    case TChartType::Area:
      if (const auto* g = dynamic_cast<const TXlsxAreaChart*>(&group))
        return TAreaChartOptions_Create(axisNumber, g->VaryColors, 1, g->Grouping, false, nullptr,
                                        GetDropBars(nullptr, nullptr, g->DropLines), nullptr);
      break;
    case TChartType::Bar:
      if (const auto* g = dynamic_cast<const TXlsxBarChart*>(&group))
        return TBarChartOptions_Create(axisNumber, g->VaryColors, 1, -g->Overlap, g->GapWidth,
                                       g->BarDir == TXlsxChartBarDir::Bar, g->Grouping, false, nullptr, nullptr,
                                       nullptr);
      break;
    case TChartType::Line:
      if (const auto* g = dynamic_cast<const TXlsxLineChart*>(&group))
        return TLineChartOptions_Create(axisNumber, g->VaryColors, 1, g->Grouping, false, nullptr,
                                        GetDropBars(g->UpDownBars.get(), g->HiLowLines, g->DropLines), nullptr);
      break;
    case TChartType::Pie:
      if (const auto* g = dynamic_cast<const TXlsxPieChart*>(&group))
        return TPieChartOptions_Create(0, g->VaryColors, 1, g->FirstSliceAng, false, 0, false, nullptr, nullptr);
      if (const auto* g = dynamic_cast<const TXlsxDoughnutChart*>(&group))
        return TPieChartOptions_Create(0, g->VaryColors, 1, g->FirstSliceAng, true, XlsxChartPercent(g->HoleSize),
                                       false, nullptr, nullptr);
      break;
    case TChartType::Radar:
      if (const auto* g = dynamic_cast<const TXlsxRadarChart*>(&group)) {
        TChartRadarStyle style = TChartRadarStyle::Standard;
        if (g->RadarStyle == TXlsxChartRadarStyle::Marker) style = TChartRadarStyle::Marker;
        if (g->RadarStyle == TXlsxChartRadarStyle::Filled) style = TChartRadarStyle::Filled;
        return TRadarChartOptions_Create(axisNumber, g->VaryColors, 1, nullptr, style);
      }
      break;
    case TChartType::Scatter:
      if (const auto* g = dynamic_cast<const TXlsxScatterChart*>(&group))
        return TScatterChartOptions_Create(axisNumber, g->VaryColors, 1, nullptr, 0, TBubbleSizeType::None, false,
                                           false, false, nullptr);
      break;
    case TChartType::Bubble:
      if (const auto* g = dynamic_cast<const TXlsxBubbleChart*>(&group))
        return TScatterChartOptions_Create(
            axisNumber, g->VaryColors, 1, nullptr, XlsxChartPercent(g->BubbleScale),
            g->SizeRepresents == TXlsxChartSizeRepresents::Area ? TBubbleSizeType::BubbleSizeIsArea
                                                                : TBubbleSizeType::BubbleSizeIsWidth,
            true, g->ShowNegBubbles, false, nullptr);
      break;
    default: break;
  }
  return TUnknownChartOptions_Create();
}

void TXlsxChart::SetChartOptions(int32_t subchart, const IChartOptions& options) {
  const TChartChangeMark mark = ChangeMark();
  CheckConnected();
  CheckRange(subchart, 1, GroupCount(), TZozParam::SubchartPos);
  TXlsxChartDefinition& group = Group(subchart - 1);
  switch (group.ChartType) {
    case TChartType::Area: {
      auto o = CheckXlsxChartOptions<TAreaChartOptions>(options, u"area", u"TAreaChartOptions");
      auto& g = XlsxChartGroupAs<TXlsxAreaChart>(group, u"area", u"TAreaChartOptions");
      g.Grouping = o->Get_StackedMode();
      g.VaryColors = o->Get_ChangeColorsOnEachSeries();
      g.DropLines = o->Get_DropBars() ? PropsOfLine(o->Get_DropBars()->DropLines()) : nullptr;
      break;
    }
    case TChartType::Bar: {
      auto o = CheckXlsxChartOptions<TBarChartOptions>(options, u"bar", u"TBarChartOptions");
      auto& g = XlsxChartGroupAs<TXlsxBarChart>(group, u"bar", u"TBarChartOptions");
      g.GapWidth = o->Get_CategoriesGap();
      g.Overlap = -o->Get_BarOverlap();
      g.BarDir = o->Get_Horizontal() ? TXlsxChartBarDir::Bar : TXlsxChartBarDir::Col;
      g.Grouping = o->Get_StackedMode();
      g.VaryColors = o->Get_ChangeColorsOnEachSeries();
      break;
    }
    case TChartType::Line: {
      auto o = CheckXlsxChartOptions<TLineChartOptions>(options, u"line", u"TLineChartOptions");
      auto& g = XlsxChartGroupAs<TXlsxLineChart>(group, u"line", u"TLineChartOptions");
      const TChartDropBars* bars = o->Get_DropBars();
      g.HiLowLines = bars ? PropsOfLine(bars->HiLoLines()) : nullptr;
      g.UpDownBars = GetUpDownBars(bars);
      g.Grouping = o->Get_StackedMode();
      g.VaryColors = o->Get_ChangeColorsOnEachSeries();
      g.DropLines = bars ? PropsOfLine(bars->DropLines()) : nullptr;
      break;
    }
    case TChartType::Pie: {
      auto o = CheckXlsxChartOptions<TPieChartOptions>(options, u"pie", u"TPieChartOptions");
      if (o->Get_IsDoughnut()) {
        auto* g = dynamic_cast<TXlsxDoughnutChart*>(&group);
        if (!g) XlsMessages::ThrowException(TXlsErr::ErrCantChangeAPieToDoughnut);
        g->HoleSize = o->Get_DoughnutRadius() / 100.0;
        g->FirstSliceAng = o->Get_FirstSliceAngle();
        g->VaryColors = o->Get_ChangeColorsOnEachSeries();
      } else {
        auto* g = dynamic_cast<TXlsxPieChart*>(&group);
        if (!g) XlsMessages::ThrowException(TXlsErr::ErrCantChangeADoughnutToPie);
        g->FirstSliceAng = o->Get_FirstSliceAngle();
        g->VaryColors = o->Get_ChangeColorsOnEachSeries();
      }
      break;
    }
    case TChartType::Scatter: {
      auto o = CheckXlsxChartOptions<TScatterChartOptions>(options, u"scatter", u"TScatterChartOptions");
      XlsxChartGroupAs<TXlsxScatterChart>(group, u"scatter", u"TScatterChartOptions").VaryColors =
          o->Get_ChangeColorsOnEachSeries();
      break;
    }
    case TChartType::Bubble: {
      auto o = CheckXlsxChartOptions<TScatterChartOptions>(options, u"bubble", u"TScatterChartOptions");
      auto& g = XlsxChartGroupAs<TXlsxBubbleChart>(group, u"bubble", u"TScatterChartOptions");
      g.VaryColors = o->Get_ChangeColorsOnEachSeries();
      g.BubbleScale = o->Get_BubblePercentRatio() / 100.0;
      g.ShowNegBubbles = o->Get_ShowNegativeBubbles();
      g.SizeRepresents = o->Get_BubbleSizeType() == TBubbleSizeType::BubbleSizeIsArea
                             ? TXlsxChartSizeRepresents::Area
                             : TXlsxChartSizeRepresents::Width;
      break;
    }
    default: break;  // Radar, surface, stock and unknown groups take no options.
  }
}

// --- Series ---

int32_t TXlsxChart::Get_SeriesCount() {
  if (ChartGone()) return FLastSeriesCount;
  int32_t count = 0;
  if (const auto* groups = Groups())
    for (const auto& group : *groups) count += group->SeriesCount();
  FLastSeriesCount = count;
  return count;
}

IChartSeries TXlsxChart::GetSeries(int32_t index, bool getDefinitions, bool getValues, bool getOptions) {
  if (ChartGone()) {
    CheckRange(index, 1, FLastSeriesCount, TZozParam::SeriesIndex);
    return RefSeries();
  }
  CheckConnected();
  CheckRange(index, 1, Get_SeriesCount(), TZozParam::SeriesIndex);
  const int32_t sheet = ChartSheet();
  if (sheet < 1) return RefSeries();
  int32_t groupIndex = 0;
  TXlsxChartSerBase* series = SeriesAt(index - 1, groupIndex);
  std::unique_ptr<IFormulaPrintCells> cells = PrintCells();
  return series->GetValuesAndDefinition(Workbook(), cells.get(), sheet, getDefinitions, getValues, getOptions,
                                        WState(), Get_ShowDataInHiddenRowsAndCols(), groupIndex);
}

IChartSeries TXlsxChart::GetSeriesInSubchart(int32_t subchart, int32_t index, bool getDefinitions, bool getValues,
                                             bool getOptions) {
  if (ChartGone()) return RefSeries();
  CheckConnected();
  CheckRange(subchart, 1, GroupCount(), TZozParam::SeriesIndex);
  TXlsxChartDefinition& group = Group(subchart - 1);
  CheckRange(index, 1, group.SeriesCount(), TZozParam::SeriesIndex);
  const int32_t sheet = ChartSheet();
  if (sheet < 1) return RefSeries();
  std::unique_ptr<IFormulaPrintCells> cells = PrintCells();
  return group.Series(index - 1)->GetValuesAndDefinition(Workbook(), cells.get(), sheet, getDefinitions, getValues,
                                                         getOptions, WState(), Get_ShowDataInHiddenRowsAndCols(),
                                                         subchart - 1);
}

int64_t TXlsxChart::SeriesMaxOrderId(int32_t skip) const {
  int64_t m = -1;
  int32_t global = 0;
  if (const auto* groups = Groups())
    for (const auto& group : *groups)
      for (int32_t i = 0; i < group->SeriesCount(); ++i, ++global) {
        if (global == skip) continue;
        const TXlsxChartSerBase* s = group->Series(i);
        if (!s) continue;
        m = std::max(m, s->Idx);
        m = std::max(m, s->Order);
      }
  const int64_t t = int64_t(global) - 2;
  return std::max(m, t) + 1;
}

void TXlsxChart::SetSeriesCore(int32_t subchart, int32_t index, const IChartSeries& series, bool isNew) {
  const TChartChangeMark mark = ChangeMark();
  if (ChartGone()) return;
  CheckConnected();
  if (!series) TZozMessages::ThrowException(TZozErr::ErrInvalidValue2, {UString(u"Series"), UString(u"nil")});
  CheckRange(index, 1, Get_SeriesCount(), TZozParam::SeriesIndex);
  const int32_t sheet = ChartSheet();
  if (sheet < 1) return;
  TXlsxChartSerBase* target = nullptr;
  int32_t groupIndex = 0;
  if (subchart > 0) {
    CheckRange(subchart, 1, GroupCount(), TZozParam::SeriesIndex);
    target = Group(subchart - 1).Series(index - 1);
  } else {
    target = SeriesAt(index - 1, groupIndex);
  }
  if (!target) ThrowIndexOutOfBounds();
  const int64_t orderId = isNew ? SeriesMaxOrderId(index - 1) : -1;
  target->SetValue(Workbook(), sheet, series, int32_t(orderId));
}

void TXlsxChart::SetSeries(int32_t index, const IChartSeries& series) { SetSeriesCore(0, index, series, false); }

void TXlsxChart::SetSeriesInSubchart(int32_t subchart, int32_t index, const IChartSeries& series) {
  SetSeriesCore(subchart, index, series, false);
}

int32_t TXlsxChart::AddSeries(const IChartSeries& series) {
  const TChartChangeMark mark = ChangeMark();
  if (ChartGone()) return FLastSeriesCount;
  CheckConnected();
  if (!series) TZozMessages::ThrowException(TZozErr::ErrInvalidValue2, {UString(u"Series"), UString(u"nil")});
  if (GroupCount() == 0) XlsMessages::ThrowException(TXlsErr::ErrInvalidChart);
  TXlsxChartDefinition& last = Group(GroupCount() - 1);
  last.AddSeries();
  const int32_t n = Get_SeriesCount();
  try {
    SetSeriesCore(0, n, series, true);
  } catch (...) {
    // A series whose definitions do not parse is not left behind empty.
    last.DeleteSeries(last.SeriesCount() - 1);
    Get_SeriesCount();
    throw;
  }
  return n;
}

void TXlsxChart::DeleteSeries(int32_t index) {
  const TChartChangeMark mark = ChangeMark();
  if (ChartGone()) return;
  CheckConnected();
  CheckRange(index, 1, Get_SeriesCount(), TZozParam::SeriesIndex);
  int32_t first = 0;
  for (int32_t g = 0; g < GroupCount(); ++g) {
    TXlsxChartDefinition& group = Group(g);
    const int32_t count = group.SeriesCount();
    if (index - 1 < first + count) {
      group.DeleteSeries(index - 1 - first);
      if (group.SeriesCount() == 0 && GroupCount() > 1) {
        RemoveRelatedAxis(g);
        PlotArea()->Charts.erase(PlotArea()->Charts.begin() + g);
      }
      break;
    }
    first += count;
  }
  Get_SeriesCount();
}

IChartBubbleSeries TXlsxChart::GetBubbleSeries(int32_t index, bool getDefinitions, bool getValues) {
  if (ChartGone()) {
    CheckRange(index, 1, FLastSeriesCount, TZozParam::SeriesIndex);
    return TChartBubbleSeries_Create();
  }
  CheckConnected();
  CheckRange(index, 1, Get_SeriesCount(), TZozParam::SeriesIndex);
  const int32_t sheet = ChartSheet();
  if (sheet < 1) return TChartBubbleSeries_Create();
  int32_t groupIndex = 0;
  std::unique_ptr<IFormulaPrintCells> cells = PrintCells();
  return SeriesAt(index - 1, groupIndex)
      ->GetBubblesValuesAndDefinition(Workbook(), cells.get(), sheet, getDefinitions, getValues, WState(),
                                      Get_ShowDataInHiddenRowsAndCols());
}

void TXlsxChart::SetBubbleSeries(int32_t index, const IChartBubbleSeries& series) {
  const TChartChangeMark mark = ChangeMark();
  if (ChartGone()) return;
  CheckConnected();
  CheckRange(index, 1, Get_SeriesCount(), TZozParam::SeriesIndex);
  const int32_t sheet = ChartSheet();
  if (sheet < 1) return;
  if (!series) TZozMessages::ThrowException(TZozErr::ErrInvalidValue2, {UString(u"Series"), UString(u"nil")});
  int32_t groupIndex = 0;
  auto* bubble = dynamic_cast<TXlsxChartBubbleSer*>(SeriesAt(index - 1, groupIndex));
  if (!bubble) XlsMessages::ThrowException(TXlsErr::SeriesIsntBubble);
  bubble->SetBubbleValues(Workbook(), sheet, *series);
}

IChartTrendline TXlsxChart::GetTrendline(int32_t subchart, int32_t index) {
  if (ChartGone()) return nullptr;
  CheckConnected();
  CheckRange(subchart, 1, GroupCount(), TZozParam::SeriesIndex);
  TXlsxChartDefinition& group = Group(subchart - 1);
  CheckRange(index, 1, group.SeriesCount(), TZozParam::SeriesIndex);
  auto* series = dynamic_cast<TXlsxChartSerBaseWithAxisAndErrBars*>(group.Series(index - 1));
  return series && series->Trendline ? series->Trendline->ToTTrendline() : nullptr;
}

void TXlsxChart::SetTrendline(int32_t subchart, int32_t index, const IChartTrendline& trendline) {
  const TChartChangeMark mark = ChangeMark();
  if (ChartGone()) return;
  CheckConnected();
  CheckRange(subchart, 1, GroupCount(), TZozParam::SeriesIndex);
  TXlsxChartDefinition& group = Group(subchart - 1);
  CheckRange(index, 1, group.SeriesCount(), TZozParam::SeriesIndex);
  auto* series = dynamic_cast<TXlsxChartSerBaseWithAxisAndErrBars*>(group.Series(index - 1));
  if (!series) XlsMessages::ThrowException(TXlsErr::ErrCantAddTrendLineToChart);
  series->Trendline = std::make_unique<TXlsxChartTrendline>(trendline.get());
}

// --- Fonts and text properties ---

NullableInt32 TXlsxChart::GetBiffAngle(double degrees) {
  if (degrees == -1000.0) return NullableInt32();
  if (!std::isfinite(degrees)) return NullableInt32(0);
  double v = degrees;
  if (v < -90.0) v += 360.0 * std::ceil((-90.0 - v) / 360.0);
  if (v > 90.0) v -= 360.0 * std::ceil((v - 90.0) / 360.0);
  if (v < -90.0 || v > 90.0) return NullableInt32(0);
  if (v <= 0.0) return NullableInt32(int32_t(-std::nearbyint(v)));
  return NullableInt32(int32_t(std::nearbyint(v)) + 90);
}

double TXlsxChart::GetAngleFromBiff(int32_t code) {
  if (code <= 90) return -code;
  if (code > 180) return 0.0;
  return code - 90.0;
}

NullableInt32 TXlsxChart::GetRotation(const TTxPr& txPr) {
  const TBodyPr& body = txPr.BodyPr;
  if (body.IsNull()) return NullableInt32();
  if (body.VerticalType != TTextVerticalType::Horz) return NullableInt32(255);
  if (body.Rotation) return GetBiffAngle(*body.Rotation);
  return NullableInt32();
}

TZozChartFont TXlsxChart::GetFont(const TTxPr& txPr, const TZozChartFont& fallback) const {
  auto calculated = [&] {
    if (fallback.IsNull()) return TZozChartFont::Null();
    TZozChartFont font = fallback;
    font.FIsCalculated = true;
    return font;
  };
  if (txPr.TextExt.IsNull()) return calculated();
  const TRTFRun run = txPr.TextExt.FirstRun(Workbook(), nullptr, fallback.FFont);
  if (run.Font.IsNull()) return calculated();
  return TZozChartFont::Create(run.Font);
}

namespace {

THZozAlignment HAlignOfDrawing(TDrawingAlignment alignment) {
  switch (alignment) {
    case TDrawingAlignment::Center: return THZozAlignment::center;
    case TDrawingAlignment::Right: return THZozAlignment::right;
    case TDrawingAlignment::Justified:
    case TDrawingAlignment::JustLow: return THZozAlignment::justify;
    case TDrawingAlignment::Distributed: return THZozAlignment::distributed;
    default: return THZozAlignment::left;
  }
}

IChartFillOptions TextColorOfFont(const TZozChartFont& font, const TDrawingWorkbook* xls) {
  return TChartFillOptions_Create(TShapeFill_Create(TSolidFill_Create(TDrawingColorHelper::FromExcelColor(font.FFont.FColor, xls)), true,
                                                    TFormattingType::Subtle, NullableTDrawingColor(), false));
}

}  // namespace

IChartTextOptions TXlsxChart::GetChartTextOptions(const TTxPr& txPr, const TZozChartFont& fallback) const {
  IChartTextOptions options = TChartTextOptions_Create();
  const TZozChartFont font = GetFont(txPr, fallback);
  options->Set_Font(font);
  if (font.HasValue()) options->Set_TextColor(TextColorOfFont(font, Workbook()));
  if (!txPr.IsEmpty() && txPr.TextExt.Get_ParagraphCount() > 0) {
    const NullableTDrawingAlignment& algn = txPr.TextExt.Paragraph(0).Get_Properties().Algn;
    if (algn.HasValue()) options->Set_HAlign(HAlignOfDrawing(algn.Value()));
  }
  if (txPr.BodyPr.HasValue()) options->Set_VAlign(txPr.BodyPr.VAlign);
  options->Set_Rotation(GetRotation(txPr));
  return options;
}

void TXlsxChart::SetTextOptions(const IChartTextOptions& options, TTxPr& txPr) const {
  if (!options) return;
  const TZozFont font = options->Get_Font().HasValue() ? options->Get_Font().FFont : TZozFont::Null();
  SetTextOptionsAndFont(options->Get_Rotation().GetValueOrDefault(), options->Get_VAlign(), options->Get_HAlign(),
                        font, txPr);
}

void TXlsxChart::SetTextOptionsAndFont(int32_t rotation, TVZozAlignment vAlign, THZozAlignment hAlign,
                                       const TZozFont& font, TTxPr& txPr) const {
  TDrawingParagraphProperties paraProps =
      TDrawingParagraphProperties::FromAlign(TDrawingRichString::DrawingHAlignFromAlign(hAlign));
  if (font.HasValue()) {
    // The run properties of the font, as the text of a cell in that font
    // becomes drawing text.
    const TRTFRun run = TRTFRun::Create(0, font);
    const TDrawingRichString sample =
        TDrawingRichString::FromRichString(TRichString(UString(u"x"), std::span<const TRTFRun>(&run, 1)), Workbook(),
                                           TDrawingAlignment::Left);
    if (sample.Get_ParagraphCount() > 0 && sample.Paragraph(0).Get_TextRunCount() > 0)
      paraProps = paraProps.WithDefaultTextRunProperties(sample.Paragraph(0).TextRun(0).TextProperties);
  }
  if (txPr.TextExt.Get_ParagraphCount() == 0) {
    const TDrawingTextRun empty = TDrawingTextRun::Create();
    const TDrawingTextParagraph p = TDrawingTextParagraph::Create(std::span<const TDrawingTextRun>(&empty, 1),
                                                                  paraProps, TDrawingTextProperties::GetEmpty());
    txPr.TextExt = TDrawingRichString::Create(std::span<const TDrawingTextParagraph>(&p, 1));
  } else {
    const TDrawingTextParagraph& first = txPr.TextExt.Paragraph(0);
    txPr.TextExt = txPr.TextExt.ReplaceParagraph(
        0, TDrawingTextParagraph::Create(first.Get_Runs(), paraProps, TDrawingTextProperties::GetEmpty()));
  }
  if (txPr.BodyPr.IsNull()) txPr.BodyPr = TBodyPr::Create(TTextVertOverflow::Ellipsis, TTextHorzOverflow::Overflow);
  if (rotation >= 1 && rotation <= 180) txPr.BodyPr.Rotation = GetAngleFromBiff(rotation);
  else if (rotation == 255) txPr.BodyPr.VerticalType = TTextVerticalType::WordArtVert;
  txPr.BodyPr.VAlign = vAlign;
}

TZozChartFont TXlsxChart::Get_DefaultFont() {
  TXlsxChartSpace* space = ChartSpace();
  return space ? GetFont(space->TxPr, FDefaultFont) : FDefaultFont;
}

TZozChartFont TXlsxChart::Get_DefaultLabelFont() {
  TXlsxChartSpace* space = ChartSpace();
  return space ? GetFont(space->TxPr, FDefaultLabelFont) : FDefaultLabelFont;
}

TZozChartFont TXlsxChart::Get_DefaultAxisFont() {
  TXlsxChartSpace* space = ChartSpace();
  return space ? GetFont(space->TxPr, FDefaultAxisFont) : FDefaultAxisFont;
}

TZozChartFont TXlsxChart::Get_DefaultAxisTitleFont() {
  TXlsxChartSpace* space = ChartSpace();
  return space ? GetFont(space->TxPr, FDefaultAxisTitleFont) : FDefaultAxisTitleFont;
}

TZozChartFont TXlsxChart::Get_DefaultTitleFont() {
  TXlsxChartSpace* space = ChartSpace();
  return space ? GetFont(space->TxPr, FDefaultTitleFont) : FDefaultTitleFont;
}

void TXlsxChart::Set_DefaultFont(const TZozChartFont& value) {
  const TChartChangeMark mark = ChangeMark();
  TXlsxChartSpace* space = ChartSpace();
  if (!space) return;
  if (value.IsNull()) {
    space->TxPr.TextExt = TDrawingRichString::Null();
    space->TxPr.BodyPr = TBodyPr::Create(TTextVertOverflow::Overflow, TTextHorzOverflow::Overflow);
    space->TxPr.LstStyle.clear();
  }
  SetTextOptionsAndFont(0, TVZozAlignment::bottom, THZozAlignment::left, value.FFont, space->TxPr);
}

// --- Frames and layouts ---

IChartFrameOptions TXlsxChart::GetChartFrameOptions(const IObjectProperties& props, bool roundedCorners) {
  const IShapeLine line = props ? props->Get_ShapeBorder() : nullptr;
  const IShapeFill fill = props ? props->Get_ShapeFill() : nullptr;
  return TChartFrameOptions_Create(TChartLineOptions_Create(line ? line->Clone() : nullptr),
                                   TChartFillOptions_Create(fill ? fill->Clone() : nullptr), roundedCorners);
}

void TXlsxChart::SetFrame(const IChartFrameOptions& frame, IObjectProperties& props) {
  if (!frame) return;
  TXlsxChartSerBase::EnsureSpPr(props);
  if (frame->Get_FillOptions() && frame->Get_FillOptions()->Get_Fill())
    props->Set_ShapeFill(frame->Get_FillOptions()->Get_Fill()->Clone());
  if (frame->Get_LineOptions() && frame->Get_LineOptions()->Get_Line())
    props->Set_ShapeBorder(frame->Get_LineOptions()->Get_Line()->Clone());
}

// --- Legend ---

IChartLegend TXlsxChart::GetChartLegend() {
  TXlsxChartChartRecord* chart = ChartChart();
  if (!chart || !chart->Legend) return nullptr;
  const TXlsxChartLegend& legend = *chart->Legend;
  TChartRelativeRectangle rect;
  NullableTChartRelativeRectangle zeroBased;
  TChartRelativeRectangle position = TChartRelativeRectangle::Automatic();
  if (FullRectangle(legend.Layout.get(), rect)) {
    zeroBased = rect;
    position = rect;
  }
  return TChartLegend_Create(legend.LegendPlacement, legend.Overlay.GetValueOrDefault(),
                             GetChartFrameOptions(legend.SpPr, false),
                             GetChartTextOptions(legend.TxPr, Get_DefaultLabelFont()), position, zeroBased);
}

void TXlsxChart::SetChartLegend(const IChartLegend& legend) {
  const TChartChangeMark mark = ChangeMark();
  TXlsxChartChartRecord* chart = ChartChart();
  if (!chart) return;
  if (!legend) {
    chart->Legend.reset();
    return;
  }
  // The legend changes in place: its entries and what else the public
  // legend does not carry stay.
  if (!chart->Legend) chart->Legend = std::make_unique<TXlsxChartLegend>();
  TXlsxChartLegend& target = *chart->Legend;
  target.LegendPlacement = legend->Get_Placement();
  const NullableTChartRelativeRectangle& zeroBased = legend->Get_PositionZeroBased();
  SetXlsxChartLayout(zeroBased.GetValueOrDefault(), !zeroBased.HasValue(), target.Layout,
                     NullableTXlsxChartLayoutTarget());
  target.Overlay = legend->Get_CanOverlapWithChart();
  SetFrame(legend->Get_Frame(), target.SpPr);
  SetTextOptions(legend->Get_TextOptions(), target.TxPr);
}

void TXlsxChart::RemoveChartLegend() {
  const TChartChangeMark mark = ChangeMark();
  if (TXlsxChartChartRecord* chart = ChartChart()) chart->Legend.reset();
}

// --- Plot area ---

bool TXlsxChart::Get_AutoScalePlotArea() {
  TXlsxChartPlotArea* plotArea = PlotArea();
  return !(plotArea && plotArea->Layout && plotArea->Layout->ManualLayout);
}

IChartPlotArea TXlsxChart::Get_PlotArea() {
  TXlsxChartPlotArea* plotArea = PlotArea();
  if (!plotArea) return nullptr;
  IChartFrameOptions frame = GetChartFrameOptions(plotArea->SpPr, false);
  frame->Set_XlsxMode(true);
  TChartPlotAreaPosition position =
      TChartPlotAreaPosition::Create(false, TChartRelativeRectangle::Automatic(), TChartLayoutTarget::Inner, true);
  if (Get_AutoScalePlotArea()) {
    position.FIsAutomatic = true;
  } else {
    TChartRelativeRectangle rect;
    if (FullRectangle(plotArea->Layout.get(), rect)) {
      position.FRectangle = rect;
      const TXlsxChartManualLayout& m = *plotArea->Layout->ManualLayout;
      position.FLayoutTarget = m.LayoutTarget.HasValue() && m.LayoutTarget.Value() == TXlsxChartLayoutTarget::Inner
                                   ? TChartLayoutTarget::Inner
                                   : TChartLayoutTarget::Outer;
    }
  }
  return TChartPlotArea_Create(frame, position, false);
}

void TXlsxChart::Set_PlotArea(const IChartPlotArea& value) {
  const TChartChangeMark mark = ChangeMark();
  if (!value) return;
  TXlsxChartChartRecord* chart = ChartChart();
  if (!chart) return;
  if (!chart->PlotArea) chart->PlotArea = std::make_unique<TXlsxChartPlotArea>();
  TXlsxChartPlotArea& plotArea = *chart->PlotArea;
  SetFrame(value->Get_ChartFrameOptions(), plotArea.SpPr);
  const TChartPlotAreaPosition& position = value->Get_Position();
  NullableTXlsxChartLayoutTarget target;
  if (position.FLayoutTarget == TChartLayoutTarget::Outer) target = TXlsxChartLayoutTarget::Outer;
  else if (position.FLayoutTarget == TChartLayoutTarget::Inner) target = TXlsxChartLayoutTarget::Inner;
  SetXlsxChartLayout(position.FRectangle, position.FIsAutomatic, plotArea.Layout, target);
}

// --- Background and walls ---

IChartFrameOptions TXlsxChart::Get_Background() {
  TXlsxChartSpace* space = ChartSpace();
  if (!space) return nullptr;
  return GetChartFrameOptions(space->SpPr, space->RoundedCorners);
}

void TXlsxChart::Set_Background(const IChartFrameOptions& value) {
  const TChartChangeMark mark = ChangeMark();
  TXlsxChartSpace* space = ChartSpace();
  if (!space) return;
  if (!value) {
    space->RoundedCorners = false;
    return;
  }
  SetFrame(value, space->SpPr);
  space->RoundedCorners = value->Get_RoundedCorners();
}

std::unique_ptr<TChartWallOptions> TXlsxChart::GetWall(const TXlsxChartSurface* surface) const {
  if (!surface || !surface->SpPr) return nullptr;
  const IShapeFill fill = surface->SpPr->Get_ShapeFill();
  return std::make_unique<TChartWallOptions>(TChartFillOptions_Create(fill ? fill->Clone() : nullptr),
                                             LineOfProps(surface->SpPr));
}

std::unique_ptr<TChartWallOptions> TXlsxChart::Get_SideWall() {
  TXlsxChartChartRecord* chart = ChartChart();
  return chart ? GetWall(chart->SideWall.get()) : nullptr;
}

std::unique_ptr<TChartWallOptions> TXlsxChart::Get_BackWall() {
  TXlsxChartChartRecord* chart = ChartChart();
  return chart ? GetWall(chart->BackWall.get()) : nullptr;
}

std::unique_ptr<TChartWallOptions> TXlsxChart::Get_Floor() {
  TXlsxChartChartRecord* chart = ChartChart();
  return chart ? GetWall(chart->Floor.get()) : nullptr;
}

}  // namespace dedodiv
