#include "spreadsheet/drawingml/chart_shape_props_reader.h"

#include <vector>

#include "spreadsheet/chart/chart_format_records.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/package/open_xml_reader.h"

namespace dedodiv {

IObjectProperties ReadChartShapeProps(std::span<const uint8_t> xml, TDrawingWorkbook* workbook) {
  try {
    auto stream = TMemoryStream_Create(std::vector<uint8_t>(xml.begin(), xml.end()));
    std::unique_ptr<TOpenXmlReader> reader = TOpenXmlReader::CreateFromSimpleStream(*stream, false);
    if (!reader->NextTag() || reader->Eof()) return nullptr;
    auto props = TObjectProperties_Create();
    props->FShapeOptions = TShapeProperties::Create();
    TXlsxDrawingLoader(*reader, workbook).ReadSpPr(props, TSpPrType::Chart);
    return props;
  } catch (const Exception& e) {
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::XlsxPartNotSaved,
          u"The DrawingML properties of a chart element could not be read and are kept unread: " + e.Message()));
    return nullptr;
  }
}

void RegisterChartShapePropsReader() { SetChartShapePropsReader(&ReadChartShapeProps); }

}  // namespace dedodiv
