#include "spreadsheet/formats/apply_format.h"

#include "spreadsheet/core/hash_coder.h"

namespace dedodiv {

using HashCoder::GetHash;
using HashCoder::Hash;

namespace {

// Copies source into dest when flagged and different; true when copied.
template <typename T>
bool CopyIf(bool flagged, T& dest, const T& source) {
  if (!flagged || dest == source) return false;
  dest = source;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// TZozApplyFont

bool TZozApplyFont::IsEmpty() const {
  return !(Name || Size20 || Color || Underline || Family || CharSet || Scheme) && StyleEx.Empty();
}

bool TZozApplyFont::HasStyleBoldAndItalic() const {
  return StyleEx.Contains(TZozFontStyles::Bold) || StyleEx.Contains(TZozFontStyles::Italic);
}

bool TZozApplyFont::HasStyleSubSuperscript() const {
  return StyleEx.Contains(TZozFontStyles::Subscript) || StyleEx.Contains(TZozFontStyles::Superscript);
}

bool TZozApplyFont::Apply(TZozFont& dest, const TZozFont& source) const {
  bool changed = false;
  changed |= CopyIf(Name, dest.FName, source.FName);
  changed |= CopyIf(Size20, dest.FSize20, source.FSize20);
  changed |= CopyIf(Color, dest.FColor, source.FColor);
  if (!(dest.FStyle == source.FStyle)) {
    for (int32_t i = int32_t(TZozFontStyles::Bold); i <= int32_t(TZozFontStyles::Extend); ++i) {
      const auto style = TZozFontStyles(i);
      if (!StyleEx.Contains(style) || dest.FStyle.Contains(style) == source.FStyle.Contains(style)) continue;
      if (source.FStyle.Contains(style)) {
        dest.FStyle.Include(style);
      } else {
        dest.FStyle.Exclude(style);
      }
      changed = true;
    }
  }
  changed |= CopyIf(Underline, dest.FUnderline, source.FUnderline);
  changed |= CopyIf(Family, dest.FFamily, source.FFamily);
  changed |= CopyIf(CharSet, dest.FCharSet, source.FCharSet);
  changed |= CopyIf(Scheme, dest.FScheme, source.FScheme);
  return changed;
}

bool TZozApplyFont::Equals(const TZozApplyFont& other) const {
  return Name == other.Name && Size20 == other.Size20 && Color == other.Color && StyleEx == other.StyleEx &&
         Underline == other.Underline && Family == other.Family && CharSet == other.CharSet &&
         Scheme == other.Scheme;
}

int32_t TZozApplyFont::GetHashCode() const {
  return GetHash({Hash(Name), Hash(Size20), Hash(Color), int32_t(StyleEx.ToBits()), Hash(Underline), Hash(Family),
                  Hash(CharSet), Hash(Scheme)});
}

// ---------------------------------------------------------------------------
// TZozApplyBorders

TZozApplyBorders TZozApplyBorders::Create(bool all) {
  TZozApplyBorders m;
  m.SetAllMembers(all);
  m.FHasValue = true;
  return m;
}

void TZozApplyBorders::SetAllMembers(bool value) {
  Left = Right = Top = Bottom = Diagonal = DiagonalStyle = value;
}

bool TZozApplyBorders::Apply(TZozBorders& dest, const TZozBorders& source) const {
  bool changed = false;
  changed |= CopyIf(Left, dest.Left, source.Left);
  changed |= CopyIf(Right, dest.Right, source.Right);
  changed |= CopyIf(Top, dest.Top, source.Top);
  changed |= CopyIf(Bottom, dest.Bottom, source.Bottom);
  changed |= CopyIf(Diagonal, dest.Diagonal, source.Diagonal);
  changed |= CopyIf(DiagonalStyle, dest.DiagonalStyle, source.DiagonalStyle);
  return changed;
}

bool operator==(const TZozApplyBorders& a, const TZozApplyBorders& b) {
  return a.Left == b.Left && a.Right == b.Right && a.Top == b.Top && a.Bottom == b.Bottom &&
         a.Diagonal == b.Diagonal && a.DiagonalStyle == b.DiagonalStyle;
}

int32_t TZozApplyBorders::GetHashCode() const {
  return GetHash({Hash(Left), Hash(Right), Hash(Top), Hash(Bottom), Hash(Diagonal), int32_t(DiagonalStyle)});
}

// ---------------------------------------------------------------------------
// TZozApplyFillPattern

bool TZozApplyFillPattern::Apply(TZozFillPattern& dest, const TZozFillPattern& source) const {
  bool changed = false;
  changed |= CopyIf(FPattern, dest.Pattern, source.Pattern);
  changed |= CopyIf(FFgColor, dest.FgColor, source.FgColor);
  changed |= CopyIf(FBgColor, dest.BgColor, source.BgColor);
  if (FGradient) {
    const IExcelGradientRef from = source.Get_Gradient();
    if (!GradientsEqual(dest.Get_Gradient().get(), from.get())) {
      dest.Set_Gradient(from);
      changed = true;
    }
  }
  return changed;
}

// ---------------------------------------------------------------------------
// TZozApplyFormat

bool TZozApplyFormat::Apply(TZozFormat& dest, const TZozFormat& source) const {
  bool changed = false;
  changed |= Font.Apply(dest.Font, source.Font);
  changed |= Borders.Apply(dest.Borders, source.Borders);
  changed |= CopyIf(FFormat, dest.Format, source.Format);
  changed |= FillPattern.Apply(dest.FillPattern, source.FillPattern);
  changed |= CopyIf(FHAlignment, dest.HAlignment, source.HAlignment);
  changed |= CopyIf(FVAlignment, dest.VAlignment, source.VAlignment);
  changed |= CopyIf(FLocked, dest.Locked, source.Locked);
  changed |= CopyIf(FHidden, dest.Hidden, source.Hidden);
  if (FParentStyle && (dest.NotNullParentStyle() != source.NotNullParentStyle() ||
                       !dest.LinkedStyle.SameData(source.LinkedStyle))) {
    dest.ParentStyle = source.ParentStyle;
    dest.LinkedStyle.Assign(source.LinkedStyle);
    changed = true;
  }
  changed |= CopyIf(FWrapText, dest.WrapText, source.WrapText);
  changed |= CopyIf(FShrinkToFit, dest.ShrinkToFit, source.ShrinkToFit);
  changed |= CopyIf(FRotation, dest.Rotation, source.Rotation);
  changed |= CopyIf(FIndent, dest.Indent, source.Indent);
  changed |= CopyIf(FReadingOrder, dest.ReadingOrder, source.ReadingOrder);
  changed |= CopyIf(FLotus123Prefix, dest.Lotus123Prefix, source.Lotus123Prefix);
  return changed;
}

bool TZozApplyFormat::IsEmptyWithBorders(bool bordersCount) const {
  if (!Font.IsEmpty() || !FillPattern.IsEmpty() || FFormat) return false;
  if (bordersCount && !Borders.IsEmpty()) return false;
  return !(FHAlignment || FVAlignment || FLocked || FHidden || FParentStyle || FWrapText || FShrinkToFit ||
           FRotation || FIndent || FReadingOrder || FLotus123Prefix);
}

// ---------------------------------------------------------------------------

int32_t TZozApplyCellAlignment::GetHashCode() const {
  return GetHash({Hash(HAlignment), Hash(VAlignment), Hash(Rotation), Hash(WrapText), Hash(Indent), Hash(JustLast),
                  Hash(ShrinkToFit), Hash(IReadOrder), Hash(RelativeIndent)});
}

}  // namespace dedodiv
