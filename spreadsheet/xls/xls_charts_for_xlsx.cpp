// Charts held as BIFF8 records lent chart spaces for a package save, and
// charts held as chart spaces lent BIFF8 records for an .xls save.

#include "spreadsheet/xls/xls_charts_for_xlsx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "spreadsheet/chart/chart_ai_record.h"
#include "spreadsheet/chart/chart_axis_records.h"
#include "spreadsheet/chart/chart_fill_line.h"
#include "spreadsheet/chart/chart_group_options.h"
#include "spreadsheet/chart/chart_format_records.h"
#include "spreadsheet/chart/chart_group_records.h"
#include "spreadsheet/chart/chart_label_records.h"
#include "spreadsheet/chart/chart_layout.h"
#include "spreadsheet/chart/chart_options.h"
#include "spreadsheet/chart/chart_plot_options.h"
#include "spreadsheet/chart/chart_text_records.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/chart_text_options.h"
#include "spreadsheet/chart/xlsx_chart_elements.h"
#include "spreadsheet/chart/xlsx_chart_extras.h"
#include "spreadsheet/chart/xlsx_chart_kinds.h"
#include "spreadsheet/chart/xlsx_chart_labels.h"
#include "spreadsheet/chart/xlsx_chart_layout.h"
#include "spreadsheet/chart/xlsx_chart_plot_area.h"
#include "spreadsheet/chart/xlsx_chart_refs.h"
#include "spreadsheet/chart/xlsx_chart_series_base.h"
#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/condfmt/cond_fmt_rule_dxf.h"
#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/condfmt/cond_fmt_value_objects_dxf.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/line_arrow.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/drawingml/xlsx_chart_kept_xml.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/palette_record.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/chart_copy_workbook.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_shape_walk.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/objects/escher_records.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/kept_xml_text.h"
#include "spreadsheet/values/excel_color.h"
#include "spreadsheet/values/html_tag_creator.h"
#include "spreadsheet/values/rich_string.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/records/record_input.h"
#include "spreadsheet/xls/record_loader.h"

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
  // Where the plot area stands: by hand where it is not automatic.
  TChartPlotAreaPosition PlotArea = TChartPlotAreaPosition::Create(true, TChartRelativeRectangle::Automatic(),
                                                                   TChartLayoutTarget::Outer, false);
  std::vector<IChartAxis> Axes;
  std::vector<IDataLabel> Labels;
  // For each SERIES of the records in file order (as labels name them), its
  // place among Series; -1 for a trendline's or error bars' series. Empty
  // where the records were not read: a label names its place.
  std::vector<int32_t> LabelSeries;
  // The fonts texts take where they state none of their own.
  TZozFont DefaultFont, DefaultLabelFont;
  // The fonts the records state for the chart's texts as a whole and for
  // the labels of its axes (their DEFAULTTEXT), none where they state none.
  std::optional<TZozFont> ChartFont, AxisFont;
  std::vector<std::vector<IChartTrendline>> Trendlines;  // beside Series
  // Of the chart's title and axis titles showing text of their own in
  // runs of more than one font (a chart space's, for an .xls copy): the
  // runs, the first at the first character.
  std::map<const TDataLabel*, std::vector<TRTFRun>> TitleRuns;
  TPlotEmptyCells EmptyCells = TPlotEmptyCells::NotPlotted;  // as stated, whatever the groups make of it
  bool ShowHidden = false;
  // The pie and bar groups of a chart space drawn in three dimensions, and
  // how the space views them (null: the defaults).
  std::vector<const TChartOptions*> ThreeD;
  const TXlsxChartView3D* View3D = nullptr;
  // Of a bar group drawn in three dimensions: whether its series stand side
  // by side (or one behind the other), and the gap between its rows.
  struct TSolidBar {
    bool Clustered = true;
    double GapDepth = 1.5;
  };
  std::map<const TChartOptions*, TSolidBar> SolidBars;
  // The lines and bars a line, stock or area group of a chart space draws
  // between its series (the properties as read, null where it draws none).
  struct TGroupLines {
    IObjectProperties DropLines, HiLowLines;
    bool UpDownBars = false;
    double UpDownGap = 1.5;
    IObjectProperties UpBars, DownBars;
  };
  std::map<const TChartOptions*, TGroupLines> Lines;
  // The groups of the records drawn in three dimensions (by z-order), and
  // the view their CHART3D gives (the first such group's).
  std::vector<int32_t> SolidGroups;
  std::unique_ptr<TXlsxChartView3D> SolidView;
  bool SolidClustered = true;
  double SolidGapDepth = 1.5;
};

// The record of a filled radar group, beside RADAR.
constexpr uint16_t RADARAREA = 0x1040;

// Calls visit(axis parent, group, child) for the children of each chart
// group of a chart's records, in order, until visit says the group is done.
void ForEachGroupChild(const TZozChart& chart,
                       const std::function<bool(const TChartAxisParentRecord&, const TChartChartFormatRecord&,
                                                const TBaseRecord&)>& visit) {
  const TChartBaseRecord* top = chart.Chart ? chart.Chart->ChartCache : nullptr;
  if (!top || !top->Children()) return;
  for (int32_t p = 0; p < top->Children()->Count(); ++p) {
    const auto* parent = dynamic_cast<const TChartAxisParentRecord*>(top->Children()->Item(p));
    if (!parent || !parent->Children()) continue;
    for (int32_t g = 0; g < parent->Children()->Count(); ++g) {
      const auto* format = dynamic_cast<const TChartChartFormatRecord*>(parent->Children()->Item(g));
      if (!format || !format->Children()) continue;
      for (int32_t k = 0; k < format->Children()->Count(); ++k)
        if (visit(*parent, *format, *format->Children()->Item(k))) break;
    }
  }
}

// The radar groups of a chart's records, which the chart object reports as
// groups of an unknown kind (with no place or drawing order): a RADAR group
// draws lines with the markers its series' formats give, a RADARAREA group
// fills them.
std::vector<IChartOptions> RadarGroups(const TZozChart& chart) {
  std::vector<IChartOptions> result;
  ForEachGroupChild(chart, [&](const TChartAxisParentRecord& parent, const TChartChartFormatRecord& format,
                               const TBaseRecord& child) {
    const int32_t id = child.GetId();
    if (id != XlrChart::RADAR && id != RADARAREA) return false;
    result.push_back(TRadarChartOptions_Create(
        std::clamp(parent.Get_Index(), 0, 1), format.Get_ChangeColorsOnEachSeries(), format.Get_ZOrder(), nullptr,
        id == RADARAREA ? TChartRadarStyle::Filled : TChartRadarStyle::Marker));
    return true;
  });
  return result;
}

// The groups of a chart's records that a CHART3D draws in three
// dimensions, and the view the first of them gives.
void ReadSolidGroups(const TZozChart& chart, TChartContent& content) {
  ForEachGroupChild(chart, [&](const TChartAxisParentRecord&, const TChartChartFormatRecord& format,
                               const TBaseRecord& child) {
    const auto* solid = dynamic_cast<const TChart3DRecord*>(&child);
    if (!solid) return false;
    // A record too short for its fields leaves the group flat.
    try {
      solid->CheckField(0, 14);
    } catch (const Exception&) {
      return true;
    }
    content.SolidGroups.push_back(format.Get_ZOrder());
    if (content.SolidView) return true;
    auto view = std::make_unique<TXlsxChartView3D>();
    const int32_t flags = solid->Get_OptionFlags();
    view->RotY = std::clamp(solid->Get_Rotation(), 0, 360);
    view->RotX = std::clamp(int32_t(int16_t(uint16_t(solid->Get_Elevation()))), -90, 90);
    view->Perspective = std::clamp(solid->Get_Distance(), 0, 100);
    // A height the chart scales itself is stated by none.
    if ((flags & 0x0004) == 0) view->HPercent = std::clamp(solid->Get_Height(), 5, 500) / 100.0;
    view->DepthPercent = std::clamp(solid->Get_Depth(), 20, 2000) / 100.0;
    view->RAngAx = (flags & 0x0001) == 0;
    content.SolidView = std::move(view);
    content.SolidClustered = (flags & 0x0002) != 0;
    content.SolidGapDepth = std::clamp(int32_t(uint16_t(solid->FieldWord(10))), 0, 500) / 100.0;
    return true;
  });
}

// The labels a series' records hide at single points while the series
// shows labels: a point's DATAFORMAT whose ATTACHEDLABEL shows nothing
// (there is no TEXT block for such a point). Added to labels as deleted
// labels of the series at its index in the records.
void AddHiddenPointLabels(const TChartBaseRecord& series, int32_t index, std::vector<IDataLabel>& labels) {
  const bool shown = std::any_of(labels.begin(), labels.end(), [&](const IDataLabel& label) {
    return label && label->Get_LinkedTo() == TLinkOption::DataLabel && label->Get_SeriesIndex() == index &&
           label->Get_DataPointIndex() < 0;
  });
  if (!shown || !series.Children()) return;
  for (int32_t i = 0; i < series.Children()->Count(); ++i) {
    const auto* format = dynamic_cast<const TChartDataFormatRecord*>(series.Children()->Item(i));
    if (!format || format->Get_PointNumber() < 0 || !format->Children()) continue;
    const auto* attached = format->FindRec<TChartAttachedLabelRecord>();
    if (!attached || attached->DataSize() < 2 || (attached->FieldWord(0) & 0x007F) != 0) continue;
    const int32_t point = format->Get_PointNumber();
    const bool stated = std::any_of(labels.begin(), labels.end(), [&](const IDataLabel& label) {
      return label && label->Get_LinkedTo() == TLinkOption::DataLabel && label->Get_SeriesIndex() == index &&
             label->Get_DataPointIndex() == point;
    });
    if (stated) continue;
    IDataLabel hidden = TDataLabel_Create();
    hidden->Set_LinkedTo(TLinkOption::DataLabel);
    hidden->Set_SeriesIndex(index);
    hidden->Set_DataPointIndex(point);
    hidden->Set_LabelOptions(std::make_unique<TDataLabelOptions>());
    hidden->Get_LabelOptions()->FDeleted = true;
    labels.push_back(std::move(hidden));
  }
}

UString TitleText(const IDataLabel& label);

TChartContent ReadContent(IChartCopyWorkbook& workbook, IExcelChart& source, const TZozChart& chart) {
  TChartContent content;
  content.Style = source.Get_Style();
  content.Groups = source.Get_ChartOptions();
  if (std::vector<IChartOptions> radar = RadarGroups(chart); !radar.empty()) {
    std::erase_if(content.Groups, [](const IChartOptions& g) { return g->Get_ChartType() == TChartType::Unknown; });
    content.Groups.insert(content.Groups.end(), radar.begin(), radar.end());
  }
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
    // The trendlines hang at the series' records as pseudo-series; a
    // series of a chart space holds one of its own.
    const TChartCache* cache = chart.Chart ? chart.Chart->Get_Cache() : nullptr;
    std::vector<IChartTrendline> trendlines;
    if (cache && i <= cache->Series->Get_Count()) {
      trendlines = cache->Series->Get_Item(i - 1)->GetTrendlines();
    } else if (const TXlsxChartSpace* space = chart.Chart ? chart.Chart->GetXlsxChart() : nullptr;
               space && space->Chart && space->Chart->PlotArea) {
      int32_t group = 0;
      const auto* series =
          dynamic_cast<const TXlsxChartSerBaseWithAxisAndErrBars*>(space->Chart->PlotArea->Series(i - 1, group));
      if (series && series->Trendline) trendlines.push_back(series->Trendline->ToTTrendline());
    }
    content.Trendlines.push_back(std::move(trendlines));
  }
  content.EmptyCells = workbook.StatedPlotEmptyCells(source);
  content.ShowHidden = source.Get_ShowDataInHiddenRowsAndCols();
  content.Title = source.GetTitle();
  // A chart space of one series with no title of its own shows that
  // series' name as its title unless the title was deleted; the records
  // have no automatic title, so the copy gets it as a title linked to the
  // name's cell (or holding its text), as the spreadsheet program's .xls
  // does.
  if (chart.Chart && chart.Chart->GetXlsxChart() && content.Series.size() == 1 && content.Series[0] &&
      TitleText(content.Title).empty() &&
      !(content.Title && content.Title->Get_LabelOptions() && content.Title->Get_LabelOptions()->FDeleted)) {
    const IChartSeries& only = content.Series[0];
    const UString& definition = only->Get_TitleDefinition();
    // A definition without "=" is a name given as text (as the series'
    // own records take it), not a link to a cell.
    const bool linked = !definition.empty() && definition.front() == u'=';
    // The name as it shows, which the title carries beside its link as
    // the spreadsheet program's files do (readers that do not follow the
    // link show it).
    TCellValue name = only->Get_TitleValue();
    if (name.IsEmpty())
      if (const IChartSeries shown = source.GetSeries(1, false, true, false)) name = shown->Get_TitleValue();
    if (name.IsEmpty() && !linked && !definition.empty()) name = TCellValue(definition);
    if (linked || !name.IsEmpty()) {
      IDataLabel title = content.Title ? content.Title : TDataLabel_Create();
      title->Set_LinkedTo(TLinkOption::ChartTitle);
      if (linked) title->Set_LabelDefinition(definition);
      if (!name.IsEmpty()) title->Set_LabelValues({TDrawingValue::Create(name)});
      content.Title = std::move(title);
    }
  }
  content.Legend = source.GetChartLegend();
  if (const IChartPlotArea plotArea = source.Get_PlotArea()) content.PlotArea = plotArea->Get_Position();
  content.Axes = source.GetChartAxis();
  content.Labels = source.GetDataLabels();
  content.DefaultFont = source.Get_DefaultFont().FFont;
  content.DefaultLabelFont = source.Get_DefaultLabelFont().FFont;
  const TChartCache* cache = chart.Chart ? chart.Chart->Get_Cache() : nullptr;
  const TChartBaseRecord* top = chart.Chart ? chart.Chart->ChartCache : nullptr;
  if (top && top->Children())
    for (int32_t i = 0; i + 1 < top->Children()->Count(); ++i) {
      const auto* defaults = dynamic_cast<const TChartDefaultTextRecord*>(top->Children()->Item(i));
      const auto* text = dynamic_cast<const TChartTextRecord*>(top->Children()->Item(i + 1));
      if (!defaults || !text || !text->FindRec<TChartFontXRecord>()) continue;
      if (defaults->Get_AppliesTo() == 2) content.ChartFont = content.DefaultFont;
      if (defaults->Get_AppliesTo() == 3) content.AxisFont = source.Get_DefaultAxisFont().FFont;
    }
  if (cache && top && top->Children())
    for (int32_t i = 0; i < top->Children()->Count(); ++i) {
      const auto* record = dynamic_cast<const TChartBaseRecord*>(top->Children()->Item(i));
      if (!record || record->GetId() != XlrChart::SERIES) continue;
      int32_t place = -1;
      for (int32_t k = 0; k < cache->Series->Get_Count() && place < 0; ++k)
        if (cache->Series->Get_Item(k) == record) place = k;
      content.LabelSeries.push_back(place);
      AddHiddenPointLabels(*record, int32_t(content.LabelSeries.size()) - 1, content.Labels);
    }
  ReadSolidGroups(chart, content);
  return content;
}

// The place of a group's axes among the axis groups of a chart space (0
// the primary axes, 1 the secondary), as the chart object counts them.
int32_t AxisGroupOf(const TXlsxChartPlotArea& plotArea, const TXlsxChartDefinition& group) {
  const auto* withAxis = dynamic_cast<const TXlsxChartDefinitionWithAxis*>(&group);
  if (!withAxis || withAxis->AxId.empty()) return 0;
  const std::set<int64_t> categoryAxes = plotArea.CalcCatAxis();
  int32_t position = 0;
  for (const auto& axis : plotArea.Axis) {
    if (!axis || !categoryAxes.count(axis->AxId)) continue;
    if (axis->AxId == withAxis->AxId.front()) return std::min(position, 1);
    ++position;
  }
  return 0;
}

