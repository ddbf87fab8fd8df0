#pragma once
// The four axes of an xlsx chart's plot area: value, category, date and
// series axes over the axis base. Each kind adds the fields of its element
// and gives the base its kind at construction; a copy is deep and of the
// same kind. Percentages are fractions (1.0 is 100 %).

#include <cstdint>
#include <memory>

#include "spreadsheet/chart/xlsx_chart_bases.h"
#include "spreadsheet/chart/xlsx_chart_extras.h"

namespace dedodiv {

enum class TXlsxChartCrossBetween : int32_t { Between = 0, MidpointOfCategory = 1 };
enum class TXlsxChartLabelAlign : int32_t { Center = 0, Left = 1, Right = 2 };

class TXlsxChartValueAxis : public TXlsxChartAxis {
 public:
  TXlsxChartValueAxis() : TXlsxChartAxis(TChartAxisType::Value) {}
  ~TXlsxChartValueAxis() override;

  TXlsxChartCrossBetween CrossBetween = TXlsxChartCrossBetween::Between;
  // Null for automatic.
  NullableRealNumber MajorUnit;
  NullableRealNumber MinorUnit;
  std::unique_ptr<TXlsxChartDispUnits> DispUnits;

  std::unique_ptr<TXlsxChartValueAxis> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartAxis> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  // The text of the display-units label, when there is one.
  TXlsxChartTx* GetExtraTx() const override;
  const char* ClassName() const noexcept override { return "TXlsxChartValueAxis"; }
};

class TXlsxChartCategoryAxis : public TXlsxChartAxis {
 public:
  TXlsxChartCategoryAxis() : TXlsxChartAxis(TChartAxisType::Category) {}

  bool Auto = false;
  TXlsxChartLabelAlign LblAlgn = TXlsxChartLabelAlign::Center;
  double LblOffset = 0.0;
  // Null, or 0 and less, is not written.
  NullableInt64 TickLblSkip;
  NullableInt64 TickMarkSkip;
  bool NoMultiLvlLbl = false;

  std::unique_ptr<TXlsxChartCategoryAxis> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartAxis> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxChartCategoryAxis"; }
};

class TXlsxChartDateAxis : public TXlsxChartAxis {
 public:
  TXlsxChartDateAxis() : TXlsxChartAxis(TChartAxisType::Date) {}

  bool Auto = false;
  double LblOffset = 1.0;
  NullableTDateUnits BaseTimeUnit;
  // 0 and less is automatic.
  double MajorUnit = 0.0;
  NullableTDateUnits MajorTimeUnit;
  double MinorUnit = 0.0;
  NullableTDateUnits MinorTimeUnit;

  std::unique_ptr<TXlsxChartDateAxis> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartAxis> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxChartDateAxis"; }
};

// The depth axis of a 3-D chart.
class TXlsxChartSeriesAxis : public TXlsxChartAxis {
 public:
  TXlsxChartSeriesAxis() : TXlsxChartAxis(TChartAxisType::Series) {}

  NullableInt64 TickLblSkip;
  NullableInt64 TickMarkSkip;

  std::unique_ptr<TXlsxChartSeriesAxis> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartAxis> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxChartSeriesAxis"; }
};

}  // namespace dedodiv
