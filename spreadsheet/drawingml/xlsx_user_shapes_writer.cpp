// Writing the user-shape part of a chart: each entry's anchor in fractions
// of the chart ("relSizeAnchor" with from and to, "absSizeAnchor" with from
// and an extent in EMU) around the object the drawing holds for it. The part
// is written from the drawing once the shapes changed; until then the part
// kept as read goes back, which holds what the drawing does not.

#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawingml/drawingml_scopes.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/parts_and_relationships.h"
#include "spreadsheet/drawingml/xlsx_chart_writer.h"

namespace dedodiv {

namespace {

// The group container of the drawing that holds the chart's user shapes:
// its chart object's, else the one the entries point at.
TEscherRecord* UserShapesPatriarch(const TXlsxChartSpace& chart) {
  const TSheet* sheet = chart.ZozChart ? TSheet::Of(chart.ZozChart) : nullptr;
  const TDrawing* drawing = sheet && sheet->Notes ? sheet->Notes->Drawing.get() : nullptr;
  if (drawing && drawing->DwgCache()) return drawing->DwgCache()->GetPatriarch();
  if (chart.UserShapes)
    for (const auto& item : chart.UserShapes->Items)
      if (item && item->Patriarch) return item->Patriarch;
  return nullptr;
}

void TraceUserShapes(const UString& message) {
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(TDedoDivError::XlsxPartNotSaved, message));
}

// What the drawing does not hold of a user-shape part kept as read, as the
// trace names it.
void CollectLeftOut(const TPartsAndRelationships& part, bool root, std::vector<UString>& leftOut) {
  if (root) {
    const std::string text(part.Data.begin(), part.Data.end());
    if (text.find("r:link=") != std::string::npos) leftOut.push_back(u"links of linked pictures");
    if (text.find("stCxn") != std::string::npos || text.find("endCxn") != std::string::npos)
      leftOut.push_back(u"the shapes connectors join");
  } else if (!EndsWith(part.ParentRelation.RelType, u"/image") && !EndsWith(part.ParentRelation.RelType, u"/hdphoto") &&
             !part.ParentRelation.Target.empty()) {
    leftOut.push_back(u"the part \"" + part.ParentRelation.Target + u"\"");
  }
  for (const auto& child : part.RelatedParts)
    if (child) CollectLeftOut(*child, false, leftOut);
}

}  // namespace

std::unique_ptr<TChartShapePropsList> TXlsxDrawingWriter::UserShapesToWrite(const TXlsxChartSpace& chart) {
  const bool kept = TXlsxChartWriter::KeepsUserShapes(chart);
  if (chart.UserShapesIncomplete || (kept && !chart.UserShapesChanged)) {
    if (chart.UserShapesChanged)
      TraceUserShapes(u"The changes to the shapes drawn over a chart were left out of the copy: the shapes could not "
                      u"all be read, and are saved as read.");
    return nullptr;
  }
  TEscherRecord* patriarch = UserShapesPatriarch(chart);
  auto list = chart.UserShapes ? chart.UserShapes->Clone(nullptr) : std::make_unique<TChartShapePropsList>();
  list->FitTo(patriarch);
  // A chart that never had user shapes gets no part.
  if (!kept && !chart.UserShapes && list->Count() == 0) return nullptr;
  if (kept)
    for (const auto& related : chart.RelatedParts) {
      if (!related || !EndsWith(related->ParentRelation.RelType, u"/chartUserShapes")) continue;
      std::vector<UString> leftOut;
      CollectLeftOut(*related, true, leftOut);
      for (const UString& what : leftOut)
        TraceUserShapes(u"The shapes drawn over a chart changed and are saved from the chart's objects, which do not "
                        u"hold " + what + u" of the shapes as read: it was left out of the copy.");
    }
  return list;
}

UString TXlsxDrawingWriter::ChartDrawingName(int32_t number) {
  return u"/xl/drawings/chartdrawing" + IntToString(number) + u".xml";
}

void TXlsxDrawingWriter::WriteChartDrawing(const TSheetAndId& sheetAndId, int32_t number,
                                           const TChartShapePropsList& list) {
  WriteChartDrawing(sheetAndId, ChartDrawingName(number), list);
}

void TXlsxDrawingWriter::WriteChartDrawing(const TSheetAndId& sheetAndId, const UString& partUri,
                                           const TChartShapePropsList& list) {
  TOpenXmlWriter& w = DataStream;
  w.CreatePart(partUri, u"application/vnd.openxmlformats-officedocument.drawingml.chartshapes+xml");
  w.WriteStartDocument(u"userShapes", u"c", w.OpenXmlNamespaces->ChartNamespace);
  w.WriteAtt(u"xmlns:a", w.OpenXmlNamespaces->DrawingNamespace);
  {
    drawingml_xml::TDrawingMLPrefixScope scope(w, u"cdr");
    for (int32_t i = 0; i < list.Count(); ++i)
      if (list.Items[size_t(i)] && list.Items[size_t(i)]->Patriarch)
        WriteActualChartDrawing(sheetAndId, *list.Items[size_t(i)], i);
  }
  w.WriteEndDocument();
  w.DefaultNamespacePrefix.clear();
}

void TXlsxDrawingWriter::WriteActualChartDrawing(const TSheetAndId& sheetAndId, const TChartShapeProps& shapeProps,
                                                 int32_t index) {
  TEscherOPTRecord* opt = shapeProps.OptRec(index + 1);
  if (!opt) return;
  const ZUzObj* obj = opt->GetObj();
  if (!DrawingMustBeSaved(sheetAndId.Sheet->SheetType(), obj, opt, DataStream.OpenXmlNamespaces->IsStrict)) return;
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(shapeProps.Absolute ? u"absSizeAnchor" : u"relSizeAnchor", u"cdr", false,
                      w.OpenXmlNamespaces->ChartDrawingNamespace);
  w.WriteStartElement(u"from", u"cdr", false, w.OpenXmlNamespaces->ChartDrawingNamespace);
  WriteChartAnchorCoord(u"x", shapeProps.px1);
  WriteChartAnchorCoord(u"y", shapeProps.py1);
  w.WriteEndElement();
  if (shapeProps.Absolute) {
    w.WriteStartElement(u"ext", u"cdr", false, w.OpenXmlNamespaces->ChartDrawingNamespace);
    w.WriteAtt(u"cx", shapeProps.cx);
    w.WriteAtt(u"cy", shapeProps.cy);
    w.WriteEndElement();
  } else {
    w.WriteStartElement(u"to", u"cdr", false, w.OpenXmlNamespaces->ChartDrawingNamespace);
    WriteChartAnchorCoord(u"x", shapeProps.px2);
    WriteChartAnchorCoord(u"y", shapeProps.py2);
    w.WriteEndElement();
  }
  WriteEG_ObjectChoices(sheetAndId, *opt, obj);
  if (shapeProps.Absolute) WriteClientData(obj->Get_IsLocked(), obj->Get_IsPrintable());
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteChartAnchorCoord(std::u16string_view elementName, double value) {
  DataStream.WriteElement(elementName, value);
}

}  // namespace dedodiv
