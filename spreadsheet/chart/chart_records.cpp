// The chart record tree: records own their children, so copies, saves and
// sizes walk the tree the way it was read; every level is bound to the
// chart's one cache of series and series links.

#include "spreadsheet/chart/chart_records.h"

#include <algorithm>
#include <cstring>

#include "spreadsheet/chart/chart_ai_record.h"
#include "spreadsheet/chart/chart_axis_records.h"
#include "spreadsheet/chart/chart_format_records.h"
#include "spreadsheet/chart/chart_group_records.h"
#include "spreadsheet/chart/chart_label_records.h"
#include "spreadsheet/chart/chart_layout_records.h"
#include "spreadsheet/chart/chart_text_records.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/recordbase/biff_string.h"

namespace dedodiv {

// --- Records ---

TChartBaseRecord::TChartBaseRecord(int32_t id) : TxBaseRecord(id, TBytes()) {}
TChartBaseRecord::TChartBaseRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain)
    : TxBaseRecord(id, std::move(data), chain) {}
TChartBaseRecord::TChartBaseRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {}
TChartBaseRecord::~TChartBaseRecord() = default;

void TChartBaseRecord::CreateChildren(std::unique_ptr<TChartRecordList> list) { FChildren = std::move(list); }

std::unique_ptr<TChartBaseRecord> TChartBaseRecord::MemberwiseClone() const {
  return std::make_unique<TChartBaseRecord>(Id);
}

std::unique_ptr<TChartBaseRecord> TChartBaseRecord::CopyTo(TBaseChartCache* cache, TSheetInfo* sheetInfo) const {
  std::unique_ptr<TChartBaseRecord> copy = MemberwiseClone();
  CopyRawInto(*copy);
  if (FChildren) {
    std::unique_ptr<TChartRecordList> children = FChildren->CreateNewInstance(cache);
    children->CopyFrom(FChildren.get(), sheetInfo);
    copy->FChildren = std::move(children);
  }
  return copy;
}

std::unique_ptr<TBaseRecord> TChartBaseRecord::DoCopyTo(TSheetInfo* sheetInfo) const {
  // Children need the cache of the chart they are copied into.
  if (FChildren) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  return CopyTo(nullptr, sheetInfo);
}

void TChartBaseRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) {
  TxBaseRecord::SaveToStream(dataStream, saveData, row);
  if (FChildren) FChildren->SaveToStream(dataStream, saveData, row);
}

int32_t TChartBaseRecord::TotalSize() const {
  return TxBaseRecord::TotalSize() + (FChildren ? FChildren->Get_TotalSize() : 0);
}

int32_t TChartBaseRecord::TotalSizeNoHeaders() const {
  return TxBaseRecord::TotalSizeNoHeaders() + (FChildren ? FChildren->Get_TotalSizeNoHeaders() : 0);
}

TUIColor TChartBaseRecord::ColorFromLong(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  return TUIColor::FromArgb(255, int32_t(v & 0xFF), int32_t((v >> 8) & 0xFF), int32_t((v >> 16) & 0xFF));
}

void TChartBaseRecord::CheckField(int32_t pos, int32_t size) const {
  if (pos < 0 || size < 0 || pos > DataSize() || size > DataSize() - pos)
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
}

uint8_t TChartBaseRecord::FieldByte(int32_t pos) const {
  CheckField(pos, 1);
  return Data[size_t(pos)];
}

uint16_t TChartBaseRecord::FieldWord(int32_t pos) const {
  CheckField(pos, 2);
  return GetWord(pos);
}

uint32_t TChartBaseRecord::FieldCardinal(int32_t pos) const {
  CheckField(pos, 4);
  return GetCardinal(pos);
}

double TChartBaseRecord::FieldDouble(int32_t pos) const {
  CheckField(pos, 8);
  uint64_t bits = 0;
  for (int32_t i = 7; i >= 0; --i) bits = (bits << 8) | Data[size_t(pos + i)];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::unique_ptr<TChartBaseRecord> TxChartBaseRecord::MemberwiseClone() const {
  return std::make_unique<TxChartBaseRecord>(Id, TBytes());
}

namespace {

int32_t ObjectKindOf(const TxBaseRecord& record) {
  if (record.DataSize() < 6) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  return record.GetWord(4);
}

}  // namespace

int32_t TStartBlockRecord::Get_ObjectKind() const { return ObjectKindOf(*this); }
std::unique_ptr<TChartBaseRecord> TStartBlockRecord::MemberwiseClone() const {
  return std::make_unique<TStartBlockRecord>(Id, TBytes());
}

int32_t TEndBlockRecord::Get_ObjectKind() const { return ObjectKindOf(*this); }
std::unique_ptr<TChartBaseRecord> TEndBlockRecord::MemberwiseClone() const {
  return std::make_unique<TEndBlockRecord>(Id, TBytes());
}

std::unique_ptr<TChartSeriesTextRecord> TChartSeriesTextRecord::CreateFromData(const UString& text) {
  if (text.size() >= 256) XlsMessages::ThrowException(TXlsErr::ErrInvalidStringRecord);
  TBytes data(4 + 2 * text.size(), 0);
  data[2] = uint8_t(text.size());
  data[3] = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    data[4 + 2 * i] = uint8_t(text[i]);
    data[5 + 2 * i] = uint8_t(text[i] >> 8);
  }
  return std::make_unique<TChartSeriesTextRecord>(XlrChart::SERIESTEXT, std::move(data));
}

