// Reading shapes, connectors and groups of a drawing part into object
// properties.

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/drawingml/drawingml_scopes.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"

namespace dedodiv {

void TXlsxDrawingLoader::ReadSp(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  TShapeProperties& shape = EnsureShapeOptions(*props);
  shape.Set_ObjectType(TObjectType::MicrosoftOfficeDrawing);
  props->FMacro = r.GetAttribute(u"macro");
  props->FPublished = r.GetAttributeAsBool(u"fPublished", false);
  if (!props->FTextProperties) props->FTextProperties = std::make_unique<TObjectTextProperties>();
  props->FTextProperties->FLockText = r.GetAttributeAsBool(u"fLocksText", true);
  props->FLinkedFmla = r.GetAttribute(u"textlink");
  const bool empty = r.IsSimpleTag();
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"nvSpPr") ReadNvSpPr(props);
    else if (name == u"spPr") ReadSpPr(props, TSpPrType::All);
    else if (name == u"style") ReadStyle(props);
    else if (name == u"txBody") ReadTxBody(props->FText, props->FTextProperties.get());
    else r.FinishTagAndIgnoreChildren();
  });
  if (empty) return;
  TObjectTextProperties& text = *props->FTextProperties;
  if (text.FTextRotation != TTextRotation::Normal) {
    const THZozAlignment h = text.FHAlignment;
    const TVZozAlignment v = text.FVAlignment;
    text.FHAlignment = TTXO::HAlignFromVAlign(v, text.FTextRotation == TTextRotation::RotatedMinus90Degrees);
    text.FVAlignment = TTXO::VAlignFromHAlign(h, text.FTextRotation == TTextRotation::Rotated90Degrees);
  }
  if (!shape.Get_ShapeThemeFont())
    shape.Set_ShapeThemeFont(TShapeFont_Create(TFontScheme::Minor, TDrawingColor::FromSystem(TSystemColor::WindowText)));
}

void TXlsxDrawingLoader::ReadCxnSp(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  TShapeProperties& shape = EnsureShapeOptions(*props);
  shape.Set_ObjectType(TObjectType::MicrosoftOfficeDrawing);
  shape.Set_IsConnector(true);
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"nvCxnSpPr") ReadNvCxnSpPr(props);
    else if (name == u"spPr") ReadSpPr(props, TSpPrType::All);
    else if (name == u"style") ReadStyle(props);
    else r.FinishTagAndIgnoreChildren();
  });
}

bool TXlsxDrawingLoader::ReadEG_ObjectChoices(const IObjectProperties& props) {
  const UString& name = DataStream.RecordName();
  props->FPublished = true;
  props->FMacro.clear();
  if (name == u"sp") ReadSp(props);
  else if (name == u"cxnSp") ReadCxnSp(props);
  else if (name == u"grpSp") ReadGrpSp(props);
  else if (name == u"pic") ReadPic(props);
  else if (name == u"graphicFrame") ReadGraphicFrame(props);
  else return false;
  return true;
}

void TXlsxDrawingLoader::ReadGrpSp(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  if (FGroupDepth >= MaxGroupDepth)
    throw EDedoDivZizAduzuviException(u"Error reading Excel records. File invalid: groups of a drawing nest deeper than " +
                                          IntToString(MaxGroupDepth) + u" levels.",
                                      TXlsErr::ErrExcelInvalid);
  ++FGroupDepth;
  struct TDepthGuard {
    int32_t& Depth;
    ~TDepthGuard() { --Depth; }
  } guard{FGroupDepth};
  EnsureShapeOptions(*props).Set_ObjectType(TObjectType::Group);
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"nvGrpSpPr") {
      ReadNvGrpSpPr(props);
    } else if (name == u"grpSpPr") {
      ReadGrpSpPr(props);
    } else {
      auto child = TObjectProperties_Create();
      child->FShapeOptions = TShapeProperties::Create();
      if (ReadEG_ObjectChoices(child)) props->FGroupedShapes.push_back(std::move(child));
      else r.FinishTagAndIgnoreChildren();
    }
  });
}

void TXlsxDrawingLoader::ReadGrpSpPr(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  drawingml_xml::TDrawingMLNamespaceScope scope(r);
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"xfrm") ReadXfrm(props);
    else props->_XlsxSpPrKept.push_back(r.GetXml());
  });
}

}  // namespace dedodiv
