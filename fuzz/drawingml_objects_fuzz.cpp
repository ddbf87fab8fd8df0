// libFuzzer target for the readers of drawing objects: every shape,
// connector and group of the input (a drawing part, whatever wraps its
// objects) is read into object properties and written back, and the written
// part is read again. The input's first byte picks the package flavour.
// Only the library's exceptions are expected; anything else (a crash, a
// hang, a sanitizer report) is a fault.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"

namespace {

using namespace dedodiv;

std::vector<IObjectProperties> ReadAll(TStream& stream, bool strict) {
  std::unique_ptr<TOpenXmlReader> r = TOpenXmlReader::CreateFromSimpleStream(stream, strict);
  r->DefaultNamespace = r->OpenXmlNamespaces->SpreadsheetDrawingNamespace;
  TXlsxDrawingLoader loader(*r);
  std::vector<IObjectProperties> objects;
  bool more = r->NextTag();
  while (more && !r->Eof()) {
    if (!r->AtEndElement()) {
      auto props = TObjectProperties_Create();
      if (loader.ReadEG_ObjectChoices(props)) {
        objects.push_back(props);
        continue;
      }
    }
    more = r->NextTag();
  }
  return objects;
}

std::vector<uint8_t> WriteAll(const std::vector<IObjectProperties>& objects, bool strict) {
  TMemoryStream out;
  TOpenXmlWriter w(nullptr, true, TOpenXmlNamespaces::GetNamespaces(strict));
  w.CreatePart(out, false);
  w.WriteStartDocument(u"wsDr", u"xdr", w.OpenXmlNamespaces->SpreadsheetDrawingNamespace);
  w.WriteAtt(u"xmlns:a", w.OpenXmlNamespaces->DrawingNamespace);
  w.DefaultNamespacePrefix = u"xdr";
  TXlsxDrawingWriter writer(w);
  for (const IObjectProperties& o : objects) writer.WriteEG_ObjectChoice(*o, true);
  w.WriteEndDocument();
  w.Flush();
  return out.Data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool strict = data[0] & 1;
  std::vector<IObjectProperties> objects;
  try {
    auto stream = TMemoryStream_Create(std::vector<uint8_t>(data + 1, data + size));
    objects = ReadAll(*stream, strict);
  } catch (const Exception&) {
    return 0;  // malformed input is refused with the library's exception
  }
  // What was read must write, and what was written must read again.
  const std::vector<uint8_t> written = WriteAll(objects, strict);
  auto again = TMemoryStream_Create(written);
  ReadAll(*again, strict);
  return 0;
}
