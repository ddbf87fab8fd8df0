// Cell rectangles of sheet parts: BIFF8 form, record chunking and the
// rectangle arithmetic of insert, delete, move, clear and copy.

#include "spreadsheet/sheetparts/range_list.h"

#include <algorithm>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/recordbase/data_stream.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {

TCellAddress MinCellBase0(std::span<const TXlsCellRange> ranges) {
  TCellAddress base;
  for (const TXlsCellRange& range : ranges)
    if (base.IsNull() || range.Left < base.Col() || range.Top < base.Row())
      base = TCellAddress::Create(range.Top, range.Left);
  return base;
}

namespace {
constexpr int32_t kBiff8LastRow = 0xFFFF;
constexpr int32_t kBiff8LastCol = 255;

void CheckLine(int64_t v, int64_t max, TXlsErr error) {
  if (v < 0 || v > max) XlsMessages::ThrowException(error, {v + 1, max + 1});
}

int32_t Clamp(int32_t v, int32_t max) { return v > max ? max : v; }

// v + d limited to max, then raised to min.
int32_t IncMaxMin(int32_t v, int64_t d, int32_t max, int32_t min) {
  int64_t r = int64_t(v) + d;
  if (r > max) r = max;
  if (r < min) r = min;
  return int32_t(r);
}

int64_t Times(int32_t n, int32_t lines) { return int64_t(n) * lines; }

// A trace entry for a range of the file the load changed or left out.
void TraceRangeRead(const UString& what) {
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(TDedoDivError::RecoveryInvalidCell, what));
}
}  // namespace

// ---- TExcelRange ----

void TExcelRange::LoadFromBiff8(const uint8_t* b, bool expand) {
  auto w = [b](int k) { return int32_t(b[k] | (b[k + 1] << 8)); };
  R1 = w(0);
  R2 = w(2);
  C1 = w(4);
  C2 = w(6);
  if (expand) {
    if (R1 < kBiff8LastRow) R2 = Biff8Utils::ExpandBiff8Row(R2);
    if (C1 < kBiff8LastCol) C2 = Biff8Utils::ExpandBiff8Col(C2);
  }
}

void TExcelRange::CheckBiff8(bool clamp) const {
  const int32_t r1 = clamp ? Clamp(R1, kBiff8LastRow) : R1, r2 = clamp ? Clamp(R2, kBiff8LastRow) : R2;
  const int32_t c1 = clamp ? Clamp(C1, kBiff8LastCol) : C1, c2 = clamp ? Clamp(C2, kBiff8LastCol) : C2;
  CheckLine(r1, kBiff8LastRow, TXlsErr::ErrTooManyRows);
  CheckLine(r2, kBiff8LastRow, TXlsErr::ErrTooManyRows);
  CheckLine(c1, kBiff8LastCol, TXlsErr::ErrTooManyColumns);
  CheckLine(c2, kBiff8LastCol, TXlsErr::ErrTooManyColumns);
}

void TExcelRange::CopyData(bool clamp, uint8_t* bytes) const {
  CheckBiff8(clamp);
  const int32_t v[4] = {clamp ? Clamp(R1, kBiff8LastRow) : R1, clamp ? Clamp(R2, kBiff8LastRow) : R2,
                        clamp ? Clamp(C1, kBiff8LastCol) : C1, clamp ? Clamp(C2, kBiff8LastCol) : C2};
  for (int k = 0; k < 4; ++k) {
    bytes[2 * k] = uint8_t(v[k]);
    bytes[2 * k + 1] = uint8_t(v[k] >> 8);
  }
}

TXlsCellRange TExcelRange::ToXlsCellRange(bool oneBased) const {
  const int32_t d = oneBased ? 1 : 0;
  return TXlsCellRange::Create(R1 + d, C1 + d, R2 + d, C2 + d);
}

std::unique_ptr<TExcelRange> TExcelRange::FromXlsCellRange(const TXlsCellRange& range, bool oneBased) {
  const int32_t d = oneBased ? 1 : 0;
  return std::make_unique<TExcelRange>(range.Top - d, range.Left - d, range.Bottom - d, range.Right - d);
}

// ---- TRangeValuesList ----

TRangeValuesList::TRangeValuesList(int32_t maxRangesPerRecord, bool allow1Cell, bool expandRanges,
                                   bool allowToMerge, bool canCopyPartial)
    : MaxRangesPerRecord(maxRangesPerRecord),
      Allow1Cell(allow1Cell),
      ExpandRanges(expandRanges),
      AllowToMerge(allowToMerge),
      CanCopyPartial(canCopyPartial) {}

