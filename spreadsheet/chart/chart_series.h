#pragma once
// A chart series as the chart API hands it out: its definitions, the values
// they gave when the chart was read, the indexes that place it, and its
// formatting, held per data point.
//
// The formatting parts (pie, marker and misc options, series options, legend
// entries and the two lists) are owned: a list or setter frees what it
// replaces, and an owner frees its parts. The fill, line and text options
// inside them are shared (their I... names are shared pointers). A series
// and a bubble series are shared through IChartSeries and IChartBubbleSeries.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "spreadsheet/chart/chart_fill_line.h"
#include "spreadsheet/chart/chart_layout.h"
#include "spreadsheet/chart/chart_plot_options.h"
#include "spreadsheet/chart/chart_text_options.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/ui_graphics.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

// How far a slice, or the whole pie series, is pulled out of the pie, in
// percent of the radius.
class TChartSeriesPieOptions : public TDedoDivObject {
 public:
  explicit TChartSeriesPieOptions(int32_t sliceDistance) : FSliceDistance(sliceDistance) {}
  int32_t FSliceDistance;

  virtual std::unique_ptr<TChartSeriesPieOptions> MemberwiseClone() const {
    return std::unique_ptr<TChartSeriesPieOptions>(new TChartSeriesPieOptions(*this));
  }
  std::unique_ptr<TChartSeriesPieOptions> Clone() const { return MemberwiseClone(); }
  const char* ClassName() const noexcept override { return "TChartSeriesPieOptions"; }

 protected:
  TChartSeriesPieOptions(const TChartSeriesPieOptions&) = default;
};

class TChartSeriesMarkerOptions : public TDedoDivObject {
 public:
  TChartSeriesMarkerOptions(IChartLineOptions lineFormat, IFillStylePtr fill, TChartMarkerType markerType,
                            bool automaticFillColors, bool automaticLineColors, int32_t markerSize,
                            const TUISize& markerImageSize, bool automaticShape)
      : FLineFormat(std::move(lineFormat)), FFill(std::move(fill)), FMarkerType(markerType),
        FAutomaticFillColors(automaticFillColors), FAutomaticLineColors(automaticLineColors),
        FMarkerSize(markerSize), FMarkerImageSize(markerImageSize), FAutomaticShape(automaticShape) {}

  IChartLineOptions FLineFormat;  // the marker's border
  IFillStylePtr FFill;
  TChartMarkerType FMarkerType;
  bool FAutomaticFillColors;
  bool FAutomaticLineColors;
  int32_t FMarkerSize;  // in twentieths of a point
  TUISize FMarkerImageSize;  // 0 by 0 without a picture
  bool FAutomaticShape;

  // Every field copied; the border and fill shared with this.
  virtual std::unique_ptr<TChartSeriesMarkerOptions> MemberwiseClone() const {
    return std::unique_ptr<TChartSeriesMarkerOptions>(new TChartSeriesMarkerOptions(*this));
  }
  std::unique_ptr<TChartSeriesMarkerOptions> Clone() const { return MemberwiseClone(); }
  const char* ClassName() const noexcept override { return "TChartSeriesMarkerOptions"; }

 protected:
  TChartSeriesMarkerOptions(const TChartSeriesMarkerOptions&) = default;
};

class TChartSeriesMiscOptions : public TDedoDivObject {
 public:
  TChartSeriesMiscOptions(bool smoothedLines, bool bubbles3D, bool hasShadow)
      : FSmoothedLines(smoothedLines), FBubbles3D(bubbles3D), FHasShadow(hasShadow) {}

  bool FSmoothedLines;
  bool FBubbles3D;
  bool FHasShadow;

  virtual std::unique_ptr<TChartSeriesMiscOptions> MemberwiseClone() const {
    return std::unique_ptr<TChartSeriesMiscOptions>(new TChartSeriesMiscOptions(*this));
  }
  std::unique_ptr<TChartSeriesMiscOptions> Clone() const { return MemberwiseClone(); }
  const char* ClassName() const noexcept override { return "TChartSeriesMiscOptions"; }

