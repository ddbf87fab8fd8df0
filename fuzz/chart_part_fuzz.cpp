// libFuzzer target for the chart part reader and writer: the input is read
// as a chart part into the chart model, which is then written back as a
// chart part, and the written part is read once more. Only the library's
// exceptions are expected; anything else (a crash, a hang, a sanitizer
// report) is a fault.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/drawingml/xlsx_chart_reader.h"
#include "spreadsheet/drawingml/xlsx_chart_writer.h"

namespace {

using namespace dedodiv;

std::unique_ptr<TXlsxChartSpace> ReadChartPart(const std::vector<uint8_t>& bytes) {
  auto stream = TMemoryStream_Create(bytes);
  std::unique_ptr<TOpenXmlReader> r = TOpenXmlReader::CreateFromSimpleStream(*stream, false);
  r->DefaultNamespace = r->OpenXmlNamespaces->ChartNamespace;
  auto space = std::make_unique<TXlsxChartSpace>();
  TXlsxChartReader reader(*r, nullptr);
  ReadPartRoots(*r, u"chartSpace", [&] { reader.ReadChartSpace(*space); });
  return space;
}

std::vector<uint8_t> WriteChartPart(const TXlsxChartSpace& space) {
  TMemoryStream out;
  TOpenXmlWriter w(nullptr, true, TOpenXmlNamespaces::GetNamespaces(false));
  w.CreatePart(out, false);
  TXlsxChartWriter writer(w, nullptr, 1, nullptr);
  writer.WriteChartPart(space);
  w.Flush();
  return std::vector<uint8_t>(out.Data().begin(), out.Data().end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    std::unique_ptr<TXlsxChartSpace> space = ReadChartPart(std::vector<uint8_t>(data, data + size));
    ReadChartPart(WriteChartPart(*space));
  } catch (const Exception&) {
    // Malformed input is refused with the library's exception.
  }
  return 0;
}
