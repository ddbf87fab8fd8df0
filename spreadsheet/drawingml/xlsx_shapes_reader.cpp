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
#include "spreadsheet/package/xlsx_attribute.h"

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
  props->FMacro = r.GetAttribute(u"macro");
  props->FPublished = r.GetAttributeAsBool(u"fPublished", props->FPublished);
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"nvCxnSpPr") ReadNvCxnSpPr(props);
    else if (name == u"spPr") ReadSpPr(props, TSpPrType::All);
    else if (name == u"style") ReadStyle(props);
    else r.FinishTagAndIgnoreChildren();
  });
}

namespace {

// Whether the element carries the attribute (of no namespace) at all, even empty.
bool Carries(const std::vector<TXlsxAttribute>& attributes, std::u16string_view name) {
  for (const TXlsxAttribute& a : attributes)
    if (a.Namespace.empty() && a.Name == name) return true;
  return false;
}

}  // namespace

bool TXlsxDrawingLoader::ReadEG_ObjectChoices(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  const UString name = r.RecordName();
  if (name != u"sp" && name != u"cxnSp" && name != u"grpSp" && name != u"pic" && name != u"graphicFrame")
    return false;
  props->FPublished = true;
  props->FMacro.clear();
  // Which of the optional attributes the element carries, so that the
  // object written back carries them again, and no others.
  auto asRead = std::make_shared<TXlsxObjectAsRead>();
  const std::vector<TXlsxAttribute> attributes = r.GetAttributes();
  asRead->HasMacro = Carries(attributes, u"macro");
  if (asRead->HasMacro) asRead->MacroAsRead = r.GetAttribute(u"macro");
  asRead->HasTextLink = Carries(attributes, u"textlink");
  asRead->HasPublished = Carries(attributes, u"fPublished");
  props->_XlsxAsRead = asRead;
  if (name == u"sp") ReadSp(props);
  else if (name == u"cxnSp") ReadCxnSp(props);
  else if (name == u"grpSp") ReadGrpSp(props);
  else if (name == u"pic") ReadPic(props);
  else ReadGraphicFrame(props);
  // The readers of the element may have added to what was read.
  auto done = std::make_shared<TXlsxObjectAsRead>(props->_XlsxAsRead ? *props->_XlsxAsRead : *asRead);
  done->PublishedAsRead = props->FPublished;
  props->_XlsxAsRead = std::move(done);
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
      const UString element = r.RecordLocalName();
      if (!ReadEG_ObjectChoices(child)) {
        LeaveOut(u"an element \"" + element + u"\" of " + ObjectWords(u"grpSp", *props) +
                 u", of a kind the drawing does not hold");
        r.FinishTagAndIgnoreChildren();
        return;
      }
      // A group of no shapes makes no object.
      if (EnsureShapeOptions(*child).Get_ObjectType() == TObjectType::Group && child->FGroupedShapes.empty())
        LeaveOut(ObjectWords(u"grpSp", *child) + u", a group holding no object");
      props->FGroupedShapes.push_back(std::move(child));
    }
  });
}

void TXlsxDrawingLoader::ReadGrpSpPr(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  drawingml_xml::TDrawingMLNamespaceScope scope(r);
  EnsureShapeOptions(*props).Get_ShapeOptions()->SetLong(TShapeOption::bWMode,
                                                         int64_t(GetBwMode(r.GetAttribute(u"bwMode"))), 0);
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"xfrm") ReadXfrm(props);
    else props->_XlsxSpPrKept.push_back(r.GetXml());
  });
}

}  // namespace dedodiv
