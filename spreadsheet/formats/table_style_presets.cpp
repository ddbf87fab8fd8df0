// The built-in table styles, read from the embedded preset table style file
// on first use with the registered reader.

#include "spreadsheet/formats/table_style_presets.h"

#include <atomic>
#include <mutex>

#include "generated/dedodiv_resources.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/string_ops.h"

namespace dedodiv {

TBuiltinTableStyle::TBuiltinTableStyle()
    : TableStyles(std::make_unique<TXlsxTableStyleRecordList>()), DXFList(std::make_unique<TDXFRecordList>()) {}
TBuiltinTableStyle::~TBuiltinTableStyle() = default;

namespace BuiltinTableStyles {

bool TNameLess::operator()(const UString& a, const UString& b) const {
  return String_Compare(a, b, StringComparison::OrdinalIgnoreCase) < 0;
}

namespace {

std::mutex StylesLock;
std::atomic<TStyleMapReader> Reader{nullptr};
std::unique_ptr<TStyleMap> Styles;          // none until read
std::atomic<const TStyleMap*> Loaded{nullptr};  // set once the styles are read

// The styles, read on the first call; later calls take no lock. A failure
// (no reader yet, a missing or broken resource) raises ErrInternal and is
// tried again on the next call.
const TStyleMap& Get() {
  if (const TStyleMap* styles = Loaded.load(std::memory_order_acquire)) return *styles;
  std::lock_guard<std::mutex> lock(StylesLock);
  if (!Styles) {
    const TStyleMapReader read = Reader.load();
    if (!read) TZozMessages::ThrowException(TZozErr::ErrInternal);
    RegisterEmbeddedResources();
    std::unique_ptr<TStream> stream;
    try {
      stream = GetResourceStream(u"PresetTableStyles_xml");
    } catch (const EResNotFound&) {
      TZozMessages::ThrowException(TZozErr::ErrInternal);
    }
    Styles = read(*stream);
    if (!Styles) TZozMessages::ThrowException(TZozErr::ErrInternal);
    Loaded.store(Styles.get(), std::memory_order_release);
  }
  return *Styles;
}

}  // namespace

void SetStyleMapReader(TStyleMapReader reader) { Reader.store(reader); }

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
