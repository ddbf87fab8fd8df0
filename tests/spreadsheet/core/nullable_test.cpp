#include "spreadsheet/core/nullable.h"

#include <gtest/gtest.h>

#include "spreadsheet/chart/chart_layout.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/drawing/drawing_enums.h"
#include "spreadsheet/drawing/line_arrow.h"
#include "spreadsheet/values/drawing_coordinate.h"
#include "spreadsheet/values/table_formula.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(Nullable, NeverAssignedIsEmptyAndValueRaisesWithTheRecordName) {
  NullableInt32 n;
  EXPECT_FALSE(n.HasValue());
  EXPECT_TRUE(n.IsNull());
  try {
    (void)n.Value();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Invalid operation, NullableInt32 has no value");
  }
  struct Holder {
    NullableTXlsxChartLayoutTarget target;
    NullableTLineArrow arrows[3];
  } holder;
  EXPECT_FALSE(holder.target.HasValue());
  EXPECT_FALSE(holder.arrows[2].HasValue());
  try {
    (void)holder.target.Value();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Invalid operation, NullableTXlsxChartLayoutTarget has no value");
  }
  EXPECT_EQ(NullableTDrawingRelativeRect::TypeName(), u"NullableTDrawingRelativeRect");
}

TEST(Nullable, ZeroValuesArePresent) {
  const NullableInt32 zero = 0;
  const NullableBoolean no = false;
  const NullableTLineCap round = TLineCap::Round;
  EXPECT_TRUE(zero.HasValue());
  EXPECT_TRUE(no.HasValue());
  EXPECT_TRUE(round.HasValue());
  EXPECT_NE(zero, NullableInt32());
  EXPECT_NE(no, NullableBoolean::Null());
  EXPECT_NE(round, NullableTLineCap(TNull{}));
  EXPECT_EQ(zero.Value(), 0);
}

TEST(Nullable, NullLiteralEmptiesARecord) {
  NullableRealNumber r = 2.5;
  EXPECT_TRUE(r.HasValue());
  r = TNull{};
  EXPECT_TRUE(r.IsNull());
  EXPECT_EQ(r, NullableRealNumber::Null());
}

TEST(Nullable, EqualityAndCompare) {
  const NullableInt32 empty1, empty2;
  EXPECT_TRUE(empty1 == empty2);
  EXPECT_FALSE(empty1 != empty2);
  EXPECT_EQ(NullableInt32::Compare(empty1, empty2), 0);

  const NullableInt32 minus = -1000;
  EXPECT_EQ(NullableInt32::Compare(empty1, minus), 1);
  EXPECT_EQ(NullableInt32::Compare(minus, empty1), -1);
  EXPECT_EQ(NullableInt32::Compare(minus, NullableInt32(5)), -1);
  EXPECT_EQ(NullableInt32::Compare(NullableInt32(5), minus), 1);
  EXPECT_EQ(NullableInt32::Compare(NullableInt32(5), NullableInt32(5)), 0);

  // Unsigned values order as unsigned numbers.
  EXPECT_EQ(NullableUInt32::Compare(NullableUInt32(0xFFFFFFFFu), NullableUInt32(1u)), 1);
  // false before true.
  EXPECT_EQ(NullableBoolean::Compare(NullableBoolean(false), NullableBoolean(true)), -1);
  // Enumerations by ordinal; records by their own order.
  EXPECT_EQ(NullableTLineJoin::Compare(TLineJoin::Round, TLineJoin::Bevel), 1);
  EXPECT_EQ(NullableTDrawingCoordinate::Compare(TDrawingCoordinate{-5}, TDrawingCoordinate{3}), -1);
  EXPECT_EQ(NullableTLineArrow::Compare(TLineArrow::None(),
                                        TLineArrow::Create(TArrowStyle::None, TArrowLen::Large, TArrowWidth::Small)),
            -1);
}

TEST(Nullable, EmptyRecordsSortAfterValues) {
  std::vector<NullableRealNumber> v = {NullableRealNumber(), 3.0, NullableRealNumber(), -7.5, 0.0};
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return NullableRealNumber::Compare(a, b) < 0; });
  EXPECT_EQ(v[0].Value(), -7.5);
  EXPECT_EQ(v[1].Value(), 0.0);
  EXPECT_EQ(v[2].Value(), 3.0);
  EXPECT_TRUE(v[3].IsNull());
  EXPECT_TRUE(v[4].IsNull());
}

TEST(Nullable, NaNIsNeverEqual) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const NullableRealNumber a = nan, b = nan;
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
  EXPECT_EQ(NullableRealNumber::Compare(a, b), 1);
  EXPECT_EQ(NullableRealNumber::Compare(a, NullableRealNumber(1.0)), 1);
  EXPECT_EQ(NullableRealNumber::Compare(NullableRealNumber(1.0), a), 1);
}

TEST(Nullable, DefaultsOfEmptyRecords) {
  EXPECT_EQ(NullableInt32().GetValueOrDefault(), 0);
  EXPECT_EQ(NullableInt32().NotNull(), 0);
  EXPECT_FALSE(NullableBoolean().GetValueOrDefault());
  EXPECT_EQ(NullableTDrawingAlignment().GetValueOrDefault(), TDrawingAlignment::Left);

  const TChartRelativeRectangle automatic = NullableTChartRelativeRectangle().GetValueOrDefault();
  EXPECT_EQ(automatic.FX1, -1.0);
  EXPECT_EQ(automatic.FY2, -1.0);
  EXPECT_EQ(automatic.FWidthMode, TChartLayoutMode::Auto);

  EXPECT_EQ(NullableTLineArrow().NotNull(), TLineArrow::None());
  EXPECT_EQ(NullableTLineArrow().NotNull().FLen, TArrowLen::Medium);
  EXPECT_EQ(NullableTDrawingRelativeRect().NotNull(), TDrawingRelativeRect::Create());

  const NullableInt32 seven = 7;
  EXPECT_EQ(seven.GetValueOrDefault(), 7);
}

TEST(Nullable, DrawingColoursCompareByTheirOwnEquality) {
  NullableTDrawingColor empty;
  const NullableTDrawingColor red = TDrawingColor::FromRgb(255, 0, 0);
  EXPECT_NE(empty, red);
  EXPECT_EQ(red, NullableTDrawingColor(TDrawingColor::FromRgb(255, 0, 0)));
  EXPECT_NE(red, NullableTDrawingColor(TDrawingColor::FromRgb(254, 0, 0)));
  EXPECT_EQ(empty, NullableTDrawingColor(TNull{}));
  try {
    (void)empty.Value();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Invalid operation, NullableTDrawingColor has no value");
  }
}

TEST(Nullable, RecordsWithTextCopyIt) {
  NullableTTableFormula a = TTableFormula::Create(u"=[@Price]*2", false);
  NullableTTableFormula b = a;
  EXPECT_EQ(a, b);
  b = TTableFormula::Create(u"=[@Price]*2", true);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.Value().Get_Formula(), u"=[@Price]*2");
  EXPECT_EQ(NullableTTableFormula(TNull{}), NullableTTableFormula::Null());
}

} }  // namespace
}  // namespace dedodiv
