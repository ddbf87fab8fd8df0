// The DrawingML data record of a shape (0xF122) from untrusted bytes: the
// first byte pair is the property count, the rest the body. The tooltip and
// the shape definition are read, and the tooltip set, replaced and removed;
// each edit leaves a table that reads again, with the record's size in step
// with its bytes. A table that runs past the record is the library's error;
// a shape definition that is no readable package leaves the DrawingML
// fields empty.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/drawingml/shape_definition_reader.h"
#include "spreadsheet/objects/xlsx_shape_record.h"
#include "support/fuzz_input.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    RegisterXlsShapeDefinitionReader();
    return true;
  }();
  (void)registered;
  fuzz_support::TFuzzInput in(data, size);
  const int32_t count = (in.Byte() | (in.Byte() << 8)) & 0xFFF;
  TBytes body = in.Rest();
  const int64_t length = int64_t(body.size());
  TEscherXlsxShapeRecord record(TEscherRecordHeader((count << 4) | 3, TEscherXlsxShapeRecord::RecordType, length),
                                std::move(body), nullptr, nullptr, nullptr);
  try {
    (void)record.HLinkHint(nullptr);
    (void)record.ShapeDefinition();
    (void)record.ShapeGeom(nullptr);
  } catch (const EDedoDivException&) {
    return 0;
  }
  for (const UString& hint : {UString(u"tip"), UString(u"a longer tooltip"), UString()}) {
    record.SetHint(hint);
    if (record.TotalDataSize != int32_t(record.Data.size()) || !record.Loaded()) std::abort();
    if (record.HLinkHint(nullptr) != hint) std::abort();
  }
  const std::unique_ptr<TEscherRecord> copy = record.MemberwiseClone();
  (void)dynamic_cast<TEscherXlsxShapeRecord&>(*copy).Entries();
  return 0;
}