// The groups of a chart space that the chart object reports as groups of
// no kind, made the groups the records draw them with: a pie or bar group
// drawn in three dimensions becomes a pie or bar group of the same place
// that the records draw in three dimensions, and a stock group a line
// group whose high-low lines and up and down bars draw the prices. The
// lines and bars of the line, stock and area groups are noted beside
// their options.
void TakeGroupsOfTheSpace(const TZozChart& chart, TChartContent& content) {
  const TXlsxChartSpace* space = chart.Chart ? chart.Chart->GetXlsxChart() : nullptr;
  if (!space || !space->Chart || !space->Chart->PlotArea) return;
  const TXlsxChartPlotArea& plotArea = *space->Chart->PlotArea;
  const auto& groups = plotArea.Charts;
  const auto noteLines = [&](const IChartOptions& options, const IObjectProperties& drop,
                             const IObjectProperties& hiLow, const TXlsxChartUpDownBars* upDown) {
    if (!drop && !hiLow && !upDown) return;
    TChartContent::TGroupLines& lines = content.Lines[options.get()];
    lines.DropLines = drop;
    lines.HiLowLines = hiLow;
    if (!upDown) return;
    lines.UpDownBars = true;
    lines.UpDownGap = upDown->GapWidth;
    lines.UpBars = upDown->UpBars;
    lines.DownBars = upDown->DownBars;
  };
  for (size_t i = 0; i < content.Listed.size() && i < groups.size(); ++i) {
    const TXlsxChartDefinition* group = groups[i].get();
    const IChartOptions listed = content.Listed[i];
    if (!group || !listed) continue;
    if (listed->Get_ChartType() != TChartType::Unknown) {
      if (const auto* line = dynamic_cast<const TXlsxLineChart*>(group))
        noteLines(listed, line->DropLines, line->HiLowLines, line->UpDownBars.get());
      else if (const auto* area = dynamic_cast<const TXlsxAreaChart*>(group))
        noteLines(listed, area->DropLines, nullptr, nullptr);
      continue;
    }
    const int32_t axis = AxisGroupOf(plotArea, *group);
    IChartOptions options;
    if (const auto* pie = dynamic_cast<const TXlsxPie3DChart*>(group)) {
      options = TPieChartOptions_Create(0, pie->VaryColors, listed->Get_ZOrder(), 0, false, 0, false, nullptr, nullptr);
      content.ThreeD.push_back(options.get());
    } else if (const auto* bar = dynamic_cast<const TXlsxBar3DChart*>(group)) {
      // Series one behind the other are the bars of no stacking that do
      // not stand side by side.
      const bool clustered = bar->Grouping != TStackedMode::Standard;
      options = TBarChartOptions_Create(axis, bar->VaryColors, listed->Get_ZOrder(), 0, bar->GapWidth,
                                        bar->BarDir == TXlsxChartBarDir::Bar,
                                        clustered ? bar->Grouping : TStackedMode::Standard, false, nullptr, nullptr,
                                        nullptr);
      content.ThreeD.push_back(options.get());
      content.SolidBars[options.get()] = TChartContent::TSolidBar{clustered, bar->GapDepth};
    } else if (const auto* stock = dynamic_cast<const TXlsxStockChart*>(group)) {
      options = TLineChartOptions_Create(axis, false, listed->Get_ZOrder(), TStackedMode::Standard, false, nullptr,
                                         nullptr, nullptr);
      noteLines(options, stock->DropLines, stock->HiLowLines, stock->UpDownBars.get());
    } else {
      continue;
    }
    std::replace(content.Groups.begin(), content.Groups.end(), listed, options);
    content.Listed[i] = options;
  }
  content.View3D = space->Chart->View3D.get();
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

// What the chart object's options cannot say of a new group of a chart
// space: a pie group whose options say doughnut becomes an empty doughnut
// group before it takes them (the space makes every pie group a pie), and a
// radar group takes its style and colours by series (the object writes no
// options into radar groups).
void ShapeGroup(TXlsxChartSpace& space, int32_t subchart, const IChartOptions& group) {
  if (!space.Chart || !space.Chart->PlotArea) return;
  auto& charts = space.Chart->PlotArea->Charts;
  if (subchart < 1 || size_t(subchart) > charts.size()) return;
  std::unique_ptr<TXlsxChartDefinition>& slot = charts[size_t(subchart - 1)];
  if (const auto* pie = dynamic_cast<const TPieChartOptions*>(group.get()); pie && pie->Get_IsDoughnut()) {
    if (dynamic_cast<const TXlsxPieChart*>(slot.get()) && slot->SeriesCount() == 0)
      slot = std::make_unique<TXlsxDoughnutChart>();
    return;
  }
  const auto* radar = dynamic_cast<const TRadarChartOptions*>(group.get());
  auto* target = dynamic_cast<TXlsxRadarChart*>(slot.get());
  if (!radar || !target) return;
  switch (radar->Get_RadarStyle()) {
    case TChartRadarStyle::Standard: target->RadarStyle = TXlsxChartRadarStyle::Standard; break;
    case TChartRadarStyle::Marker: target->RadarStyle = TXlsxChartRadarStyle::Marker; break;
    case TChartRadarStyle::Filled: target->RadarStyle = TXlsxChartRadarStyle::Filled; break;
  }
  target->VaryColors = radar->Get_ChangeColorsOnEachSeries();
}

// The group of another kind holding the flat group's settings and series.
template <class TSolid, class TFlat>
std::unique_ptr<TXlsxChartDefinition> SolidOf(TFlat& flat) {
  auto series = std::move(flat.Ser);
  auto solid = std::make_unique<TSolid>();
  flat.CopyTo(*solid, false, nullptr);
  solid->Ser = std::move(series);
  return solid;
}

// The pie and bar groups the records draw in three dimensions become the
// three-dimensional kinds of the chart space, which views them as the
// records do; other kinds stay flat and are named in leftOut.
void MakeGroupsSolid(TXlsxChartSpace& space, const TChartContent& content, std::vector<UString>& leftOut) {
  if (content.SolidGroups.empty() || !space.Chart || !space.Chart->PlotArea) return;
  auto& charts = space.Chart->PlotArea->Charts;
  bool made = false;
  for (size_t g = 0; g < content.Groups.size() && g < charts.size(); ++g) {
    const int32_t zOrder = content.Groups[g]->Get_ZOrder();
    if (std::find(content.SolidGroups.begin(), content.SolidGroups.end(), zOrder) == content.SolidGroups.end())
      continue;
    std::unique_ptr<TXlsxChartDefinition>& slot = charts[g];
    if (auto* pie = dynamic_cast<TXlsxPieChart*>(slot.get())) {
      slot = SolidOf<TXlsxPie3DChart>(*pie);
      made = true;
    } else if (auto* bar = dynamic_cast<TXlsxBarChart*>(slot.get())) {
      const double gapWidth = bar->GapWidth;
      // Series one behind the other need a series axis the copy has not:
      // they stand side by side.
      if (!content.SolidClustered && bar->Grouping == TStackedMode::Standard)
        leftOut.push_back(u"the depth of a three-dimensional bar group");
      slot = SolidOf<TXlsxBar3DChart>(*bar);
      auto* solid = static_cast<TXlsxBar3DChart*>(slot.get());
      solid->GapWidth = gapWidth;
      solid->GapDepth = content.SolidGapDepth;
      made = true;
    } else {
      leftOut.push_back(u"the three dimensions of a chart group");
    }
  }
  if (made && content.SolidView) space.Chart->View3D = content.SolidView->Clone();
}

// A whole number as the XML of a text body states it.
UString TextBodyNumber(int64_t value) {
  const std::string digits = std::to_string(value);
  return UString(digits.begin(), digits.end());
}

// A chart font as the run properties of a text body kept as XML (the
// element named: defRPr, rPr), which the chart part writes back as it
// stands (it writes no run properties of the text model): size, weight,
// slant, underline, strike-through, raised or lowered, colour where it is
// not automatic, and face. What the properties cannot say of the font (an
// accounting underline, drawn as a plain one; outline, shadow, condensed
// or stretched letters) is named in leftOut where given.
UString FontPropertiesXml(IChartCopyWorkbook& workbook, const TZozFont& font, std::u16string_view element,
                          std::vector<UString>* leftOut = nullptr) {
  UString xml = u"<" + UString(element);
  if (font.FSize20 >= 20) xml += u" sz=\"" + TextBodyNumber(std::clamp(font.FSize20, 20, 80000) * 5) + u"\"";
  xml += font.FStyle.Contains(TZozFontStyles::Bold) ? u" b=\"1\"" : u" b=\"0\"";
  xml += font.FStyle.Contains(TZozFontStyles::Italic) ? u" i=\"1\"" : u" i=\"0\"";
  if (font.FUnderline == TZozUnderline::Double || font.FUnderline == TZozUnderline::DoubleAccounting)
    xml += u" u=\"dbl\"";
  else if (font.FUnderline != TZozUnderline::None)
    xml += u" u=\"sng\"";
  if (font.FStyle.Contains(TZozFontStyles::StrikeOut)) xml += u" strike=\"sngStrike\"";
  if (font.FStyle.Contains(TZozFontStyles::Superscript)) xml += u" baseline=\"30000\"";
  else if (font.FStyle.Contains(TZozFontStyles::Subscript)) xml += u" baseline=\"-25000\"";
  if (leftOut) {
    if (font.FUnderline == TZozUnderline::SingleAccounting || font.FUnderline == TZozUnderline::DoubleAccounting)
      leftOut->push_back(u"the accounting underline of a text");
    if (font.FStyle.Contains(TZozFontStyles::Outline) || font.FStyle.Contains(TZozFontStyles::Shadow) ||
        font.FStyle.Contains(TZozFontStyles::Condense) || font.FStyle.Contains(TZozFontStyles::Extend))
      leftOut->push_back(u"the outline, shadow or spacing of a text's font");
  }
  xml += u">";
  if (!font.FColor.IsAutomatic()) {
    const TUIColor colour = font.FColor.ToColor(&workbook.ChartDrawings());
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", unsigned(colour.Get_R()) & 0xFF, unsigned(colour.Get_G()) & 0xFF,
                  unsigned(colour.Get_B()) & 0xFF);
    xml += u"<a:solidFill><a:srgbClr val=\"" + UString(hex, hex + 6) + u"\"/></a:solidFill>";
  }
  if (!font.FName.empty()) xml += u"<a:latin typeface=\"" + THtmlTagCreator::EscapeAttribute(font.FName) + u"\"/>";
  return xml + u"</" + UString(element) + u">";
}

// A paragraph of a text body kept as XML whose runs take the font given
// (none: the font they inherit), as its default run properties.
UString FontParagraphXml(IChartCopyWorkbook& workbook, const std::optional<TZozFont>& font,
                         std::vector<UString>* leftOut = nullptr) {
  return u"<a:p><a:pPr>" + (font ? FontPropertiesXml(workbook, *font, u"a:defRPr", leftOut) : u"<a:defRPr/>") +
         u"</a:pPr><a:endParaRPr lang=\"en-US\"/></a:p>";
}

// The font a text of the records states of its own (FONTX), or none where
// it takes the chart's.
std::optional<TZozFont> OwnFont(const TZozChartFont& font) {
  if (!font.HasValue() || font.FIsCalculated) return std::nullopt;
  return font.FFont;
}

std::optional<TZozFont> OwnFont(const IChartTextOptions& options) {
  return options ? OwnFont(options->Get_Font()) : std::nullopt;
}

// The body properties of a chart text, kept as XML, turned as the records
// turn it (none: as the package turns such a text): 0 to 90 degrees
// counterclockwise, 91 to 180 clockwise by the amount above 90, 255 letters
// stacked one above the other. A text body turns clockwise for positive
// angles, in 60000ths of a degree. An angle of no meaning leaves the text
// upright and is named in leftOut.
TBodyPr TextBodyProperties(std::optional<int32_t> rotation, std::vector<UString>& leftOut) {
  TBodyPr body = TBodyPr::Create(TTextVertOverflow::Overflow, TTextHorzOverflow::Overflow);
  body.FHasValue = true;
  if (!rotation) {
    body.xml = u"<a:bodyPr/>";
    return body;
  }
  int32_t degrees = 0;
  const bool stacked = *rotation == 255;
  if (*rotation >= 0 && *rotation <= 90) degrees = -*rotation;
  else if (*rotation > 90 && *rotation <= 180) degrees = *rotation - 90;
  else if (!stacked) leftOut.push_back(u"a text rotation of no angle");
  body.Rotation = degrees;
  body.VerticalType = stacked ? TTextVerticalType::WordArtVert : TTextVerticalType::Horz;
  body.xml = u"<a:bodyPr rot=\"" + TextBodyNumber(int64_t(degrees) * 60000) + u"\" vert=\"" +
             (stacked ? u"wordArtVert" : u"horz") + u"\"/>";
  return body;
}

// A text body kept as XML: the body properties and the paragraphs given
// (each its XML and the words it shows, which readers of the text model
// see as one run).
TTxPr KeptTextBody(const TBodyPr& properties, const std::vector<std::pair<UString, UString>>& paragraphs) {
  TTxPr body = TTxPr::Create();
  body.BodyPr = properties;
  std::vector<TDrawingTextParagraph> made;
  for (const auto& [xml, words] : paragraphs) {
    std::vector<TDrawingTextRun> runs;
    if (!words.empty()) runs.push_back(TDrawingTextRun::Create(words, TDrawingTextProperties{}));
    made.push_back(
        TDrawingTextParagraph::Create(runs, TDrawingParagraphProperties::GetEmpty(), TDrawingTextProperties{}, xml));
  }
  body.TextExt = TDrawingRichString::Create(made);
  return body;
}

// A text body kept as XML of one empty paragraph whose runs take the font
// given (none: the font they inherit), turned as the records turn it (0:
// as the package turns such a text).
TTxPr FontTextBody(IChartCopyWorkbook& workbook, const std::optional<TZozFont>& font, int32_t rotation,
                   std::vector<UString>& leftOut) {
  return KeptTextBody(TextBodyProperties(rotation != 0 ? std::optional(rotation) : std::nullopt, leftOut),
                      {{FontParagraphXml(workbook, font, &leftOut), UString()}});
}

// Gives a label's text body in the chart space the font and rotation the
// records state for the label (none where the label takes the chart's
// font and stands upright).
void KeepLabelFont(IChartCopyWorkbook& workbook, const TDataLabel& label, TTxPr& body, std::vector<UString>& leftOut) {
  const IChartTextOptions& options = label.Get_TextOptions();
  const std::optional<TZozFont> font = OwnFont(options);
  const int32_t rotation = options ? options->Get_Rotation().GetValueOrDefault() : 0;
  if (font || rotation != 0) body = FontTextBody(workbook, font, rotation, leftOut);
}

// Whether a label states a number format, a place or a font of its own.
bool StatesLook(IChartCopyWorkbook& workbook, const TDataLabel& label, const TChartContent& content) {
  const UString& format = label.Get_NumberFormat();
  if (!format.empty() && format != u"General") return true;
  if (label.Get_PositionZeroBased().HasValue()) return true;
  const IChartTextOptions& options = label.Get_TextOptions();
  if (!options || !options->Get_Font().HasValue() || options->Get_Font().FIsCalculated) return false;
  // Fonts alike but for how they name their colour are the same font.
  const TZozFont& font = options->Get_Font().FFont;
  const auto same = [&](const TZozFont& other) {
    const TUIColor a = font.FColor.ToColor(&workbook.ChartDrawings()), b = other.FColor.ToColor(&workbook.ChartDrawings());
    return font.FName == other.FName && font.FSize20 == other.FSize20 && font.FStyle == other.FStyle &&
           font.FUnderline == other.FUnderline && a.Get_R() == b.Get_R() && a.Get_G() == b.Get_G() &&
           a.Get_B() == b.Get_B();
  };
  return !same(content.DefaultLabelFont) && !same(content.DefaultFont);
}

// The data labels of the records' series and points, each at the place
// its series took in the space (placeOf, by the series' index in the
// records; -1 for one left out, whose labels go with it), with the fonts
// and rotations the records state for them (what the space cannot take of
// those named in textsLeftOut).
void PlaceDataLabels(IChartCopyWorkbook& workbook, IExcelChart& target, TXlsxChartSpace& space, const TChartContent& content,
                     const std::vector<int32_t>& placeOf, std::vector<UString>& leftOut,
                     std::vector<UString>& textsLeftOut) {
  const std::vector<int32_t>& labelSeries = content.LabelSeries;
  std::vector<IDataLabel> placed;
  for (const IDataLabel& label : content.Labels) {
    if (!label || label->Get_LinkedTo() != TLinkOption::DataLabel) continue;
    int32_t series = label->Get_SeriesIndex();
    if (!labelSeries.empty())
      series = series >= 0 && size_t(series) < labelSeries.size() ? labelSeries[size_t(series)] : -2;
    // A trendline's label shows what the trendline says it shows; a number
    // format, place or font of its own stays behind.
    if (series == -1) {
      if (StatesLook(workbook, *label, content)) leftOut.push_back(u"the look of a trendline's label");
      continue;
    }
    if (series < 0 || size_t(series) >= placeOf.size()) {
      leftOut.push_back(u"data labels of a series the chart has not");
      continue;
    }
    if (placeOf[size_t(series)] < 0) continue;
    IDataLabel copy = label->Clone();
    copy->Set_SeriesIndex(placeOf[size_t(series)]);
    placed.push_back(std::move(copy));
  }
  if (placed.empty()) return;
  bool set = false;
  Refine(leftOut, u"the data labels", [&] {
    target.SetDataLabels(placed);
    set = true;
  });
  if (!set || !space.Chart || !space.Chart->PlotArea) return;
  for (const IDataLabel& label : placed) {
    int32_t group = 0;
    auto* series =
        dynamic_cast<TXlsxChartSerBaseWithAxis*>(space.Chart->PlotArea->Series(label->Get_SeriesIndex(), group));
    if (!series || !series->DLbls) continue;
    if (label->Get_DataPointIndex() < 0) {
      KeepLabelFont(workbook, *label, series->DLbls->Group.Shared.TxPr, textsLeftOut);
      continue;
    }
    const bool deleted = label->Get_LabelOptions() && label->Get_LabelOptions()->FDeleted;
    for (const auto& point : series->DLbls->Labels) {
      if (!point || point->Idx != label->Get_DataPointIndex()) continue;
      if (!deleted && !point->Group.Tx) KeepLabelFont(workbook, *label, point->Group.Shared.TxPr, textsLeftOut);
    }
  }
}

// The text a title shows of its own as paragraphs kept as XML, one for
// each line: runs in the fonts its rich text gives them, over the title's
// font as the paragraphs' defaults.
std::vector<std::pair<UString, UString>> TitleParagraphs(IChartCopyWorkbook& workbook, const TDrawingValue& value,
                                                         const std::optional<TZozFont>& font,
                                                         std::vector<UString>& leftOut) {
  TRichString text;
  if (value.GetIsDrawingRichString()) text = TRichString(value.GetDrawingRichString().ToString());
  else if (value.GetIsCellValue() && value.GetCellValue().IsString()) text = value.GetCellValue().AsString();
  else if (value.GetIsCellValue() && !value.GetCellValue().IsEmpty())
    text = TRichString(value.GetCellValue().ToSimpleString());
  const UString& words = text.Value();
  const std::vector<TRTFRun>& runs = text.GetRuns();
  const UString defaults =
      font ? FontPropertiesXml(workbook, *font, u"a:defRPr", &leftOut) : UString(u"<a:defRPr/>");
  // The font of the run holding the character at pos.
  const auto fontAt = [&](size_t pos) -> const TZozFont* {
    const TZozFont* found = nullptr;
    for (const TRTFRun& run : runs)
      if (run.FirstChar >= 0 && size_t(run.FirstChar) <= pos && run.Font.HasValue()) found = &run.Font;
    return found;
  };
  std::vector<std::pair<UString, UString>> paragraphs;
  size_t start = 0;
  while (true) {
    size_t end = words.find(u'\n', start);
    if (end == UString::npos) end = words.size();
    size_t stop = end;
    if (stop > start && words[stop - 1] == u'\r') --stop;
    UString xml = u"<a:p><a:pPr>" + defaults + u"</a:pPr>";
    // Runs break where the rich text's fonts change.
    size_t from = start;
    while (from < stop) {
      const TZozFont* runFont = fontAt(from);
      size_t to = from + 1;
      // Runs of one font side by side are one.
      const auto same = [&](const TZozFont* font) { return font == runFont || (font && runFont && *font == *runFont); };
      while (to < stop && same(fontAt(to))) ++to;
      xml += u"<a:r>";
      if (runFont) xml += FontPropertiesXml(workbook, *runFont, u"a:rPr", &leftOut);
      xml += u"<a:t>" + THtmlTagCreator::EscapeAttribute(std::u16string_view(words).substr(from, to - from)) +
             u"</a:t></a:r>";
      from = to;
    }
    xml += u"<a:endParaRPr lang=\"en-US\"/></a:p>";
    paragraphs.emplace_back(std::move(xml), words.substr(start, stop - start));
    if (end >= words.size()) break;
    start = end + 1;
  }
  return paragraphs;
}

// Gives a title of the chart space (the chart's or an axis's) the font and
// rotation the records state for it: in the rich text of a title showing
// text of its own, else in its text properties.
void KeepTitleText(IChartCopyWorkbook& workbook, const TDataLabel& label, TXlsxChartTitle& title, std::vector<UString>& leftOut) {
  const IChartTextOptions& options = label.Get_TextOptions();
  const std::optional<TZozFont> font = OwnFont(options);
  const TBodyPr body =
      TextBodyProperties(options ? options->Get_Rotation().GetValueOrDefault() : 0, leftOut);
  if (title.Tx && !title.Tx->StrRef && !label.Get_LabelValues().empty()) {
    title.Tx->Rich = KeptTextBody(body, TitleParagraphs(workbook, label.Get_LabelValues().front(), font, leftOut));
    return;
  }
  title.TxPr = KeptTextBody(body, {{FontParagraphXml(workbook, font, &leftOut), UString()}});
}

// Calls visit with each axis of the records and the id of the space's axis
// of the same axis group and kind (category or value), as the chart object
// set them; an axis is visited until visit says it found its match.
void ForEachPairedAxis(const TXlsxChartPlotArea& plotArea, const std::vector<IChartAxis>& axes,
                       const std::function<bool(TBaseAxis& axis, int64_t axisId)>& visit) {
  std::set<std::pair<int32_t, int32_t>> done;
  for (const auto& group : plotArea.Charts) {
    const auto* withAxis = dynamic_cast<const TXlsxChartDefinitionWithAxis*>(group.get());
    if (!withAxis || withAxis->AxId.size() < 2) continue;
    const int32_t axisGroup = AxisGroupOf(plotArea, *group);
    for (const IChartAxis& pair : axes) {
      if (!pair || pair->Get_Index() != axisGroup) continue;
      for (int32_t which = 0; which < 2; ++which) {
        TBaseAxis* axis = which == 0 ? pair->Get_CategoryAxis() : pair->Get_ValueAxis();
        if (!axis || done.count({axisGroup, which}) > 0) continue;
        if (visit(*axis, withAxis->AxId[size_t(which)])) done.insert({axisGroup, which});
      }
    }
  }
}

// Gives the texts of the chart space the fonts and rotations the records
// state for them, as text bodies kept as XML: the chart's title, each
// axis's title and labels (those of no font of their own the font the
// records give axis labels), the legend, and the chart's texts as a whole.
void KeepTexts(IChartCopyWorkbook& workbook, TXlsxChartSpace& space, const TChartContent& content,
               std::vector<UString>& leftOut) {
  TXlsxChartChartRecord* chart = space.Chart.get();
  if (!chart) return;
  if (content.ChartFont) space.TxPr = FontTextBody(workbook, content.ChartFont, 0, leftOut);
  if (content.Title && chart->Title) KeepTitleText(workbook, *content.Title, *chart->Title, leftOut);
  if (content.Legend && chart->Legend) {
    const IChartTextOptions& options = content.Legend->Get_TextOptions();
    if (const std::optional<TZozFont> font = OwnFont(options))
      chart->Legend->TxPr = FontTextBody(workbook, font, 0, leftOut);
    if (options && options->Get_Rotation().GetValueOrDefault() != 0) leftOut.push_back(u"the rotation of the legend's text");
  }
  TXlsxChartPlotArea* plotArea = chart->PlotArea.get();
  if (!plotArea) return;
  ForEachPairedAxis(*plotArea, content.Axes, [&](const TBaseAxis& axis, int64_t axisId) {
    const int32_t at = plotArea->FindAxis(axisId);
    if (at < 0) return false;
    TXlsxChartAxis* target = plotArea->Axis[size_t(at)].get();
    if (!target) return true;
    const std::optional<TZozFont> font = OwnFont(axis.FFont) ? OwnFont(axis.FFont) : content.AxisFont;
    const int32_t rotation = axis.FTickOptions ? axis.FTickOptions->Get_Rotation().GetValueOrDefault() : 0;
    if (font || rotation != 0) target->TxPr = FontTextBody(workbook, font, rotation, leftOut);
    if (axis.FCaption && target->Title) KeepTitleText(workbook, *axis.FCaption, *target->Title, leftOut);
    return true;
  });
}

