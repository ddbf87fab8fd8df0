// The chart API over BIFF8 chart records: loading the top-level settings,
// chart groups, plot area, series, axes, legend and 3-D view, and the
// changes the records can carry.

#include "spreadsheet/api/xls_chart.h"

#include <algorithm>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/xlsx_chart.h"
#include "spreadsheet/chart/chart_axis_records.h"
#include "spreadsheet/chart/chart_format_records.h"
#include "spreadsheet/chart/chart_group_options.h"
#include "spreadsheet/chart/chart_group_records.h"
#include "spreadsheet/chart/chart_label_records.h"
#include "spreadsheet/chart/chart_layout_records.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/chart_text_records.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv {

namespace {

// A line of a DrawingML properties record of the chart group, when the
// record speaks of that kind of line and its line can be built.
IChartLineOptions OtherLine(TBaseRecord* record, TObjectOptContextOther kind, TDrawingWorkbook* xls) {
  auto* props = dynamic_cast<TChartShapePropsStreamRecord*>(record);
  if (!props || props->ObjectContextOther(xls) != kind) return nullptr;
  ILineStylePtr style = props->FillLine(xls);
  return style ? TChartLineOptions_Create(TShapeLine_Create(true, style)) : nullptr;
}

TStackedMode AreaLineStacking(int32_t flags) {
  if ((flags & 1) == 0) return TStackedMode::Standard;
  return (flags & 2) != 0 ? TStackedMode::Stacked100 : TStackedMode::Stacked;
}

template <class T>
const T* LastChild(const TChartBaseRecord& record) {
  return record.FindRec<T>();
}

}  // namespace

TXlsChart::TXlsChart(DAziZada* workbook, TZozChart* chart, TCellList* cellList, bool ownsCellList)
    : TXlsBaseChart(workbook, chart, cellList, ownsCellList) {
  FPlotEmptyCellsShtProps = TPlotEmptyCells::NotPlotted;
  LoadXlsChart();
  DoAfterConstruction(false);
  Get_SeriesCount();
}

TXlsChart::~TXlsChart() = default;

TChartBaseRecord* TXlsChart::ChartRecord() const {
  TZozChart* chart = CurrentChart();
  return chart && chart->Chart ? chart->Chart->ChartCache : nullptr;
}

TWState TXlsChart::WState() const {
  TWState state;
  if (Workbook()) state.FormulaReferenceStyle = Workbook()->Get_FormulaReferenceStyle();
  return state;
}

std::unique_ptr<IFormulaPrintGlobals> TXlsChart::PrintGlobals() const {
  TWorkbook* book = Workbook() ? DAziZada::GetWorkbook(Workbook()) : nullptr;
  if (!book) return nullptr;
  return std::make_unique<TWorkbookPrintGlobals>(book->Globals());
}

// --- Loading ---

void TXlsChart::LoadXlsChart() {
  TChartBaseRecord* chart = ChartRecord();
  if (!chart || !chart->Children()) return;
  const TChartRecordList& top = *chart->Children();
  TDrawingWorkbook* xls = Workbook();
  std::unique_ptr<IFormulaPrintGlobals> printGlobals = PrintGlobals();
  TWorkbook* book = DAziZada::GetWorkbook(Workbook());
  const TFormatRecordList* formats = book ? book->Globals().Formats.get() : nullptr;
  const TChartBaseRecord* pie = nullptr;
  const TChartBaseRecord* chartFormat = nullptr;
  std::vector<IDataLabel> labels;
  for (int32_t i = 0; i < top.Count(); ++i) {
    TBaseRecord* record = top.Item(i);
    switch (record->GetId()) {
      case XlrChart::PLOTGROWTH:
        if (auto* growth = dynamic_cast<TChartPlotGrowthRecord*>(record)) {
          FHorizontalFontScaling = growth->Get_XScaling() / 65536.0;
          FVerticalFontScaling = growth->Get_YScaling() / 65536.0;
        }
        break;
      case XlrChart::FRAME:
        if (auto* frame = dynamic_cast<TChartFrameRecord*>(record)) FBackground = frame->GetFrameOptions(xls, true);
        break;
      case XlrChart::CRTMLFRT:
        if (auto* ml = dynamic_cast<TCrtMlFrtRecord*>(record))
          if (std::optional<TPlotEmptyCells> empty = ml->PlotEmptyCells()) FPlotEmptyCellsChartML = *empty;
        break;
      case XlrChart::CRTLAYOUT12A:
        if (auto* layout = dynamic_cast<TCrtLayout12ARecord*>(record)) {
          FAutoScalePlotArea12 = layout->AutoScale();
          FHasAutoScalePlotArea12 = layout->CheckCRC();
        }
        break;
      case XlrChart::DEFAULTTEXT: {
        auto* defaultText = dynamic_cast<TChartDefaultTextRecord*>(record);
        auto* text = i + 1 < top.Count() ? dynamic_cast<TChartTextRecord*>(top.Item(i + 1)) : nullptr;
        const auto* fontx = text ? text->FindRec<TChartFontXRecord>() : nullptr;
        if (!defaultText || !fontx) break;
        const TZozChartFont font = fontx->GetFont(xls, FontScale());
        switch (defaultText->Get_AppliesTo()) {
          case 0: FDefaultLabelFont = font; break;
          case 2: FDefaultFont = font; break;
          case 3: FDefaultAxisFont = font; break;
          default: break;
        }
        break;
      }
      case XlrChart::TEXT: {
        if (i > 0 && top.IdAt(i - 1) == XlrChart::DEFAULTTEXT) break;
        auto* text = dynamic_cast<TChartTextRecord*>(record);
        const int32_t sheet = SheetIndex();
        if (!text || sheet < 1) break;
        IDataLabel label = text->GetDataLabel(xls, nullptr, printGlobals.get(), formats, sheet, true, true,
                                              FontScale(), WState(), FShowDataInHiddenRowsAndCols);
        if (!label) break;
        if (label->Get_LinkedTo() == TLinkOption::ChartTitle) {
          FTitle = label;
        } else {
          IncludeLeaderLines(*label, pie, chartFormat);
          labels.push_back(label);
        }
        break;
      }
      case XlrChart::AXISPARENT:
        if (!pie) {
          if (auto* parent = dynamic_cast<TChartBaseRecord*>(record)) {
            chartFormat = LastChild<TChartChartFormatRecord>(*parent);
            pie = chartFormat ? LastChild<TChartPieRecord>(*chartFormat) : nullptr;
          }
        }
        break;
      case XlrChart::SHTPROPS:
        if (auto* props = dynamic_cast<TChartShtPropsRecord*>(record)) {
          FPlotEmptyCellsShtProps = props->Get_PlotEmptyCells();
          FShowDataInHiddenRowsAndCols = props->Get_ShowDataInHiddenRowsAndCols();
          FAutoScalePlotArea = props->Get_AutoScalePlotArea();
        }
        break;
      default: break;
    }
  }
  FDataLabels = std::move(labels);
  if (TZozChart* sheet = CurrentChart())
    for (int32_t i = 0; i < sheet->CrtMlFrt.Count(); ++i)
      if (auto* ml = dynamic_cast<TCrtMlFrtRecord*>(sheet->CrtMlFrt.Item(i))) FStyle = ml->CheckStyle(FStyle);
}

