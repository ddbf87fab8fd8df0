// Writing the user-shape part of a chart: each entry's anchor in fractions
// of the chart ("relSizeAnchor" with from and to, "absSizeAnchor" with from
// and an extent in EMU) around the object the drawing holds for it.

#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/drawingml/drawingml_scopes.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"

namespace dedodiv {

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
