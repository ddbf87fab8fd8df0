// The built-in table styles, read from the embedded preset table style file
// on first use. The file's "dxfId" values count a style's own formats from
// 1; they are kept 0-based here. A style is keyed by its element name,
// which two styles' "name" attributes do not match.

#include "spreadsheet/xlsx/builtin_table_styles.h"

#include <atomic>
#include <mutex>

#include "generated/dedodiv_resources.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/xlsx/xlsx_styles_reader.h"

namespace dedodiv {

TBuiltinTableStyle::TBuiltinTableStyle()
    : TableStyles(std::make_unique<TXlsxTableStyleRecordList>()), DXFList(std::make_unique<TDXFRecordList>()) {}
TBuiltinTableStyle::~TBuiltinTableStyle() = default;

namespace BuiltinTableStyles {

bool TNameLess::operator()(const UString& a, const UString& b) const {
  return String_Compare(a, b, StringComparison::OrdinalIgnoreCase) < 0;
}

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

namespace {

std::mutex StylesLock;
std::unique_ptr<TStyleMap> Styles;          // none until read
std::atomic<const TStyleMap*> Loaded{nullptr};  // set once the styles are read

// The styles, read on the first call; later calls take no lock. A failure
// raises ErrInternal and is tried again on the next call.
const TStyleMap& Get() {
  if (const TStyleMap* styles = Loaded.load(std::memory_order_acquire)) return *styles;
  std::lock_guard<std::mutex> lock(StylesLock);
  if (!Styles) {
    RegisterEmbeddedResources();
    std::unique_ptr<TStream> stream;
    try {
      stream = GetResourceStream(u"PresetTableStyles_xml");
    } catch (const EResNotFound&) {
      Broken();
    }
    Styles = ReadTableStyles(*stream);
    Loaded.store(Styles.get(), std::memory_order_release);
  }
  return *Styles;
}

}  // namespace

bool TryGetValue(const UString& name, const TXlsxTableStyleRecord*& style, const TDXFRecordList*& dxfList) {
  style = nullptr;
  dxfList = nullptr;
  const TStyleMap& styles = Get();
  const auto it = styles.find(name);
  if (it == styles.end()) return false;
  style = it->second->TableStyles->Item(0);
  dxfList = it->second->DXFList.get();
  return true;
}

int32_t Count() { return int32_t(Get().size()); }

}  // namespace BuiltinTableStyles

}  // namespace dedodiv
