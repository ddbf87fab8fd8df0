#pragma once
// The bases of the chart groups and axes of the xlsx chart model, and the
// records several elements share: the scaling of an axis, the data table and
// the formatting of single data points. The concrete kinds derive from
// these; the layout is in xlsx_chart_layout.h.
//
// A chart group passes every adjustment to each of its series and then to
// its own data labels; the kind and the axis kind are set by the constructor
// of the class and never copied.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/chart/chart_options.h"
#include "spreadsheet/chart/excel_chart.h"
#include "spreadsheet/chart/xlsx_chart_labels.h"

namespace dedodiv {

class TXlsxChartSerBase;

// One chart group (a barChart, lineChart ... element).
class TXlsxChartDefinition : public TDedoDivObject {
 public:
  explicit TXlsxChartDefinition(TChartType chartType) : ChartType(chartType) {}
  ~TXlsxChartDefinition() override;

  const TChartType ChartType;
  std::unique_ptr<TXlsxChartDLbls> DLbls;
  std::unique_ptr<TFutureStorage> FutureStorage;

  virtual std::unique_ptr<TXlsxChartDefinition> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const = 0;
  virtual int32_t SeriesCount() const = 0;
  // May be empty.
  virtual TXlsxChartSerBase* Series(int32_t index) const = 0;
  virtual void AddSeries() = 0;
  virtual void DeleteSeries(int32_t index) = 0;

  void CopyTo(TXlsxChartDefinition& dest, bool diffWorkbook, TFunctionCache* functionCache) const;
  static std::vector<int64_t> CloneInt64Array(const std::vector<int64_t>& values) { return values; }
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }

  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  void ClearBoundsToExternalSheets();
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  bool HasExternRefs() const;
  const char* ClassName() const noexcept override { return "TXlsxChartDefinition"; }

 private:
  // Each series present, then the labels.
  template <class F>
  void ForEachHolder(F f) const;
};

// A chart group with axes: the ids of its axes in file order.
class TXlsxChartDefinitionWithAxis : public TXlsxChartDefinition {
 public:
  using TXlsxChartDefinition::TXlsxChartDefinition;

  std::vector<int64_t> AxId;

  void CopyTo(TXlsxChartDefinitionWithAxis& dest, bool diffWorkbook, TFunctionCache* functionCache) const;
  const char* ClassName() const noexcept override { return "TXlsxChartDefinitionWithAxis"; }
};

enum class TChartAxisType : int32_t { Value = 0, Category = 1, Date = 2, Series = 3 };
enum class TXlsxChartAxisPos : int32_t { Left = 0, Top = 1, Right = 2, Bottom = 3 };
enum class TXlsxChartCrosses : int32_t { None = 0, Manual = 1, AutoZero = 2, Max = 3, Min = 4 };
enum class TXlsxChartOrientation : int32_t { MinMax = 0, MaxMin = 1 };

// The scale of an axis. A LogBase from 2 to 1000 makes it logarithmic; Max
// and Min are null when automatic.
class TXlsxChartScaling : public TDedoDivObject {
 public:
  double LogBase = 0.0;
  TXlsxChartOrientation Orientation = TXlsxChartOrientation::MinMax;
  NullableRealNumber Max;
  NullableRealNumber Min;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartScaling> Clone() const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  const char* ClassName() const noexcept override { return "TXlsxChartScaling"; }
};

// One axis of the plot area.
class TXlsxChartAxis : public TDedoDivObject {
 public:
  explicit TXlsxChartAxis(TChartAxisType axisType) : AxisType(axisType) {}
  ~TXlsxChartAxis() override;

  const TChartAxisType AxisType;
  int64_t AxId = 0;
  std::unique_ptr<TXlsxChartScaling> Scaling;
  bool Delete = false;
  TXlsxChartAxisPos AxPos = TXlsxChartAxisPos::Left;
  // Present means shown, with these line properties.
  IObjectProperties MajorGridlines;
  IObjectProperties MinorGridlines;
  std::unique_ptr<TXlsxChartTitle> Title;
  TXlsxChartNumFmt NumFmt;
  TTickType MajorTickMark = TTickType::Outside;
  TTickType MinorTickMark = TTickType::None;
  TAxisLabelPosition TickLblPos = TAxisLabelPosition::NextToAxis;
  IObjectProperties SpPr;
  TTxPr TxPr;
  int64_t CrossAx = 0;
  TXlsxChartCrosses Crosses = TXlsxChartCrosses::None;
  double CrossesAt = 0.0;
  std::unique_ptr<TFutureStorage> FutureStorage;

  virtual std::unique_ptr<TXlsxChartAxis> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const = 0;
  // A text of the axis besides its title that may refer to cells; none here.
  virtual TXlsxChartTx* GetExtraTx() const { return nullptr; }
  // Every field but the kind.
  void CopyTo(TXlsxChartAxis& dest, bool diffWorkbook, TFunctionCache* functionCache) const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  const char* ClassName() const noexcept override { return "TXlsxChartAxis"; }
};

class TXlsxChartDTable : public TDedoDivObject {
 public:
  bool ShowHorzBorder = false;
  bool ShowVertBorder = false;
  bool ShowOutline = false;
  bool ShowKeys = false;
  IObjectProperties SpPr;
  TTxPr TxPr;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartDTable> Clone() const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  const char* ClassName() const noexcept override { return "TXlsxChartDTable"; }
};

// The formatting of one data point.
class TXlsxChartDPt : public TDedoDivObject {
 public:
  ~TXlsxChartDPt() override;

  int64_t Idx = 0;
  bool InvertIfNegative = false;
  std::unique_ptr<TXlsxChartMarker> Marker;
  bool Bubble3D = false;
  // How far a pie slice is pulled out, in percent of the radius.
  NullableInt64 Explosion;
  IObjectProperties SpPr;
  std::unique_ptr<TXlsxChartPictureOptions> PictureOptions;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartDPt> Clone() const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  const char* ClassName() const noexcept override { return "TXlsxChartDPt"; }
};

class TXlsxChartDPtList : public TDedoDivObject {
 public:
  ~TXlsxChartDPtList() override;

  // Never empty entries.
  std::vector<std::unique_ptr<TXlsxChartDPt>> Points;

  std::unique_ptr<TXlsxChartDPtList> Clone() const;
  const char* ClassName() const noexcept override { return "TXlsxChartDPtList"; }
};

}  // namespace dedodiv
