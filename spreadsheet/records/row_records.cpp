// Row records and row lists.

#include "spreadsheet/records/row_records.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {

// --- TRowRecord ---

// A sheet holds one for each row it describes: the exact height lies in
// space the other fields leave free.
static_assert(sizeof(void*) != 8 || sizeof(TRowRecord) <= 56);

TRowRecord::TRowRecord(const TBytes& data, const TBiff8XFMap* xfMap) {
  Reserved = byte_fields::GetWord(data, 10);
  OptionFlags1 = byte_fields::GetByte(data, 12);
  const uint16_t height = byte_fields::GetWord(data, 6);
  FHeight = uint16_t(std::min<int32_t>(height == 0x8000 && IsAutoHeight() ? 285 : height & 0x3FFF, MaxRowHeight));
  const uint16_t xfWord = byte_fields::GetWord(data, 14);
  SetBoolFlag(TRowRecordBoolFlags::ThickTopMask, (xfWord & 0x1000) != 0);
  SetBoolFlag(TRowRecordBoolFlags::ThickBottomMask, (xfWord & 0x2000) != 0);
  SetBoolFlag(TRowRecordBoolFlags::PhoneticMask, (xfWord & 0x4000) != 0);
  if (!xfMap)
    FXF = xfWord & 0x0FFF;
  else
    FXF = IsFormatted() ? xfMap->GetCellXF2007(xfWord & 0x0FFF) : 0;
}

TRowRecord::TRowRecord(int32_t xf, bool formatted, int32_t height, bool customHeight, bool collapsed, bool hidden,
                       int32_t outlineLevel, bool phonetic, bool thickTop, bool thickBottom) {
  FXF = formatted && xf >= 0 && xf <= XlsConsts::Get_MaxXFDefs() ? xf : 0;
  Set_Height(height);
  OptionFlags1 = uint8_t((collapsed ? 0x10 : 0) | (hidden ? 0x20 : 0) | (customHeight ? 0x40 : 0) |
                         (formatted ? 0x80 : 0) | (outlineLevel & 0x07));
  SetBoolFlag(TRowRecordBoolFlags::PhoneticMask, phonetic);
  SetBoolFlag(TRowRecordBoolFlags::ThickTopMask, thickTop);
  SetBoolFlag(TRowRecordBoolFlags::ThickBottomMask, thickBottom);
}

TRowRecord::TRowRecord(int32_t height, bool autoHeight) {
  Set_Height(height);
  OptionFlags1 = autoHeight ? 0 : 0x40;
}

void TRowRecord::Set_Height(int32_t height) {
  FHeight = uint16_t(std::clamp(height, 0, MaxRowHeight));
  FExactHeight = 0;
}

namespace {

// Millionths of a point in a twip (a twentieth of a point).
constexpr int64_t MicroPointsPerTwip = 50000;

}  // namespace

void TRowRecord::SetExactHeight(double points) {
  FExactHeight = 0;
  if (!(points >= 0 && points * 20 <= MaxRowHeight)) return;
  const int64_t micro = std::llround(points * 1e6);
  // Kept only where it is finer than the twips and truncates to them.
  if (micro / MicroPointsPerTwip != FHeight || micro % MicroPointsPerTwip == 0) return;
  FExactHeight = uint32_t(micro);
}

double TRowRecord::HeightInPoints() const {
  return FExactHeight != 0 ? double(FExactHeight) / 1e6 : std::min<int32_t>(FHeight, MaxRowHeight) / 20.0;
}

void TRowRecord::Collapse(int32_t level, TCollapseChildrenMode childrenMode, bool flag) {
  const int32_t l = GetRowOutlineLevel();
  if (l == 0) return;
  if (l >= level) {
    Hide(true);
    if (flag && childrenMode == TCollapseChildrenMode::Collapsed) OptionFlags1 |= 0x10;
    if (flag && childrenMode == TCollapseChildrenMode::Expanded) OptionFlags1 &= uint8_t(~0x10);
  } else if (flag && level == l + 1) {
    Hide(false);
    OptionFlags1 |= 0x10;
  } else {
    Hide(false);
    OptionFlags1 &= uint8_t(~0x10);
  }
}

