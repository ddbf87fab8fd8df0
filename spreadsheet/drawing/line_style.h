#pragma once
// The DrawingML outline of a shape, connector or chart element: its fill,
// width, alignment, caps, compound type, dashing, joins, miter limit, arrow
// heads, and the XML of the child elements that were not interpreted.
// Every property is optional; an absent one is left to whoever uses the
// style. Line styles are immutable and shared.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/core/nullable.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/drawing/drawing_enums.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/line_arrow.h"

namespace dedodiv {

class ILineStyle : public TRefCountObject {
 public:
  virtual std::shared_ptr<ILineStyle> Clone() const = 0;
  // The line's fill with the placeholder colour replaced; none without a fill.
  virtual IFillStylePtr ReplacePhClr(const TDrawingColor& color) const = 0;
  virtual int32_t CompareTo(const TRefCountObject* other) const = 0;
  virtual IFillStylePtr Get_Fill() const = 0;
  // Width in EMU (9525 EMU is 0.75 point).
  virtual NullableInt32 Get_Width() const = 0;
  virtual NullableTPenAlignment Get_PenAlign() const = 0;
  virtual NullableTLineCap Get_LineCap() const = 0;
  virtual NullableTCompoundLineType Get_CompoundLineType() const = 0;
  virtual NullableTLineDashing Get_Dashing() const = 0;
  virtual NullableTLineJoin Get_Join() const = 0;
  // As a ratio of the width.
  virtual NullableRealNumber Get_MiterLim() const = 0;
  virtual NullableTLineArrow Get_HeadArrow() const = 0;
  virtual NullableTLineArrow Get_TailArrow() const = 0;
};
using ILineStylePtr = std::shared_ptr<ILineStyle>;

class TLineStyle : public ILineStyle {
 public:
  TLineStyle(IFillStylePtr fill, NullableInt32 width) : FFill(std::move(fill)), FWidth(width) {}
  TLineStyle(IFillStylePtr fill, NullableInt32 width, NullableTPenAlignment penAlign, NullableTLineCap lineCap,
             NullableTCompoundLineType compoundLineType, NullableTLineDashing dashing, NullableTLineJoin join,
             NullableRealNumber miterLim, NullableTLineArrow headArrow, NullableTLineArrow tailArrow,
             std::vector<UString> extra = {});

  std::shared_ptr<ILineStyle> Clone() const override;
  IFillStylePtr ReplacePhClr(const TDrawingColor& color) const override;
  // Width, alignment, cap, compound type, dashing, join, miter limit and the
  // arrows (a present value before an absent one), then the fill (a line
  // with a fill first), then the extra XML.
  int32_t CompareTo(const TRefCountObject* other) const override;
  bool Equals(const TRefCountObject* other) const override;
  // The fill and the extra XML take no part.
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TLineStyle"; }

  IFillStylePtr Get_Fill() const override { return FFill; }
  NullableInt32 Get_Width() const override { return FWidth; }
  NullableTPenAlignment Get_PenAlign() const override { return FPenAlign; }
  NullableTLineCap Get_LineCap() const override { return FLineCap; }
  NullableTCompoundLineType Get_CompoundLineType() const override { return FCompoundLineType; }
  NullableTLineDashing Get_Dashing() const override { return FDashing; }
  NullableTLineJoin Get_Join() const override { return FJoin; }
  NullableRealNumber Get_MiterLim() const override { return FMiterLim; }
  NullableTLineArrow Get_HeadArrow() const override { return FHeadArrow; }
  NullableTLineArrow Get_TailArrow() const override { return FTailArrow; }
  const std::vector<UString>& Extra() const { return FExtra; }

 private:
  IFillStylePtr FFill;
  NullableInt32 FWidth;
  NullableTPenAlignment FPenAlign;
  NullableTLineCap FLineCap;
  NullableTCompoundLineType FCompoundLineType;
  NullableTLineDashing FDashing;
  NullableTLineJoin FJoin;
  NullableRealNumber FMiterLim;
  NullableTLineArrow FHeadArrow;
  NullableTLineArrow FTailArrow;
  std::vector<UString> FExtra;
};

// The width lines take where one is needed and none is given: 0.75 point.
constexpr int32_t TLineStyle_DefaultWidth = 9525;

// A line with that fill (none when null) and every other property absent.
ILineStylePtr TLineStyle_Create(IFillStylePtr fill);
ILineStylePtr TLineStyle_Create(IFillStylePtr fill, NullableInt32 width);
ILineStylePtr TLineStyle_Create(IFillStylePtr fill, NullableInt32 width, NullableTPenAlignment penAlign,
                                NullableTLineCap lineCap, NullableTCompoundLineType compoundLineType,
                                NullableTLineDashing dashing, NullableTLineJoin join, NullableRealNumber miterLim,
                                NullableTLineArrow headArrow, NullableTLineArrow tailArrow,
                                std::vector<UString> extra = {});
// The XML of the child elements the reader did not interpret; empty for
// lines of other classes.
std::vector<UString> TLineStyle_FExtra(const ILineStyle& line);

}  // namespace dedodiv
