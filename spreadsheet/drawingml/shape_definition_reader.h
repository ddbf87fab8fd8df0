#pragma once
// The reader of the DrawingML description an .xls shape may carry in its
// DrawingML data record (0xF122): a small Open XML package whose shape
// part is read like a sheet drawing's shape, then copied into the record's
// parsed fields (geometry, fill, line, effects, text body, theme font,
// title and description). The binary record layer, a floor below, calls it
// through the hook this registers.

#include <cstdint>
#include <span>

namespace dedodiv {

class TDrawingWorkbook;
struct TXlsxShapeData;

// Fills data from the package. A package that cannot be read leaves data
// as it was and is reported to the trace: the record's bytes still travel.
void ReadXlsShapeDefinition(TDrawingWorkbook* workbook, std::span<const uint8_t> package, TXlsxShapeData& data);

// Registers ReadXlsShapeDefinition with the DrawingML data record, and the
// sheet sizes the shape property record measures arrows on when it writes
// them to .xls files.
void RegisterXlsShapeDefinitionReader();

}  // namespace dedodiv
