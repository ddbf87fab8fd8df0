// Writing shapes, connectors and groups of a drawing part from object
// properties.

#include "spreadsheet/drawingml/drawingml_scopes.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/package/open_xml_writer.h"

namespace dedodiv {

namespace {

std::shared_ptr<TShapeProperties> ShapeOptionsOf(const TObjectProperties& props) {
  return std::dynamic_pointer_cast<TShapeProperties>(props.FShapeOptions);
}

}  // namespace

bool TXlsxDrawingWriter::WriteEG_ObjectChoice(const TObjectProperties& props, bool keptXml) {
  const auto shape = ShapeOptionsOf(props);
  if (!shape) return false;
  if (shape->Get_ObjectType() == TObjectType::Group) {
    WriteGroup(props, keptXml);
    return true;
  }
  if (shape->Get_ObjectType() == TObjectType::Picture) {
    WritePic(props);
    return true;
  }
  if (shape->Get_ObjectType() != TObjectType::MicrosoftOfficeDrawing && !shape->Get_IsConnector()) return false;
  WriteShape(props, keptXml);
  return true;
}

void TXlsxDrawingWriter::WriteObjectAttributes(const TObjectProperties& props, bool textLink) {
  TOpenXmlWriter& w = DataStream;
  const TXlsxObjectAsRead* asRead = props._XlsxAsRead.get();
  if (!props.FMacro.empty() || (asRead && asRead->HasMacro)) w.WriteAtt(u"macro", props.FMacro, false);
  // A flag the file did not state is written only when it no longer is
  // what its absence read as.
  if (asRead && asRead->HasPublished) w.WriteAtt(u"fPublished", props.FPublished);
  else if (props.FPublished && (!asRead || !asRead->PublishedAsRead)) w.WriteAtt(u"fPublished", true);
  if (textLink && (!props.FLinkedFmla.empty() || (asRead && asRead->HasTextLink)))
    w.WriteAtt(u"textlink", props.FLinkedFmla, false);
}

void TXlsxDrawingWriter::WriteShape(const TObjectProperties& props, bool keptXml) {
  TOpenXmlWriter& w = DataStream;
  const auto shape = ShapeOptionsOf(props);
  const bool connector = shape && shape->Get_IsConnector();
  w.WriteStartElement(connector ? u"cxnSp" : u"sp", false);
  WriteObjectAttributes(props, !connector);
  // A text lock that is off must say so: the attribute's default is on.
  if (!connector && props.FTextProperties && !props.FTextProperties->FLockText) w.WriteAtt(u"fLocksText", false);
  if (connector) WriteNvCxnSpPr(props, props.XlsxId, props.FShapeName);
  else WriteNvSpPr(props, props.XlsxId, props.FShapeName, false);
  WriteSpPr(props);
  WriteStyle(props);
  if (!connector && !props.FText.IsEmpty()) WriteShapeTxBody(props.FText, keptXml);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteGroup(const TObjectProperties& props, bool keptXml) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"grpSp", false);
  WriteNvGrpSpPr(props, props.XlsxId, props.FShapeName);
  w.WriteStartElement(u"grpSpPr", false);
  // The group's black-and-white mode, as its shapes' is written.
  if (const auto* shape = dynamic_cast<const TShapeProperties*>(props.FShapeOptions.get()))
    if (const IShapeOptionList options = shape->Get_ShapeOptions()) {
      const std::u16string_view bw = GetBWMode(TBwMode(options->AsInt32(TShapeOption::bWMode, 0)));
      if (!bw.empty()) w.WriteAtt(u"bwMode", bw);
    }
  {
    drawingml_xml::TDrawingMLPrefixScope scope(w, u"a");
    WriteXfrm(props);
    for (const UString& xml : props._XlsxSpPrKept) w.WriteRaw(xml);
  }
  w.WriteEndElement();
  for (const IObjectProperties& member : props.FGroupedShapes)
    if (member) WriteEG_ObjectChoice(*member, keptXml);
  w.WriteEndElement();
}

}  // namespace dedodiv
