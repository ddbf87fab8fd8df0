#pragma once
// The charts of a binary workbook in the form a package carries them. An
// .xls holds a chart as BIFF8 chart records, which a package has no place
// for; a package holds it as a chart space. For the time of one package
// save every chart held only as records (chart sheets and embedded charts,
// inside groups too) is given a chart space made through the chart objects:
// the records' chart object reads the chart groups, series, title, legend
// and axes, and the chart object over the new chart space takes them as a
// caller's changes would. The records stay as they are, and the spaces go
// when the save ends.
//
// The other way, for an .xls save, every chart held only as a chart space
// (read from a package or made through the workbook) is lent BIFF8 chart
// records built through the same objects: the records are built as a
// chart read from a file would be, holding the chart groups of the kinds
// the records take (area, bar, line, pie, radar, scatter, stock as a line
// group with its high-low lines and up and down bars, pies and bars in
// three dimensions) on their axes with their settings, the legend and the
// titles in their fonts, and the records' chart object adds the series,
// which then take their looks (gradients too) and labels (of single
// points too). The fonts the texts name join the workbook's for the save.
// The colours the cells' formats (unless they were read from an .xls with
// the palette entries they keep) and the charts use that the palette lacks
// take entries no format uses, so that readers of the palette alone draw
// them. The chart space stays as it is, and the records, fonts and palette
// entries go when the save ends.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dedodiv {

using UString = std::u16string;

class IChartCopyWorkbook;
class TChartDef;
class TPaletteRecord;
class TWorkbookGlobals;
class TZozChart;

class TLentXlsxCharts {
 public:
  // Borrows the workbook. A chart that cannot be made a chart space (a
  // kind a package chart cannot take, a series whose definition does not
  // parse) is left out of the copy, and the trace names it with the file;
  // so is a part of a chart the chart space could not take.
  TLentXlsxCharts(IChartCopyWorkbook& workbook, const UString& fileName);
  ~TLentXlsxCharts();
  TLentXlsxCharts(const TLentXlsxCharts&) = delete;
  TLentXlsxCharts& operator=(const TLentXlsxCharts&) = delete;

  // How many charts were lent a chart space.
  int32_t Count() const { return int32_t(FLent.size()); }

 private:
  std::vector<TChartDef*> FLent;
};

class TLentXlsCharts {
 public:
  // Borrows the workbook. A chart that cannot be made records (a kind
  // they cannot take, a series whose definition does not parse) is left
  // out of the copy as before, and the trace names it with the file; so is
  // a part the chart sets that the records are built without (the colours
  // a file gave a series, the labels of single points, ...).
  TLentXlsCharts(IChartCopyWorkbook& workbook, const UString& fileName);
  ~TLentXlsCharts();
  TLentXlsCharts(const TLentXlsCharts&) = delete;
  TLentXlsCharts& operator=(const TLentXlsCharts&) = delete;

  // How many charts were lent records.
  int32_t Count() const { return int32_t(FLent.size()); }

 private:
  // A chart and the definition holding its chart space, set aside while
  // the chart holds the records.
  struct TLent {
    TZozChart* Chart;
    std::unique_ptr<TChartDef> Space;
  };
  std::vector<TLent> FLent;
  // The workbook's palette as it was before the cells' and the charts'
  // colours went in (none when the workbook had none of its own).
  TWorkbookGlobals& FGlobals;
  bool FHadPalette = false;
  std::unique_ptr<TPaletteRecord> FPalette;
  // How many fonts the workbook had before the charts' went in.
  int32_t FFontCount = 0;
  void GiveBack() noexcept;
};

}  // namespace dedodiv
