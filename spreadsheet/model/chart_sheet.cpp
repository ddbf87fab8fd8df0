// Chart sheets: loading the chart's record tree and the series data cache,
// writing the chart substream in its fixed order, copying.

#include "spreadsheet/model/chart_sheet.h"

#include "spreadsheet/chart/chart_text_records.h"
#include "spreadsheet/chart/xlsx_chart_space.h"

#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/records/record_loader.h"

#include <algorithm>
#include <vector>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/recordbase/counting_stream.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/model/encryption_settings.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/sheetparts/record_clone.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/recordbase/data_stream.h"
#include "spreadsheet/records/record_workbook.h"
#include "spreadsheet/records/row_records.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/records/record_loader.h"

namespace dedodiv {

namespace {

[[noreturn]] void Invalid() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

constexpr uint16_t WRITEPROT = 0x0086;
constexpr int32_t UnitsSize = 6;

void SaveChartIfPresent(TBaseRecord* record, IDataStream& dataStream, TSaveData& saveData) {
  if (record) record->SaveToStream(dataStream, saveData, 0);
}

// Reads the record the loader stands on and makes it the record of its
// id's class.
std::unique_ptr<TBaseRecord> ReadChartRecord(TBaseRecordLoader& loader, TWorkbookGlobals* globals) {
  TMiscRecordList one;
  int32_t level = 0;
  loader.LoadUnsupportedRecord(one, level);
  std::unique_ptr<TBaseRecord> record = one.NilRecord(0);
  auto* raw = dynamic_cast<TxBaseRecord*>(record.get());
  if (!raw) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  const TNameRecordList* names = globals ? RecordWorkbook().NamesOf(*globals) : nullptr;
  TFunctionCache* functionCache =
      globals && globals->Workbook ? const_cast<TDrawingWorkbook*>(globals->Workbook)->Get_FunctionCache() : nullptr;
  return CreateChartRecord(raw->Id, std::move(raw->Data), raw->ContinueRec, names, functionCache);
}

}  // namespace

// --- Series data ---

std::unique_ptr<TSeriesData> TSeriesData::Clone(TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TSeriesData>(Dimensions.IsNull() ? TXlsCellRange::Create() : Dimensions);
  copy->SIIndex.CopyFrom(&SIIndex, sheetInfo);
  return copy;
}

void TSeriesData::SaveToStream(IDataStream& dataStream, TSaveData& saveData) {
  TCellList::WriteDimensions(dataStream, Dimensions.IsNull() ? TXlsCellRange::Create() : Dimensions);
  SIIndex.SaveToStream(dataStream, saveData, 0);
}

int64_t TSeriesData::TotalSize() const {
  int64_t total = TCellList::DimensionsSize;
  for (int32_t i = 0; i < SIIndex.Count(); ++i) total += SIIndex.Item(i)->TotalSize();
  return total;
}

void TSeriesData::EnsureRequiredRecords() {
  if (Dimensions.IsNull()) Dimensions = TXlsCellRange::Create();
  if (SIIndex.Count() >= 3) return;
  bool present[4] = {false, false, false, false};
  for (int32_t i = 0; i < SIIndex.Count(); ++i) {
    const int32_t kind = SIIndex.Item(i)->NumIndex();
    if (kind >= 1 && kind <= 3) present[kind] = true;
  }
  for (int32_t kind = 1; kind <= 3; ++kind)
    if (!present[kind]) Add(std::make_unique<TChartSIIndexRecord>(TChartSIIndexType(kind)));
}

void TSeriesData::DeleteSeries(int32_t seriesNumber) {
  for (int32_t i = 0; i < SIIndex.Count(); ++i) SIIndex.Item(i)->DeleteSeries(seriesNumber - 1);
}

// --- Chart definition ---

void TChartDef::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TChartBaseRecord> chartRecord) {
  TChartBaseRecord* chart = chartRecord.get();
  ChartRecords.Add(std::move(chartRecord));
  ChartCache = chart;
  // A CHART with no BEGIN behind it has no children; an END there closes
  // nothing.
  if (!loader.Eof() && loader.RecordHeader().Id == XlrChart::END) Invalid();
  if (loader.Eof() || loader.RecordHeader().Id != XlrChart::BEGIN) {
    ChartRecords.GetCache()->GroupPseudoSeries();
    return;
  }

  std::vector<TChartRecordList*> stack;
  TChartRecordList* current = &ChartRecords;
  do {
    // The section cannot end, nor another begin, inside a chart.
    if (loader.Eof()) Invalid();
    const uint16_t id = loader.RecordHeader().Id;
    if (id == Xlr::BOF || id == Xlr::EOF_) Invalid();
    std::unique_ptr<TBaseRecord> record = ReadChartRecord(loader, FWorkbookGlobals);
    switch (id) {
      case XlrChart::BEGIN: {
        // Only a chart record read from bytes holds a level; the nesting
        // is bounded so that no walk of the tree can exhaust the stack.
        TxChartBaseRecord* parent = current->Count() > 0 ? dynamic_cast<TxChartBaseRecord*>(current->Item(current->Count() - 1)) : nullptr;
        if (!parent || int32_t(stack.size()) >= MaxNesting) XlsMessages::ThrowException(TXlsErr::ErrInvalidChart);
        // A second BEGIN block right behind the first goes on in the same
        // child list, so that neither block is lost and the records keep
        // their order.
        if (!parent->FChildren) parent->CreateChildren(ChartRecords.CreateNewInstance(ChartRecords.GetCache()));
        TChartRecordList& children = *parent->FChildren;
        children.Add(std::move(record));
        stack.push_back(current);
        current = &children;
        break;
      }
      case XlrChart::END:
        current->Add(std::move(record));
        current = stack.back();
        stack.pop_back();
        break;
      case XlrChart::FBI: {
        // The font it names stays the chart's own.
        if (auto* fbi = dynamic_cast<TChartFBIRecord*>(record.get())) {
          fbi->Globals = FWorkbookGlobals;
          fbi->KeepFont();
        }
        current->Add(std::move(record));
        break;
      }
      default:
        current->Add(std::move(record));
        break;
    }
  } while (!stack.empty());
  ChartRecords.GetCache()->GroupPseudoSeries();
}

