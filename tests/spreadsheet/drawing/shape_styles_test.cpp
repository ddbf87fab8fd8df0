// A shape's fill, outline and effects resolved against the workbook's
// theme, their reference indexes, copies and equality; connector ends.

#include <gtest/gtest.h>

#include <memory>

#include "spreadsheet/drawing/shape_font.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/drawing/workbook_text_services.h"
#include "spreadsheet/formats/fake_color_workbook.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing::FakeColorWorkbook;

TDrawingColor Red() { return TDrawingColor::FromRgb(255, 0, 0); }
TDrawingColor Ph() { return TDrawingColor::FromTheme(TThemeColor::None); }

// The workbook's theme: two fill styles and one line style (2 points,
// dashed, no width of its own for index 1 built-ins).
class ShapeStyles : public ::testing::Test {
 protected:
  void SetUp() override {
    Saved = GetWorkbookTextReader();
    Theme() = TTheme_Create();
    TThemeFormatScheme& scheme =
        static_cast<TThemeFormatScheme&>(*Theme()->Get_Elements()->Get_FormatScheme());
    scheme.Get_FillStyleList()->Add(TSolidFill_Create(Ph()));
    scheme.Get_FillStyleList()->Add(TPatternFill_Create(Ph(), TDrawingColor::FromRgb(1, 2, 3), TDrawingPattern::pct10));
    scheme.Get_BkFillStyleList()->Add(TSolidFill_Create(TDrawingColor::FromRgb(9, 9, 9)));
    scheme.Get_LineStyleList()->Add(TLineStyle_Create(TSolidFill_Create(Ph()), 25400, TPenAlignment::Center,
                                                      NullableTLineCap(), NullableTCompoundLineType(),
                                                      TLineDashing::DashSys, TLineJoin::Round, NullableRealNumber(),
                                                      NullableTLineArrow(), NullableTLineArrow()));
    TWorkbookTextReader reader = Saved;
    reader.ThemeNoClone = [](const TStyleWorkbook&) { return Theme(); };
    SetWorkbookTextReader(reader);
  }
  void TearDown() override {
    SetWorkbookTextReader(Saved);
    Theme().reset();
  }
  static std::shared_ptr<ITheme>& Theme() {
    static std::shared_ptr<ITheme> theme;
    return theme;
  }
  TWorkbookTextReader Saved;
  FakeColorWorkbook Book;
};

TEST_F(ShapeStyles, FillsFromTheTheme) {
  // An explicit style answers whatever HasFill says.
  const IFillStylePtr explicitFill = TSolidFill_Create(Red());
  EXPECT_EQ(TShapeFill_Create(false, explicitFill)->GetFill(&Book), explicitFill);
  // Without a theme colour: an empty fill, never none.
  const IFillStylePtr none = TShapeFill_Create(true, nullptr)->GetFill(&Book);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->Get_FillStyleType(), TFillStyleType::NoFill);

  struct Case {
    TFormattingType style;
    bool background;
    IFillStylePtr expected;
  };
  const Case cases[] = {
      {TFormattingType::Subtle, false, TSolidFill_Create(Red())},
      {TFormattingType::Moderate, false, TPatternFill_Create(Red(), TDrawingColor::FromRgb(1, 2, 3), TDrawingPattern::pct10)},
      // Past the theme's two styles: the built-in third one.
      {TFormattingType::Intense, false, TFillStyleList::GetDefaultFillStyle(2)->ReplacePhClr(Red())},
      {TFormattingType::Subtle, true, TSolidFill_Create(TDrawingColor::FromRgb(9, 9, 9))},
  };
  for (const Case& c : cases) {
    const IShapeFill fill = TShapeFill_Create(nullptr, true, c.style, Red(), c.background);
    EXPECT_TRUE(fill->GetFill(&Book)->Equals(c.expected.get())) << int(c.style) << c.background;
  }
  // A workbook without a theme answers with the built-in styles.
  SetWorkbookTextReader(Saved);
  EXPECT_TRUE(TShapeFill_Create(nullptr, true, TFormattingType::Moderate, Red(), false)
                  ->GetFill(&Book)
                  ->Equals(TFillStyleList::GetDefaultFillStyle(1)->ReplacePhClr(Red()).get()));
}

