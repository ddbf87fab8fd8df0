#pragma once
// The plot area of an xlsx chart: its chart groups and the axes they share,
// the data table, layout and shape properties. It makes new chart groups
// with fresh axes, chooses axis ids and finds a series by its number across
// all groups.
//
// Axis ids are drawn from the plot area's own random generator (seeded anew
// for every plot area, or given for a reproducible sequence): positive and
// below 2^31, unique in the plot area; a draw that collides becomes one more
// than the largest id present. A group with axes lists the id of the axis
// its categories run along, then of its value axis.

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "spreadsheet/chart/xlsx_chart_axes.h"
#include "spreadsheet/chart/xlsx_chart_kinds.h"
#include "spreadsheet/core/random.h"

namespace dedodiv {

class TXlsxChartPlotArea : public TDedoDivObject {
 public:
  // Seeded by GetRandom.
  TXlsxChartPlotArea();
  // Draws axis ids from the given generator.
  explicit TXlsxChartPlotArea(const TRandom& rnd);
  ~TXlsxChartPlotArea() override;

  TRandom Rnd;
  std::unique_ptr<TXlsxChartLayout> Layout;
  // In file order; entries are never empty.
  std::vector<std::unique_ptr<TXlsxChartDefinition>> Charts;
  std::vector<std::unique_ptr<TXlsxChartAxis>> Axis;
  std::unique_ptr<TXlsxChartDTable> DTable;
  IObjectProperties SpPr;
  std::unique_ptr<TFutureStorage> FutureStorage;

  // A deep copy drawing from a new random sequence; ids and the groups'
  // axis ids are kept as they are.
  std::unique_ptr<TXlsxChartPlotArea> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }

  // The series with that number counted across the groups, and the index of
  // its group; a number past the last series raises ErrInvalidIndex.
  TXlsxChartSerBase* Series(int32_t index, int32_t& groupIndex) const;
  // Appends an empty group of the kind and gives it axes: axisIndex 0 the
  // axes of the first group's pair, 1 the second pair, a higher one a new
  // pair. Surface charts are refused with a plain exception, an unknown kind
  // with ErrInvalidChart; nothing is added then.
  TXlsxChartDefinition* AddEmptyChart(TChartType chartType, int32_t axisIndex);
  // The index of the first axis with the id, or -1.
  int32_t FindAxis(int64_t axisId) const;
  // Gives the last group its pair of axes, shared or new.
  void AddAxis(bool firstIsValue, int32_t axisIndex);
  // The index of the axis that is the position-th (from 0) among those whose
  // id is in the set; ErrInternal when there is none.
  int32_t FindAxisByPos(const std::set<int64_t>& axisIds, int32_t position) const;
  // The first axis id of every group that lists any.
  std::set<int64_t> CalcCatAxis() const;
  int64_t GetNextAxisId();
  static TRandom GetRandom() { return TRandom::Create(); }
  const char* ClassName() const noexcept override { return "TXlsxChartPlotArea"; }
};

}  // namespace dedodiv
