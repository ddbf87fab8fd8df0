#pragma once
// Colour scales, data bars and icon sets of the public model: their value
// objects (thresholds as text), colour lists and definitions, and the
// per-cell results (bar, icon) handed to whatever draws a cell.
//
// Lists own their value objects. Equality follows each class's own rule
// (data-bar colours and layout, and custom icons, take no part); hash codes
// are computed from the same members, so equal objects hash alike.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/condfmt/cond_fmt_def_standard.h"
#include "spreadsheet/condfmt/cond_fmt_enums.h"
#include "spreadsheet/values/ui_color.h"
#include "spreadsheet/drawing/ui_graphics.h"
#include "spreadsheet/values/excel_color.h"

namespace dedodiv {

class TConditionalFormatValueObject : public TDedoDivObject {
 public:
  TConditionalFormatValueObject() = default;
  TConditionalFormatValueObject(bool greaterThanOrEqual, TCfvoType voType, const UString& value)
      : FGreaterThanOrEqual(greaterThanOrEqual), FVoType(voType), FValue(value) {}
  static std::unique_ptr<TConditionalFormatValueObject> Create(bool greaterThanOrEqual, TCfvoType voType,
                                                               const UString& value) {
    return std::make_unique<TConditionalFormatValueObject>(greaterThanOrEqual, voType, value);
  }

  bool Get_GreaterThanOrEqual() const { return FGreaterThanOrEqual; }
  void Set_GreaterThanOrEqual(bool v) { FGreaterThanOrEqual = v; }
  TCfvoType Get_VoType() const { return FVoType; }
  void Set_VoType(TCfvoType v) { FVoType = v; }
  const UString& Get_Value() const { return FValue; }
  void Set_Value(const UString& v) { FValue = v; }

