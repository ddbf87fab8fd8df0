#pragma once
// What copying charts between the two forms a chart takes asks of the
// workbook object: the BIFF8 chart records of an .xls and the chart space of
// a package. The copy is made through the chart objects of the workbook's
// interface, which belong to its active sheet, so it asks for them and for
// the active sheet and window; and for the workbook model, its styles (the
// colours and fonts the texts of a chart name) and the workbook's palette
// and fonts, which the records' colours and fonts join for a save. The
// workbook object implements it. Sheets and windows are counted from 1.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/chart/excel_chart.h"
#include "spreadsheet/chart/excel_chart_interface.h"

namespace dedodiv {

class TCellList;
class TDrawingWorkbook;
class TWorkbook;
class TXlsxChartSpace;
class TZozChart;
struct TZozFont;
struct TUIColor;

class IChartCopyWorkbook {
 public:
  virtual ~IChartCopyWorkbook() = default;

  // The workbook model the charts belong to.
  virtual TWorkbook& ChartWorkbook() const = 0;
  // The workbook as drawings and chart records see it: its styles, colours
  // and fonts, and the formulas of series and labels.
  virtual TDrawingWorkbook& ChartDrawings() = 0;
  virtual int32_t ChartActiveSheet() const = 0;
  virtual void SetChartActiveSheet(int32_t sheet) = 0;
  virtual int32_t ChartActiveWindow() const = 0;

  // The chart object over the chart, which belongs to the active sheet;
  // cells are that sheet's (or a chart sheet's own), borrowed.
  virtual std::shared_ptr<IExcelChart> ChartObjectOf(TZozChart& chart, TCellList* cells) = 0;
  // How a chart object over records says empty cells are plotted, before
  // what a chart of area groups makes of "not plotted"; what any other
  // chart object answers.
  virtual TPlotEmptyCells StatedPlotEmptyCells(IExcelChart& chart) = 0;
  // An empty chart space of the kind, with the chart's style.
  virtual std::unique_ptr<TXlsxChartSpace> NewChartSpace(TChartType chartType, int32_t axisIndex,
                                                         const TChartStyle& style) = 0;

  // The workbook's default font.
  virtual TZozFont ChartDefaultFont() const = 0;
  // The palette entries holding colours in use.
  virtual std::vector<bool> ChartUsedPaletteColors() const = 0;
  // The palette index (1 to 56) nearest the colour, which may take an entry
  // usedColors does not mark (and then marks it).
  virtual int32_t ChartNearestColorIndex(TUIColor color, std::vector<bool>& usedColors) = 0;
  // The index of the workbook's font equal to it, added when missing.
  virtual int32_t ChartAddFont(const TZozFont& font) = 0;
};

}  // namespace dedodiv
