#include "spreadsheet/values/zoz_format.h"

#include <gtest/gtest.h>

#include "spreadsheet/formats/fake_color_workbook.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TZozFillPattern Fill(TZozPatternStyle pattern, int32_t fg, int32_t bg) {
  TZozFillPattern p = TZozFillPattern::Create();
  p.Pattern = pattern;
  p.FgColor = TExcelColor::FromArgb(fg);
  p.BgColor = TExcelColor::FromArgb(bg);
  return p;
}

IExcelGradientRef Linear(double angle) {
  return TExcelLinearGradient_Create({TGradientStop::Create(0, TExcelColor::FromArgb(0xFF0000)),
                                      TGradientStop::Create(1, TExcelColor::FromArgb(0x0000FF))},
                                     angle);
}

TEST(FillPattern, EqualityAndHashAgree) {
  struct Case {
    TZozFillPattern a, b;
    bool equal;
  };
  TZozFillPattern gradA = TZozFillPattern::Create(), gradB = TZozFillPattern::Create();
  gradA.Set_Gradient(Linear(90));
  gradB.Set_Gradient(Linear(90));
  gradB.FgColor = TExcelColor::FromArgb(0x123456);  // colours do not count for gradients
  TZozFillPattern gradC = TZozFillPattern::Create();
  gradC.Set_Gradient(Linear(45));
  TZozFillPattern emptyGradA = Fill(TZozPatternStyle::Gradient, 1, 2);
  TZozFillPattern emptyGradB = Fill(TZozPatternStyle::Gradient, 3, 4);
  const Case cases[] = {
      {Fill(TZozPatternStyle::None, 1, 2), Fill(TZozPatternStyle::None, 3, 4), true},
      {Fill(TZozPatternStyle::Solid, 1, 2), Fill(TZozPatternStyle::Solid, 1, 4), true},
      {Fill(TZozPatternStyle::Solid, 1, 2), Fill(TZozPatternStyle::Solid, 3, 2), false},
      {Fill(TZozPatternStyle::Gray50, 1, 2), Fill(TZozPatternStyle::Gray50, 1, 4), false},
      {Fill(TZozPatternStyle::Gray50, 1, 2), Fill(TZozPatternStyle::Gray50, 1, 2), true},
      {Fill(TZozPatternStyle::Gray50, 1, 2), Fill(TZozPatternStyle::Gray25, 1, 2), false},
      {Fill(TZozPatternStyle::Solid, 1, 2), Fill(TZozPatternStyle::None, 1, 2), false},
      {gradA, gradB, true},
      {gradA, gradC, false},
      {gradA, emptyGradA, false},
      {emptyGradA, emptyGradB, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(c.a == c.b, c.equal) << i;
    EXPECT_EQ(c.b == c.a, c.equal) << i;
    if (c.equal) {
      EXPECT_EQ(c.a.GetHashCode(), c.b.GetHashCode()) << i;
    }
  }
}

TEST(FillPattern, GradientIsClonedOnStoreAndOnClone) {
  TZozFillPattern p = TZozFillPattern::Create();
  const IExcelGradientRef g = Linear(90);
  p.Set_Gradient(g);
  EXPECT_EQ(p.Pattern, TZozPatternStyle::Gradient);
  EXPECT_NE(p.Get_Gradient().get(), g.get());
  g->Get_Stops()[0].Set_Position(0.5);
  EXPECT_EQ(p.Get_Gradient()->Get_Stops()[0].Get_Position(), 0);

  const TZozFillPattern clone = p.Clone();
  clone.Get_Gradient()->Get_Stops()[0].Set_Position(0.25);
  EXPECT_EQ(p.Get_Gradient()->Get_Stops()[0].Get_Position(), 0);

  // Setting none keeps the pattern; a gradient under another pattern is hidden.
  p.Set_Gradient(nullptr);
  EXPECT_EQ(p.Pattern, TZozPatternStyle::Gradient);
  EXPECT_EQ(p.Get_Gradient(), nullptr);
  TZozFillPattern solid = TZozFillPattern::Create();
  solid.Set_Gradient(Linear(0));
  solid.Pattern = TZozPatternStyle::Solid;
  EXPECT_EQ(solid.Get_Gradient(), nullptr);
  EXPECT_EQ(solid.Clone().FGradient, nullptr);
}

TEST(Borders, OneBorderEquality) {
  const TZozOneBorder autoFont = TZozOneBorder::Create(TZozBorderStyle::Thin, TExcelColor::FromAutomatic(TAutomaticColor::Font));
  const TZozOneBorder autoNone = TZozOneBorder::Create(TZozBorderStyle::Thin, TExcelColor::Automatic());
  const TZozOneBorder black = TZozOneBorder::Create(TZozBorderStyle::Thin, TExcelColor::FromArgb(0));
  EXPECT_TRUE(autoFont == autoNone);
  EXPECT_EQ(autoFont.GetHashCode(), autoNone.GetHashCode());
  EXPECT_FALSE(autoFont == black);
  const TZozOneBorder noneRed = TZozOneBorder::Create(TZozBorderStyle::None, TExcelColor::FromArgb(0xFF0000));
  const TZozOneBorder noneBlue = TZozOneBorder::Create(TZozBorderStyle::None, TExcelColor::FromArgb(0xFF));
  EXPECT_TRUE(noneRed == noneBlue);
  EXPECT_EQ(noneRed.GetHashCode(), noneBlue.GetHashCode());
}

TEST(Borders, CreateAndSetAllBordersLeaveTheDiagonal) {
  TZozBorders b = TZozBorders::Create();
  EXPECT_TRUE(b.HasValue());
  EXPECT_TRUE(TZozBorders().IsNull());
  b.SetAllBorders(TZozBorderStyle::Thin, TExcelColor::FromArgb(0));
  EXPECT_EQ(b.Left.FStyle, TZozBorderStyle::Thin);
  EXPECT_EQ(b.Bottom.FStyle, TZozBorderStyle::Thin);
  EXPECT_EQ(b.Diagonal.FStyle, TZozBorderStyle::None);
  TZozBorders other = b;
  other.Left.FColor = TExcelColor::FromArgb(1);
  EXPECT_FALSE(b == other);
  other = b;
  other.Diagonal.FColor = TExcelColor::FromArgb(1);  // a None border's colour does not count
  EXPECT_TRUE(b == other);
  EXPECT_EQ(b.GetHashCode(), other.GetHashCode());
  EXPECT_EQ(TZozBordersComparer().GetHashCode(b), b.GetHashCode());
}

TEST(Font, CreateNullAndEquality) {
  const TZozFont arial = TZozFont::Create();
  EXPECT_EQ(arial.FName, u"Arial");
  EXPECT_EQ(arial.FSize20, 200);
  EXPECT_EQ(arial.FColor.Get_AutomaticFillType(), TAutomaticColor::Font);
  TZozFont lower = arial;
  lower.FName = u"arial";
  EXPECT_FALSE(arial == lower);
  TZozFont automaticNone = arial;
  automaticNone.FColor = TExcelColor::Automatic();
  EXPECT_FALSE(arial == automaticNone);  // fonts tell automatic kinds apart
  TZozFont copy;
  arial.CopyTo(copy);
  EXPECT_TRUE(copy == arial);
  EXPECT_EQ(copy.GetHashCode(), arial.GetHashCode());
  EXPECT_TRUE(TZozFont::Null().IsNull());
  EXPECT_EQ(TZozFont::Null().FSize20, -1);
  EXPECT_TRUE(TZozFont().IsNull());
}

TEST(Format, NullStatesAndStandard) {
  EXPECT_FALSE(TZozFormat::Create().IsNull());
  EXPECT_TRUE(TZozFormat::Null().IsNull());
  EXPECT_TRUE(TZozFormat().IsNull());
  const TZozFormat created = TZozFormat::Create();
  EXPECT_EQ(created.FillPattern.Pattern, TZozPatternStyle::Automatic);
  EXPECT_EQ(created.VAlignment, TVZozAlignment::top);
  EXPECT_FALSE(created.Locked);
  EXPECT_TRUE(created.LinkedStyle.FAutomaticChoose && created.LinkedStyle.FLinkedProtection);

  const TZozFormat standard = TZozFormat::CreateStandard2007();
  EXPECT_EQ(standard.Font.FName, u"Calibri");
  EXPECT_EQ(standard.Font.FSize20, 220);
  EXPECT_EQ(standard.Font.FColor.Get_Theme(), TThemeColor::Foreground1);
  EXPECT_EQ(standard.Font.FScheme, TFontScheme::Minor);
  EXPECT_EQ(standard.VAlignment, TVZozAlignment::bottom);
  EXPECT_TRUE(standard.Locked);
  EXPECT_TRUE(standard.Borders.HasValue());
  EXPECT_EQ(standard.FillPattern.Pattern, TZozPatternStyle::None);

  TZozFormat heading = standard;
  heading.ParentStyle = u"Heading 1";
  EXPECT_EQ(heading.NotNullParentStyle(), u"Heading 1");
  EXPECT_EQ(standard.NotNullParentStyle(), u"Normal");
}

TEST(Format, EqualFormatsHashAlike) {
  const TZozFormat base = TZozFormat::CreateStandard2007();
  TZozFormat same = base;
  same.FillPattern.FgColor = TExcelColor::FromArgb(0x123456);  // hidden under pattern None
  same.Borders.Left.FColor = TExcelColor::FromArgb(1);          // hidden under style None
  EXPECT_TRUE(base == same);
  EXPECT_EQ(base.GetHashCode(), same.GetHashCode());

  TZozFormat other = base;
  other.Font.FStyle.Include(TZozFontStyles::Bold);
  EXPECT_FALSE(base == other);
  other = base;
  other.Format = u"0.00";
  EXPECT_FALSE(base == other);
  other = base;
  other.LinkedStyle.FLinkedFont = false;
  EXPECT_FALSE(base == other);
  EXPECT_FALSE(TZozFormat::Create() == TZozFormat());  // null and not null
}

TEST(Format, CloneOwnsItsGradientAndFixColorsUsesTheSourcePalette) {
  TZozFormat f = TZozFormat::CreateStandard2007();
  f.FillPattern.Set_Gradient(Linear(90));
  const TZozFormat clone = f.Clone();
  clone.FillPattern.Get_Gradient()->Get_Stops()[0].Set_Position(0.5);
  EXPECT_EQ(f.FillPattern.Get_Gradient()->Get_Stops()[0].Get_Position(), 0);

  testing::FakeColorWorkbook source, dest;
  dest.Palette[2] = TUIColor::FromArgb(1, 2, 3);
  f.Font.FColor = TExcelColor::FromIndex(3);
  f.Borders.Diagonal.FColor = TExcelColor::FromIndex(3);
  f.FillPattern.BgColor = TExcelColor::FromIndex(4);
  f.FixColors(&source, &dest);
  EXPECT_TRUE(f.Font.FColor == TExcelColor::FromUIColor(source.Palette[2]));
  EXPECT_TRUE(f.Borders.Diagonal.FColor == TExcelColor::FromUIColor(source.Palette[2]));
  EXPECT_TRUE(f.FillPattern.BgColor == TExcelColor::FromIndex(4));
}

TEST(LinkedStyle, AssignAndSameDataLeaveAutomaticChoose) {
  TLinkedStyle a = TLinkedStyle::Create();
  TLinkedStyle b{};
  EXPECT_FALSE(a.SameData(b));
  a.Assign(b);
  EXPECT_TRUE(a.FAutomaticChoose);
  EXPECT_TRUE(a.SameData(b));
  EXPECT_FALSE(a == b);
}

TEST(OutsideBorders, CloneEqualsAndHash) {
  TZozOutsideBorders o;
  EXPECT_TRUE(o.IsEmpty());
  o.Horizontal = TZozOneBorder::Create(TZozBorderStyle::Thin, TExcelColor::FromArgb(5));
  o.HasHorizontal = true;
  const auto clone = o.Clone();
  EXPECT_TRUE(o.Equals(clone.get()));
  EXPECT_EQ(o.GetHashCode(), clone->GetHashCode());
  clone->HasVertical = true;
  EXPECT_FALSE(o.Equals(clone.get()));
  EXPECT_FALSE(o.Equals(nullptr));
}

TEST(AlignmentAndProtection, CompareEveryField) {
  TZozCellAlignment a = TZozCellAlignment::Create();
  TZozCellAlignment b = a;
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  b.RelativeIndent = 1;
  EXPECT_FALSE(a == b);
  EXPECT_FALSE((TZozProtection{true, false} == TZozProtection{false, true}));
}

} }  // namespace
}  // namespace dedodiv
