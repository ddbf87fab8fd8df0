#include "spreadsheet/formats/apply_format.h"

#include <gtest/gtest.h>

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(ApplyFont, StylesApplyOneByOne) {
  TZozApplyFont mask = TZozApplyFont::Create();
  mask.StyleEx = {TZozFontStyles::Bold};
  TZozFont source = TZozFont::Create();
  source.FStyle = {TZozFontStyles::Bold};
  source.FName = u"Calibri";  // not flagged
  TZozFont dest = TZozFont::Create();
  dest.FStyle = {TZozFontStyles::Italic};
  EXPECT_TRUE(mask.Apply(dest, source));
  EXPECT_TRUE(dest.FStyle == TZozFontStyleSet({TZozFontStyles::Bold, TZozFontStyles::Italic}));
  EXPECT_EQ(dest.FName, u"Arial");
  EXPECT_FALSE(mask.Apply(dest, source));

  // Clearing a flagged style the source lacks.
  source.FStyle = {};
  EXPECT_TRUE(mask.Apply(dest, source));
  EXPECT_TRUE(dest.FStyle == TZozFontStyleSet({TZozFontStyles::Italic}));

  TZozApplyFont italic = TZozApplyFont::Create();
  italic.StyleEx = {TZozFontStyles::Italic};
  EXPECT_FALSE(mask == italic);
  EXPECT_TRUE(mask.HasStyleBoldAndItalic());
  EXPECT_FALSE(mask.HasStyleStrikeout());
  EXPECT_FALSE(mask.Style());
  mask.StyleEx = TZozFontStyleSet::FromBits(0x1FF);
  EXPECT_TRUE(mask.Style());
}

TEST(ApplyFont, CopiesExactlyTheFlaggedMembers) {
  TZozFont source = TZozFont::Create(u"Calibri", 300, TExcelColor::FromArgb(0xFF0000), {}, TZozUnderline::Double,
                                     2, 128, TFontScheme::Major);
  struct Case {
    bool TZozApplyFont::*flag;
    bool (*changed)(const TZozFont&);
  };
  const Case cases[] = {
      {&TZozApplyFont::Name, [](const TZozFont& f) { return f.FName == u"Calibri"; }},
      {&TZozApplyFont::Size20, [](const TZozFont& f) { return f.FSize20 == 300; }},
      {&TZozApplyFont::Color, [](const TZozFont& f) { return f.FColor == TExcelColor::FromArgb(0xFF0000); }},
      {&TZozApplyFont::Underline, [](const TZozFont& f) { return f.FUnderline == TZozUnderline::Double; }},
      {&TZozApplyFont::Family, [](const TZozFont& f) { return f.FFamily == 2; }},
      {&TZozApplyFont::CharSet, [](const TZozFont& f) { return f.FCharSet == 128; }},
      {&TZozApplyFont::Scheme, [](const TZozFont& f) { return f.FScheme == TFontScheme::Major; }},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    TZozApplyFont mask = TZozApplyFont::Create();
    mask.*cases[i].flag = true;
    EXPECT_FALSE(mask.IsEmpty());
    TZozFont dest = TZozFont::Create();
    EXPECT_TRUE(mask.Apply(dest, source)) << i;
    for (size_t j = 0; j < std::size(cases); ++j) EXPECT_EQ(cases[j].changed(dest), i == j) << i << " " << j;
  }
  EXPECT_TRUE(TZozApplyFont::Create().IsEmpty());
  EXPECT_TRUE(TZozApplyFont::Null().IsNull());
}

TEST(ApplyBorders, CopiesWholeBordersThatDiffer) {
  TZozApplyBorders mask = TZozApplyBorders::Create();
  mask.Left = true;
  TZozBorders source = TZozBorders::Create(), dest = TZozBorders::Create();
  source.Left.FColor = TExcelColor::FromArgb(0xFF0000);  // style None on both: no difference
  EXPECT_FALSE(mask.Apply(dest, source));

  source.SetAllBorders(TZozBorderStyle::Thick, TExcelColor::FromArgb(0xFF));
  source.DiagonalStyle = TZozDiagonalBorder::Both;
  EXPECT_TRUE(mask.Apply(dest, source));
  EXPECT_EQ(dest.Left.FStyle, TZozBorderStyle::Thick);
  EXPECT_TRUE(dest.Left.FColor == TExcelColor::FromArgb(0xFF));
  EXPECT_EQ(dest.Right.FStyle, TZozBorderStyle::None);
  EXPECT_EQ(dest.DiagonalStyle, TZozDiagonalBorder::None);

  const TZozApplyBorders all = TZozApplyBorders::Create(true);
  EXPECT_TRUE(all.Apply(dest, source));
  EXPECT_TRUE(dest == source);
  EXPECT_FALSE(all.Apply(dest, source));
  EXPECT_FALSE(all == mask);
  TZozApplyBorders cleared = all;
  cleared.SetAllMembers(false);
  EXPECT_TRUE(cleared.IsEmpty());
  EXPECT_TRUE(cleared.HasValue());
}

