// Coordinates, gradient stops, fills, lines, effects and the theme's style
// lists as values: construction, placeholder replacement, and an order that
// is safe for sorting and agrees with equality and the hash.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/drawing/effects.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/line_style.h"
#include "spreadsheet/drawing/theme.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using T = TColorTransformType;

TEST(DrawingCoordinate, UnitsRoundToWholeEmu) {
  EXPECT_EQ(TDrawingCoordinate::FromMm(1).Get_Emu(), 36000);
  EXPECT_EQ(TDrawingCoordinate::FromCm(1).Get_Emu(), 360000);
  EXPECT_EQ(TDrawingCoordinate::FromInches(1).Get_Emu(), 914400);
  EXPECT_EQ(TDrawingCoordinate::FromPoints(0.5).Get_Emu(), 6350);
  EXPECT_EQ(TDrawingCoordinate::FromPi(1).Get_Emu(), 152400);
  EXPECT_EQ(TDrawingCoordinate::FromPc(1).Get_Emu(), 152400);
  EXPECT_EQ(TDrawingCoordinate::Create(0.5, TDrawingUnit::emu).Get_Emu(), 0);
  EXPECT_EQ(TDrawingCoordinate::Create(1.5, TDrawingUnit::emu).Get_Emu(), 2);
  EXPECT_EQ(TDrawingCoordinate::Create(2.5, TDrawingUnit::emu).Get_Emu(), 2);
  EXPECT_EQ(TDrawingCoordinate::FromPixels(96).Get_Emu(), 914400);
  EXPECT_EQ(TDrawingCoordinate::Create(int64_t(9525)).Get_Pixels(), 1.0);
  EXPECT_EQ(TDrawingCoordinate::Create(int64_t(914400)).Get_Pixels(), 96.0);
  EXPECT_EQ(TDrawingCoordinate::Create(int64_t(TLineStyle_DefaultWidth)).Get_Points(), 0.75);
  EXPECT_THROW(TDrawingCoordinate::Create(1.0, TDrawingUnit(7)), EDedoDivException);

  // Lengths past 2^31 EMU hash without raising, and apart from their low half.
  const TDrawingCoordinate far = TDrawingCoordinate::Create(int64_t(1) << 40);
  const TDrawingCoordinate low = TDrawingCoordinate::Create(int64_t(0));
  EXPECT_NO_THROW(far.GetHashCode());
  EXPECT_NE(far.GetHashCode(), low.GetHashCode());
  EXPECT_EQ(far.CompareTo(low), 1);
}

TEST(DrawingRelativeRect, SizesAndOrder) {
  const auto r = TDrawingRelativeRect::Create(0.1, 0.2, 0.9, 0.7);
  EXPECT_NEAR(r.Get_Width(), 0.8, 1e-15);
  EXPECT_NEAR(r.Get_Height(), 0.5, 1e-15);
  EXPECT_EQ(r.CompareTo(TDrawingRelativeRect::Create(0.1, 0.2, 0.9, 0.8)), -1);
  EXPECT_EQ(r.CompareTo(TDrawingRelativeRect::Create(0.1, 0.2, 0.9, 0.6)), 1);
  EXPECT_TRUE(r.Equals(TDrawingRelativeRect::Create(0.1, 0.2, 0.9, 0.7)));
}

TEST(DrawingGradientStop, PositionsAreChecked) {
  const TDrawingColor red = TDrawingColor::FromRgb(255, 0, 0);
  const TDrawingColor blue = TDrawingColor::FromRgb(0, 0, 255);
  EXPECT_EQ(TDrawingGradientStop::Create(0.25, blue).CompareTo(TDrawingGradientStop::Create(0.75, red)), -1);
  EXPECT_EQ(TDrawingGradientStop::Create(0.5, red).CompareTo(TDrawingGradientStop::Create(0.5, blue)),
            red.CompareTo(blue));
  TDrawingGradientStop stop = TDrawingGradientStop::Create(0.5, red);
  EXPECT_NO_THROW(stop.Set_Position(1));
  for (double bad : {-0.01, 1.01}) {
    try {
      stop.Set_Position(bad);
      ADD_FAILURE() << bad;
    } catch (const EDedoDivCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidValue);
      EXPECT_NE(e.Message().find(u"\"Position\""), std::u16string::npos);
    }
  }
  EXPECT_EQ(stop.Get_Position(), 1);
}

