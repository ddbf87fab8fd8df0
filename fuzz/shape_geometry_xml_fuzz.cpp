// A geometry element read from untrusted XML: the input is the element's
// text inside a root that declares the DrawingML namespace. Whatever reads
// evaluates on a rectangle and clones, and the preset of its name (when the
// table has one) clones with its adjust values. Malformed XML, unknown
// guide names and short formulas are the library's error.

#include <cstdint>
#include <string>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/shape_presets.h"
#include "spreadsheet/drawing/shape_xml_reader.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "support/fuzz_input.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const bool preset = (in.Byte() & 1) != 0;
  const std::string xml = "<r xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" + in.RestText() +
                          "</r>";
  TMemoryStream stream;
  StreamWriteAll(stream, reinterpret_cast<const uint8_t*>(xml.data()), int64_t(xml.size()));
  stream.Seek(0, TSeekOrigin::soBeginning);
  IShapeGeom geom;
  try {
    TOpenXmlReader reader(stream, false);
    if (!reader.NextTag() || !reader.NextTag() || reader.AtEndElement()) return 0;
    TXlsxShapeReader shapes(reader);
    geom = shapes.ReadShapeDef(preset ? UString(u"roundRect") : UString());
  } catch (const EDedoDivException&) {
    // Numbers that do not convert raise the conversion error, one of these.
    return 0;
  }
  TShapeEvaluation evaluation;
  const TDrawingRelativeRect rect = TDrawingRelativeRect::Create(0, 0, 1000, 400);
  for (int32_t i = 0; i < geom->GdList().Count(); ++i) (void)geom->GdList().Item(i)->Value(0, rect, evaluation);
  const IShapeGeom copy = geom->Clone();
  (void)copy->Equals(geom.get());
  if (preset)
    if (const IShapeGeom table = TShapePresets::Find(geom->Get_Name())) (void)table->Clone(geom->AvList());
  return 0;
}
