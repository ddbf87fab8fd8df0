#pragma once
// Records of a BIFF8 chart that place elements, give text its font and
// rich-text runs, tie a text to what it labels and carry chart-wide
// settings: POS, FONTX, OBJECTLINK, DATALABEXTCONTENTS, ALRUNS, LEGENDXN,
// SERPARENT (declared with the record tree), PLOTAREA, DEFAULTTEXT,
// ATTACHEDLABEL, PLOTGROWTH and AXISPARENT.
//
// They keep their bytes as read. FONTX and ALRUNS name workbook fonts and
// rewrite those indexes in the copy when a chart goes into another workbook.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/chart/chart_layout.h"
#include "spreadsheet/chart/chart_records.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/chart_text_options.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

class TDrawingWorkbook;
class IRecordGlobals;

namespace XlrChart {
constexpr uint16_t ATTACHEDLABEL = 0x100C;
constexpr uint16_t DEFAULTTEXT = 0x1024;
constexpr uint16_t FONTX = 0x1026;
constexpr uint16_t OBJECTLINK = 0x1027;
constexpr uint16_t PLOTAREA = 0x1035;
constexpr uint16_t LEGENDXN = 0x1043;
constexpr uint16_t ALRUNS = 0x1050;
constexpr uint16_t PLOTGROWTH = 0x1064;
constexpr uint16_t DATALABEXTCONTENTS = 0x086B;
}  // namespace XlrChart

// Remaps the font indexes of a table of rich-text runs copied into another
// workbook: the index at firstRun + 2, then every runSize bytes, of
// sourceData is written into destData as the destination's index of the
// same font. Stops where fewer than 2 bytes remain; nothing without source
// globals.
void AdaptRTF(int32_t firstRun, int32_t runSize, IRecordGlobals* sourceGlobals, IRecordGlobals* destGlobals,
              const TBytes& sourceData, TBytes& destData);

class TChartPosRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  int32_t Get_X1() const { return FieldInt16(4); }
  int32_t Get_Y1() const { return FieldInt16(8); }
  int32_t Get_X2() const { return FieldInt16(12); }
  int32_t Get_Y2() const { return FieldInt16(16); }
  // The corners in fractions of the chart: edges for the first, factors for
  // the second.
  TChartRelativeRectangle GetPlotAreaRectangle() const;
  // The top-left corner as a position record gives it.
  TXlsChartLabelPosition GetLabelRectangle() const;

 protected:
  DEDODIV_CHART_CLONE(TChartPosRecord)
};

class TChartFontXRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  int32_t Get_FontIndex() const { return FieldWord(0); }
  // The workbook's font at the index at scale 1; an index that names no
  // font gives font 0. The scale argument is not used.
  TZozChartFont GetFont(TDrawingWorkbook* workbook, double scale) const;
  // The copy names the same font in the destination workbook.
  std::unique_ptr<TChartBaseRecord> CopyTo(TBaseChartCache* cache, TSheetInfo* sheetInfo) const override;

 protected:
  DEDODIV_CHART_CLONE(TChartFontXRecord)
};

class TChartObjectLinkRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  int32_t Get_LinkType() const { return FieldWord(0); }
  int32_t Get_SeriesIndex() const { return FieldWord(2); }
  int32_t Get_DataPointIndex() const { return FieldInt16(4); }

 protected:
  DEDODIV_CHART_CLONE(TChartObjectLinkRecord)
};

// What a data label shows; a record too short for the flags says nothing.
class TChartDataLabExtContentsRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  bool Get_ShowSeriesName() const { return Flag(0x01); }
  bool Get_ShowCategories() const { return Flag(0x02); }
  bool Get_ShowValues() const { return Flag(0x04); }
  bool Get_ShowPercents() const { return Flag(0x08); }
  bool Get_ShowBubbles() const { return Flag(0x10); }
  // Empty unless the record holds more than 16 bytes.
  UString Get_Separator() const;

 protected:
  DEDODIV_CHART_CLONE(TChartDataLabExtContentsRecord)

 private:
  bool Flag(uint8_t bit) const { return DataSize() > 12 && (Data[12] & bit) != 0; }
};

class TChartALRunsRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  // The count the record holds, clamped to the runs its bytes hold.
  int32_t RunCount() const;
  // Each run's first character and font; a font index that names no font
  // gives font 0.
  std::vector<TRTFRun> Runs(TDrawingWorkbook* workbook) const;
  // The copy's runs name the same fonts in the destination workbook.
  std::unique_ptr<TChartBaseRecord> CopyTo(TBaseChartCache* cache, TSheetInfo* sheetInfo) const override;

 protected:
  DEDODIV_CHART_CLONE(TChartALRunsRecord)
};

class TChartLegendXnRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  int32_t Get_SeriesId() const { return FieldInt16(0); }
  bool Get_EntryDeleted() const { return (FieldWord(2) & 1) != 0; }
  bool Get_EntryFormatted() const { return (FieldWord(2) & 2) != 0; }
  // The entry, with the text format of its last TEXT child when it says it
  // has one.
  std::unique_ptr<TLegendEntryOptions> GetLegendOptions(TDrawingWorkbook* workbook, double scale) const;

 protected:
  DEDODIV_CHART_CLONE(TChartLegendXnRecord)
};

DEDODIV_CHART_RECORD(TChartPlotAreaRecord);
DEDODIV_CHART_RECORD(TChartAttachedLabelRecord);

class TChartDefaultTextRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  int32_t Get_AppliesTo() const { return FieldWord(0); }

 protected:
  DEDODIV_CHART_CLONE(TChartDefaultTextRecord)
};

class TChartPlotGrowthRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  // 16.16 fixed point, unconverted.
  int32_t Get_XScaling() const { return int32_t(FieldCardinal(0)); }
  int32_t Get_YScaling() const { return int32_t(FieldCardinal(4)); }

 protected:
  DEDODIV_CHART_CLONE(TChartPlotGrowthRecord)
};

class TChartAxisParentRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  // 0 primary, 1 secondary.
  int32_t Get_Index() const { return FieldWord(0); }
  // The plot rectangle of the axis group; of each 32-bit field only the low
  // 16 bits count, as a signed number.
  TChartRelativeRectangle Get_RectAsCalculatedByExcel() const;

 protected:
  DEDODIV_CHART_CLONE(TChartAxisParentRecord)
};

}  // namespace dedodiv
