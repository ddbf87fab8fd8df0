// Fill, line and shadow of the shape property record stored from the public
// shape model and read back from the table.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "spreadsheet/formats/fake_color_workbook.h"
#include "spreadsheet/objects/shape_records.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing::FakeColorWorkbook;

std::unique_ptr<TEscherOPTRecord> NewOpt() {
  return std::make_unique<TEscherOPTRecord>(TEscherRecordHeader(3, Msofbt::OPT, 0), TBytes{}, nullptr, nullptr,
                                            nullptr);
}

TDrawingColor Rgb(uint8_t r, uint8_t g, uint8_t b) { return TDrawingColor::FromRgb(r, g, b); }
TDrawingColor WithAlpha(const TDrawingColor& c, double alpha) {
  return TDrawingColor::AddTransform(c, {TColorTransform::Create(TColorTransformType::Alpha, alpha)});
}

TEST(OptFillLine, FillsStoredAndReadBack) {
  FakeColorWorkbook book;
  // Solid with transparency: colour, opacity, the fill flag with its use bit, the object kept.
  {
    auto opt = NewOpt();
    const IShapeFill fill = TShapeFill_Create(true, TSolidFill_Create(WithAlpha(Rgb(255, 0, 0), 0.5)));
    opt->SetFillColor(&book, fill, TSystemColor::Window, false);
    EXPECT_EQ(opt->GetUInt(385, 0), 0xFFu);
    EXPECT_EQ(opt->GetUInt(386, 0), 0x8000u);
    EXPECT_EQ(opt->GetUInt(447, 0), 0x100010u);
    EXPECT_EQ(opt->ShapeFill, fill);
    EXPECT_TRUE(opt->GetFillColor(&book, false, false)->Equals(fill.get()));
    // Without the kept object, the table gives the same fill.
    opt->ShapeFill = nullptr;
    EXPECT_TRUE(opt->GetFillColor(&book, false, false)->Equals(fill.get()));
    // Storing the colour directly drops the kept object.
    opt->ShapeFill = fill;
    opt->SetIntProperty(385, 0xFF00, std::nullopt);
    EXPECT_EQ(opt->ShapeFill, nullptr);
  }
  // An empty fill only clears the flag, explicitly.
  {
    auto opt = NewOpt();
    opt->SetUIntProperty(385, 0x123456, std::nullopt);
    opt->SetFillColor(&book, TShapeFill_Create(false, TNoFill_Create()), TSystemColor::Window, true);
    EXPECT_EQ(opt->GetUInt(385, 0), 0x123456u);
    EXPECT_FALSE(opt->HasProperty(384));
    EXPECT_EQ(opt->GetUInt(447, 0), 0x100000u);
    EXPECT_FALSE(opt->HasFill(true));
  }
  // A gradient goes through the gradient table.
  {
    auto opt = NewOpt();
    const IShapeFill fill = TShapeFill_Create(
        true, TGradientFill_Create(NullableTDrawingRelativeRect(), true, TFlipMode::None,
                                   {TDrawingGradientStop::Create(0, Rgb(255, 0, 0)),
                                    TDrawingGradientStop::Create(1, Rgb(0, 0, 255))},
                                   TDrawingLinearGradient::Create(0, false)));
    opt->SetFillColor(&book, fill, TSystemColor::Window, false);
    EXPECT_EQ(opt->GetInt(384, -1), 4);
    opt->ShapeFill = nullptr;
    const IShapeFill back = opt->GetFillColor(&book, false, false);
    EXPECT_EQ(back->Get_FillStyle()->Get_FillStyleType(), TFillStyleType::Gradient);
  }
}

