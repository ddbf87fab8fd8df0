#pragma once
// The public form of a custom table style: one optional section per table
// region, each with a format whose apply flags say which font, fill and
// border properties the region sets. A style object is never attached to a
// workbook; storing it converts it into the workbook's records.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/formats/table_style_type.h"
#include "spreadsheet/values/zoz_format.h"

namespace dedodiv {

struct TTableApplyFont {
  bool Color = false;
  bool BoldAndItalic = false;
  bool Strikeout = false;
  bool Underline = false;

  bool IsEmpty() const { return !(Color || BoldAndItalic || Strikeout || Underline); }
  friend bool operator==(const TTableApplyFont&, const TTableApplyFont&) = default;
};

struct TTableFont {
  TExcelColor Color;
  TZozFontStyleSet Style;
  TZozUnderline Underline = TZozUnderline::None;
};

struct TTableApplyFill {
  bool Pattern = false;
  bool FgColor = false;
  bool BgColor = false;

  static TTableApplyFill Create() { return {}; }
  static TTableApplyFill Create(bool pattern, bool fgColor, bool bgColor) { return {pattern, fgColor, bgColor}; }
  friend bool operator==(const TTableApplyFill&, const TTableApplyFill&) = default;
};

struct TTableApplyBorders {
  bool Left = false;
  bool Top = false;
  bool Right = false;
  bool Bottom = false;
  bool InsideVertical = false;
  bool InsideHorizontal = false;

  bool IsEmpty() const { return !(Left || Top || Right || Bottom || InsideVertical || InsideHorizontal); }
  friend bool operator==(const TTableApplyBorders&, const TTableApplyBorders&) = default;
};

struct TTableBorders {
  TZozOneBorder Left, Top, Right, Bottom, InsideVertical, InsideHorizontal;
};

class TTableFormat : public TDedoDivObject {
 public:
  TTableFormat() = default;

  TTableApplyFont ApplyFont;
  TTableFont Font;
  TTableApplyFill ApplyFill;
  TZozFillPattern Fill;
  TTableApplyBorders ApplyBorders;
  TTableBorders Borders;

  bool HasFontBlock() const { return !ApplyFont.IsEmpty(); }
  bool HasBorderBlock() const { return !ApplyBorders.IsEmpty(); }
  // A copy whose fill gradient is its own.
  std::unique_ptr<TTableFormat> Clone() const { return MemberwiseClone(); }

  // Only what is applied is compared, except the fill, which is compared whole.
  bool Equals(const TDedoDivObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TTableFormat"; }

 protected:
  virtual std::unique_ptr<TTableFormat> MemberwiseClone() const;
};

class TCustomTableStyleSection : public TDedoDivObject {
 public:
  TCustomTableStyleSection() : Format(std::make_unique<TTableFormat>()) {}

  std::unique_ptr<TTableFormat> Format;
  // The stripe size of a stripe section: rows or columns one band covers.
  int32_t SectionSize = 0;

  std::unique_ptr<TCustomTableStyleSection> Clone() const;
  bool Equals(const TDedoDivObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TCustomTableStyleSection"; }
};

class ICustomTableStyle;
using ICustomTableStyleRef = std::shared_ptr<ICustomTableStyle>;

class ICustomTableStyle {
 public:
  virtual ~ICustomTableStyle() = default;
  // Frees the section already in the slot and puts a new empty one there.
  virtual TCustomTableStyleSection* CreateSection(TTableStyleType type) = 0;
  virtual void DeleteSection(TTableStyleType type) = 0;
  virtual ICustomTableStyleRef Clone() const = 0;
  virtual UString Get_Name() const = 0;
  virtual void Set_Name(const UString& value) = 0;
  virtual bool Get_CanBeUsedAsPivotTable() const = 0;
  virtual void Set_CanBeUsedAsPivotTable(bool value) = 0;
  virtual bool Get_CanBeUsedAsTable() const = 0;
  virtual void Set_CanBeUsedAsTable(bool value) = 0;
  virtual int32_t Get_SectionCount() const = 0;
  // The section in the slot, or none.
  virtual TCustomTableStyleSection* Get_Item(TTableStyleType type) const = 0;
};

class TCustomTableStyle : public TRefCountObject, public ICustomTableStyle {
 public:
  TCustomTableStyle() = default;

  TCustomTableStyleSection* CreateSection(TTableStyleType type) override;
  void DeleteSection(TTableStyleType type) override;
  ICustomTableStyleRef Clone() const override;
  UString Get_Name() const override { return FName; }
  void Set_Name(const UString& value) override { FName = value; }
  bool Get_CanBeUsedAsPivotTable() const override { return FCanBeUsedAsPivotTable; }
  void Set_CanBeUsedAsPivotTable(bool value) override { FCanBeUsedAsPivotTable = value; }
  bool Get_CanBeUsedAsTable() const override { return FCanBeUsedAsTable; }
  void Set_CanBeUsedAsTable(bool value) override { FCanBeUsedAsTable = value; }
  int32_t Get_SectionCount() const override { return TableStyleTypeCount; }
  TCustomTableStyleSection* Get_Item(TTableStyleType type) const override;

  // Names are compared ignoring case, and hashed so.
  bool Equals(const TRefCountObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TCustomTableStyle"; }

 private:
  // Raises ErrInvalidValue naming "section" outside 0..27.
  int32_t CheckSection(TTableStyleType type) const;

  UString FName;
  bool FCanBeUsedAsPivotTable = false;
  bool FCanBeUsedAsTable = false;
  std::array<std::unique_ptr<TCustomTableStyleSection>, TableStyleTypeCount> Sections;
};

ICustomTableStyleRef TCustomTableStyle_Create();

}  // namespace dedodiv