void TXlsChart::IncludeLeaderLines(TDataLabel& label, const TChartBaseRecord* pie,
                                   const TChartBaseRecord* chartFormat) const {
  if (label.Get_DataPointIndex() != -1 || !pie || !chartFormat) return;
  const auto* pieRecord = dynamic_cast<const TChartPieRecord*>(pie);
  const bool show = pieRecord && (pieRecord->Get_Flags() & 0x0002) != 0;
  IChartLineOptions style;
  if (show) {
    if (const auto* line = chartFormat->FindRec<TChartLineFormatRecord>()) style = line->GetLineFormat();
    if (const TChartRecordList* children = chartFormat->Children())
      for (int32_t i = 0; i < children->Count(); ++i)
        if (IChartLineOptions leader = OtherLine(children->Item(i), TObjectOptContextOther::LeaderLines, Workbook()))
          style = leader;
  }
  label.Set_LeaderLines(show);
  label.Set_LeaderLineStyle(style);
}

// --- Chart groups ---

std::vector<IChartOptions> TXlsChart::Get_ChartOptions() {
  TChartBaseRecord* chart = ChartRecord();
  if (!chart || !chart->Children()) return {TUnknownChartOptions_Create()};
  TDrawingWorkbook* xls = Workbook();
  std::unique_ptr<IFormulaPrintGlobals> printGlobals = PrintGlobals();
  TWorkbook* book = DAziZada::GetWorkbook(Workbook());
  const TFormatRecordList* formats = book ? book->Globals().Formats.get() : nullptr;
  std::vector<IChartOptions> result;
  const TChartRecordList& top = *chart->Children();
  for (int32_t p = 0; p < top.Count(); ++p) {
    auto* parent = dynamic_cast<TChartAxisParentRecord*>(top.Item(p));
    if (!parent || !parent->Children()) continue;
    const TChartRecordList& groups = *parent->Children();
    for (int32_t g = 0; g < groups.Count(); ++g) {
      auto* chartFormat = dynamic_cast<TChartChartFormatRecord*>(groups.Item(g));
      if (!chartFormat) continue;
      const TChartFormatBaseRecord* groupRecord = chartFormat->FindRec<TChartFormatBaseRecord>();
      if (!groupRecord || !chartFormat->Children()) {
        result.push_back(TUnknownChartOptions_Create());
        continue;
      }
      const TChartRecordList& parts = *chartFormat->Children();
      const TChartBaseRecord* dataFormat = nullptr;
      const TChartBaseRecord* attachedLabel = nullptr;
      const TChartBaseRecord* upBar = nullptr;
      const TChartBaseRecord* downBar = nullptr;
      IChartLineOptions dropLines, hiLoLines, seriesLines;
      IDataLabel defaultLabel;
      for (int32_t k = 0; k < parts.Count(); ++k) {
        TBaseRecord* part = parts.Item(k);
        TBaseRecord* next = k + 1 < parts.Count() ? parts.Item(k + 1) : nullptr;
        switch (part->GetId()) {
          case XlrChart::DATAFORMAT: dataFormat = dynamic_cast<TChartBaseRecord*>(part); break;
          case XlrChart::ATTACHEDLABEL: attachedLabel = dynamic_cast<TChartBaseRecord*>(part); break;
          case XlrChart::CHARTLINE: {
            auto* chartLine = dynamic_cast<TChartChartLineRecord*>(part);
            if (!chartLine || !next) break;
            struct TKind {
              bool Has;
              TObjectOptContextOther Context;
              IChartLineOptions* Target;
            };
            const TKind kinds[] = {{chartLine->Get_HasDropLines(), TObjectOptContextOther::DropLines, &dropLines},
                                   {chartLine->Get_HasHiLoLines(), TObjectOptContextOther::HiLoLines, &hiLoLines},
                                   {chartLine->Get_HasSeriesLines(), TObjectOptContextOther::SeriesLines,
                                    &seriesLines}};
            for (const TKind& kind : kinds) {
              if (!kind.Has) continue;
              if (auto* line = dynamic_cast<TChartLineFormatRecord*>(next))
                *kind.Target = line->GetLineFormat();
              else if (IChartLineOptions other = OtherLine(next, kind.Context, xls))
                *kind.Target = other;
            }
            break;
          }
          case XlrChart::DEFAULTTEXT: {
            auto* defaultText = dynamic_cast<TChartDefaultTextRecord*>(part);
            if (!defaultText || !next || defaultText->Get_AppliesTo() == 2) break;
            auto* text = dynamic_cast<TChartTextRecord*>(next);
            const int32_t sheet = SheetIndex();
            if (text && sheet >= 1)
              defaultLabel = text->GetDataLabel(xls, nullptr, printGlobals.get(), formats, sheet, false, true,
                                                FontScale(), WState(), FShowDataInHiddenRowsAndCols);
            break;
          }
          case XlrChart::DROPBAR:
            if (!upBar)
              upBar = dynamic_cast<TChartBaseRecord*>(part);
            else if (!downBar)
              downBar = dynamic_cast<TChartBaseRecord*>(part);
            break;
          default: break;
        }
      }
      if (!attachedLabel && dataFormat) attachedLabel = dataFormat->FindRec<TChartAttachedLabelRecord>();
      if (!attachedLabel) defaultLabel = nullptr;
      result.push_back(GetOneChart(*parent, *chartFormat, *groupRecord, dataFormat, upBar, downBar,
                                   std::move(dropLines), std::move(hiLoLines), std::move(seriesLines),
                                   std::move(defaultLabel)));
    }
  }
  if (result.empty()) return {TUnknownChartOptions_Create()};
  const TChartOptionsComparer comparer;
  std::stable_sort(result.begin(), result.end(),
                   [&comparer](const IChartOptions& a, const IChartOptions& b) { return comparer.Compare(a, b) < 0; });
  return result;
}