void TChartDef::FixCachePointers() {
  ChartCache = nullptr;
  for (int32_t i = 0; i < ChartRecords.Count() && !ChartCache; ++i)
    if (ChartRecords.IdAt(i) == XlrChart::CHART) ChartCache = ChartRecords.ChartAt(i);
}

TChartDef::TChartDef(TWorkbookGlobals* globals) : FWorkbookGlobals(globals) {}

TChartDef::~TChartDef() = default;

std::unique_ptr<TChartDef> TChartDef::Clone(TSheetInfo* sheetInfo, TCoreEscherDwgCache* dwgCache) const {
  TWorkbookGlobals* globals =
      sheetInfo && sheetInfo->DestGlobals ? TWorkbookGlobals::Of(sheetInfo->DestGlobals) : FWorkbookGlobals;
  auto copy = std::make_unique<TChartDef>(globals);
  copy->ChartRecords.CopyFrom(&ChartRecords, sheetInfo);
  copy->FixCachePointers();
  copy->ChartRecords.GetCache()->GroupPseudoSeries();
  if (XlsxChart) copy->XlsxChart = XlsxChart->Clone(sheetInfo, dwgCache);
  return copy;
}

void TChartDef::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                   TSheetInfo& sheetInfo) {
  ChartRecords.ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
  if (XlsxChart) XlsxChart->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
}

void TChartDef::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) {
  ChartRecords.ArrangeMoveRange(range, newRow, newCol, sheetInfo);
  if (XlsxChart) XlsxChart->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}

void TChartDef::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  ChartRecords.ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
  if (XlsxChart) XlsxChart->ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
}

void TChartDef::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  ChartRecords.ArrangeCopySheet(sheetInfo);
  if (XlsxChart) XlsxChart->ArrangeCopySheet(sheetInfo);
}

void TChartDef::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  ChartRecords.ArrangeRenameTable(oldName, newName);
  if (XlsxChart) XlsxChart->ArrangeRenameTable(oldName, newName);
}

void TChartDef::ClearBoundsToExternalSheets() {
  ChartRecords.ClearBoundsToExternalSheets();
  if (XlsxChart) XlsxChart->ClearBoundsToExternalSheets();
}

bool TChartDef::HasExternRefs() const { return XlsxChart ? XlsxChart->HasExternRefs() : ChartRecords.HasExternRefs(); }

// --- Chart sheet ---

TZozChart::TZozChart(TWorkbookGlobals* globals, bool embedded)
    : TSheet(globals, false),
      SeriesData(std::make_unique<TSeriesData>(TXlsCellRange::Null())),
      Embedded(embedded),
      Chart(std::make_unique<TChartDef>(globals)) {
  SheetID = NewGuid();
  Windows->ForChart = true;
}

TZozChart::TZozChart(TWorkbookGlobals* globals, bool embedded, std::unique_ptr<TChartDef> chartDef)
    : TZozChart(globals, embedded) {
  if (chartDef) Chart = std::move(chartDef);
  EnsureRequiredRecords();
}

TZozChart::~TZozChart() = default;

std::unique_ptr<TSheet> TZozChart::CreateSheet(TWorkbookGlobals* globals) const {
  return std::make_unique<TZozChart>(globals, Embedded);
}

