#pragma once
// The axis records of a BIFF8 chart (AXIS with its scale, ticks, number
// format and lines: AXCEXT, VALUERANGE, CATSERRANGE, TICK, IFMT,
// AXISLINEFORMAT) and the two records of a chart group that draw between
// series (CHARTLINE, DROPBAR). They keep their bytes as read; IFMT names a
// workbook number format and rewrites it in the copy when a chart goes into
// another workbook.

#include <cstdint>
#include <memory>

#include "spreadsheet/chart/chart_records.h"
#include "spreadsheet/chart/chart_text_options.h"

namespace dedodiv {

class TDrawingWorkbook;

namespace XlrChart {
constexpr uint16_t CHARTLINE = 0x101C;
constexpr uint16_t AXIS = 0x101D;
constexpr uint16_t TICK = 0x101E;
constexpr uint16_t VALUERANGE = 0x101F;
constexpr uint16_t CATSERRANGE = 0x1020;
constexpr uint16_t AXISLINEFORMAT = 0x1021;
constexpr uint16_t DROPBAR = 0x103D;
constexpr uint16_t IFMT = 0x104E;
constexpr uint16_t AXCEXT = 0x1062;
}  // namespace XlrChart

class TChartAxisRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  // 0 category, 1 value, 2 series.
  int32_t Get_AxisType() const { return FieldWord(0); }

 protected:
  DEDODIV_CHART_CLONE(TChartAxisRecord)
};

class TChartAxcExtRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  int32_t Get_Min() const { return FieldWord(0); }
  int32_t Get_Max() const { return FieldWord(2); }
  int32_t Get_MajorValue() const { return FieldWord(4); }
  int32_t Get_MajorUnits() const { return FieldWord(6); }
  int32_t Get_MinorValue() const { return FieldWord(8); }
  int32_t Get_MinorUnits() const { return FieldWord(10); }
  int32_t Get_BaseUnits() const { return FieldWord(12); }
  int32_t Get_AxisOptions() const { return FieldWord(16); }

 protected:
  DEDODIV_CHART_CLONE(TChartAxcExtRecord)
};

class TChartValueRangeRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  double Get_Min() const { return FieldDouble(0); }
  double Get_Max() const { return FieldDouble(8); }
  double Get_Major() const { return FieldDouble(16); }
  double Get_Minor() const { return FieldDouble(24); }
  double Get_CrossValue() const { return FieldDouble(32); }
  int32_t Get_AxisOptions() const { return FieldWord(40); }

 protected:
  DEDODIV_CHART_CLONE(TChartValueRangeRecord)
};

class TChartTickRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  int32_t Get_MajorType() const { return FieldByte(0); }
  int32_t Get_MinorType() const { return FieldByte(1); }
  int32_t Get_LabelPosition() const { return FieldByte(2); }
  int32_t Get_BackgroundMode() const { return FieldByte(3); }
  // Red, green and blue bytes, then one unused.
  int32_t Get_LabelColor() const { return int32_t(FieldCardinal(4)); }
  int32_t Get_Rotation() const { return FieldWord(28); }

 protected:
  DEDODIV_CHART_CLONE(TChartTickRecord)
};

class TChartCatSerRangeRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  int32_t Get_CatCross() const { return FieldWord(0); }
  int32_t Get_LabelFrequency() const { return FieldWord(2); }
  int32_t Get_TickFrequency() const { return FieldWord(4); }
  int32_t Get_Flags() const { return FieldWord(6); }

 protected:
  DEDODIV_CHART_CLONE(TChartCatSerRangeRecord)
};

class TChartAxisLineFormatRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  // 0 axis line, 1 major gridlines, 2 minor gridlines, 3 walls or floor.
  int32_t Get_AxisType() const { return FieldWord(0); }

 protected:
  DEDODIV_CHART_CLONE(TChartAxisLineFormatRecord)
};

class TChartIFmtRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  int32_t Get_FormatIndex() const { return FieldWord(0); }
  // Into another workbook the copy names the destination's index of the
  // same format text (added there when missing).
  std::unique_ptr<TChartBaseRecord> CopyTo(TBaseChartCache* cache, TSheetInfo* sheetInfo) const override;

 protected:
  DEDODIV_CHART_CLONE(TChartIFmtRecord)
};

class TChartChartLineRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  bool Get_HasDropLines() const { return FieldWord(0) == 0; }
  bool Get_HasHiLoLines() const { return FieldWord(0) == 1; }
  bool Get_HasSeriesLines() const { return FieldWord(0) == 2; }

 protected:
  DEDODIV_CHART_CLONE(TChartChartLineRecord)
};

class TChartDropBarRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  int32_t Get_GapWidth() const { return FieldWord(0); }
  // Border and fill of the bar from its children; a bar draws its border
  // unless told otherwise.
  IChartFrameOptions GetFrame(TDrawingWorkbook* workbook) const;

 protected:
  DEDODIV_CHART_CLONE(TChartDropBarRecord)
};

}  // namespace dedodiv
