#pragma once
// The chart kinds of the xlsx chart model and their series: the series
// that carry error bars and a trendline, the seven series classes, the
// typed series list, and the sixteen chart groups over their shared bases.
//
// A new group has its constructor's defaults and no series; the chart type
// is set by the constructor and never copied. Every copy is deep: a group's
// copy clones its series list series by series, its shape properties and
// owned members, with (different workbook, function cache) handed down to
// every formula. A series with error bars passes each adjustment to its
// error bars' custom amounts and its trendline label's text after its own
// references; a bubble series then to its bubble sizes.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/chart/chart_group_options.h"
#include "spreadsheet/chart/xlsx_chart_extras.h"
#include "spreadsheet/chart/xlsx_chart_series_base.h"
#include "spreadsheet/core/lists.h"

namespace dedodiv {

class TDrawingWorkbook;

// --- Series ---

class TXlsxChartSerBaseWithAxisAndErrBars : public TXlsxChartSerBaseWithAxis {
 public:
  ~TXlsxChartSerBaseWithAxisAndErrBars() override;

  // Entries may be empty; made through the chart API, at most one per
  // direction, horizontal first.
  std::vector<std::unique_ptr<TXlsxChartErrBars>> ErrBars;
  std::unique_ptr<TXlsxChartTrendline> Trendline;

  void CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook, TFunctionCache* functionCache) const override;
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                          TSheetInfo& sheetInfo) override;
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) override;
  void ArrangeRenameTable(const UString& oldName, const UString& newName) override;
  void ArrangeCopySheet(TSheetInfo& sheetInfo) override;
  void ClearBoundsToExternalSheets() override;
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) override;
  bool HasExternRefs() const override;
  // Each stored set becomes the public series' bars of its direction; a
  // later set of a direction replaces an earlier one.
  void LoadErrorBars(TChartSeries& series, TDrawingWorkbook* xls, int32_t sheetIndex, IFormulaPrintCells* cells,
                     const TWState& wState) override;
  // Replaces the stored sets: horizontal first, then vertical. Every custom
  // amount is parsed before anything changes.
  void SetErrorBars(TDrawingWorkbook* xls, int32_t sheetIndex, const TChartErrorBars* horizontalErrorBars,
                    const TChartErrorBars* verticalErrorBars) override;
  const char* ClassName() const noexcept override { return "TXlsxChartSerBaseWithAxisAndErrBars"; }

 private:
  template <class F>
  void ForEachExtra(F f) const;
};

class TXlsxChartAreaSer : public TXlsxChartSerBaseWithAxisAndErrBars {
 public:
  std::unique_ptr<TXlsxChartPictureOptions> PictureOptions;

  std::unique_ptr<TXlsxChartSerBase> CreateInstance() const override { return std::make_unique<TXlsxChartAreaSer>(); }
  void CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook, TFunctionCache* functionCache) const override;
  std::unique_ptr<TChartSeriesOptions> GetDefaultSeriesOptions() const override;
  bool GetSeriesSmooth() const override { return true; }
  void SetSeriesSmooth(bool) override {}
  const char* ClassName() const noexcept override { return "TXlsxChartAreaSer"; }
};

class TXlsxChartLineSer : public TXlsxChartSerBaseWithAxisAndErrBars {
 public:
  std::unique_ptr<TXlsxChartMarker> Marker;
  bool Smooth = false;

  std::unique_ptr<TXlsxChartSerBase> CreateInstance() const override { return std::make_unique<TXlsxChartLineSer>(); }
  void CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook, TFunctionCache* functionCache) const override;
  std::unique_ptr<TChartSeriesOptions> GetDefaultSeriesOptions() const override;
  void SetDefaultSeriesOptions(const TChartSeriesOptions& options) override;
  bool GetSeriesSmooth() const override { return Smooth; }
  void SetSeriesSmooth(bool value) override { Smooth = value; }
  const char* ClassName() const noexcept override { return "TXlsxChartLineSer"; }
};

class TXlsxChartRadarSer : public TXlsxChartSerBaseWithAxis {
 public:
  std::unique_ptr<TXlsxChartMarker> Marker;