TExcelRange& TRangeValuesList::Item(int32_t index) const {
  if (index < 0 || index >= Count()) throw EArgumentOutOfRangeException(u"Index out of bounds");
  return *FList[size_t(index)];
}

void TRangeValuesList::Delete(int32_t index) {
  Item(index);
  FList.erase(FList.begin() + index);
}

void TRangeValuesList::AddForced(std::unique_ptr<TExcelRange> range) { FList.push_back(std::move(range)); }

void TRangeValuesList::AddAndMerge(std::unique_ptr<TExcelRange> range) {
  if (AllowToMerge) {
    for (size_t i = FList.size(); i-- > 0;) {
      TExcelRange& p = *FList[i];
      if (p.C1 == range->C1 && p.C2 == range->C2) {
        if (p.R2 + 1 >= range->R1 && range->R2 + 1 >= p.R1) {
          p.R1 = std::min(p.R1, range->R1);
          p.R2 = std::max(p.R2, range->R2);
          return;
        }
      } else if (p.R1 == range->R1 && p.R2 == range->R2 && p.C2 + 1 >= range->C1 && range->C2 + 1 >= p.C1) {
        p.C1 = std::min(p.C1, range->C1);
        p.C2 = std::max(p.C2, range->C2);
        return;
      }
    }
  }
  AddForced(std::move(range));
}

std::vector<TXlsCellRange> TRangeValuesList::GetXlsCellRanges(bool oneBased) const {
  std::vector<TXlsCellRange> result;
  result.reserve(FList.size());
  for (const auto& r : FList) result.push_back(r->ToXlsCellRange(oneBased));
  return result;
}

void TRangeValuesList::CopyFrom(const TRangeValuesList* other) {
  if (other == this) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  if (other == nullptr) return;
  FList.reserve(FList.size() + other->FList.size());
  for (const auto& r : other->FList) AddForced(r->Clone());
}

void TRangeValuesList::LoadFromBiff8(const TxBaseRecord& record, int32_t pos) {
  // The chain is only read (no loader is given), never changed.
  TxBaseRecord* cur = const_cast<TxBaseRecord*>(&record);
  uint8_t countBytes[2];
  BitOpsXls::ReadMem(cur, pos, std::span<uint8_t>(countBytes, 2), 0, 2, nullptr);
  const int64_t count = countBytes[0] | (countBytes[1] << 8);
  if (count * TExcelRange::Length > BytesLeftInChain(cur, pos)) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  FList.reserve(FList.size() + size_t(count));
  for (int64_t i = 0; i < count; ++i) {
    uint8_t b[TExcelRange::Length];
    BitOpsXls::ReadMem(cur, pos, std::span<uint8_t>(b, sizeof b), 0, sizeof b, nullptr);
    auto r = std::make_unique<TExcelRange>();
    r->LoadFromBiff8(b, ExpandRanges);
    // Columns past the sheet's last one (a 16-bit field) would be no cell in
    // a copy: a range that starts there covers nothing and is left out, one
    // that ends there ends at the last column.
    if (r->C1 > kBiff8LastCol) {
      TraceRangeRead(u"A range that starts beyond the sheet's last column was left out.");
      continue;
    }
    if (r->C2 > kBiff8LastCol && r->C2 != TZozConsts::Max_Columns()) {
      TraceRangeRead(u"A range that ends beyond the sheet's last column ends at the last column.");
      r->C2 = ExpandRanges ? Biff8Utils::ExpandBiff8Col(kBiff8LastCol) : kBiff8LastCol;
    }
    AddForced(std::move(r));
  }
}

int32_t TRangeValuesList::RecordCountR(int32_t recordIndex, int32_t count) const {
  return int64_t(count) >= int64_t(MaxRangesPerRecord) * (recordIndex + 1) ? MaxRangesPerRecord
                                                                           : count - recordIndex * MaxRangesPerRecord;
}

int32_t TRangeValuesList::RepeatCountR(int32_t count) const {
  return count <= 0 ? 1 : (count - 1) / MaxRangesPerRecord + 1;
}

int32_t TRangeValuesList::RecordSizeR(int32_t recordIndex, int32_t count, int32_t fixedSize) const {
  return fixedSize + 2 + TExcelRange::Length * RecordCountR(recordIndex, count);
}

int32_t TRangeValuesList::TotalSizeR(int32_t count, int32_t fixedSize) const {
  return RepeatCountR(count) * (fixedSize + 6) + TExcelRange::Length * count;
}