IFillStylePtr Gradient(std::vector<TDrawingGradientStop> stops, std::unique_ptr<TDrawingGradientDef> def = nullptr,
                       NullableTDrawingRelativeRect tile = {}) {
  return TGradientFill_Create(tile, true, TFlipMode::None, std::move(stops), std::move(def));
}

TEST(Fills, GradientStopsSortAndPlaceholdersAreReplaced) {
  const TDrawingColor a = TDrawingColor::FromRgb(1, 1, 1);
  const TDrawingColor b = TDrawingColor::FromRgb(2, 2, 2);
  auto fill = std::static_pointer_cast<TGradientFill>(Gradient(
      {TDrawingGradientStop::Create(1, a), TDrawingGradientStop::Create(0, a), TDrawingGradientStop::Create(0.5, b),
       TDrawingGradientStop::Create(0.5, a)}));
  const auto& stops = fill->Get_GradientStops();
  ASSERT_EQ(stops.size(), 4u);
  EXPECT_EQ(stops[0].Get_Position(), 0);
  EXPECT_EQ(stops[1].Get_Color(), a);
  EXPECT_EQ(stops[2].Get_Color(), b);
  EXPECT_EQ(stops[3].Get_Position(), 1);

  const TDrawingColor accent = TDrawingColor::FromTheme(TThemeColor::Accent1, {{T::Tint, 0.2}});
  const TDrawingColor ph = TDrawingColor::FromTheme(TThemeColor::None, {{T::Shade, 0.5}});
  const IFillStylePtr solid = TSolidFill_Create(TDrawingColor::FromTheme(TThemeColor::None));
  EXPECT_TRUE(solid->ReplacePhClr(accent)->Equals(TSolidFill_Create(accent).get()));
  const IFillStylePtr plain = TSolidFill_Create(a);
  const IFillStylePtr replaced = plain->ReplacePhClr(accent);
  EXPECT_NE(replaced.get(), plain.get());
  EXPECT_TRUE(replaced->Equals(plain.get()));
  const IFillStylePtr pattern = TPatternFill_Create(ph, a, TDrawingPattern::cross);
  EXPECT_TRUE(pattern->ReplacePhClr(accent)->Equals(
      TPatternFill_Create(TDrawingColor::FromTheme(TThemeColor::Accent1, {{T::Tint, 0.2}, {T::Shade, 0.5}}), a,
                          TDrawingPattern::cross)
          .get()));
  const IFillStylePtr gradient = Gradient({TDrawingGradientStop::Create(0, ph)}, TDrawingLinearGradient::Create(90, true));
  auto replacedGradient = std::static_pointer_cast<TGradientFill>(gradient->ReplacePhClr(accent));
  EXPECT_EQ(replacedGradient->Get_GradientStops()[0].Get_Color(), ph.ReplacePhClr(accent));
  EXPECT_NE(replacedGradient->Get_GradientDef(), static_cast<const TGradientFill&>(*gradient).Get_GradientDef());
  EXPECT_EQ(TNoFill_Create()->ReplacePhClr(accent)->Get_FillStyleType(), TFillStyleType::NoFill);
  EXPECT_EQ(TGroupFill_Create()->ReplacePhClr(accent)->Get_FillStyleType(), TFillStyleType::Group);

  // Tile rectangle present after absent; a definition after none.
  EXPECT_EQ(Gradient({}, nullptr, TDrawingRelativeRect::Create())->CompareTo(Gradient({}).get()), 1);
  EXPECT_EQ(Gradient({})->CompareTo(Gradient({}, TDrawingLinearGradient::Create(0, false)).get()), -1);
  EXPECT_EQ(Gradient({})->CompareTo(Gradient({}).get()), 0);
}

// Kinds compare first: a solid fill against a pattern fill is less from one
// side and greater from the other.
TEST(Fills, KindsOrderBothWays) {
  const IFillStylePtr solid = TSolidFill_Create(TDrawingColor::FromRgb(1, 2, 3));
  const IFillStylePtr pattern = TPatternFill_Create(TDrawingColor::FromRgb(0, 0, 0), TDrawingColor::FromRgb(1, 1, 1),
                                                    TDrawingPattern::pct5);
  EXPECT_EQ(solid->CompareTo(pattern.get()), -pattern->CompareTo(solid.get()));
  EXPECT_NE(solid->CompareTo(pattern.get()), 0);
  EXPECT_EQ(TNoFill_Create()->CompareTo(solid.get()), -1);
  EXPECT_EQ(solid->CompareTo(TNoFill_Create().get()), 1);
  EXPECT_EQ(solid->CompareTo(nullptr), -1);
}