  std::unique_ptr<TXlsxChartSerBase> CreateInstance() const override { return std::make_unique<TXlsxChartRadarSer>(); }
  void CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook, TFunctionCache* functionCache) const override;
  std::unique_ptr<TChartSeriesOptions> GetDefaultSeriesOptions() const override;
  void SetDefaultSeriesOptions(const TChartSeriesOptions& options) override;
  bool GetSeriesSmooth() const override { return true; }
  void SetSeriesSmooth(bool) override {}
  const char* ClassName() const noexcept override { return "TXlsxChartRadarSer"; }
};

class TXlsxChartScatterSer : public TXlsxChartSerBaseWithAxisAndErrBars {
 public:
  std::unique_ptr<TXlsxChartMarker> Marker;
  bool Smooth = false;

  std::unique_ptr<TXlsxChartSerBase> CreateInstance() const override {
    return std::make_unique<TXlsxChartScatterSer>();
  }
  void CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook, TFunctionCache* functionCache) const override;
  std::unique_ptr<TChartSeriesOptions> GetDefaultSeriesOptions() const override;
  void SetDefaultSeriesOptions(const TChartSeriesOptions& options) override;
  bool GetSeriesSmooth() const override { return Smooth; }
  void SetSeriesSmooth(bool value) override { Smooth = value; }
  const char* ClassName() const noexcept override { return "TXlsxChartScatterSer"; }
};

class TXlsxChartPieSer : public TXlsxChartSerBaseWithAxis {
 public:
  // In percent of the radius.
  int64_t Explosion = 0;

  std::unique_ptr<TXlsxChartSerBase> CreateInstance() const override { return std::make_unique<TXlsxChartPieSer>(); }
  void CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook, TFunctionCache* functionCache) const override;
  std::unique_ptr<TChartSeriesOptions> GetDefaultSeriesOptions() const override;
  void SetDefaultSeriesOptions(const TChartSeriesOptions& options) override;
  bool GetSeriesSmooth() const override { return true; }
  void SetSeriesSmooth(bool) override {}
  const char* ClassName() const noexcept override { return "TXlsxChartPieSer"; }
};

enum class TXlsxChartShape : int32_t { Box = 0, Cone = 1, ConeToMax = 2, Cylinder = 3, Pyramid = 4, PyramidToMax = 5 };

class TXlsxChartBarSer : public TXlsxChartSerBaseWithAxisAndErrBars {
 public:
  bool InvertIfNegative = false;
  std::unique_ptr<TXlsxChartPictureOptions> PictureOptions;
  TXlsxChartShape Shape = TXlsxChartShape::Box;

  std::unique_ptr<TXlsxChartSerBase> CreateInstance() const override { return std::make_unique<TXlsxChartBarSer>(); }
  void CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook, TFunctionCache* functionCache) const override;
  std::unique_ptr<TChartSeriesOptions> GetDefaultSeriesOptions() const override;
  void SetDefaultSeriesOptions(const TChartSeriesOptions& options) override;
  bool GetSeriesSmooth() const override { return true; }
  void SetSeriesSmooth(bool) override {}
  const char* ClassName() const noexcept override { return "TXlsxChartBarSer"; }
};

class TXlsxChartSurfaceSer : public TXlsxChartSerBaseWithAxis {
 public:
  std::unique_ptr<TXlsxChartSerBase> CreateInstance() const override {
    return std::make_unique<TXlsxChartSurfaceSer>();
  }
  std::unique_ptr<TChartSeriesOptions> GetDefaultSeriesOptions() const override;
  bool GetSeriesSmooth() const override { return true; }
  void SetSeriesSmooth(bool) override {}
  const char* ClassName() const noexcept override { return "TXlsxChartSurfaceSer"; }
};

class TXlsxChartBubbleSer : public TXlsxChartSerBaseWithAxisAndErrBars {
 public:
  ~TXlsxChartBubbleSer() override;

  bool InvertIfNegative = false;
  std::unique_ptr<TXlsxChartNumDataSource> BubbleSize;
  bool Bubble3D = false;

