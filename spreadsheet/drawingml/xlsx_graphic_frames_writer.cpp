// Writing graphic frames: a chart's frame names its chart part and queues
// it (the parts are written after the sheets, numbered in the order their
// frames were written); slicer and timeline frames write back the XML they
// were read with.

#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/drawingml/drawingml_scopes.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/drawingml/xlsx_frame_namespaces.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/values/parts_and_relationships.h"
#include "spreadsheet/xlsx/xlsx_chart_writer.h"

namespace dedodiv {

namespace {

TXlsxChartSpace* FrameChartSpace(const ZUzObj* obj) {
  auto* chart = obj ? dynamic_cast<TZozChart*>(obj->Chart()) : nullptr;
  return chart && chart->Chart ? chart->Chart->GetXlsxChart() : nullptr;
}

// The sheet's position in the workbook, from 1; 1 when it is not there.
int32_t SheetNumberOf(const TWorkbook* workbook, const TSheet* sheet) {
  if (workbook && sheet)
    for (int32_t i = 0; i < workbook->Sheets().Count(); ++i)
      if (&workbook->Sheets().Item(i) == sheet) return i + 1;
  return 1;
}

}  // namespace

void TXlsxDrawingWriter::WriteChartOrExtension(const TSheetAndId& sheetAndId, TEscherOPTRecord& opt,
                                               const ZUzObj* obj) {
  TOpenXmlWriter& w = DataStream;
  const IObjectProperties props = DescribeFromRecords(*sheetAndId.Sheet, opt);
  w.WriteStartElement(u"graphicFrame", false);
  w.WriteAtt(u"macro", props->FMacro, true);
  if (props->FPublished) w.WriteAtt(u"fPublished", true);
  WriteNvGraphicFramePr(*props, props->XlsxId, props->FShapeName);
  WriteXfrm(*props);
  WriteGraphic(sheetAndId, obj, nullptr);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteSheetChart(const TSheetAndId& sheetAndId, TZozChart& chartSheet) {
  TOpenXmlWriter& w = DataStream;
  TObjectProperties props;
  props.XlsxId = 2;
  w.WriteStartElement(u"graphicFrame", false);
  WriteNvGraphicFramePr(props, props.XlsxId, UString(u"Chart 1"));
  WriteXfrm(props);
  WriteGraphic(sheetAndId, nullptr, &chartSheet);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteGraphic(const TSheetAndId& sheetAndId, const ZUzObj* obj, TZozChart* chartSheet) {
  TOpenXmlWriter& w = DataStream;
  drawingml_xml::TDrawingMLPrefixScope scope(w, u"a");
  w.WriteStartElement(u"graphic", false);
  w.WriteStartElement(u"graphicData", false);
  if (chartSheet) {
    w.WriteAtt(u"uri", w.OpenXmlNamespaces->ChartNamespace);
    WriteChartDef(sheetAndId, chartSheet->Chart ? chartSheet->Chart->GetXlsxChart() : nullptr);
  } else {
    const TExtensionType kind = obj && obj->XlsxExtension ? obj->XlsxExtension->ExtensionType : TExtensionType::None;
    std::u16string_view uri = w.OpenXmlNamespaces->ChartNamespace;
    if (kind == TExtensionType::Slicer || kind == TExtensionType::TableSlicer)
      uri = drawingml_xml::kSlicer2010Namespace;
    else if (kind == TExtensionType::Timeline)
      uri = drawingml_xml::kTimeslicerNamespace;
    else if (kind == TExtensionType::WebExtension)
      uri = drawingml_xml::kWebExtensionNamespace;
    w.WriteAtt(u"uri", uri);
    if (obj && obj->IsExtension()) w.WriteRaw(obj->XlsxExtension->ExtensionXML);
    else if (TXlsxChartSpace* chart = FrameChartSpace(obj)) WriteChartDef(sheetAndId, chart);
    else if (auto* extension = obj ? dynamic_cast<const TXlsxWebExtension*>(obj->XlsxExtension.get()) : nullptr)
      WriteWebExtension(*extension);
  }
  w.WriteEndElement();
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteChartDef(const TSheetAndId& sheetAndId, TXlsxChartSpace* chart) {
  if (!chart) return;
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"chart", u"c", false, w.OpenXmlNamespaces->ChartNamespace);
  const int32_t number = int32_t(PendingCharts.size()) + 1;
  const UString uri =
      TOpenXmlManager::ResolvePartUri(w.CurrentUri(), u"../charts/chart" + IntToString(number) + u".xml");
  PendingCharts.push_back(TXlsxChartAndUri::Create(uri, chart, sheetAndId));
  const UString& source = w.CurrentUri();
  w.CreateRelationshipToUri(source, uri, TTargetMode::Internal, w.OpenXmlNamespaces->ChartRelationshipType);
  w.WriteRelationship(u"id", source, uri);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteCharts(IFormulaPrintGlobals* print) {
  TOpenXmlWriter& w = DataStream;
  const size_t count = PendingCharts.size();
  for (size_t i = 0; i < count; ++i) {
    const TXlsxChartAndUri entry = PendingCharts[i];
    InitImages();
    ++ExtraChartDrawingFileId;
    w.CreatePart(entry.ChartUri, u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    TXlsxChartWriter writer(w, const_cast<TCoreExcelFile*>(xls), SheetNumberOf(Workbook, entry.SheetAndId.Sheet),
                            print ? print : Print);
    const TChartShapePropsList* userShapes = entry.Chart->UserShapes.get();
    // The user-shape part takes the chart's number unless a part kept as
    // read holds that name already.
    if (userShapes && entry.SheetAndId.Sheet)
      writer.UserShapesUri = w.CreateUniqueUri(ChartDrawingName(ExtraChartDrawingFileId));
    writer.WriteChartPart(*entry.Chart);
    if (!writer.UserShapesUri.empty()) {
      InitImages();
      WriteChartDrawing(entry.SheetAndId, writer.UserShapesUri, *userShapes);
    }
  }
}

void TXlsxDrawingWriter::WriteWebExtension(const TSheetAndId& sheetAndId, TEscherOPTRecord& opt,
                                           const ZUzObj* obj) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartAlternateContent();
  w.WriteChoice(u"we", drawingml_xml::kWebExtensionNamespace);
  WriteChartOrExtension(sheetAndId, opt, obj);
  w.WriteEndElement();
  w.WriteStartElement(u"Fallback", u"mc", false, MarkupCompatibilityNamespace);
  // The picture shown where web extensions are not read; none was read
  // for an object without one.
  constexpr int32_t kPictureOption = 260;
  const IObjectProperties props = DescribeFromRecords(*sheetAndId.Sheet, opt);
  if (!props->BlipFill && opt.BStorePos(kPictureOption) > 0) props->BlipFill = GetBlipFill(opt);
  if (props->BlipFill) WritePic(*props);
  w.WriteEndElement();
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteWebExtension(const TXlsxWebExtension& extension) {
  if (!extension.Related) return;
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"webextensionref", u"we", false, drawingml_xml::kWebExtensionNamespace);
  // The key the parts' writer relates the first part under.
  UString key(u"\u0000\u0003", 2);
  key += extension.Related->ParentRelation.Target;
  w.WriteRelationship(u"id", w.CurrentUri(), key);
  PendingWebExtensions.push_back(TXlsxWebExtAndUri::Create(w.CurrentUri(), extension.Related.get()));
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WritePendingWebExtensions() {
  for (const TXlsxWebExtAndUri& entry : PendingWebExtensions)
    if (entry.Parts) DataStream.WriteAllParts(entry.SourceUri, *entry.Parts, true);
}

}  // namespace dedodiv
