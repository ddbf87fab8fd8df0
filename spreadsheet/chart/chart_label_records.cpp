// Position, font, link and label records of BIFF8 charts, and the font
// remapping of FONTX and ALRUNS when a chart goes into another workbook.

#include "spreadsheet/chart/chart_label_records.h"

#include "spreadsheet/chart/chart_text_records.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/formats/style_store.h"
#include "spreadsheet/recordbase/record_globals.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {

void AdaptRTF(int32_t firstRun, int32_t runSize, IRecordGlobals* sourceGlobals, IRecordGlobals* destGlobals,
              const TBytes& sourceData, TBytes& destData) {
  if (!sourceGlobals) return;
  if (sourceData.size() != destData.size() || runSize <= 0) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  const int64_t size = int64_t(sourceData.size());
  TStyleStore* dest = destGlobals ? &destGlobals->StyleLists() : nullptr;
  for (int64_t pos = int64_t(firstRun) + 2; pos + 2 <= size; pos += runSize)
    sourceGlobals->StyleLists().FixCopyFont(int32_t(pos), dest, sourceData, destData);
}

// --- POS ---

TChartRelativeRectangle TChartPosRecord::GetPlotAreaRectangle() const {
  return TChartRelativeRectangle::Create(TChartLayoutMode::Edge, TChartLayoutMode::Edge, TChartLayoutMode::Factor,
                                         TChartLayoutMode::Factor, Get_X1() / 4000.0, Get_Y1() / 4000.0,
                                         Get_X2() / 4000.0, Get_Y2() / 4000.0);
}

TXlsChartLabelPosition TChartPosRecord::GetLabelRectangle() const {
  return TXlsChartLabelPosition::Create(false, TXlsChartLabelPosition::TPoint{Get_X1(), Get_Y1()});
}

// --- FONTX ---

TZozChartFont TChartFontXRecord::GetFont(TDrawingWorkbook* workbook, double) const {
  // The workbook's font list gives its first font for an index naming none.
  return TZozChartFont::Create(workbook->GetFont(Get_FontIndex()));
}

std::unique_ptr<TChartBaseRecord> TChartFontXRecord::CopyTo(TBaseChartCache* cache, TSheetInfo* sheetInfo) const {
  std::unique_ptr<TChartBaseRecord> copy = TxChartBaseRecord::CopyTo(cache, sheetInfo);
  if (sheetInfo && sheetInfo->SourceGlobals && DataSize() >= 2)
    sheetInfo->SourceGlobals->StyleLists().FixCopyFont(
        0, sheetInfo->DestGlobals ? &sheetInfo->DestGlobals->StyleLists() : nullptr, Data, copy->Data);
  return copy;
}

// --- DATALABEXTCONTENTS ---

UString TChartDataLabExtContentsRecord::Get_Separator() const {
  if (DataSize() <= 16) return UString();
  UString text;
  int32_t size = 0;
  try {
    StrOps::GetSimpleString(true, Data, 14, false, 0, text, size);
  } catch (const ERangeError&) {
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  }
  return text;
}

// --- ALRUNS ---

int32_t TChartALRunsRecord::RunCount() const {
  const int32_t stored = FieldWord(0);
  return std::min(stored, (DataSize() - 2) / 4);
}

std::vector<TRTFRun> TChartALRunsRecord::Runs(TDrawingWorkbook* workbook) const {
  std::vector<TRTFRun> runs;
  const int32_t count = RunCount();
  runs.reserve(size_t(count));
  for (int32_t k = 0; k < count; ++k)
    runs.push_back(TRTFRun::Create(GetWord(2 + 4 * k), workbook->GetFont(GetWord(4 + 4 * k))));
  return runs;
}

std::unique_ptr<TChartBaseRecord> TChartALRunsRecord::CopyTo(TBaseChartCache* cache, TSheetInfo* sheetInfo) const {
  std::unique_ptr<TChartBaseRecord> copy = TxChartBaseRecord::CopyTo(cache, sheetInfo);
  if (sheetInfo && sheetInfo->SourceGlobals)
    AdaptRTF(2, 4, sheetInfo->SourceGlobals, sheetInfo->DestGlobals, Data, copy->Data);
  return copy;
}

// --- LEGENDXN ---

std::unique_ptr<TLegendEntryOptions> TChartLegendXnRecord::GetLegendOptions(TDrawingWorkbook* workbook,
                                                                           double scale) const {
  IChartTextOptions textFormat;
  if (Get_EntryFormatted())
    if (auto* text = FindRec<TChartTextRecord>()) textFormat = text->GetTextOptions(workbook, scale);
  return std::make_unique<TLegendEntryOptions>(Get_EntryDeleted(), std::move(textFormat));
}

// --- AXISPARENT ---

TChartRelativeRectangle TChartAxisParentRecord::Get_RectAsCalculatedByExcel() const {
  const auto low = [this](int32_t pos) { return double(int16_t(FieldCardinal(pos) & 0xFFFF)) / 4000.0; };
  return TChartRelativeRectangle::Create(TChartLayoutMode::Edge, TChartLayoutMode::Edge, TChartLayoutMode::Factor,
                                         TChartLayoutMode::Factor, low(2), low(6), low(10), low(14));
}

}  // namespace dedodiv