  std::unique_ptr<TXlsxChartSerBase> CreateInstance() const override {
    return std::make_unique<TXlsxChartBubbleSer>();
  }
  void CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook, TFunctionCache* functionCache) const override;
  std::unique_ptr<TChartSeriesOptions> GetDefaultSeriesOptions() const override;
  void SetDefaultSeriesOptions(const TChartSeriesOptions& options) override;
  bool GetSeriesSmooth() const override { return false; }
  void SetSeriesSmooth(bool) override {}
  // The series' own adjustments, then the bubble sizes'.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                          TSheetInfo& sheetInfo) override;
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) override;
  void ArrangeRenameTable(const UString& oldName, const UString& newName) override;
  void ArrangeCopySheet(TSheetInfo& sheetInfo) override;
  void ClearBoundsToExternalSheets() override;
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) override;
  bool HasExternRefs() const override;
  IChartBubbleSeries GetBubblesValuesAndDefinition(TDrawingWorkbook* xls, IFormulaPrintCells* cells, int32_t sheetIndex,
                                                   bool getDefinitions, bool getValues, const TWState& wState,
                                                   bool dataValuesHidden) override;
  // The sizes from the public series' definition (a reference) or values
  // (literal numbers); the source held before is freed.
  void SetBubbleValues(TDrawingWorkbook* xls, int32_t sheetIndex, const TChartBubbleSeries& series);
  const char* ClassName() const noexcept override { return "TXlsxChartBubbleSer"; }
};

// The series of one chart group, in order.
template <class T>
class TXlsxChartSerList : public TDedoDivObject {
 public:
  std::vector<std::unique_ptr<T>> Series;

  int32_t Count() const { return int32_t(Series.size()); }
  // A bad index raises "Index out of bounds".
  T* Item(int32_t index) const {
    if (index < 0 || index >= Count()) ThrowIndexOutOfBounds();
    return Series[size_t(index)].get();
  }
  T* Add(std::unique_ptr<T> series) {
    Series.push_back(std::move(series));
    return Series.back().get();
  }
  void RemoveAt(int32_t index) {
    if (index < 0 || index >= Count()) ThrowIndexOutOfBounds();
    Series.erase(Series.begin() + index);
  }
  std::unique_ptr<TXlsxChartSerList> Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
    auto copy = std::make_unique<TXlsxChartSerList>();
    copy->Series.reserve(Series.size());
    for (const auto& s : Series) {
      if (!s) continue;
      std::unique_ptr<TXlsxChartSerBase> c = s->BaseClone(diffWorkbook, functionCache);
      copy->Series.push_back(std::unique_ptr<T>(static_cast<T*>(c.release())));
    }
    return copy;
  }
  const char* ClassName() const noexcept override { return "TXlsxChartSerList"; }
};

// --- Chart groups ---

// What every group with a series list does with it.
template <class TSer, class TBase = TXlsxChartDefinitionWithAxis>
class TXlsxChartGroupOf : public TBase {
 public:
  explicit TXlsxChartGroupOf(TChartType chartType) : TBase(chartType) {}

  std::unique_ptr<TXlsxChartSerList<TSer>> Ser;

  int32_t SeriesCount() const override { return Ser ? Ser->Count() : 0; }
  TXlsxChartSerBase* Series(int32_t index) const override {
    if (!Ser) ThrowIndexOutOfBounds();
    return Ser->Item(index);
  }
  void AddSeries() override {
    if (!Ser) Ser = std::make_unique<TXlsxChartSerList<TSer>>();
    Ser->Add(std::make_unique<TSer>());
  }
  // An index at or past the end changes nothing; a negative one raises.
  void DeleteSeries(int32_t index) override {
    if (Ser && index < Ser->Count()) Ser->RemoveAt(index);
  }
  void CopyTo(TXlsxChartGroupOf& dest, bool diffWorkbook, TFunctionCache* functionCache) const {
    TBase::CopyTo(dest, diffWorkbook, functionCache);
    dest.Ser = Ser ? Ser->Clone(diffWorkbook, functionCache) : nullptr;
  }
};

class TXlsxAreaChartShared : public TXlsxChartGroupOf<TXlsxChartAreaSer> {
 public:
  TXlsxAreaChartShared() : TXlsxChartGroupOf(TChartType::Area) {}

  TStackedMode Grouping = TStackedMode::Standard;
  bool VaryColors = false;
  // Present means shown, with these line properties.
  IObjectProperties DropLines;

  void CopyTo(TXlsxAreaChartShared& dest, bool diffWorkbook, TFunctionCache* functionCache) const;
  const char* ClassName() const noexcept override { return "TXlsxAreaChartShared"; }
};

class TXlsxAreaChart : public TXlsxAreaChartShared {
 public:
  std::unique_ptr<TXlsxAreaChart> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartDefinition> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxAreaChart"; }
};