TEST(OptFillLine, FillKindsFromTheTable) {
  FakeColorWorkbook book;
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, uint32_t>> props;
    bool always;
    IFillStylePtr expected;  // none: no fill at all
  };
  const std::vector<Case> cases = {
      {"nothing stored", {}, false, nullptr},
      {"nothing stored, asked always", {}, true, TSolidFill_Create(Rgb(255, 255, 255))},
      {"solid", {{385, 0x0000FF00}}, false, TSolidFill_Create(Rgb(0, 255, 0))},
      {"unknown fill type reads solid", {{384, 77}, {385, 0x0000FF00}}, false, TSolidFill_Create(Rgb(0, 255, 0))},
      {"pattern", {{384, 1}, {385, 0xFF}, {387, 0xFF0000}, {388, 0x8000}}, false,
       TPatternFill_Create(Rgb(255, 0, 0), WithAlpha(Rgb(0, 0, 255), 0.5), TDrawingPattern::pct10)},
      {"shade title is a gradient", {{384, 8}}, false,
       TGradientFill_Create(NullableTDrawingRelativeRect(), true, TFlipMode::XY,
                            {TDrawingGradientStop::Create(0, Rgb(255, 255, 255)),
                             TDrawingGradientStop::Create(1, Rgb(255, 255, 255))},
                            TDrawingLinearGradient::Create(-90, false))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto opt = NewOpt();
    for (const auto& [id, v] : c.props) opt->SetUIntProperty(id, v, std::nullopt);
    const IShapeFill fill = opt->GetFillColor(&book, true, c.always);
    if (!c.expected) {
      EXPECT_EQ(fill, nullptr);
      continue;
    }
    ASSERT_NE(fill, nullptr);
    EXPECT_TRUE(fill->Get_HasFill());
    EXPECT_TRUE(fill->Get_FillStyle()->Equals(c.expected.get()));
  }
}

