// Pictures of drawing parts: read and written with the picture parts,
// which come next.

#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"

namespace dedodiv {

void TXlsxDrawingLoader::ReadPic(const IObjectProperties&) {
  XlsMessages::ThrowException(TXlsErr::ErrNotImplemented, {UString(u"TXlsxDrawingLoader.ReadPic")});
}

void TXlsxDrawingWriter::InitImages() {
  XlsMessages::ThrowException(TXlsErr::ErrNotImplemented, {UString(u"TXlsxDrawingWriter.InitImages")});
}

void TXlsxDrawingWriter::WritePic(const TObjectProperties&) {
  XlsMessages::ThrowException(TXlsErr::ErrNotImplemented, {UString(u"TXlsxDrawingWriter.WritePic")});
}

}  // namespace dedodiv