TEST(ApplyFillPattern, GradientMaskTurnsASolidFillIntoAGradient) {
  TZozFillPattern source = TZozFillPattern::Create();
  source.Set_Gradient(TExcelLinearGradient_Create({TGradientStop::Create(0, TExcelColor::FromArgb(1))}, 90));
  TZozFillPattern dest = TZozFillPattern::Create();
  dest.Pattern = TZozPatternStyle::Solid;
  dest.FgColor = TExcelColor::FromArgb(0x00FF00);
  TZozApplyFillPattern mask;
  mask.Set_Gradient(true);
  EXPECT_TRUE(mask.Apply(dest, source));
  EXPECT_EQ(dest.Pattern, TZozPatternStyle::Gradient);
  ASSERT_NE(dest.Get_Gradient(), nullptr);
  EXPECT_NE(dest.Get_Gradient().get(), source.Get_Gradient().get());
  EXPECT_TRUE(dest.FgColor == TExcelColor::FromArgb(0x00FF00));
  EXPECT_FALSE(mask.Apply(dest, source));

  TZozApplyFillPattern colours;
  colours.Set_BgColor(true);
  source.BgColor = TExcelColor::FromArgb(7);
  EXPECT_TRUE(colours.Apply(dest, source));
  EXPECT_TRUE(dest.BgColor == TExcelColor::FromArgb(7));
  EXPECT_EQ(dest.Pattern, TZozPatternStyle::Gradient);
}

TEST(ApplyFormat, ParentStyleComparesTheNotNullNamesAndLinkedFlags) {
  TZozApplyFormat mask;
  mask.FParentStyle = true;
  TZozFormat source = TZozFormat::CreateStandard2007();
  TZozFormat dest = TZozFormat::CreateStandard2007();
  dest.ParentStyle = u"Normal";
  EXPECT_FALSE(mask.Apply(dest, source));
  EXPECT_EQ(dest.ParentStyle, u"Normal");

  source.LinkedStyle.FLinkedFont = false;
  source.LinkedStyle.FAutomaticChoose = false;
  EXPECT_TRUE(mask.Apply(dest, source));
  EXPECT_EQ(dest.ParentStyle, u"");
  EXPECT_FALSE(dest.LinkedStyle.FLinkedFont);
  EXPECT_TRUE(dest.LinkedStyle.FAutomaticChoose);
}

TEST(ApplyFormat, CopiesOnlyFlaggedMembersAndNeverTheNullFlagOrIsStyle) {
  TZozFormat source = TZozFormat::CreateStandard2007();
  source.Format = u"0.00";
  source.HAlignment = THZozAlignment::center;
  source.WrapText = true;
  source.Rotation = 90;
  source.IsStyle = true;
  source.Font.FSize20 = 400;
  TZozFormat dest = TZozFormat::CreateStandard2007();

  TZozApplyFormat mask;
  EXPECT_FALSE(mask.Apply(dest, source));  // a zero mask applies nothing
  mask.FFormat = true;
  mask.FWrapText = true;
  EXPECT_TRUE(mask.Apply(dest, source));
  EXPECT_EQ(dest.Format, u"0.00");
  EXPECT_TRUE(dest.WrapText);
  EXPECT_EQ(dest.HAlignment, THZozAlignment::general);
  EXPECT_EQ(dest.Rotation, 0);
  EXPECT_EQ(dest.Font.FSize20, 220);
  EXPECT_FALSE(dest.IsStyle);
  EXPECT_FALSE(mask.Apply(dest, source));

  TZozApplyFormat everything;
  everything.FHAlignment = everything.FVAlignment = everything.FLocked = everything.FHidden = true;
  everything.FRotation = everything.FIndent = everything.FReadingOrder = everything.FLotus123Prefix = true;
  everything.FShrinkToFit = everything.FFormat = everything.FWrapText = true;
  everything.Font.Size20 = true;
  EXPECT_TRUE(everything.Apply(dest, source));
  EXPECT_EQ(dest.HAlignment, THZozAlignment::center);
  EXPECT_EQ(dest.Rotation, 90);
  EXPECT_EQ(dest.Font.FSize20, 400);
  EXPECT_FALSE(dest.IsStyle);
}

TEST(ApplyFormat, EmptinessWithAndWithoutBorders) {
  TZozApplyFormat mask;
  EXPECT_TRUE(mask.HasOnlyBorders());
  EXPECT_TRUE(mask.IsEmptyWithBorders(true));
  mask.Borders = TZozApplyBorders::Create(true);
  EXPECT_TRUE(mask.HasOnlyBorders());
  EXPECT_FALSE(mask.IsEmptyWithBorders(true));
  mask.Font.Color = true;
  EXPECT_FALSE(mask.HasOnlyBorders());
  mask.Font.Color = false;
  mask.FillPattern.Set_Pattern(true);
  EXPECT_FALSE(mask.HasOnlyBorders());
}

TEST(ApplyCellAlignment, EqualityAndHash) {
  TZozApplyCellAlignment a = TZozApplyCellAlignment::Create();
  TZozApplyCellAlignment b = a;
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  b.RelativeIndent = true;
  EXPECT_FALSE(a == b);
}

} }  // namespace
}  // namespace dedodiv