 protected:
  TChartSeriesMiscOptions(const TChartSeriesMiscOptions&) = default;
};

// The formatting of a whole series (point number -1) or of one data point.
// An absent part says nothing about that aspect.
class TChartSeriesOptions : public TDedoDivObject {
 public:
  // Stores copies: the fill and line options cloned, the parts cloned; the
  // caller keeps what it passed.
  TChartSeriesOptions(int32_t pointNumber, const IChartSeriesFillOptions& fillOptions,
                      const IChartSeriesLineOptions& lineOptions, const TChartSeriesPieOptions* pieOptions,
                      const TChartSeriesMarkerOptions* markerOptions, const TChartSeriesMiscOptions* miscOptions,
                      bool xlsxMode);
  // Stores the fill and line by reference and takes the parts over.
  static std::unique_ptr<TChartSeriesOptions> CreateNoClone(int32_t pointNumber, IChartSeriesFillOptions fillOptions,
                                                            IChartSeriesLineOptions lineOptions,
                                                            std::unique_ptr<TChartSeriesPieOptions> pieOptions,
                                                            std::unique_ptr<TChartSeriesMarkerOptions> markerOptions,
                                                            std::unique_ptr<TChartSeriesMiscOptions> miscOptions,
                                                            bool xlsxMode);
  // An independent copy, made as the copying constructor makes one.
  std::unique_ptr<TChartSeriesOptions> Clone() const;

  int32_t FPointNumber;  // -1 for the whole series
  IChartSeriesFillOptions FFillOptions;
  IChartSeriesLineOptions FLineOptions;
  // Read from an xlsx chart, or from a BIFF8 format with DrawingML shape
  // properties.
  bool FXlsxMode;

  TChartSeriesPieOptions* PieOptions() const { return FPieOptions.get(); }
  TChartSeriesMarkerOptions* MarkerOptions() const { return FMarkerOptions.get(); }
  TChartSeriesMiscOptions* MiscOptions() const { return FMiscOptions.get(); }
  // Each frees the part held before.
  void SetPieOptions(std::unique_ptr<TChartSeriesPieOptions> value) { FPieOptions = std::move(value); }
  void SetMarkerOptions(std::unique_ptr<TChartSeriesMarkerOptions> value) { FMarkerOptions = std::move(value); }
  void SetMiscOptions(std::unique_ptr<TChartSeriesMiscOptions> value) { FMiscOptions = std::move(value); }
  const char* ClassName() const noexcept override { return "TChartSeriesOptions"; }

 private:
  TChartSeriesOptions(int32_t pointNumber, bool xlsxMode) : FPointNumber(pointNumber), FXlsxMode(xlsxMode) {}

  std::unique_ptr<TChartSeriesPieOptions> FPieOptions;
  std::unique_ptr<TChartSeriesMarkerOptions> FMarkerOptions;
  std::unique_ptr<TChartSeriesMiscOptions> FMiscOptions;
};

// The formatting of a series by point index: -1 the whole series, 0 and up
// single points, visited in rising order.
class TSeriesOptionsList {
 public:
  using TMap = std::map<int32_t, std::unique_ptr<TChartSeriesOptions>>;

  // Stores options under their own point number, freeing any held there;
  // absent options are ignored.
  void Add(std::unique_ptr<TChartSeriesOptions> options);
  int32_t Count() const { return int32_t(FItems.size()); }
  // The options of a point, or nullptr when it has none.
  TChartSeriesOptions* Item(int32_t index) const;
  // Stores options under index, freeing any held there; absent options
  // leave the index without an entry.
  void SetItem(int32_t index, std::unique_ptr<TChartSeriesOptions> options);
  TMap::const_iterator begin() const { return FItems.begin(); }
  TMap::const_iterator end() const { return FItems.end(); }

 private:
  TMap FItems;
};

// A legend entry that differs from the default; its text format is shared.
class TLegendEntryOptions : public TDedoDivObject {
 public:
  TLegendEntryOptions(bool entryDeleted, IChartTextOptions textFormat)
      : FEntryDeleted(entryDeleted), FTextFormat(std::move(textFormat)) {}