class TXlsxArea3DChart : public TXlsxAreaChartShared {
 public:
  double GapDepth = 1.5;

  std::unique_ptr<TXlsxArea3DChart> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartDefinition> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxArea3DChart"; }
};

class TXlsxLineChartShared : public TXlsxChartGroupOf<TXlsxChartLineSer> {
 public:
  TXlsxLineChartShared() : TXlsxChartGroupOf(TChartType::Line) {}

  TStackedMode Grouping = TStackedMode::Standard;
  bool VaryColors = false;
  IObjectProperties DropLines;

  void CopyTo(TXlsxLineChartShared& dest, bool diffWorkbook, TFunctionCache* functionCache) const;
  const char* ClassName() const noexcept override { return "TXlsxLineChartShared"; }
};

class TXlsxLineChart : public TXlsxLineChartShared {
 public:
  ~TXlsxLineChart() override;

  IObjectProperties HiLowLines;
  std::unique_ptr<TXlsxChartUpDownBars> UpDownBars;
  bool Marker = false;
  bool Smooth = false;

  std::unique_ptr<TXlsxLineChart> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartDefinition> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxLineChart"; }
};

class TXlsxLine3DChart : public TXlsxLineChartShared {
 public:
  double GapDepth = 1.5;

  std::unique_ptr<TXlsxLine3DChart> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartDefinition> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxLine3DChart"; }
};

class TXlsxStockChart : public TXlsxChartGroupOf<TXlsxChartLineSer> {
 public:
  TXlsxStockChart() : TXlsxChartGroupOf(TChartType::Stock) {}
  ~TXlsxStockChart() override;

  IObjectProperties DropLines;
  IObjectProperties HiLowLines;
  std::unique_ptr<TXlsxChartUpDownBars> UpDownBars;

  std::unique_ptr<TXlsxStockChart> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartDefinition> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxStockChart"; }
};

enum class TXlsxChartRadarStyle : int32_t { Standard = 0, Marker = 1, Filled = 2 };

class TXlsxRadarChart : public TXlsxChartGroupOf<TXlsxChartRadarSer> {
 public:
  TXlsxRadarChart() : TXlsxChartGroupOf(TChartType::Radar) {}

  TXlsxChartRadarStyle RadarStyle = TXlsxChartRadarStyle::Standard;
  bool VaryColors = false;

  std::unique_ptr<TXlsxRadarChart> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartDefinition> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxRadarChart"; }
};

enum class TXlsxChartScatterStyle : int32_t { None = 0, Line = 1, LineMarker = 2, Marker = 3, Smooth = 4, SmoothMarker = 5 };

class TXlsxScatterChart : public TXlsxChartGroupOf<TXlsxChartScatterSer> {
 public:
  TXlsxScatterChart() : TXlsxChartGroupOf(TChartType::Scatter) {}

  TXlsxChartScatterStyle ScatterStyle = TXlsxChartScatterStyle::Marker;
  bool VaryColors = false;

  std::unique_ptr<TXlsxScatterChart> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartDefinition> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxScatterChart"; }
};

// Pies have no axes.
class TXlsxPieChartShared : public TXlsxChartGroupOf<TXlsxChartPieSer, TXlsxChartDefinition> {
 public:
  TXlsxPieChartShared() : TXlsxChartGroupOf(TChartType::Pie) {}

  bool VaryColors = false;

  void CopyTo(TXlsxPieChartShared& dest, bool diffWorkbook, TFunctionCache* functionCache) const;
  const char* ClassName() const noexcept override { return "TXlsxPieChartShared"; }
};

class TXlsxPieChart : public TXlsxPieChartShared {
 public:
  // Degrees, 0 to 360.
  int32_t FirstSliceAng = 0;

  std::unique_ptr<TXlsxPieChart> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartDefinition> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxPieChart"; }
};

class TXlsxPie3DChart : public TXlsxPieChartShared {
 public:
  std::unique_ptr<TXlsxPie3DChart> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartDefinition> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxPie3DChart"; }
};

class TXlsxDoughnutChart : public TXlsxPieChartShared {
 public:
  int32_t FirstSliceAng = 0;
  // A fraction of the diameter.
  double HoleSize = 0.1;

  std::unique_ptr<TXlsxDoughnutChart> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartDefinition> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxDoughnutChart"; }
};

