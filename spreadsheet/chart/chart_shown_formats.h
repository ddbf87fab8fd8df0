#pragma once
// The number format a cell shows, as the points of a chart link take it:
// the cell's visible format (its own, else its row's, else its column's),
// or the one a conditional format that applies to the cell sets. The
// conditional formats of a sheet are evaluated above the chart records, so
// the workbook object installs the reader that applies them
// (SetChartShownFormatReader); without one a cell shows its visible format.

#include <cstdint>
#include <string>

namespace dedodiv {

class TDrawingWorkbook;

// The number format text of a cell (1-based sheet, row and column) once its
// conditional formats apply; the visible one when none sets a format.
using TChartShownFormatReader = std::u16string (*)(TDrawingWorkbook& workbook, int32_t sheet, int32_t row,
                                                   int32_t col);
void SetChartShownFormatReader(TChartShownFormatReader reader);
std::u16string ChartShownFormat(TDrawingWorkbook& workbook, int32_t sheet, int32_t row, int32_t col);

}  // namespace dedodiv
