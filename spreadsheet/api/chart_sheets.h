#pragma once
// Chart sheets made through the workbook: a new sheet whose content is one
// empty chart, built as a chart space so that the chart object edits it.

#include <cstdint>
#include <exception>
#include <memory>

#include "spreadsheet/chart/excel_chart.h"

namespace dedodiv {

class DAziZada;
class IExcelChart;
class TXlsxChartSpace;
class TZozChart;

// A new chart sheet before insertBefore (1 to SheetCount + 1) holding one
// empty chart of the kind, which becomes the active sheet; its chart. A
// position or kind it cannot take is refused with the workbook unchanged.
std::shared_ptr<IExcelChart> AddChartSheet(DAziZada& workbook, int32_t insertBefore, TChartType chartType,
                                           const TChartStyle& aChartStyle, bool roundedCorners, bool print = true,
                                           bool isLocked = true);
// The chart sheet AddChartSheet inserts, not yet in the workbook: its chart
// space takes the workbook's 1904 dates, the style (extended ones from 100)
// and the corners.
// A chart space for the workbook holding one empty group of the kind on the
// axes of axisIndex (0 or 1); a kind it cannot make is refused.
std::unique_ptr<TXlsxChartSpace> CreateChartSpace(const DAziZada& workbook, TChartType chartType, int32_t axisIndex,
                                                  const TChartStyle& aChartStyle, bool roundedCorners);
// An empty chart of the kind as a chart space for the workbook, to be a
// chart sheet or (embedded) a chart object of a worksheet.
std::unique_ptr<TZozChart> CreateChart(const DAziZada& workbook, TChartType chartType, const TChartStyle& aChartStyle,
                                       bool roundedCorners, bool embedded);
std::unique_ptr<TZozChart> CreateChartSheet(const DAziZada& workbook, TChartType chartType,
                                            const TChartStyle& aChartStyle, bool roundedCorners);

// The objects of the sheet (from 1) changed: an xlsx save writes them, and
// the charts among them, in place of the drawing kept as read. Nothing for
// no workbook, sheet 0 or a sheet not read from xlsx.
void MarkSheetObjectsChanged(const DAziZada* workbook, int32_t sheetIndex);

// Marks the sheet of a chart changed when the operation it lives in ends
// without an exception (a refused change leaves the drawing as read).
class TChartChangeMark {
 public:
  TChartChangeMark(const DAziZada* workbook, int32_t sheetIndex)
      : FWorkbook(workbook), FSheetIndex(sheetIndex), FExceptions(std::uncaught_exceptions()) {}
  ~TChartChangeMark() {
    if (std::uncaught_exceptions() != FExceptions) return;
    try {
      MarkSheetObjectsChanged(FWorkbook, FSheetIndex);
    } catch (...) {  // a workbook without sheets has nothing to mark
    }
  }
  TChartChangeMark(const TChartChangeMark&) = delete;
  TChartChangeMark& operator=(const TChartChangeMark&) = delete;

 private:
  const DAziZada* FWorkbook;
  int32_t FSheetIndex;
  int FExceptions;
};

}  // namespace dedodiv
