#pragma once
// Masks of the members of a cell format that a set-format operation copies.
// Each Apply copies the flagged members that differ from a source format into
// a destination format and reports whether anything changed.

#include <cstdint>

#include "spreadsheet/values/zoz_format.h"

namespace dedodiv {

struct TZozApplyFont {
  bool FHasValue = false;
  bool Name = false;
  bool Size20 = false;
  bool Color = false;
  // Each style in the set is applied on its own.
  TZozFontStyleSet StyleEx;
  bool Underline = false;
  bool Family = false;
  bool CharSet = false;
  bool Scheme = false;

  static TZozApplyFont Create() {
    TZozApplyFont m;
    m.FHasValue = true;
    return m;
  }
  static TZozApplyFont Null() { return {}; }
  TZozApplyFont Clone() const { return *this; }

  bool HasValue() const { return FHasValue; }
  bool IsNull() const { return !FHasValue; }
  // True when StyleEx holds all nine styles.
  bool Style() const { return StyleEx.ToBits() == 0x1FF; }
  bool IsEmpty() const;
  bool HasStyleStrikeout() const { return StyleEx.Contains(TZozFontStyles::StrikeOut); }
  bool HasStyleBoldAndItalic() const;
  bool HasStyleSubSuperscript() const;

  bool Apply(TZozFont& dest, const TZozFont& source) const;
  bool Equals(const TZozApplyFont& other) const;
  int32_t GetHashCode() const;
  friend bool operator==(const TZozApplyFont& a, const TZozApplyFont& b) { return a.Equals(b); }
};

struct TZozApplyBorders {
  bool FHasValue = false;
  bool Left = false;
  bool Right = false;
  bool Top = false;
  bool Bottom = false;
  bool Diagonal = false;
  bool DiagonalStyle = false;

  static TZozApplyBorders Create() { return Create(false); }
  static TZozApplyBorders Create(bool all);
  static TZozApplyBorders Null() { return {}; }
  void SetAllMembers(bool value);
  TZozApplyBorders Clone() const { return *this; }

  bool HasValue() const { return FHasValue; }
  bool IsNull() const { return !FHasValue; }
  bool IsEmpty() const { return !(Left || Right || Top || Bottom || Diagonal || DiagonalStyle); }

  bool Apply(TZozBorders& dest, const TZozBorders& source) const;
  friend bool operator==(const TZozApplyBorders& a, const TZozApplyBorders& b);
  int32_t GetHashCode() const;
};

struct TZozApplyFillPattern {
  bool FPattern = false;
  bool FFgColor = false;
  bool FBgColor = false;
  bool FGradient = false;

  bool Get_Pattern() const { return FPattern; }
  void Set_Pattern(bool v) { FPattern = v; }
  bool Get_FgColor() const { return FFgColor; }
  void Set_FgColor(bool v) { FFgColor = v; }
  bool Get_BgColor() const { return FBgColor; }
  void Set_BgColor(bool v) { FBgColor = v; }
  bool Get_Gradient() const { return FGradient; }
  void Set_Gradient(bool v) { FGradient = v; }

  bool IsEmpty() const { return !(FPattern || FFgColor || FBgColor || FGradient); }
  bool Apply(TZozFillPattern& dest, const TZozFillPattern& source) const;
};

struct TZozApplyFormat {
  bool FFormat = false;
  bool FHAlignment = false;
  bool FVAlignment = false;
  bool FLocked = false;
  bool FHidden = false;
  bool FParentStyle = false;
  bool FWrapText = false;
  bool FShrinkToFit = false;
  bool FRotation = false;
  bool FIndent = false;
  bool FReadingOrder = false;
  bool FLotus123Prefix = false;
  TZozApplyFillPattern FillPattern;
  TZozApplyFont Font;
  TZozApplyBorders Borders;

  bool Apply(TZozFormat& dest, const TZozFormat& source) const;
  bool IsEmptyWithBorders(bool bordersCount) const;
  // True when nothing but border flags may be set.
  bool HasOnlyBorders() const { return IsEmptyWithBorders(false); }
  TZozApplyFormat Clone() const { return *this; }
};

struct TZozApplyCellAlignment {
  bool HAlignment = false;
  bool VAlignment = false;
  bool Rotation = false;
  bool WrapText = false;
  bool Indent = false;
  bool JustLast = false;
  bool ShrinkToFit = false;
  bool IReadOrder = false;
  bool RelativeIndent = false;

  static TZozApplyCellAlignment Create() { return {}; }
  friend bool operator==(const TZozApplyCellAlignment&, const TZozApplyCellAlignment&) = default;
  int32_t GetHashCode() const;
};

// A format together with the mask of its members that count.
struct TZozPartialFormat {
  TZozFormat Format;
  TZozApplyFormat Apply;
  // The borders apply to the outside of a range rather than to every cell.
  bool ExternalBorders = false;
};

}  // namespace dedodiv
