// libFuzzer target for the part reader's XML walk: walks a whole document in
// the readers' usual pattern (markup-compatibility blocks resolved under a
// file format chosen by the input's first byte), and on elements chosen by
// the input takes them whole, ignores their children, reads their text or
// captures them as kept fragments. Only the library's exceptions are
// expected; anything else (a crash, a hang, a sanitizer report) is a fault.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_reader.h"

namespace {

using namespace dedodiv;

void Walk(TOpenXmlReader& r, uint8_t mode, size_t& count, int depth) {
  if (depth > 200) {
    r.FinishTagAndIgnoreChildren();
    return;
  }
  if (r.IsSimpleTag()) {
    r.NextTag();
    return;
  }
  const UString start = r.RecordRawName();
  if (!r.NextTag()) return;
  while (!r.AtEndElement(start)) {
    (void)r.RecordName();
    (void)r.GetAttributeAsNullableInt(u"n");
    switch ((mode + ++count) % 5) {
      case 0: (void)r.GetXml(); break;
      case 1: r.FinishTagAndIgnoreChildren(); break;
      case 2: (void)TFutureStorageRecord::Create(r); break;
      default: Walk(r, mode, count, depth + 1); break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t mode = size > 0 ? data[0] : 0;
  try {
    auto stream = TMemoryStream_Create(std::vector<uint8_t>(data, data + size));
    std::unique_ptr<TOpenXmlReader> r = TOpenXmlReader::CreateFromSimpleStream(*stream, false);
    r->PushAlternateContent(static_cast<TExcelFileFormat>(mode % 8));
    size_t count = 0;
    if (r->NextTag()) Walk(*r, mode, count, 0);
  } catch (const Exception&) {
    // Malformed input is refused with the library's exception.
  }
  return 0;
}