  std::unique_ptr<TConditionalFormatValueObject> Clone() const {
    return std::make_unique<TConditionalFormatValueObject>(FGreaterThanOrEqual, FVoType, FValue);
  }
  bool Equals(const TDedoDivObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TConditionalFormatValueObject"; }

 private:
  bool FGreaterThanOrEqual = false;
  TCfvoType FVoType = TCfvoType::Num;
  UString FValue;
};

class TConditionalFormatValueList : public TDedoDivObject {
 public:
  // Takes the object over; none is ignored.
  void Add(std::unique_ptr<TConditionalFormatValueObject> value) {
    if (value) FItems.push_back(std::move(value));
  }
  void Clear() { FItems.clear(); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  int32_t Get_Count() const { return Count(); }
  // Still owned by the list; raises "Index out of bounds" outside the list.
  TConditionalFormatValueObject* Get_Item(int32_t index) const;
  std::unique_ptr<TConditionalFormatValueList> Clone() const;
  bool Equals(const TDedoDivObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TConditionalFormatValueList"; }

 private:
  std::vector<std::unique_ptr<TConditionalFormatValueObject>> FItems;
};

class TConditionalFormatColorList : public TDedoDivObject {
 public:
  void Add(const TExcelColor& color) { FItems.push_back(color); }
  void Clear() { FItems.clear(); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  int32_t Get_Count() const { return Count(); }
  // A copy; raises "Index out of bounds" outside the list.
  TExcelColor Get_Item(int32_t index) const;
  void CopyFrom(const TConditionalFormatColorList& source) {
    if (&source != this) FItems = source.FItems;
  }
  std::unique_ptr<TConditionalFormatColorList> Clone() const {
    auto r = std::make_unique<TConditionalFormatColorList>();
    r->FItems = FItems;
    return r;
  }
  bool Equals(const TDedoDivObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TConditionalFormatColorList"; }

 private:
  std::vector<TExcelColor> FItems;
};

class TConditionalFormatValueAndColorList : public TDedoDivObject {
 public:
  TConditionalFormatValueList& Values() { return *FValues; }
  const TConditionalFormatValueList& Values() const { return *FValues; }
  TConditionalFormatColorList& Colors() { return *FColors; }
  const TConditionalFormatColorList& Colors() const { return *FColors; }
  std::unique_ptr<TConditionalFormatValueAndColorList> Clone() const;
  bool Equals(const TDedoDivObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TConditionalFormatValueAndColorList"; }

 private:
  std::unique_ptr<TConditionalFormatValueList> FValues = std::make_unique<TConditionalFormatValueList>();
  std::unique_ptr<TConditionalFormatColorList> FColors = std::make_unique<TConditionalFormatColorList>();
};

class TConditionalFormatDefColorScale : public TConditionalFormatDef {
 public:
  TConditionalFormatValueAndColorList& ValuesAndColors() { return *FValuesAndColors; }
  const TConditionalFormatValueAndColorList& ValuesAndColors() const { return *FValuesAndColors; }
  std::unique_ptr<TConditionalFormatDef> Clone() const override;
  TCondFmtError CheckIsValid() const override;
  bool Equals(const TDedoDivObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TConditionalFormatDefColorScale"; }

 private:
  std::unique_ptr<TConditionalFormatValueAndColorList> FValuesAndColors =
      std::make_unique<TConditionalFormatValueAndColorList>();
};

class TDataBarColors : public TDedoDivObject {
 public:
  TExcelColor FillColor;
  TExcelColor BorderColor;
  TExcelColor NegativeFillColor;
  TExcelColor NegativeBorderColor;
  TExcelColor AxisColor;

  TDataBarColors() = default;
  std::unique_ptr<TDataBarColors> Clone() const { return std::unique_ptr<TDataBarColors>(new TDataBarColors(*this)); }
  void CopyFrom(const TDataBarColors& source) {
    FillColor = source.FillColor;
    BorderColor = source.BorderColor;
    NegativeFillColor = source.NegativeFillColor;
    NegativeBorderColor = source.NegativeBorderColor;
    AxisColor = source.AxisColor;
  }
  const char* ClassName() const noexcept override { return "TDataBarColors"; }

 private:
  TDataBarColors(const TDataBarColors&) = default;
};

class TConditionalFormatDefDataBar : public TConditionalFormatDef {
 public:
  int32_t MaxBarWidth = 0;
  int32_t MinBarWidth = 0;
  bool ShowValues = false;
  bool HasBorders = false;
  bool IsGradient = false;
  TDataBarDirection Direction = TDataBarDirection::Context;
  bool IsNegativeBarColorSameAsPositive = false;
  bool IsNegativeBarBorderColorSameAsPositive = false;
  TDataBarAxisPosition AxisPosition = TDataBarAxisPosition::Automatic;

  TConditionalFormatValueObject* Get_MinLengthValue() const { return FMinLengthValue.get(); }
  // The definition takes the object over and frees the one it held.
  void Set_MinLengthValue(std::unique_ptr<TConditionalFormatValueObject> v) { FMinLengthValue = std::move(v); }
  TConditionalFormatValueObject* Get_MaxLengthValue() const { return FMaxLengthValue.get(); }
  void Set_MaxLengthValue(std::unique_ptr<TConditionalFormatValueObject> v) { FMaxLengthValue = std::move(v); }
  TDataBarColors& Colors() { return *FColors; }
  const TDataBarColors& Colors() const { return *FColors; }

  std::unique_ptr<TConditionalFormatDef> Clone() const override;
  TCondFmtError CheckIsValid() const override { return TCondFmtError::NoError; }
  bool Equals(const TDedoDivObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TConditionalFormatDefDataBar"; }

 private:
  std::unique_ptr<TConditionalFormatValueObject> FMinLengthValue;
  std::unique_ptr<TConditionalFormatValueObject> FMaxLengthValue;
  std::unique_ptr<TDataBarColors> FColors = std::make_unique<TDataBarColors>();
};

struct TConditionalFormatCustomIconDef {
  TCondFmtIconSet FIconSet = TCondFmtIconSet::None;
  int32_t FIconNumber = 0;

  static TConditionalFormatCustomIconDef Create() { return {}; }
  static TConditionalFormatCustomIconDef Create(TCondFmtIconSet iconSet, int32_t iconNumber) {
    return {iconSet, iconNumber};
  }
  TCondFmtIconSet Get_IconSet() const { return FIconSet; }
  int32_t Get_IconNumber() const { return FIconNumber; }
  friend bool operator==(const TConditionalFormatCustomIconDef&, const TConditionalFormatCustomIconDef&) = default;
};

class TConditionalFormatDefIconSet : public TConditionalFormatDef {
 public:
  TCondFmtIconSet IconSet = TCondFmtIconSet::None;
  std::vector<TConditionalFormatCustomIconDef> CustomIcons;
  bool Reverse = false;
  bool ShowValues = false;

  TConditionalFormatValueList& Values() { return *FValues; }
  const TConditionalFormatValueList& Values() const { return *FValues; }
  bool Get_IsCustom() const { return !CustomIcons.empty(); }
  // Icons of a set; 0 for None and for a value outside the enumeration.
  static int32_t GetIconCount(TCondFmtIconSet iconSet);

  std::unique_ptr<TConditionalFormatDef> Clone() const override;
  TCondFmtError CheckIsValid() const override;
  bool Equals(const TDedoDivObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TConditionalFormatDefIconSet"; }

 private:
  std::unique_ptr<TConditionalFormatValueList> FValues = std::make_unique<TConditionalFormatValueList>();
};

// The bar computed for one cell; Rectangle is in fractions of the cell.
struct TDrawingConditionalFormatDataBar {
  bool FHasDataBar = false;
  bool FHideValues = false;
  TUIRectangle FRectangle;
  TUIColor FFillColor = TUIColor::Empty();
  TUIColor FBorderColor = TUIColor::Empty();
  TUIColor FAxisColor = TUIColor::Empty();
  bool FIsGradient = false;
  bool FIsRightToLeft = false;

  static TDrawingConditionalFormatDataBar Create() { return {}; }
  static TDrawingConditionalFormatDataBar Create(bool hasDataBar, bool hideValues, const TUIRectangle& rectangle,
                                                 TUIColor fillColor, TUIColor borderColor, TUIColor axisColor,
                                                 bool isGradient, bool isRightToLeft) {
    return {hasDataBar, hideValues, rectangle, fillColor, borderColor, axisColor, isGradient, isRightToLeft};
  }
  bool HasDataBar() const { return FHasDataBar; }
  bool HideValues() const { return FHideValues; }
  const TUIRectangle& Rectangle() const { return FRectangle; }
  TUIColor FillColor() const { return FFillColor; }
  TUIColor BorderColor() const { return FBorderColor; }
  TUIColor AxisColor() const { return FAxisColor; }
  bool IsGradient() const { return FIsGradient; }
  bool IsRightToLeft() const { return FIsRightToLeft; }
};

struct TDrawingConditionalFormatIconSet {
  bool FHasIcon = false;
  bool FHideValues = false;
  TConditionalFormatCustomIconDef FIcon;

  static TDrawingConditionalFormatIconSet Create() { return {}; }
  // The icon is kept only when hasIcon is set.
  static TDrawingConditionalFormatIconSet Create(bool hasIcon, const TConditionalFormatCustomIconDef& icon,
                                                 bool hideValues) {
    return {hasIcon, hideValues, hasIcon ? icon : TConditionalFormatCustomIconDef{}};
  }
  bool HasIcon() const { return FHasIcon; }
  bool HideValues() const { return FHideValues; }
  const TConditionalFormatCustomIconDef& Icon() const { return FIcon; }
};

class TDrawingConditionalFormat;
using IDrawingConditionalFormat = TDrawingConditionalFormat;

class TDrawingConditionalFormat : public TRefCountObject {
 public:
  TDrawingConditionalFormat(const TDrawingConditionalFormatDataBar& dataBar,
                            const TDrawingConditionalFormatIconSet& iconSet)
      : FDataBar(dataBar), FIconSet(iconSet) {}
  TDrawingConditionalFormatDataBar DataBar() const { return FDataBar; }
  TDrawingConditionalFormatIconSet IconSet() const { return FIconSet; }
  void SetDataBar(const TDrawingConditionalFormatDataBar& v) { FDataBar = v; }
  void SetIconSet(const TDrawingConditionalFormatIconSet& v) { FIconSet = v; }
  const char* ClassName() const noexcept override { return "TDrawingConditionalFormat"; }

 private:
  TDrawingConditionalFormatDataBar FDataBar;
  TDrawingConditionalFormatIconSet FIconSet;
};

inline std::shared_ptr<IDrawingConditionalFormat> TDrawingConditionalFormat_Create(
    const TDrawingConditionalFormatDataBar& dataBar, const TDrawingConditionalFormatIconSet& iconSet) {
  return std::make_shared<TDrawingConditionalFormat>(dataBar, iconSet);
}

}  // namespace dedodiv