UString TChartSeriesTextRecord::Get_Text() const {
  auto* record = const_cast<TxBaseRecord*>(static_cast<const TxBaseRecord*>(this));
  int32_t pos = 2;
  return TExcelString::Create(TStrLenLength::is8bits, record, pos, false).Data;
}

std::unique_ptr<TChartBaseRecord> TChartSeriesTextRecord::MemberwiseClone() const {
  return std::make_unique<TChartSeriesTextRecord>(Id, TBytes());
}

int32_t TChartSeriesRecord::ParentSeries() const {
  const auto* parent = FindRec<TChartSerParentRecord>();
  if (!parent || parent->DataSize() < 2) return -1;
  return int32_t(parent->GetWord(0)) - 1;
}

void TChartSeriesRecord::SetParentSeries(int32_t value) {
  auto* parent = FindRec<TChartSerParentRecord>();
  if (parent && parent->DataSize() >= 2) parent->Set_ParentSeries(value + 1);
}

void TChartSeriesRecord::RemoveRelated(TChartSeriesRecord* series) {
  FRelated.erase(std::remove(FRelated.begin(), FRelated.end(), series), FRelated.end());
}

std::unique_ptr<TChartBaseRecord> TChartSeriesRecord::MemberwiseClone() const {
  return std::make_unique<TChartSeriesRecord>(Id, TBytes());
}

// --- Caches ---

int32_t TChartAIRecordCache::Add(TChartAIRecord* record) {
  FList.push_back(record);
  return Get_Count() - 1;
}

void TChartAIRecordCache::Remove(TChartAIRecord* record) {
  auto it = std::find(FList.begin(), FList.end(), record);
  if (it != FList.end()) FList.erase(it);
}

TChartAIRecord* TChartAIRecordCache::Get_Item(int32_t index) const {
  if (index < 0 || index >= Get_Count()) throw ERangeError(u"Range check error");
  return FList[size_t(index)];
}

void TChartAIRecordCache::ClearBoundsToExternalSheets() {
  for (TChartAIRecord* ai : FList) ai->ClearBoundsToExternalSheets();
}

void TChartAIRecordCache::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  for (TChartAIRecord* ai : FList) ai->ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
}

void TChartAIRecordCache::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                             TSheetInfo& sheetInfo) {
  for (TChartAIRecord* ai : FList) ai->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
}

void TChartAIRecordCache::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                           TSheetInfo& sheetInfo) {
  for (TChartAIRecord* ai : FList) ai->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}

void TChartAIRecordCache::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  for (TChartAIRecord* ai : FList) ai->ArrangeRenameTable(oldName, newName);
}

void TChartAIRecordCache::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  for (TChartAIRecord* ai : FList) ai->ArrangeCopySheet(sheetInfo);
}

bool TChartAIRecordCache::HasExternRefs() const {
  return std::any_of(FList.begin(), FList.end(), [](const TChartAIRecord* ai) { return ai->HasExternRefs(); });
}

void TChartAIRecordCache::UpdateDeletedRanges(TDeletedRanges& deletedRanges) {
  for (TChartAIRecord* ai : FList) ai->UpdateDeletedRanges(deletedRanges);
}

int32_t TChartSeriesRecordCache::Add(TChartSeriesRecord* record) {
  FList.push_back(record);
  return Get_Count() - 1;
}

void TChartSeriesRecordCache::Remove(TChartSeriesRecord* record) {
  auto it = std::find(FList.begin(), FList.end(), record);
  if (it != FList.end()) FList.erase(it);
  // A pseudo-series leaves the series it was attached to.
  for (TChartSeriesRecord* series : FList) series->RemoveRelated(record);
}

TChartSeriesRecord* TChartSeriesRecordCache::Get_Item(int32_t index) const {
  if (index < 0 || index >= Get_Count()) throw ERangeError(u"Range check error");
  return FList[size_t(index)];
}

