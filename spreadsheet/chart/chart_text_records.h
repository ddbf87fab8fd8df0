#pragma once
// The text, chart and font-scaling records of a BIFF8 chart. TEXT turns its
// fields and children (position, layout, font, frame, link, runs, label
// contents and its own series link) into the public text options and data
// labels; CHART opens the chart and is kept as read; FBI names a workbook
// font that stays the chart's own and goes with the chart into another
// workbook.

#include <cstdint>
#include <memory>

#include "spreadsheet/chart/chart_layout.h"
#include "spreadsheet/chart/chart_records.h"
#include "spreadsheet/chart/chart_text_options.h"

namespace dedodiv {

class IFormulaPrintCells;
class IFormulaPrintGlobals;
class TDrawingWorkbook;
class TFormatRecordList;
class IRecordGlobals;
struct TWState;

class TChartTextRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;

  int32_t Get_Flags2() const { return FieldWord(28); }
  // The data label position, bits 0-3 of Flags2.
  int32_t Get_Dlp() const { return Get_Flags2() & 0x0F; }
  static int32_t Ensure0To4000(int32_t value) { return value < 0 ? 0 : (value > 4000 ? 4000 : value); }

  // Alignment, background, colour and rotation; where the text is (its
  // POS child, else its own clamped point) and, from a valid layout
  // record, whether it is placed automatically or its rectangle.
  IChartTextOptions GetTextBaseOptions(bool& forceAutomatic, TXlsChartLabelPosition& position,
                                       NullableTChartRelativeRectangle& rectZeroBased) const;
  // The base options with the font of the last FONTX child.
  IChartTextOptions GetTextOptions(TDrawingWorkbook* xls, double fontScale) const;
  // Gives the label switches from the flags; the data label position.
  TDataLabelPosition AddLabelOptions(TDataLabel& label) const;
  // The whole label. cellList and printGlobals print the label's link;
  // formats names its number format (either may be absent).
  IDataLabel GetDataLabel(TDrawingWorkbook* xls, IFormulaPrintCells* cellList, IFormulaPrintGlobals* printGlobals,
                          const TFormatRecordList* formats, int32_t sheet, bool withDefinitions, bool withValues,
                          double fontScale, const TWState& wState, bool dataValuesHidden) const;
  // The series of the last OBJECTLINK child; -1 without one.
  int32_t SeriesIndex() const;

 protected:
  DEDODIV_CHART_CLONE(TChartTextRecord)
};

DEDODIV_CHART_RECORD(TChartChartRecord);

class TChartFBIRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;

  // The workbook whose fonts the index names; borrowed.
  IRecordGlobals* Globals = nullptr;

  int32_t Get_FontId() const { return FieldWord(8); }
  void Set_FontId(int32_t value);
  // Load: the font the index names (index 4 skipped) stays the chart's own.
  void KeepFont();
  // Copies the named font of sourceGlobals into destGlobals as a font of
  // its own and names it; an index naming no font stands for font 0.
  void FixFontIdOnCopy(IRecordGlobals* sourceGlobals, IRecordGlobals* destGlobals, TSheetInfo* sheetInfo);
  // The copy names a copy of the font in the destination workbook (in this
  // one without one). A record without Globals is copied as it is.
  std::unique_ptr<TChartBaseRecord> CopyTo(TBaseChartCache* cache, TSheetInfo* sheetInfo) const override;

 protected:
  std::unique_ptr<TChartBaseRecord> MemberwiseClone() const override;
};

}  // namespace dedodiv