bool TRowRecord::IsModified(int32_t defaultHeight, bool defaultHidden) const {
  return (OptionFlags1 & ~0x20) != 0 || IsHidden() != defaultHidden || FHeight != defaultHeight ||
         FExactHeight != 0;
}

int32_t TRowRecord::XFPlusFlags(int32_t xf) const {
  return xf | (ThickTop() ? 0x1000 : 0) | (ThickBottom() ? 0x2000 : 0) | (Phonetic() ? 0x4000 : 0);
}

void TRowRecord::SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t left, int32_t right,
                                   int32_t row, int32_t rMinCol, int32_t rMaxCol) const {
  const int32_t lastPlus1 = std::min(rMaxCol, right + 1);
  const int32_t first = std::min(std::max(rMinCol, left), lastPlus1);
  SaveToStream(dataStream, saveData, row, first, lastPlus1);
}

void TRowRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row, int32_t firstCol,
                              int32_t lastColPlus1) const {
  Biff8Utils::CheckRow(row);
  const int32_t xf = IsFormatted() ? saveData.GetBiff8FromCellXF(FXF) : 15;
  Biff8Utils::CheckXF(xf);
  dataStream.WriteHeader(RecordId, 16);
  dataStream.Write16(uint16_t(row));
  dataStream.Write16(uint16_t(firstCol));
  dataStream.Write16(uint16_t(lastColPlus1));
  dataStream.Write16(uint16_t(std::min<int32_t>(FHeight, MaxRowHeight)));
  dataStream.Write16(0);
  dataStream.Write16(Reserved);
  dataStream.Write16(uint16_t(GetOptions()));
  dataStream.Write16(uint16_t(XFPlusFlags(xf)));
}

void TRowRecord::SaveToStream(IDataStream&, TSaveData&, int32_t) { TZozMessages::ThrowException(TZozErr::ErrInternal); }

void TRowRecord::SaveToPxl(TPxlStream& pxlStream, int32_t row, TPxlSaveData& saveData) const {
  if (row > 16383) {
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::PxlDataDropped,
          StringFormatInvariant(u"Row {0} is outside what a Pocket Excel file holds and was not saved.",
                                {int64_t(row) + 1})));
    return;
  }
  pxlStream.WriteByte(8);
  pxlStream.Write16(uint16_t(row));
  pxlStream.Write16(uint16_t(std::min<int32_t>(FHeight, MaxRowHeight)));
  pxlStream.Write16(IsFormatted() && IsHidden() ? 1 : 0);
  pxlStream.Write16(uint16_t(saveData.GetBiff8FromCellXF(Get_XF())));
}

void TRowRecord::CopyPlainFields(const TRowRecord& other) {
  OptionFlags1 = other.OptionFlags1;
  FXF = other.FXF;
  BoolFlags = other.BoolFlags;
  FHeight = other.FHeight;
  Reserved = other.Reserved;
  FExactHeight = other.FExactHeight;
  AutofitAdjustment = other.AutofitAdjustment;
  AutofitAdjustmentFixed = other.AutofitAdjustmentFixed;
  MinHeight = other.MinHeight;
  MaxHeight = other.MaxHeight;
  KeepTogether = other.KeepTogether;
}

TRowRecord::TRowRecord(TRowRecord&& other) noexcept : TBaseRowColRecord() {
  CopyPlainFields(other);
  FutureStorage = std::move(other.FutureStorage);
}

