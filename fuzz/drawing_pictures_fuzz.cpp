// libFuzzer target for the readers of pictures: the input (after its first
// byte, which picks the package flavour) is a drawing part placed in a
// package with three media parts (a PNG, an SVG and an HD photo, related
// as rId1 to rId3). Every "pic" and every picture fill it holds is read
// with the bytes of its parts, written into a new package with its media
// parts, and read again. Only the library's exceptions are expected while
// reading; what was read must write.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"

namespace {

using namespace dedodiv;

const UString kPart = u"/xl/drawings/drawing1.xml";
const UString kPartType = u"application/vnd.openxmlformats-officedocument.drawing+xml";

std::vector<uint8_t> InputPackage(const uint8_t* data, size_t size, bool strict) {
  TMemoryStream out;
  TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(strict));
  w.WritePart(kPart, kPartType, std::vector<uint8_t>(data, data + size));
  const std::vector<uint8_t> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R'};
  const std::vector<uint8_t> svg{'<', 's', 'v', 'g', '/', '>'};
  const std::vector<uint8_t> hd{'I', 'I', 0xBC, 1};
  struct TMedia {
    const char16_t* Uri;
    const char16_t* Type;
    const std::vector<uint8_t>* Data;
  } media[] = {{u"/xl/media/image1.png", u"image/png", &png},
               {u"/xl/media/image2.svg", u"image/svg+xml", &svg},
               {u"/xl/media/hdphoto1.wdp", u"image/vnd.ms-photo", &hd}};
  int32_t id = 1;
  for (const TMedia& m : media) {
    w.WritePart(m.Uri, m.Type, *m.Data);
    w.CreateRelationshipToUriWithUriDesiredRId(kPart, m.Uri, TTargetMode::Internal,
                                               w.OpenXmlNamespaces->imageRelationshipType, m.Uri,
                                               u"rId" + UString(1, char16_t(u'0' + id++)));
  }
  w.Finish();
  return out.Data();
}

struct TRead {
  std::vector<IObjectProperties> Pictures;
  std::vector<std::shared_ptr<TBlipFill>> Fills;
};

TRead ReadAll(const std::vector<uint8_t>& package) {
  auto stream = TMemoryStream_Create(package);
  bool strict = false;
  TOpenXmlReader r(*stream, false, u"f.xlsx", TExcelFileErrorActionsSet{}, false, false, strict);
  r.SelectMasterPartFromUri(kPart, r.OpenXmlNamespaces->SpreadsheetDrawingNamespace);
  TXlsxDrawingLoader loader(r);
  TRead result;
  bool more = r.NextTag();
  while (more && !r.Eof()) {
    if (!r.AtEndElement()) {
      if (r.RecordLocalName() == u"pic") {
        auto props = TObjectProperties_Create();
        loader.ReadPic(props);
        result.Pictures.push_back(props);
        continue;
      }
      if (r.RecordLocalName() == u"blipFill") {
        if (auto fill = loader.ReadBlipFill()) result.Fills.push_back(fill);
        continue;
      }
    }
    more = r.NextTag();
  }
  return result;
}

std::vector<uint8_t> WriteAll(const TRead& read, bool strict) {
  TMemoryStream out;
  TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(strict));
  w.CreatePart(kPart, kPartType);
  w.WriteStartDocument(u"wsDr", u"xdr", w.OpenXmlNamespaces->SpreadsheetDrawingNamespace);
  w.WriteAtt(u"xmlns:a", w.OpenXmlNamespaces->DrawingNamespace);
  w.WriteAtt(u"xmlns:r", w.OpenXmlNamespaces->RelationshipNamespace);
  w.DefaultNamespacePrefix = u"xdr";
  TXlsxDrawingWriter writer(w);
  writer.InitImages();
  for (const IObjectProperties& pic : read.Pictures) writer.WritePic(*pic);
  for (const auto& fill : read.Fills) writer.WriteDrawingBlipFill(*fill);
  w.WriteEndDocument();
  w.Finish();
  return out.Data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool strict = data[0] & 1;
  const std::vector<uint8_t> package = InputPackage(data + 1, size - 1, strict);
  TRead read;
  try {
    read = ReadAll(package);
  } catch (const Exception&) {
    return 0;  // malformed input is refused with the library's exception
  }
  ReadAll(WriteAll(read, strict));
  return 0;
}
