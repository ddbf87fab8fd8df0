#pragma once
// The chart-group records of a BIFF8 chart: CHARTFORMAT, the seven records
// that say what a group draws (AREA, BAR, LINE, PIE, RADAR, SCATTER, SURF,
// all of them TChartFormatBaseRecord), CHART3D, LEGEND and the chart's
// SHTPROPS. They keep their bytes as read, except CHARTFORMAT, which clears
// its reserved bytes and every flag but the first once, at load.

#include <cstdint>
#include <memory>

#include "spreadsheet/chart/chart_layout.h"
#include "spreadsheet/chart/chart_options.h"
#include "spreadsheet/chart/chart_records.h"

namespace dedodiv {

class TCrtLayout12Record;

namespace XlrChart {
constexpr uint16_t CHARTFORMAT = 0x1014;
constexpr uint16_t LEGEND = 0x1015;
constexpr uint16_t BAR = 0x1017;
constexpr uint16_t LINE = 0x1018;
constexpr uint16_t PIE = 0x1019;
constexpr uint16_t AREA = 0x101A;
constexpr uint16_t SCATTER = 0x101B;
constexpr uint16_t CHART3D = 0x103A;
constexpr uint16_t RADAR = 0x103E;
constexpr uint16_t SURF = 0x103F;
constexpr uint16_t SHTPROPS = 0x1044;
}  // namespace XlrChart

class TChartChartFormatRecord : public TxChartBaseRecord {
 public:
  // Normalises the bytes: the 16 reserved bytes and every flag but bit 0
  // are cleared; the drawing order stays. A record too short for the flags
  // stays as read.
  TChartChartFormatRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain);
  TChartChartFormatRecord(int32_t id, TBytes data);
  bool Get_ChangeColorsOnEachSeries() const { return (FieldWord(16) & 1) != 0; }
  int32_t Get_ZOrder() const { return FieldWord(18); }

 protected:
  DEDODIV_CHART_CLONE(TChartChartFormatRecord)

 private:
  void Normalize();
};

// What a chart group draws; the group's record is the child of its
// CHARTFORMAT of this class.
class TChartFormatBaseRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;

 protected:
  DEDODIV_CHART_CLONE(TChartFormatBaseRecord)
};

#define DEDODIV_CHART_GROUP_RECORD(Name)            \
  class Name : public TChartFormatBaseRecord {      \
   public:                                          \
    using TChartFormatBaseRecord::TChartFormatBaseRecord; \
                                                    \
   protected:                                       \
    DEDODIV_CHART_CLONE(Name)                       \
  }

// AREA and LINE: bit 0 stacked, bit 1 stacked to 100 %, bit 2 shadow.
class TChartAreaRecord : public TChartFormatBaseRecord {
 public:
  using TChartFormatBaseRecord::TChartFormatBaseRecord;
  int32_t Get_Flags() const { return FieldWord(0); }

 protected:
  DEDODIV_CHART_CLONE(TChartAreaRecord)
};

class TChartLineRecord : public TChartFormatBaseRecord {
 public:
  using TChartFormatBaseRecord::TChartFormatBaseRecord;
  int32_t Get_Flags() const { return FieldWord(0); }

 protected:
  DEDODIV_CHART_CLONE(TChartLineRecord)
};

class TChartBarRecord : public TChartFormatBaseRecord {
 public:
  using TChartFormatBaseRecord::TChartFormatBaseRecord;
  int32_t Get_BarOverlap() const { return FieldInt16(0); }
  // The gap between categories.
  int32_t Get_CategoriesOverlap() const { return FieldInt16(2); }
  int32_t Get_Flags() const { return FieldWord(4); }

 protected:
  DEDODIV_CHART_CLONE(TChartBarRecord)
};

class TChartPieRecord : public TChartFormatBaseRecord {
 public:
  using TChartFormatBaseRecord::TChartFormatBaseRecord;
  int32_t Get_FirstSliceAngle() const { return FieldWord(0); }
  int32_t Get_DonutRadius() const { return FieldWord(2); }
  int32_t Get_Flags() const { return FieldWord(4); }

 protected:
  DEDODIV_CHART_CLONE(TChartPieRecord)
};

class TChartScatterRecord : public TChartFormatBaseRecord {
 public:
  using TChartFormatBaseRecord::TChartFormatBaseRecord;
  int32_t Get_PercentOfLargestBubble() const { return FieldWord(0); }
  int32_t Get_BubbleSize() const { return FieldWord(2); }
  int32_t Get_Flags() const { return FieldWord(4); }

 protected:
  DEDODIV_CHART_CLONE(TChartScatterRecord)
};

DEDODIV_CHART_GROUP_RECORD(TChartRadarRecord);
DEDODIV_CHART_GROUP_RECORD(TChartSurfaceRecord);

class TChart3DRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  int32_t Get_Rotation() const { return FieldWord(0); }
  int32_t Get_Elevation() const { return FieldWord(2); }
  int32_t Get_Distance() const { return FieldWord(4); }
  int32_t Get_Height() const { return FieldWord(6); }
  int32_t Get_Depth() const { return FieldWord(8); }
  int32_t Get_OptionFlags() const { return FieldWord(12); }

 protected:
  DEDODIV_CHART_CLONE(TChart3DRecord)
};

class TChartLegendRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  int64_t Get_xPos() const { return FieldCardinal(0); }
  int64_t Get_yPos() const { return FieldCardinal(4); }
  int64_t Get_xSize() const { return FieldCardinal(8); }
  int64_t Get_ySize() const { return FieldCardinal(12); }
  // Whether the legend has a layout record of its own (found once).
  bool EnsureLayout12();
  // NotDocked when the legend's FRAME is not sized automatically, else the
  // stored placement.
  TChartLegendPlacement GetOldLegendType() const;
  // The placement of a valid layout record, else the old one.
  TChartLegendPlacement LegendType(const TChartBaseRecord* chart);
  // The overlay flag of the legend's newer settings, else whether the
  // legend is not docked.
  bool CanOverlap(const TChartBaseRecord* chart);
  TChartRelativeRectangle Position() const;
  NullableTChartRelativeRectangle PositionZeroBased();

 protected:
  // The copy finds its own layout record on first use.
  DEDODIV_CHART_CLONE(TChartLegendRecord)

 private:
  TCrtLayout12Record* FLayout12 = nullptr;
};

class TChartShtPropsRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  TPlotEmptyCells Get_PlotEmptyCells() const { return TPlotEmptyCells(FieldByte(2)); }
  bool Get_AutoScalePlotArea() const { return (FieldByte(0) & 0x10) == 0; }
  bool Get_ShowDataInHiddenRowsAndCols() const { return (FieldByte(0) & 0x02) == 0; }
  void Set_PlotEmptyCells(TPlotEmptyCells value) {
    CheckField(2, 1);
    Data[2] = uint8_t(value);
  }
  void Set_ShowDataInHiddenRowsAndCols(bool value) {
    CheckField(0, 1);
    Data[0] = uint8_t(value ? Data[0] & ~0x02 : Data[0] | 0x02);
  }

 protected:
  DEDODIV_CHART_CLONE(TChartShtPropsRecord)
};

}  // namespace dedodiv
