// Reading the user-shape part of a chart: shapes drawn over the chart,
// anchored in fractions of the chart's area ("relSizeAnchor": from and to;
// "absSizeAnchor": from and an extent in EMU). Each anchor becomes an
// entry of the chart's list and, when the chart has a sheet object (a chart
// sheet, or the chart object of an embedded chart), an object of that
// object's drawing in chart coordinates (4000ths of the chart's width and
// height). The part itself stays with the chart as read.

#include <cmath>
#include <limits>

#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"

namespace dedodiv {

namespace {

int32_t ChartCoordinate(double fraction) {
  const double value = std::trunc(fraction * 4000.0);
  if (!(value >= double(std::numeric_limits<int32_t>::min()) && value <= double(std::numeric_limits<int32_t>::max())))
    throw ERangeError(u"A chart shape's position does not fit in 32 bits.");
  return int32_t(value);
}

bool IsChartNamespace(std::u16string_view ns) {
  return ns == TOpenXmlNamespaces::GetNamespaces(false).ChartNamespace ||
         ns == TOpenXmlNamespaces::GetNamespaces(true).ChartNamespace;
}

}  // namespace

void TXlsxDrawingLoader::ReadChartDrawing(TSheet* sheet, int32_t sheetIndex, const UString& partUri,
                                          TChartShapePropsList& list) {
  TOpenXmlReader& r = DataStream;
  r.PushPart();
  struct TRestore {
    TOpenXmlReader& Reader;
    ~TRestore() { Reader.PopPart(); }
  } restore{r};
  r.SelectMasterPartFromUri(partUri, r.OpenXmlNamespaces->SpreadsheetDrawingNamespace);
  if (r.RecordLocalName().empty() && !r.NextTag()) return;
  while (!r.Eof()) {
    if (r.AtEndElement()) {
      if (!r.NextTag()) return;
      continue;
    }
    if (r.RecordLocalName() == u"userShapes" && IsChartNamespace(r.RecordNamespace()))
      ReadChartUserShapes(sheet, sheetIndex, list);
    else
      ReadXlsxChildren(r, [&] { r.FinishTagAndIgnoreChildren(); });
  }
}

void TXlsxDrawingLoader::ReadChartUserShapes(TSheet* sheet, int32_t sheetIndex, TChartShapePropsList& list) {
  TOpenXmlReader& r = DataStream;
  if (r.IsSimpleTag()) {
    r.NextTag();
    return;
  }
  const UString saved = r.DefaultNamespace;
  r.DefaultNamespace = r.OpenXmlNamespaces->ChartDrawingNamespace;
  struct TRestore {
    TOpenXmlReader& Reader;
    const UString& Saved;
    ~TRestore() { Reader.DefaultNamespace = Saved; }
  } restore{r, saved};
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name != u"absSizeAnchor" && name != u"relSizeAnchor") {
      r.FinishTagAndIgnoreChildren();
      return;
    }
    auto shapeProps = std::make_unique<TChartShapeProps>();
    IObjectProperties props = TObjectProperties_Create();
    ReadChartAnchor(*shapeProps, props, name == u"absSizeAnchor");
    props->FAnchor = GetAnchor(*shapeProps);
    AddObjectToChart(sheet, sheetIndex, props, *shapeProps);
    list.Items.push_back(std::move(shapeProps));
  });
}

void TXlsxDrawingLoader::ReadChartAnchor(TChartShapeProps& shapeProps, const IObjectProperties& props,
                                         bool absolute) {
  TOpenXmlReader& r = DataStream;
  if (r.IsSimpleTag()) {
    r.NextTag();
    return;
  }
  props->FShapeOptions = TShapeProperties::Create();
  EnsureShapeOptions(*props);
  shapeProps.Absolute = absolute;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"from") ReadCTMarker(shapeProps.px1, shapeProps.py1);
    else if (name == u"to") ReadCTMarker(shapeProps.px2, shapeProps.py2);
    else if (name == u"ext") ReadCTExt(shapeProps.cx, shapeProps.cy);
    else if (!ReadAnchoredObject(props)) r.FinishTagAndIgnoreChildren();
  });
}

void TXlsxDrawingLoader::ReadCTMarker(double& x, double& y) {
  TOpenXmlReader& r = DataStream;
  x = y = 0;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"x") x = r.ReadValueAsDouble();
    else if (name == u"y") y = r.ReadValueAsDouble();
    else r.FinishTagAndIgnoreChildren();
  });
}

void TXlsxDrawingLoader::ReadCTExt(double& cx, double& cy) {
  TOpenXmlReader& r = DataStream;
  cx = r.GetAttributeAsDouble(u"cx", 0);
  cy = r.GetAttributeAsDouble(u"cy", 0);
  r.FinishTagAndIgnoreChildren();
}

TClientAnchor TXlsxDrawingLoader::GetAnchor(const TChartShapeProps& shapeProps) {
  return TClientAnchor::Create(true, TZozAnchorType::MoveAndResize, ChartCoordinate(shapeProps.py1), 0,
                               ChartCoordinate(shapeProps.px1), 0, ChartCoordinate(shapeProps.py2), 0,
                               ChartCoordinate(shapeProps.px2), 0);
}

void TXlsxDrawingLoader::AddObjectToChart(TSheet* sheet, int32_t sheetIndex, const IObjectProperties& props,
                                          TChartShapeProps& shapeProps) {
  if (!sheet || !sheet->Notes) return;
  TDrawing& drawing = sheet->Notes->EnsureDrawing();
  TEscherRecord* shape = drawing.AddObject(Workbook, sheet, sheetIndex, *props, nullptr, true, nullptr, nullptr);
  shapeProps.Patriarch = drawing.DwgCache() ? drawing.DwgCache()->Patriarch : nullptr;
  if (shape) LinkText(*sheet, sheetIndex, *props, shape);
}

void TXlsxDrawingLoader::ReadUserShapesIntoChart(TZozChart& chart, int32_t sheetIndex, const UString& partUri,
                                                 TXlsxChartSpace& chartSpace) {
  if (!chart.Notes) return;
  TDrawing& drawing = chart.Notes->EnsureDrawing();
  const int32_t before = drawing.HasTree() ? drawing.Get_ObjectCount() : 0;
  auto list = std::make_unique<TChartShapePropsList>();
  // Alternate content the part passes over stays with the part, which the
  // chart keeps as read.
  const TAlternatesPassedOverUncounted uncounted(DataStream);
  try {
    ReadChartDrawing(&chart, sheetIndex, partUri, *list);
  } catch (const EDedoDivException& e) {
    // What the part added goes again; the part stays as read.
    if (drawing.HasTree())
      for (int32_t i = drawing.Get_ObjectCount() - 1; i >= before; --i) drawing.DeleteObject(i);
    chartSpace.UserShapes.reset();
    chartSpace.UserShapesIncomplete = true;
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::XlsxPartNotSaved, u"The shapes drawn over a chart (" + partUri +
                                               u") are kept as read, but they are not among the chart's objects: " +
                                               e.Message()));
    return;
  }
  chartSpace.UserShapes = std::move(list);
}

void TXlsxDrawingLoader::ReadPendingUserShapes(TZozChart& chart, int32_t sheetIndex) {
  const TXlsxChartSpace* waiting = FPendingUserShapesChart;
  FPendingUserShapesChart = nullptr;
  TXlsxChartSpace* space = chart.Chart ? chart.Chart->GetXlsxChart() : nullptr;
  if (!waiting || waiting != space) return;
  ReadUserShapesIntoChart(chart, sheetIndex, FPendingUserShapesUri, *space);
}

}  // namespace dedodiv