enum class TXlsxChartOfPieType : int32_t { Pie = 0, Bar = 1 };
enum class TXlsxChartSplitType : int32_t { Auto = 0, Cust = 1, Percent = 2, Pos = 3, Val = 4 };

class TXlsxOfPieChart : public TXlsxPieChartShared {
 public:
  TXlsxChartOfPieType OfPieType = TXlsxChartOfPieType::Pie;
  double GapWidth = 1.5;
  TXlsxChartSplitType SplitType = TXlsxChartSplitType::Auto;
  double SplitPos = 0.0;
  // The points in the second plot, with SplitType Cust.
  std::vector<int64_t> CustSplit;
  double SecondPieSize = 0.75;
  // One line format each.
  std::vector<IObjectProperties> SerLines;

  std::unique_ptr<TXlsxOfPieChart> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartDefinition> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxOfPieChart"; }
};

// Bar: horizontal bars; Col: vertical columns.
enum class TXlsxChartBarDir : int32_t { Bar = 0, Col = 1 };

class TXlsxBarChartShared : public TXlsxChartGroupOf<TXlsxChartBarSer> {
 public:
  TXlsxBarChartShared() : TXlsxChartGroupOf(TChartType::Bar) {}

  TXlsxChartBarDir BarDir = TXlsxChartBarDir::Col;
  TStackedMode Grouping = TStackedMode::Standard;
  bool VaryColors = false;

  void CopyTo(TXlsxBarChartShared& dest, bool diffWorkbook, TFunctionCache* functionCache) const;
  const char* ClassName() const noexcept override { return "TXlsxBarChartShared"; }
};

class TXlsxBarChart : public TXlsxBarChartShared {
 public:
  double GapWidth = 1.5;
  // A fraction from -1 to 1.
  double Overlap = 0.0;
  std::vector<IObjectProperties> SerLines;

  std::unique_ptr<TXlsxBarChart> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartDefinition> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxBarChart"; }
};

class TXlsxBar3DChart : public TXlsxBarChartShared {
 public:
  double GapWidth = 1.5;
  double GapDepth = 1.5;
  TXlsxChartShape Shape = TXlsxChartShape::Box;

  std::unique_ptr<TXlsxBar3DChart> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartDefinition> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxBar3DChart"; }
};

// The format of one colour band of a surface chart.
class TXlsxChartBandFmt : public TDedoDivObject {
 public:
  int64_t Idx = 0;
  IObjectProperties SpPr;

  std::unique_ptr<TXlsxChartBandFmt> Clone() const;
  const char* ClassName() const noexcept override { return "TXlsxChartBandFmt"; }
};

class TXlsxSurfaceChartShared : public TXlsxChartGroupOf<TXlsxChartSurfaceSer> {
 public:
  TXlsxSurfaceChartShared() : TXlsxChartGroupOf(TChartType::Surface) {}
  ~TXlsxSurfaceChartShared() override;

  bool Wireframe = false;
  std::vector<std::unique_ptr<TXlsxChartBandFmt>> BandFmts;

  void CopyTo(TXlsxSurfaceChartShared& dest, bool diffWorkbook, TFunctionCache* functionCache) const;
  const char* ClassName() const noexcept override { return "TXlsxSurfaceChartShared"; }
};

class TXlsxSurfaceChart : public TXlsxSurfaceChartShared {
 public:
  std::unique_ptr<TXlsxSurfaceChart> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartDefinition> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxSurfaceChart"; }
};

class TXlsxSurface3DChart : public TXlsxSurfaceChartShared {
 public:
  std::unique_ptr<TXlsxSurface3DChart> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartDefinition> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxSurface3DChart"; }
};

enum class TXlsxChartSizeRepresents : int32_t { Area = 0, Width = 1 };

class TXlsxBubbleChart : public TXlsxChartGroupOf<TXlsxChartBubbleSer> {
 public:
  TXlsxBubbleChart() : TXlsxChartGroupOf(TChartType::Bubble) {}

  bool VaryColors = false;
  bool Bubble3D = false;
  // A fraction of the default size.
  double BubbleScale = 1.0;
  bool ShowNegBubbles = false;
  TXlsxChartSizeRepresents SizeRepresents = TXlsxChartSizeRepresents::Area;

  std::unique_ptr<TXlsxBubbleChart> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartDefinition> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxBubbleChart"; }
};

}  // namespace dedodiv
