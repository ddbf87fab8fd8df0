#pragma once
// The format a conditional rule applies to a matching cell: font, fill,
// borders and number format, each with the mask of what it sets. An
// attribute whose flag is clear is left as the cell has it, and takes no
// part in equality (the fill excepted, which is always compared). Hash
// codes follow the same rule, so equal definitions hash alike.

#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/formats/cond_fmt_apply_fill.h"
#include "spreadsheet/core/message_codes.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/excel_color.h"
#include "spreadsheet/values/zoz_format.h"

namespace dedodiv {

using UString = std::u16string;

struct TCondFmtApplyFont {
  bool FSize20 = false;
  bool FColor = false;
  bool FBoldAndItalic = false;
  bool FStrikeout = false;
  bool FSubSuperscript = false;
  bool FUnderline = false;

  bool Get_Size20() const { return FSize20; }
  void Set_Size20(bool v) { FSize20 = v; }
  bool Get_Color() const { return FColor; }
  void Set_Color(bool v) { FColor = v; }
  bool Get_BoldAndItalic() const { return FBoldAndItalic; }
  void Set_BoldAndItalic(bool v) { FBoldAndItalic = v; }
  bool Get_Strikeout() const { return FStrikeout; }
  void Set_Strikeout(bool v) { FStrikeout = v; }
  bool Get_SubSuperscript() const { return FSubSuperscript; }
  void Set_SubSuperscript(bool v) { FSubSuperscript = v; }
  bool Get_Underline() const { return FUnderline; }
  void Set_Underline(bool v) { FUnderline = v; }
  bool IsEmpty() const { return !(FSize20 || FColor || FBoldAndItalic || FStrikeout || FSubSuperscript || FUnderline); }
  int32_t GetHashCode() const;
  friend bool operator==(const TCondFmtApplyFont&, const TCondFmtApplyFont&) = default;
};

struct TCondFmtApplyBorders {
  bool FLeft = false;
  bool FTop = false;
  bool FRight = false;
  bool FBottom = false;

  bool Get_Left() const { return FLeft; }
  void Set_Left(bool v) { FLeft = v; }
  bool Get_Top() const { return FTop; }
  void Set_Top(bool v) { FTop = v; }
  bool Get_Right() const { return FRight; }
  void Set_Right(bool v) { FRight = v; }
  bool Get_Bottom() const { return FBottom; }
  void Set_Bottom(bool v) { FBottom = v; }
  bool IsEmpty() const { return !(FLeft || FTop || FRight || FBottom); }
  int32_t GetHashCode() const;
  friend bool operator==(const TCondFmtApplyBorders&, const TCondFmtApplyBorders&) = default;
};

struct TCondFmtFont {
  int32_t Size20 = 0;
  TExcelColor Color;
  TZozFontStyleSet Style;
  TZozUnderline Underline = TZozUnderline::None;
};

struct TCondFmtBorders {
  TZozOneBorder Left;
  TZozOneBorder Top;
  TZozOneBorder Right;
  TZozOneBorder Bottom;
};

// Abstract base of every definition a rule owns.
class TConditionalFormatDef : public TDedoDivObject {
 public:
  virtual std::unique_ptr<TConditionalFormatDef> Clone() const = 0;
  virtual TCondFmtError CheckIsValid() const = 0;
  const char* ClassName() const noexcept override { return "TConditionalFormatDef"; }

 protected:
  TConditionalFormatDef() = default;
  TConditionalFormatDef(const TConditionalFormatDef&) = default;
};

class TConditionalFormatDefStandard : public TConditionalFormatDef {
 public:
  TCondFmtApplyFont ApplyFont;
  TCondFmtFont Font;
  TCondFmtApplyFill ApplyFill;
  TZozFillPattern Fill;
  TCondFmtApplyBorders ApplyBorders;
  TCondFmtBorders Borders;

  TConditionalFormatDefStandard();
  static std::unique_ptr<TConditionalFormatDefStandard> Create() {
    return std::make_unique<TConditionalFormatDefStandard>();
  }

  bool Get_ApplyNumericFormat() const { return FApplyNumericFormat; }
  void Set_ApplyNumericFormat(bool v) { FApplyNumericFormat = v; }
  const UString& Get_NumericFormat() const { return FNumericFormat; }
  void Set_NumericFormat(const UString& v) { FNumericFormat = v; }

  bool HasFontBlock() const { return !ApplyFont.IsEmpty(); }
  bool HasBorderBlock() const { return !ApplyBorders.IsEmpty(); }
  bool HasNumericFormatBlock() const { return FApplyNumericFormat; }
  bool HasFillBlock() const { return !ApplyFill.IsEmpty(); }
  bool HasFormat() const { return HasFontBlock() || HasBorderBlock() || HasNumericFormatBlock() || HasFillBlock(); }

  std::unique_ptr<TConditionalFormatDef> Clone() const override;
  std::unique_ptr<TConditionalFormatDefStandard> CloneStandard() const;
  TCondFmtError CheckIsValid() const override { return TCondFmtError::NoError; }
  bool Equals(const TDedoDivObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TConditionalFormatDefStandard"; }

 private:
  bool FApplyNumericFormat = false;
  UString FNumericFormat;
};

}  // namespace dedodiv
