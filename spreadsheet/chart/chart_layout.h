#pragma once
// Layout values of the chart model: the relative rectangle of a chart element
// with its layout modes, and the chart enumerations carried as values.

#include <cstdint>
#include <type_traits>

#include "spreadsheet/core/nullable.h"

namespace dedodiv {

enum class TChartLayoutMode : uint8_t { Auto = 0, Factor = 1, Edge = 2 };

struct TChartRelativeRectangle {
  double FX1 = 0.0;
  double FY1 = 0.0;
  double FX2 = 0.0;
  double FY2 = 0.0;
  TChartLayoutMode FXMode = TChartLayoutMode::Auto;
  TChartLayoutMode FYMode = TChartLayoutMode::Auto;
  TChartLayoutMode FWidthMode = TChartLayoutMode::Auto;
  TChartLayoutMode FHeightMode = TChartLayoutMode::Auto;

  static TChartRelativeRectangle Create(TChartLayoutMode xMode, TChartLayoutMode yMode, TChartLayoutMode widthMode,
                                        TChartLayoutMode heightMode, double x1, double y1, double x2, double y2) {
    return TChartRelativeRectangle{x1, y1, x2, y2, xMode, yMode, widthMode, heightMode};
  }
  // All four modes Auto and all four numbers -1.
  static TChartRelativeRectangle Automatic() {
    return TChartRelativeRectangle{-1.0, -1.0, -1.0, -1.0, TChartLayoutMode::Auto, TChartLayoutMode::Auto,
                                   TChartLayoutMode::Auto, TChartLayoutMode::Auto};
  }
  friend bool operator==(const TChartRelativeRectangle&, const TChartRelativeRectangle&) = default;
};

// The value an empty nullable rectangle stands for.
inline TChartRelativeRectangle NullableDefaultValue(std::type_identity<TChartRelativeRectangle>) {
  return TChartRelativeRectangle::Automatic();
}

enum class TChartLayoutTarget : uint8_t { Outer = 0, Inner = 1 };

enum class TChartMarkerType : int32_t {
  None = 0,
  Square = 1,
  Diamond = 2,
  Triangle = 3,
  X = 4,
  Star = 5,
  DowJones = 6,
  StandardDeviation = 7,
  Circle = 8,
  Plus = 9,
  Image = 10
};

enum class TDateUnits : uint8_t { Days = 0, Months = 1, Years = 2 };

enum class TPlotEmptyCells : uint8_t { NotPlotted = 0, Zero = 1, Interpolated = 2 };

// Layout of the chart parts of an Open XML package.
enum class TXlsxChartLayoutMode : uint8_t { Factor = 0, Edge = 1 };
enum class TXlsxChartLayoutTarget : uint8_t { Outer = 0, Inner = 1 };

// A nullable form of each record above, as the public model uses them.
using NullableTChartRelativeRectangle = TNullable<TChartRelativeRectangle, u"NullableTChartRelativeRectangle">;
using NullableTDateUnits = TNullable<TDateUnits, u"NullableTDateUnits">;
using NullableTPlotEmptyCells = TNullable<TPlotEmptyCells, u"NullableTPlotEmptyCells">;
using NullableTXlsxChartLayoutMode = TNullable<TXlsxChartLayoutMode, u"NullableTXlsxChartLayoutMode">;
using NullableTXlsxChartLayoutTarget = TNullable<TXlsxChartLayoutTarget, u"NullableTXlsxChartLayoutTarget">;

}  // namespace dedodiv
