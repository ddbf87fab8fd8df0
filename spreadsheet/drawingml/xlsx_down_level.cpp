// Two readers of anchors outside a sheet's drawing part: the DrawingML
// fragment a binary file keeps with a shape, which fills the shape's
// properties, and the anchor of a form control in a sheet part.

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/values/control_definition.h"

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

// Pixels at 96 per inch, rounded; ERangeError outside 32 bits.
double EmuToPixels(const TDrawingCoordinate& c) { return Convert::ToInt32(double(c.FEmu) / 9525.0); }

}  // namespace

void TXlsxDrawingLoader::ReadDownRevDrawing(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  r.SelectShapeXml();
  if (!r.CurrentPart()) return;
  // Only the drawing-namespace "anchor" is read: the chart form, whose
  // anchors are fractions of a chart, is stepped over.
  ReadPartRoots(r, u"anchor", [&] { ReadDownRevAnchor(props); });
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
