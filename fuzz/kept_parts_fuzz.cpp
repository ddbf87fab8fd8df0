// The package parts a workbook keeps without modelling them, on untrusted
// bytes: the core, extended and custom document properties and the custom
// XML parts of a package read, handed out through the workbook object and
// written back by an .xlsx save. The first byte chooses whether a custom
// XML part is added (bit 0) and the first one removed (bit 1) before the
// save; the rest is the file. The copy must hold the same custom XML parts
// and custom properties.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "spreadsheet/values/custom_xml_part.h"
#include "spreadsheet/values/document_properties.h"
#include "support/fuzz_input.h"
#include "support/workbook_open.h"

using namespace dedodiv;

namespace {

// Every property as the workbook object hands it out.
void ReadProperties(const DAziZada& xls) {
  for (const TPropertyId id : xls.GetUsedStandardProperties(false)) (void)xls.GetStandardProperty(id);
  for (const UString& name : xls.GetAllCustomProperties()) (void)xls.GetCustomProperty(name);
  for (int32_t i = 1; i <= xls.Get_CustomXmlPartCount(); ++i) (void)xls.GetCustomXmlPart(i);
}

[[noreturn]] void Lost(const char* what) {
  std::fprintf(stderr, "the copy does not keep the %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput input(data, size);
  const uint8_t mode = input.Byte();
  DAziZada xls;
  if (!fuzz_support::OpenBytes(xls, input.Rest(), TFileFormats::Xlsx)) return 0;
  try {
    ReadProperties(xls);
    if (mode & 1) xls.AddCustomXmlPart(TCustomXmlPart::Create(TGUID{}, u"<score xmlns=\"urn:x\">3</score>", {u"urn:x"}));
    if ((mode & 2) && xls.Get_CustomXmlPartCount() > 0) xls.RemoveCustomXmlPart(1);
  } catch (const EDedoDivException&) {
    return 0;
  }
  std::vector<UString> properties = xls.GetAllCustomProperties();
  const int32_t parts = xls.Get_CustomXmlPartCount();
  const std::unique_ptr<DAziZada> copy = fuzz_support::SaveAndReopen(xls, TFileFormats::Xlsx);
  if (!copy) return 0;
  try {
    ReadProperties(*copy);
  } catch (const EDedoDivException& e) {
    fuzz_support::CopyRefused("package", e);
  }
  std::vector<UString> copied = copy->GetAllCustomProperties();
  std::sort(properties.begin(), properties.end());
  std::sort(copied.begin(), copied.end());
  if (copied != properties) Lost("custom properties");
  if (copy->Get_CustomXmlPartCount() != parts) Lost("custom XML parts");
  return 0;
}