IChartOptions TXlsChart::GetOneChart(const TChartBaseRecord& axisParent, const TChartBaseRecord& chartFormat,
                                     const TChartBaseRecord& groupRecord, const TChartBaseRecord* dataFormat,
                                     const TChartBaseRecord* upBar, const TChartBaseRecord* downBar,
                                     IChartLineOptions dropLines, IChartLineOptions hiLoLines,
                                     IChartLineOptions seriesLines, IDataLabel defaultLabel) const {
  TDrawingWorkbook* xls = Workbook();
  const int32_t axisNumber = static_cast<const TChartAxisParentRecord&>(axisParent).Get_Index();
  const auto& format = static_cast<const TChartChartFormatRecord&>(chartFormat);
  const bool vary = format.Get_ChangeColorsOnEachSeries();
  const int32_t zOrder = format.Get_ZOrder();
  std::unique_ptr<TChartSeriesOptions> seriesOptions = TChartSeriesRecord::GetSeriesOptions(xls, dataFormat);
  auto dropBars = [&]() {
    auto bar = [xls](const TChartBaseRecord* record) -> std::unique_ptr<TChartOneDropBar> {
      const auto* drop = dynamic_cast<const TChartDropBarRecord*>(record);
      if (!drop) return nullptr;
      return std::make_unique<TChartOneDropBar>(drop->GetFrame(xls), drop->Get_GapWidth());
    };
    return std::make_unique<TChartDropBars>(std::move(dropLines), std::move(hiLoLines), bar(upBar), bar(downBar));
  };
  if (const auto* area = dynamic_cast<const TChartAreaRecord*>(&groupRecord)) {
    const int32_t flags = area->Get_Flags();
    return TAreaChartOptions_Create(axisNumber, vary, zOrder, AreaLineStacking(flags), (flags & 4) != 0,
                                    std::move(seriesOptions), dropBars(), std::move(defaultLabel));
  }
  if (const auto* line = dynamic_cast<const TChartLineRecord*>(&groupRecord)) {
    const int32_t flags = line->Get_Flags();
    return TLineChartOptions_Create(axisNumber, vary, zOrder, AreaLineStacking(flags), (flags & 4) != 0,
                                    std::move(seriesOptions), dropBars(), std::move(defaultLabel));
  }
  if (const auto* bar = dynamic_cast<const TChartBarRecord*>(&groupRecord)) {
    const int32_t flags = bar->Get_Flags();
    TStackedMode stacked = TStackedMode::Clustered;
    if ((flags & 2) != 0) {
      stacked = (flags & 4) != 0 ? TStackedMode::Stacked100 : TStackedMode::Stacked;
    } else if (const auto* view = chartFormat.FindRec<TChart3DRecord>(); view && (view->Get_OptionFlags() & 2) == 0) {
      stacked = TStackedMode::Standard;
    }
    return TBarChartOptions_Create(axisNumber, vary, zOrder, bar->Get_BarOverlap() / 100.0,
                                   bar->Get_CategoriesOverlap() / 100.0, (flags & 1) != 0, stacked, (flags & 8) != 0,
                                   std::move(seriesOptions), std::move(defaultLabel), std::move(seriesLines));
  }
  if (const auto* pie = dynamic_cast<const TChartPieRecord*>(&groupRecord)) {
    return TPieChartOptions_Create(axisNumber, vary, zOrder, pie->Get_FirstSliceAngle(), pie->Get_DonutRadius() != 0,
                                   pie->Get_DonutRadius(), (pie->Get_Flags() & 1) != 0, std::move(seriesOptions),
                                   std::move(defaultLabel));
  }
  if (const auto* scatter = dynamic_cast<const TChartScatterRecord*>(&groupRecord)) {
    const int32_t flags = scatter->Get_Flags();
    return TScatterChartOptions_Create(
        axisNumber, vary, zOrder, std::move(seriesOptions), scatter->Get_PercentOfLargestBubble(),
        scatter->Get_BubbleSize() == 2 ? TBubbleSizeType::BubbleSizeIsWidth : TBubbleSizeType::BubbleSizeIsArea,
        (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, std::move(defaultLabel));
  }
  return TUnknownChartOptions_Create();
}

bool TXlsChart::OptionsHaveAreaChartsOnly() const {
  TChartBaseRecord* chart = ChartRecord();
  if (!chart || !chart->Children()) return false;
  bool area = false;
  const TChartRecordList& top = *chart->Children();
  for (int32_t p = 0; p < top.Count(); ++p) {
    auto* parent = dynamic_cast<TChartAxisParentRecord*>(top.Item(p));
    if (!parent || !parent->Children()) continue;
    for (int32_t g = 0; g < parent->Children()->Count(); ++g) {
      auto* format = dynamic_cast<TChartChartFormatRecord*>(parent->Children()->Item(g));
      if (!format || !format->Children()) continue;
      for (int32_t k = 0; k < format->Children()->Count(); ++k) {
        switch (format->Children()->IdAt(k)) {
          case XlrChart::LINE:
          case XlrChart::SCATTER:
          case XlrChart::PIE: return false;
          case XlrChart::AREA: area = true; break;
          default: break;
        }
      }
    }
  }
  return area;
}

// An area leaves no gap where a cell is empty: it drops to zero there, so a
// chart of area groups that says "not plotted" plots zero. Interpolation
// is what it says for every kind.
TPlotEmptyCells TXlsChart::Get_PlotEmptyCells() {
  if (FPlotEmptyCellsChartML) return *FPlotEmptyCellsChartML;
  if (FPlotEmptyCellsShtProps == TPlotEmptyCells::NotPlotted && OptionsHaveAreaChartsOnly())
    return TPlotEmptyCells::Zero;
  return FPlotEmptyCellsShtProps;
}

TChartShtPropsRecord* TXlsChart::ShtProps() const {
  TChartBaseRecord* chart = ChartRecord();
  if (!chart || !chart->Children()) return nullptr;
  const TChartRecordList& top = *chart->Children();
  for (int32_t i = 0; i < top.Count(); ++i)
    if (auto* props = dynamic_cast<TChartShtPropsRecord*>(top.Item(i)); props && props->DataSize() >= 4) return props;
  return nullptr;
}

void TXlsChart::Set_PlotEmptyCells(TPlotEmptyCells value) {
  CheckConnected();
  TChartShtPropsRecord* props = ShtProps();
  if (!props)
    throw EGeneralException(u"The chart has no sheet properties record to say how empty cells are plotted.");
  // A newer record that states the setting too is read over the sheet
  // properties: it takes the value as well, or nothing changes.
  std::vector<TCrtMlFrtRecord*> stating;
  const TChartRecordList& top = *ChartRecord()->Children();
  for (int32_t i = 0; i < top.Count(); ++i)
    if (auto* ml = dynamic_cast<TCrtMlFrtRecord*>(top.Item(i)); ml && ml->PlotEmptyCells()) stating.push_back(ml);
  if (!stating.empty() && value == TPlotEmptyCells::Zero)
    throw EGeneralException(u"The chart's records cannot say that empty cells are plotted as zero.");
  for (TCrtMlFrtRecord* ml : stating) ml->SetPlotEmptyCells(value);
  props->Set_PlotEmptyCells(value);
  FPlotEmptyCellsShtProps = value;
  if (!stating.empty()) FPlotEmptyCellsChartML = value;
}

void TXlsChart::Set_ShowDataInHiddenRowsAndCols(bool value) {
  CheckConnected();
  TChartShtPropsRecord* props = ShtProps();
  if (!props)
    throw EGeneralException(
        u"The chart has no sheet properties record to say whether data in hidden rows and columns is shown.");
  props->Set_ShowDataInHiddenRowsAndCols(value);
  FShowDataInHiddenRowsAndCols = value;
}

void TXlsChart::Set_Style(const TChartStyle& value) {
  TZozChart& chart = CheckConnected();
  std::vector<TCrtMlFrtRecord*> styles;
  for (int32_t i = 0; i < chart.CrtMlFrt.Count(); ++i)
    if (auto* ml = dynamic_cast<TCrtMlFrtRecord*>(chart.CrtMlFrt.Item(i)))
      if (ml->CheckStyle(TChartStyle()).FStyle != 0) styles.push_back(ml);
  if (styles.empty()) {
    // The chart states no style: it has the default one, and only that
    // can be kept.
    if (value.Id() == Get_Style().Id()) return;
    throw EGeneralException(u"The chart's records hold no style to change.");
  }
  for (TCrtMlFrtRecord* ml : styles) ml->SetStyle(value);
  FStyle = styles.back()->CheckStyle(FStyle);
}

// --- Plot area ---

IChartPlotArea TXlsChart::Get_PlotArea() {
  if (!HasPlotArea) {
    FPlotArea = CalcPlotArea();
    HasPlotArea = true;
  }
  return FPlotArea;
}

const TChartBaseRecord* TXlsChart::FindLayout12Record(int32_t index) const {
  TChartBaseRecord* chart = ChartRecord();
  if (!chart || !chart->Children()) return nullptr;
  const TChartRecordList& top = *chart->Children();
  for (int32_t i = std::max(index, 0); i < top.Count(); ++i)
    if (auto* layout = dynamic_cast<TCrtLayout12ARecord*>(top.Item(i))) return layout;
  return nullptr;
}

TChartPlotAreaPosition TXlsChart::GetPlotAreaPos(const TChartBaseRecord* axisParent, int32_t index) const {
  const auto* pos = axisParent ? axisParent->FindRec<TChartPosRecord>() : nullptr;
  if (!pos)
    return TChartPlotAreaPosition::Create(AutoscalePlotArea(), TChartRelativeRectangle::Automatic(),
                                          TChartLayoutTarget::Outer, false);
  const auto* layout = dynamic_cast<const TCrtLayout12ARecord*>(FindLayout12Record(index));
  if (layout && layout->CheckIsValid(pos->Get_X1(), pos->Get_Y1(), pos->Get_X2(), pos->Get_Y2()))
    return TChartPlotAreaPosition::Create(AutoscalePlotArea(), layout->GetRectangle(), layout->GetLayout(), true);
  return TChartPlotAreaPosition::Create(AutoscalePlotArea(), pos->GetPlotAreaRectangle(), TChartLayoutTarget::Outer,
                                        false);
}

IChartPlotArea TXlsChart::CalcPlotArea() {
  TChartPlotAreaPosition position;
  TChartRelativeRectangle calculated;
  IChartPlotArea result;
  int32_t minZ = -1;
  auto bare = [this](const TChartPlotAreaPosition& at) {
    IChartLineOptions noLine = TChartLineOptions_Create(TShapeLine_Create(false, nullptr));
    IChartFillOptions noFill = TChartFillOptions_Create(TShapeFill_Create(false, nullptr));
    return TChartPlotArea_Create(TChartFrameOptions_Create(std::move(noLine), std::move(noFill), false), at,
                                 !FHasAutoScalePlotArea12);
  };
  TChartBaseRecord* chart = ChartRecord();
  if (chart && chart->Children()) {
    const TChartRecordList& top = *chart->Children();
    for (int32_t i = 0; i < top.Count(); ++i) {
      auto* parent = dynamic_cast<TChartAxisParentRecord*>(top.Item(i));
      if (!parent) continue;
      if (position.FRectangle.FX2 == 0) {
        position = GetPlotAreaPos(parent, i + 1);
        calculated = parent->Get_RectAsCalculatedByExcel();
      }
      if (!parent->Children()) continue;
      for (int32_t g = 0; g < parent->Children()->Count(); ++g) {
        auto* format = dynamic_cast<TChartChartFormatRecord*>(parent->Children()->Item(g));
        if (!format) continue;
        const int32_t z = format->Get_ZOrder();
        if (minZ >= 0 && z > minZ) continue;
        minZ = z;
        const bool isPie = format->FindRec<TChartFormatBaseRecord>() != nullptr &&
                           dynamic_cast<const TChartPieRecord*>(format->FindRec<TChartFormatBaseRecord>()) != nullptr;
        IChartPlotArea area = TChartSeriesRecord::GetPlotArea(Workbook(), parent, position, FHasAutoScalePlotArea12);
        if (!area && !isPie) continue;
        if (!area) area = bare(position);
        area->Set_CalculatedPosition(calculated);
        result = area;
        if (z == 0) return result;
      }
    }
  }
  if (!result) result = bare(position);
  return result;
}

// --- Series ---

int32_t TXlsChart::Get_SeriesCount() {
  TZozChart* chart = CurrentChart();
  if (!chart) return ChartGone() ? FLastSeriesCount : 0;
  TChartCache* cache = chart->Chart ? chart->Chart->Get_Cache() : nullptr;
  FLastSeriesCount = cache ? cache->Series->Get_Count() : 0;
  return FLastSeriesCount;
}

TChartSeriesRecord* TXlsChart::SeriesRecord(int32_t index) const {
  return CheckConnected().Chart->Get_Cache()->Series->Get_Item(index - 1);
}

IChartSeries TXlsChart::GetSeries(int32_t index, bool getDefinitions, bool getValues, bool getOptions) {
  if (ChartGone()) {
    CheckRange(index, 1, FLastSeriesCount, TZozParam::SeriesIndex);
    return RefSeries();
  }
  CheckConnected();
  CheckRange(index, 1, Get_SeriesCount(), TZozParam::SeriesIndex);
  const int32_t sheet = SheetIndex();
  if (sheet < 1) return RefSeries();
  std::unique_ptr<IFormulaPrintGlobals> printGlobals = PrintGlobals();
  return SeriesRecord(index)->GetValuesAndDefinition(Workbook(), nullptr, printGlobals.get(), sheet, getDefinitions,
                                                     getValues, getOptions, FontScale(), WState(),
                                                     FShowDataInHiddenRowsAndCols);
}

// --- Subcharts ---

namespace {

// The chart group a series record names (its SERTOCRT record; the first
// group when it names none).
int32_t GroupOfSeries(const TChartSeriesRecord& series) {
  if (const TChartRecordList* children = series.Children())
    for (int32_t i = 0; i < children->Count(); ++i) {
      const auto* link = dynamic_cast<const TxBaseRecord*>(children->Item(i));
      if (link && link->GetId() == 0x1045 && link->DataSize() >= 2) return link->GetWord(0);
    }
  return 0;
}

}  // namespace

std::vector<int32_t> TXlsChart::SubchartGroups() const {
  std::vector<int32_t> groups;
  const TChartBaseRecord* chart = ChartRecord();
  if (!chart || !chart->Children()) return groups;
  const TChartRecordList& top = *chart->Children();
  for (int32_t p = 0; p < top.Count(); ++p) {
    const auto* parent = dynamic_cast<const TChartAxisParentRecord*>(top.Item(p));
    if (!parent || !parent->Children()) continue;
    const TChartRecordList& formats = *parent->Children();
    for (int32_t g = 0; g < formats.Count(); ++g)
      if (const auto* format = dynamic_cast<const TChartChartFormatRecord*>(formats.Item(g)))
        groups.push_back(format->Get_ZOrder());
  }
  std::stable_sort(groups.begin(), groups.end());
  return groups;
}

int32_t TXlsChart::Get_SubchartCount() {
  if (ChartGone()) return 1;
  return std::max<int32_t>(1, int32_t(SubchartGroups().size()));
}

std::vector<int32_t> TXlsChart::SeriesOfSubchart(int32_t subchart) {
  const std::vector<int32_t> groups = SubchartGroups();
  CheckRange(subchart, 1, std::max<int32_t>(1, int32_t(groups.size())), TZozParam::SubchartPos);
  const int32_t count = Get_SeriesCount();
  std::vector<int32_t> series;
  for (int32_t i = 1; i <= count; ++i)
    if (groups.empty() || GroupOfSeries(*SeriesRecord(i)) == groups[size_t(subchart - 1)]) series.push_back(i);
  return series;
}

int32_t TXlsChart::SeriesInSubchart(int32_t subchart) {
  if (ChartGone()) {
    CheckRange(subchart, 1, 1, TZozParam::SubchartPos);
    return FLastSeriesCount;
  }
  if (!CurrentChart()) return 0;
  return int32_t(SeriesOfSubchart(subchart).size());
}

IChartSeries TXlsChart::GetSeriesInSubchart(int32_t subchart, int32_t index, bool getDefinitions, bool getValues,
                                            bool getOptions) {
  if (ChartGone()) {
    CheckRange(subchart, 1, 1, TZozParam::SubchartPos);
    return GetSeries(index, getDefinitions, getValues, getOptions);
  }
  CheckConnected();
  const std::vector<int32_t> series = SeriesOfSubchart(subchart);
  CheckRange(index, 1, int32_t(series.size()), TZozParam::SeriesIndex);
  return GetSeries(series[size_t(index - 1)], getDefinitions, getValues, getOptions);
}

IChartTrendline TXlsChart::GetTrendline(int32_t subchart, int32_t index) {
  if (ChartGone()) {
    CheckRange(subchart, 1, 1, TZozParam::SeriesIndex);
    CheckRange(index, 1, FLastSeriesCount, TZozParam::SeriesIndex);
    return nullptr;
  }
  CheckConnected();
  CheckRange(subchart, 1, Get_SubchartCount(), TZozParam::SeriesIndex);
  const std::vector<int32_t> series = SeriesOfSubchart(subchart);
  CheckRange(index, 1, int32_t(series.size()), TZozParam::SeriesIndex);
  std::vector<IChartTrendline> trendlines = SeriesRecord(series[size_t(index - 1)])->GetTrendlines();
  return trendlines.empty() ? nullptr : trendlines.front();
}

IChartBubbleSeries TXlsChart::GetBubbleSeries(int32_t index, bool getDefinitions, bool getValues) {
  if (ChartGone()) {
    CheckRange(index, 1, FLastSeriesCount, TZozParam::SeriesIndex);
    return TChartBubbleSeries_Create();
  }
  CheckConnected();
  CheckRange(index, 1, Get_SeriesCount(), TZozParam::SeriesIndex);
  const int32_t sheet = SheetIndex();
  if (sheet < 1) return TChartBubbleSeries_Create();
  std::unique_ptr<IFormulaPrintGlobals> printGlobals = PrintGlobals();
  return SeriesRecord(index)->GetBubbleSeries(Workbook(), nullptr, printGlobals.get(), sheet, getDefinitions,
                                              getValues, WState(), FShowDataInHiddenRowsAndCols);
}

int32_t TXlsChart::AddSeries(const IChartSeries& series) {
  TZozChart& chart = CheckConnected();
  if (!series) TZozMessages::ThrowException(TZozErr::ErrInvalidValue2, {UString(u"Series"), UString(u"nil")});
  if (!chart.Chart || !chart.Chart->ChartCache) return Get_SeriesCount();
  chart.Chart->AddSeries(TChartSeriesRecord::CreateFromData(Workbook(), *series, SheetIndex(),
                                                            chart.Chart->Get_Cache(), FShowDataInHiddenRowsAndCols));
  return Get_SeriesCount();
}

void TXlsChart::DeleteSeries(int32_t index) {
  TZozChart& chart = CheckConnected();
  CheckRange(index, 1, Get_SeriesCount(), TZozParam::SeriesIndex);
  // The chart definition and its cached values count every SERIES of the
  // chart, pseudo-series included, and a pseudo-series names the series
  // it belongs to by its place among them.
  const TChartSeriesRecord* target = SeriesRecord(index);
  std::vector<TChartSeriesRecord*> all;
  const TChartRecordList& top = *chart.Chart->ChartCache->Children();
  for (int32_t i = 0; i < top.Count(); ++i)
    if (auto* series = dynamic_cast<TChartSeriesRecord*>(top.Item(i))) all.push_back(series);
  const auto found = std::find(all.begin(), all.end(), target);
  if (found == all.end()) TZozMessages::ThrowException(TZozErr::ErrInternal);
  const int32_t position = int32_t(found - all.begin());
  // The trendlines and error bars drawn for the series go with it.
  std::vector<int32_t> gone = {position};
  for (int32_t p = 0; p < int32_t(all.size()); ++p)
    if (p != position && all[size_t(p)]->ParentSeries() == position) gone.push_back(p);
  std::sort(gone.rbegin(), gone.rend());
  for (const int32_t p : gone) {
    // The pseudo-series of the series after it follow their series.
    for (TChartSeriesRecord* series : all)
      if (const int32_t parent = series->ParentSeries(); parent > p) series->SetParentSeries(parent - 1);
    chart.Chart->DeleteSeries(p);
    if (chart.SeriesData) chart.SeriesData->DeleteSeries(p + 1);
    all.erase(all.begin() + p);
  }
  Get_SeriesCount();
}

void TXlsChart::SetSeries(int32_t index, const IChartSeries& series) {
  TZozChart& chart = CheckConnected();
  CheckRange(index, 1, Get_SeriesCount(), TZozParam::SeriesIndex);
  if (!series) TZozMessages::ThrowException(TZozErr::ErrInvalidValue2, {UString(u"Series"), UString(u"nil")});
  SeriesRecord(index)->SetDefinition(Workbook(), *series, chart.Chart->Get_Cache());
}

// --- Axes, walls, 3-D view, legend ---

std::vector<IChartAxis> TXlsChart::GetChartAxis() {
  TZozChart& chart = CheckConnected();
  if (!chart.Chart) return {};
  std::unique_ptr<IFormulaPrintGlobals> printGlobals = PrintGlobals();
  return chart.Chart->GetXlsChartAxis(Workbook(), SheetIndex(), printGlobals.get(), WState(), FontScale(),
                                      FShowDataInHiddenRowsAndCols);
}

std::unique_ptr<TChartWallOptions> TXlsChart::Get_SideWall() {
  TZozChart* chart = CurrentChart();
  return chart && chart->Chart ? chart->Chart->GetXlsChartWalls(Workbook(), TChartWallType::SideWall) : nullptr;
}

std::unique_ptr<TChartWallOptions> TXlsChart::Get_BackWall() {
  TZozChart* chart = CurrentChart();
  return chart && chart->Chart ? chart->Chart->GetXlsChartWalls(Workbook(), TChartWallType::BackWall) : nullptr;
}

std::unique_ptr<TChartWallOptions> TXlsChart::Get_Floor() {
  TZozChart* chart = CurrentChart();
  return chart && chart->Chart ? chart->Chart->GetXlsChartWalls(Workbook(), TChartWallType::Floor) : nullptr;
}

IChart3DOptions TXlsChart::Get_Chart3DOptions() {
  TChartBaseRecord* chart = ChartRecord();
  if (!chart || !chart->Children()) return nullptr;
  const TChartRecordList& top = *chart->Children();
  for (int32_t p = 0; p < top.Count(); ++p) {
    auto* parent = dynamic_cast<TChartAxisParentRecord*>(top.Item(p));
    if (!parent || !parent->Children()) continue;
    for (int32_t g = 0; g < parent->Children()->Count(); ++g) {
      auto* format = dynamic_cast<TChartChartFormatRecord*>(parent->Children()->Item(g));
      const TChart3DRecord* view = format ? format->FindRec<TChart3DRecord>() : nullptr;
      if (view)
        return TChart3DOptions_Create(view->Get_Rotation(), view->Get_Elevation(), view->Get_Height(),
                                      view->Get_Depth(), view->Get_Distance());
    }
  }
  return nullptr;
}

IChartLegend TXlsChart::GetChartLegend() {
  TChartBaseRecord* chart = ChartRecord();
  if (!chart || !chart->Children()) return nullptr;
  const TChartRecordList& top = *chart->Children();
  for (int32_t p = 0; p < top.Count(); ++p) {
    auto* parent = dynamic_cast<TChartAxisParentRecord*>(top.Item(p));
    if (!parent || !parent->Children()) continue;
    for (int32_t g = 0; g < parent->Children()->Count(); ++g) {
      auto* format = dynamic_cast<TChartChartFormatRecord*>(parent->Children()->Item(g));
      TChartLegendRecord* legend = format ? format->FindRec<TChartLegendRecord>() : nullptr;
      if (!legend) continue;
      IChartLegend result = TChartLegend_Create(legend->LegendType(chart), legend->CanOverlap(chart), nullptr,
                                                nullptr, legend->Position(), legend->PositionZeroBased());
      if (const TChartRecordList* children = legend->Children())
        for (int32_t i = 0; i < children->Count(); ++i) {
          if (auto* text = dynamic_cast<TChartTextRecord*>(children->Item(i)))
            result->Set_TextOptions(text->GetTextOptions(Workbook(), FontScale()));
          else if (auto* frame = dynamic_cast<TChartFrameRecord*>(children->Item(i)))
            result->Set_Frame(frame->GetFrameOptions(Workbook(), false));
        }
      return result;
    }
  }
  return nullptr;
}

void TXlsChart::GetStartWithNoEnd(const TChartBaseRecord& record, std::map<int32_t, int32_t>& open) {
  // Depth first without recursion: a deep tree cannot exhaust the stack.
  std::vector<std::pair<const TChartRecordList*, int32_t>> pending;
  if (record.Children()) pending.emplace_back(record.Children(), 0);
  while (!pending.empty()) {
    auto& [list, next] = pending.back();
    if (next >= list->Count()) {
      pending.pop_back();
      continue;
    }
    TBaseRecord* child = list->Item(next++);
    if (auto* start = dynamic_cast<TStartBlockRecord*>(child)) {
      ++open[start->Get_ObjectKind()];
    } else if (auto* end = dynamic_cast<TEndBlockRecord*>(child)) {
      auto it = open.find(end->Get_ObjectKind());
      if (it != open.end() && it->second > 0 && --it->second == 0) open.erase(it);
    } else if (auto* chartRecord = dynamic_cast<TChartBaseRecord*>(child); chartRecord && chartRecord->Children()) {
      pending.emplace_back(chartRecord->Children(), 0);
    }
  }
}

void TXlsChart::RemoveChartLegend() {
  TChartBaseRecord* chart = ChartRecord();
  if (!chart || !chart->Children()) return;
  const TChartRecordList& top = *chart->Children();
  for (int32_t p = 0; p < top.Count(); ++p) {
    auto* parent = dynamic_cast<TChartAxisParentRecord*>(top.Item(p));
    if (!parent || !parent->Children()) continue;
    for (int32_t g = 0; g < parent->Children()->Count(); ++g) {
      auto* format = dynamic_cast<TChartChartFormatRecord*>(parent->Children()->Item(g));
      if (!format || !format->Children()) continue;
      TChartRecordList& parts = *format->Children();
      int32_t position = -1;
      for (int32_t k = parts.Count() - 1; k >= 0; --k)
        if (parts.IdAt(k) == XlrChart::LEGEND) {
          position = k;
          break;
        }
      if (position < 0) continue;
      // The blocks the legend opens and leaves open are closed by the
      // ENDBLOCKs right after it: exactly those go with it, one per block.
      std::map<int32_t, int32_t> open;
      const bool closedAfter = position + 1 < parts.Count() && parts.IdAt(position + 1) == XlrChart::ENDBLOCK;
      if (closedAfter) GetStartWithNoEnd(*parts.ChartAt(position), open);
      parts.Delete(position);
      while (closedAfter && position < parts.Count()) {
        auto* end = dynamic_cast<TEndBlockRecord*>(parts.Item(position));
        if (!end) break;
        auto it = open.find(end->Get_ObjectKind());
        if (it == open.end()) break;
        parts.Delete(position);
        if (--it->second == 0) open.erase(it);
      }
    }
  }
}

TDataLabelsRange TXlsChart::GetDataLabelsRange(int32_t, int32_t) { return TDataLabelsRange::Create(); }

// --- Refused ---

int32_t TXlsChart::AddSubchart(TChartType, int32_t) {
  throw EGeneralException(u"AddSubchart is not supported in xls files.");
}
void TXlsChart::SetChartOptions(int32_t, const IChartOptions&) {
  throw EGeneralException(u"SetChartOptions is not supported in xls charts.");
}
void TXlsChart::SetSeriesInSubchart(int32_t, int32_t, const IChartSeries&) {
  throw EGeneralException(u"This method is not implemented in xls charts.");
}
void TXlsChart::SetBubbleSeries(int32_t, const IChartBubbleSeries&) {
  throw EGeneralException(u"SetBubbleSeries is not implemented for xls files.");
}
void TXlsChart::SetChartAxis(const IChartAxis&) {
  throw EGeneralException(u"SetChartAxis is not implemented for xls files.");
}
void TXlsChart::SetChartLegend(const IChartLegend&) {
  throw EGeneralException(u"Setting the chart legend is not implemented for xls files.");
}
void TXlsChart::SetTitle(const IDataLabel&) { throw EGeneralException(u"SetTitle is not implemented for xls files."); }
// The records keep their labels whatever the object is given: refused
// rather than answering with labels the file does not hold.
void TXlsChart::SetDataLabels(const std::vector<IDataLabel>&) {
  throw EGeneralException(u"SetDataLabels is not implemented for xls files.");
}
void TXlsChart::SetDataLabelsRange(int32_t, int32_t, const TDataLabelsRange&) {
  throw EGeneralException(u"Xls files don't support range labels.");
}
void TXlsChart::SetTrendline(int32_t, int32_t, const IChartTrendline&) {
  throw EGeneralException(u"SetTrendline is not implemented for xls files.");
}
void TXlsChart::Set_Background(const IChartFrameOptions&) {
  throw EGeneralException(u"Setting the background is not implemented for xls files.");
}
void TXlsChart::Set_PlotArea(const IChartPlotArea&) {
  throw EGeneralException(u"SetPlotArea is not implemented for xls files.");
}

std::shared_ptr<IExcelChart> CreateChartContainer(DAziZada* workbook, TZozChart* chart, TCellList* cellList,
                                                  bool ownsCellList) {
  if (chart && chart->Chart && chart->Chart->IsXlsxChart())
    return std::make_shared<TXlsxChart>(workbook, chart, cellList, ownsCellList);
  return std::make_shared<TXlsChart>(workbook, chart, cellList, ownsCellList);
}

}  // namespace dedodiv
