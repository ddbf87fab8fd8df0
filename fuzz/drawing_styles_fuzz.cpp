// libFuzzer target for the DrawingML fill, line and effect readers: every
// child of the input's root goes to the reader the input's first byte picks
// (fill choice, outline, effect group, or one of the theme's style lists),
// and whatever was read is written back. Only the library's exceptions are
// expected; anything else (a crash, a hang, a sanitizer report) is a fault.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"

namespace {

using namespace dedodiv;

void ReadOne(TXlsxDrawingLoader& loader, TXlsxDrawingWriter& writer, uint8_t mode) {
  TOpenXmlReader& r = loader.DataStream;
  switch (mode % 6) {
    case 0: {
      IFillStylePtr fill;
      if (!loader.ReadEG_Fill(fill)) r.FinishTagAndIgnoreChildren();
      writer.WriteFill(fill.get(), mode & 0x10);
      break;
    }
    case 1: {
      const ILineStylePtr line = loader.ReadLineStyle();
      writer.WriteLn(line.get(), mode & 0x10, mode & 0x20);
      break;
    }
    case 2: {
      IEffectStylePtr style;
      if (!loader.ParseEffectStyle(style)) r.FinishTagAndIgnoreChildren();
      writer.WriteEffectStyle(style.get(), mode & 0x10);
      break;
    }
    case 3: {
      TFillStyleList list;
      loader.ReadFillStyleLst(list);
      writer.WriteGenericFillStyle(&list, mode & 0x10);
      break;
    }
    case 4: {
      TLineStyleList list;
      loader.ReadLnStyleLst(list);
      writer.WriteLnStyleLst(&list);
      break;
    }
    default: {
      TEffectStyleList list;
      loader.ReadEffectStyleLst(list);
      writer.WriteEffectStyleLst(&list);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  try {
    auto stream = TMemoryStream_Create(std::vector<uint8_t>(data + 1, data + size));
    std::unique_ptr<TOpenXmlReader> r = TOpenXmlReader::CreateFromSimpleStream(*stream, false);
    r->DefaultNamespace = r->OpenXmlNamespaces->DrawingNamespace;
    TMemoryStream out;
    TOpenXmlWriter w(nullptr, true, TOpenXmlNamespaces::GetNamespaces(mode & 0x40));
    w.CreatePart(out, false);
    w.WriteStartDocument(u"r", u"a", w.OpenXmlNamespaces->DrawingNamespace);
    w.DefaultNamespacePrefix = u"a";
    TXlsxDrawingLoader loader(*r);
    TXlsxDrawingWriter writer(w);
    if (r->NextTag()) ReadXlsxChildren(*r, [&] { ReadOne(loader, writer, mode); });
    w.WriteEndDocument();
    w.Flush();
  } catch (const Exception&) {
    // Malformed input is refused with the library's exception.
  }
  return 0;
}
