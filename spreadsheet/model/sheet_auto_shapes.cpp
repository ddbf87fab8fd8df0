#include "spreadsheet/model/sheet_auto_shapes.h"

#include <string_view>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/drawing/shape_font.h"
#include "spreadsheet/drawing/shape_geom.h"
#include "spreadsheet/drawing/shape_options.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/drawing/shape_xml_reader.h"
#include "spreadsheet/values/theme_colors.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/rule_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {

namespace {

// The geometry of a description given as XML text: a "shapeGeom" element
// holding one "prstGeom" or "custGeom".
IShapeGeom ReadAutoShapeGeometry(const UString& xmlText) {
  const TBytes utf8 = TEncoding::UTF8().GetBytes(xmlText);
  TMemoryStream stream;
  if (!utf8.empty()) StreamWriteAll(stream, utf8.data(), int64_t(utf8.size()));
  stream.Seek(0, TSeekOrigin::soBeginning);
  TOpenXmlReader r(stream, false);
  r.DefaultNamespace.clear();
  const UString root = r.NextTag() ? r.RecordLocalName() : UString();
  if (root != u"shapeGeom") TZozMessages::ThrowException(TZozErr::InvalidShapeGeomXML, {root});
  const UString first = !r.IsSimpleTag() && r.NextTag() ? r.RecordLocalName() : UString();
  if (first != u"prstGeom" && first != u"custGeom")
    TZozMessages::ThrowException(TZozErr::InvalidShapeGeomXML2, {first});
  const UString preset = first == u"prstGeom" ? r.GetAttribute(u"prst") : UString();
  TXlsxShapeReader reader(r);
  return reader.ReadShapeDef(preset);
}

}  // namespace

std::shared_ptr<TShapeProperties> TSheetAutoShapes::CheckedCopy(
    const std::shared_ptr<IShapeProperties>& shapeProperties) {
  const auto* shape = dynamic_cast<const TShapeProperties*>(shapeProperties.get());
  if (!shape) TZozMessages::ThrowException(TZozErr::ErrNullParameter, {UString(u"shapeProperties")});
  if (!shape->Get_ShapeOptions())
    TZozMessages::ThrowException(TZozErr::ErrNullParameter, {UString(u"shapeProperties.ShapeOptions")});
  return std::static_pointer_cast<TShapeProperties>(shape->Clone());
}

void TSheetAutoShapes::AddAutoShape(TSheet& sheet, TDrawingWorkbook* workbook, int32_t sheetIndex,
                                    const std::shared_ptr<IShapeProperties>& shapeProperties,
                                    TEscherContainerRecord* parent) {
  const std::shared_ptr<TShapeProperties> shape = CheckedCopy(shapeProperties);
  const std::shared_ptr<TObjectProperties> props = GetObjPropsFromShapeProps(workbook, shape);
  if (!sheet.Notes) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  sheet.Notes->EnsureDrawing().AddObject(workbook, &sheet, sheetIndex, *props, parent, false, nullptr, nullptr);
  FixConnectorRules(sheet, *shape);
}

void TSheetAutoShapes::SetAutoShape(TSheet& sheet, int32_t objectIndex, const UString& objectPath,
                                    TDrawingWorkbook* workbook, int32_t sheetIndex,
                                    const std::shared_ptr<IShapeProperties>& shapeProperties, bool applyAnchor) {
  const std::shared_ptr<TShapeProperties> shape = CheckedCopy(shapeProperties);
  const std::shared_ptr<TObjectProperties> props = GetObjPropsFromShapeProps(workbook, shape);
  if (!sheet.Notes || !sheet.Notes->Drawing) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  sheet.Notes->Drawing->SetShape(objectIndex, objectPath, workbook, &sheet, sheetIndex, *props, false, applyAnchor);
  FixConnectorRules(sheet, *shape);
}

void TSheetAutoShapes::FixConnectorRules(TSheet& sheet, const TShapeProperties& shapeProperties) {
  if (!shapeProperties.Get_IsConnector() || !sheet.Notes || !sheet.Notes->Drawing) return;
  TEscherDwgCache* cache = sheet.Notes->Drawing->DwgCache();
  if (!cache || !cache->Solver) return;
  if (cache->Shape) cache->Shape->Sort();
  TSolverRules::FixPointers(*cache->Solver);
}

