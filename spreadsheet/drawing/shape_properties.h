#pragma once
// The look of a shape as the drawing records hold it (its option list,
// object type and theme font). Picture and object properties keep one when
// the drawing model supplies it; the option list itself comes with the shape
// model.

#include <cstdint>
#include <memory>

#include "spreadsheet/core/object_base.h"

namespace dedodiv {

enum class TObjectType : int32_t {
  Undefined = -1, Button = 7, Picture = 8, CheckBox = 11, OptionButton = 12, LabelObj = 14, Spinner = 16,
  ScrollBar = 17, ListBox = 18, GroupBox = 19, ComboBox = 20, Comment = 25
};

// The theme font of a shape (shape model).
class TShapeFont : public TRefCountObject {};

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