void TZozChart::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  TSheet::LoadFromStream(loader, std::move(bof));
  if (sEOF && sEOF->ContinueRec) RemainingData = std::move(sEOF->ContinueRec);
  if (OriginalDimensions && OriginalDimensions->DataSize() >= 12)
    SeriesData->Dimensions =
        TXlsCellRange::Create(int32_t(std::min<uint32_t>(OriginalDimensions->FirstRow(), 0x7FFFFFFF)),
                              OriginalDimensions->FirstCol(),
                              int32_t(std::min<uint32_t>(OriginalDimensions->LastRow(), 0x7FFFFFFF)) - 1,
                              OriginalDimensions->LastCol() - 1);
}

std::unique_ptr<TZozChart> TZozChart::LoadEmbedded(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof,
                                                   TWorkbookGlobals* globals) {
  auto chart = std::make_unique<TZozChart>(globals, true);
  chart->LoadFromStream(loader, std::move(bof));
  return chart;
}

namespace {

std::unique_ptr<IChartSubstream> LoadEmbeddedChart(TCoreBaseRecordLoader& loader, IRecordGlobals* globals) {
  auto* records = dynamic_cast<TBaseRecordLoader*>(&loader);
  if (!records) return nullptr;
  std::unique_ptr<TBOFRecord> bof = records->LoadBOFRecord();
  if (!bof) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  return TZozChart::LoadEmbedded(*records, std::move(bof), TWorkbookGlobals::Of(globals));
}

}  // namespace

void RegisterEmbeddedChartLoader() { SetEmbeddedChartLoader(&LoadEmbeddedChart); }

void TZozChart::ArrangeChartInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                        TSheetInfo* sheetInfo) {
  Chart->ArrangeInsertRange(range, rowCount, colCount, sheetInfo ? *sheetInfo : TSheetInfo::EmptyInstance());
}

void TZozChart::ArrangeChartMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                      TSheetInfo* sheetInfo) {
  Chart->ArrangeMoveRange(range, newRow, newCol, sheetInfo ? *sheetInfo : TSheetInfo::EmptyInstance());
}

std::unique_ptr<IChartSubstream> TZozChart::CloneChartSubstream(TSheetInfo& sheetInfo) const {
  std::unique_ptr<TSheet> copy = TSheet::Clone(this, sheetInfo);
  auto* chart = dynamic_cast<TZozChart*>(copy.get());
  if (!chart) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  copy.release();
  return std::unique_ptr<IChartSubstream>(chart);
}

void TZozChart::EnsureRequiredRecords() {
  EnsureRequiredRecordsSheet();
  SeriesData->EnsureRequiredRecords();
}

bool TZozChart::LoadChartRecord(TBaseRecordLoader* loader, uint16_t id, TBytes& data,
                                std::unique_ptr<TContinueRecord>& chain) {
  auto keep = [&](std::unique_ptr<TBaseRecord>& field) {
    // A second copy of a single record is carried with the unknown ones.
    if (field) return false;
    field = std::make_unique<TxBaseRecord>(id, std::move(data), chain);
    return true;
  };
  switch (id) {
    case XlrChart::CHART:
      if (!loader) Invalid();
      Chart->LoadFromStream(*loader, std::make_unique<TChartChartRecord>(id, std::move(data), chain));
      return true;
    case XlrChart::FBI: {
      // A font base of the sheet names a font that stays the chart's own
      // and goes with the chart into another workbook; it is written back
      // with the records no part takes.
      auto fbi = std::make_unique<TChartFBIRecord>(id, std::move(data), chain);
      fbi->Globals = FWorkbookGlobals;
      fbi->KeepFont();
      FutureRecords.Add(std::move(fbi));
      return true;
    }
    case TChartSIIndexRecord::RecordId:
      SeriesData->Add(std::make_unique<TChartSIIndexRecord>(id, std::move(data), chain));
      return true;
    case XlrChart::UNITS:
      Units = data.size() >= 2 ? byte_fields::GetWord(data, 0) : 0;
      return true;
    case XlrChart::FRTINFO:
      return keep(FrtInfo);
    case Xlr::CLRTCLIENT:
      return keep(ClrtClient);
    case Xlr::PALETTE:
      return keep(Palette);
    case XlrChart::SXVIEWLINK:
      return keep(ViewLink);
    case XlrChart::PIVOTCHARTBITS:
      return keep(PivotChartBits);
    case XlrChart::SBASEREF:
      return keep(SBaseRef);
    case XlrChart::CRTMLFRT:
      CrtMlFrt.Add(std::make_unique<TxBaseRecord>(id, std::move(data), chain));
      return true;
    case WRITEPROT:
      // The writer repeats the workbook's own.
      return FWorkbookGlobals && FWorkbookGlobals->FileEncryption && FWorkbookGlobals->FileEncryption->WriteProt();
    default:
      break;
  }
  if (TChartCellList::IsCellRecord(id) && SeriesData->SIIndex.Count() > 0) {
    SeriesData->SIIndex.Item(SeriesData->SIIndex.Count() - 1)
        ->Cells.AddRecord(std::make_unique<TxBaseRecord>(id, std::move(data), chain));
    return true;
  }
  return false;
}

