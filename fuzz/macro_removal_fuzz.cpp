// Macros and document properties dropped from an untrusted workbook: the
// compound file an .xls came in rewritten without the macro storages or
// the property-set streams, the package parts of an .xlsm let go, and the
// workbook saved in the format it came in and opened again. The first
// byte chooses what goes (bit 0 macros, bit 1 properties, both when
// neither) and whether a custom property is set afterwards (bit 2, for a
// package: an .xls save writes the property-set streams it read, not the
// properties set since); the rest is the file. What was dropped must not
// come back with the copy.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "spreadsheet/package/parts_and_relationships.h"
#include "support/fuzz_input.h"
#include "support/workbook_open.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput input(data, size);
  const uint8_t mode = input.Byte();
  const bool macros = (mode & 3) != 2, properties = (mode & 3) != 1;
  DAziZada xls;
  if (!fuzz_support::OpenBytes(xls, input.Rest(), TFileFormats::Automatic)) return 0;
  const TFileFormats opened = xls.Get_FileFormatWhenOpened();
  const bool package = opened == TFileFormats::Xlsx || opened == TFileFormats::Xlsm;
  const TFileFormats format = package ? opened : TFileFormats::Xls;
  const bool setOne = package && (mode & 4);
  try {
    if (macros) xls.RemoveMacros();
    if (properties) xls.RemoveAllProperties();
    if (setOne) xls.SetCustomProperty(u"Reviewed", TDocumentCustomPropertyType::Boolean, u"true");
  } catch (const EDedoDivException&) {
    // A compound file too damaged to rewrite is refused here.
    return 0;
  }
  const std::unique_ptr<DAziZada> copy = fuzz_support::SaveAndReopen(xls, format);
  if (!copy) return 0;
  // Only what was dropped is asked for: what stays is carried as read, and
  // a damaged property set or macro storage is refused when read.
  const bool macrosBack = macros && !copy->GetMacroData().empty();
  const bool propertiesBack = properties && copy->GetAllCustomProperties().size() != (setOne ? 1u : 0u);
  if (macrosBack || propertiesBack) {
    std::fprintf(stderr, "the copy brings back %s\n", macrosBack ? "the macros" : "custom properties");
    std::abort();
  }
  return 0;
}
