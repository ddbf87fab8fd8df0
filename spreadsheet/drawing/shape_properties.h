#pragma once
// The public, format-independent description of one drawing object: what
// it is, where it is, what it looks like (options, fill, line, effects,
// theme font, geometry, flips), its text with the text-box settings, its
// connections when it is a connector, its flags, its z-order and, for a
// group, its children. Both file formats and the drawing API exchange
// shapes in this form; picture and object properties keep one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/drawing/legacy_vml_kept.h"
#include "spreadsheet/drawing/shape_font.h"
#include "spreadsheet/drawing/shape_geom.h"
#include "spreadsheet/drawing/shape_options.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/drawing/shape_type.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/values/text_overflow.h"
#include "spreadsheet/values/xls_img_type.h"

namespace dedodiv {

// The kind of a drawing object: the object types of an OBJ record.
enum class TObjectType : int32_t {
  Undefined = -1, Group = 0, Line = 1, Rectangle = 2, Oval = 3, Arc = 4, Chart = 5, Text = 6, Button = 7,
  Picture = 8, Polygon = 9, CheckBox = 11, OptionButton = 12, EditBox = 13, LabelObj = 14, DialogBox = 15,
  Spinner = 16, ScrollBar = 17, ListBox = 18, GroupBox = 19, ComboBox = 20, Comment = 25,
  MicrosoftOfficeDrawing = 30
};

// The text of an object type ("Label" for LabelObj); empty for any other number.
inline std::u16string_view TObjectTypeRTTI(int32_t value) {
  switch (value) {
    case -1: return u"Undefined";
    case 0: return u"Group";
    case 1: return u"Line";
    case 2: return u"Rectangle";
    case 3: return u"Oval";
    case 4: return u"Arc";
    case 5: return u"Chart";
    case 6: return u"Text";
    case 7: return u"Button";
    case 8: return u"Picture";
    case 9: return u"Polygon";
    case 11: return u"CheckBox";
    case 12: return u"OptionButton";
    case 13: return u"EditBox";
    case 14: return u"Label";
    case 15: return u"DialogBox";
    case 16: return u"Spinner";
    case 17: return u"ScrollBar";
    case 18: return u"ListBox";
    case 19: return u"GroupBox";
    case 20: return u"ComboBox";
    case 25: return u"Comment";
    case 30: return u"MicrosoftOfficeDrawing";
    default: return {};
  }
}

// Values of shape options: the fill type, the connector style and the
// black-and-white mode.
enum class TFillType : int32_t {
  Solid = 0, Pattern = 1, Texture = 2, Picture = 3, Shade = 4, ShadeCenter = 5, ShadeShape = 6, ShadeScale = 7,
  ShadeTitle = 8, Background = 9
};
enum class TEscherConnectorType : int32_t { Straight = 0, Bent = 1, Curved = 2, None = 3 };
enum class TBwMode : int32_t {
  Color = 0, Automatic = 1, GrayScale = 2, LightGrayScale = 3, InverseGray = 4, GrayOutline = 5, BlackTextLine = 6,
  HighContrast = 7, Black = 8, White = 9, DontShow = 10
};

// The connector style of a shape type: None for shapes that are no connector.
inline TEscherConnectorType GetConnectorType(TShapeType shapeType) {
  const int32_t t = static_cast<int32_t>(shapeType);
  if (shapeType == TShapeType::StraightConnector1) return TEscherConnectorType::Straight;
  if (t >= static_cast<int32_t>(TShapeType::BentConnector2) && t <= static_cast<int32_t>(TShapeType::BentConnector5))
    return TEscherConnectorType::Bent;
  if (t >= static_cast<int32_t>(TShapeType::CurvedConnector2) &&
      t <= static_cast<int32_t>(TShapeType::CurvedConnector5))
    return TEscherConnectorType::Curved;
  return TEscherConnectorType::None;
}


class IShapeProperties : public TRefCountObject {
 public:
  virtual std::shared_ptr<IShapeProperties> Clone() const = 0;
  virtual TObjectType Get_ObjectType() const = 0;
  virtual void Set_ObjectType(TObjectType value) = 0;
  // None when the shape has no theme font.
  virtual std::shared_ptr<TShapeFont> Get_ShapeThemeFont() const = 0;
};
using IShapePropertiesPtr = std::shared_ptr<IShapeProperties>;

class TShapeProperties;

// The members of a group, shared by reference.
class TShapePropertiesList : public TDedoDivObject {
 public:
  void Add(std::shared_ptr<TShapeProperties> item) { FList.push_back(std::move(item)); }
  int32_t Get_Count() const { return int32_t(FList.size()); }
  int32_t Count() const { return Get_Count(); }
  // Raises the list's out-of-range error outside 0..Count-1.
  std::shared_ptr<TShapeProperties> Get_Item(int32_t index) const;
  // A list with a copy of every item, in order.
  std::unique_ptr<TShapePropertiesList> Clone() const;