void TChartSeriesRecordCache::GroupPseudoSeries() {
  for (int32_t n = Get_Count() - 1; n >= 0; --n) {
    if (n >= Get_Count()) continue;
    const int32_t parent = FList[size_t(n)]->ParentSeries();
    if (parent < 0 || parent >= Get_Count() || parent == n) continue;
    FList[size_t(parent)]->AddRelated(FList[size_t(n)]);
    FList.erase(FList.begin() + n);
  }
}

// --- Lists ---

TChartRecordList::TChartRecordList() : FOwnedCache(std::make_unique<TChartCache>()), FCache(FOwnedCache.get()) {}

TChartRecordList::TChartRecordList(TBaseChartCache* cache) : FCache(dynamic_cast<TChartCache*>(cache)) {
  if (!FCache) XlsMessages::ThrowException(TXlsErr::ErrInternal);
}

TChartRecordList::~TChartRecordList() = default;

TChartBaseRecord* TChartRecordList::ChartAt(int32_t index) const {
  return dynamic_cast<TChartBaseRecord*>(Item(index));
}

int64_t TChartRecordList::TotalTreeSize() const {
  int64_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += Item(i)->TotalSize();
  return total;
}

std::unique_ptr<TBaseRecord> TChartRecordList::CloneRecord(const TBaseRecord* record, TSheetInfo* sheetInfo) const {
  if (const auto* chart = dynamic_cast<const TChartBaseRecord*>(record)) return chart->CopyTo(FCache, sheetInfo);
  return TBaseRecord::Clone(record, sheetInfo);
}

void TChartRecordList::OnAdd(TBaseRecord* record, int32_t) {
  if (auto* ai = dynamic_cast<TChartAIRecord*>(record))
    FCache->AI->Add(ai);
  else if (auto* series = dynamic_cast<TChartSeriesRecord*>(record))
    FCache->Series->Add(series);
}

void TChartRecordList::Unregister(TBaseRecord* record) {
  // Iterative, so that a deep tree cannot exhaust the stack.
  std::vector<TBaseRecord*> pending{record};
  while (!pending.empty()) {
    TBaseRecord* rec = pending.back();
    pending.pop_back();
    if (auto* ai = dynamic_cast<TChartAIRecord*>(rec)) {
      FCache->AI->Remove(ai);
      continue;
    }
    if (auto* series = dynamic_cast<TChartSeriesRecord*>(rec)) FCache->Series->Remove(series);
    auto* chart = dynamic_cast<TChartBaseRecord*>(rec);
    if (chart && chart->FChildren)
      for (int32_t i = chart->FChildren->Count() - 1; i >= 0; --i) pending.push_back(chart->FChildren->Item(i));
  }
}

// --- Creating records by id ---