void TZozChart::Save(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range) {
  if (!sBOF || !sEOF) XlsMessages::ThrowException(TXlsErr::ErrSectionNotLoaded);
  sBOF->SaveToStream(dataStream, saveData, 0);
  if (FWorkbookGlobals && FWorkbookGlobals->FileEncryption)
    SaveChartIfPresent(FWorkbookGlobals->FileEncryption->WriteProt(), dataStream, saveData);
  SaveChartIfPresent(SheetExt.get(), dataStream, saveData);
  WebPub.SaveToStream(dataStream, saveData, 0);
  // The pictures of the headers and footers come before the page setup.
  if (Notes && Notes->HeaderImages) Notes->HeaderImages->SaveToStream(dataStream, saveData);
  SaveChartIfPresent(FrtInfo.get(), dataStream, saveData);
  PageSetup->SaveToStream(dataStream, saveData, TGUID());
  SaveChartIfPresent(BgPic.get(), dataStream, saveData);
  SaveChartIfPresent(ClrtClient.get(), dataStream, saveData);
  SheetProtection->SaveFirstPart(dataStream, saveData);
  SaveChartIfPresent(Palette.get(), dataStream, saveData);
  SaveChartIfPresent(ViewLink.get(), dataStream, saveData);
  SaveChartIfPresent(PivotChartBits.get(), dataStream, saveData);
  SaveChartIfPresent(SBaseRef.get(), dataStream, saveData);
  // The objects drawn on the chart come before the chart itself.
  if (Notes && Notes->Drawing) Notes->Drawing->SaveToStream(dataStream, saveData);
  dataStream.WriteHeader(XlrChart::UNITS, UnitsSize - 4);
  dataStream.Write16(uint16_t(Units));
  // A chart made for xlsx files has no records of this format: the sheet
  // goes without it, and the caller hears of it once (not when measuring).
  if (Chart->XlsxChart && Chart->ChartRecords.Count() == 0 && TDedoDivTrace::Get_HasListeners() &&
      dynamic_cast<const TCountingStream*>(&dataStream) == nullptr)
    TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(
        u"The chart of a chart sheet made for xlsx files cannot be written to an .xls file; the sheet is saved "
        u"without it.",
        UString(), UString()));
  Chart->SaveToStream(dataStream, saveData);
  SeriesData->SaveToStream(dataStream, saveData);
  if (!Embedded) {
    for (const auto& window : Windows->Window)
      if (window) window->SaveToStream(dataStream, saveData, false);
    CustomViews->SaveToStream(dataStream, saveData, range);
  }
  SaveChartIfPresent(CodeNameRecord.get(), dataStream, saveData);
  CrtMlFrt.SaveToStream(dataStream, saveData, 0);
  Feat.SaveToStream(dataStream, saveData, 0);
  Feat11.SaveToStream(dataStream, saveData, 0);
  FutureRecords.SaveToStream(dataStream, saveData, 0);
  sEOF->SaveToStream(dataStream, saveData, 0);
}

int64_t TZozChart::TotalChartSize(TSaveData& saveData, const TXlsCellRange& range) {
  return MeasureSection(saveData, [&](IDataStream& stream) { Save(stream, saveData, range); });
}

void TZozChart::DoExtraCopy(TSheet& dest, TSheetInfo& sheetInfo, bool) const {
  auto* chart = dynamic_cast<TZozChart*>(&dest);
  if (!chart) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  chart->ClrtClient = TBaseRecord::Clone(ClrtClient.get(), &sheetInfo);
  chart->Palette = TBaseRecord::Clone(Palette.get(), &sheetInfo);
  chart->FrtInfo = TBaseRecord::Clone(FrtInfo.get(), &sheetInfo);
  chart->ViewLink = TBaseRecord::Clone(ViewLink.get(), &sheetInfo);
  chart->PivotChartBits = TBaseRecord::Clone(PivotChartBits.get(), &sheetInfo);
  chart->SBaseRef = TBaseRecord::Clone(SBaseRef.get(), &sheetInfo);
  chart->SeriesData = SeriesData->Clone(&sheetInfo);
  chart->CrtMlFrt.Clear();
  chart->CrtMlFrt.CopyFrom(&CrtMlFrt, &sheetInfo);
  chart->Embedded = Embedded;
  TDrawing* drawing = chart->Notes ? chart->Notes->Drawing.get() : nullptr;
  chart->Chart = Chart->Clone(&sheetInfo, drawing ? drawing->DwgCache() : nullptr);
}

}  // namespace dedodiv