 private:
  std::vector<std::shared_ptr<TShapeProperties>> FList;
};

class TShapeProperties : public IShapeProperties {
 public:
  explicit TShapeProperties(TObjectType objectType = TObjectType::Undefined);
  ~TShapeProperties() override;

  // A copy with its own anchor, children, options, geometry, fill, line,
  // effects and theme font; only the theme effects stay shared.
  std::shared_ptr<IShapeProperties> Clone() const override;
  std::shared_ptr<TShapeProperties> CloneProperties() const;
  const char* ClassName() const noexcept override { return "TShapeProperties"; }

  // The text as a cell rich string, theme fonts resolved through the workbook.
  TRichString TextAsRichString(const TStyleWorkbook* workbook) const;
  // The child at a 1-based index.
  std::shared_ptr<TShapeProperties> Children(int32_t index) const;
  void AddChild(std::shared_ptr<TShapeProperties> child);
  int32_t ChildrenCount() const { return FChildren ? FChildren->Get_Count() : 0; }
  // The description, else the text of a word-art shape, else the name.
  UString GetAlternateText() const;
  bool HasShadow() const;

  TShapeType Get_ShapeType() const { return FShapeType; }
  void Set_ShapeType(TShapeType v) { FShapeType = v; }
  TObjectType Get_ObjectType() const override { return FObjectType; }
  void Set_ObjectType(TObjectType value) override { FObjectType = value; }
  UString Get_ShapeName() const { return FShapeName; }
  void Set_ShapeName(const UString& v) { FShapeName = v; }
  int64_t Get_ShapeId() const { return FShapeId; }
  void Set_ShapeId(int64_t v) { FShapeId = v; }
  // The name part of the absolute path \N\name; empty for any other path.
  UString ObjectPath() const;
  UString Get_ObjectPathAbsolute() const { return FObjectPathAbsolute; }
  void Set_ObjectPathAbsolute(const UString& v) { FObjectPathAbsolute = v; }
  // "|" and the shape id.
  UString ObjectPathShapeId() const;
  const TDrawingRichString& Get_Text() const { return FText; }
  void Set_Text(const TDrawingRichString& v) { FText = v; }
  int32_t Get_TextFlags() const { return FTextFlags; }
  void Set_TextFlags(int32_t v) { FTextFlags = v; }
  THZozAlignment Get_TextHorizontalAlignment() const;
  void Set_TextHorizontalAlignment(THZozAlignment v);
  TVZozAlignment Get_TextVerticalAlignment() const;
  void Set_TextVerticalAlignment(TVZozAlignment v);
  bool Get_LockText() const { return (FTextFlags & 0x200) != 0; }
  void Set_LockText(bool v) { FTextFlags = v ? FTextFlags | 0x200 : FTextFlags & ~0x200; }
  int32_t Get_TextRotation() const { return FTextRotation; }
  void Set_TextRotation(int32_t v) { FTextRotation = v; }
  TTextRotation Get_TextRotated() const;
  void Set_TextRotated(TTextRotation v);
  bool Get_RotateTextWithShape() const { return FRotateTextWithShape; }
  void Set_RotateTextWithShape(bool v) { FRotateTextWithShape = v; }
  TTextVertOverflow Get_TextVerticalOverflow() const { return FTextVerticalOverflow; }
  void Set_TextVerticalOverflow(TTextVertOverflow v) { FTextVerticalOverflow = v; }
  TTextHorzOverflow Get_TextHorizontalOverflow() const { return FTextHorizontalOverflow; }
  void Set_TextHorizontalOverflow(TTextHorzOverflow v) { FTextHorizontalOverflow = v; }
  IShapeOptionList Get_ShapeOptions() const { return FShapeOptions; }
  void Set_ShapeOptions(IShapeOptionList v) { FShapeOptions = std::move(v); }
  const TClientAnchor& Get_Anchor() const { return FAnchor; }
  void Set_Anchor(const TClientAnchor& v) { FAnchor = v; }
  const TChildAnchor& Get_XlsxChartAnchor() const { return FXlsxChartAnchor; }
  void Set_XlsxChartAnchor(const TChildAnchor& v) { FXlsxChartAnchor = v; }
  IShapeGeom Get_ShapeGeom() const { return FShapeGeom; }
  void Set_ShapeGeom(IShapeGeom v) { FShapeGeom = std::move(v); }
  UString Get_ShapeGeometry() const { return FShapeGeometry; }
  void Set_ShapeGeometry(const UString& v) { FShapeGeometry = v; }
  IShapeFill Get_ShapeFill() const { return FShapeFill; }
  void Set_ShapeFill(IShapeFill v) { FShapeFill = std::move(v); }
  IShapeLine Get_ShapeLine() const { return FShapeLine; }
  void Set_ShapeLine(IShapeLine v) { FShapeLine = std::move(v); }
  IEffectStylePtr Get_ShapeEffects() const { return FShapeEffects; }
  IShapeEffects Get_ShapeThemeEffects() const { return FShapeThemeEffects; }
  void Set_ShapeThemeEffects(IShapeEffects v) { FShapeThemeEffects = std::move(v); }
  std::shared_ptr<TShapeFont> Get_ShapeThemeFont() const override { return FShapeThemeFont; }
  void Set_ShapeThemeFont(std::shared_ptr<TShapeFont> v) { FShapeThemeFont = std::move(v); }
  IShapeOptionList NestedOptions() const;
  TClientAnchor NestedAnchor() const;
  bool Get_FlipH() const { return FFlipH; }
  void Set_FlipH(bool v) { FFlipH = v; }
  bool Get_FlipV() const { return FFlipV; }
  void Set_FlipV(bool v) { FFlipV = v; }
  bool Get_IsConnector() const { return FIsConnector; }
  void Set_IsConnector(bool v) { FIsConnector = v; }
  TShapeConnector Get_StartShapeConnection() const { return FStartShapeConnection; }
  void Set_StartShapeConnection(TShapeConnector v) { FStartShapeConnection = v; }
  TShapeConnector Get_EndShapeConnection() const { return FEndShapeConnection; }
  void Set_EndShapeConnection(TShapeConnector v) { FEndShapeConnection = v; }
  bool Get_Print() const { return FPrint; }
  void Set_Print(bool v) { FPrint = v; }
  bool Get_IsLocked() const { return FIsLocked; }
  void Set_IsLocked(bool v) { FIsLocked = v; }
  bool Get_Visible() const { return FVisible; }
  void Set_Visible(bool v) { FVisible = v; }
  bool Get_IsActiveX() const { return FIsActiveX; }
  void Set_IsActiveX(bool v) { FIsActiveX = v; }
  bool Get_IsOleObject() const { return FIsOleObject; }
  void Set_IsOleObject(bool v) { FIsOleObject = v; }
  bool Get_IsInternal() const { return FIsInternal; }
  void Set_IsInternal(bool v) { FIsInternal = v; }
  int32_t Get_zOrder() const { return FzOrder; }
  void Set_zOrder(int32_t v) { FzOrder = v; }