TEST_F(ShapeStyles, IndexesCopiesAndEquality) {
  struct Case {
    bool has;
    TFormattingType style;
    bool background;
    int32_t idx;
  };
  for (const Case& c : {Case{true, TFormattingType::Moderate, true, 1002}, Case{false, TFormattingType::Moderate, true, 1000},
                        Case{true, TFormattingType::Subtle, false, 1}, Case{false, TFormattingType::Intense, false, 0}}) {
    EXPECT_EQ(TShapeFill_Create(nullptr, c.has, c.style, Red(), c.background)->GetIdx(), c.idx);
  }
  EXPECT_EQ(TShapeLine_Create(true, nullptr, Red(), TFormattingType::Intense)->GetIdx(), 3);
  EXPECT_EQ(TShapeLine_Create(false, nullptr, Red(), TFormattingType::Intense)->GetIdx(), 0);

  const IShapeFill fill = TShapeFill_Create(TSolidFill_Create(Red()), true, TFormattingType::Moderate, Red(), false);
  const IShapeFill copy = fill->Clone();
  EXPECT_TRUE(copy->Equals(fill.get()));
  EXPECT_EQ(copy->GetHashCode(), fill->GetHashCode());
  EXPECT_EQ(copy->Get_FillStyle(), fill->Get_FillStyle());  // shared
  copy->Set_UseThemeBk(true);
  EXPECT_FALSE(copy->Equals(fill.get()));

  const IShapeLine line = TShapeLine_Create(true, TLineStyle_Create(TSolidFill_Create(Red()), 12700), Red(),
                                            TFormattingType::Moderate);
  const IShapeLine lineCopy = line->Clone();
  EXPECT_TRUE(lineCopy->Equals(line.get()));
  EXPECT_EQ(lineCopy->GetHashCode(), line->GetHashCode());
  EXPECT_NE(lineCopy->Get_LineStyle(), line->Get_LineStyle());  // its own copy
  lineCopy->Set_ThemeStyle(TFormattingType::Subtle);
  EXPECT_FALSE(lineCopy->Equals(line.get()));

  const IShapeEffects effects = TShapeEffects_Create(TFormattingType::Intense, Red());
  EXPECT_TRUE(effects->Clone()->Equals(effects.get()));
  EXPECT_EQ(effects->Clone()->GetHashCode(), effects->GetHashCode());
  effects->Set_ThemeColor(Ph());
  EXPECT_FALSE(effects->Equals(TShapeEffects_Create(TFormattingType::Intense, Red()).get()));
}

TEST_F(ShapeStyles, LinesFromTheTheme) {
  // The default line: explicit black, every attribute from the theme's first line.
  const IShapeLine def = TShapeLine_Create();
  EXPECT_TRUE(def->Get_HasLine());
  EXPECT_EQ(def->GetIdx(), 1);
  EXPECT_TRUE(def->GetLineFill(&Book)->Equals(TSolidFill_Create(TDrawingColor::FromRgb(0, 0, 0)).get()));
  EXPECT_EQ(def->GetWidth(&Book, -1), 25400);
  EXPECT_EQ(def->GetDashing(&Book), TLineDashing::DashSys);
  EXPECT_EQ(def->GetJoin(&Book), TLineJoin::Round);
  // Attributes the theme line leaves out take their defaults.
  EXPECT_EQ(def->GetCap(&Book), TLineCap::Flat);
  EXPECT_EQ(def->GetCompoundLineType(&Book), TCompoundLineType::Single);
  EXPECT_FALSE(def->GetHeadArrow(&Book).HasValue());

  // Its own width, the rest from the theme.
  const IShapeLine own = TShapeLine_Create(true, TLineStyle_Create(nullptr, 3175), Red(), TFormattingType::Subtle);
  EXPECT_EQ(own->GetWidth(&Book, -1), 3175);
  EXPECT_EQ(own->GetDashing(&Book), TLineDashing::DashSys);
  EXPECT_TRUE(own->GetLineFill(&Book)->Equals(TSolidFill_Create(Red()).get()));

  // Past the theme's one line: the built-in one of that index.
  const IShapeLine intense = TShapeLine_Create(true, nullptr, Red(), TFormattingType::Intense);
  EXPECT_EQ(intense->GetWidth(&Book, -1), 38100);
  EXPECT_EQ(intense->GetDashing(&Book), TLineDashing::Solid);
  EXPECT_TRUE(intense->GetLineFill(&Book)->Equals(TSolidFill_Create(Red()).get()));

  // Without theme colour and own fill: no fill at all.
  EXPECT_EQ(TShapeLine_Create(true, nullptr)->GetLineFill(&Book), nullptr);
}

TEST(ShapeConnector, EndsAreStoredOneHigher) {
  const TShapeConnector zero{};
  EXPECT_EQ(zero.Get_ShapeId(), -1);
  EXPECT_EQ(zero.Get_AnchorPoint(), -1);
  EXPECT_EQ(TShapeConnector::Create(-1, -1), zero);
  const TShapeConnector c = TShapeConnector::Create(1025, 3);
  EXPECT_EQ(c.FShapeId, 1026);
  EXPECT_EQ(c.FAnchorPoint, 4);
  EXPECT_EQ(c.Get_ShapeId(), 1025);
  EXPECT_EQ(c.Get_AnchorPoint(), 3);

  EXPECT_TRUE(TShapeFont_Create(TFontScheme::Minor, TDrawingColor::FromRgb(1, 2, 3))
                  ->Equals(TShapeFont_Create(TFontScheme::Minor, TDrawingColor::FromRgb(1, 2, 3)).get()));
  EXPECT_FALSE(TShapeFont_Create(TFontScheme::Minor, TDrawingColor::FromRgb(1, 2, 3))
                   ->Equals(TShapeFont_Create(TFontScheme::Major, TDrawingColor::FromRgb(1, 2, 3)).get()));
}

} }  // namespace
}  // namespace dedodiv