// Gives the chart a chart space holding the content; the parts the space
// refused are named in leftOut, what it cannot take of the texts' fonts
// and rotations in textsLeftOut. Throws when the chart cannot be made.
void BuildChartSpace(IChartCopyWorkbook& workbook, TZozChart& chart, TCellList* cells, const TChartContent& content,
                     std::vector<UString>& leftOut, std::vector<UString>& textsLeftOut) {
  if (content.Groups.empty()) throw EGeneralException(u"it has no chart group");
  const auto axisOf = [](const IChartOptions& group) { return std::clamp(group->Get_AxisNumber(), 0, 1); };
  std::unique_ptr<TXlsxChartSpace> space =
      workbook.NewChartSpace(content.Groups.front()->Get_ChartType(), axisOf(content.Groups.front()), content.Style);
  space->ZozChart = &chart;
  chart.Chart->XlsxChart = std::move(space);
  const std::shared_ptr<IExcelChart> target = workbook.ChartObjectOf(chart, cells);
  std::vector<bool> placed(content.Series.size(), false);
  // Where each series of the records stands in the space, which counts its
  // series group by group.
  std::vector<int32_t> placeOf(content.Series.size(), -1);
  int32_t nextPlace = 0;
  for (size_t g = 0; g < content.Groups.size(); ++g) {
    const IChartOptions& group = content.Groups[g];
    if (g > 0) target->AddSubchart(group->Get_ChartType(), axisOf(group));
    const int32_t subchart = target->Get_SubchartCount();
    ShapeGroup(*chart.Chart->XlsxChart, subchart, group);
    Refine(leftOut, u"the options of a chart group", [&] { target->SetChartOptions(subchart, group); });
    int32_t inGroup = 0;
    for (size_t s = 0; s < content.Series.size(); ++s) {
      if (content.Series[s]->Get_ChartOptionsIndex() != group->Get_ZOrder()) continue;
      const int32_t index = target->AddSeries(content.Series[s]);
      ++inGroup;
      placed[s] = true;
      placeOf[s] = nextPlace++;
      if (content.Bubbles[s])
        Refine(leftOut, u"the bubble sizes of a series", [&] { target->SetBubbleSeries(index, content.Bubbles[s]); });
      // A series of a chart part draws one trendline.
      const std::vector<IChartTrendline>& trendlines = content.Trendlines[s];
      if (!trendlines.empty())
        Refine(leftOut, u"a trendline", [&] { target->SetTrendline(subchart, inGroup, trendlines.front()); });
      if (trendlines.size() > 1) leftOut.push_back(u"the second trendline of a series");
    }
  }
  if (std::find(placed.begin(), placed.end(), false) != placed.end()) leftOut.push_back(u"series of no chart group");
  target->Set_PlotEmptyCells(content.EmptyCells);
  target->Set_ShowDataInHiddenRowsAndCols(content.ShowHidden);
  if (content.Title) Refine(leftOut, u"the title", [&] { target->SetTitle(content.Title); });
  if (content.Legend) Refine(leftOut, u"the legend", [&] { target->SetChartLegend(content.Legend); });
  else Refine(leftOut, u"the absence of a legend", [&] { target->RemoveChartLegend(); });
  // The records keep an axis pair under groups that show none (a pie);
  // a chart space without axes has nothing to take from them.
  if (!target->GetChartAxis().empty())
    for (const IChartAxis& axis : content.Axes)
      if (axis) Refine(leftOut, u"an axis", [&] { target->SetChartAxis(axis); });
  PlaceDataLabels(workbook, *target, *chart.Chart->XlsxChart, content, placeOf, leftOut, textsLeftOut);
  KeepTexts(workbook, *chart.Chart->XlsxChart, content, textsLeftOut);
  MakeGroupsSolid(*chart.Chart->XlsxChart, content, leftOut);
  // A plot area the records place by hand with a layout (one that counts
  // from the chart's corner) keeps its place and its target.
  TXlsxChartChartRecord* made = chart.Chart->XlsxChart->Chart.get();
  if (!content.PlotArea.IsAutomatic() && content.PlotArea.FRectangleStartsAtZero && made && made->PlotArea) {
    NullableTXlsxChartLayoutTarget target;
    if (content.PlotArea.FLayoutTarget == TChartLayoutTarget::Inner) target = TXlsxChartLayoutTarget::Inner;
    SetManualChartLayout(content.PlotArea.FRectangle, made->PlotArea->Layout, target);
  }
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
void ForEachChart(IChartCopyWorkbook& workbook, bool (*holds)(const TZozChart*), const TChartVisit& visit) {
  TWorkbook& book = workbook.ChartWorkbook();
  const int32_t activeSheet = workbook.ChartActiveSheet();
  const size_t window = size_t(std::max(workbook.ChartActiveWindow() - 1, 0));
  auto& windows = book.Globals().Window1;
  const int32_t windowSheet = window < windows.size() && windows[window] ? windows[window]->Get_ActiveSheet() : -1;
  // Making a sheet active scrolls the tabs back to the first: the first tab
  // shown is put back too.
  const int32_t firstTab = windowSheet >= 0 ? windows[window]->Get_FirstSheetVisible() : 0;
  const auto restore = [&] {
    if (activeSheet >= 1 && activeSheet != workbook.ChartActiveSheet()) workbook.SetChartActiveSheet(activeSheet);
    if (windowSheet >= 0 && window < windows.size() && windows[window]) {
      windows[window]->Set_ActiveSheet(windowSheet);
      windows[window]->Set_FirstSheetVisible(firstTab);
    }
  };
  try {
    for (int32_t s = 0; s < book.Sheets().Count(); ++s) {
      TSheet& sheet = book.Sheets().Item(s);
      bool active = false;
      const auto activate = [&] {
        if (!active) workbook.SetChartActiveSheet(s + 1);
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

UString SheetNameOf(IChartCopyWorkbook& workbook, int32_t sheetIndex) {
  return workbook.ChartWorkbook().Globals().GetSheetName(sheetIndex);
}

// Traces what the charts of each sheet were saved without, once a kind and
// sheet; why says why ("the charts of the package could not take it").
void TraceTextsLeftOut(IChartCopyWorkbook& workbook, const std::map<int32_t, std::vector<UString>>& textsLeftOut,
                       const UString& why, const UString& fileName) {
  for (const auto& [sheetIndex, kinds] : textsLeftOut)
    for (const UString& kind : kinds)
      TraceChart(u"The charts of the sheet \"" + SheetNameOf(workbook, sheetIndex) + u"\" are saved without " + kind +
                     u": " + why + u".",
                 fileName);
}

}  // namespace

TLentXlsxCharts::TLentXlsxCharts(IChartCopyWorkbook& workbook, const UString& fileName) {
  // What the chart spaces cannot take of the charts' texts, by sheet: named
  // once a kind and sheet.
  std::map<int32_t, std::vector<UString>> textsLeftOut;
  const auto lend = [&](int32_t sheetIndex, TZozChart& chart, TCellList* cells, const UString& what) {
    std::vector<UString> leftOut, texts;
    try {
      TChartContent content;
      {
        const std::shared_ptr<IExcelChart> source = workbook.ChartObjectOf(chart, cells);
        content = ReadContent(workbook, *source, chart);
      }
      BuildChartSpace(workbook, chart, cells, content, leftOut, texts);
    } catch (const Exception& e) {
      chart.Chart->XlsxChart.reset();
      TraceChart(what + u" of the sheet \"" + SheetNameOf(workbook, sheetIndex) +
                u"\" could not be made a chart of the package (" + e.Message() + u"): it was left out of the copy.",
            fileName);
      return;
    }
    FLent.push_back(chart.Chart.get());
    std::vector<UString>& ofSheet = textsLeftOut[sheetIndex];
    for (const UString& kind : texts)
      if (std::find(ofSheet.begin(), ofSheet.end(), kind) == ofSheet.end()) ofSheet.push_back(kind);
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
  TraceTextsLeftOut(workbook, textsLeftOut, u"the charts of the package could not take it", fileName);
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

// The fields of one record, little-endian.
class TRecordFields {
 public:
  TRecordFields& Byte(uint8_t value) {
    FBytes.push_back(value);
    return *this;
  }
  TRecordFields& Word(uint16_t value) { return Byte(uint8_t(value)).Byte(uint8_t(value >> 8)); }
  TRecordFields& Long(uint32_t value) { return Word(uint16_t(value)).Word(uint16_t(value >> 16)); }
  TRecordFields& Double(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return Long(uint32_t(bits)).Long(uint32_t(bits >> 32));
  }
  TBytes& Bytes() { return FBytes; }

 private:
  TBytes FBytes;
};

// A BIFF8 record stream as a file holds it, record by record.
class TChartRecordWriter {
 public:
  void Add(uint16_t id, const std::vector<uint16_t>& words = {}) {
    TRecordFields fields;
    for (uint16_t word : words) fields.Word(word);
    Add(id, fields);
  }
  void Add(uint16_t id, TRecordFields& fields) {
    TRecordFields head;
    head.Word(id).Word(uint16_t(fields.Bytes().size()));
    FBytes.insert(FBytes.end(), head.Bytes().begin(), head.Bytes().end());
    FBytes.insert(FBytes.end(), fields.Bytes().begin(), fields.Bytes().end());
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
  // Whether the chart's records of later versions have been introduced by
  // CHARTFRTINFO; asking says they are from then on.
  bool FutureRecordsIntroduced() { return std::exchange(FFutureRecords, true); }

 private:
  TBytes FBytes;
  bool FFutureRecords = false;
};

constexpr uint16_t AXESUSED = 0x1046;
constexpr uint16_t AXCEXT = 0x1062;
constexpr uint16_t AXISLINEFORMAT = 0x1021;
constexpr uint16_t CHARTFORMATLINK = 0x1022;
constexpr uint16_t AutomaticColorIndex = 0x4D;  // the palette index of the automatic colour of lines and areas
constexpr uint16_t kGridlineColorIndex = 0x17;  // grey 808080 of the default palette, drawn by major gridlines

uint16_t Percent(double fraction) { return uint16_t(int16_t(std::clamp(std::lround(fraction * 100), -32768L, 32767L))); }

uint16_t StackFlags(TStackedMode mode) {
  if (mode == TStackedMode::Stacked100) return 3;
  return mode == TStackedMode::Stacked ? 1 : 0;
}

// What the records are built from: the workbook (for colours and number
// formats) and the parts of the chart they could not take, named for the
// trace.
struct TRecordBuild {
  IChartCopyWorkbook& Workbook;
  std::vector<UString>& LeftOut;
  // The palette entries holding colours in use (see NearestColorIndex).
  std::vector<bool>& UsedColors;

  // What the records cannot hold of the texts, named once a kind and sheet.
  std::vector<UString>& TextsLeftOut;
  // The runs of titles in more than one font (see TChartContent).
  const std::map<const TDataLabel*, std::vector<TRTFRun>>* TitleRuns = nullptr;

  void Leave(const UString& part) const { LeftOut.push_back(part); }
  // The runs of a title in more than one font, none for one in one font.
  const std::vector<TRTFRun>* RunsOf(const IDataLabel& title) const {
    if (!TitleRuns || !title) return nullptr;
    const auto found = TitleRuns->find(title.get());
    return found == TitleRuns->end() ? nullptr : &found->second;
  }
  // A colour as the records hold it, blue in the high byte.
  uint32_t Rgb(TUIColor color) const {
    return uint32_t(color.Get_R()) | uint32_t(color.Get_G()) << 8 | uint32_t(color.Get_B()) << 16;
  }
  // Readers draw a chart's colours from the palette: a colour it lacks is
  // given an entry no format uses while any is free.
  uint16_t PaletteIndex(TUIColor color) const {
    // The records count the palette from 8, as the cell formats do.
    return uint16_t(std::clamp(Workbook.ChartNearestColorIndex(color, UsedColors), 1, 56) + 7);
  }
  // The workbook's font a text of the chart names by FONTX (index -1 for a
  // text that takes the chart's font, stating none of its own), and the
  // colour it states.
  struct TTextFont {
    int32_t Index = -1;
    std::optional<TUIColor> Color;
  };
  TTextFont FontIndex(const TZozChartFont& font) const {
    if (font.IsNull() || font.FIsCalculated) return {};
    TTextFont text{Workbook.ChartAddFont(font.FFont), std::nullopt};
    if (font.FFont.FColor.Get_ColorType() != TColorType::Automatic) text.Color = font.FFont.FColor.ToColor(&Workbook.ChartDrawings());
    return text;
  }
  TTextFont FontIndex(const TDataLabel& label) const {
    return label.Get_TextOptions() ? FontIndex(label.Get_TextOptions()->Get_Font()) : TTextFont{};
  }
  TTextFont FontIndex(const IDataLabel& label) const { return label ? FontIndex(*label) : TTextFont{}; }
};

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
  if (const auto* radar = dynamic_cast<const TRadarChartOptions*>(options);
      radar && group->Get_ChartType() == TChartType::Radar) {
    // A filled radar is a RADARAREA group, the others a RADAR group whose
    // series' formats say whether they show markers; both label the
    // categories round the web.
    out.Add(radar->Get_RadarStyle() == TChartRadarStyle::Filled ? RADARAREA : XlrChart::RADAR, {1, 0});
    return;
  }
  throw EGeneralException(u"an .xls file holds no chart group of its kind");
}

// CHART3D of a pie or bar group drawn in three dimensions: its rotation,
// elevation, perspective, height and depth as the chart space views it
// (the view's defaults where it says nothing). A pie is drawn without
// perspective; a bar group (bar given) with it where the axes are not at
// right angles, at the height it states or one the chart scales itself,
// its series side by side or one behind the other, its rows the gap apart.
void AddThreeD(TChartRecordWriter& out, const TXlsxChartView3D* view, const TChartContent::TSolidBar* bar) {
  // The space holds the height and depth as fractions.
  const auto percent = [](double fraction, int32_t low, int32_t high, int32_t fallback) {
    return uint16_t(fraction > 0 ? std::clamp(int32_t(std::lround(fraction * 100)), low, high) : fallback);
  };
  // A bar group the space does not view is seen from 15 degrees above and
  // 20 round.
  const int32_t rotY = view ? std::clamp(view->RotY, 0, 360) : bar ? 20 : 0;
  const int32_t rotX = view ? std::clamp(view->RotX, -90, 90) : bar ? 15 : 0;
  uint16_t flags = 0;
  if (bar) {
    flags = 0x0010;  // not a pie
    if (view && !view->RAngAx) flags |= 0x0001;
    if (bar->Clustered) flags |= 0x0002;
    if (!view || view->HPercent <= 0) flags |= 0x0004;
  }
  const double gap = bar ? bar->GapDepth : 1.5;
  out.Add(XlrChart::CHART3D, {uint16_t(rotY), uint16_t(int16_t(rotX)),
                              uint16_t(view ? std::clamp(view->Perspective, 0, 100) : 30),
                              percent(view ? view->HPercent : 0, 5, 500, 100),
                              percent(view ? view->DepthPercent : 0, 20, 2000, 100),
                              uint16_t(std::clamp(int32_t(std::lround(gap * 100)), 0, 500)), flags});
}

// The rotation the records hold for a text: the one its options state
// where the records know it, else the one given.
uint16_t TextRotation(const IChartTextOptions& options, int32_t otherwise) {
  const NullableInt32 stated = options ? options->Get_Rotation() : NullableInt32();
  const int32_t rotation = stated.HasValue() ? stated.Value() : otherwise;
  return uint16_t((rotation >= 0 && rotation <= 180) || rotation == 255 ? rotation : otherwise);
}

// TICK: outside major marks, labels next to the axis, automatic colour,
// turned as the axis's labels are (automatic where they state nothing;
// stacked or a quarter turn either way also in the flags, which older
// readers take).
void AddTick(TChartRecordWriter& out, const TBaseAxis* axis) {
  const NullableInt32 stated = axis && axis->FTickOptions ? axis->FTickOptions->Get_Rotation() : NullableInt32();
  const int32_t rotation = stated.HasValue() ? stated.Value() : -1;
  uint16_t flags = 0x0023;
  if ((rotation >= 0 && rotation <= 180) || rotation == 255) {
    flags = 0x0003;
    if (rotation == 255) flags |= 1 << 2;
    if (rotation == 90) flags |= 2 << 2;
    if (rotation == 180) flags |= 3 << 2;
  }
  out.Add(XlrChart::TICK, {0x0002, 0x0103, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, flags, 0x004D,
                           uint16_t(flags == 0x0023 ? 0 : rotation)});
}

// The bounds, units and crossing of a value axis; every one automatic
// without an axis. The records know logarithms of base 10 alone.
void AddValueRange(TChartRecordWriter& out, const TRecordBuild& build, const TValueAxis* axis) {
  TRecordFields fields;
  if (!axis) {
    for (int32_t i = 0; i < 5; ++i) fields.Double(0);
    fields.Word(0x011F);
    return out.Add(XlrChart::VALUERANGE, fields);
  }
  const bool logScale = axis->FAxisOptions.Contains(TValueAxisOption::LogScale);
  if (logScale && axis->FLogBase != 0 && axis->FLogBase != 10) build.Leave(u"a logarithmic scale of a base other than 10");
  // On a logarithmic scale the records hold the powers of ten.
  const auto value = [&](double v) { return logScale && v > 0 ? std::log10(v) : v; };
  fields.Double(value(axis->FMin)).Double(value(axis->FMax)).Double(value(axis->FMajor)).Double(value(axis->FMinor));
  fields.Double(value(axis->FCrossValue));
  fields.Word(uint16_t(axis->FAxisOptions.ToBits() | 0x100));
  out.Add(XlrChart::VALUERANGE, fields);
}

// Where a category axis crosses the value axis, how often it labels and
// marks its categories, and whether they run in reverse.
void AddCategoryRange(TChartRecordWriter& out, const TCategoryAxis* axis) {
  const TAxisRangeOptions* range = axis ? axis->FRangeOptions.get() : nullptr;
  if (!range) {
    out.Add(XlrChart::CATSERRANGE, {1, 1, 1, 1});
  } else {
    const uint16_t flags = uint16_t((range->FValueAxisBetweenCategories ? 1 : 0) |
                                    (range->FValueAxisAtMaxCategory ? 2 : 0) | (range->FReverseCategories ? 4 : 0));
    out.Add(XlrChart::CATSERRANGE, {uint16_t(std::clamp(axis->FCrossValue, 1, 31999)),
                                    uint16_t(std::clamp(range->FLabelFrequency, 1, 31999)),
                                    uint16_t(std::clamp(range->FTickFrequency, 1, 31999)), flags});
  }
  out.Add(AXCEXT, {0, 0, 1, 0, 1, 0, 0, 0, 0x00EF});
}

// The number format of an axis's labels where it has one of its own.
void AddNumberFormat(TChartRecordWriter& out, const TRecordBuild& build, const TBaseAxis* axis) {
  if (!axis || axis->FNumberFormatLinkedToSource || axis->FNumberFormat.empty() || axis->FNumberFormat == u"General")
    return;
  TFormatRecordList* formats = build.Workbook.ChartWorkbook().Globals().Formats.get();
  if (!formats) return build.Leave(u"the number format of an axis");
  out.Add(XlrChart::IFMT, {uint16_t(formats->AddFormat(axis->FNumberFormat))});
}

// The workbook's format of the number format labels state of their own
// (-1 for labels that show their values as the cells format them).
int32_t LabelNumberFormat(const TRecordBuild& build, const TDataLabel& label) {
  const UString& format = label.Get_NumberFormat();
  if (label.Get_NumberFormatLinkedToSource() || format.empty() || format == u"General") return -1;
  TFormatRecordList* formats = build.Workbook.ChartWorkbook().Globals().Formats.get();
  if (!formats) {
    build.Leave(u"the number format of data labels");
    return -1;
  }
  return formats->AddFormat(format);
}

// DATALABEXTCONTENTS of the labels of a series or point: what they show,
// the series' name among it, and the text between the parts (a separator
// of no more than 255 characters, or the default one). Being a record of a
// later version it stands in a block naming the labels (kind 2, context 5,
// the point or 0xFFFF, the series), the first such block of the chart
// after CHARTFRTINFO saying which such records the chart holds.
void AddLabelContents(TChartRecordWriter& out, const TDataLabelOptions& o, uint16_t series, uint16_t point) {
  constexpr uint16_t CHARTFRTINFO = 0x0850;
  if (!out.FutureRecordsIntroduced()) {
    TRecordFields info;
    info.Word(CHARTFRTINFO).Word(0).Byte(0x0A).Byte(0x0A).Word(2);
    // The ids of such records: 0x0850 to 0x0853 (this one and the blocks),
    // 0x086A to 0x086B.
    info.Word(CHARTFRTINFO).Word(XlrChart::ENDBLOCK).Word(0x086A).Word(XlrChart::DATALABEXTCONTENTS);
    out.Add(CHARTFRTINFO, info);
  }
  out.Add(XlrChart::STARTBLOCK, {XlrChart::STARTBLOCK, 0, 2, 5, point, series});
  TRecordFields fields;
  fields.Word(XlrChart::DATALABEXTCONTENTS).Word(0).Long(0).Long(0);
  fields.Word(uint16_t((o.FShowSeriesName ? 0x01 : 0) | (o.FShowCategories ? 0x02 : 0) | (o.FShowValues ? 0x04 : 0) |
                       (o.FShowPercents ? 0x08 : 0) | (o.FShowBubbles ? 0x10 : 0)));
  const UString separator = o.FSeparator.size() <= 255 ? o.FSeparator : UString();
  fields.Word(uint16_t(separator.size())).Byte(1);
  for (char16_t c : separator) fields.Word(uint16_t(c));
  out.Add(XlrChart::DATALABEXTCONTENTS, fields);
  out.Add(XlrChart::ENDBLOCK, {XlrChart::ENDBLOCK, 0, 2, 5, point, series});
}

// The text a title shows.
UString ShownText(const IDataLabel& label) {
  UString text;
  for (const TDrawingValue& value : label->Get_LabelValues()) {
    if (value.GetIsDrawingRichString()) text += value.GetDrawingRichString().ToString();
    else if (value.GetIsCellValue()) text += value.GetCellValue().ToSimpleString();
  }
  return text;
}

// The text of a title as the records' AI takes it: the definition of a
// title read from cells, or the title's own text.
UString TitleText(const IDataLabel& label) {
  if (!label) return UString();
  if (!label->Get_LabelDefinition().empty()) {
    const UString& definition = label->Get_LabelDefinition();
    return definition.front() == u'=' ? definition : u"=" + definition;
  }
  return ShownText(label);
}

// A fraction of the chart in the records' unit, 1/4000 of the chart.
int32_t ChartUnits(double fraction) {
  return int32_t(std::clamp(std::lround(fraction * 4000), -32768L, 32767L));
}

// The place of a text, the legend or the plot area set by hand: a layout
// stating its left and top (and, for the plot area, its width and height).
std::optional<TChartRelativeRectangle> PlacedByHand(const NullableTChartRelativeRectangle& layout) {
  if (!layout.HasValue()) return std::nullopt;
  const TChartRelativeRectangle& r = layout.Value();
  if (r.FXMode == TChartLayoutMode::Auto || r.FYMode == TChartLayoutMode::Auto) return std::nullopt;
  return r;
}

// The four modes of a layout (automatic 0, factor 1, edge 2) and its four
// numbers, those of automatic modes 0.
void AddLayoutRectangle(TRecordFields& fields, const TChartRelativeRectangle& r) {
  const TChartLayoutMode modes[] = {r.FXMode, r.FYMode, r.FWidthMode, r.FHeightMode};
  const double numbers[] = {r.FX1, r.FY1, r.FX2, r.FY2};
  for (TChartLayoutMode mode : modes)
    fields.Word(mode == TChartLayoutMode::Factor ? 1 : mode == TChartLayoutMode::Edge ? 2 : 0);
  for (size_t i = 0; i < 4; ++i) fields.Double(modes[i] == TChartLayoutMode::Auto ? 0.0 : numbers[i]);
}

// CRTLAYOUT12: the layout of a text or of the legend set by hand, with the
// checksum that ties it to the POS before it and, for the legend, where it
// docks otherwise (bits 1 to 4 of the flags).
void AddLayout12(TChartRecordWriter& out, const TChartRelativeRectangle& r, int32_t checksum, uint16_t flags) {
  TRecordFields fields;
  fields.Word(XlrChart::CRTLAYOUT12).Word(0).Long(0).Long(0);
  fields.Long(uint32_t(checksum)).Word(flags);
  AddLayoutRectangle(fields, r);
  fields.Word(0);
  out.Add(XlrChart::CRTLAYOUT12, fields);
}

// Where a title stands when nothing places it, roughly, in 1/4000 of the
// chart: the chart's title at the top middle, the value axis's at the
// left middle, the category axis's at the bottom middle. A title set by
// hand is stated as its offset from there (POS, for readers of the format's
// first version) and as its own place (TEXT, which some readers take).
std::pair<int32_t, int32_t> DefaultTitlePlace(uint16_t link) {
  switch (link) {
    case 2: return {100, 2000};
    case 3: return {2000, 3800};
    default: return {2000, 100};
  }
}

// A TEXT block: a title (link 1 the chart's, 2 the value axis's, 3 the
// category axis's) whose text its AI gets once the records are read, in
// the runs given (ALRUNS), the labels of a series or of one of its points
// (link 4) showing what the flags say, with what DATALABEXTCONTENTS adds,
// or the legend's texts (link 0, linked to nothing). A text takes the chart's
// font and the automatic colour unless the font given names a workbook
// font and a colour of its own. A text placed by hand states its place in
// TEXT and POS (a label's offset from its automatic place in POS only) and
// its layout in CRTLAYOUT12.
void AddText(TChartRecordWriter& out, const TRecordBuild& build, uint16_t link, uint16_t series, uint16_t flags,
             uint16_t placement, uint16_t rotation, const TRecordBuild::TTextFont& font,
             const NullableTChartRelativeRectangle& layout, const std::vector<TRTFRun>* runs = nullptr,
             const TDataLabelOptions* label = nullptr, uint16_t point = 0xFFFF, int32_t numberFormat = -1) {
  const std::optional<TChartRelativeRectangle> placed = PlacedByHand(layout);
  int32_t left = 0, top = 0, offsetX = 0, offsetY = 0;
  // A text placed by hand is "moved" (10) whatever its placement.
  if (placed) placement = 10;
  if (placed && link == 4) {
    offsetX = ChartUnits(placed->FX1);
    offsetY = ChartUnits(placed->FY1);
  } else if (placed) {
    const auto [defaultX, defaultY] = DefaultTitlePlace(link);
    const auto side = [](TChartLayoutMode mode, double value, int32_t automatic, int32_t& place, int32_t& offset) {
      if (mode == TChartLayoutMode::Edge) {
        place = ChartUnits(value);
        offset = place - automatic;
      } else {
        offset = ChartUnits(value);
        place = std::clamp(automatic + offset, 0, 4000);
      }
    };
    side(placed->FXMode, placed->FX1, defaultX, left, offsetX);
    side(placed->FYMode, placed->FY1, defaultY, top, offsetY);
    // A title moved by nothing reads as placed automatically.
    if (offsetX == 0 && offsetY == 0) offsetX = 1;
  }
  TRecordFields text;
  // Centred both ways, transparent, in the colour of the font (automatic
  // where it states none).
  const TUIColor color = font.Color.value_or(TUIColor::FromArgb(0, 0, 0));
  text.Byte(2).Byte(2).Word(1).Long(build.Rgb(color));
  // A title placed by hand states a nominal size (readers size a text by
  // its font; some read a text without a size as placed automatically).
  const bool sized = placed && link != 4;
  text.Long(uint32_t(left)).Long(uint32_t(top)).Long(sized ? 800 : 0).Long(sized ? 200 : 0);
  text.Word(uint16_t(flags | (font.Color ? 0 : 0x0001) | 0x0080));
  text.Word(font.Color ? build.PaletteIndex(color) : AutomaticColorIndex).Word(placement).Word(rotation);
  out.Add(XlrChart::TEXT, text);
  out.Begin();
  out.Add(XlrChart::POS, {2, 2, uint16_t(offsetX), 0, uint16_t(offsetY), 0, 0, 0, 0, 0});
  if (font.Index >= 0) out.Add(XlrChart::FONTX, {uint16_t(font.Index)});
  // Each run its first character and the workbook's font it names (its
  // colour given a palette entry of its own, as the text's colour is); the
  // record holds up to 256 runs, the rest named.
  if (runs && runs->size() > 256) build.TextsLeftOut.push_back(u"the fonts of a title's runs beyond the 256th");
  if (runs && !runs->empty()) {
    const size_t count = std::min<size_t>(runs->size(), 256);
    std::vector<uint16_t> words{uint16_t(count)};
    for (const TRTFRun& run : std::span(runs->data(), count)) {
      if (!run.Font.FColor.IsAutomatic()) build.PaletteIndex(run.Font.FColor.ToColor(&build.Workbook.ChartDrawings()));
      words.push_back(uint16_t(std::clamp(run.FirstChar, 0, 0xFFFF)));
      words.push_back(uint16_t(build.Workbook.ChartAddFont(run.Font)));
    }
    out.Add(XlrChart::ALRUNS, words);
  }
  // A number format of the text's own is the workbook's format it names.
  out.Add(XlrChart::AI, {0, uint16_t(numberFormat >= 0 ? 1 : 0), uint16_t(std::max(numberFormat, 0)), 0});
  if (link != 0) out.Add(XlrChart::OBJECTLINK, {link, series, link == 4 ? point : uint16_t(0)});
  if (label) AddLabelContents(out, *label, series, point);
  // The checksum: the offsets and the placement.
  if (placed) AddLayout12(out, *placed, int32_t(int16_t(uint16_t(offsetX ^ offsetY ^ placement))), 0);
  out.End();
}

// The title of an axis when it shows one, in its font and runs, turned
// as it says (else the value axis's a quarter counterclockwise).
void AddAxisTitle(TChartRecordWriter& out, const TRecordBuild& build, const TBaseAxis* axis, uint16_t link) {
  if (axis && !TitleText(axis->FCaption).empty())
    AddText(out, build, link, 0, 0, 0, TextRotation(axis->FCaption->Get_TextOptions(), link == 2 ? 90 : 0),
            build.FontIndex(axis->FCaption), axis->FCaption->Get_PositionZeroBased(), build.RunsOf(axis->FCaption));
}

// The font of an axis's labels where they have one of their own.
void AddAxisFont(TChartRecordWriter& out, const TRecordBuild& build, const TBaseAxis* axis) {
  if (const int32_t font = axis ? build.FontIndex(axis->FFont).Index : -1; font >= 0)
    out.Add(XlrChart::FONTX, {uint16_t(font)});
}

// The category (or, for scatter groups, x-value) axis and the value axis
// of an axis group with their settings and titles, and the series axis
// where asked; the primary value axis shows its major gridlines.
void AddAxes(TChartRecordWriter& out, const TRecordBuild& build, bool xValues, bool primary, const TChartAxis* axes,
             bool seriesAxis) {
  const TBaseAxis* x = axes ? axes->Get_CategoryAxis() : nullptr;
  const TBaseAxis* y = axes ? axes->Get_ValueAxis() : nullptr;
  out.AddAfterZeros(XlrChart::AXIS, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0});
  out.Begin();
  if (xValues) AddValueRange(out, build, dynamic_cast<const TValueAxis*>(x));
  else AddCategoryRange(out, dynamic_cast<const TCategoryAxis*>(x));
  AddNumberFormat(out, build, x);
  AddTick(out, x);
  AddAxisFont(out, build, x);
  out.End();
  out.Add(XlrChart::AXIS, {1, 0, 0, 0, 0, 0, 0, 0, 0});
  out.Begin();
  AddValueRange(out, build, dynamic_cast<const TValueAxis*>(y));
  AddNumberFormat(out, build, y);
  AddTick(out, y);
  AddAxisFont(out, build, y);
  if (primary) {
    out.Add(AXISLINEFORMAT, {1});
    out.Add(XlrChart::LINEFORMAT, {0x8080, 0x0080, 0, 0xFFFF, 0, kGridlineColorIndex});
  }
  out.End();
  if (seriesAxis) {
    // Each series labelled and marked, in order.
    out.Add(XlrChart::AXIS, {2, 0, 0, 0, 0, 0, 0, 0, 0});
    out.Begin();
    out.Add(XlrChart::CATSERRANGE, {1, 1, 1, 0});
    AddTick(out, nullptr);
    out.End();
  }
  AddAxisTitle(out, build, x, 3);
  AddAxisTitle(out, build, y, 2);
}

// The chart's size in points, as CHART gives it.
constexpr int32_t kChartWidth = 480;
constexpr int32_t kChartHeight = 288;

// The legend, docked or placed by hand, and its texts' font and rotation
// where it states them (a TEXT block of its own).
void AddLegend(TChartRecordWriter& out, const TRecordBuild& build, const TChartLegend& legend) {
  const IChartTextOptions& options = legend.Get_TextOptions();
  const TRecordBuild::TTextFont font = options ? build.FontIndex(options->Get_Font()) : TRecordBuild::TTextFont{};
  const uint16_t rotation = TextRotation(options, 0);
  const auto addTexts = [&] {
    // Texts made by the legend (0x0030), placed automatically.
    if (font.Index >= 0 || rotation != 0)
      AddText(out, build, 0, 0, 0x0030, 0, rotation, font, NullableTChartRelativeRectangle());
  };
  int32_t placement = int32_t(legend.Get_Placement());
  if (placement < 0 || placement > 4) placement = int32_t(TChartLegendPlacement::Right);
  const bool vertical = placement == int32_t(TChartLegendPlacement::Right) ||
                        placement == int32_t(TChartLegendPlacement::Left);
  const std::optional<TChartRelativeRectangle> placed = PlacedByHand(legend.Get_PositionZeroBased());
  if (!placed) {
    // Automatic position, docked where the legend says, one line apart.
    out.Add(XlrChart::LEGEND, {0, 0, 0, 0, 0, 0, 0, 0, uint16_t(placement | 0x100), uint16_t(vertical ? 0x1D : 0x0D)});
    out.Begin();
    out.Add(XlrChart::POS, {5, 2, 0, 0, 0, 0, 0, 0, 0, 0});
    addTexts();
    out.End();
    return;
  }
  // Placed by hand: its rectangle in 1/4000 of the chart (a left or top
  // that is an offset from the automatic place counts from the corner),
  // docked nowhere; POS gives the corner and the size in points; the
  // layout itself and where the legend docks otherwise in CRTLAYOUT12.
  const auto size = [](TChartLayoutMode mode, double value) { return mode == TChartLayoutMode::Auto ? 0.0 : value; };
  const int32_t x = std::clamp(ChartUnits(placed->FX1), 0, 4000);
  const int32_t y = std::clamp(ChartUnits(placed->FY1), 0, 4000);
  const int32_t dx = std::clamp(ChartUnits(size(placed->FWidthMode, placed->FX2)), 0, 4000);
  const int32_t dy = std::clamp(ChartUnits(size(placed->FHeightMode, placed->FY2)), 0, 4000);
  TRecordFields fields;
  fields.Long(uint32_t(x)).Long(uint32_t(y)).Long(uint32_t(dx)).Long(uint32_t(dy));
  fields.Byte(uint8_t(TChartLegendPlacement::NotDocked)).Byte(1).Word(vertical ? 0x10 : 0);
  out.Add(XlrChart::LEGEND, fields);
  out.Begin();
  out.Add(XlrChart::POS, {5, 1, uint16_t(x), 0, uint16_t(y), 0, uint16_t(dx * kChartWidth / 4000), 0,
                          uint16_t(dy * kChartHeight / 4000), 0});
  addTexts();
  AddLayout12(out, *placed, 0, uint16_t(placement << 1));
  out.End();
}

// CRTLAYOUT12A: the layout of a plot area placed by hand, the inner one
// (without the axes' labels) or the outer; its corner and size at 18 are
// those of the POS it goes with.
void AddPlotAreaLayout(TChartRecordWriter& out, const TChartPlotAreaPosition& position,
                       const std::array<int32_t, 4>& pos) {
  TRecordFields fields;
  fields.Word(XlrChart::CRTLAYOUT12A).Word(0).Long(0).Long(0);
  fields.Long(0).Word(position.FLayoutTarget == TChartLayoutTarget::Inner ? 1 : 0);
  for (int32_t value : pos) fields.Word(uint16_t(value));
  AddLayoutRectangle(fields, position.FRectangle);
  fields.Word(0);
  out.Add(XlrChart::CRTLAYOUT12A, fields);
}

// The flags of the TEXT and ATTACHEDLABEL records of labels showing what
// the options say.
uint16_t LabelTextFlags(const TDataLabelOptions& o) {
  return uint16_t((o.FShowLegendKey ? 0x0002 : 0) | (o.FShowValues ? 0x0004 : 0) | 0x0010 | (o.FDeleted ? 0x0040 : 0) |
                  (o.FShowPercents ? 0x1000 : 0) | (o.FShowBubbles ? 0x2000 : 0) | (o.FShowCategories ? 0x4000 : 0));
}
uint16_t AttachedLabelFlags(const TDataLabelOptions& o) {
  return uint16_t((o.FShowValues ? 0x01 : 0) | (o.FShowPercents ? 0x02 : 0) | (o.FShowCategories ? 0x10 : 0) |
                  (o.FShowBubbles ? 0x20 : 0) | (o.FShowSeriesName ? 0x40 : 0));
}
bool ShowsSomething(const TDataLabelOptions* o) {
  return o && !o->FDeleted &&
         (o->FShowValues || o->FShowPercents || o->FShowCategories || o->FShowBubbles || o->FShowSeriesName);
}

// The labels of a chart by series and point (-1 for the whole series).
using TLabelsByPlace = std::map<std::pair<int32_t, int32_t>, const TDataLabel*>;

// The labels the series show, as a whole or at single points (those a
// point hides too), by the series' place among the chart's series; what
// the records cannot say of labels is named in leftOut.
TLabelsByPlace SeriesLabels(const std::vector<IDataLabel>& labels, const TRecordBuild& build) {
  TLabelsByPlace shown;
  // A point's label that states nothing to show (only its font, say) shows
  // what its series' labels show.
  std::map<int32_t, const TDataLabelOptions*> ofSeries;
  for (const IDataLabel& label : labels)
    if (label && label->Get_LinkedTo() == TLinkOption::DataLabel && label->Get_DataPointIndex() < 0 &&
        ShowsSomething(label->Get_LabelOptions()))
      ofSeries[label->Get_SeriesIndex()] = label->Get_LabelOptions();
  for (const IDataLabel& label : labels) {
    if (!label || label->Get_DataPointIndex() < 0 || label->Get_LinkedTo() != TLinkOption::DataLabel) continue;
    TDataLabelOptions* options = label->Get_LabelOptions();
    const auto series = ofSeries.find(label->Get_SeriesIndex());
    if (!options || options->FDeleted || ShowsSomething(options) || series == ofSeries.end()) continue;
    const TDataLabelOptions& from = *series->second;
    options->FShowValues = from.FShowValues;
    options->FShowPercents = from.FShowPercents;
    options->FShowCategories = from.FShowCategories;
    options->FShowBubbles = from.FShowBubbles;
    options->FShowSeriesName = from.FShowSeriesName;
    options->FShowLegendKey = from.FShowLegendKey;
    if (options->FSeparator.empty()) options->FSeparator = from.FSeparator;
  }
  for (const IDataLabel& label : labels) {
    if (!label || label->Get_LinkedTo() != TLinkOption::DataLabel) continue;
    const TDataLabelOptions* options = label->Get_LabelOptions();
    const int32_t point = std::max(label->Get_DataPointIndex(), -1);
    if (point >= 0 && options && options->FDataType == TLabelDataValue::Manual && !options->FDeleted) {
      build.Leave(u"the text of a data point's label");
      continue;
    }
    if (!ShowsSomething(options) && !(point >= 0 && options && options->FDeleted)) continue;
    if (options->FSeparator.size() > 255) build.Leave(u"the separator of data labels");
    shown[{label->Get_SeriesIndex(), point}] = label.get();
  }
  return shown;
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

void AddGroupLines(TChartRecordWriter& out, const TRecordBuild& build, const TChartContent::TGroupLines& lines);

// The records of a chart holding the groups (in record order), their axes
// with the titles, the legend, the chart's title and the series labels
// (by the series' final places), without series: CHART and its tree up to
// the END that closes it.
TBytes ChartRecordsFor(const TRecordBuild& build, const std::vector<IChartOptions>& groups,
                       const TChartContent& content, const TLabelsByPlace& labels) {
  TChartRecordWriter out;
  // The chart's place on its page in points (16.16), 480 by 288.
  out.Add(XlrChart::CHART, {0, 0, 0, 0, 0, 480, 0, 288});
  out.Begin();
  // Flags (only the visible cells plotted, or hidden ones too) and how
  // empty cells are plotted.
  // A plot area placed by hand: its rectangle in 1/4000 of the chart, in
  // each axis group and in POS (both of which take the rectangle read
  // from the layout, inner or outer), and marked so in SHTPROPS (placed by
  // hand, as POS says).
  const bool placedPlotArea = !content.PlotArea.IsAutomatic();
  const TChartRelativeRectangle& area = content.PlotArea.FRectangle;
  const std::array<int32_t, 4> plotPlace =
      placedPlotArea ? std::array<int32_t, 4>{std::clamp(ChartUnits(area.FX1), 0, 4000),
                                              std::clamp(ChartUnits(area.FY1), 0, 4000),
                                              std::clamp(ChartUnits(area.FX2), 0, 4000),
                                              std::clamp(ChartUnits(area.FY2), 0, 4000)}
                     : std::array<int32_t, 4>{0, 0, 0, 0};
  out.Add(XlrChart::SHTPROPS, {uint16_t((content.ShowHidden ? 0 : 0x0002) | (placedPlotArea ? 0x0018 : 0)),
                               uint16_t(content.EmptyCells)});
  const bool secondary = groups.back()->Get_AxisNumber() > 0;
  out.Add(AXESUSED, {uint16_t(secondary ? 2 : 1)});
  size_t next = 0;
  for (int32_t axis = 0; axis <= (secondary ? 1 : 0); ++axis) {
    TRecordFields parent;
    parent.Word(uint16_t(axis));
    for (int32_t value : plotPlace) parent.Long(uint32_t(value));
    out.Add(XlrChart::AXISPARENT, parent);
    out.Begin();
    out.Add(XlrChart::POS, {2, 2, uint16_t(plotPlace[0]), 0, uint16_t(plotPlace[1]), 0, uint16_t(plotPlace[2]), 0,
                            uint16_t(plotPlace[3]), 0});
    size_t last = next;
    while (last < groups.size() && (groups[last]->Get_AxisNumber() > 0) == (axis > 0)) ++last;
    const TChartAxis* axes = nullptr;
    for (const IChartAxis& pair : content.Axes)
      if (pair && pair->Get_Index() == axis) axes = pair.get();
    // Bars one behind the other stand along a series axis.
    bool seriesAxis = false;
    for (size_t g = next; g < last; ++g)
      if (const auto bar = content.SolidBars.find(groups[g].get()); bar != content.SolidBars.end())
        seriesAxis = seriesAxis || !bar->second.Clustered;
    // Pie groups show no axes; the first other group says which.
    for (size_t g = next; g < last; ++g)
      if (groups[g]->Get_ChartType() != TChartType::Pie) {
        AddAxes(out, build, groups[g]->Get_ChartType() == TChartType::Scatter, axis == 0, axes, seriesAxis);
        break;
      }
    for (size_t g = next; g < last; ++g) {
      const TChartOptions* group = groups[g].get();
      out.AddAfterZeros(XlrChart::CHARTFORMAT, 8, {uint16_t(group->Get_ChangeColorsOnEachSeries() ? 1 : 0), uint16_t(g)});
      out.Begin();
      AddGroupKind(out, groups[g]);
      out.Add(CHARTFORMATLINK, {0, 0, 0, 0, 0});
      if (std::find(content.ThreeD.begin(), content.ThreeD.end(), group) != content.ThreeD.end()) {
        const auto bar = content.SolidBars.find(group);
        AddThreeD(out, content.View3D, bar == content.SolidBars.end() ? nullptr : &bar->second);
      }
      if (g == 0 && content.Legend) AddLegend(out, build, *content.Legend);
      if (const auto lines = content.Lines.find(group); lines != content.Lines.end())
        AddGroupLines(out, build, lines->second);
      out.End();
    }
    out.End();
    next = last;
  }
  if (placedPlotArea) AddPlotAreaLayout(out, content.PlotArea, plotPlace);
  if (!TitleText(content.Title).empty())
    AddText(out, build, 1, 0, 0, 0, TextRotation(content.Title->Get_TextOptions(), 0), build.FontIndex(content.Title),
            content.Title->Get_PositionZeroBased(), build.RunsOf(content.Title));
  for (const auto& [where, label] : labels) {
    // A label placed by hand is placed where its layout says, in its TEXT
    // block; automatically for readers without layouts.
    const TDataLabelOptions& options = *label->Get_LabelOptions();
    const int32_t position = int32_t(options.FPosition);
    const uint16_t placement = uint16_t(position >= 0 && position <= 9 ? position : 0);
    const uint16_t point = where.second < 0 ? uint16_t(0xFFFF) : uint16_t(std::min(where.second, 31999));
    AddText(out, build, 4, uint16_t(where.first), LabelTextFlags(options), placement,
            TextRotation(label->Get_TextOptions(), 0), build.FontIndex(*label), label->Get_PositionZeroBased(), nullptr,
            &options, point, LabelNumberFormat(build, *label));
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

// Gives the titles of the records their texts: the chart's title, and the
// axis titles of each axis group.
void SetTitleTexts(IChartCopyWorkbook& workbook, TChartDef& records, const TChartContent& content) {
  TChartRecordList* top = records.ChartCache ? records.ChartCache->Children() : nullptr;
  if (!top) return;
  const auto setText = [&](TChartRecordList& list, int32_t axisGroup) {
    const TChartAxis* axes = nullptr;
    for (const IChartAxis& pair : content.Axes)
      if (pair && pair->Get_Index() == axisGroup) axes = pair.get();
    for (int32_t i = 0; i < list.Count(); ++i) {
      auto* text = dynamic_cast<TChartTextRecord*>(list.Item(i));
      const auto* link = text && text->Children() ? text->Children()->FindRec<TChartObjectLinkRecord>() : nullptr;
      auto* ai = text && text->Children() ? text->Children()->FindRec<TChartAIRecord>() : nullptr;
      if (!link || !ai) continue;
      IDataLabel label;
      if (link->Get_LinkType() == 1 && axisGroup < 0) label = content.Title;
      if (link->Get_LinkType() == 2 && axes && axes->Get_ValueAxis()) label = axes->Get_ValueAxis()->FCaption;
      if (link->Get_LinkType() == 3 && axes && axes->Get_CategoryAxis()) label = axes->Get_CategoryAxis()->FCaption;
      if (!label) continue;
      ai->SetDefinition(&workbook.ChartDrawings(), TitleText(label), records.Get_Cache(), 0, true);
      // A title read from cells carries the text they showed, as a file
      // written by the spreadsheet program does; readers that do not follow
      // the reference show it.
      const UString shown = ShownText(label);
      if (ai->RefType == 2 && !shown.empty() && shown.size() < 256) {
        if (!ai->Children()) ai->CreateChildren(std::make_unique<TChartRecordList>(records.Get_Cache()));
        ai->Children()->Add(TChartSeriesTextRecord::CreateFromData(shown));
      }
    }
  };
  setText(*top, -1);
  for (int32_t p = 0; p < top->Count(); ++p)
    if (auto* parent = dynamic_cast<TChartAxisParentRecord*>(top->Item(p)); parent && parent->Children())
      setText(*parent->Children(), parent->Get_Index());
}

// A record made for a chart's tree.
std::unique_ptr<TBaseRecord> MakeRecord(uint16_t id, TRecordFields fields = {}) {
  std::unique_ptr<TContinueRecord> chain;
  return CreateChartRecord(id, std::move(fields.Bytes()), chain, nullptr, nullptr);
}

// The colour of a fill the records can hold: none, or one solid colour;
// a fill of another kind (gradient, pattern, picture) is refused.
std::optional<TUIColor> SolidColor(const TRecordBuild& build, const IShapeFill& fill, bool& none) {
  none = !fill || !fill->Get_HasFill();
  if (none) return std::nullopt;
  const IFillStylePtr style = fill->GetFill(&build.Workbook.ChartDrawings());
  if (const auto* solid = dynamic_cast<const TSolidFill*>(style.get())) return solid->Get_Color().ToColor(&build.Workbook.ChartDrawings());
  if (style && style->Get_FillStyleType() == TFillStyleType::NoFill) {
    none = true;
    return std::nullopt;
  }
  return std::nullopt;
}

// LINEFORMAT of a series' line (or border): automatic unless the options
// give one.
void AddLineFormat(TRecordFields& fields, const TRecordBuild& build, const TChartSeriesLineOptions* options) {
  const IShapeLine line = options && !options->Get_AutomaticColors() ? options->Get_Line() : nullptr;
  // A line that gives no fill of its own (a dash alone) takes the chart's
  // colour.
  const ILineStylePtr style = line ? line->Get_LineStyle() : nullptr;
  if (!line || (style && !style->Get_Fill())) {
    fields.Long(0).Word(0).Word(0).Word(0x0009).Word(AutomaticColorIndex);
    return;
  }
  bool none = !line->Get_HasLine();
  std::optional<TUIColor> color;
  if (!none) color = SolidColor(build, TShapeFill_Create(true, line->GetLineFill(&build.Workbook.ChartDrawings())), none);
  if (!none && !color) {
    build.Leave(u"a series line other than a plain colour");
    fields.Long(0).Word(0).Word(0).Word(0x0009).Word(AutomaticColorIndex);
    return;
  }
  uint16_t pattern = 0;
  switch (line->GetDashing(&build.Workbook.ChartDrawings())) {
    case TLineDashing::Solid: pattern = 0; break;
    case TLineDashing::DotSys:
    case TLineDashing::DotGEL: pattern = 2; break;
    case TLineDashing::DashDotSys:
    case TLineDashing::DashDotGEL:
    case TLineDashing::LongDashDotGEL: pattern = 3; break;
    case TLineDashing::DashDotDotSys:
    case TLineDashing::LongDashDotDotGEL: pattern = 4; break;
    default: pattern = 1; break;
  }
  // EMUs; a line of no given width is drawn narrow.
  const int32_t width = line->GetWidth(&build.Workbook.ChartDrawings(), 12700);
  const uint16_t weight = width < 12700 ? 0xFFFF : width <= 19050 ? 0 : width <= 31750 ? 1 : 2;
  const TUIColor rgb = color.value_or(TUIColor::FromArgb(0, 0, 0));
  fields.Long(build.Rgb(rgb)).Word(none ? 5 : pattern).Word(weight).Word(0).Word(build.PaletteIndex(rgb));
}

// The gradient of a fill, or none.
const TGradientFill* GradientOf(const TRecordBuild& build, const IShapeFill& fill, IFillStylePtr& style) {
  style = fill && fill->Get_HasFill() ? fill->GetFill(&build.Workbook.ChartDrawings()) : nullptr;
  const auto* gradient = dynamic_cast<const TGradientFill*>(style.get());
  return gradient && !gradient->Get_GradientStops().empty() ? gradient : nullptr;
}

// The fill of a series' options that a GELFRAME draws: a gradient.
IShapeFill GelFill(const TRecordBuild& build, const TChartSeriesFillOptions* options) {
  const IShapeFill fill = options && !options->Get_AutomaticColors() ? options->Get_Fill() : nullptr;
  IFillStylePtr style;
  return GradientOf(build, fill, style) ? fill : nullptr;
}

// AREAFORMAT of a series' fill: automatic unless the options give one. A
// gradient (which a GELFRAME after draws) gives it the colour it starts
// with, for readers that take that alone.
void AddAreaFormat(TRecordFields& fields, const TRecordBuild& build, const TChartSeriesFillOptions* options) {
  const IShapeFill fill = options && !options->Get_AutomaticColors() ? options->Get_Fill() : nullptr;
  bool none = false;
  std::optional<TUIColor> color = fill ? SolidColor(build, fill, none) : std::nullopt;
  IFillStylePtr style;
  if (const TGradientFill* gradient = GradientOf(build, fill, style))
    color = gradient->Get_GradientStops().front().FColor.ToColor(&build.Workbook.ChartDrawings());
  if (!fill || (!none && !color)) {
    if (fill) build.Leave(u"a series fill other than a plain colour or a gradient");
    fields.Long(0).Long(0xFFFFFF).Word(1).Word(1).Word(AutomaticColorIndex).Word(AutomaticColorIndex);
    return;
  }
  const TUIColor rgb = color.value_or(TUIColor::FromArgb(255, 255, 255));
  const uint16_t invert = options->Get_InvertNegativeValues() ? 2 : 0;
  fields.Long(build.Rgb(rgb)).Long(0xFFFFFF).Word(none ? 0 : 1).Word(invert).Word(build.PaletteIndex(rgb)).Word(9);
}

// The up and down bars a group draws between its series (DROPBAR, the up
// bars first, each with its border and fill) and its lines (CHARTLINE,
// each before the LINEFORMAT drawing it: drop lines 0, high-low lines 1),
// automatic where the space gives no look.
void AddGroupLines(TChartRecordWriter& out, const TRecordBuild& build, const TChartContent::TGroupLines& lines) {
  const auto lineOf = [](const IObjectProperties& props) {
    const IShapeLine line = props ? props->Get_ShapeBorder() : nullptr;
    return TChartSeriesLineOptions_Create(line, !line);
  };
  if (lines.UpDownBars)
    for (const IObjectProperties* bar : {&lines.UpBars, &lines.DownBars}) {
      out.Add(XlrChart::DROPBAR, {uint16_t(std::clamp(int32_t(std::lround(lines.UpDownGap * 100)), 0, 500))});
      out.Begin();
      TRecordFields line, area;
      AddLineFormat(line, build, lineOf(*bar).get());
      const IShapeFill fill = *bar ? (*bar)->Get_ShapeFill() : nullptr;
      AddAreaFormat(area, build, TChartSeriesFillOptions_Create(fill, nullptr, !fill, false).get());
      out.Add(XlrChart::LINEFORMAT, line);
      out.Add(XlrChart::AREAFORMAT, area);
      out.End();
    }
  const std::pair<uint16_t, const IObjectProperties*> kinds[] = {{0, &lines.DropLines}, {1, &lines.HiLowLines}};
  for (const auto& [kind, props] : kinds) {
    if (!*props) continue;
    out.Add(XlrChart::CHARTLINE, {kind});
    TRecordFields line;
    AddLineFormat(line, build, lineOf(*props).get());
    out.Add(XlrChart::LINEFORMAT, line);
  }
}

// GELFRAME of a fill: the drawing properties (OPT) that describe it,
// then the empty tertiary ones, inserted into a record list at `at` (moved
// past it). A fill whose properties outgrow the record is named in
// leftOut.
void AddGelFrame(TChartRecordList& list, int32_t& at, const TRecordBuild& build, const IShapeFill& fill) {
  constexpr int32_t OPT = 0xF00B, TertiaryOPT = 0xF122;
  TEscherOPTRecord opt(TEscherRecordHeader(0x0003, OPT, 0), TBytes(), nullptr, nullptr, nullptr);
  opt.SetFillColor(&build.Workbook.ChartDrawings(), fill, TSystemColor::Window, true);
  const TBytes body = opt.GetBiff8Data();
  if (body.size() + 2 * TEscherRecordHeader::Len > 8224) {
    build.Leave(u"a series fill other than a plain colour or a gradient");
    return;
  }
  TRecordFields fields;
  uint8_t head[TEscherRecordHeader::Len];
  TEscherRecordHeader((int64_t(opt.Instance()) << 4) | 0x3, OPT, int64_t(body.size())).ToBytes(head);
  for (uint8_t b : head) fields.Byte(b);
  for (uint8_t b : body) fields.Byte(b);
  TEscherRecordHeader(0x0003, TertiaryOPT, 0).ToBytes(head);
  for (uint8_t b : head) fields.Byte(b);
  list.Insert(at++, MakeRecord(XlrChart::GELFRAME, std::move(fields)));
}

// Whether the options of a series (or point) change its look from the
// one the chart gives it when nothing is set.
bool SetsLines(const TChartSeriesOptions& o) {
  const auto* fill = dynamic_cast<const TChartSeriesFillOptions*>(o.FFillOptions.get());
  const auto* line = dynamic_cast<const TChartSeriesLineOptions*>(o.FLineOptions.get());
  return (fill && !fill->Get_AutomaticColors() && fill->Get_Fill()) ||
         (line && !line->Get_AutomaticColors() && line->Get_Line()) ||
         (o.PieOptions() && o.PieOptions()->FSliceDistance != 0);
}
bool SetsMarker(const TChartSeriesOptions& o) {
  const TChartSeriesMarkerOptions* m = o.MarkerOptions();
  return m && !(m->FAutomaticShape && m->FAutomaticFillColors && m->FAutomaticLineColors);
}

// The records of a series' (or point's) look inside its DATAFORMAT, in
// the order the records take, before its END.
void AddLook(TChartRecordList& format, const TRecordBuild& build, const TChartSeriesOptions* options,
             const TDataLabelOptions* labels) {
  int32_t end = format.Count() - 1;
  while (end >= 0 && format.IdAt(end) != XlrChart::END) --end;
  if (end < 0) return;
  const auto insert = [&](uint16_t id, TRecordFields fields) { format.Insert(end++, MakeRecord(id, std::move(fields))); };
  if (options && SetsLines(*options)) {
    TRecordFields line, area, pie;
    AddLineFormat(line, build, dynamic_cast<const TChartSeriesLineOptions*>(options->FLineOptions.get()));
    AddAreaFormat(area, build, dynamic_cast<const TChartSeriesFillOptions*>(options->FFillOptions.get()));
    pie.Word(uint16_t(options->PieOptions() ? std::clamp(options->PieOptions()->FSliceDistance, 0, 400) : 0));
    insert(XlrChart::LINEFORMAT, std::move(line));
    insert(XlrChart::AREAFORMAT, std::move(area));
    insert(XlrChart::PIEFORMAT, std::move(pie));
  }
  if (options && options->MiscOptions() && (options->MiscOptions()->FSmoothedLines || options->MiscOptions()->FHasShadow)) {
    TRecordFields misc;
    misc.Word(uint16_t((options->MiscOptions()->FSmoothedLines ? 1 : 0) | (options->MiscOptions()->FHasShadow ? 4 : 0)));
    insert(XlrChart::SERFMT, std::move(misc));
  }
  if (options && SetsLines(*options))
    if (const IShapeFill gel = GelFill(build, dynamic_cast<const TChartSeriesFillOptions*>(options->FFillOptions.get())))
      AddGelFrame(format, end, build, gel);
  if (options && SetsMarker(*options)) {
    // The records hold one switch for an automatic marker: shape and
    // colours together.
    const TChartSeriesMarkerOptions& m = *options->MarkerOptions();
    const bool none = m.FMarkerType == TChartMarkerType::None;
    if (m.FAutomaticShape) {
      build.Leave(u"the colours of a marker of automatic shape");
    } else {
      bool noFill = false;
      std::optional<TUIColor> fill;
      if (!m.FAutomaticFillColors) fill = SolidColor(build, TShapeFill_Create(true, m.FFill), noFill);
      const IShapeLine border = m.FLineFormat ? m.FLineFormat->Get_Line() : nullptr;
      bool noBorder = !m.FAutomaticLineColors && (!border || !border->Get_HasLine());
      std::optional<TUIColor> line;
      if (!m.FAutomaticLineColors && !noBorder)
        line = SolidColor(build, TShapeFill_Create(true, border->GetLineFill(&build.Workbook.ChartDrawings())), noBorder);
      if (!none && m.FAutomaticFillColors && m.FAutomaticLineColors)
        build.Leave(u"the automatic colours of a marker of a shape it names");
      else if (!none && ((!fill && !noFill) || (!line && !noBorder)))
        build.Leave(u"the colours of a marker other than plain ones");
      const uint16_t flags = uint16_t((noFill ? 0x10 : 0) | (noBorder ? 0x20 : 0));
      const TUIColor back = fill.value_or(TUIColor::FromArgb(255, 255, 255));
      const TUIColor fore = line.value_or(TUIColor::FromArgb(0, 0, 0));
      const int32_t type =
          m.FMarkerType == TChartMarkerType::Image ? int32_t(TChartMarkerType::Square) : int32_t(m.FMarkerType);
      if (m.FMarkerType == TChartMarkerType::Image) build.Leave(u"a picture marker");
      TRecordFields marker;
      marker.Long(build.Rgb(fore)).Long(build.Rgb(back)).Word(uint16_t(type)).Word(flags);
      marker.Word(build.PaletteIndex(fore)).Word(build.PaletteIndex(back));
      marker.Long(uint32_t(std::clamp(m.FMarkerSize, 40, 1440)));
      insert(XlrChart::MARKERFORMAT, std::move(marker));
    }
  }
  if (labels) {
    TRecordFields attached;
    attached.Word(AttachedLabelFlags(*labels));
    insert(XlrChart::ATTACHEDLABEL, std::move(attached));
  }
}

// Gives each series of the records (by its place) the look its options
// set and the labels it shows: the whole series in its DATAFORMAT, each
// point set apart (by its look or its labels) in a DATAFORMAT of its own
// after it.
void SetSeriesLooks(TChartDef& records, const TRecordBuild& build, const std::vector<const TChartSeries*>& series,
                    const TLabelsByPlace& labels) {
  TChartRecordList* top = records.ChartCache ? records.ChartCache->Children() : nullptr;
  if (!top) return;
  const auto shownAt = [&](int32_t place, int32_t point) -> const TDataLabelOptions* {
    const auto shown = labels.find({place, point});
    const TDataLabelOptions* options = shown == labels.end() ? nullptr : shown->second->Get_LabelOptions();
    return options && !options->FDeleted ? options : nullptr;
  };
  int32_t place = 0;
  for (int32_t i = 0; i < top->Count() && place < int32_t(series.size()); ++i) {
    auto* record = dynamic_cast<TChartSeriesRecord*>(top->Item(i));
    if (!record || !record->Children()) continue;
    const TChartSeries& one = *series[size_t(place)];
    const int32_t thisPlace = place++;
    TChartRecordList& parts = *record->Children();
    int32_t at = -1;
    for (int32_t k = 0; k < parts.Count() && at < 0; ++k)
      if (auto* format = dynamic_cast<TChartDataFormatRecord*>(parts.Item(k)); format && format->Children()) at = k;
    if (at < 0) continue;
    const auto* whole = static_cast<TChartDataFormatRecord*>(parts.Item(at));
    AddLook(*whole->Children(), build, one.Get_Options().Item(-1), shownAt(thisPlace, -1));
    // The points set apart, with their looks and labels.
    std::map<int32_t, std::pair<const TChartSeriesOptions*, const TDataLabelOptions*>> points;
    for (const auto& [point, options] : one.Get_Options())
      if (point >= 0 && options && (SetsLines(*options) || SetsMarker(*options))) points[point].first = options.get();
    for (const auto& [where, label] : labels)
      if (where.first == thisPlace && where.second >= 0)
        if (const TDataLabelOptions* options = shownAt(thisPlace, where.second)) points[where.second].second = options;
    for (const auto& [point, look] : points) {
      TRecordFields fields;
      fields.Word(uint16_t(std::min(point, 31999))).Word(uint16_t(whole->Get_SeriesIndex()));
      fields.Word(uint16_t(whole->Get_SeriesNumber())).Word(0);
      std::unique_ptr<TBaseRecord> format = MakeRecord(XlrChart::DATAFORMAT, std::move(fields));
      auto* chartRecord = static_cast<TChartBaseRecord*>(format.get());
      chartRecord->CreateChildren(std::make_unique<TChartRecordList>(records.Get_Cache()));
      chartRecord->Children()->Add(MakeRecord(XlrChart::BEGIN));
      chartRecord->Children()->Add(MakeRecord(XlrChart::END));
      AddLook(*chartRecord->Children(), build, look.first, look.second);
      parts.Insert(++at, std::move(format));
    }
  }
}

// The SERIES records of a chart's top level, in file order.
std::vector<TChartSeriesRecord*> SeriesRecords(TChartDef& records) {
  std::vector<TChartSeriesRecord*> result;
  TChartRecordList* top = records.ChartCache ? records.ChartCache->Children() : nullptr;
  for (int32_t i = 0; top && i < top->Count(); ++i)
    if (auto* series = dynamic_cast<TChartSeriesRecord*>(top->Item(i))) result.push_back(series);
  return result;
}

// One pseudo-series: a SERIES of its own, counted as its parent's data,
// with the links given (empty literal links where none is given), a
// DATAFORMAT numbering it after every series before it, the line that
// draws it, the SERPARENT naming its series from 1 and the record saying
// what it draws. It goes after the last series.
void AddPseudoSeries(TChartDef& records, const TRecordBuild& build, const TChartSeriesRecord& parent,
                     int32_t parentPlace, std::unique_ptr<TChartAIRecord> title,
                     std::unique_ptr<TChartAIRecord> values, const IChartLineOptions& line, uint16_t kind,
                     TRecordFields what) {
  TChartCache* cache = records.Get_Cache();
  TRecordFields counts;
  for (int32_t pos = 0; pos < 12; pos += 2) counts.Word(parent.DataSize() >= pos + 2 ? parent.FieldWord(pos) : 0);
  std::unique_ptr<TBaseRecord> made = MakeRecord(XlrChart::SERIES, std::move(counts));
  auto* series = static_cast<TChartSeriesRecord*>(made.get());
  series->CreateChildren(std::make_unique<TChartRecordList>(cache));
  TChartRecordList& parts = *series->Children();
  parts.Add(MakeRecord(XlrChart::BEGIN));
  for (int32_t link = 0; link < 4; ++link) {
    if (link == 0 && title) {
      parts.Add(std::move(title));
      continue;
    }
    if (link == 1 && values) {
      parts.Add(std::move(values));
      continue;
    }
    TRecordFields empty;
    empty.Byte(uint8_t(link)).Byte(1).Word(0).Word(0).Word(0);  // a literal link without text
    parts.Add(MakeRecord(XlrChart::AI, std::move(empty)));
  }
  const uint16_t place = uint16_t(SeriesRecords(records).size());
  TRecordFields formatFields;
  formatFields.Word(0xFFFF).Word(place).Word(place).Word(0);
  std::unique_ptr<TBaseRecord> format = MakeRecord(XlrChart::DATAFORMAT, std::move(formatFields));
  auto* formatRecord = static_cast<TChartBaseRecord*>(format.get());
  formatRecord->CreateChildren(std::make_unique<TChartRecordList>(cache));
  TRecordFields lineFields;
  const IShapeLine shape = line ? line->Get_Line() : nullptr;
  const IChartSeriesLineOptions lineOptions = TChartSeriesLineOptions_Create(shape, !shape);
  AddLineFormat(lineFields, build, lineOptions.get());
  formatRecord->Children()->Add(MakeRecord(XlrChart::BEGIN));
  formatRecord->Children()->Add(MakeRecord(XlrChart::LINEFORMAT, std::move(lineFields)));
  formatRecord->Children()->Add(MakeRecord(XlrChart::END));
  parts.Add(std::move(format));
  TRecordFields parentField;
  parentField.Word(uint16_t(parentPlace + 1));
  parts.Add(MakeRecord(XlrChart::SERPARENT, std::move(parentField)));
  parts.Add(MakeRecord(kind, std::move(what)));
  parts.Add(MakeRecord(XlrChart::END));
  records.AddSeries(std::unique_ptr<TChartSeriesRecord>(static_cast<TChartSeriesRecord*>(made.release())));
}

// SERAUXTREND of a trendline: its kind with the order or period, the
// intercept (NaN when computed), whether the equation and R squared show,
// and how far it runs forward and backward.
TRecordFields TrendFields(const TChartTrendline& trendline) {
  // The order is read for polynomials and the period for moving averages;
  // the other kinds state 1, as a linear line does.
  uint8_t kind = 0;
  int32_t order = 1;
  switch (trendline.Get_TrendlineType()) {
    case TChartTrendlineType::Linear: break;
    case TChartTrendlineType::Polynomial: order = std::clamp(trendline.Get_Order(), 2, 6); break;
    case TChartTrendlineType::Exponential: kind = 1; break;
    case TChartTrendlineType::Logarithmic: kind = 2; break;
    case TChartTrendlineType::Power: kind = 3; break;
    case TChartTrendlineType::MovingAverage:
      kind = 4;
      order = int32_t(std::clamp<int64_t>(trendline.Get_Period(), 2, 255));
      break;
  }
  TRecordFields fields;
  fields.Byte(kind).Byte(uint8_t(order));
  const NullableRealNumber intercept = trendline.Get_Intercept();
  if (intercept.HasValue() && std::isfinite(intercept.Value())) fields.Double(intercept.Value());
  else fields.Long(0xFFFFFFFF).Long(0xFFFFFFFF);
  fields.Byte(trendline.Get_DisplayEquation() ? 1 : 0).Byte(trendline.Get_DisplayRSquared() ? 1 : 0);
  const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
  fields.Double(finite(trendline.Get_Forward())).Double(finite(trendline.Get_Backward()));
  return fields;
}

// Gives each series of the records (by its place) the pseudo-series that
// draw its trendlines and error bars: a trendline each, and error bars one
// per direction and side (bars on both sides are two). Error bars of
// custom amounts take their references; amounts given as numbers alone
// are named in leftOut, as is a trendline's label set apart from its flags.
void AddTrendlinesAndErrorBars(IChartCopyWorkbook& workbook, TChartDef& records, const TRecordBuild& build,
                               const std::vector<const TChartSeries*>& series,
                               const std::vector<std::vector<IChartTrendline>>& trendlines) {
  const std::vector<TChartSeriesRecord*> parents = SeriesRecords(records);
  bool added = false;
  for (size_t place = 0; place < series.size() && place < parents.size(); ++place) {
    const TChartSeriesRecord& parent = *parents[place];
    if (place < trendlines.size())
      for (const IChartTrendline& trendline : trendlines[place]) {
        if (!trendline) continue;
        std::unique_ptr<TChartAIRecord> title;
        const UString& name = trendline->Get_Name();
        if (!name.empty() && name.front() != u'=' && name.size() < 256)
          title = TChartAIRecord::CreateFromData(&workbook.ChartDrawings(), 0, name, records.Get_Cache(), 0, true);
        else if (!name.empty())
          build.Leave(u"the name of a trendline");
        // The records place the label of the equation and give it the
        // general number format.
        const TChartTrendlineLabel label = trendline->Get_LineLabel();
        const TChartRelativeRectangle& at = label.FLayout;
        if (!label.IsNull() && (at.FX1 != 0 || at.FY1 != 0 || at.FX2 != 0 || at.FY2 != 0))
          build.Leave(u"the position of a trendline's label");
        if (!label.IsNull() && !label.FFormatCode.empty() && label.FFormatCode != u"General")
          build.Leave(u"the number format of a trendline's label");
        AddPseudoSeries(records, build, parent, int32_t(place), std::move(title), nullptr,
                        trendline->Get_LineOptions(), XlrChart::SERAUXTREND, TrendFields(*trendline));
        added = true;
      }
    for (const TChartErrorBars* bars : {series[place]->Get_VerticalErrorBars(), series[place]->Get_HorizontalErrorBars()}) {
      if (!bars || bars->FBarType == TChartErrorBarBarType::None || bars->FErrorType == TChartErrorBarErrorType::None)
        continue;
      const bool horizontal = bars->FDirection == TChartErrorBarDirection::Horizontal;
      for (const bool plus : {true, false}) {
        if (bars->FBarType == (plus ? TChartErrorBarBarType::Minus : TChartErrorBarBarType::Plus)) continue;
        std::unique_ptr<TChartAIRecord> values;
        size_t count = 0;
        if (bars->FErrorType == TChartErrorBarErrorType::Custom) {
          UString definition = plus ? bars->FCustomDefPlus : bars->FCustomDefMinus;
          count = (plus ? bars->FCustomValuesPlus : bars->FCustomValuesMinus).size();
          if (!definition.empty() && definition.front() != u'=') definition = u"=" + definition;
          if (definition.empty() && count > 0) build.Leave(u"error bars of amounts given as numbers");
          if (!definition.empty())
            try {
              values = TChartAIRecord::CreateFromData(&workbook.ChartDrawings(), 1, definition, records.Get_Cache(), 0, true);
            } catch (const Exception&) {
              build.Leave(u"the amounts of error bars");
            }
        }
        // The side: 1 and 2 above and below in x, 3 and 4 in y.
        const uint8_t side = uint8_t((horizontal ? 1 : 3) + (plus ? 0 : 1));
        TRecordFields fields;
        fields.Byte(side).Byte(uint8_t(bars->FErrorType)).Byte(bars->FIsTShaped ? 1 : 0).Byte(1);
        fields.Double(std::isfinite(bars->FNumValue) ? bars->FNumValue : 0.0);
        // The count of custom amounts; other kinds state one.
        const bool custom = bars->FErrorType == TChartErrorBarErrorType::Custom;
        fields.Word(uint16_t(custom ? std::min<size_t>(count, 0xFFFF) : 1));
        AddPseudoSeries(records, build, parent, int32_t(place), nullptr, std::move(values), bars->FLineOptions,
                        XlrChart::SERAUXERRBAR, std::move(fields));
        added = true;
      }
    }
  }
  // The chart's series list counts the series it shows; the pseudo-series
  // hang at them.
  if (added) records.Get_Cache()->GroupPseudoSeries();
}

// The series' (and their points') shape properties that a chart keeps as
// the XML it read, read as fills and lines for the time the records are
// built, so that the records take the colours and lines the file gave; the
// kept XML is put back when this goes. XML the reader cannot read stays
// kept (and is traced as left behind).
class TKeptSeriesLooksRead {
 public:
  TKeptSeriesLooksRead(IChartCopyWorkbook& workbook, TXlsxChartSpace* space) {
    const TXlsxChartPlotArea* plotArea = space && space->Chart ? space->Chart->PlotArea.get() : nullptr;
    if (!plotArea) return;
    for (const auto& group : plotArea->Charts) {
      ReadGroupLines(workbook, *group);
      for (int32_t i = 0; i < group->SeriesCount(); ++i) {
        TXlsxChartSerBase* series = group->Series(i);
        if (!series) continue;
        Read(workbook, series->SpPr);
        if (auto* line = dynamic_cast<TXlsxChartLineSer*>(series)) ReadMarker(workbook, line->Marker.get());
        if (auto* scatter = dynamic_cast<TXlsxChartScatterSer*>(series)) ReadMarker(workbook, scatter->Marker.get());
        if (auto* extras = dynamic_cast<TXlsxChartSerBaseWithAxisAndErrBars*>(series)) {
          if (extras->Trendline) Read(workbook, extras->Trendline->SpPr);
          for (const auto& bars : extras->ErrBars)
            if (bars) Read(workbook, bars->SpPr);
        }
        auto* withPoints = dynamic_cast<TXlsxChartSerBaseWithAxis*>(series);
        if (withPoints && withPoints->DPts)
          for (const auto& point : withPoints->DPts->Points) {
            Read(workbook, point->SpPr);
            ReadMarker(workbook, point->Marker.get());
          }
      }
    }
  }
  // Whether some properties could not be read and stay as the XML kept.
  bool LeftKept() const { return FLeftKept; }
  ~TKeptSeriesLooksRead() {
    for (auto& [slot, kept] : FKept) *slot = std::move(kept);
  }
  TKeptSeriesLooksRead(const TKeptSeriesLooksRead&) = delete;
  TKeptSeriesLooksRead& operator=(const TKeptSeriesLooksRead&) = delete;

 private:
  void Read(IChartCopyWorkbook& workbook, IObjectProperties& slot) {
    const auto* kept = dynamic_cast<const TXlsxChartKeptSpPr*>(slot.get());
    if (!kept || kept->Element.Xml.empty()) return;
    IObjectProperties read = XlsxChartKeptXml::ReadKeptAsModel(*kept, &workbook.ChartDrawings());
    if (!read) {
      FLeftKept = true;
      return;
    }
    FKept.emplace_back(&slot, std::move(slot));
    slot = std::move(read);
  }
  void ReadMarker(IChartCopyWorkbook& workbook, TXlsxChartMarker* marker) {
    if (marker) Read(workbook, marker->SpPr);
  }
  void ReadUpDownBars(IChartCopyWorkbook& workbook, TXlsxChartUpDownBars* bars) {
    if (!bars) return;
    Read(workbook, bars->UpBars);
    Read(workbook, bars->DownBars);
  }
  // The lines and bars a group draws between its series.
  void ReadGroupLines(IChartCopyWorkbook& workbook, TXlsxChartDefinition& group) {
    if (auto* line = dynamic_cast<TXlsxLineChart*>(&group)) {
      Read(workbook, line->DropLines);
      Read(workbook, line->HiLowLines);
      ReadUpDownBars(workbook, line->UpDownBars.get());
    } else if (auto* stock = dynamic_cast<TXlsxStockChart*>(&group)) {
      Read(workbook, stock->DropLines);
      Read(workbook, stock->HiLowLines);
      ReadUpDownBars(workbook, stock->UpDownBars.get());
    } else if (auto* area = dynamic_cast<TXlsxAreaChart*>(&group)) {
      Read(workbook, area->DropLines);
    }
  }

  std::vector<std::pair<IObjectProperties*, IObjectProperties>> FKept;
  bool FLeftKept = false;
};

// Whether run properties set a font of their own: a face, size, weight,
// slant, underline, strike-through or colour (a language alone sets none).
bool SetsFont(const TDrawingTextProperties& p) {
  const TDrawingTextAttributes& a = p.Attributes;
  return p.Fill || !p.Latin.IsNull() || !p.EastAsian.IsNull() || !p.ComplexScript.IsNull() || !p.Underline.IsNull() ||
         a.Size.HasValue() || a.Bold.HasValue() || a.Italic.HasValue() || a.Underline.HasValue() ||
         a.Strike.HasValue() || a.Capitalization.HasValue();
}

// Whether paragraph XML kept as read sets a font in the run properties it
// holds (rPr, defRPr): a size, weight, slant, underline, strike-through
// or capitals among their attributes, or a child (a fill, a face).
bool XmlSetsFont(std::u16string_view xml) {
  static constexpr std::u16string_view fontAttributes[] = {u"sz", u"b", u"i", u"u", u"strike", u"cap"};
  const auto isSpace = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  for (size_t at = xml.find(u'<'); at != std::u16string_view::npos; at = xml.find(u'<', at)) {
    ++at;
    size_t end = at;
    while (end < xml.size() && !isSpace(xml[end]) && xml[end] != u'>' && xml[end] != u'/') ++end;
    std::u16string_view name = xml.substr(at, end - at);
    if (const size_t colon = name.find(u':'); colon != std::u16string_view::npos) name = name.substr(colon + 1);
    if (name != u"rPr" && name != u"defRPr") continue;
    const size_t close = xml.find(u'>', end);
    if (close == std::u16string_view::npos) return false;
    // The attributes, each a name, "=" and a quoted value.
    for (size_t pos = end; pos < close;) {
      while (pos < close && (isSpace(xml[pos]) || xml[pos] == u'/')) ++pos;
      const size_t nameEnd = xml.find(u'=', pos);
      if (nameEnd == std::u16string_view::npos || nameEnd >= close) break;
      std::u16string_view attribute = xml.substr(pos, nameEnd - pos);
      while (!attribute.empty() && isSpace(attribute.back())) attribute.remove_suffix(1);
      if (std::find(std::begin(fontAttributes), std::end(fontAttributes), attribute) != std::end(fontAttributes))
        return true;
      const size_t open = xml.find_first_of(u"\"'", nameEnd);
      const size_t shut = open == std::u16string_view::npos ? open : xml.find(xml[open], open + 1);
      if (shut == std::u16string_view::npos) return false;
      pos = shut + 1;
    }
    // An element with content: a child other than an extension list.
    if (xml[close - 1] != u'/') {
      const size_t child = xml.find(u'<', close);
      if (child != std::u16string_view::npos && child + 1 < xml.size() && xml[child + 1] != u'/' &&
          xml.substr(child, 12).find(u"extLst") == std::u16string_view::npos)
        return true;
    }
    at = close;
  }
  return false;
}

// Whether a text body sets a font for its paragraphs or runs, in kept XML
// or in the text model.
bool SetsFont(const TTxPr& text) {
  if (XmlSetsFont(text.LstStyle)) return true;
  for (const TDrawingTextParagraph& paragraph : text.TextExt.Get_Paragraphs()) {
    if (XmlSetsFont(paragraph.Get_UnknownXml())) return true;
    const TDrawingParagraphProperties& properties = paragraph.Get_Properties();
    if (properties.HasDefaultTextRunProperties && SetsFont(properties.DefaultTextRunProperties)) return true;
    for (const TDrawingTextRun& run : paragraph.Get_Runs())
      if (SetsFont(run.TextProperties)) return true;
  }
  return false;
}

// The value of an attribute of the element starting at `at` in XML kept as
// read (up to the element's closing ">"), or none.
std::optional<std::u16string_view> XmlAttribute(std::u16string_view xml, size_t at, std::u16string_view name) {
  const size_t close = xml.find(u'>', at);
  const std::u16string_view element = xml.substr(at, close == std::u16string_view::npos ? xml.size() - at : close - at);
  for (size_t pos = element.find(name); pos != std::u16string_view::npos; pos = element.find(name, pos + 1)) {
    const bool starts = pos > 0 && (element[pos - 1] == u' ' || element[pos - 1] == u'\t' || element[pos - 1] == u'\n' ||
                                    element[pos - 1] == u'\r');
    const size_t eq = pos + name.size();
    if (!starts || eq + 1 >= element.size() || element[eq] != u'=' || (element[eq + 1] != u'"' && element[eq + 1] != u'\''))
      continue;
    const size_t end = element.find(element[eq + 1], eq + 2);
    if (end == std::u16string_view::npos) return std::nullopt;
    return element.substr(eq + 2, end - eq - 2);
  }
  return std::nullopt;
}

bool XmlTrue(std::u16string_view value) { return value == u"1" || value == u"true"; }

// The run properties (rPr, defRPr) in XML kept as read applied to a font:
// size, weight, slant, underline, strike-through, face (not a theme's) and
// plain colour. Says whether any was stated.
bool ApplyXmlFont(std::u16string_view xml, TZozFont& font) {
  bool stated = false;
  for (size_t at = xml.find(u'<'); at != std::u16string_view::npos; at = xml.find(u'<', at + 1)) {
    size_t end = at + 1;
    while (end < xml.size() && xml[end] != u' ' && xml[end] != u'>' && xml[end] != u'/' && xml[end] != u'\n' &&
           xml[end] != u'\t' && xml[end] != u'\r')
      ++end;
    std::u16string_view name = xml.substr(at + 1, end - at - 1);
    if (const size_t colon = name.find(u':'); colon != std::u16string_view::npos) name = name.substr(colon + 1);
    if (name != u"rPr" && name != u"defRPr") continue;
    if (const auto size = XmlAttribute(xml, at, u"sz")) {
      int32_t hundredths = 0;
      for (char16_t c : *size) hundredths = c >= u'0' && c <= u'9' ? std::min(hundredths * 10 + (c - u'0'), 400000) : hundredths;
      if (hundredths >= 100) {
        font.FSize20 = hundredths / 5;
        stated = true;
      }
    }
    const auto style = [&](std::u16string_view attribute, TZozFontStyles member) {
      if (const auto value = XmlAttribute(xml, at, attribute)) {
        if (XmlTrue(*value)) font.FStyle.Include(member);
        else font.FStyle.Exclude(member);
        stated = true;
      }
    };
    style(u"b", TZozFontStyles::Bold);
    style(u"i", TZozFontStyles::Italic);
    if (const auto underline = XmlAttribute(xml, at, u"u")) {
      font.FUnderline = *underline == u"none" ? TZozUnderline::None
                        : *underline == u"dbl" ? TZozUnderline::Double
                                                : TZozUnderline::Single;
      stated = true;
    }
    if (const auto strike = XmlAttribute(xml, at, u"strike")) {
      if (*strike == u"noStrike") font.FStyle.Exclude(TZozFontStyles::StrikeOut);
      else font.FStyle.Include(TZozFontStyles::StrikeOut);
      stated = true;
    }
    // The element's children, to its end: a plain colour and a face.
    const size_t close = xml.find(u'>', at);
    if (close == std::u16string_view::npos || xml[close - 1] == u'/') continue;
    const size_t shut = xml.find(name, close);
    const std::u16string_view children = xml.substr(close, shut == std::u16string_view::npos ? xml.size() - close : shut - close);
    if (const size_t fill = children.find(u"solidFill"); fill != std::u16string_view::npos)
      if (const size_t rgb = children.find(u"srgbClr", fill); rgb != std::u16string_view::npos)
        if (const auto value = XmlAttribute(children, children.rfind(u'<', rgb), u"val"); value && value->size() == 6) {
          uint32_t argb = 0xFF000000;
          bool hex = true;
          for (char16_t c : *value) {
            const int digit = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10 : c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
            if (digit < 0) hex = false;
            argb = (argb << 4 | uint32_t(std::max(digit, 0))) | 0xFF000000;
          }
          if (hex) {
            font.FColor = TExcelColor::FromArgb(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), 0);
            stated = true;
          }
        }
    if (const size_t latin = children.find(u"latin"); latin != std::u16string_view::npos)
      if (const auto face = XmlAttribute(children, children.rfind(u'<', latin), u"typeface");
          face && !face->empty() && face->front() != u'+') {
        font.FName = UString(*face);
        stated = true;
      }
  }
  return stated;
}

// Run properties of the text model applied to a font, as ApplyXmlFont does.
bool ApplyRunFont(IChartCopyWorkbook& workbook, const TDrawingTextProperties& p, TZozFont& font) {
  bool stated = false;
  const TDrawingTextAttributes& a = p.Attributes;
  if (a.Size.HasValue() && a.Size.Value() >= 100) {
    font.FSize20 = std::min(a.Size.Value(), 400000) / 5;
    stated = true;
  }
  const auto style = [&](const NullableBoolean& value, TZozFontStyles member) {
    if (!value.HasValue()) return;
    if (value.Value()) font.FStyle.Include(member);
    else font.FStyle.Exclude(member);
    stated = true;
  };
  style(a.Bold, TZozFontStyles::Bold);
  style(a.Italic, TZozFontStyles::Italic);
  if (a.Underline.HasValue()) {
    font.FUnderline = a.Underline.Value() == TDrawingUnderlineStyle::None     ? TZozUnderline::None
                      : a.Underline.Value() == TDrawingUnderlineStyle::Double ? TZozUnderline::Double
                                                                              : TZozUnderline::Single;
    stated = true;
  }
  if (a.Strike.HasValue()) {
    if (a.Strike.Value() == TDrawingTextStrike::None) font.FStyle.Exclude(TZozFontStyles::StrikeOut);
    else font.FStyle.Include(TZozFontStyles::StrikeOut);
    stated = true;
  }
  if (const auto* solid = dynamic_cast<const TSolidFill*>(p.Fill.get())) {
    const TUIColor color = solid->Get_Color().ToColor(&workbook.ChartDrawings());
    font.FColor = TExcelColor::FromArgb(color.Get_R(), color.Get_G(), color.Get_B(), 0);
    stated = true;
  }
  if (!p.Latin.IsNull() && !p.Latin.Value().FTypeface.empty() && p.Latin.Value().FTypeface.front() != u'+') {
    font.FName = p.Latin.Value().FTypeface;
    stated = true;
  }
  return stated;
}

// The font a text body of a chart space states for its first run, over
// the given one: its list style, its first paragraph's run defaults and
// its first run, in the text model or in XML kept as read. Says whether it
// states any.
bool ApplyTextFont(IChartCopyWorkbook& workbook, const TTxPr& text, TZozFont& font) {
  bool stated = ApplyXmlFont(text.LstStyle, font);
  if (text.TextExt.IsNull() || text.TextExt.Get_ParagraphCount() == 0) return stated;
  const TDrawingTextParagraph& paragraph = text.TextExt.Paragraph(0);
  stated = ApplyXmlFont(paragraph.Get_UnknownXml(), font) || stated;
  const TDrawingParagraphProperties& properties = paragraph.Get_Properties();
  if (properties.HasDefaultTextRunProperties)
    stated = ApplyRunFont(workbook, properties.DefaultTextRunProperties, font) || stated;
  if (!paragraph.Get_Runs().empty()) stated = ApplyRunFont(workbook, paragraph.Get_Runs().front().TextProperties, font) || stated;
  return stated;
}

// The font a text states in its chart space (its text body, then the
// rich text it shows), over the one it has or the workbook's default, or
// none when it states none.
std::optional<TZozChartFont> StatedFont(IChartCopyWorkbook& workbook, const TZozChartFont& has, const TTxPr* body,
                                        const TTxPr* rich = nullptr) {
  TZozFont font = has.IsNull() ? workbook.ChartDefaultFont() : has.FFont;
  bool stated = body && ApplyTextFont(workbook, *body, font);
  stated = (rich && ApplyTextFont(workbook, *rich, font)) || stated;
  if (!stated) return std::nullopt;
  return TZozChartFont::Create(font);
}

// Gives a label (a title, an axis's title, data labels) the font its chart
// space states.
void GiveFont(IChartCopyWorkbook& workbook, TDataLabel& label, const TTxPr* body, const TTxPr* rich = nullptr) {
  const IChartTextOptions current = label.Get_TextOptions();
  const std::optional<TZozChartFont> font =
      StatedFont(workbook, current ? current->Get_Font() : TZozChartFont::Null(), body, rich);
  if (!font) return;
  const IChartTextOptions options = current ? current->Clone() : TChartTextOptions_Create();
  options->Set_Font(*font);
  label.Set_TextOptions(options);
}

// The rotation of a chart text as the records hold it (0 to 90 degrees
// counterclockwise, 91 to 180 clockwise by the amount above 90, 255 letters
// stacked), from the body properties of its text body in a chart space (a
// turn in degrees, clockwise for positive angles, and a kind of vertical
// writing); none where they state neither. Text written top to bottom
// turns a quarter clockwise (bottom to top: counterclockwise) on top of
// its turn. A turn that leaves the text upside down, and vertical writing
// the records do not know, are named in leftOut as of the text given;
// such a text stands as the records stand it where nothing is stated
// (the other vertical writings as their nearest: stacked letters, or a
// quarter turn clockwise).
std::optional<int32_t> RecordRotation(const TBodyPr& body, std::u16string_view what, std::vector<UString>& leftOut) {
  if (body.IsNull()) return std::nullopt;
  double degrees = body.Rotation.value_or(0.0);
  switch (body.VerticalType) {
    case TTextVerticalType::Horz:
      if (!body.Rotation) return std::nullopt;
      break;
    case TTextVerticalType::Vert: degrees += 90; break;
    case TTextVerticalType::Vert270: degrees -= 90; break;
    case TTextVerticalType::WordArtVert: return 255;
    case TTextVerticalType::WordArtVertRtl:
      leftOut.push_back(u"the vertical writing of " + UString(what));
      return 255;
    default:
      leftOut.push_back(u"the vertical writing of " + UString(what));
      degrees += 90;
      break;
  }
  if (!std::isfinite(degrees)) return std::nullopt;
  degrees = std::fmod(degrees, 360.0);
  if (degrees > 180) degrees -= 360;
  if (degrees <= -180) degrees += 360;
  const long whole = std::lround(degrees);
  if (whole < -90 || whole > 90) {
    leftOut.push_back(u"the rotation of " + UString(what) + u" beyond a quarter turn");
    return std::nullopt;
  }
  return int32_t(whole <= 0 ? -whole : 90 + whole);
}

// The element of kept XML that starts at `at` (its "<"), whole: up to its
// end tag, or itself when it is empty; the rest of the XML when it is not
// closed.
std::u16string_view XmlElementAt(std::u16string_view xml, size_t at, std::u16string_view name) {
  const size_t gt = xml.find(u'>', at);
  if (gt == std::u16string_view::npos) return xml.substr(at);
  if (xml[gt - 1] == u'/') return xml.substr(at, gt + 1 - at);
  const size_t close = xml.find(u"</" + UString(name) + u">", gt);
  return close == std::u16string_view::npos ? xml.substr(at) : xml.substr(at, close - at);
}

// The runs of a title's own text (a rich text body of a chart space) in
// the fonts it gives them over the font below its runs (the title's
// before its text body, then the body's list style and each paragraph's
// run defaults), one at the first character and one where the font
// changes, characters counted as the title's text counts them (lines a
// break apart); none where its text shows one font.
std::vector<TRTFRun> RichTitleRuns(const TTxPr& rich, const TZozFont& below) {
  TZozFont listed = below;
  ApplyXmlFont(rich.LstStyle, listed);
  std::vector<TRTFRun> runs;
  const auto from = [&](int32_t at, const TZozFont& font) {
    if (runs.empty() || !(runs.back().Font == font)) runs.push_back(TRTFRun::Create(at, font));
  };
  int32_t at = 0;
  for (int32_t p = 0; p < rich.TextExt.Get_ParagraphCount(); ++p) {
    if (p > 0) ++at;
    const std::u16string_view xml = rich.TextExt.Paragraph(p).Get_UnknownXml();
    TZozFont paragraphFont = listed, runFont = listed;
    for (size_t lt = xml.find(u'<'); lt != std::u16string_view::npos && lt + 1 < xml.size();
         lt = xml.find(u'<', lt + 1)) {
      if (xml[lt + 1] == u'/' || xml[lt + 1] == u'?' || xml[lt + 1] == u'!') continue;
      size_t end = lt + 1;
      while (end < xml.size() && xml[end] != u' ' && xml[end] != u'>' && xml[end] != u'/' && xml[end] != u'\t' &&
             xml[end] != u'\r' && xml[end] != u'\n')
        ++end;
      const std::u16string_view name = xml.substr(lt + 1, end - lt - 1);
      const size_t colon = name.find(u':');
      const std::u16string_view local = colon == std::u16string_view::npos ? name : name.substr(colon + 1);
      if (local == u"pPr") {
        ApplyXmlFont(XmlElementAt(xml, lt, name), paragraphFont);
        runFont = paragraphFont;
      } else if (local == u"r" || local == u"fld") {
        runFont = paragraphFont;
      } else if (local == u"rPr") {
        ApplyXmlFont(XmlElementAt(xml, lt, name), runFont);
      } else if (local == u"br") {
        ++at;
      } else if (local == u"t") {
        const std::u16string_view element = XmlElementAt(xml, lt, name);
        const size_t gt = element.find(u'>');
        if (gt == std::u16string_view::npos || element[gt - 1] == u'/') continue;
        const std::u16string_view escaped = element.substr(gt + 1);
        const std::optional<UString> text = KeptXml::Unescaped(escaped);
        const int32_t length = int32_t(text ? text->size() : escaped.size());
        if (length > 0) from(at, runFont);
        at += length;
        lt += element.size() - 1;
      }
    }
  }
  if (runs.size() < 2) return {};
  // ALRUNS holds three runs at least: two end in a third at the end of the
  // text, in the font of the second.
  if (runs.size() == 2) runs.push_back(TRTFRun::Create(at, runs.back().Font));
  return runs;
}

// Gives a label (a title, an axis's title, data labels) the rotation the
// records hold for the turn of its text body (or, for a title, of the rich
// text it shows, which holds where it states a turn), or, where they state
// none, the one given (none: as the chart object read it).
void GiveRotation(TDataLabel& label, const TTxPr* body, const TTxPr* rich, std::u16string_view what,
                  std::vector<UString>& leftOut, std::optional<int32_t> otherwise = std::nullopt) {
  const TBodyPr* stated = rich && rich->BodyPr.HasValue() ? &rich->BodyPr : body ? &body->BodyPr : nullptr;
  std::optional<int32_t> rotation = stated ? RecordRotation(*stated, what, leftOut) : std::nullopt;
  if (!rotation) rotation = otherwise;
  if (!rotation) return;
  const IChartTextOptions current = label.Get_TextOptions();
  const IChartTextOptions options = current ? current->Clone() : TChartTextOptions_Create();
  options->Set_Rotation(NullableInt32(*rotation));
  label.Set_TextOptions(options);
}

// Gives the texts of a chart's content the fonts and rotations its chart
// space states for them, what the records cannot hold of the rotations
// named in leftOut: the title (and the runs of its own text), the legend,
// each axis's labels and title (a title of a vertical axis turned a
// quarter counterclockwise where it states no turn), and the data labels
// of each series and of its single points.
void TakeTextLooks(IChartCopyWorkbook& workbook, const TXlsxChartSpace* space, TChartContent& content,
                   std::vector<UString>& leftOut) {
  const TXlsxChartChartRecord* chart = space ? space->Chart.get() : nullptr;
  if (!chart) return;
  const auto giveTitle = [&](const IDataLabel& label, const TXlsxChartTitle* title, std::u16string_view what,
                             std::optional<int32_t> otherwise) {
    if (!label || !title) return;
    const TTxPr* rich = title->Tx && !title->Tx->StrRef ? &title->Tx->Rich : nullptr;
    const IChartTextOptions before = label->Get_TextOptions();
    const TZozChartFont has = before ? before->Get_Font() : TZozChartFont::Null();
    GiveFont(workbook, *label, &title->TxPr, title->Tx ? &title->Tx->Rich : nullptr);
    GiveRotation(*label, &title->TxPr, title->Tx ? &title->Tx->Rich : nullptr, what, leftOut, otherwise);
    if (!rich) return;
    // The font below the runs: the one the title has, then its text body's.
    TZozFont below = has.IsNull() ? workbook.ChartDefaultFont() : has.FFont;
    ApplyTextFont(workbook, title->TxPr, below);
    std::vector<TRTFRun> runs = RichTitleRuns(*rich, below);
    if (runs.empty()) return;
    // The title's own font is that of its first run.
    const IChartTextOptions options =
        label->Get_TextOptions() ? label->Get_TextOptions()->Clone() : TChartTextOptions_Create();
    options->Set_Font(TZozChartFont::Create(runs.front().Font));
    label->Set_TextOptions(options);
    content.TitleRuns[label.get()] = std::move(runs);
  };
  giveTitle(content.Title, chart->Title.get(), u"the chart's title", std::nullopt);
  if (content.Legend && chart->Legend) {
    const IChartTextOptions current = content.Legend->Get_TextOptions();
    const std::optional<TZozChartFont> font =
        StatedFont(workbook, current ? current->Get_Font() : TZozChartFont::Null(), &chart->Legend->TxPr);
    const std::optional<int32_t> rotation = RecordRotation(chart->Legend->TxPr.BodyPr, u"the legend", leftOut);
    if (font || rotation) {
      const IChartTextOptions options = current ? current->Clone() : TChartTextOptions_Create();
      if (font) options->Set_Font(*font);
      options->Set_Rotation(rotation ? NullableInt32(*rotation) : NullableInt32());
      content.Legend->Set_TextOptions(options);
    }
  }
  const TXlsxChartPlotArea* plotArea = chart->PlotArea.get();
  if (!plotArea) return;
  const auto axisById = [&](int64_t id) -> const TXlsxChartAxis* {
    for (const auto& axis : plotArea->Axis)
      if (axis && axis->AxId == id) return axis.get();
    return nullptr;
  };
  ForEachPairedAxis(*plotArea, content.Axes, [&](TBaseAxis& axis, int64_t axisId) {
    const TXlsxChartAxis* source = axisById(axisId);
    if (!source) return false;
    if (const auto font = StatedFont(workbook, axis.FFont, &source->TxPr)) axis.FFont = *font;
    if (axis.FTickOptions) {
      const std::optional<int32_t> turn = RecordRotation(source->TxPr.BodyPr, u"an axis's labels", leftOut);
      axis.FTickOptions->Set_Rotation(turn ? NullableInt32(*turn) : NullableInt32());
    }
    const bool vertical = source->AxPos == TXlsxChartAxisPos::Left || source->AxPos == TXlsxChartAxisPos::Right;
    giveTitle(axis.FCaption, source->Title.get(), u"an axis's title", vertical ? 90 : 0);
    return true;
  });
  for (const IDataLabel& label : content.Labels) {
    if (!label || label->Get_LinkedTo() != TLinkOption::DataLabel) continue;
    int32_t groupIndex = 0;
    const auto* series =
        dynamic_cast<const TXlsxChartSerBaseWithAxis*>(plotArea->Series(label->Get_SeriesIndex(), groupIndex));
    const TXlsxChartDLbls* labels = series ? series->DLbls.get() : nullptr;
    if (!labels) continue;
    const TTxPr* body = &labels->Group.Shared.TxPr;
    if (label->Get_DataPointIndex() >= 0)
      for (const auto& point : labels->Labels)
        if (point && point->Idx == label->Get_DataPointIndex()) body = &point->Group.Shared.TxPr;
    GiveFont(workbook, *label, body);
    GiveRotation(*label, body, nullptr, u"data labels", leftOut);
  }
}

// What an xlsx chart sets that its .xls records are not given: the font
// of its texts as a whole and of the labels of a whole group, and a place
// set by hand that does not state what the records need (the left and top
// of a title or label; those and the size of the legend or plot area).
// Each is named only when the chart sets it.
void LeaveExtras(const TXlsxChartSpace* space, const TRecordBuild& build) {
  const TXlsxChartChartRecord* chart = space ? space->Chart.get() : nullptr;
  if (!chart) return;
  const auto manual = [](const std::unique_ptr<TXlsxChartLayout>& layout) {
    return layout ? layout->ManualLayout.get() : nullptr;
  };
  const auto lacksCorner = [&](const std::unique_ptr<TXlsxChartLayout>& layout) {
    const TXlsxChartManualLayout* m = manual(layout);
    return m && (!m->X.HasValue() || !m->Y.HasValue());
  };
  const auto lacksRectangle = [&](const std::unique_ptr<TXlsxChartLayout>& layout) {
    const TXlsxChartManualLayout* m = manual(layout);
    return m && (!m->X.HasValue() || !m->Y.HasValue() || !m->W.HasValue() || !m->H.HasValue());
  };
  if (chart->Title && lacksCorner(chart->Title->Layout)) build.Leave(u"the position of the title");
  if (SetsFont(space->TxPr)) build.Leave(u"the font of the chart's texts");
  if (chart->Legend && lacksRectangle(chart->Legend->Layout)) build.Leave(u"the position of the legend");
  const TXlsxChartPlotArea* plotArea = chart->PlotArea.get();
  if (!plotArea) return;
  if (lacksRectangle(plotArea->Layout)) build.Leave(u"the position of the plot area");
  for (const auto& axis : plotArea->Axis)
    if (axis && axis->Title && lacksCorner(axis->Title->Layout)) build.Leave(u"the position of an axis's title");
  for (const auto& group : plotArea->Charts) {
    if (group->DLbls && SetsFont(group->DLbls->Group.Shared.TxPr)) build.Leave(u"the font of a chart group's data labels");
    for (int32_t i = 0; i < group->SeriesCount(); ++i) {
      const auto* series = dynamic_cast<const TXlsxChartSerBaseWithAxis*>(group->Series(i));
      if (!series || !series->DLbls) continue;
      for (const auto& label : series->DLbls->Labels)
        if (label && !label->Delete && lacksCorner(label->Group.Layout)) build.Leave(u"the position of a data label");
    }
  }
}

// Marks the palette entry an indexed colour names (1 to 56).
void MarkIndexed(const TExcelColor& color, std::vector<bool>& used) {
  if (color.Get_ColorType() != TColorType::Indexed) return;
  const int32_t index = color.Get_Index();
  if (index >= 1 && size_t(index) < used.size()) used[size_t(index)] = true;
}

// Marks the entry a BIFF8 colour index (8 to 63) names.
void MarkBiff8Index(int32_t biff8Index, std::vector<bool>& used) {
  const int32_t index = biff8Index - 7;
  if (index >= 1 && size_t(index) < used.size()) used[size_t(index)] = true;
}

// Marks the entries the line, area and marker records of a chart held as
// records name, through every block of it.
void MarkChartRecordColors(const TChartRecordList* records, std::vector<bool>& used) {
  if (!records) return;
  for (int32_t i = 0; i < records->Count(); ++i) {
    const auto* record = dynamic_cast<const TChartBaseRecord*>(records->Item(i));
    if (!record) continue;
    // LINEFORMAT names its colour at 10; AREAFORMAT and MARKERFORMAT their
    // fore and back colours at 12 and 14. A record too short names none.
    std::vector<int32_t> at;
    if (record->GetId() == XlrChart::LINEFORMAT) at = {10};
    if (record->GetId() == XlrChart::AREAFORMAT || record->GetId() == XlrChart::MARKERFORMAT) at = {12, 14};
    for (int32_t pos : at)
      if (pos + 2 <= record->DataSize()) MarkBiff8Index(record->FieldWord(pos), used);
    MarkChartRecordColors(record->Children(), used);
  }
}

// Marks the entries the colour properties of a drawing object name: a
// colour whose flags byte says "palette entry" names one by its BIFF8
// index in the low word.
void MarkShapeColors(const TEscherOPTRecord& opt, std::vector<bool>& used) {
  // fill, fill back, line, line back, shadow and shadow highlight colours
  static constexpr int32_t kColors[] = {0x0181, 0x0183, 0x01C0, 0x01C2, 0x0201, 0x0202};
  for (int32_t id : kColors) {
    if (!opt.HasProperty(id)) continue;
    const uint32_t value = opt.GetUInt(id, 0);
    const uint32_t flags = value >> 24;
    if (flags != 0xFF && (flags & 0x01) == 0 && (flags & 0x08) != 0) MarkBiff8Index(int32_t(value & 0xFFFF), used);
  }
}

// Marks the entries the data bars and colour scales of a sheet's
// conditional formats name.
void MarkConditionalFormatColors(const TConditionalFormatDXFList* formats, std::vector<bool>& used) {
  if (!formats) return;
  for (int32_t i = 0; i < formats->Count(); ++i)
    for (const auto& rule : formats->Item(i).Rules()) {
      if (!rule) continue;
      if (const TConditionalFormatDefDataBarDXF* bar = rule->DataBarFormat.get())
        for (const TExcelColor* color : {&bar->Colors.FillColor, &bar->Colors.BorderColor,
                                         &bar->Colors.NegativeFillColor, &bar->Colors.NegativeBorderColor,
                                         &bar->Colors.AxisColor})
          MarkIndexed(*color, used);
      if (const TConditionalFormatDefColorScaleDXF* scale = rule->ColorScaleFormat.get())
        for (int32_t c = 0; c < scale->ValuesAndColors.Colors.Count(); ++c)
          MarkIndexed(scale->ValuesAndColors.Colors.Get_Item(c), used);
    }
}

// Marks the palette entries that the workbook names by their index outside
// the cell formats, which the charts' colours must leave as they are: the
// colours of the font records (cells, styles, charts, notes), of the
// differential formats, data bars and colour scales of conditional
// formats, of sheet tabs, of drawing objects, of the lines, areas and
// markers of charts held as records, and the gridlines of the charts
// built for the save.
void MarkEntriesNamedDirectly(TWorkbook& book, std::vector<bool>& used) {
  MarkBiff8Index(kGridlineColorIndex, used);
  const TWorkbookGlobals& globals = book.Globals();
  if (globals.Fonts)
    for (int32_t i = 0; i < globals.Fonts->Count(); ++i)
      if (const TFontRecord* font = globals.Fonts->Item(i)) MarkIndexed(font->Color(), used);
  if (globals.DXF)
    for (int32_t i = 0; i < globals.DXF->Count(); ++i)
      if (const TDXFRecord* dxf = globals.DXF->Item(i)) {
        MarkIndexed(dxf->Font.FColor, used);
        MarkIndexed(dxf->Fill.FgColor, used);
        MarkIndexed(dxf->Fill.BgColor, used);
        for (const TZozOneBorder* border : {&dxf->Borders.Left, &dxf->Borders.Right, &dxf->Borders.Top,
                                            &dxf->Borders.Bottom, &dxf->Borders.Diagonal})
          MarkIndexed(border->FColor, used);
        // The entries an .xls rule was read with beside its full colours.
        for (size_t slot = 0; slot < dxf->EntriesRead.size(); ++slot) {
          const auto one = TDXFRecord::TColorSlot(slot);
          MarkBiff8Index(dxf->EntryReadFor(one, dxf->ColorIn(one)), used);
        }
      }
  for (int32_t s = 0; s < book.Sheets().Count(); ++s) {
    TSheet& sheet = book.Sheets().Item(s);
    MarkIndexed(sheet.GetSheetTabColor(), used);
    MarkConditionalFormatColors(sheet.XlsxConditionalFormats.get(), used);
    const auto markChart = [&](const TZozChart* chart) {
      if (HoldsRecordsOnly(chart) && chart->Chart->ChartCache)
        MarkChartRecordColors(chart->Chart->ChartCache->Children(), used);
    };
    markChart(dynamic_cast<const TZozChart*>(&sheet));
    TDrawing* drawing = sheet.Notes ? sheet.Notes->Drawing.get() : nullptr;
    if (!drawing || !drawing->HasTree()) continue;
    // Only worksheets show embedded charts; every sheet's objects name
    // their colours.
    const bool worksheet = sheet.SheetType() == TSheetType::Worksheet;
    ForEachDrawingShape(*drawing, [&](TEscherOPTRecord& opt) {
      MarkShapeColors(opt, used);
      ZUzObj* obj = worksheet ? opt.GetObj() : nullptr;
      markChart(obj ? dynamic_cast<const TZozChart*>(obj->Chart()) : nullptr);
    });
  }
}

// A workbook read from an .xls whose formats hold finer colours (given by
// extended formats) beside palette entries of other colours keeps its
// palette as it is: the copy writes those entries back, as readers of the
// original drew them. Entries that hold the very colours their formats
// give (the empty workbooks new ones start from) leave the palette free
// for the colours a workbook adds.
bool HoldsColoursReadWithPaletteEntries(const TWorkbookGlobals& globals, const TStyleWorkbook& styles) {
  const auto kept = [&](const TColorIndexCache& cache, const TExcelColor& color) {
    return !color.IsAutomatic() && color.Get_ColorType() != TColorType::Indexed && cache.ColorIsValid(styles, color) &&
           (color.ToColor(&styles).ToArgb() & 0xFFFFFF) != (cache.LastColorInPalette & 0xFFFFFF);
  };
  if (globals.Fonts)
    for (int32_t i = 0; i < globals.Fonts->Count(); ++i)
      if (const TFontRecord* font = globals.Fonts->Item(i); font && kept(font->ColorCache, font->Color())) return true;
  for (const TXFRecordList* list : {globals.CellXF.get(), globals.StyleXF.get()}) {
    if (!list || !globals.Patterns) continue;
    for (int32_t i = 0; i < list->Count(); ++i) {
      const TXFRecord* xf = list->Item(i);
      if (!xf || xf->FFillPattern < 0 || xf->FFillPattern >= globals.Patterns->Count()) continue;
      const TZozFillPattern& fill = globals.Patterns->ItemRef(xf->FFillPattern);
      if (kept(xf->FgColor, fill.FgColor) || kept(xf->BgColor, fill.BgColor)) return true;
    }
  }
  return false;
}

// The colours of the cells' fonts, fills and borders and of the
// conditional formats' fonts, fills and borders that the palette lacks
// (given by their value or by the theme) get entries no format uses while
// any is free, as the charts' colours do: readers that know no extended
// format draw a cell from the palette alone, and LibreOffice draws a
// conditional format's colours from it. The colours the most formats name
// go first, and among those the ones farthest from every entry; the rest
// are drawn in the nearest entry of the palette so made, and the trace says
// how many and how far off the farthest is.
void GiveCellColorsEntries(IChartCopyWorkbook& workbook, std::vector<bool>& used, const UString& fileName) {
  const TWorkbookGlobals& globals = workbook.ChartWorkbook().Globals();
  const TStyleWorkbook* styles = &workbook.ChartDrawings();
  if (HoldsColoursReadWithPaletteEntries(globals, *styles)) return;
  // Each colour once, with how many formats name it, in the order met.
  // Shown: a cell format, the font of one or a conditional format names it
  // (not only a style).
  struct TWanted {
    TUIColor Color;
    int32_t Uses = 0;
    size_t Order = 0;
    double Distance = 0;
    bool Shown = false;
    int32_t Entry = 0;
  };
  std::map<int32_t, TWanted> wanted;
  const auto want = [&](const TExcelColor& color, bool shown) {
    if (color.Get_ColorType() != TColorType::RGB && color.Get_ColorType() != TColorType::Theme) return;
    const TUIColor value = color.ToColor(styles);
    TWanted& one = wanted[value.ToArgb()];
    one.Shown = one.Shown || shown;
    if (one.Uses++ == 0) {
      one.Color = value;
      one.Order = wanted.size();
    }
  };
  std::set<const TFontRecord*> cellFonts;
  if (globals.CellXF)
    for (int32_t i = 0; i < globals.CellXF->Count(); ++i)
      if (const TXFRecord* xf = globals.CellXF->Item(i); xf && globals.Fonts && globals.Fonts->Count() > 0)
        cellFonts.insert(globals.Fonts->Item(xf->GetActualFontIndex(*globals.Fonts)));
  if (globals.Fonts)
    for (int32_t i = 0; i < globals.Fonts->Count(); ++i)
      if (const TFontRecord* font = globals.Fonts->Item(i)) want(font->Color(), cellFonts.count(font) > 0);
  for (const TXFRecordList* list : {globals.CellXF.get(), globals.StyleXF.get()}) {
    if (!list) continue;
    const bool shown = list == globals.CellXF.get();
    for (int32_t i = 0; i < list->Count(); ++i) {
      const TXFRecord* xf = list->Item(i);
      if (!xf) continue;
      if (globals.Patterns && xf->FFillPattern >= 0 && xf->FFillPattern < globals.Patterns->Count()) {
        const TZozFillPattern& fill = globals.Patterns->ItemRef(xf->FFillPattern);
        if (fill.Pattern == TZozPatternStyle::Gradient) {
          if (fill.FGradient && !fill.FGradient->Get_Stops().empty())
            want(fill.FGradient->Get_Stops()[0].Get_Color(), shown);
        } else if (fill.Pattern != TZozPatternStyle::None && fill.Pattern != TZozPatternStyle::Automatic) {
          want(fill.FgColor, shown);
          want(fill.BgColor, shown);
        }
      }
      if (globals.Borders && xf->FBorders >= 0 && xf->FBorders < globals.Borders->Count()) {
        const TZozBorders& b = globals.Borders->ItemRef(xf->FBorders);
        for (const TZozOneBorder* one : {&b.Left, &b.Right, &b.Top, &b.Bottom, &b.Diagonal})
          if (one->FStyle != TZozBorderStyle::None) want(one->FColor, shown);
      }
    }
  }
  // A rule's colour that goes back with the entry it was read with needs
  // no entry of its own.
  if (globals.DXF)
    for (int32_t i = 0; i < globals.DXF->Count(); ++i)
      if (const TDXFRecord* dxf = globals.DXF->Item(i)) {
        using S = TDXFRecord::TColorSlot;
        for (const auto& [applied, slot] :
             {std::pair{dxf->ApplyFont.Color, S::Font}, std::pair{dxf->ApplyFill.FFgColor, S::FillFg},
              std::pair{dxf->ApplyFill.FBgColor, S::FillBg}, std::pair{dxf->ApplyBorders.Left, S::Left},
              std::pair{dxf->ApplyBorders.Right, S::Right}, std::pair{dxf->ApplyBorders.Top, S::Top},
              std::pair{dxf->ApplyBorders.Bottom, S::Bottom}})
          if (applied && dxf->EntryReadFor(slot, dxf->ColorIn(slot)) < 0) want(dxf->ColorIn(slot), true);
      }
  // A colour an entry holds keeps that entry; the others go by whether
  // cells show them, by uses, then by how far the nearest entry is.
  const auto nearestDistance = [&](TUIColor color, int32_t* entry) {
    const TLabColor lab = TLabColor::Create(color);
    double best = -1;
    for (int32_t e = 1; e <= TPaletteRecord::Count; ++e) {
      const double d = lab.DeltaESquared(globals.GetLabColorPalette(e - 1));
      if (best < 0 || d < best) {
        best = d;
        if (entry) *entry = e;
      }
    }
    return best;
  };
  // Entries named by index (by cells and other objects) stay whatever comes.
  const std::vector<bool> namedByIndex = used;
  std::vector<TWanted> missing, heldByStyles;
  for (auto& [argb, one] : wanted) {
    one.Distance = nearestDistance(one.Color, &one.Entry);
    if (one.Distance == 0) {
      if (size_t(one.Entry) < used.size()) used[size_t(one.Entry)] = true;
      if (!one.Shown) heldByStyles.push_back(one);
    } else {
      missing.push_back(one);
    }
  }
  // The colours cells show go first.
  std::sort(missing.begin(), missing.end(), [](const TWanted& a, const TWanted& b) {
    if (a.Shown != b.Shown) return a.Shown;
    if (a.Uses != b.Uses) return a.Uses > b.Uses;
    if (a.Distance != b.Distance) return a.Distance > b.Distance;
    return a.Order < b.Order;
  });
  for (const TWanted& one : missing) workbook.ChartNearestColorIndex(one.Color, used);
  // Colours cells show that found no free entry take the entries only the
  // styles' colours hold (the empty workbooks of 2007 on hold dozens); the
  // styles' colours then take what is left.
  bool released = false;
  for (const TWanted& one : missing) {
    if (!one.Shown || nearestDistance(one.Color, nullptr) == 0) continue;
    if (!released) {
      for (const TWanted& held : heldByStyles)
        if (size_t(held.Entry) < used.size() && !namedByIndex[size_t(held.Entry)]) used[size_t(held.Entry)] = false;
      released = true;
    }
    workbook.ChartNearestColorIndex(one.Color, used);
  }
  if (released)
    for (const TWanted& held : heldByStyles) {
      workbook.ChartNearestColorIndex(held.Color, used);
      missing.push_back(held);
    }
  // What the palette so made shows of the colours left without an entry.
  int32_t approximated = 0, farthest = 0;
  for (const TWanted& one : missing) {
    int32_t entry = 0;
    if (nearestDistance(one.Color, &entry) == 0) continue;
    ++approximated;
    const TUIColor shown = globals.GetRgbColorPalette(entry - 1);
    farthest = std::max({farthest, std::abs(int32_t(shown.Get_R()) - int32_t(one.Color.Get_R())),
                         std::abs(int32_t(shown.Get_G()) - int32_t(one.Color.Get_G())),
                         std::abs(int32_t(shown.Get_B()) - int32_t(one.Color.Get_B()))});
  }
  if (approximated > 0)
    TraceChart(IntToString(approximated) + u" of the " + IntToString(int32_t(wanted.size())) +
                   u" colours of the cells' and conditional formats' formats have no entry of their own in the "
                   u"palette of 56 an .xls holds: they are drawn in the nearest entry by readers that know no "
                   u"extended format, the farthest off by " +
                   IntToString(farthest) + u" of 255 in a channel.",
               fileName);
}

}  // namespace

TLentXlsCharts::TLentXlsCharts(IChartCopyWorkbook& workbook, const UString& fileName)
    : FGlobals(workbook.ChartWorkbook().Globals()), FHadPalette(FGlobals.Palette != nullptr) {
  TWorkbookGlobals& globals = FGlobals;
  // The fonts the charts' texts name are added for the save and go after it.
  FFontCount = globals.Fonts ? globals.Fonts->Count() : 0;
  // The palette takes the cells' and the charts' colours for the save and
  // is put back after it.
  if (FHadPalette) {
    std::unique_ptr<TContinueRecord> none;
    FPalette = std::make_unique<TPaletteRecord>(FGlobals.Palette->Id, FGlobals.Palette->Data, none);
  }
  std::vector<bool> usedColors = workbook.ChartUsedPaletteColors();
  MarkEntriesNamedDirectly(workbook.ChartWorkbook(), usedColors);
  try {
    GiveCellColorsEntries(workbook, usedColors, fileName);
  } catch (...) {
    GiveBack();
    throw;
  }
  // What the records cannot hold of the charts' texts, by sheet: named once
  // a kind and sheet.
  std::map<int32_t, std::vector<UString>> textsLeftOut;
  const auto lend = [&](int32_t sheetIndex, TZozChart& chart, TCellList* cells, const UString& what) {
    std::vector<UString> leftOut, texts;
    TRecordBuild build{workbook, leftOut, usedColors, texts};
    const UString where = what + u" of the sheet \"" + SheetNameOf(workbook, sheetIndex) + u"\"";
    TChartContent content;
    try {
      {
        const TKeptSeriesLooksRead looks(workbook, chart.Chart->GetXlsxChart());
        const std::shared_ptr<IExcelChart> source = workbook.ChartObjectOf(chart, cells);
        content = ReadContent(workbook, *source, chart);
        TakeGroupsOfTheSpace(chart, content);
        TakeTextLooks(workbook, chart.Chart->GetXlsxChart(), content, texts);
        if (looks.LeftKept()) build.Leave(u"the colours and lines of a series as its file gave them");
        LeaveExtras(chart.Chart->GetXlsxChart(), build);
      }
      if (content.Groups.empty()) throw EGeneralException(u"it has no chart group");
      const std::vector<IChartOptions> groups = GroupsInRecordOrder(content.Groups);
      // The series in the order the records take them: by group in record
      // order; the labels follow their series there.
      std::vector<size_t> order;
      std::vector<int32_t> groupOf;
      for (size_t g = 0; g < groups.size(); ++g) {
        const auto listed = std::find(content.Listed.begin(), content.Listed.end(), groups[g]);
        const int32_t place = int32_t(listed - content.Listed.begin());
        for (size_t s = 0; s < content.Series.size(); ++s)
          if (content.Series[s]->Get_ChartOptionsIndex() == place &&
              std::find(order.begin(), order.end(), s) == order.end()) {
            order.push_back(s);
            groupOf.push_back(int32_t(g));
          }
      }
      if (order.size() < content.Series.size()) leftOut.push_back(u"series of no chart group");
      TLabelsByPlace labels;
      for (const auto& [where, label] : SeriesLabels(content.Labels, build)) {
        const auto at = std::find(order.begin(), order.end(), size_t(where.first));
        if (at != order.end()) labels[{int32_t(at - order.begin()), where.second}] = label;
      }
      build.TitleRuns = &content.TitleRuns;
      std::unique_ptr<TChartDef> records = LoadChartRecords(globals, ChartRecordsFor(build, groups, content, labels));
      FLent.push_back(TLent{&chart, std::move(chart.Chart)});
      chart.Chart = std::move(records);
      try {
        const std::shared_ptr<IExcelChart> target = workbook.ChartObjectOf(chart, cells);
        std::vector<const TChartSeries*> placed;
        for (size_t i = 0; i < order.size(); ++i) {
          const IChartSeries& series = content.Series[order[i]];
          series->Set_ChartOptionsIndex(groupOf[i]);
          series->Set_SeriesIndex(int32_t(i));
          series->Set_SeriesNumber(int32_t(i));
          target->AddSeries(series);
          placed.push_back(series.get());
        }
        SetTitleTexts(workbook, *chart.Chart, content);
        SetSeriesLooks(*chart.Chart, build, placed, labels);
        std::vector<std::vector<IChartTrendline>> trendlines;
        for (size_t i = 0; i < order.size(); ++i)
          trendlines.push_back(order[i] < content.Trendlines.size() ? content.Trendlines[order[i]]
                                                                    : std::vector<IChartTrendline>());
        AddTrendlinesAndErrorBars(workbook, *chart.Chart, build, placed, trendlines);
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
    std::vector<UString>& ofSheet = textsLeftOut[sheetIndex];
    for (const UString& kind : texts)
      if (std::find(ofSheet.begin(), ofSheet.end(), kind) == ofSheet.end()) ofSheet.push_back(kind);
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
  TraceTextsLeftOut(workbook, textsLeftOut, u"the chart records could not take it", fileName);
}

void TLentXlsCharts::GiveBack() noexcept {
  for (TLent& lent : FLent) lent.Chart->Chart = std::move(lent.Space);
  FLent.clear();
  if (FGlobals.Fonts)
    while (FGlobals.Fonts->Count() > FFontCount) FGlobals.Fonts->Delete(FGlobals.Fonts->Count() - 1);
  if (FHadPalette) {
    if (FPalette) FGlobals.Palette = std::move(FPalette);
  } else {
    FGlobals.Palette.reset();
  }
}

TLentXlsCharts::~TLentXlsCharts() { GiveBack(); }

}  // namespace dedodiv
