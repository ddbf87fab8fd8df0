#pragma once
// The reader of the DrawingML shape properties that the chart records of
// .xls files carry beside their binary formatting (SHAPEPROPSSTREAM). The
// chart record layer, a floor below, calls it through the hook this
// registers.

#include <cstdint>
#include <span>

#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {

class TDrawingWorkbook;

// The "spPr" element the bytes hold (UTF-8, any prefix, with or without an
// XML declaration), read as a chart element's shape properties. Bytes that
// hold no element give nothing. XML that cannot be read gives nothing too,
// with a trace entry: the record's bytes still travel, and the binary
// formatting beside them stays in use.
IObjectProperties ReadChartShapeProps(std::span<const uint8_t> xml, TDrawingWorkbook* workbook);

// Registers ReadChartShapeProps with the chart's SHAPEPROPSSTREAM record.
void RegisterChartShapePropsReader();

}  // namespace dedodiv
