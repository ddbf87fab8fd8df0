// The names of shape types and object types, and the connector style of a
// shape type.

#include <gtest/gtest.h>

#include "spreadsheet/drawing/line_arrow.h"
#include "spreadsheet/drawing/shape_properties.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(ShapeEnums, NamesOfShapeAndObjectTypes) {
  struct Case {
    int32_t value;
    std::u16string_view text;
  };
  for (const Case& c : {Case{0, u"NotPrimitive"}, Case{5, u"IsocelesTriangle"}, Case{202, u"TextBox"},
                        Case{203, u""}, Case{1000, u"LineInv"}, Case{1005, u""}, Case{1047, u"Trapezoid2007"},
                        Case{4095, u"Nil"}, Case{-1, u""}})
    EXPECT_EQ(TShapeTypeRTTI(c.value), c.text) << c.value;
  EXPECT_EQ(TObjectTypeRTTI(14), u"Label");
  EXPECT_EQ(TObjectTypeRTTI(-1), u"Undefined");
  EXPECT_EQ(TObjectTypeRTTI(30), u"MicrosoftOfficeDrawing");
  EXPECT_EQ(TObjectTypeRTTI(10), u"");
  EXPECT_EQ(TObjectTypeRTTI(21), u"");
}

TEST(ShapeEnums, ConnectorStyleOfAShapeType) {
  EXPECT_EQ(GetConnectorType(TShapeType::Line), TEscherConnectorType::None);
  EXPECT_EQ(GetConnectorType(TShapeType::StraightConnector1), TEscherConnectorType::Straight);
  EXPECT_EQ(GetConnectorType(TShapeType::BentConnector2), TEscherConnectorType::Bent);
  EXPECT_EQ(GetConnectorType(TShapeType::BentConnector5), TEscherConnectorType::Bent);
  EXPECT_EQ(GetConnectorType(TShapeType::CurvedConnector5), TEscherConnectorType::Curved);
  EXPECT_EQ(GetConnectorType(TShapeType::Callout1), TEscherConnectorType::None);
}

TEST(ShapeEnums, ArrowsCompareFieldByField) {
  const TLineArrow a = TLineArrow::Create(TArrowStyle::Normal, TArrowLen::Small, TArrowWidth::Large);
  const TLineArrow b = TLineArrow::Create(TArrowStyle::Normal, TArrowLen::Medium, TArrowWidth::Small);
  EXPECT_TRUE(a < b);
  EXPECT_EQ(a.CompareTo(b), -1);
  EXPECT_EQ(a.CompareTo(a), 0);
  EXPECT_TRUE(TLineArrow{} == TLineArrow::Create(TArrowStyle::None, TArrowLen::Small, TArrowWidth::Small));
}

} }  // namespace
}  // namespace dedodiv