void TRangeValuesList::CheckBiff8(const TXlsCellRange& range) const {
  for (const auto& r : FList)
    if (range.IsNull() || r->ContainedIn(range.Top, range.Left, range.Bottom, range.Right))
      r->CheckBiff8(ExpandRanges);
}

void TRangeValuesList::SaveToStreamR(IDataStream& stream, TSaveData&, int32_t recordIndex) const {
  const int32_t n = RecordCountR(recordIndex, Count());
  stream.Write16(uint16_t(n));
  const int32_t first = recordIndex * MaxRangesPerRecord;
  for (int32_t k = first; k < first + n; ++k) {
    uint8_t b[TExcelRange::Length];
    Item(k).CopyData(ExpandRanges, b);
    stream.Write(b, sizeof b);
  }
}

void TRangeValuesList::SaveRangeToStreamR(IDataStream& stream, TSaveData&, int32_t recordIndex, int32_t count,
                                          const TXlsCellRange& range) const {
  const int32_t n = RecordCountR(recordIndex, count);
  stream.Write16(uint16_t(n));
  int32_t pos = -1;
  for (int32_t skip = 0; skip < recordIndex * MaxRangesPerRecord; ++skip) pos = NextInRange(range, pos);
  for (int32_t k = 0; k < n; ++k) {
    pos = NextInRange(range, pos);
    if (pos < 0) XlsMessages::ThrowException(TXlsErr::ErrInternal);
    uint8_t b[TExcelRange::Length];
    Item(pos).CopyData(ExpandRanges, b);
    stream.Write(b, sizeof b);
  }
}

int32_t TRangeValuesList::NextInRange(const TXlsCellRange& range, int32_t after) const {
  for (int32_t i = after + 1; i < Count(); ++i)
    if (FList[size_t(i)]->ContainedIn(range.Top, range.Left, range.Bottom, range.Right)) return i;
  return -1;
}

int32_t TRangeValuesList::CountRangeRecords(const TXlsCellRange& range) const {
  int32_t n = 0;
  for (const auto& r : FList)
    if (r->ContainedIn(range.Top, range.Left, range.Bottom, range.Right)) ++n;
  return n;
}

// ---- shifting ----

bool TRangeValuesList::AddRows(TExcelRange& r, const TXlsCellRange& range, int32_t n) const {
  const int64_t d = Times(n, range.RowCount());
  const bool toLast = KeepsLastLine(r.R2, range.Bottom, n, TZozConsts::Max_Rows());
  if (r.R1 >= range.Top) r.R1 = IncMaxMin(r.R1, d, TZozConsts::Max_Rows(), range.Top);
  // A last row inside deleted rows ends up on the row before them.
  if (r.R2 >= range.Top && !toLast)
    r.R2 = IncMaxMin(r.R2, d, TZozConsts::Max_Rows(), std::max(r.R1, range.Top) - 1);
  return r.R2 >= r.R1;
}

bool TRangeValuesList::AddCols(TExcelRange& r, const TXlsCellRange& range, int32_t n) const {
  const int64_t d = Times(n, range.ColCount());
  const bool toLast = KeepsLastLine(r.C2, range.Right, n, TZozConsts::Max_Columns());
  if (r.C1 >= range.Left) r.C1 = IncMaxMin(r.C1, d, TZozConsts::Max_Columns(), range.Left);
  if (r.C2 >= range.Left && !toLast)
    r.C2 = IncMaxMin(r.C2, d, TZozConsts::Max_Columns(), std::max(r.C1, range.Left) - 1);
  return r.C2 >= r.C1;
}

// Rectangles whose ends stand for "to the sheet's end" (the widened BIFF8
// ends) keep a last line at the sheet's last line while lines above it are
// deleted: the sheet gains empty lines at its end, and the rectangle runs
// on to its end, where an .xls copy writes the format's last line.
bool TRangeValuesList::KeepsLastLine(int32_t last, int32_t deletedLast, int32_t n, int32_t max) const {
  return ExpandRanges && n < 0 && last == max && deletedLast < max;
}

void TRangeValuesList::SplitRangesH(TExcelRange& r, int32_t col) {
  auto c = r.Clone();
  c->C1 = col + 1;
  r.C2 = col;
  AddForced(std::move(c));
}

void TRangeValuesList::SplitRangesH2(TExcelRange& r, int32_t col) {
  auto c = r.Clone();
  c->C2 = col - 1;
  r.C1 = col;
  AddForced(std::move(c));
}

