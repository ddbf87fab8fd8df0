#pragma once
// Shapes described through the public shape description, put on a sheet's
// drawing: the description becomes the object properties the drawing builds
// from (text settings, the geometry given as XML text, the theme style
// references a styled shape needs).

#include <cstdint>
#include <memory>
#include <string>

namespace dedodiv {

using UString = std::u16string;

class TDrawingWorkbook;
class TSheet;
class TEscherContainerRecord;
class IShapeProperties;
class TShapeProperties;
class TObjectProperties;
class TObjectTextProperties;

class TSheetAutoShapes {
 public:
  // A new shape from the description (anchor counting from 1) below the
  // parent group, or at the top of the drawing. A missing description, or
  // one without shape options, raises ErrNullParameter and adds nothing.
  static void AddAutoShape(TSheet& sheet, TDrawingWorkbook* workbook, int32_t sheetIndex,
                           const std::shared_ptr<IShapeProperties>& shapeProperties, TEscherContainerRecord* parent);
  // Replaces the shape at the 0-based index and path; applyAnchor moves it
  // to the description's anchor. Checks as AddAutoShape.
  static void SetAutoShape(TSheet& sheet, int32_t objectIndex, const UString& objectPath, TDrawingWorkbook* workbook,
                           int32_t sheetIndex, const std::shared_ptr<IShapeProperties>& shapeProperties,
                           bool applyAnchor);

  // The object properties of a description; its geometry text, when it has
  // no geometry yet, is read into it.
  static std::shared_ptr<TObjectProperties> GetObjPropsFromShapeProps(
      TDrawingWorkbook* workbook, const std::shared_ptr<TShapeProperties>& shapeProperties);
  // Alignment and rotation of the description's text; the text stays locked.
  static std::unique_ptr<TObjectTextProperties> GetTextProperties(const TShapeProperties& shapeProperties);
  // A styled object (one with a line, a fill or an effect reference) gets
  // the references it lacks; an unstyled one stays without.
  static void EnsurePropsStyles(TObjectProperties& objProps);

 private:
  // The description checked and copied (the caller's stays as given).
  static std::shared_ptr<TShapeProperties> CheckedCopy(const std::shared_ptr<IShapeProperties>& shapeProperties);
  // After a connector was added or changed: shapes sorted, rules pointing
  // at them again.
  static void FixConnectorRules(TSheet& sheet, const TShapeProperties& shapeProperties);
};

}  // namespace dedodiv