std::unique_ptr<TBaseRecord> TRowRecord::DoCopyTo(TSheetInfo*) const {
  std::unique_ptr<TRowRecord> copy(new TRowRecord());
  copy->CopyPlainFields(*this);
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

// --- TRowRecordSlot ---

TRowRecordSlot& TRowRecordSlot::operator=(TRowRecord&& record) {
  if (&record == FRecord) return *this;
  reset();
  FRecord = new (FStorage) TRowRecord(std::move(record));
  return *this;
}

TRowRecordSlot& TRowRecordSlot::operator=(std::unique_ptr<TRowRecord> record) {
  if (!record) {
    reset();
    return *this;
  }
  return *this = std::move(*record);
}

TRowRecordSlot& TRowRecordSlot::operator=(TRowRecordSlot&& other) noexcept {
  if (&other == this) return *this;
  if (!other.FRecord) {
    reset();
    return *this;
  }
  *this = std::move(*other.FRecord);
  other.reset();
  return *this;
}

void TRowRecordSlot::reset() {
  if (!FRecord) return;
  FRecord->~TRowRecord();
  FRecord = nullptr;
}

// --- TBaseRowColRecordList ---

TBaseRowColRecordList::~TBaseRowColRecordList() {
  for (const TCell& c : FList) c.FreeRec();
}

const TCell& TBaseRowColRecordList::Item(int32_t index) const {
  if (index < 0 || index >= Count()) throw ERangeError(u"Range check error");
  return FList[size_t(index)];
}

void TBaseRowColRecordList::SetItem(int32_t index, const TCell& cell) {
  if (index < 0 || index >= Count()) throw ERangeError(u"Range check error");
  FList[size_t(index)] = cell;
}

bool TBaseRowColRecordList::Find(int32_t col, int32_t& index) const {
  int32_t lo = 0, hi = Count() - 1;
  int64_t i = col;
  for (;;) {
    if (i > hi) i = hi;
    if (i < lo) i = lo;
    if (hi < lo) {
      index = lo;
      return false;
    }
    const int32_t c = FList[size_t(i)].Get_Col();
    if (c == col) {
      index = int32_t(i);
      return true;
    }
    if (col < c)
      hi = int32_t(i) - 1;
    else
      lo = int32_t(i) + 1;
    i += int64_t(col) - c;
  }
}

void TBaseRowColRecordList::Add(const TCell& cell) {
  int32_t index;
  if (Find(cell.Get_Col(), index))
    Replace(index, cell);
  else
    Insert(index, cell);
}

void TBaseRowColRecordList::Insert(int32_t index, const TCell& cell) {
  if (index < 0 || index > Count()) throw ERangeError(u"Range check error");
  // A full row grows by an eighth (at least one cell), not twice over: rows
  // are made with the size of the row above, and a column written into a
  // loaded sheet would otherwise double every row.
  if (FList.size() == FList.capacity()) FList.reserve(FList.size() + std::max<size_t>(1, FList.size() / 8));
  FList.insert(size_t(index), cell);
  OnAdd(cell, index);
}

void TBaseRowColRecordList::Replace(int32_t index, const TCell& cell) {
  const TCell old = Item(index);
  OnDelete(old, index);
  old.FreeRec();
  FList[size_t(index)] = cell;
  OnAdd(cell, index);
}

void TBaseRowColRecordList::RemoveAt(int32_t index) {
  const TCell old = Item(index);
  OnDelete(old, index);
  old.FreeRec();
  FList.erase(size_t(index));
}

void TBaseRowColRecordList::DeleteAndNotDestroy(int32_t index) {
  OnDelete(Item(index), index);
  FList.erase(size_t(index));
}

void TBaseRowColRecordList::Clear() {
  for (int32_t i = Count() - 1; i >= 0; --i) OnDelete(FList[size_t(i)], i);
  for (const TCell& c : FList) c.FreeRec();
  FList.clear();
}

void TBaseRowColRecordList::CopyFrom(const TBaseRowColRecordList* source, TSheetInfo* sheetInfo) {
  if (!source) return;
  if (source == this) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  FList.reserve(FList.size() + source->FList.size());
  for (const TCell& c : source->FList) {
    FList.push_back(c.Clone(sheetInfo));
    OnAdd(FList.back(), Count() - 1);
  }
}

int32_t TBaseRowColRecordList::ShiftOf(int32_t row, const TXlsCellRange& range, int32_t count,
                                       const TSheetInfo* sheetInfo) const {
  if (!sheetInfo || sheetInfo->InsSheet < 0 || sheetInfo->InsSheet != sheetInfo->SourceFormulaSheet) return 0;
  if (row < range.Top || row > range.Bottom || count == 0) return 0;
  return count * (range.Right - range.Left + 1);
}

void TBaseRowColRecordList::CheckInsertRangeCols(int32_t row, const TXlsCellRange& range, int32_t count,
                                                 const TSheetInfo* sheetInfo) const {
  const int32_t shift = ShiftOf(row, range, count, sheetInfo);
  if (shift == 0) return;
  const int32_t limit = TZozConsts::Max_Columns();
  for (int32_t i = Count() - 1; i >= 0 && FList[size_t(i)].Get_Col() >= range.Left; --i) {
    int32_t col = FList[size_t(i)].Get_Col();
    BitOpsXls::IncWord(col, shift, limit, TXlsErr::ErrTooManyColumns);
  }
}

void TBaseRowColRecordList::ArrangeInsertRangeCols(int32_t row, const TXlsCellRange& range, int32_t count,
                                                   const TSheetInfo* sheetInfo) {
  CheckInsertRangeCols(row, range, count, sheetInfo);
  const int32_t shift = ShiftOf(row, range, count, sheetInfo);
  if (shift == 0) return;
  for (int32_t i = Count() - 1; i >= 0 && FList[size_t(i)].Get_Col() >= range.Left; --i)
    FList[size_t(i)] = FList[size_t(i)].IncCol(shift);
}

int32_t TBaseRowColRecordList::WalkRange(IDataStream* dataStream, TSaveData* saveData, int32_t row,
                                         const TXlsCellRange& range) const {
  if (row < range.Top || row > range.Bottom) return 0;
  int32_t total = 0;
  int32_t i;
  Find(range.Left, i);
  for (; i < Count() && FList[size_t(i)].Get_Col() <= range.Right; ++i) {
    if (dataStream) FList[size_t(i)].SaveToStream(*dataStream, *saveData, row, Get_SaveXF());
    total += FList[size_t(i)].SavedSize(Get_SaveXF());
  }
  return total;
}

namespace {
TXlsCellRange WholeSheet() { return TXlsCellRange::Create(0, 0, TZozConsts::Max_Rows(), TZozConsts::Max_Columns()); }
}  // namespace

int32_t TBaseRowColRecordList::Get_TotalSize() const {
  int32_t total = 0;
  for (const TCell& c : FList) total += c.TotalSize();
  return total;
}

int32_t TBaseRowColRecordList::Get_TotalSizeNoHeaders() const {
  int32_t total = 0;
  for (const TCell& c : FList) total += c.TotalSizeNoHeaders();
  return total;
}

int32_t TBaseRowColRecordList::TotalRangeSize(int32_t row, const TXlsCellRange& range) const {
  return WalkRange(nullptr, nullptr, row, range);
}

void TBaseRowColRecordList::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) {
  SaveRangeToStream(dataStream, saveData, row, WholeSheet());
}

