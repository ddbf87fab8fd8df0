#pragma once
// The public description of a cell format, as the workbook API hands it out
// and takes it in: font, borders, fill, number format, alignment, protection
// and the parent style with its links. All are value records whose zero
// state is their null state.

#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/core/enum_set.h"
#include "spreadsheet/values/excel_color.h"
#include "spreadsheet/values/gradient.h"

namespace dedodiv {

using UString = std::u16string;

enum class TZozPatternStyle : int32_t {
  Automatic = 0, None = 1, Solid = 2, Gray50 = 3, Gray75 = 4, Gray25 = 5, Horizontal = 6, Vertical = 7,
  Down = 8, Up = 9, Checker = 10, SemiGray75 = 11, LightHorizontal = 12, LightVertical = 13, LightDown = 14,
  LightUp = 15, Grid = 16, CrissCross = 17, Gray16 = 18, Gray8 = 19, Gradient = 40,
};

enum class TZozBorderStyle : int32_t {
  None = 0, Thin = 1, Medium = 2, Dashed = 3, Dotted = 4, Thick = 5, Double = 6, Hair = 7, Medium_dashed = 8,
  Dash_dot = 9, Medium_dash_dot = 10, Dash_dot_dot = 11, Medium_dash_dot_dot = 12, Slanted_dash_dot = 13,
};

enum class TZozDiagonalBorder : int32_t { None = 0, DiagDown = 1, DiagUp = 2, Both = 3 };

enum class THZozAlignment : int32_t {
  general = 0, left = 1, center = 2, right = 3, fill = 4, justify = 5, center_across_selection = 6,
  distributed = 7,
};

enum class TVZozAlignment : int32_t { top = 0, center = 1, bottom = 2, justify = 3, distributed = 4 };

enum class TZozUnderline : int32_t { None = 0, Single = 1, Double = 2, SingleAccounting = 3, DoubleAccounting = 4 };

enum class TZozFontStyles : int32_t {
  Bold = 0, Italic = 1, StrikeOut = 2, Superscript = 3, Subscript = 4, Outline = 5, Shadow = 6, Condense = 7,
  Extend = 8,
};

enum class TFontScheme : int32_t { None = 0, Minor = 1, Major = 2 };

enum class TZozReadingOrder : int32_t { Context = 0, LeftToRight = 1, RightToLeft = 2 };

// A set of font styles in 16 bits, bit n for the style of value n.
using TZozFontStyleSet = TEnumSet<TZozFontStyles, uint16_t>;

struct TZozFont {
  UString FName;
  int32_t FSize20 = 0;
  TExcelColor FColor;
  TZozFontStyleSet FStyle;
  TZozUnderline FUnderline = TZozUnderline::None;
  uint8_t FFamily = 0;
  uint8_t FCharSet = 0;
  TFontScheme FScheme = TFontScheme::None;

  // "Arial", 10 pt, the automatic font colour, nothing else set.
  static TZozFont Create();
  static TZozFont Create(const UString& name, int32_t size20, const TExcelColor& color, TZozFontStyleSet style,
                         TZozUnderline underline, uint8_t family, uint8_t charSet, TFontScheme scheme);
  static TZozFont Null();
  void CopyTo(TZozFont& dest) const { dest = *this; }
  bool IsNull() const { return FName.empty(); }
  bool HasValue() const { return !IsNull(); }
  int32_t GetHashCode() const;
  friend bool operator==(const TZozFont& a, const TZozFont& b);
};

struct TZozOneBorder {
  TZozBorderStyle FStyle = TZozBorderStyle::None;
  TExcelColor FColor;

  static TZozOneBorder Create(TZozBorderStyle style, const TExcelColor& color) { return {style, color}; }
  // Two None borders are equal whatever their colours; automatic colours
  // of any kind count as the same.
  friend bool operator==(const TZozOneBorder& a, const TZozOneBorder& b);
  int32_t GetHashCode() const;
};

struct TZozBorders {
  TZozOneBorder Left, Right, Top, Bottom, Diagonal;
  TZozDiagonalBorder DiagonalStyle = TZozDiagonalBorder::None;
  UString FHasVal;

  static TZozBorders Create();
  void SetAllBorders(TZozBorderStyle style, const TExcelColor& color);
  TZozBorders Clone() const { return *this; }
  bool Equals(const TZozBorders& other) const;
  int32_t GetHashCode() const;
  bool IsNull() const { return FHasVal.empty(); }
  bool HasValue() const { return !IsNull(); }
  friend bool operator==(const TZozBorders& a, const TZozBorders& b) { return a.Equals(b); }
};

struct TZozBordersComparer {
  bool Equals(const TZozBorders& a, const TZozBorders& b) const { return a.Equals(b); }
  int32_t GetHashCode(const TZozBorders& b) const { return b.GetHashCode(); }
};

struct TZozFillPattern {
  IExcelGradientRef FGradient;
  TZozPatternStyle Pattern = TZozPatternStyle::Automatic;
  TExcelColor FgColor;
  TExcelColor BgColor;

