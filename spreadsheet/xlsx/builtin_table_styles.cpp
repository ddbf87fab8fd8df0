// The preset table style document: the file's "dxfId" values count a
// style's own formats from 1; they are kept 0-based here. A style is keyed
// by its element name, which two styles' "name" attributes do not match.

#include "spreadsheet/xlsx/builtin_table_styles.h"

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/xlsx/xlsx_styles_reader.h"

namespace dedodiv {

namespace BuiltinTableStyles {

namespace {

[[noreturn]] void Broken() { TZozMessages::ThrowException(TZozErr::ErrInternal); }

// Moves to the next start or end tag; the document may not end here.
void Next(TOpenXmlReader& r) {
  if (!r.NextTag() || r.Eof()) Broken();
}

}  // namespace

std::unique_ptr<TStyleMap> ReadTableStyles(TStream& stream) {
  auto styles = std::make_unique<TStyleMap>();
  std::unique_ptr<TOpenXmlReader> reader = TOpenXmlReader::CreateFromSimpleStream(stream, false);
  TOpenXmlReader& r = *reader;
  try {
    if (!r.NextTag() || r.RecordLocalName() != u"presetTableStyles") Broken();
    const UString root = r.RecordRawName();
    Next(r);
    while (!r.AtEndElement(root)) {
      const UString name = r.RecordRawName();
      Next(r);
      if (r.RecordLocalName() != u"dxfs") Broken();
      auto style = std::make_unique<TBuiltinTableStyle>();
      TXlsxStylesReader::ReadDxfs(r, *style->DXFList, false, UString());
      if (r.RecordLocalName() != u"tableStyles") Broken();
      TXlsxStylesReader::ReadTableStyles(r, *style->TableStyles, -1);
      if (style->TableStyles->Count() != 1) Broken();
      if (!r.AtEndElement(name)) Broken();
      (*styles)[name] = std::move(style);
    }
  } catch (const EDedoDivException&) {
    Broken();
  }
  return styles;
}

}  // namespace BuiltinTableStyles

void RegisterBuiltinTableStyleReader() { BuiltinTableStyles::SetStyleMapReader(&BuiltinTableStyles::ReadTableStyles); }

}  // namespace dedodiv