void TBaseRowColRecordList::SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row,
                                              const TXlsCellRange& range) {
  WalkRange(&dataStream, &saveData, row, range);
}

void TBaseRowColRecordList::SaveToPxl(TPxlStream& pxlStream, int32_t row, TPxlSaveData& saveData) const {
  for (const TCell& c : FList) c.SaveToPxl(pxlStream, row, saveData, true, Get_SaveXF());
}

// --- TCellRecordList ---

TCellRecordList::TCellRecordList(TFormulaCache* formulaCache, int32_t capacity) : FormulaCache(formulaCache) {
  if (capacity > 0) FList.reserve(size_t(capacity));
}

void TCellRecordList::OnAdd(const TCell& cell, int32_t) {
  if (!FormulaCache) return;
  if (TCellRecord* rec = cell.Get_AsCell(); rec && rec->IsFormula()) FormulaCache->Add(rec);
}

void TCellRecordList::OnDelete(const TCell& cell, int32_t) {
  if (!FormulaCache) return;
  if (TCellRecord* rec = cell.Get_AsCell(); rec && rec->IsFormula()) FormulaCache->Remove(rec);
}

int32_t TCellRecordList::WalkRange(IDataStream* dataStream, TSaveData* saveData, int32_t row,
                                   const TXlsCellRange& range) const {
  if (row < range.Top || row > range.Bottom) return 0;
  const bool join = Get_CanJoinRecords();
  int32_t total = 0;
  int32_t i;
  Find(range.Left, i);
  while (i < Count() && FList[size_t(i)].Get_Col() <= range.Right) {
    const TCell& first = FList[size_t(i)];
    int32_t last = i;
    if (join)
      while (last + 1 < Count() && FList[size_t(last)].CanJoinNext(FList[size_t(last) + 1], range.Right)) ++last;
    if (last == i) {
      if (dataStream) first.SaveToStream(*dataStream, *saveData, row, Get_SaveXF());
      total += first.SavedSize(Get_SaveXF());
      i = GoNext(i);
      continue;
    }
    int32_t size = first.TotalSizeFirst() + FList[size_t(last)].TotalSizeLast();
    for (int32_t k = i + 1; k < last; ++k) size += FList[size_t(k)].TotalSizeMid();
    if (dataStream) {
      first.SaveFirstMul(*dataStream, *saveData, row, size);
      for (int32_t k = i + 1; k < last; ++k) FList[size_t(k)].SaveMidMul(*dataStream, *saveData);
      FList[size_t(last)].SaveLastMul(*dataStream, *saveData);
    }
    total += size;
    i = last + 1;
  }
  return total;
}