  bool FEntryDeleted;
  IChartTextOptions FTextFormat;

  // Both fields copied; the text format shared.
  virtual std::unique_ptr<TLegendEntryOptions> MemberwiseClone() const {
    return std::unique_ptr<TLegendEntryOptions>(new TLegendEntryOptions(*this));
  }
  const char* ClassName() const noexcept override { return "TLegendEntryOptions"; }

 protected:
  TLegendEntryOptions(const TLegendEntryOptions&) = default;
};

// Legend entries by entry index, owned.
class TLegendOptionsList : public TDedoDivObject {
 public:
  using TMap = std::map<int32_t, std::unique_ptr<TLegendEntryOptions>>;

  // Stores entry under index, freeing any held there; an absent entry is
  // ignored.
  void Add(int32_t index, std::unique_ptr<TLegendEntryOptions> entry);
  int32_t Count() const { return int32_t(FItems.size()); }
  // The entry at index, or nullptr when there is none.
  TLegendEntryOptions* Item(int32_t index) const;
  TMap::const_iterator begin() const { return FItems.begin(); }
  TMap::const_iterator end() const { return FItems.end(); }
  const char* ClassName() const noexcept override { return "TLegendOptionsList"; }

 private:
  TMap FItems;
};

class TChartSeries;
class TChartBubbleSeries;
using IChartSeries = std::shared_ptr<TChartSeries>;
using IChartBubbleSeries = std::shared_ptr<TChartBubbleSeries>;

// Getters return what is stored and setters store what they are given;
// nothing is converted or checked.
class TChartSeries : public TRefCountObject {
 public:
  TChartSeries() = default;
  TChartSeries(const UString& titleDefinition, const UString& dataDefinition, const UString& categoriesDefinition,
               const TCellValue& titleValue, std::vector<TCellValue> dataValues,
               std::vector<TCellValue> categoriesValues, std::vector<UString> dataFormats,
               std::vector<UString> categoriesFormats, int32_t chartOptionsIndex, int32_t seriesIndex,
               int32_t seriesNumber);

  const UString& Get_TitleDefinition() const { return FTitleDefinition; }
  void Set_TitleDefinition(const UString& value) { FTitleDefinition = value; }
  const UString& Get_DataDefinition() const { return FDataDefinition; }
  void Set_DataDefinition(const UString& value) { FDataDefinition = value; }
  const UString& Get_CategoriesDefinition() const { return FCategoriesDefinition; }
  void Set_CategoriesDefinition(const UString& value) { FCategoriesDefinition = value; }
  const TCellValue& Get_TitleValue() const { return FTitleValue; }
  void Set_TitleValue(const TCellValue& value) { FTitleValue = value; }
  const std::vector<TCellValue>& Get_DataValues() const { return FDataValues; }
  void Set_DataValues(std::vector<TCellValue> value) { FDataValues = std::move(value); }
  // Set by a reader when the values range, evaluated as the chart shows
  // it, gave no values.
  bool Get_DataValuesHidden() const { return FDataValuesHidden; }
  void Set_DataValuesHidden(bool value) { FDataValuesHidden = value; }
  const std::vector<TCellValue>& Get_CategoriesValues() const { return FCategoriesValues; }
  void Set_CategoriesValues(std::vector<TCellValue> value) { FCategoriesValues = std::move(value); }
  // Categories of several levels as a table.
  const TFormulaValueArray& Get_CategoriesValuesArray() const {
    return FCategoriesValuesArray;
  }
  void Set_CategoriesValuesArray(TFormulaValueArray value) {
    FCategoriesValuesArray = std::move(value);
  }
  const std::vector<UString>& Get_DataFormats() const { return FDataFormats; }
  void Set_DataFormats(std::vector<UString> value) { FDataFormats = std::move(value); }
  const std::vector<UString>& Get_CategoriesFormats() const { return FCategoriesFormats; }
  void Set_CategoriesFormats(std::vector<UString> value) { FCategoriesFormats = std::move(value); }
  const std::vector<std::vector<UString>>& Get_CategoriesFormatsArray() const { return FCategoriesFormatsArray; }
  void Set_CategoriesFormatsArray(std::vector<std::vector<UString>> value) {
    FCategoriesFormatsArray = std::move(value);
  }
  int32_t Get_ChartOptionsIndex() const { return FChartOptionsIndex; }
  void Set_ChartOptionsIndex(int32_t value) { FChartOptionsIndex = value; }
  int32_t Get_SeriesIndex() const { return FSeriesIndex; }
  void Set_SeriesIndex(int32_t value) { FSeriesIndex = value; }
  int32_t Get_SeriesNumber() const { return FSeriesNumber; }
  void Set_SeriesNumber(int32_t value) { FSeriesNumber = value; }

