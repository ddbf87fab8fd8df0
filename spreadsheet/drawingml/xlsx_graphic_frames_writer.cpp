// Writing graphic frames: a chart's frame names its chart part and queues
// it (the parts are written after the sheets, numbered in the order their
// frames were written); slicer and timeline frames write back the XML they
// were read with; a web add-in's frame goes into a Choice with its picture
// in the Fallback, and its parts after the sheets, once however many frames
// name them. A chart part goes out with the parts it related as read,
// under the ids it named them by; a part the chart reader refused goes out
// as read. A chart sheet's frame is written as read when its chart kept it.

#include <algorithm>
#include <vector>

#include "spreadsheet/chart/chart_values.h"
#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/drawingml/drawingml_scopes.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/drawingml/xlsx_frame_namespaces.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/xlsx_web_addin.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/parts_and_relationships.h"
#include "spreadsheet/drawingml/xlsx_chart_writer.h"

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

// The values and formats the charts of one save keep of the references they
// share, at most (about 50 MiB of evaluated cells): ranges beyond it are
// evaluated where they are written.
constexpr size_t kChartRangeBudget = size_t(1) << 20;

// The key under which a frame's relationship id waits for its chart part.
UString PendingChartKey(const UString& uri) {
  UString key(u"\u0000\u0004", 2);
  return key + uri;
}

// A chart part kept as read: its bytes under the name given, then the parts
// it relates under the ids its bytes name.
void WriteKeptChartPart(TOpenXmlWriter& w, const UString& uri, const TPartsAndRelationships& kept) {
  const UString type =
      kept.ContentType.empty() ? UString(u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml")
                               : kept.ContentType;
  TStream& stream = w.CreateBinPart(uri, type);
  if (!kept.Data.empty()) StreamWriteAll(stream, kept.Data.data(), int64_t(kept.Data.size()));
  std::vector<UString> ids;  // a relationship part naming one id twice keeps the first
  for (const std::unique_ptr<TPartsAndRelationships>& child : kept.RelatedParts) {
    if (!child || std::find(ids.begin(), ids.end(), child->ParentRelation.Id) != ids.end()) continue;
    ids.push_back(child->ParentRelation.Id);
    w.WriteAllParts(uri, *child, false);
  }
}

}  // namespace

