#pragma once
// The look of a shape as the drawing records hold it (its option list,
// object type and theme font). Picture and object properties keep one when
// the drawing model supplies it; the option list itself comes with the shape
// model.

#include <cstdint>
#include <memory>
#include <string_view>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/drawing/shape_font.h"
#include "spreadsheet/drawing/shape_type.h"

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

}  // namespace dedodiv