  TSeriesOptionsList& Get_Options() { return FOptions; }
  const TSeriesOptionsList& Get_Options() const { return FOptions; }
  TLegendOptionsList& Get_LegendOptions() { return *FLegendOptions; }
  const TLegendOptionsList& Get_LegendOptions() const { return *FLegendOptions; }
  // Takes the list over and frees the one held before; absent gives an
  // empty list.
  void Set_LegendOptions(std::unique_ptr<TLegendOptionsList> value);
  // Absent when the series has none; owned by the series.
  TChartErrorBars* Get_HorizontalErrorBars() const { return FHorizontalErrorBars.get(); }
  void Set_HorizontalErrorBars(std::unique_ptr<TChartErrorBars> value) { FHorizontalErrorBars = std::move(value); }
  TChartErrorBars* Get_VerticalErrorBars() const { return FVerticalErrorBars.get(); }
  void Set_VerticalErrorBars(std::unique_ptr<TChartErrorBars> value) { FVerticalErrorBars = std::move(value); }
  const char* ClassName() const noexcept override { return "TChartSeries"; }

 private:
  UString FTitleDefinition;
  UString FDataDefinition;
  UString FCategoriesDefinition;
  TCellValue FTitleValue;
  std::vector<TCellValue> FDataValues;
  bool FDataValuesHidden = false;
  std::vector<TCellValue> FCategoriesValues;
  TFormulaValueArray FCategoriesValuesArray;
  std::vector<UString> FDataFormats;
  std::vector<UString> FCategoriesFormats;
  std::vector<std::vector<UString>> FCategoriesFormatsArray;
  int32_t FChartOptionsIndex = 0;
  int32_t FSeriesIndex = 0;
  int32_t FSeriesNumber = 0;
  TSeriesOptionsList FOptions;
  std::unique_ptr<TLegendOptionsList> FLegendOptions = std::make_unique<TLegendOptionsList>();
  std::unique_ptr<TChartErrorBars> FHorizontalErrorBars;
  std::unique_ptr<TChartErrorBars> FVerticalErrorBars;
};
IChartSeries TChartSeries_Create();
IChartSeries TChartSeries_Create(const UString& titleDefinition, const UString& dataDefinition,
                                 const UString& categoriesDefinition, const TCellValue& titleValue,
                                 std::vector<TCellValue> dataValues, std::vector<TCellValue> categoriesValues,
                                 std::vector<UString> dataFormats, std::vector<UString> categoriesFormats,
                                 int32_t chartOptionsIndex, int32_t seriesIndex, int32_t seriesNumber);

// The bubble sizes of a bubble series.
class TChartBubbleSeries : public TRefCountObject {
 public:
  const std::vector<TCellValue>& Get_DataValues() const { return FDataValues; }
  void Set_DataValues(std::vector<TCellValue> value) { FDataValues = std::move(value); }
  const UString& Get_DataDefinition() const { return FDataDefinition; }
  void Set_DataDefinition(const UString& value) { FDataDefinition = value; }
  const char* ClassName() const noexcept override { return "TChartBubbleSeries"; }

 private:
  std::vector<TCellValue> FDataValues;
  UString FDataDefinition;
};
IChartBubbleSeries TChartBubbleSeries_Create();

}  // namespace dedodiv
