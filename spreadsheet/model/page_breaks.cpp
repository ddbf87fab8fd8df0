// Manual page breaks: the sorted lists, their shifting for inserted and
// deleted rows or columns, and the BIFF8 records.

#include "spreadsheet/model/page_breaks.h"

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"

namespace dedodiv {

namespace {
void PutWord(uint8_t* out, int32_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
}
}  // namespace

int32_t TPageBreak::CompareTo(const TPageBreak& other) const {
  int32_t a = GetSearchId(), b = other.GetSearchId();
  return a < b ? -1 : (a > b ? 1 : 0);
}

THPageBreak::THPageBreak(int32_t row, int32_t col1, int32_t col2, bool goesAfter)
    : Row(row), Col1(col1), Col2(col2) {
  GoesAfter = goesAfter;
}

void THPageBreak::Biff8Data(uint8_t* out) const {
  Biff8Utils::CheckRow(Row);
  Biff8Utils::CheckCol(Col1);
  PutWord(out, Row);
  PutWord(out + 2, Col1);
  PutWord(out + 4, std::min(Col2, 255));
}

std::unique_ptr<TPageBreak> THPageBreak::Clone() const {
  return std::make_unique<THPageBreak>(Row, Col1, Col2, GoesAfter);
}

TVPageBreak::TVPageBreak(int32_t col, int32_t row1, int32_t row2, bool goesAfter)
    : Col(col), Row1(row1), Row2(row2) {
  GoesAfter = goesAfter;
}

void TVPageBreak::Biff8Data(uint8_t* out) const {
  // The column field has 16 bits: a break right of the 256 columns (other
  // writers keep those of their wider sheets) goes back as it stands.
  if (Col < 0 || Col > 0xFFFF)
    XlsMessages::ThrowException(TXlsErr::ErrTooManyColumns, {int64_t(Col) + 1, int64_t(0x10000)});
  Biff8Utils::CheckRow(Row1);
  PutWord(out, Col);
  PutWord(out + 2, Row1);
  PutWord(out + 4, Biff8Utils::CheckAndContractBiff8Row(Row2));
}

std::unique_ptr<TPageBreak> TVPageBreak::Clone() const {
  return std::make_unique<TVPageBreak>(Col, Row1, Row2, GoesAfter);
}

const TPageBreak* TPageBreakList::GetItem(int32_t index) const {
  if (index < 0 || index >= RealCount()) throw ERangeError(u"Range check error");
  return FList[static_cast<size_t>(index)].get();
}

void TPageBreakList::AddBreak(int32_t id, int32_t min, int32_t max, bool goesAfter) {
  FList.push_back(NewBreak(id, min, max, goesAfter));
}

void TPageBreakList::AddBreak(int32_t id, bool goesAfter) {
  int32_t index = 0;
  if (Find(id, index)) return;
  FList.insert(FList.begin() + index, NewBreak(id, 0, FullMax(), goesAfter));
}

void TPageBreakList::DeleteBreak(int32_t id) {
  int32_t index = 0;
  if (Find(id, index)) FList.erase(FList.begin() + index);
}

bool TPageBreakList::HasPageBreak(int32_t id) {
  int32_t index = 0;
  return Find(id, index);
}

void TPageBreakList::Sort() {
  std::stable_sort(FList.begin(), FList.end(),
                   [](const auto& a, const auto& b) { return a->GetSearchId() < b->GetSearchId(); });
  FSorted = true;
}

bool TPageBreakList::Find(int32_t id, int32_t& index) {
  if (!FSorted) Sort();
  int32_t lo = 0, hi = RealCount() - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    int32_t v = FList[static_cast<size_t>(mid)]->GetSearchId();
    if (v < id)
      lo = mid + 1;
    else if (v > id)
      hi = mid - 1;
    else {
      index = mid;
      return true;
    }
  }
  index = lo;
  return false;
}

void TPageBreakList::CopyFrom(const TPageBreakList* other) {
  if (!other) return;
  if (other == this) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  FList.reserve(FList.size() + other->FList.size());
  for (const auto& b : other->FList) FList.push_back(b->Clone());
  FRecordRead = FRecordRead || other->FRecordRead;
}

void TPageBreakList::AddRecord(const TxBaseRecord& record) {
  const int32_t count = record.DataSize() >= 2 ? record.GetWord(0) : -1;
  if (count < 0 || 2 + 6 * static_cast<int64_t>(count) > record.DataSize())
    XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  FRecordRead = true;
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<TPageBreak> b = LoadedBreak(record.Data, i);
    int32_t index = 0;
    if (!Find(b->GetSearchId(), index)) FList.insert(FList.begin() + index, std::move(b));
  }
}

int32_t TPageBreakList::ShiftStart(int32_t id) {
  int32_t p = 0;
  Find(id, p);
  // Breaks at the same position: those that stay with the line before are skipped.
  while (p < RealCount() && FList[static_cast<size_t>(p)]->GetSearchId() == id &&
         FList[static_cast<size_t>(p)]->GoesAfter)
    ++p;
  return p;
}

void TPageBreakList::InsertLines(int32_t id, int32_t count) {
  const int32_t start = ShiftStart(id);
  for (int32_t i = start; i < RealCount(); ++i) {
    TPageBreak& b = *FList[static_cast<size_t>(i)];
    // A break read beyond the sheet's last line marks no page of it: it stays.
    if (b.GetSearchId() > MaxPosition()) continue;
    int64_t moved = static_cast<int64_t>(b.GetSearchId()) + count;
    if (moved < 0 || moved > MaxPosition())
      XlsMessages::ThrowException(PositionError(), {moved + 1, MaxPosition() + 1});
    b.SetSearchId(static_cast<int32_t>(moved));
  }
}

