#include "spreadsheet/values/zoz_format.h"

#include "spreadsheet/core/hash_coder.h"

namespace dedodiv {

using HashCoder::GetHash;
using HashCoder::Hash;

// ---------------------------------------------------------------------------
// TZozFont

TZozFont TZozFont::Create() {
  return Create(u"Arial", 200, TExcelColor::FromAutomatic(TAutomaticColor::Font), {}, TZozUnderline::None, 0, 0,
                TFontScheme::None);
}

TZozFont TZozFont::Create(const UString& name, int32_t size20, const TExcelColor& color, TZozFontStyleSet style,
                          TZozUnderline underline, uint8_t family, uint8_t charSet, TFontScheme scheme) {
  TZozFont f;
  f.FName = name;
  f.FSize20 = size20;
  f.FColor = color;
  f.FStyle = style;
  f.FUnderline = underline;
  f.FFamily = family;
  f.FCharSet = charSet;
  f.FScheme = scheme;
  return f;
}

TZozFont TZozFont::Null() {
  TZozFont f;
  f.FSize20 = -1;
  f.FColor = TExcelColor::Automatic();
  return f;
}

bool operator==(const TZozFont& a, const TZozFont& b) {
  return a.FName == b.FName && a.FSize20 == b.FSize20 && a.FColor == b.FColor && a.FStyle == b.FStyle &&
         a.FUnderline == b.FUnderline && a.FFamily == b.FFamily && a.FCharSet == b.FCharSet &&
         a.FScheme == b.FScheme;
}

int32_t TZozFont::GetHashCode() const {
  return GetHash({Hash(FName), FSize20, FColor.GetHashCode(), int32_t(FStyle.ToBits()), int32_t(FUnderline),
                  int32_t(FFamily), int32_t(FCharSet), int32_t(FScheme)});
}

// ---------------------------------------------------------------------------
// Borders

bool operator==(const TZozOneBorder& a, const TZozOneBorder& b) {
  if (a.FStyle == TZozBorderStyle::None && b.FStyle == TZozBorderStyle::None) return true;
  return a.FStyle == b.FStyle && a.FColor.EqualsAutomaticIsSame(b.FColor);
}

int32_t TZozOneBorder::GetHashCode() const {
  if (FStyle == TZozBorderStyle::None) return GetHash(0);
  return GetHash(int32_t(FStyle), FColor.GetHashCodeAutomaticIsSame());
}

TZozBorders TZozBorders::Create() {
  TZozBorders b;
  b.SetAllBorders(TZozBorderStyle::None, TExcelColor::Automatic());
  b.FHasVal = u"T";
  return b;
}

void TZozBorders::SetAllBorders(TZozBorderStyle style, const TExcelColor& color) {
  for (TZozOneBorder* side : {&Left, &Right, &Top, &Bottom}) *side = TZozOneBorder::Create(style, color);
}

bool TZozBorders::Equals(const TZozBorders& other) const {
  return Left == other.Left && Right == other.Right && Top == other.Top && Bottom == other.Bottom &&
         Diagonal == other.Diagonal && DiagonalStyle == other.DiagonalStyle;
}

int32_t TZozBorders::GetHashCode() const {
  return GetHash({Left.GetHashCode(), Right.GetHashCode(), Top.GetHashCode(), Bottom.GetHashCode(),
                  Diagonal.GetHashCode(), int32_t(DiagonalStyle)});
}

// ---------------------------------------------------------------------------
// TZozFillPattern

TZozFillPattern TZozFillPattern::Create() {
  TZozFillPattern p;
  p.Pattern = TZozPatternStyle::None;
  p.FgColor = TExcelColor::Automatic();
  p.BgColor = TExcelColor::Automatic();
  return p;
}

IExcelGradientRef TZozFillPattern::Get_Gradient() const {
  return Pattern == TZozPatternStyle::Gradient ? FGradient : nullptr;
}

void TZozFillPattern::Set_Gradient(const IExcelGradientRef& value) {
  if (value == nullptr) {
    FGradient = nullptr;
    return;
  }
  FGradient = value->Clone();
  Pattern = TZozPatternStyle::Gradient;
}

TZozFillPattern TZozFillPattern::Clone() const {
  TZozFillPattern res = *this;
  const IExcelGradientRef g = Get_Gradient();
  res.FGradient = g ? g->Clone() : nullptr;
  return res;
}

bool TZozFillPattern::Equals(const TZozFillPattern& other) const {
  if (Pattern == TZozPatternStyle::None) return other.Pattern == TZozPatternStyle::None;
  if (Pattern != other.Pattern) return false;
  if (Pattern == TZozPatternStyle::Gradient) return GradientsEqual(Get_Gradient().get(), other.Get_Gradient().get());
  if (!(FgColor == other.FgColor)) return false;
  return Pattern == TZozPatternStyle::Solid || BgColor == other.BgColor;
}

int32_t TZozFillPattern::GetHashCode() const {
  if (Pattern == TZozPatternStyle::None) return GetHash(int32_t(Pattern));
  int32_t inner;
  if (Pattern == TZozPatternStyle::Gradient) {
    // Equal gradient fills with no gradient stored hash alike as well.
    const IExcelGradientRef g = Get_Gradient();
    inner = g ? g->GetHashCode() : 0;
  } else if (Pattern == TZozPatternStyle::Solid) {
    inner = FgColor.GetHashCode();
  } else {
    inner = GetHash(FgColor.GetHashCode(), BgColor.GetHashCode());
  }
  return GetHash(int32_t(Pattern), inner);
}

// ---------------------------------------------------------------------------
// TLinkedStyle

void TLinkedStyle::Assign(const TLinkedStyle& other) {
  const bool automatic = FAutomaticChoose;
  *this = other;
  FAutomaticChoose = automatic;
}

bool TLinkedStyle::SameData(const TLinkedStyle& other) const {
  return FLinkedNumericFormat == other.FLinkedNumericFormat && FLinkedFont == other.FLinkedFont &&
         FLinkedAlignment == other.FLinkedAlignment && FLinkedBorder == other.FLinkedBorder &&
         FLinkedFill == other.FLinkedFill && FLinkedProtection == other.FLinkedProtection;
}

bool TLinkedStyle::Equals(const TLinkedStyle& other) const {
  return FAutomaticChoose == other.FAutomaticChoose && SameData(other);
}

int32_t TLinkedStyle::GetHashCode() const {
  return GetHash({Hash(FAutomaticChoose), Hash(FLinkedNumericFormat), Hash(FLinkedFont), Hash(FLinkedAlignment),
                  Hash(FLinkedBorder), Hash(FLinkedFill), Hash(FLinkedProtection)});
}

// ---------------------------------------------------------------------------
// TZozFormat

TZozFormat TZozFormat::Create() {
  TZozFormat f;
  f.FIsNull = u"n";
  f.LinkedStyle = TLinkedStyle::Create();
  return f;
}

TZozFormat TZozFormat::CreateStandard2007() {
  TZozFormat f = Create();
  f.Font = TZozFont::Create(u"Calibri", 220, TExcelColor::FromTheme(TThemeColor::Foreground1), {},
                            TZozUnderline::None, 2, 0, TFontScheme::Minor);
  f.FillPattern.Pattern = TZozPatternStyle::None;
  f.FillPattern.FgColor = TExcelColor();
  f.FillPattern.BgColor = TExcelColor();
  f.Borders = TZozBorders::Create();
  f.HAlignment = THZozAlignment::general;
  f.VAlignment = TVZozAlignment::bottom;
  f.Locked = true;
  f.ReadingOrder = TZozReadingOrder::Context;
  return f;
}

TZozFormat TZozFormat::Null() {
  TZozFormat f = Create();
  f.Font = TZozFont::Null();
  f.FIsNull.clear();
  return f;
}

TZozFormat TZozFormat::Clone() const {
  TZozFormat res = *this;
  res.FillPattern = FillPattern.Clone();
  return res;
}

void TZozFormat::FixColors(const TStyleWorkbook* source, const TStyleWorkbook* dest) {
  auto fix = [&](TExcelColor& c) { c = TExcelColor::Copy(c, source, dest); };
  fix(Font.FColor);
  fix(FillPattern.FgColor);
  fix(FillPattern.BgColor);
  for (TZozOneBorder* b : {&Borders.Left, &Borders.Right, &Borders.Top, &Borders.Bottom, &Borders.Diagonal}) {
    fix(b->FColor);
  }
}

bool TZozFormat::Equals(const TZozFormat& other) const {
  return IsNull() == other.IsNull() && FillPattern.Equals(other.FillPattern) && IsStyle == other.IsStyle &&
         Font == other.Font && Borders.Equals(other.Borders) && Format == other.Format &&
         HAlignment == other.HAlignment && VAlignment == other.VAlignment && Locked == other.Locked &&
         Hidden == other.Hidden && WrapText == other.WrapText && ShrinkToFit == other.ShrinkToFit &&
         Rotation == other.Rotation && Indent == other.Indent && Lotus123Prefix == other.Lotus123Prefix &&
         ParentStyle == other.ParentStyle && LinkedStyle.Equals(other.LinkedStyle) &&
         ReadingOrder == other.ReadingOrder;
}

int32_t TZozFormat::GetHashCode() const {
  return GetHash({Hash(IsNull()), FillPattern.GetHashCode(), Hash(IsStyle), Font.GetHashCode(), Borders.GetHashCode(),
                  Hash(Format), int32_t(HAlignment), int32_t(VAlignment), Hash(Locked), Hash(Hidden), Hash(WrapText),
                  Hash(ShrinkToFit), int32_t(Rotation), int32_t(Indent), Hash(Lotus123Prefix), Hash(ParentStyle),
                  LinkedStyle.GetHashCode(), int32_t(ReadingOrder)});
}

// ---------------------------------------------------------------------------

int32_t TZozCellAlignment::GetHashCode() const {
  return GetHash({int32_t(HAlignment), int32_t(VAlignment), int32_t(Rotation), Hash(WrapText), int32_t(Indent),
                  Hash(JustLast), Hash(ShrinkToFit), int32_t(IReadOrder), RelativeIndent});
}

int32_t TZozProtection::GetHashCode() const { return GetHash({Hash(Locked), Hash(Hidden)}); }

bool TZozOutsideBorders::Equals(const TZozOutsideBorders* other) const {
  return other != nullptr && Horizontal == other->Horizontal && Vertical == other->Vertical &&
         HasHorizontal == other->HasHorizontal && HasVertical == other->HasVertical;
}

int32_t TZozOutsideBorders::GetHashCode() const {
  return GetHash({Horizontal.GetHashCode(), Hash(HasHorizontal), Vertical.GetHashCode(), Hash(HasVertical)});
}

std::unique_ptr<TZozOutsideBorders> TZozOutsideBorders::MemberwiseClone() const {
  return std::make_unique<TZozOutsideBorders>(*this);
}

}  // namespace dedodiv
