// Two readers of anchors outside a sheet's drawing part: the DrawingML
// fragment a binary file keeps with a shape, which fills the shape's
// properties, and the anchor of a form control in a sheet part. A fragment
// holds an anchored shape ("anchor"), a member of a group ("object", placed
// by its group) or a shape of a chart (the chart form of "anchor").

#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/apivalues/control_definition.h"

namespace dedodiv {

namespace {

// One corner of an anchor: row and column counted from 1 (0 when the
// marker does not give them), offsets in EMU.
struct TFragmentMarker {
  int32_t Row = 0;
  int32_t Col = 0;
  TDrawingCoordinate RowOff;
  TDrawingCoordinate ColOff;
};

int32_t PlusOneChecked(int32_t value) {
  int32_t result = 0;
  if (__builtin_add_overflow(value, 1, &result)) throw ERangeError(u"Anchor row or column out of range");
  return result;
}

TFragmentMarker ReadFragmentMarker(TOpenXmlReader& r) {
  TFragmentMarker marker;
  ReadXlsxChildren(r, [&] {
    const UString name = r.RecordLocalName();
    if (name == u"col") marker.Col = PlusOneChecked(r.ReadValueAsInt());
    else if (name == u"row") marker.Row = PlusOneChecked(r.ReadValueAsInt());
    else if (name == u"colOff") marker.ColOff = TOpenXmlReader::GetAttributeAsDrawingCoord(r.ReadValueAsString());
    else if (name == u"rowOff") marker.RowOff = TOpenXmlReader::GetAttributeAsDrawingCoord(r.ReadValueAsString());
    else r.FinishTagAndIgnoreChildren();
  });
  return marker;
}

bool IsChartDrawingNamespace(std::u16string_view ns) {
  return ns == TOpenXmlNamespaces::GetNamespaces(false).ChartDrawingNamespace ||
         ns == TOpenXmlNamespaces::GetNamespaces(true).ChartDrawingNamespace;
}

// The place of a chart's shape as fractions of the chart.
TChildAnchor ChildAnchorOf(const TChartShapeProps& shape) {
  return TChildAnchor::Create(shape.px1, shape.py1, shape.px2, shape.py2);
}

// Pixels at 96 per inch, rounded; ERangeError outside 32 bits.
double EmuToPixels(const TDrawingCoordinate& c) { return Convert::ToInt32(double(c.FEmu) / 9525.0); }

}  // namespace

void TXlsxDrawingLoader::ReadDownRevDrawing(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  r.SelectShapeXml();
  if (!r.CurrentPart()) return;
  if (r.RecordLocalName().empty() && !r.NextTag()) return;
  while (!r.Eof()) {
    if (r.AtEndElement()) {
      if (!r.NextTag()) return;
      continue;
    }
    if (r.RecordName() == u"anchor") {
      ReadDownRevAnchor(props);
    } else if (r.RecordName() == u"object") {
      // A member of a group: the object itself, placed by the group.
      ReadXlsxChildren(r, [&] {
        if (!ReadEG_ObjectChoices(props)) r.FinishTagAndIgnoreChildren();
      });
    } else if (r.RecordLocalName() == u"anchor" && IsChartDrawingNamespace(r.RecordNamespace())) {
      // A shape of a chart: only its place in the chart is taken, and only
      // when the fragment holds one shape.
      TChartShapePropsList list;
      ReadChartUserShapes(nullptr, -1, list);
      auto* shape = dynamic_cast<TShapeProperties*>(props->FShapeOptions.get());
      if (list.Count() == 1 && shape) shape->Set_XlsxChartAnchor(ChildAnchorOf(*list.Items[0]));
    } else {  // child by child: skipping the root whole would run past the end of the part
      ReadXlsxChildren(r, [&] { r.FinishTagAndIgnoreChildren(); });
    }
  }
}

void TXlsxDrawingLoader::ReadDownRevAnchor(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    const UString& kind = r.RecordName();
    if (kind != u"absoluteAnchor" && kind != u"oneCellAnchor" && kind != u"twoCellAnchor") {
      r.FinishTagAndIgnoreChildren();
      return;
    }
    // The object's content; its place stays as the binary record has it.
    ReadXlsxChildren(r, [&] {
      const UString& name = r.RecordName();
      if (name == u"clientData") {
        props->FLock = r.GetAttributeAsBool(u"fLocksWithSheet", true);
        props->FPrint = r.GetAttributeAsBool(u"fPrintsWithSheet", true);
        r.FinishTagAndIgnoreChildren();
      } else if (name == u"pic") {
        props->FPublished = true;
        props->FMacro.clear();
        ReadPic(props);
      } else if (!ReadEG_ObjectChoices(props)) {
        r.FinishTagAndIgnoreChildren();
      }
    });
  });
}

void TXlsxDrawingLoader::ReadObjectAnchor(IRowColSize* sheetSizes, TControlProperties& control) {
  TOpenXmlReader& r = DataStream;
  const bool moves = r.GetAttributeAsBool(u"moveWithCells", false);
  const bool sizes = r.GetAttributeAsBool(u"sizeWithCells", false);
  const TZozAnchorType type = !moves  ? TZozAnchorType::DontMoveAndDontResize
                              : sizes ? TZozAnchorType::MoveAndResize
                                      : TZozAnchorType::MoveAndDontResize;
  if (r.IsSimpleTag()) {
    r.NextTag();
    return;
  }
  TFragmentMarker from, to;
  ReadXlsxChildren(r, [&] {
    const UString name = r.RecordLocalName();
    if (name == u"from") from = ReadFragmentMarker(r);
    else if (name == u"to") to = ReadFragmentMarker(r);
    else r.FinishTagAndIgnoreChildren();
  });
  if (!sheetSizes || from.Row <= 0 || to.Row <= 0) return;
  control.Anchor = TClientAnchor::Create(type, from.Row, EmuToPixels(from.RowOff), from.Col, EmuToPixels(from.ColOff),
                                         to.Row, EmuToPixels(to.RowOff), to.Col, EmuToPixels(to.ColOff), sheetSizes,
                                         false);
}

}  // namespace dedodiv
