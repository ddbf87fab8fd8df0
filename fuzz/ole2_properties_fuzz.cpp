// The property-set reader and patcher on untrusted bytes: the bytes are the
// summary information stream of a compound file; its first two sections are
// read with every value as text and as a custom property, then its two
// times are set. Malformed bytes are the library's error, nothing else.

#include <cstdint>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/xls/ole2_file.h"
#include "spreadsheet/xls/ole2_properties.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    // A compound file holding the bytes as its one stream.
    auto container = TMemoryStream_Create(TOle2File::EmptyCompoundFile(u"\x05SummaryInformation"));
    TMemoryStream built;
    {
      TOle2File file(*container);
      file.PrepareForWrite(built, u"\x05SummaryInformation", {});
      file.Write(data, size);
      file.FinishStream();
    }
    built.SetPosition(0);
    TOle2File file(built);
    file.SelectStream(u"\x05SummaryInformation");
    for (int32_t section = 0; section < 2; ++section) {
      TOle2Properties props;
      try {
        props.Load(file, section == 1, section);
      } catch (const EDedoDivException&) {
      }
      for (const auto& [id, value] : props.PropertyList()) {
        props.GetValueAsString(id);
        UString text;
        TOle2Properties::GetPropType(value, text);
      }
      file.SetPosition(0);
    }
    TOle2Properties::SetFileTimes(file, TOle2Properties::FileTimeFromUnix(1700000000), true, true);
  } catch (const EDedoDivException&) {
  }
  return 0;
}
