#pragma once
// The least of the sheet's drawing object tree that the xlsx legacy
// drawings need until the tree itself is built: the shape properties of an
// object (its object type and ActiveX flag), and a sheet drawing that holds the objects read from legacy VML
// drawings (form controls and the like, in drawing order) and the pictures
// of the page header and footer (by section and kind).
//
// Ownership: the drawing shares the objects' properties (reference-counted,
// as every holder of object properties does) and owns the picture bytes.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "spreadsheet/drawing/blip.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/values/header_footer_image_properties.h"
#include "spreadsheet/values/object_properties.h"
#include "spreadsheet/values/page_setup_values.h"
#include "spreadsheet/values/xls_img_type.h"

namespace dedodiv {

class TControlDefinition;

// The kind of object a shape is, and whether it is an ActiveX control.
class TShapeProperties : public IShapeProperties {
 public:
  explicit TShapeProperties(TObjectType objectType = TObjectType::Undefined) : ObjectType(objectType) {}
  TObjectType ObjectType;
  bool FIsActiveX = false;
  // What a legacy VML shape said that the object properties hold nowhere
  // else: the shadow's colour when the shape casts one, and the markup
  // inside its text box, written back as read.
  std::optional<TDrawingColor> ShadowColor;
  UString LegacyTextBoxXml;

  std::shared_ptr<IShapeProperties> Clone() const override {
    auto copy = std::make_shared<TShapeProperties>(ObjectType);
    copy->FIsActiveX = FIsActiveX;
    copy->ShadowColor = ShadowColor;
    copy->LegacyTextBoxXml = LegacyTextBoxXml;
    return copy;
  }
  TObjectType Get_ObjectType() const override { return ObjectType; }
  void Set_ObjectType(TObjectType value) override { ObjectType = value; }
  std::shared_ptr<TShapeFont> Get_ShapeThemeFont() const override { return nullptr; }
  const char* ClassName() const noexcept override { return "TShapeProperties"; }
};

// One picture of the page header or footer.
struct THeaderOrFooterPicture {
  THeaderAndFooterKind Kind = THeaderAndFooterKind::Default;
  THeaderAndFooterPos Pos = THeaderAndFooterPos::HeaderLeft;
  std::vector<uint8_t> Data;
  TXlsImgType ImageType = TXlsImgType::Unknown;
  IHeaderOrFooterImageProperties Properties;
};

class TDrawing : public TDedoDivObject {
 public:
  // The kind of picture the bytes hold, else the one the content type
  // names, else Unknown.
  static TXlsImgType GetImageType(const std::vector<uint8_t>& data, const UString& contentType);
  // The content type of a picture kind; empty for Unknown.
  static UString ContentTypeOf(TXlsImgType type);
  // The file extension of a picture kind, without the dot.
  static UString ExtensionOf(TXlsImgType type);

  // An object described by a legacy VML shape that no other drawing
  // claimed; kept in the order added.
  void AddLegacyObject(IObjectProperties props);
  const std::vector<IObjectProperties>& LegacyObjects() const { return FLegacyObjects; }

  // Stores the picture of one section and kind; a later picture for the
  // same section and kind replaces the earlier one.
  void AssignHeaderOrFooterDrawing(THeaderAndFooterKind kind, THeaderAndFooterPos pos, std::vector<uint8_t> data,
                                   TXlsImgType imageType, IHeaderOrFooterImageProperties properties);
  const std::vector<THeaderOrFooterPicture>& HeaderOrFooterPictures() const { return FHeaderPictures; }

  bool IsEmpty() const { return FLegacyObjects.empty() && FHeaderPictures.empty(); }
  // A copy whose objects are clones of these.
  std::unique_ptr<TDrawing> Clone() const;
  const char* ClassName() const noexcept override { return "TDrawing"; }

 private:
  std::vector<IObjectProperties> FLegacyObjects;
  std::vector<THeaderOrFooterPicture> FHeaderPictures;
};

}  // namespace dedodiv