void TRangeValuesList::SplitRangesV(TExcelRange& r, int32_t row) {
  auto c = r.Clone();
  c->R1 = row + 1;
  r.R2 = row;
  AddForced(std::move(c));
}

void TRangeValuesList::SplitRangesV2(TExcelRange& r, int32_t row) {
  auto c = r.Clone();
  c->R2 = row - 1;
  r.R1 = row;
  AddForced(std::move(c));
}

void TRangeValuesList::CheckOneCell(int32_t index) {
  if (Item(index).IsOneCell()) Delete(index);
}

void TRangeValuesList::CheckLastOneCell() {
  if (!Allow1Cell) CheckOneCell(Count() - 1);
}

// Shifts the part of rectangle i that lies across the block's columns (rows
// when shifting columns), splitting off the parts outside them. Returns with
// rectangle i possibly deleted.
void TRangeValuesList::ShiftLinesOf(int32_t i, const TXlsCellRange& range, int32_t count, bool rows) {
  TExcelRange* r = FList[size_t(i)].get();
  const int32_t lo = rows ? range.Left : range.Top, hi = rows ? range.Right : range.Bottom;
  const int32_t e1 = rows ? r->C1 : r->R1, e2 = rows ? r->C2 : r->R2;
  const bool in1 = lo <= e1 && e1 <= hi, in2 = lo <= e2 && e2 <= hi;
  auto split = [&](int32_t at) { rows ? SplitRangesH(*r, at) : SplitRangesV(*r, at); };
  auto shift = [&](TExcelRange& x) { return rows ? AddRows(x, range, count) : AddCols(x, range, count); };
  // Shifts the strip at the last position, dropping it when it vanished or became one cell.
  auto shiftLast = [&] {
    if (!shift(*FList.back())) FList.pop_back();
    else CheckLastOneCell();
  };
  auto shiftSelf = [&] {
    if (!shift(*r)) Delete(i);
    else if (!Allow1Cell) CheckOneCell(i);
  };
  if (in1 && in2) {
    shiftSelf();
  } else if (in1) {  // sticks out past the block's far side
    split(hi);
    CheckLastOneCell();
    shiftSelf();
  } else if (in2) {  // sticks out before the block
    split(lo - 1);
    shiftLast();
    if (!Allow1Cell) CheckOneCell(i);
  } else if (e1 < lo && e2 > hi) {
    split(hi);
    CheckLastOneCell();
    split(lo - 1);
    shiftLast();
    if (!Allow1Cell) CheckOneCell(i);
  }
}

void TRangeValuesList::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                          const TSheetInfo&) {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    const TExcelRange* before = FList[size_t(i)].get();
    if (rowCount != 0) {
      if (before->R2 < range.Top) continue;
      ShiftLinesOf(i, range, rowCount, true);
    }
    // A rectangle deleted by the row step takes no column step.
    if (colCount == 0 || i >= Count() || FList[size_t(i)].get() != before) continue;
    if (FList[size_t(i)]->C2 < range.Left) continue;
    ShiftLinesOf(i, range, colCount, false);
  }
}

// ---- move and clear ----

void TRangeValuesList::IsolateBlock(int32_t index, const TXlsCellRange& range) {
  TExcelRange& r = *FList[size_t(index)];
  r.Reuse = true;
  auto cut = [&](auto splitter, int32_t at) {
    (this->*splitter)(r, at);
    // Cut-off parts did not travel: a later destination pass may cut them.
    FList.back()->Reuse = false;
    CheckLastOneCell();
  };
  if (range.Right < r.C2) cut(&TRangeValuesList::SplitRangesH, range.Right);
  if (range.Bottom < r.R2) cut(&TRangeValuesList::SplitRangesV, range.Bottom);
  if (r.C1 < range.Left) cut(&TRangeValuesList::SplitRangesH2, range.Left);
  if (r.R1 < range.Top) cut(&TRangeValuesList::SplitRangesV2, range.Top);
}

void TRangeValuesList::SplitBlocks(const TXlsCellRange& range, int32_t destRow, int32_t destCol, bool move) {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TExcelRange& r = *FList[size_t(i)];
    if (move) r.Reuse = false;
    else if (r.Reuse) continue;
    if (!r.Intersects(range.Top, range.Left, range.Bottom, range.Right)) continue;
    IsolateBlock(i, range);
    if (move) {
      r.R1 += destRow - range.Top;
      r.R2 += destRow - range.Top;
      r.C1 += destCol - range.Left;
      r.C2 += destCol - range.Left;
      if (!Allow1Cell) CheckOneCell(i);
    } else {
      Delete(i);
    }
  }
}