  static TZozFillPattern Create();
  // The gradient while the pattern is Gradient; none otherwise.
  IExcelGradientRef Get_Gradient() const;
  // Stores a clone and makes the pattern Gradient; none drops the gradient
  // and keeps the pattern.
  void Set_Gradient(const IExcelGradientRef& value);
  TZozFillPattern Clone() const;
  bool Equals(const TZozFillPattern& other) const;
  int32_t GetHashCode() const;
  friend bool operator==(const TZozFillPattern& a, const TZozFillPattern& b) { return a.Equals(b); }
};

struct TZozFillPatternComparer {
  bool Equals(const TZozFillPattern& a, const TZozFillPattern& b) const { return a.Equals(b); }
  int32_t GetHashCode(const TZozFillPattern& p) const { return p.GetHashCode(); }
};

struct TLinkedStyle {
  bool FAutomaticChoose = false;
  bool FLinkedNumericFormat = false;
  bool FLinkedFont = false;
  bool FLinkedAlignment = false;
  bool FLinkedBorder = false;
  bool FLinkedFill = false;
  bool FLinkedProtection = false;

  static TLinkedStyle Create() { return {true, true, true, true, true, true, true}; }
  // Copies the six linked flags, not AutomaticChoose.
  void Assign(const TLinkedStyle& other);
  bool SameData(const TLinkedStyle& other) const;
  TLinkedStyle Clone() const { return *this; }
  bool Equals(const TLinkedStyle& other) const;
  int32_t GetHashCode() const;
  friend bool operator==(const TLinkedStyle& a, const TLinkedStyle& b) { return a.Equals(b); }
};

struct TZozFormat {
  UString FIsNull;
  TZozFillPattern FillPattern;
  bool IsStyle = false;
  TZozFont Font;
  TZozBorders Borders;
  UString Format;
  THZozAlignment HAlignment = THZozAlignment::general;
  TVZozAlignment VAlignment = TVZozAlignment::top;
  bool Locked = false;
  bool Hidden = false;
  bool WrapText = false;
  bool ShrinkToFit = false;
  uint8_t Rotation = 0;
  uint8_t Indent = 0;
  bool Lotus123Prefix = false;
  UString ParentStyle;
  TLinkedStyle LinkedStyle;
  TZozReadingOrder ReadingOrder = TZozReadingOrder::Context;

  static TZozFormat Create();
  static TZozFormat CreateStandard2007();
  static TZozFormat Null();
  bool IsNull() const { return FIsNull.empty(); }
  bool HasValue() const { return !IsNull(); }
  // A copy whose gradient is its own.
  TZozFormat Clone() const;
  void CloneTo(TZozFormat& dest) const { dest = Clone(); }
  // Replaces the colours by those that show the same in the destination.
  void FixColors(const TStyleWorkbook* source, const TStyleWorkbook* dest);
  UString NotNullParentStyle() const { return ParentStyle.empty() ? UString(u"Normal") : ParentStyle; }

  bool Equals(const TZozFormat& other) const;
  int32_t GetHashCode() const;
  friend bool operator==(const TZozFormat& a, const TZozFormat& b) { return a.Equals(b); }
};

struct TZozCellAlignment {
  THZozAlignment HAlignment = THZozAlignment::general;
  TVZozAlignment VAlignment = TVZozAlignment::top;
  uint8_t Rotation = 0;
  bool WrapText = false;
  uint8_t Indent = 0;
  bool JustLast = false;
  bool ShrinkToFit = false;
  uint8_t IReadOrder = 0;
  int32_t RelativeIndent = 0;

  static TZozCellAlignment Create() { return {}; }
  friend bool operator==(const TZozCellAlignment&, const TZozCellAlignment&) = default;
  int32_t GetHashCode() const;
};

struct TZozProtection {
  bool Locked = false;
  bool Hidden = false;

  static TZozProtection Create() { return {}; }
  friend bool operator==(const TZozProtection&, const TZozProtection&) = default;
  int32_t GetHashCode() const;
};

// The inside borders a differential format can set for a range.
class TZozOutsideBorders {
 public:
  virtual ~TZozOutsideBorders() = default;

  TZozOneBorder Horizontal;
  bool HasHorizontal = false;
  TZozOneBorder Vertical;
  bool HasVertical = false;

  std::unique_ptr<TZozOutsideBorders> Clone() const { return MemberwiseClone(); }
  virtual bool Equals(const TZozOutsideBorders* other) const;
  virtual int32_t GetHashCode() const;
  bool IsEmpty() const { return !HasHorizontal && !HasVertical; }

 protected:
  virtual std::unique_ptr<TZozOutsideBorders> MemberwiseClone() const;
};

}  // namespace dedodiv