void TXlsxDrawingWriter::WriteChartOrExtension(const TSheetAndId& sheetAndId, TEscherOPTRecord& opt,
                                               const ZUzObj* obj) {
  TOpenXmlWriter& w = DataStream;
  const IObjectProperties props = DescribeFromRecords(*sheetAndId.Sheet, opt);
  // The records hold no frame locks but the aspect's: a chart's frame keeps
  // the others it was read with.
  if (const TXlsxChartSpace* chart = FrameChartSpace(obj); chart && props->_XlsxCNvKindPr.empty())
    props->_XlsxCNvKindPr = chart->EmbeddedFrameLocks;
  w.WriteStartElement(u"graphicFrame", false);
  WriteObjectAttributes(*props, false);
  WriteNvGraphicFramePr(*props, props->XlsxId, props->FShapeName);
  WriteXfrm(*props);
  WriteGraphic(sheetAndId, obj, nullptr);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteSheetChart(const TSheetAndId& sheetAndId, TZozChart& chartSheet) {
  TOpenXmlWriter& w = DataStream;
  // The frame as read; a chart without one gets a plain frame.
  const TXlsxChartSpace* chart = chartSheet.Chart ? chartSheet.Chart->GetXlsxChart() : nullptr;
  TObjectProperties plain;
  plain.XlsxId = 2;
  const TObjectProperties& props = chart && chart->FrameProps ? *chart->FrameProps : plain;
  const int32_t id = props.XlsxId >= 0 ? props.XlsxId : 2;
  w.WriteStartElement(u"graphicFrame", false);
  WriteObjectAttributes(props, false);
  WriteNvGraphicFramePr(props, id, props.FShapeName.empty() ? u"Chart " + IntToString(id) : props.FShapeName);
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
  // Charts count from 1 in the order their frames are written; a name a
  // part written already holds (one kept as read) is passed over.
  int32_t number = int32_t(PendingCharts.size());
  UString uri;
  const auto pending = [&](const UString& name) {
    return std::any_of(PendingCharts.begin(), PendingCharts.end(),
                       [&](const TXlsxChartAndUri& p) { return p.ChartUri == name; });
  };
  do {
    ++number;
    uri = TOpenXmlManager::ResolvePartUri(w.CurrentUri(), u"../charts/chart" + IntToString(number) + u".xml");
  } while (w.CreateUniqueUri(uri) != uri || pending(uri));
  TXlsxChartAndUri entry = TXlsxChartAndUri::Create(uri, chart, sheetAndId);
  entry.SourceUri = w.CurrentUri();
  PendingCharts.push_back(entry);
  // The id is granted now and its relationship made with the part, whose
  // name a part kept as read may take in between.
  w.WriteRelationship(u"id", entry.SourceUri, PendingChartKey(uri));
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteCharts(IFormulaPrintGlobals* print) {
  TOpenXmlWriter& w = DataStream;
  const size_t count = PendingCharts.size();
  // The cells do not change while the parts are written: a reference that
  // several series name is evaluated once for all the charts.
  TChartRangeCache ranges(kChartRangeBudget);
  for (size_t i = 0; i < count; ++i) {
    const TXlsxChartAndUri entry = PendingCharts[i];
    InitImages();
    ++ExtraChartDrawingFileId;
    const UString uri = w.CreateUniqueUri(entry.ChartUri);
    w.CreateRelationshipToUriWithUriId(entry.SourceUri, uri, TTargetMode::Internal,
                                       w.OpenXmlNamespaces->ChartRelationshipType, PendingChartKey(entry.ChartUri));
    if (const TPartsAndRelationships* kept = entry.Chart->KeptPart.get()) {
      WriteKeptChartPart(w, uri, *kept);
      continue;
    }
    // User shapes written from the drawing take the place of the part kept
    // as read.
    const std::unique_ptr<TChartShapePropsList> userShapes =
        entry.SheetAndId.Sheet ? UserShapesToWrite(*entry.Chart) : nullptr;
    // The parts related as read come first, so that they get the ids they
    // were read with before the chart's own relationships take theirs.
    for (const std::shared_ptr<const TPartsAndRelationships>& related : entry.Chart->RelatedParts)
      if (related && !(userShapes && EndsWith(related->ParentRelation.RelType, u"/chartUserShapes")))
        w.WriteAllParts(uri, *related, false);
    w.CreatePart(uri, u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    TXlsxChartWriter writer(w, const_cast<TDrawingWorkbook*>(xls), SheetNumberOf(Workbook, entry.SheetAndId.Sheet),
                            print ? print : Print);
    writer.Ranges = &ranges;
    // The user-shape part takes the chart's number unless a part kept as
    // read holds that name already.
    if (userShapes) writer.UserShapesUri = w.CreateUniqueUri(ChartDrawingName(ExtraChartDrawingFileId));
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
  // The picture shown where web extensions are not read: the object's own,
  // else the one the add-in was read with; none for an object without one.
  constexpr int32_t kPictureOption = 260;
  const IObjectProperties props = DescribeFromRecords(*sheetAndId.Sheet, opt);
  if (!props->BlipFill && opt.BStorePos(kPictureOption) > 0) props->BlipFill = GetBlipFill(opt);
  if (!props->BlipFill && obj) props->BlipFill = WebAddinFallbackPicture(obj->XlsxExtension.get());
  // The frame's own attributes as read (its macro, its locks) are not the
  // picture's; the picture's locks and preset geometry are the ones it was
  // read with.
  props->FMacro.clear();
  props->_XlsxAsRead.reset();
  props->_XlsxCNvKindPr.clear();
  if (const auto* addin = dynamic_cast<const TXlsxWebAddin*>(obj ? obj->XlsxExtension.get() : nullptr)) {
    const UString& locks = addin->FallbackLocks;
    props->_XlsxCNvKindPr = locks;
    if (!locks.empty())
      props->FLockAspectRatio = locks.find(u" noChangeAspect=\"1\"") != UString::npos ||
                                locks.find(u" noChangeAspect=\"true\"") != UString::npos;
    if (!addin->FallbackGeometry.empty())
      props->_XlsxSpPrKept.insert(props->_XlsxSpPrKept.begin(), u"<a:prstGeom xmlns:a=\"" +
                                                                   w.OpenXmlNamespaces->DrawingNamespace + u"\" prst=\"" +
                                                                   addin->FallbackGeometry + u"\"><a:avLst/></a:prstGeom>");
  }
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
  TOpenXmlWriter& w = DataStream;
  // Frames that named one part as read share it: the first writes it with
  // the parts it relates, the others are related to what it wrote.
  std::vector<std::pair<const TPartsAndRelationships*, UString>> written;  // (parts, name written)
  for (const TXlsxWebExtAndUri& entry : PendingWebExtensions) {
    if (!entry.Parts) continue;
    const TRelationship& rel = entry.Parts->ParentRelation;
    if (rel.Target.empty() || rel.TargetMode == TTargetMode::External || rel.Target[0] == u'#') {
      w.WriteAllParts(entry.SourceUri, *entry.Parts, true);
      continue;
    }
    const UString readName = TOpenXmlManager::ResolvePartUri(entry.SourceUri, rel.Target);
    const auto same = std::find_if(written.begin(), written.end(), [&](const auto& part) {
      return TOpenXmlManager::ResolvePartUri(entry.SourceUri, part.first->ParentRelation.Target) == readName &&
             part.first->Data == entry.Parts->Data;
    });
    UString key(u"\u0000\u0003", 2);  // the key the frame reserved its id under
    key += rel.Target;
    if (same != written.end()) {
      w.CreateRelationshipToUriWithUriId(entry.SourceUri, same->second, TTargetMode::Internal, rel.RelType, key);
      continue;
    }
    const UString name = w.CreateUniqueUri(readName);
    w.WriteAllParts(entry.SourceUri, *entry.Parts, true);
    written.emplace_back(entry.Parts, name);
  }
}

}  // namespace dedodiv