  static std::shared_ptr<TShapeProperties> Create() { return std::make_shared<TShapeProperties>(); }
  static void SetEffects(TShapeProperties& properties, IEffectStylePtr effects) {
    properties.FShapeEffects = std::move(effects);
  }
  // The options of the shape itself, or of the first child down the groups
  // that have no anchor of their own.
  static IShapeOptionList GetNestedOptions(const TShapeProperties& properties);
  // The shape's anchor; of a group without one (and at least two children,
  // the first no primitive), the first child's.
  static TClientAnchor GetNestedAnchor(const TShapeProperties& properties);
  // The picture type of a blip record kept inside an option, by its record
  // instance; Unknown for anything else or fewer than 4 bytes.
  static TXlsImgType GetEmbeddedBlipType(const TBytes& bytes);

  // The object id of the shape's OBJ record; 0 without one.
  int32_t ObjId = 0;
  // What a legacy VML shape said that the properties above hold nowhere
  // else: the shadow's colour when the shape casts one, the markup inside
  // its text box, the number of the shape type it was drawn with (75 a
  // picture frame, 201 a host control; 0 when it named none) and the
  // clipboard format of its picture, written back as read; and what else
  // it said that only the legacy drawing reads.
  std::optional<TDrawingColor> ShadowColor;
  UString LegacyTextBoxXml;
  int32_t LegacyShapeType = 0;
  UString LegacyClipFormat;
  TLegacyVmlKept LegacyKept;

 private:
  int64_t FShapeId = 0;
  TDrawingRichString FText;
  int32_t FTextFlags = 0;
  int32_t FTextRotation = 0;
  bool FRotateTextWithShape = false;
  TTextVertOverflow FTextVerticalOverflow = TTextVertOverflow::Overflow;
  TTextHorzOverflow FTextHorizontalOverflow = TTextHorzOverflow::Overflow;
  bool FFlipH = false, FFlipV = false;
  bool FIsConnector = false;
  TShapeConnector FStartShapeConnection, FEndShapeConnection;
  TClientAnchor FAnchor = TClientAnchor::Null();
  TChildAnchor FXlsxChartAnchor;
  // None until a child is added.
  std::unique_ptr<TShapePropertiesList> FChildren;
  TShapeType FShapeType = TShapeType::NotPrimitive;
  TObjectType FObjectType = TObjectType::Undefined;
  UString FShapeName;
  UString FObjectPathAbsolute;
  IShapeOptionList FShapeOptions;
  bool FPrint = true, FIsLocked = true, FVisible = true;
  IShapeGeom FShapeGeom;
  std::shared_ptr<TShapeFont> FShapeThemeFont;
  UString FShapeGeometry;
  bool FIsActiveX = false, FIsOleObject = false, FIsInternal = false;
  IShapeFill FShapeFill;
  IShapeLine FShapeLine;
  IEffectStylePtr FShapeEffects;
  IShapeEffects FShapeThemeEffects;
  int32_t FzOrder = 0;
};

inline std::shared_ptr<TShapeProperties> TShapeProperties_Create() { return TShapeProperties::Create(); }

}  // namespace dedodiv