TEST(OptFillLine, LinesStoredAndReadBack) {
  FakeColorWorkbook book;
  struct Case {
    const char* what;
    int32_t width;
    NullableTLineArrow head;
    std::vector<std::pair<int32_t, int32_t>> stored;  // id, value; -1: absent
  };
  const std::vector<Case> cases = {
      {"default width is not stored", 9525, {}, {{459, -1}, {464, -1}}},
      {"one point", 12700, {}, {{459, 12700}}},
      {"a medium arrow stores only its style", 9525,
       TLineArrow::Create(TArrowStyle::Normal, TArrowLen::Medium, TArrowWidth::Medium),
       {{464, 1}, {466, -1}, {467, -1}}},
      {"a small wide arrow", 9525, TLineArrow::Create(TArrowStyle::Oval, TArrowLen::Small, TArrowWidth::Large),
       {{464, 4}, {467, 0}, {466, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto opt = NewOpt();
    const ILineStylePtr style =
        TLineStyle_Create(TSolidFill_Create(Rgb(0, 0, 255)), c.width, TPenAlignment::Center, NullableTLineCap(),
                          NullableTCompoundLineType(), TLineDashing::DashSys, NullableTLineJoin(),
                          NullableRealNumber(), c.head, NullableTLineArrow());
    opt->SetLineStyle(&book, TShapeLine_Create(true, style), TSystemColor::WindowText);
    EXPECT_EQ(opt->GetUInt(448, 0), 0xFF0000u);
    EXPECT_EQ(opt->GetInt(462, 0), 1);
    EXPECT_EQ(opt->GetUInt(511, 0), 0x80008u);
    for (const auto& [id, v] : c.stored) {
      if (v < 0) {
        EXPECT_FALSE(opt->HasProperty(id)) << id;
      } else {
        EXPECT_EQ(opt->GetInt(id, -99), v) << id;
      }
    }
    opt->ShapeLine = nullptr;
    const IShapeLine back = opt->GetLine(&book);
    ASSERT_NE(back, nullptr);
    const ILineStylePtr s = back->Get_LineStyle();
    EXPECT_EQ(s->Get_Width().Value(), c.width);
    EXPECT_EQ(s->Get_Dashing().Value(), TLineDashing::DashSys);
    EXPECT_TRUE(s->Get_Fill()->Equals(TSolidFill_Create(Rgb(0, 0, 255)).get()));
    const TLineArrow expectedHead = c.head.HasValue() ? c.head.Value() : TLineArrow::None();
    EXPECT_EQ(s->Get_HeadArrow().Value().CompareTo(expectedHead), 0);
  }
  // A line whose fill is empty stores no line.
  auto opt = NewOpt();
  opt->SetLineStyle(&book, TShapeLine_Create(true, TLineStyle_Create(TNoFill_Create())), TSystemColor::WindowText);
  EXPECT_EQ(opt->GetUInt(511, 0), 0x80000u);
  opt->ShapeLine = nullptr;  // the table alone
  EXPECT_EQ(opt->GetLine(&book), nullptr);
}

TEST(OptFillLine, LinesFromTheTable) {
  FakeColorWorkbook book;
  // Nothing stored: none unless always; a transparent colour unless forced.
  auto opt = NewOpt();
  EXPECT_EQ(opt->GetLine(&book, false, true, false, 0, false), nullptr);
  opt->SetUIntProperty(448, 0x10000014, std::nullopt);  // transparent
  EXPECT_EQ(opt->GetLine(&book, false, true, false, 0, false), nullptr);
  const IShapeLine forced = opt->GetLine(&book, true, false, false, 0, false);
  ASSERT_NE(forced, nullptr);
  EXPECT_FALSE(forced->Get_HasLine());
  EXPECT_FALSE(forced->Get_LineStyle()->Get_Width().HasValue());
  // Every attribute, damaged values read as their defaults.
  opt->SetUIntProperty(448, 0x00FF00, std::nullopt);
  opt->SetIntProperty(459, 25400, std::nullopt);
  opt->SetIntProperty(460, 0x80000, std::nullopt);
  opt->SetIntProperty(461, 3, std::nullopt);
  opt->SetIntProperty(470, 0, std::nullopt);
  opt->SetIntProperty(471, 900, std::nullopt);
  opt->SetIntProperty(465, 2, std::nullopt);
  opt->SetUIntProperty(511, 0x600060, std::nullopt);
  const IShapeLine line = opt->GetLine(&book);
  const ILineStylePtr s = line->Get_LineStyle();
  EXPECT_TRUE(line->Get_HasLine());
  EXPECT_EQ(s->Get_Width().Value(), 25400);
  EXPECT_EQ(s->Get_MiterLim().Value(), 8);
  EXPECT_EQ(s->Get_CompoundLineType().Value(), TCompoundLineType::ThinThick);
  EXPECT_EQ(s->Get_Join().Value(), TLineJoin::Bevel);
  EXPECT_EQ(s->Get_LineCap().Value(), TLineCap::Flat);
  EXPECT_EQ(s->Get_PenAlign().Value(), TPenAlignment::Inset);
  EXPECT_EQ(s->Get_TailArrow().Value().FStyle, TArrowStyle::Stealth);
  // The shadow's outline takes the shadow colour.
  opt->SetUIntProperty(513, 0x0000FF, std::nullopt);
  const IShapeLine shadow = opt->GetLine(&book, false, true, true, 1, true);
  EXPECT_TRUE(shadow->Get_LineStyle()->Get_Fill()->Equals(TSolidFill_Create(Rgb(255, 0, 0)).get()));
}

TEST(OptFillLine, Shadows) {
  FakeColorWorkbook book;
  auto opt = NewOpt();
  EXPECT_FALSE(opt->HasShadow());
  EXPECT_EQ(opt->GetShadowDistance(), 35921);
  EXPECT_DOUBLE_EQ(opt->GetShadowDirection(), 45);
  opt->SetIntProperty(517, 0, std::nullopt);
  opt->SetIntProperty(518, 0, std::nullopt);
  EXPECT_EQ(opt->GetShadowDistance(), 0);
  EXPECT_EQ(opt->GetShadowDirection(), 0);
  opt->SetIntProperty(517, -12700, std::nullopt);
  EXPECT_DOUBLE_EQ(opt->GetShadowDirection(), 180);

  opt->SetShadowColor(&book, true, Rgb(1, 2, 3), 0.5, TSystemColor::Window);
  EXPECT_TRUE(opt->HasShadow());
  EXPECT_EQ(opt->GetUInt(575, 0), 0x20002u);
  EXPECT_EQ(opt->GetShadowColor(&book), WithAlpha(Rgb(1, 2, 3), 0.5));
  opt->SetShadowColor(&book, false, Rgb(1, 2, 3), 1, TSystemColor::Window);
  EXPECT_FALSE(opt->HasShadow());
  EXPECT_EQ(opt->GetUInt(575, 0), 0x20000u);

  // An outer shadow effect answers first.
  opt->EffectProps = TEffectStyle_Create();
  opt->EffectProps->EnsureEffectLst()->OuterShadow = std::make_unique<TOuterShadowEffect>(
      Rgb(9, 9, 9), 0, 50800, 30, 1, 1, 0, 0, TDrawingRectAlign::Bottom, true);
  EXPECT_TRUE(opt->HasShadow());
  EXPECT_EQ(opt->GetShadowColor(&book), Rgb(9, 9, 9));
  EXPECT_EQ(opt->GetShadowDistance(), 50800);
  EXPECT_EQ(opt->GetShadowDirection(), 30);
}

} }  // namespace
}  // namespace dedodiv