void TRangeValuesList::ArrangeMoveRange(const TXlsCellRange& range, int32_t destRow, int32_t destCol,
                                        const TSheetInfo& sheetInfo) {
  if (sheetInfo.GetSourceFormulaSheet() != sheetInfo.GetInsSheet()) return;
  SplitBlocks(range, destRow, destCol, true);
  SplitBlocks(range.Offset(destRow, destCol), 0, 0, false);
}

bool TRangeValuesList::ClearRange(const TXlsCellRange& range) {
  bool any = false;
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (!FList[size_t(i)]->Intersects(range.Top, range.Left, range.Bottom, range.Right)) continue;
    any = true;
    IsolateBlock(i, range);
    Delete(i);
  }
  return any;
}

// ---- copying ----

void TRangeValuesList::CopyRangeExclusive(const TXlsCellRange& src, int32_t destRow, int32_t destCol,
                                          int32_t rowCount, int32_t colCount) {
  auto sr = [&](int32_t v) { return v >= destRow ? int64_t(v) + Times(rowCount, src.RowCount()) : v; };
  auto sc = [&](int32_t v) { return v >= destCol ? int64_t(v) + Times(colCount, src.ColCount()) : v; };
  const int64_t top = sr(src.Top), bottom = sr(src.Bottom), left = sc(src.Left), right = sc(src.Right);
  // All copies are made and checked before the first one joins the list.
  std::vector<std::unique_ptr<TExcelRange>> copies;
  auto copyOne = [&](const TExcelRange& r, int32_t rowCopy, int32_t colCopy) {
    const int64_t dr = int64_t(destRow) - src.Top + Times(rowCopy, src.RowCount());
    const int64_t dc = int64_t(destCol) - src.Left + Times(colCopy, src.ColCount());
    for (int64_t v : {r.R1 + dr, r.R2 + dr}) CheckLine(v, TZozConsts::Max_Rows(), TXlsErr::ErrTooManyRows);
    for (int64_t v : {r.C1 + dc, r.C2 + dc}) CheckLine(v, TZozConsts::Max_Columns(), TXlsErr::ErrTooManyColumns);
    auto c = r.Clone();
    c->R1 += int32_t(dr);
    c->R2 += int32_t(dr);
    c->C1 += int32_t(dc);
    c->C2 += int32_t(dc);
    copies.push_back(std::move(c));
  };
  for (const auto& p : FList) {
    const TExcelRange& r = *p;
    if (!(top <= r.R1 && r.R2 <= bottom && left <= r.C1 && r.C2 <= right)) continue;
    for (int32_t j = 0; j < rowCount; ++j) copyOne(r, src.Top >= destRow ? -(j + 1) : j, 0);
    for (int32_t k = 0; k < colCount; ++k) copyOne(r, 0, src.Left >= destCol ? -(k + 1) : k);
  }
  for (auto& c : copies) AddAndMerge(std::move(c));
}

void TRangeValuesList::CopyIntersectRange(std::vector<std::unique_ptr<TExcelRange>>* gather, const TExcelRange& r,
                                          const TXlsCellRange& clip, int32_t destRow, int32_t destCol, bool rows,
                                          int32_t copies, TBounds b) {
  // Written for rows; columns swap the roles of the two axes.
  const int32_t a1 = rows ? r.R1 : r.C1, a2 = rows ? r.R2 : r.C2, o1 = rows ? r.C1 : r.R1, o2 = rows ? r.C2 : r.R2;
  const int32_t top = rows ? clip.Top : clip.Left, bottom = rows ? clip.Bottom : clip.Right;
  const int32_t left = rows ? clip.Left : clip.Top, width = rows ? clip.ColCount() : clip.RowCount();
  const int32_t lines = bottom - top + 1, dest = rows ? destRow : destCol, destO = rows ? destCol : destRow;
  const int32_t f2 = std::max(destO + o1 - left, destO), l2 = std::min(destO + o2 - left, destO + width - 1);
  auto make = [&](int64_t f, int64_t l) {
    if (rows) {
      CheckLine(l, TZozConsts::Max_Rows(), TXlsErr::ErrTooManyRows);
    } else {
      CheckLine(l, TZozConsts::Max_Columns(), TXlsErr::ErrTooManyColumns);
    }
    auto c = rows ? std::make_unique<TExcelRange>(int32_t(f), f2, int32_t(l), l2)
                  : std::make_unique<TExcelRange>(f2, int32_t(f), l2, int32_t(l));
    c->Reuse = r.Reuse;
    b.MinRow = std::min(b.MinRow, c->R1);
    b.MaxRow = std::max(b.MaxRow, c->R2);
    b.MinCol = std::min(b.MinCol, c->C1);
    b.MaxCol = std::max(b.MaxCol, c->C2);
    if (gather) gather->push_back(std::move(c));
    else AddAndMerge(std::move(c));
  };
  if (a1 <= top && a2 >= bottom) {
    make(dest, int64_t(dest) + Times(copies, lines) - 1);
    return;
  }
  for (int32_t i = 0; i < copies; ++i)
    make(int64_t(dest) + Times(i, lines) + std::max(0, a1 - top),
         int64_t(dest) + Times(i + 1, lines) - 1 - std::max(0, bottom - a2));
}