namespace {

template <class T>
std::unique_ptr<TBaseRecord> Make(int32_t id, TBytes& data, std::unique_ptr<TContinueRecord>& chain) {
  return std::make_unique<T>(id, std::move(data), chain);
}

// The record classes with fields of their own; none for any other id.
std::unique_ptr<TBaseRecord> CreateTypedChartRecord(int32_t id, TBytes& data, std::unique_ptr<TContinueRecord>& chain) {
  switch (id) {
    case XlrChart::CHART: return Make<TChartChartRecord>(id, data, chain);
    case XlrChart::TEXT: return Make<TChartTextRecord>(id, data, chain);
    case XlrChart::FBI: return Make<TChartFBIRecord>(id, data, chain);
    case XlrChart::LINEFORMAT: return Make<TChartLineFormatRecord>(id, data, chain);
    case XlrChart::AREAFORMAT: return Make<TChartAreaFormatRecord>(id, data, chain);
    case XlrChart::GELFRAME: return Make<TChartGelFrameRecord>(id, data, chain);
    case XlrChart::FRAME: return Make<TChartFrameRecord>(id, data, chain);
    case XlrChart::SHAPEPROPSSTREAM: return Make<TChartShapePropsStreamRecord>(id, data, chain);
    case XlrChart::MARKERFORMAT: return Make<TChartMarkerFormatRecord>(id, data, chain);
    case XlrChart::PIEFORMAT: return Make<TChartPieFormatRecord>(id, data, chain);
    case XlrChart::SERFMT: return Make<TChartSerFmtRecord>(id, data, chain);
    case XlrChart::DATAFORMAT: return Make<TChartDataFormatRecord>(id, data, chain);
    case XlrChart::SERAUXERRBAR: return Make<TChartSerAuxErrBarRecord>(id, data, chain);
    case XlrChart::POS: return Make<TChartPosRecord>(id, data, chain);
    case XlrChart::FONTX: return Make<TChartFontXRecord>(id, data, chain);
    case XlrChart::OBJECTLINK: return Make<TChartObjectLinkRecord>(id, data, chain);
    case XlrChart::DATALABEXTCONTENTS: return Make<TChartDataLabExtContentsRecord>(id, data, chain);
    case XlrChart::ALRUNS: return Make<TChartALRunsRecord>(id, data, chain);
    case XlrChart::LEGENDXN: return Make<TChartLegendXnRecord>(id, data, chain);
    case XlrChart::PLOTAREA: return Make<TChartPlotAreaRecord>(id, data, chain);
    case XlrChart::DEFAULTTEXT: return Make<TChartDefaultTextRecord>(id, data, chain);
    case XlrChart::ATTACHEDLABEL: return Make<TChartAttachedLabelRecord>(id, data, chain);
    case XlrChart::PLOTGROWTH: return Make<TChartPlotGrowthRecord>(id, data, chain);
    case XlrChart::AXISPARENT: return Make<TChartAxisParentRecord>(id, data, chain);
    case XlrChart::AXIS: return Make<TChartAxisRecord>(id, data, chain);
    case XlrChart::AXCEXT: return Make<TChartAxcExtRecord>(id, data, chain);
    case XlrChart::VALUERANGE: return Make<TChartValueRangeRecord>(id, data, chain);
    case XlrChart::TICK: return Make<TChartTickRecord>(id, data, chain);
    case XlrChart::CATSERRANGE: return Make<TChartCatSerRangeRecord>(id, data, chain);
    case XlrChart::AXISLINEFORMAT: return Make<TChartAxisLineFormatRecord>(id, data, chain);
    case XlrChart::IFMT: return Make<TChartIFmtRecord>(id, data, chain);
    case XlrChart::CHARTLINE: return Make<TChartChartLineRecord>(id, data, chain);
    case XlrChart::DROPBAR: return Make<TChartDropBarRecord>(id, data, chain);
    case XlrChart::CHARTFORMAT: return Make<TChartChartFormatRecord>(id, data, chain);
    case XlrChart::AREA: return Make<TChartAreaRecord>(id, data, chain);
    case XlrChart::BAR: return Make<TChartBarRecord>(id, data, chain);
    case XlrChart::LINE: return Make<TChartLineRecord>(id, data, chain);
    case XlrChart::PIE: return Make<TChartPieRecord>(id, data, chain);
    case XlrChart::RADAR: return Make<TChartRadarRecord>(id, data, chain);
    case XlrChart::SCATTER: return Make<TChartScatterRecord>(id, data, chain);
    case XlrChart::SURF: return Make<TChartSurfaceRecord>(id, data, chain);
    case XlrChart::CHART3D: return Make<TChart3DRecord>(id, data, chain);
    case XlrChart::LEGEND: return Make<TChartLegendRecord>(id, data, chain);
    case XlrChart::SHTPROPS: return Make<TChartShtPropsRecord>(id, data, chain);
    default: return nullptr;
  }
}

}  // namespace

std::unique_ptr<TBaseRecord> CreateChartRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain,
                                               const TNameRecordList* names, TFunctionCache* functionCache) {
  switch (id) {
    case XlrChart::AI: {
      // The formula comes from the record's own data; a chain behind it is dropped.
      chain.reset();
      return TChartAIRecord::CreateFromBiff8(names, id, data, functionCache);
    }
    case XlrChart::BEGIN: return std::make_unique<TBeginRecord>(id, std::move(data), chain);
    case XlrChart::END: return std::make_unique<TEndRecord>(id, std::move(data), chain);
    case XlrChart::STARTBLOCK: return std::make_unique<TStartBlockRecord>(id, std::move(data), chain);
    case XlrChart::ENDBLOCK: return std::make_unique<TEndBlockRecord>(id, std::move(data), chain);
    case XlrChart::SERIES: return std::make_unique<TChartSeriesRecord>(id, std::move(data), chain);
    case XlrChart::SERIESTEXT: return std::make_unique<TChartSeriesTextRecord>(id, std::move(data), chain);
    case XlrChart::SERPARENT: return std::make_unique<TChartSerParentRecord>(id, std::move(data), chain);
    // CRTMLFRT is a plain record although it stands among chart records.
    case XlrChart::CRTMLFRT: return std::make_unique<TCrtMlFrtRecord>(id, std::move(data), chain);
    case XlrChart::CRTLAYOUT12: return std::make_unique<TCrtLayout12Record>(id, std::move(data), chain);
    case XlrChart::CRTLAYOUT12A: return std::make_unique<TCrtLayout12ARecord>(id, std::move(data), chain);
    default: break;
  }
  if (std::unique_ptr<TBaseRecord> typed = CreateTypedChartRecord(id, data, chain)) return typed;
  switch (id) {
    default: break;
  }
  if (id > 0x1000 || id == 0x086B || id == 0x08A4)
    return std::make_unique<TxChartBaseRecord>(id, std::move(data), chain);
  return std::make_unique<TxBaseRecord>(id, std::move(data), chain);
}

}  // namespace dedodiv