std::shared_ptr<TObjectProperties> TSheetAutoShapes::GetObjPropsFromShapeProps(
    TDrawingWorkbook* workbook, const std::shared_ptr<TShapeProperties>& shapeProperties) {
  TShapeProperties& shape = *shapeProperties;
  const TClientAnchor anchor = shape.Get_Anchor().HasValue() ? shape.Get_Anchor().Dec() : shape.Get_Anchor();
  auto props = std::make_shared<TObjectProperties>(anchor, shape.Get_ShapeName());
  props->FTextProperties = GetTextProperties(shape);
  if (!shape.Get_ShapeGeom() && !shape.Get_ShapeGeometry().empty())
    shape.Set_ShapeGeom(ReadAutoShapeGeometry(shape.Get_ShapeGeometry()));

  props->FShapeOptions = shapeProperties;
  props->FEffectStyle = shape.Get_ShapeEffects();
  props->HLinkClick = shape.Get_ShapeOptions()->AsHyperLink(dynamic_cast<const TShapeOptionWorkbook*>(workbook),
                                                            TShapeOption::pihlShape, TDrawingHyperlink::Null());
  props->FText.TextExt = shape.Get_Text();
  props->FTextHorizontalOverflow = shape.Get_TextHorizontalOverflow();
  props->FTextVerticalOverflow = shape.Get_TextVerticalOverflow();
  props->FPrint = shape.Get_Print();
  props->FLock = shape.Get_IsLocked();
  props->FShapeFill = shape.Get_ShapeFill();
  props->FShapeLine = shape.Get_ShapeLine();
  props->FShapeEffects = shape.Get_ShapeThemeEffects();
  EnsurePropsStyles(*props);
  if (const IShapeOptionList nested = shape.NestedOptions())
    props->FAltText = nested->AsUnicodeString(TShapeOption::wzDescription, UString());
  return props;
}

std::unique_ptr<TObjectTextProperties> TSheetAutoShapes::GetTextProperties(const TShapeProperties& shape) {
  auto text = std::make_unique<TObjectTextProperties>();
  // Values 2 to 4 of each field; any other leaves the default.
  static constexpr TVZozAlignment Vertical[] = {TVZozAlignment::center, TVZozAlignment::bottom,
                                                TVZozAlignment::justify};
  static constexpr THZozAlignment Horizontal[] = {THZozAlignment::center, THZozAlignment::right,
                                                  THZozAlignment::justify};
  static constexpr TTextRotation Turns[] = {TTextRotation::Vertical, TTextRotation::Rotated90Degrees,
                                            TTextRotation::RotatedMinus90Degrees};
  const int32_t flags = shape.Get_TextFlags();
  const int32_t vertical = (flags >> 4) & 7;
  const int32_t horizontal = (flags >> 1) & 7;
  const int32_t turn = shape.Get_TextRotation();
  if (vertical >= 2 && vertical <= 4) text->FVAlignment = Vertical[vertical - 2];
  if (horizontal >= 2 && horizontal <= 4) text->FHAlignment = Horizontal[horizontal - 2];
  if (turn >= 1 && turn <= 3) text->FTextRotation = Turns[turn - 1];
  return text;
}

void TSheetAutoShapes::EnsurePropsStyles(TObjectProperties& props) {
  if (!props.FShapeLine && !props.FShapeFill && !props.FShapeEffects) return;
  const TDrawingColor accent1 = TDrawingColor::FromTheme(TThemeColor::Accent1);
  if (!props.FShapeLine)
    props.FShapeLine = std::make_shared<TShapeLine>(true, nullptr, NullableTDrawingColor(), TFormattingType::Intense);
  if (!props.FShapeFill)
    props.FShapeFill =
        std::make_shared<TShapeFill>(nullptr, true, TFormattingType::Moderate, NullableTDrawingColor(accent1), false);
  if (!props.FShapeEffects) props.FShapeEffects = TShapeEffects_Create(TFormattingType::Subtle, accent1);
  auto* shape = dynamic_cast<TShapeProperties*>(props.FShapeOptions.get());
  if (shape && !shape->Get_ShapeThemeFont())
    shape->Set_ShapeThemeFont(TShapeFont_Create(TFontScheme::Minor, TDrawingColor::FromTheme(TThemeColor::Light1)));
}

}  // namespace dedodiv