void TRangeValuesList::CopyInclusive(const TXlsCellRange& src, int32_t destRow, int32_t destCol, int32_t rowCount,
                                     int32_t colCount, TBounds b, bool stretch,
                                     std::vector<std::unique_ptr<TExcelRange>>* gather) {
  for (bool rows : {true, false}) {
    const int32_t n = rows ? rowCount : colCount;
    if (n <= 0) continue;
    const int32_t sTop = rows ? src.Top : src.Left, sBottom = rows ? src.Bottom : src.Right;
    const int32_t dest = rows ? destRow : destCol;
    const int64_t inserted = Times(n, sBottom - sTop + 1);
    const int32_t first = int32_t(sTop >= dest ? sTop + inserted : sTop);
    const int32_t last = int32_t(sBottom >= dest ? sBottom + inserted : sBottom);
    const bool straight = stretch && (rows ? destCol == src.Left : destRow == src.Top);
    const TXlsCellRange clip = rows ? TXlsCellRange::Create(first, src.Left, last, src.Right)
                                    : TXlsCellRange::Create(src.Top, first, src.Bottom, last);
    const int32_t count = Count();
    for (int32_t i = 0; i < count; ++i) {
      TExcelRange& r = *FList[size_t(i)];
      if (!r.Intersects(clip.Top, clip.Left, clip.Bottom, clip.Right)) continue;
      int32_t& a1 = rows ? r.R1 : r.C1;
      int32_t& a2 = rows ? r.R2 : r.C2;
      if (sTop < dest) {  // copies go below (right of) the source
        if (straight && a2 >= dest) continue;  // already stretched over them by the shift
        if (straight && dest == a2 + 1 && a1 <= first) {
          a2 = int32_t(a2 + inserted);
          (rows ? b.MaxRow : b.MaxCol) = std::max(rows ? b.MaxRow : b.MaxCol, a2);
          continue;
        }
      } else {
        const int64_t below = dest + inserted;
        if (straight && a1 < below) continue;
        if (straight && a1 == below && a2 >= last) {
          a1 = int32_t(a1 - inserted);
          (rows ? b.MinRow : b.MinCol) = std::min(rows ? b.MinRow : b.MinCol, a1);
          continue;
        }
      }
      const TExcelRange copy = r;  // AddAndMerge may widen r itself
      CopyIntersectRange(gather, copy, clip, destRow, destCol, rows, n, b);
    }
  }
}

void TRangeValuesList::CopyRangeInclusive(const TXlsCellRange& src, int32_t destRow, int32_t destCol,
                                          int32_t rowCount, int32_t colCount, int32_t& minRow, int32_t& maxRow,
                                          int32_t& minCol, int32_t& maxCol) {
  std::vector<std::unique_ptr<TExcelRange>> gather;
  CopyInclusive(src, destRow, destCol, rowCount, colCount, {minRow, maxRow, minCol, maxCol}, true,
                CanCopyPartial ? &gather : nullptr);
  for (auto& c : gather) AddAndMerge(std::move(c));
}

void TRangeValuesList::CopyRangeInclusiveWithoutMerge(const TXlsCellRange& src, int32_t destRow, int32_t destCol,
                                                      int32_t rowCount, int32_t colCount, int32_t& minRow,
                                                      int32_t& maxRow, int32_t& minCol, int32_t& maxCol) {
  std::vector<std::unique_ptr<TExcelRange>> gather;
  CopyInclusive(src, destRow, destCol, rowCount, colCount, {minRow, maxRow, minCol, maxCol}, false, &gather);
  Clear();
  FList = std::move(gather);
}

}  // namespace dedodiv