template <class P>
void ExpectStrictWeakOrder(const std::vector<P>& values, const std::function<int32_t(const P&, const P&)>& cmp,
                           const std::function<int32_t(const P&)>& hash) {
  for (const P& a : values) {
    EXPECT_EQ(cmp(a, a), 0);
    for (const P& b : values) {
      const int32_t ab = cmp(a, b);
      EXPECT_EQ(ab > 0, cmp(b, a) < 0);
      EXPECT_EQ(ab == 0, cmp(b, a) == 0);
      if (ab == 0) {
        EXPECT_EQ(hash(a), hash(b));
      }
      for (const P& c : values)
        if (ab < 0 && cmp(b, c) < 0) {
          EXPECT_LT(cmp(a, c), 0);
        }
    }
  }
}

std::vector<TDrawingColor> SomeColors() {
  return {TDrawingColor::FromRgb(1, 2, 3), TDrawingColor::FromTheme(TThemeColor::None, {{T::Shade, 0.5}}),
          TDrawingColor::FromPreset(TPresetColor::Red)};
}

std::vector<IFillStylePtr> SomeFills() {
  std::vector<IFillStylePtr> fills = {TNoFill_Create(), TGroupFill_Create(), TNoFill_Create()};
  for (const TDrawingColor& c : SomeColors()) {
    fills.push_back(TSolidFill_Create(c));
    fills.push_back(TPatternFill_Create(c, TDrawingColor::FromRgb(9, 9, 9), TDrawingPattern::horz));
    fills.push_back(TPatternFill_Create(c, TDrawingColor::FromRgb(9, 9, 9), TDrawingPattern::zigZag));
    fills.push_back(Gradient({TDrawingGradientStop::Create(0.5, c)}));
    fills.push_back(Gradient({TDrawingGradientStop::Create(0.5, c)}, TDrawingLinearGradient::Create(45, true)));
    fills.push_back(Gradient({TDrawingGradientStop::Create(0.5, c)},
                             TDrawingPathGradient::Create(NullableTDrawingRelativeRect::Null(), TPathShadeType::Rect)));
  }
  for (int32_t i = 0; i < 4; ++i) {
    fills.push_back(TFillStyleList::GetDefaultFillStyle(i));
    fills.push_back(TFillStyleList::GetDefaultBkFillStyle(i));
  }
  return fills;
}

