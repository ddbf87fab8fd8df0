#pragma once
// Fonts, fills and lines of chart elements as the chart API hands them out
// and takes them back.
//
// TZozChartFont is a value; its null state (an empty font name) says the
// element has no font of its own. The fill and line options are shared
// through their interfaces (IChartFillOptions and kin are shared pointers):
// they hold their shape fill or line by shared reference, getters hand out
// that same reference, and only Clone copies, deeply.

#include <cstdint>
#include <memory>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/values/ui_color.h"
#include "spreadsheet/values/zoz_format.h"

namespace dedodiv {

struct TZozChartFont {
  // 1 for a font made from a cell font, 0 from the parameterless Create,
  // -1 in the null value.
  double FScale = 0.0;
  // Derived from the chart's default font rather than stored with the element.
  bool FIsCalculated = false;
  TZozFont FFont;

  // Scale 0 and the default cell font ("Arial", 10 pt).
  static TZozChartFont Create();
  static TZozChartFont Create(const TZozFont& font);
  static TZozChartFont Null();
  // Only the font name counts: the scale is not looked at.
  bool IsNull() const { return FFont.IsNull(); }
  bool HasValue() const { return !IsNull(); }
  TZozChartFont Clone() const { return *this; }
};

class TChartFillOptions;
class TChartSeriesFillOptions;
class TChartLineOptions;
class TChartSeriesLineOptions;
using IChartFillOptions = std::shared_ptr<TChartFillOptions>;
using IChartSeriesFillOptions = std::shared_ptr<TChartSeriesFillOptions>;
using IChartLineOptions = std::shared_ptr<TChartLineOptions>;
using IChartSeriesLineOptions = std::shared_ptr<TChartSeriesLineOptions>;

// How an area is filled; an absent fill says nothing about it.
class TChartFillOptions : public TRefCountObject {
 public:
  explicit TChartFillOptions(IShapeFill fill) : FFill(std::move(fill)) {}
  // A solid fill of the colour, switched off when pattern (a BIFF8 area
  // pattern) is 0; the colour is kept either way.
  TChartFillOptions(TUIColor color, int32_t pattern);

  // A series form clones to a series form.
  virtual IChartFillOptions Clone() const;
  const IShapeFill& Get_Fill() const { return FFill; }
  const char* ClassName() const noexcept override { return "TChartFillOptions"; }

 protected:
  IShapeFill CloneFill() const { return FFill ? FFill->Clone() : nullptr; }

 private:
  IShapeFill FFill;
};
IChartFillOptions TChartFillOptions_Create(IShapeFill fill);

class TChartSeriesFillOptions : public TChartFillOptions {
 public:
  TChartSeriesFillOptions(IShapeFill fill, IShapeFill invertedFill, bool automaticColors, bool invertNegativeValues)
      : TChartFillOptions(std::move(fill)), FAutomaticColors(automaticColors),
        FInvertNegativeValues(invertNegativeValues), FInvertedFill(std::move(invertedFill)) {}
  TChartSeriesFillOptions(TUIColor color, int32_t pattern, bool automaticColors, bool invertNegativeValues)
      : TChartFillOptions(color, pattern), FAutomaticColors(automaticColors),
        FInvertNegativeValues(invertNegativeValues) {}

  IChartFillOptions Clone() const override;
  bool Get_AutomaticColors() const { return FAutomaticColors; }
  void Set_AutomaticColors(bool value) { FAutomaticColors = value; }
  bool Get_InvertNegativeValues() const { return FInvertNegativeValues; }
  void Set_InvertNegativeValues(bool value) { FInvertNegativeValues = value; }
  const IShapeFill& Get_InvertedFill() const { return FInvertedFill; }
  const char* ClassName() const noexcept override { return "TChartSeriesFillOptions"; }

 private:
  bool FAutomaticColors = false;
  bool FInvertNegativeValues = false;
  IShapeFill FInvertedFill;
};
IChartSeriesFillOptions TChartSeriesFillOptions_Create(IShapeFill fill, IShapeFill invertedFill,
                                                       bool automaticColors, bool invertNegativeValues);
IChartSeriesFillOptions TChartSeriesFillOptions_Create(TUIColor color, int32_t pattern, bool automaticColors,
                                                       bool invertNegativeValues);

// How a line or border is drawn; an absent line says nothing about it.
class TChartLineOptions : public TRefCountObject {
 public:
  explicit TChartLineOptions(IShapeLine line) : FShapeLine(std::move(line)) {}

  // A series form clones to a series form.
  virtual IChartLineOptions Clone() const;
  const IShapeLine& Get_Line() const { return FShapeLine; }
  const char* ClassName() const noexcept override { return "TChartLineOptions"; }

 protected:
  IShapeLine CloneLine() const { return FShapeLine ? FShapeLine->Clone() : nullptr; }

 private:
  IShapeLine FShapeLine;
};
IChartLineOptions TChartLineOptions_Create(IShapeLine line);

class TChartSeriesLineOptions : public TChartLineOptions {
 public:
  TChartSeriesLineOptions(IShapeLine line, bool automaticColors)
      : TChartLineOptions(std::move(line)), FAutomaticColors(automaticColors) {}

  IChartLineOptions Clone() const override;
  bool Get_AutomaticColors() const { return FAutomaticColors; }
  void Set_AutomaticColors(bool value) { FAutomaticColors = value; }
  const char* ClassName() const noexcept override { return "TChartSeriesLineOptions"; }

 private:
  bool FAutomaticColors = false;
};
IChartSeriesLineOptions TChartSeriesLineOptions_Create(IShapeLine line, bool automaticColors);

}  // namespace dedodiv
