// The plot area of xlsx charts: new chart groups with their axes, axis ids,
// series by number across groups, and deep copies.

#include "spreadsheet/chart/xlsx_chart_plot_area.h"

#include <limits>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"

namespace dedodiv {

TXlsxChartPlotArea::TXlsxChartPlotArea() : Rnd(GetRandom()) {}

TXlsxChartPlotArea::TXlsxChartPlotArea(const TRandom& rnd) : Rnd(rnd) {}

TXlsxChartPlotArea::~TXlsxChartPlotArea() = default;

std::unique_ptr<TXlsxChartPlotArea> TXlsxChartPlotArea::Clone(bool diffWorkbook,
                                                              TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartPlotArea>();
  if (Layout) copy->Layout = Layout->Clone();
  copy->Charts.reserve(Charts.size());
  for (const auto& group : Charts)
    if (group) copy->Charts.push_back(group->CloneBase(diffWorkbook, functionCache));
  copy->Axis.reserve(Axis.size());
  for (const auto& axis : Axis)
    if (axis) copy->Axis.push_back(axis->CloneBase(diffWorkbook, functionCache));
  if (DTable) copy->DTable = DTable->Clone();
  copy->SpPr = CloneSpPr(SpPr);
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

TXlsxChartSerBase* TXlsxChartPlotArea::Series(int32_t index, int32_t& groupIndex) const {
  if (index >= 0) {
    for (size_t i = 0; i < Charts.size(); ++i) {
      const int32_t n = Charts[i]->SeriesCount();
      if (index < n) {
        groupIndex = int32_t(i);
        return Charts[i]->Series(index);
      }
      index -= n;
    }
  }
  TZozMessages::ThrowException(TZozErr::ErrInvalidIndex);
}

TXlsxChartDefinition* TXlsxChartPlotArea::AddEmptyChart(TChartType chartType, int32_t axisIndex) {
  std::unique_ptr<TXlsxChartDefinition> group;
  bool firstIsValue = false;
  switch (chartType) {
    case TChartType::Area: group = std::make_unique<TXlsxAreaChart>(); break;
    case TChartType::Bar: group = std::make_unique<TXlsxBarChart>(); break;
    case TChartType::Line: group = std::make_unique<TXlsxLineChart>(); break;
    case TChartType::Pie: group = std::make_unique<TXlsxPieChart>(); break;
    case TChartType::Radar:
      group = std::make_unique<TXlsxRadarChart>();
      firstIsValue = true;
      break;
    case TChartType::Scatter:
      group = std::make_unique<TXlsxScatterChart>();
      firstIsValue = true;
      break;
    case TChartType::Stock:
      group = std::make_unique<TXlsxStockChart>();
      firstIsValue = true;
      break;
    case TChartType::Bubble:
      group = std::make_unique<TXlsxBubbleChart>();
      firstIsValue = true;
      break;
    case TChartType::Surface: throw EGeneralException(u"Surface charts are not currently supported.");
    default: XlsMessages::ThrowException(TXlsErr::ErrInvalidChart);
  }
  const bool withAxes = chartType != TChartType::Pie;
  Charts.push_back(std::move(group));
  TXlsxChartDefinition* added = Charts.back().get();
  if (withAxes) {
    // Axes made before a failure go with the group: the plot area is left
    // as it was.
    const size_t axisCount = Axis.size();
    try {
      AddAxis(firstIsValue, axisIndex);
    } catch (...) {
      Axis.resize(axisCount);
      Charts.pop_back();
      throw;
    }
  }
  return added;
}

int32_t TXlsxChartPlotArea::FindAxis(int64_t axisId) const {
  for (size_t i = 0; i < Axis.size(); ++i)
    if (Axis[i]->AxId == axisId) return int32_t(i);
  return -1;
}

void TXlsxChartPlotArea::AddAxis(bool firstIsValue, int32_t axisIndex) {
  const std::set<int64_t> used = CalcCatAxis();
  int64_t first = 0, second = 0;
  if (axisIndex >= 0 && size_t(axisIndex) < used.size()) {
    const TXlsxChartAxis& shared = *Axis[size_t(FindAxisByPos(used, axisIndex))];
    first = shared.AxId;
    second = shared.CrossAx;
  } else {
    auto newAxis = [&](bool value) -> TXlsxChartAxis& {
      std::unique_ptr<TXlsxChartAxis> axis;
      if (value)
        axis = std::make_unique<TXlsxChartValueAxis>();
      else
        axis = std::make_unique<TXlsxChartCategoryAxis>();
      axis->AxId = GetNextAxisId();
      axis->Scaling = std::make_unique<TXlsxChartScaling>();
      axis->Scaling->Orientation = TXlsxChartOrientation::MinMax;
      Axis.push_back(std::move(axis));
      return *Axis.back();
    };
    TXlsxChartAxis& a = newAxis(firstIsValue);
    TXlsxChartAxis& b = newAxis(true);
    a.CrossAx = b.AxId;
    b.CrossAx = a.AxId;
    first = a.AxId;
    second = b.AxId;
  }
  if (!Charts.empty())
    if (auto* group = dynamic_cast<TXlsxChartDefinitionWithAxis*>(Charts.back().get()))
      group->AxId = {first, second};
}

int32_t TXlsxChartPlotArea::FindAxisByPos(const std::set<int64_t>& axisIds, int32_t position) const {
  int32_t count = 0;
  for (size_t i = 0; i < Axis.size(); ++i) {
    if (!axisIds.contains(Axis[i]->AxId)) continue;
    if (count == position) return int32_t(i);
    ++count;
  }
  XlsMessages::ThrowException(TXlsErr::ErrInternal);
}

std::set<int64_t> TXlsxChartPlotArea::CalcCatAxis() const {
  std::set<int64_t> ids;
  for (const auto& group : Charts)
    if (const auto* withAxis = dynamic_cast<const TXlsxChartDefinitionWithAxis*>(group.get()))
      if (!withAxis->AxId.empty()) ids.insert(withAxis->AxId.front());
  return ids;
}

int64_t TXlsxChartPlotArea::GetNextAxisId() {
  int64_t r = Rnd.Next(std::numeric_limits<int32_t>::max());
  if (r == 0) r = 41;
  int64_t max = 0;
  bool taken = false;
  for (const auto& axis : Axis) {
    if (axis->AxId > max) max = axis->AxId;
    if (axis->AxId == r) taken = true;
  }
  if (!taken) return r;
  if (max == std::numeric_limits<int64_t>::max()) throw EIntOverflow(u"Integer overflow");
  return max + 1;
}

}  // namespace dedodiv