TEST(Fills, OrderIsStrictWeakAndAgreesWithHash) {
  const std::vector<IFillStylePtr> fills = SomeFills();
  ExpectStrictWeakOrder<IFillStylePtr>(
      fills, [](const IFillStylePtr& a, const IFillStylePtr& b) { return a->CompareTo(b.get()); },
      [](const IFillStylePtr& a) { return a->GetHashCode(); });
  for (const IFillStylePtr& f : fills) {
    EXPECT_TRUE(f->Clone()->Equals(f.get()));
    EXPECT_EQ(f->Clone()->GetHashCode(), f->GetHashCode());
  }
  // Sorting mixed kinds is well defined.
  std::vector<IFillStylePtr> sorted = fills;
  std::sort(sorted.begin(), sorted.end(),
            [](const IFillStylePtr& a, const IFillStylePtr& b) { return a->CompareTo(b.get()) < 0; });
  for (size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(sorted[i - 1]->CompareTo(sorted[i].get()), 0);
}

TEST(Lines, OrderFillAndPlaceholders) {
  const IFillStylePtr fill = TSolidFill_Create(TDrawingColor::FromTheme(TThemeColor::None));
  const ILineStylePtr a = TLineStyle_Create(fill);
  const ILineStylePtr b = TLineStyle_Create(fill);
  EXPECT_TRUE(a->Equals(b.get()));
  EXPECT_EQ(a->CompareTo(b.get()), 0);
  // A present width sorts before an absent one.
  EXPECT_EQ(TLineStyle_Create(fill, 12700)->CompareTo(a.get()), -1);
  EXPECT_EQ(a->CompareTo(TLineStyle_Create(fill, 12700).get()), 1);
  // A line with a fill before one without.
  EXPECT_EQ(a->CompareTo(TLineStyle_Create(nullptr).get()), -1);
  EXPECT_EQ(TLineStyle_Create(nullptr)->CompareTo(a.get()), 1);

  EXPECT_EQ(TLineStyle_Create(nullptr)->ReplacePhClr(TDrawingColor::FromRgb(1, 2, 3)), nullptr);
  const IFillStylePtr real = a->ReplacePhClr(TDrawingColor::FromRgb(1, 2, 3));
  EXPECT_TRUE(real->Equals(TSolidFill_Create(TDrawingColor::FromRgb(1, 2, 3)).get()));
  EXPECT_TRUE(a->Get_Fill()->Equals(fill.get()));

  const ILineStylePtr copy = a->Clone();
  EXPECT_TRUE(copy->Equals(a.get()));
  EXPECT_NE(copy->Get_Fill().get(), a->Get_Fill().get());

  auto withExtra = [&](std::vector<UString> extra) {
    return TLineStyle_Create(fill, 9525, TPenAlignment::Inset, TLineCap::Round, TCompoundLineType::Double,
                             TLineDashing::DashSys, TLineJoin::Miter, 8.0, TLineArrow::None(),
                             TLineArrow::Create(TArrowStyle::Oval, TArrowLen::Large, TArrowWidth::Small),
                             std::move(extra));
  };
  const ILineStylePtr x = withExtra({u"<a:extLst/>"});
  EXPECT_FALSE(x->Equals(withExtra({}).get()));
  EXPECT_EQ(TLineStyle_FExtra(*x), std::vector<UString>{u"<a:extLst/>"});
  EXPECT_EQ(x->Get_MiterLim().Value(), 8.0);
  EXPECT_EQ(x->Get_TailArrow().Value().FStyle, TArrowStyle::Oval);

  std::vector<ILineStylePtr> lines = {a, b, TLineStyle_Create(nullptr), x, withExtra({}), withExtra({u"<b/>"})};
  for (int32_t i = -1; i < 4; ++i) lines.push_back(TLineStyleList::GetDefaultLineStyle(i));
  for (const IFillStylePtr& f : SomeFills()) lines.push_back(TLineStyle_Create(f, 100));
  ExpectStrictWeakOrder<ILineStylePtr>(
      lines, [](const ILineStylePtr& p, const ILineStylePtr& q) { return p->CompareTo(q.get()); },
      [](const ILineStylePtr& p) { return p->GetHashCode(); });
}

std::unique_ptr<TEffectList> ListWith(std::function<void(TEffectList&)> fill) {
  auto list = std::make_unique<TEffectList>();
  fill(*list);
  return list;
}

TEST(Effects, OrderAndEquality) {
  const TDrawingColor black = TDrawingColor::FromRgb(0, 0, 0);
  TBlurEffect growing(10000, true), still(10000, false);
  EXPECT_EQ(still.CompareTo(&growing), -1);
  EXPECT_EQ(growing.CompareTo(&still), 1);

  auto glowOnly = ListWith([&](TEffectList& l) { l.Glow = std::make_unique<TGlowEffect>(black, 5); });
  auto glowAndEdges = ListWith([&](TEffectList& l) {
    l.Glow = std::make_unique<TGlowEffect>(black, 5);
    l.SoftEdges = std::make_unique<TSoftEdgesEffect>(3);
  });
  EXPECT_EQ(glowOnly->CompareTo(glowAndEdges.get()), 1);
  EXPECT_FALSE(glowOnly->Equals(glowAndEdges.get()));

  TOuterShadowEffect outer(black, 1, 2, 45, 1, 1, 0, 0, TDrawingRectAlign::Bottom, false);
  TInnerShadowEffect inner(black, 1, 2, 45);
  EXPECT_EQ(outer.CompareTo(&inner), -inner.CompareTo(&outer));
  EXPECT_NE(outer.CompareTo(&inner), 0);
  EXPECT_EQ(outer.CompareTo(nullptr), -1);

  // Overlays without fills compare their blend modes, as their hashes do.
  TFillOverlayEffect over(nullptr, TOverlayBlendMode::Over), mult(nullptr, TOverlayBlendMode::Mult);
  EXPECT_NE(over.CompareTo(&mult), 0);
  EXPECT_FALSE(over.Equals(&mult));

  auto props = TEffectProperties_Create();
  EXPECT_FALSE(props->Get_HasEffects());
  props->Set_EffectLst(glowOnly->Clone());
  EXPECT_TRUE(props->Get_HasEffects());
  props->Set_EffectDag(std::make_unique<TEffectContainer>(u"<a:effectDag/>"));
  EXPECT_TRUE(props->Get_IsDag());
  EXPECT_EQ(props->Get_EffectLst(), nullptr);
  const IEffectPropertiesPtr copy = props->Clone();
  EXPECT_EQ(props->CompareTo(copy.get()), 0);
  EXPECT_TRUE(props->Equals(copy.get()));
  EXPECT_EQ(props->GetHashCode(), copy->GetHashCode());
  const IFillStylePtr notProps = TNoFill_Create();
  EXPECT_EQ(props->CompareTo(notProps.get()), -1);

  // Effects of every kind, each twice: a strict weak order agreeing with the hash.
  std::vector<std::shared_ptr<TDrawingEffect>> effects;
  for (int32_t i = 0; i < 2; ++i) {
    const TDrawingColor c = i ? TDrawingColor::FromTheme(TThemeColor::None, {{T::Alpha, 0.4}}) : black;
    effects.push_back(std::make_shared<TBlurEffect>(i * 100, i == 0));
    effects.push_back(std::make_shared<TFillOverlayEffect>(i ? TSolidFill_Create(c) : nullptr, TOverlayBlendMode::Screen));
    effects.push_back(std::make_shared<TGlowEffect>(c, 5));
    effects.push_back(std::make_shared<TInnerShadowEffect>(c, 1, 2, 45.5 * i));
    effects.push_back(std::make_shared<TOuterShadowEffect>(c, 1, 2, 45, 1, 0.5 * i, 0, 0, TDrawingRectAlign::Top, i));
    effects.push_back(
        std::make_shared<TPresetShadowEffect>(c, TPresetShadowEffectType(i * 19), 1, 2));
    effects.push_back(std::make_shared<TReflectionEffect>(1, 0.5, 0, 0.3 * i, 1, 0, 90, 90, 1, -1, 0, 0,
                                                          TDrawingRectAlign::BottomLeft, true));
    effects.push_back(std::make_shared<TSoftEdgesEffect>(i));
    effects.push_back(std::make_shared<TEffectContainer>(i ? u"<a:effectDag/>" : u""));
  }
  for (size_t i = 0, n = effects.size(); i < n; ++i) effects.push_back(std::shared_ptr<TDrawingEffect>(effects[i]->CloneEffect()));
  ExpectStrictWeakOrder<std::shared_ptr<TDrawingEffect>>(
      effects,
      [](const std::shared_ptr<TDrawingEffect>& p, const std::shared_ptr<TDrawingEffect>& q) {
        return p->CompareTo(q.get());
      },
      [](const std::shared_ptr<TDrawingEffect>& p) { return p->GetHashCode(); });
}

TEST(EffectStyles, AbsentPropertiesCompareWithoutFailing) {
  const IEffectStylePtr a = TEffectStyle_Create();
  const IEffectStylePtr b = TEffectStyle_Create();
  EXPECT_TRUE(a->Equals(b.get()));
  EXPECT_FALSE(a->HasOuterShadowEffect());
  b->EnsureEffectLst()->OuterShadow = std::make_unique<TOuterShadowEffect>(
      TDrawingColor::FromRgb(0, 0, 0), 1, 2, 3, 1, 1, 0, 0, TDrawingRectAlign::Center, false);
  EXPECT_TRUE(b->HasOuterShadowEffect());
  EXPECT_FALSE(a->Equals(b.get()));
  EXPECT_FALSE(b->Equals(a.get()));
  const IEffectStylePtr copy = b->Clone();
  EXPECT_TRUE(copy->Equals(b.get()));
  EXPECT_NE(copy->Get_Properties().get(), b->Get_Properties().get());
  a->Set_Scene3D(u"<a:scene3d/>");
  EXPECT_FALSE(a->Equals(TEffectStyle_Create().get()));
}

TEST(ThemeFormatScheme, BuiltInStylesAndStandardLists) {
  EXPECT_EQ(TFillStyleList::GetDefaultFillStyle(3)->Get_FillStyleType(), TFillStyleType::NoFill);
  EXPECT_EQ(TFillStyleList::GetDefaultFillStyle(-1)->Get_FillStyleType(), TFillStyleType::NoFill);
  const ILineStylePtr none = TLineStyleList::GetDefaultLineStyle(5);
  EXPECT_EQ(none->Get_Fill(), nullptr);
  EXPECT_EQ(none->Get_Width().Value(), 0);
  const ILineStylePtr subtle = TLineStyleList::GetDefaultLineStyle(0);
  EXPECT_EQ(subtle->Get_Width().Value(), 9525);
  EXPECT_EQ(subtle->Get_LineCap().Value(), TLineCap::Flat);
  EXPECT_TRUE(subtle->Get_Join().IsNull());
  EXPECT_EQ(TLineStyleList::GetDefaultLineStyle(2)->Get_Width().Value(), 38100);

  auto moderate = std::static_pointer_cast<TGradientFill>(TFillStyleList::GetDefaultFillStyle(1));
  ASSERT_EQ(moderate->Get_GradientStops().size(), 3u);
  EXPECT_EQ(moderate->Get_GradientStops()[1].Get_Position(), 0.35);
  auto* linear = dynamic_cast<const TDrawingLinearGradient*>(moderate->Get_GradientDef());
  ASSERT_NE(linear, nullptr);
  EXPECT_EQ(linear->Get_Angle(), 270);
  EXPECT_TRUE(linear->Get_Scaled());

  TFillStyleList list;
  EXPECT_TRUE(list.IsStandard(false));
  list.Add(nullptr);
  list.Add(TFillStyleList::GetDefaultFillStyle(1));
  list.Add(nullptr);
  EXPECT_TRUE(list.IsStandard(false));
  EXPECT_FALSE(list.IsStandard(true));
  list.Add(TNoFill_Create());
  EXPECT_FALSE(list.IsStandard(false));
  EXPECT_THROW(list.Item(4), EDedoDivException);
  EXPECT_THROW(list.Item(-1), EDedoDivException);
  EXPECT_EQ(list.Clone()->Item(0), nullptr);

  // The real fill of a theme style has the shape's colour in place of phClr.
  const TDrawingColor accent = TDrawingColor::FromTheme(TThemeColor::Accent2);
  auto real = std::static_pointer_cast<TGradientFill>(list.GetRealFillStyle(1, accent));
  EXPECT_EQ(real->Get_GradientStops()[0].Get_Color(),
            TDrawingColor::FromTheme(TThemeColor::Accent2, {{T::Tint, 0.5}, {T::SatMod, 3}}));
  TLineStyleList lines;
  lines.Add(TLineStyleList::GetDefaultLineStyle(0));
  lines.Add(TLineStyle_Create(nullptr));
  EXPECT_TRUE(lines.GetRealFillStyle(0, accent)->Equals(TSolidFill_Create(TDrawingColor::FromTheme(
      TThemeColor::Accent2, {{T::Shade, 0.95}, {T::SatMod, 1.05}})).get()));
  EXPECT_EQ(lines.GetRealFillStyle(1, accent), nullptr);

  TEffectStyleList effects;
  EXPECT_EQ(effects.Last(), nullptr);
  effects.Add(TEffectStyle_Create());
  EXPECT_NE(effects.Last(), nullptr);

  TThemeFormatScheme scheme;
  EXPECT_TRUE(scheme.Get_IsStandard2007());
  scheme.Get_FillStyleList()->Add(TFillStyleList::GetDefaultFillStyle(0));
  scheme.Get_BkFillStyleList()->Add(TFillStyleList::GetDefaultBkFillStyle(0));
  scheme.Get_BkFillStyleList()->Add(TFillStyleList::GetDefaultBkFillStyle(1));
  EXPECT_TRUE(scheme.Get_IsStandard2007());
  const std::shared_ptr<IThemeFormatScheme> clone = scheme.Clone();
  scheme.Get_FillStyleList()->Add(TSolidFill_Create(TDrawingColor::FromRgb(1, 2, 3)));
  EXPECT_FALSE(scheme.Get_IsStandard2007());
  EXPECT_TRUE(clone->Get_IsStandard2007());
  EXPECT_EQ(clone->Get_FillStyleList()->Count(), 1);
  scheme.Clear();
  EXPECT_EQ(scheme.Get_Name(), u"Office");
  EXPECT_EQ(scheme.Get_FillStyleList()->Count(), 0);
}

TEST(Theme, VersionsAndFileFormats) {
  const std::shared_ptr<ITheme> theme = TTheme_Create();
  EXPECT_EQ(theme->Get_ThemeVersion(), 124226);
  EXPECT_TRUE(theme->Get_IsStandard2007());
  EXPECT_EQ(theme->FileFormat(), TExcelFileFormat::v2010);
  EXPECT_TRUE(theme->Get_Elements()->Get_FormatScheme()->Get_IsStandard2007());
  struct Case {
    int32_t version;
    TExcelFileFormat format;
  };
  for (const Case& c : {Case{166924, TExcelFileFormat::v2016}, Case{166925, TExcelFileFormat::v2021},
                        Case{202299, TExcelFileFormat::v2021}, Case{202300, TExcelFileFormat::v2023},
                        Case{153222, TExcelFileFormat::v2013}}) {
    theme->Set_ThemeVersion(c.version);
    EXPECT_EQ(theme->FileFormat(), c.format) << c.version;
  }
  theme->Set_ThemeVersion(0);
  EXPECT_FALSE(theme->Get_IsStandard2007());
  EXPECT_EQ(theme->FileFormat(), TExcelFileFormat::v2021);
  EXPECT_EQ(TTheme_GetThemeVersion(TExcelFileFormat::v2003), -1);
  EXPECT_EQ(TTheme_GetThemeVersion(TExcelFileFormat::v2019), 166925);

  // A clone is independent; elements shared on construction are not.
  const std::shared_ptr<ITheme> clone = theme->Clone();
  const TDrawingColor before = theme->Get_Elements()->Get_ColorScheme()->Get_Item(TPrimaryThemeColor::Accent1);
  clone->Get_Elements()->Get_ColorScheme()->Set_Item(TPrimaryThemeColor::Accent1, TDrawingColor::FromRgb(1, 2, 3));
  clone->Get_Elements()->Get_FormatScheme()->Get_FillStyleList()->Add(TNoFill_Create());
  EXPECT_EQ(theme->Get_Elements()->Get_ColorScheme()->Get_Item(TPrimaryThemeColor::Accent1), before);
  EXPECT_EQ(theme->Get_Elements()->Get_FormatScheme()->Get_FillStyleList()->Count(), 0);
  TTheme shared(124226, theme->Get_Elements(), u"Office Theme");
  theme->Get_Elements()->Get_ColorScheme()->Set_Item(TPrimaryThemeColor::Accent1, TDrawingColor::FromRgb(4, 5, 6));
  EXPECT_EQ(shared.Get_Elements()->Get_ColorScheme()->Get_Item(TPrimaryThemeColor::Accent1),
            TDrawingColor::FromRgb(4, 5, 6));
}

// Handing a scheme the font it already holds keeps that font alive and in place.
TEST(ThemeFontScheme, SettingTheHeldFontChangesNothing) {
  TThemeFontScheme scheme;
  TThemeFont* major = scheme.Get_MajorFont();
  major->AddFont(u"Jpan", u"Face");
  scheme.Set_MajorFont(std::unique_ptr<TThemeFont>(major));
  ASSERT_EQ(scheme.Get_MajorFont(), major);
  EXPECT_EQ(scheme.Get_MajorFont()->GetFont(u"Jpan"), u"Face");
  TThemeFont* minor = scheme.Get_MinorFont();
  scheme.Set_MinorFont(std::unique_ptr<TThemeFont>(minor));
  EXPECT_EQ(scheme.Get_MinorFont(), minor);
  EXPECT_EQ(scheme.Get_MinorFont()->Latin.FTypeface, u"Calibri");
  scheme.Set_MinorFont(nullptr);
  EXPECT_EQ(scheme.Get_MinorFont()->Latin.FTypeface, u"Calibri");
}

} }  // namespace
}  // namespace dedodiv