void TPageBreakList::DeleteLines(int32_t id, int32_t count) {
  const int32_t start = ShiftStart(id);
  for (int32_t i = RealCount() - 1; i >= start; --i) {
    TPageBreak& b = *FList[static_cast<size_t>(i)];
    if (b.GetSearchId() > MaxPosition()) continue;
    if (b.GetSearchId() < static_cast<int64_t>(id) + count)
      FList.erase(FList.begin() + i);
    else
      b.SetSearchId(b.GetSearchId() - count);
  }
}

void TPageBreakList::ReportTooMany(TSaveData& saveData) const {
  if (saveData.Get_ThrowExceptionOnTooManyPageBreaks())
    XlsMessages::ThrowException(TXlsErr::ErrTooManyPageBreaks);
  if (TDedoDivTrace::Get_Enabled())
    TDedoDivTrace::Write(std::make_unique<TXlsTooManyPageBreaksError>(
        XlsMessages::GetString(TXlsErr::ErrTooManyPageBreaks), UString()));
}

void TPageBreakList::SaveToStreamExt(IDataStream& dataStream, int32_t first, int32_t count, bool evenEmpty) {
  if (count < 0 || (count == 0 && !evenEmpty)) return;
  if (!FSorted) Sort();
  // Every entry is built before the header goes out, so a break outside the
  // format's limits stops the save with nothing of this record written.
  TBytes data(static_cast<size_t>(2 + 6 * count));
  data[0] = static_cast<uint8_t>(count);
  data[1] = static_cast<uint8_t>(count >> 8);
  for (int32_t i = 0; i < count; ++i) FList[static_cast<size_t>(first + i)]->Biff8Data(&data[2 + 6 * size_t(i)]);
  dataStream.WriteHeader(static_cast<uint16_t>(RecordId), static_cast<uint16_t>(data.size()));
  dataStream.Write(data.data(), data.size());
}

void TPageBreakList::CalcIncludedRangeRecords(const TXlsCellRange& range, int32_t& first, int32_t& count) {
  if (!FSorted) Sort();
  const int32_t n = VirtualCount();
  int32_t lo = -1, hi = -1;
  for (int32_t i = 0; i < n; ++i) {
    int32_t v = FList[static_cast<size_t>(i)]->GetSearchId();
    if (lo < 0 && v >= RangeFirst(range)) lo = i;
    if (v <= RangeLast(range)) hi = i;
  }
  if (lo < 0 || hi < lo) {
    first = 0;
    count = 0;
    return;
  }
  first = lo;
  count = hi - lo + 1;
}

void TPageBreakList::SaveToStream(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range) {
  if (range.IsNull()) {
    if (RealCount() > MaxPageBreaks) ReportTooMany(saveData);
    SaveToStreamExt(dataStream, 0, VirtualCount(), FRecordRead);
    return;
  }
  int32_t first = 0, count = 0;
  CalcIncludedRangeRecords(range, first, count);
  if (count > MaxPageBreaks) {
    ReportTooMany(saveData);
    count = MaxPageBreaks;
  }
  SaveToStreamExt(dataStream, first, count, false);
}

int32_t TPageBreakList::TotalSize(const TXlsCellRange& range) {
  if (range.IsNull()) return TotalSizeExt(VirtualCount(), FRecordRead);
  int32_t first = 0, count = 0;
  CalcIncludedRangeRecords(range, first, count);
  return TotalSizeExt(std::min(count, MaxPageBreaks), false);
}

std::unique_ptr<TPageBreak> THPageBreakList::NewBreak(int32_t id, int32_t min, int32_t max, bool goesAfter) const {
  return std::make_unique<THPageBreak>(id, min, max, goesAfter);
}

std::unique_ptr<TPageBreak> THPageBreakList::LoadedBreak(const TBytes& data, int32_t i) const {
  const int32_t p = 2 + 6 * i;
  return std::make_unique<THPageBreak>(byte_fields::GetWord(data, p), byte_fields::GetWord(data, p + 2),
                                       Biff8Utils::ExpandBiff8Col(byte_fields::GetWord(data, p + 4)), false);
}

int32_t THPageBreakList::FullMax() const { return TZozConsts::Max_Columns(); }
int32_t THPageBreakList::MaxPosition() const { return TZozConsts::Max_Rows(); }

std::unique_ptr<TPageBreak> TVPageBreakList::NewBreak(int32_t id, int32_t min, int32_t max, bool goesAfter) const {
  return std::make_unique<TVPageBreak>(id, min, max, goesAfter);
}

std::unique_ptr<TPageBreak> TVPageBreakList::LoadedBreak(const TBytes& data, int32_t i) const {
  const int32_t p = 2 + 6 * i;
  return std::make_unique<TVPageBreak>(byte_fields::GetWord(data, p), byte_fields::GetWord(data, p + 2),
                                       Biff8Utils::ExpandBiff8Row(byte_fields::GetWord(data, p + 4)), false);
}

int32_t TVPageBreakList::FullMax() const { return TZozConsts::Max_Rows(); }
int32_t TVPageBreakList::MaxPosition() const { return TZozConsts::Max_Columns(); }

}  // namespace dedodiv
