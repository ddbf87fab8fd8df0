#pragma once
// The records newer versions add to a BIFF8 chart for settings the format
// has no record of its own for: CRTMLFRT (a chain of tokens), CRTLAYOUT12
// (the manual layout of a label or the legend) and CRTLAYOUT12A (the manual
// layout of the plot area). They stay as read and are written back
// unchanged; the readers here take the settings out of the bytes and never
// raise: a record too short for a setting, or of another kind, gives the
// default or nothing.
//
// Every one starts with the 12-byte header of future records (the id
// again, flags, 8 reserved bytes).

#include <cstdint>
#include <optional>

#include "spreadsheet/chart/chart_layout.h"
#include "spreadsheet/chart/chart_records.h"
#include "spreadsheet/chart/excel_chart.h"

namespace dedodiv {

class TCrtMlFrtRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  // The low 16 bits of the chain size at offset 12; 0 when short.
  int32_t Get_ChainSize() const;
  // The chain's parent token, the word at 18; -1 when short.
  int32_t Get_ChainType() const;
  // The chart style a style chain holds (the value + 100), else style.
  TChartStyle CheckStyle(const TChartStyle& style) const;
  // The marker a marker chain holds, else marker.
  TChartMarkerType CalcMarkerType(TChartMarkerType marker) const;
  // Whether category labels are kept on one level; nothing when the
  // record does not say.
  std::optional<bool> NoMultiLevelLabels() const;
  // How blank cells are plotted; nothing when the record does not say.
  std::optional<TPlotEmptyCells> PlotEmptyCells() const;
  // Gives a style chain the style (its number 1 to 48); false, and nothing
  // changed, for a record that holds no style.
  bool SetStyle(const TChartStyle& style);
  // Gives the blank cells' token of the chain the value; false, and
  // nothing changed, when the record does not say how blank cells are
  // plotted or the token has no form for the value (cells as zero).
  bool SetPlotEmptyCells(TPlotEmptyCells value);

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;

 private:
  // Where the value of the blank cells' token stands; -1 without one.
  int64_t PlotEmptyCellsAt() const;
};

class TCrtLayout12Record : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  bool CheckCRCLegend() const { return true; }
  // (a xor b xor c) as a signed 16-bit value against the checksum at 12.
  bool CheckCRCLabel(int32_t a, int32_t b, int32_t c) const;
  // 7 (custom) when any layout mode is set, else bits 1-4 of the word at 16.
  int32_t LegendType() const;
  TChartLayoutMode GetLayoutMode(int32_t offset) const;
  bool IsAutomaticXY() const;
  TChartRelativeRectangle GetLabelRectangle() const;
  TChartRelativeRectangle GetLegendRectangle() const;
  double Get_X1() const;
  double Get_Y1() const;
  double Get_DX() const;
  double Get_DY() const;
  TChartLayoutMode Get_XMode() const { return GetLayoutMode(18); }
  TChartLayoutMode Get_YMode() const { return GetLayoutMode(20); }
  TChartLayoutMode Get_WMode() const { return GetLayoutMode(22); }
  TChartLayoutMode Get_HMode() const { return GetLayoutMode(24); }

 protected:
  std::unique_ptr<TChartBaseRecord> MemberwiseClone() const override;
};

class TCrtLayout12ARecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  bool CheckCRC() const { return true; }
  TChartRelativeRectangle GetRectangle() const;
  TChartLayoutMode GetLayoutMode(int32_t offset) const;
  TChartLayoutTarget GetLayout() const;
  // The x and y modes (the 32 bits at 26) are both automatic.
  bool AutoScale() const;
  // The layout was saved for the plot area at these chart coordinates.
  bool CheckIsValid(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;

 protected:
  std::unique_ptr<TChartBaseRecord> MemberwiseClone() const override;
};

}  // namespace dedodiv
