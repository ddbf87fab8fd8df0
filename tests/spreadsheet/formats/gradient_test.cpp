#include "spreadsheet/values/gradient.h"

#include <gtest/gtest.h>

#include <cmath>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/format_settings_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TGradientStops RedToBlue() {
  return {TGradientStop::Create(0, TExcelColor::FromArgb(0xFF0000)),
          TGradientStop::Create(1, TExcelColor::FromArgb(0x0000FF))};
}

using testing_support::CurrentLocale;

TEST(GradientStop, PositionMustLieInTheUnitRange) {
  const CurrentLocale invariant(u"");
  EXPECT_NO_THROW(TGradientStop::Create(1, TExcelColor()));
  try {
    TGradientStop::Create(1.0000001, TExcelColor());
    FAIL();
  } catch (const EDedoDivException& e) {
    EXPECT_EQ(e.Message(), u"Invalid value for parameter \"Position\": 1.0000001 is not on the range 0 - 1");
  }
  TGradientStop s = TGradientStop::Create(0.5, TExcelColor());
  EXPECT_THROW(s.Set_Position(-0.1), EDedoDivException);
  EXPECT_EQ(s.Get_Position(), 0.5);  // keeps its earlier value
  EXPECT_THROW(s.Set_Position(std::nan("")), EDedoDivException);
}

TEST(Gradient, EqualityAndHash) {
  const auto a = TExcelLinearGradient_Create(RedToBlue(), 90);
  const auto b = TExcelLinearGradient_Create(RedToBlue(), 90);
  EXPECT_TRUE(a->Equals(b.get()));
  EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
  EXPECT_FALSE(a->Equals(TExcelLinearGradient_Create(RedToBlue(), 45).get()));

  const TGradientStops stops = RedToBlue();
  const auto rect = TExcelRectangularGradient_Create(&stops, 0, 0, 0, 0);
  EXPECT_FALSE(TExcelLinearGradient_Create(RedToBlue(), 0)->Equals(rect.get()));
  EXPECT_FALSE(rect->Equals(TExcelLinearGradient_Create(RedToBlue(), 0).get()));

  // Without stops, equal when the angle or edges are.
  EXPECT_TRUE(TExcelLinearGradient_Create()->Equals(TExcelLinearGradient_Create().get()));
  EXPECT_TRUE(TExcelRectangularGradient_Create()->Equals(TExcelRectangularGradient_Create().get()));
  EXPECT_FALSE(TExcelLinearGradient_Create()->Equals(a.get()));

  // A different stop count or colour.
  TGradientStops three = RedToBlue();
  three.push_back(TGradientStop::Create(1, TExcelColor()));
  EXPECT_FALSE(a->Equals(TExcelLinearGradient_Create(three, 90).get()));
}

TEST(Gradient, CloneIsIndependentAndStopsAreTheStoredArray) {
  const auto source = TExcelLinearGradient_Create(RedToBlue(), 30);
  const auto clone = source->Clone();
  clone->Get_Stops()[0].Set_Color(TExcelColor::FromArgb(0x00FF00));
  EXPECT_TRUE(source->Get_Stops()[0].Get_Color() == TExcelColor::FromArgb(0xFF0000));
  EXPECT_FALSE(source->Equals(clone.get()));
  EXPECT_EQ(dynamic_cast<TExcelLinearGradient&>(*clone).Get_RotationAngle(), 30);

  source->Get_Stops()[1].Set_Position(0.5);
  EXPECT_EQ(source->Get_Stops()[1].Get_Position(), 0.5);

  source->CreateStops(3);
  ASSERT_EQ(source->Get_Stops().size(), 3u);
  EXPECT_EQ(source->Get_Stops()[2].Get_Position(), 0);
  EXPECT_TRUE(source->Get_Stops()[2].Get_Color().IsAutomatic());
}

TEST(Gradient, RectangleEdgesAreCheckedInOrder) {
  const CurrentLocale invariant(u"");
  try {
    TExcelRectangularGradient(nullptr, 0.5, 1.5, 0, 0);
    FAIL();
  } catch (const EDedoDivException& e) {
    EXPECT_EQ(e.Message(), u"Invalid value for parameter \"Left\": 1.5 is not on the range 0 - 1");
  }
  TExcelRectangularGradient g(nullptr, 0.1, 0.2, 0.3, 0.4);
  EXPECT_THROW(g.Set_Bottom(2), EDedoDivException);
  EXPECT_EQ(g.Get_Bottom(), 0.3);
  const auto clone = g.Clone();
  EXPECT_TRUE(g.Equals(clone.get()));
  EXPECT_EQ(g.GetHashCode(), clone->GetHashCode());
}

} }  // namespace
}  // namespace dedodiv