int32_t TCellRecordList::Get_TotalSize() const { return TotalRangeSize(0, WholeSheet()); }

// --- TCellAndRowRecordList ---

std::unique_ptr<TCellAndRowRecordList> TCellAndRowRecordList::Create(TFormulaCache* formulaCache, int32_t capacity,
                                                                      TRowBlocks* blocks) {
  static_assert(sizeof(TCellAndRowRecordList) % alignof(TCell) == 0);
  const size_t room = size_t(std::max(capacity, 0));
  void* piece = blocks ? blocks->Take(sizeof(TCellAndRowRecordList) + room * sizeof(TCell)) : nullptr;
  if (!piece) return std::make_unique<TCellAndRowRecordList>(formulaCache, capacity);
  // Built without room of its own (nothing here throws), then lent the room behind it.
  auto* row = new (piece) TCellAndRowRecordList(formulaCache, 0);
  row->FInBlock = true;
  if (room > 0) row->FList.Lend(reinterpret_cast<TCell*>(row + 1), room);
  return std::unique_ptr<TCellAndRowRecordList>(row);
}

void TCellAndRowRecordList::operator delete(TCellAndRowRecordList* row, std::destroying_delete_t) {
  const bool inBlock = row->FInBlock;
  row->~TCellAndRowRecordList();
  if (inBlock)
    TRowBlocks::Release(row);
  else
    ::operator delete(row);
}

void TCellAndRowRecordList::CopyFrom(const TBaseRowColRecordList* source, TSheetInfo* sheetInfo) {
  TCellRecordList::CopyFrom(source, sheetInfo);
  const auto* s = dynamic_cast<const TCellAndRowRecordList*>(source);
  RowRecord.reset();
  if (s && s->RowRecord)
    RowRecord = std::unique_ptr<TRowRecord>(static_cast<TRowRecord*>(s->RowRecord->DoCopyTo(sheetInfo).release()));
}

void TCellAndRowRecordList::UpdateCopy(const TBaseRowColRecordList* source, TSheetInfo* sheetInfo,
                                       bool copyRowRecord) {
  const auto* s = dynamic_cast<const TCellAndRowRecordList*>(source);
  RowRecord.reset();
  if (copyRowRecord && s && s->RowRecord)
    RowRecord = std::unique_ptr<TRowRecord>(static_cast<TRowRecord*>(s->RowRecord->DoCopyTo(sheetInfo).release()));
}

void TCellAndRowRecordList::UpdateRow(TBaseRowColRecordList* source) {
  auto* s = dynamic_cast<TCellAndRowRecordList*>(source);
  if (s)
    RowRecord = std::move(s->RowRecord);
  else
    RowRecord = nullptr;
}

int32_t TCellAndRowRecordList::TotalRangeSize(int32_t row, const TXlsCellRange& range) const {
  return TCellRecordList::TotalRangeSize(row, range) + (RowRecord ? RowRecord->TotalSize() : 0);
}

}  // namespace dedodiv
