#include "spreadsheet/objects/anchor_records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

namespace {

constexpr int32_t XlsMaxRow = 65535;
constexpr int32_t XlsMaxCol = 255;
constexpr int32_t ChartMax = 4000;

int32_t ClampInt(int64_t v, int32_t lo, int32_t hi) { return int32_t(std::clamp<int64_t>(v, lo, hi)); }

// An offset from a distance into a line of the given size, halves to even.
int32_t OffsetIn(int64_t distance, int32_t size, int32_t max) {
  if (size <= 0) return 0;
  const double v = ZozMath::Round(double(distance) / double(size));
  if (!(v > 0)) return 0;
  return v >= max ? max : int32_t(v);
}

TAnchorSizesProvider& Provider() {
  static TAnchorSizesProvider provider = nullptr;
  return provider;
}

}  // namespace

void SetAnchorSheetSizesProvider(TAnchorSizesProvider provider) { Provider() = provider; }

namespace {

std::vector<std::pair<const IRecordSheet*, const TAnchorSheetSizes*>>& Scopes() {
  thread_local std::vector<std::pair<const IRecordSheet*, const TAnchorSheetSizes*>> scopes;
  return scopes;
}

// The sizes of a scope, lent for one call.
class TLentSizes : public TAnchorSheetSizes {
 public:
  explicit TLentSizes(const TAnchorSheetSizes& sizes) : S(sizes) {}
  int32_t RowHeight(int32_t row) const override { return S.RowHeight(row); }
  int32_t ColWidth(int32_t col) const override { return S.ColWidth(col); }
  int64_t RowsDistance(int32_t from, int32_t to) const override { return S.RowsDistance(from, to); }
  int64_t ColsDistance(int32_t from, int32_t to) const override { return S.ColsDistance(from, to); }
  int32_t RowAtDistance(int32_t start, int64_t d, int32_t max) const override { return S.RowAtDistance(start, d, max); }
  int32_t ColAtDistance(int32_t start, int64_t d, int32_t max) const override { return S.ColAtDistance(start, d, max); }

 private:
  const TAnchorSheetSizes& S;
};

}  // namespace

TAnchorSizesScope::TAnchorSizesScope(const IRecordSheet* sheet, const TAnchorSheetSizes* sizes) {
  Scopes().emplace_back(sheet, sizes);
}

TAnchorSizesScope::~TAnchorSizesScope() { Scopes().pop_back(); }

std::unique_ptr<TAnchorSheetSizes> AnchorSheetSizesOf(const IRecordSheet* sheet) {
  if (!sheet) return nullptr;
  const auto& scopes = Scopes();
  for (auto it = scopes.rbegin(); it != scopes.rend(); ++it)
    if (it->first == sheet && it->second) return std::make_unique<TLentSizes>(*it->second);
  if (!Provider()) return nullptr;
  return Provider()(*sheet);
}

// --- Sizes ---

int64_t TAnchorSheetSizes::RowsDistance(int32_t from, int32_t to) const {
  const int32_t lo = std::min(from, to), hi = std::max(from, to);
  int64_t sum = 0;
  for (int32_t r = std::max(lo, 0); r < hi; ++r) sum += int64_t(RowHeight(r)) * 255;
  return to < from ? -sum : sum;
}

int64_t TAnchorSheetSizes::ColsDistance(int32_t from, int32_t to) const {
  const int32_t lo = std::min(from, to), hi = std::max(from, to);
  int64_t sum = 0;
  for (int32_t c = std::max(lo, 0); c < hi; ++c) sum += int64_t(ColWidth(c)) * 1024;
  return to < from ? -sum : sum;
}

int32_t TAnchorSheetSizes::RowAtDistance(int32_t start, int64_t distance, int32_t maxRow) const {
  int32_t r = start;
  int64_t acum = 0;
  if (distance >= 0) {
    while (r < maxRow && acum + int64_t(RowHeight(r)) * 255 <= distance) acum += int64_t(RowHeight(r++)) * 255;
  } else {
    while (r > 0 && acum > distance) acum -= int64_t(RowHeight(--r)) * 255;
  }
  return r;
}

int32_t TAnchorSheetSizes::ColAtDistance(int32_t start, int64_t distance, int32_t maxCol) const {
  int32_t c = start;
  int64_t acum = 0;
  if (distance >= 0) {
    while (c < maxCol && acum + int64_t(ColWidth(c)) * 1024 <= distance) acum += int64_t(ColWidth(c++)) * 1024;
  } else {
    while (c > 0 && acum > distance) acum -= int64_t(ColWidth(--c)) * 1024;
  }
  return c;
}

TAnchorSizeTable::TAnchorSizeTable(std::vector<int32_t> rowHeights, int32_t defaultRowHeight,
                                   std::vector<int32_t> colWidths, int32_t defaultColWidth) {
  auto fill = [](TAxis& axis, std::vector<int32_t> sizes, int32_t def, int64_t unit) {
    axis.Sizes = std::move(sizes);
    for (int32_t& s : axis.Sizes) s = std::max(s, 0);
    axis.Default = std::max(def, 0);
    axis.Unit = unit;
    axis.Sums.resize(axis.Sizes.size() + 1);
    axis.Sums[0] = 0;
    for (size_t i = 0; i < axis.Sizes.size(); ++i) axis.Sums[i + 1] = axis.Sums[i] + int64_t(axis.Sizes[i]) * unit;
  };
  fill(FRows, std::move(rowHeights), defaultRowHeight, 255);
  fill(FCols, std::move(colWidths), defaultColWidth, 1024);
}

int32_t TAnchorSizeTable::TAxis::Size(int32_t i) const {
  if (i < 0) return Default;
  return size_t(i) < Sizes.size() ? Sizes[size_t(i)] : Default;
}

int64_t TAnchorSizeTable::TAxis::Before(int32_t i) const {
  if (i <= 0) return 0;
  const int64_t n = int64_t(Sizes.size());
  if (i <= n) return Sums[size_t(i)];
  return Sums[size_t(n)] + (int64_t(i) - n) * Default * Unit;
}

int32_t TAnchorSizeTable::TAxis::At(int32_t start, int64_t distance, int32_t max) const {
  // The largest line in 0..max whose start lies at or before the target:
  // the walks over the lines stop there (zero-size lines included).
  const int64_t target = Before(start) + distance;
  if (max < 0) return 0;
  if (target < 0) return 0;
  const int64_t n = int64_t(Sizes.size());
  int32_t found;
  if (Before(std::min<int64_t>(max, n)) <= target && max > n) {
    // Past the table: lines of the default size.
    const int64_t rest = target - Sums[size_t(n)];
    const int64_t step = int64_t(Default) * Unit;
    const int64_t extra = step > 0 ? rest / step : int64_t(max) - n;
    found = int32_t(std::min<int64_t>(int64_t(max), n + extra));
  } else {
    const int64_t hi = std::min<int64_t>(max, n);
    // Sums is non-decreasing: the last index <= hi with Sums[i] <= target.
    const auto end = Sums.begin() + hi + 1;
    found = int32_t(std::upper_bound(Sums.begin(), end, target) - Sums.begin()) - 1;
  }
  return std::max(found, 0);
}

int32_t TAnchorSizeTable::RowHeight(int32_t row) const { return FRows.Size(row); }
int32_t TAnchorSizeTable::ColWidth(int32_t col) const { return FCols.Size(col); }
int64_t TAnchorSizeTable::RowsDistance(int32_t from, int32_t to) const { return FRows.Before(to) - FRows.Before(from); }
int64_t TAnchorSizeTable::ColsDistance(int32_t from, int32_t to) const { return FCols.Before(to) - FCols.Before(from); }
int32_t TAnchorSizeTable::RowAtDistance(int32_t start, int64_t distance, int32_t maxRow) const {
  return FRows.At(start, distance, maxRow);
}
int32_t TAnchorSizeTable::ColAtDistance(int32_t start, int64_t distance, int32_t maxCol) const {
  return FCols.At(start, distance, maxCol);
}

// --- Base anchor ---

TEscherBaseClientAnchorRecord::TEscherBaseClientAnchorRecord(const TEscherRecordHeader& header,
                                                             TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                                             TEscherContainerRecord* parent)
    : TEscherRecord(header, g, d, parent) {
  Init();
}

TEscherBaseClientAnchorRecord::TEscherBaseClientAnchorRecord(const TEscherBaseClientAnchorRecord& other)
    : TEscherRecord(other), Row1(other.Row1), Col1(other.Col1) {}

void TEscherBaseClientAnchorRecord::Init() {
  auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache);
  if (cache && cache->AnchorList) cache->AnchorList->Add(this);
  if (auto* shape = ShapeContainerOf(FParent)) shape->FClientAnchor = this;
}

TEscherBaseClientAnchorRecord::~TEscherBaseClientAnchorRecord() {
  auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache);
  if (cache && !cache->Destroying && cache->AnchorList) cache->AnchorList->Remove(this);
  if (auto* shape = ShapeContainerOf(FParent))
    if (shape->FClientAnchor == this) shape->FClientAnchor = nullptr;
}

bool TEscherBaseClientAnchorRecord::AllowCopy(bool, int32_t, int32_t, int32_t, int32_t, bool& isInRange) const {
  isInRange = false;
  return false;
}
bool TEscherBaseClientAnchorRecord::AllowDelete(int32_t, int32_t, int32_t, int32_t) const { return false; }
void TEscherBaseClientAnchorRecord::SaveObjectCoords(const TAnchorSheetSizes*) {}
void TEscherBaseClientAnchorRecord::RestoreObjectCoords(const TAnchorSheetSizes*) {}

std::unique_ptr<TEscherRecord> TEscherBaseClientAnchorRecord::DoCopyTo(int32_t rowOffset, int32_t colOffset,
                                                                       TCoreEscherDwgCache* newDwgCache,
                                                                       TCoreEscherDwgGroupCache* newDwgGroupCache,
                                                                       TSheetInfo& sheetInfo) {
  std::unique_ptr<TEscherRecord> copy =
      TEscherRecord::DoCopyTo(rowOffset, colOffset, newDwgCache, newDwgGroupCache, sheetInfo);
  static_cast<TEscherBaseClientAnchorRecord&>(*copy).Init();
  return copy;
}

void TEscherBaseClientAnchorRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData,
                                                 TBreakList& breakList) {
  SaveHeader(dataStream, saveData, breakList);
  const std::unique_ptr<TAnchorSheetSizes> sizes =
      NeedsSheetToSave() ? AnchorSheetSizesOf(saveData.SavingSheet) : nullptr;
  const TBytes data = GetBiff8Data(sizes.get());
  WriteBody(dataStream, saveData, breakList, data);
}

void TEscherBaseClientAnchorRecord::SplitRecords(TSplitState& state, TBreakList* breakList) const {
  SplitHeader(state, breakList);
  IncNextPos(state, TotalDataSize, breakList);
}

// --- Cell anchor ---

TEscherImageAnchorRecord::TEscherImageAnchorRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* g,
                                                   TCoreEscherDwgCache* d, TEscherContainerRecord* parent,
                                                   bool chartCoords)
    : TEscherBaseClientAnchorRecord(header, g, d, parent), ChartCoords(chartCoords) {}

TEscherImageAnchorRecord::TEscherImageAnchorRecord(const TEscherImageAnchorRecord& other)
    : TEscherBaseClientAnchorRecord(other), Flag(other.Flag), Row2(other.Row2), Col2(other.Col2), Dx1(other.Dx1),
      Dy1(other.Dy1), Dx2(other.Dx2), Dy2(other.Dy2), ChartCoords(other.ChartCoords),
      CellAnchorType(other.CellAnchorType), SaveRect(other.SaveRect ? other.SaveRect->Clone() : nullptr),
      Linked(other.Linked), FTail(other.FTail) {}

std::unique_ptr<TEscherRecord> TEscherImageAnchorRecord::MemberwiseClone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherImageAnchorRecord(*this));
}

std::unique_ptr<TEscherImageAnchorRecord> TEscherImageAnchorRecord::CreateFromData(
    const TClientAnchor& anchor, TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d, TEscherContainerRecord* parent,
    const TAnchorSheetSizes* sheet, bool doSaveCoords, bool chartCoords) {
  auto r = std::make_unique<TEscherImageAnchorRecord>(TEscherRecordHeader(0, Msofbt::ClientAnchor, Biff8Length), g,
                                                      d, parent, chartCoords);
  r->SetAnchor(anchor, nullptr);
  r->CellAnchorType = anchor.CellAnchorType;
  r->LoadedDataSize = r->TotalDataSize;
  if (doSaveCoords) r->SaveObjectCoords(sheet);
  return r;
}

TZozAnchorType TEscherImageAnchorRecord::Get_AnchorType() const {
  switch (Flag & 3) {
    case 2: return TZozAnchorType::MoveAndDontResize;
    case 3: return TZozAnchorType::DontMoveAndDontResize;
    default: return TZozAnchorType::MoveAndResize;
  }
}

TClientAnchor TEscherImageAnchorRecord::GetAnchor() const {
  TClientAnchor a;
  a.FHasValue = true;
  a.FChartCoords = ChartCoords;
  // The flags word travels as it stands; the public kind reads its two low
  // bits.
  a.FAnchorType = static_cast<TZozAnchorType>(Flag);
  a.FRow1 = Row1;
  a.FDy1 = Dy1;
  a.FCol1 = Col1;
  a.FDx1 = Dx1;
  a.FRow2 = Row2;
  a.FDy2 = Dy2;
  a.FCol2 = Col2;
  a.FDx2 = Dx2;
  a.CellAnchorType = CellAnchorType;
  return a;
}

void TEscherImageAnchorRecord::SetAnchor(const TClientAnchor& anchor, const TAnchorSheetSizes* sheet) {
  CellAnchorType = anchor.CellAnchorType;
  Flag = static_cast<int32_t>(anchor.FAnchorType) & 0xFFFF;
  Row1 = anchor.Get_Row1();
  Col1 = anchor.Get_Col1();
  Row2 = anchor.Get_Row2();
  Col2 = anchor.Get_Col2();
  Dx1 = anchor.Get_Dx1();
  Dy1 = anchor.Get_Dy1();
  Dx2 = anchor.Get_Dx2();
  Dy2 = anchor.Get_Dy2();
  ChartCoords = anchor.FChartCoords;
  if (sheet) {
    if (IsThisComment()) return;
    SaveObjectCoords(sheet);
  }
  EnsureRowCol2BiggerThan1();
}

bool TEscherImageAnchorRecord::IsThisComment() const {
  const TEscherSpContainerRecord* shape = ShapeContainerOf(FParent);
  if (!shape) return false;
  const TBaseClientData* data = shape->ClientData();
  const TObjRecord* obj = data ? data->ObjRecord() : nullptr;
  return obj && obj->cmo() && obj->ObjType() == int32_t(TObjectType::Comment);
}

void TEscherImageAnchorRecord::EnsureRowCol2BiggerThan1() {
  if (Row2 < Row1 || (Row2 == Row1 && Dy2 < Dy1)) {
    Row2 = Row1;
    Dy2 = Dy1;
  }
  if (Col2 < Col1 || (Col2 == Col1 && Dx2 < Dx1)) {
    Col2 = Col1;
    Dx2 = Dx1;
  }
}

void TEscherImageAnchorRecord::LoadBiff8(std::span<const uint8_t> body) {
  // A field is taken only when its two bytes are there; the loader hands
  // the body whole.
  auto field = [&](int32_t& var, size_t pos, int32_t max) {
    if (pos + 2 > body.size()) return;
    var = std::min<int32_t>(body[pos] | (body[pos + 1] << 8), max);
  };
  field(Flag, 0, 65535);
  field(Col1, 2, 65535);
  field(Dx1, 4, 1024);
  field(Row1, 6, 65535);
  field(Dy1, 8, 255);
  field(Col2, 10, 65535);
  field(Dx2, 12, 1024);
  field(Row2, 14, 65535);
  field(Dy2, 16, 255);
  if (body.size() > size_t(Biff8Length)) FTail.assign(body.begin() + Biff8Length, body.end());
  if (ChartCoords) {
    Row1 = int16_t(uint16_t(Row1));
    Col1 = int16_t(uint16_t(Col1));
    Row2 = int16_t(uint16_t(Row2));
    Col2 = int16_t(uint16_t(Col2));
  }
  EnsureRowCol2BiggerThan1();
}

TBytes TEscherImageAnchorRecord::GetBiff8Data(const TAnchorSheetSizes* sheet) const {
  int32_t row1 = Row1, col1 = Col1, row2 = Row2, col2 = Col2;
  int32_t dx1 = Dx1, dy1 = Dy1, dx2 = Dx2, dy2 = Dy2;
  if (ChartCoords) {
    auto clamp = [](int32_t& v, int32_t& d) {
      if (v < 0) {
        v = 0;
        d = 0;
      } else if (v > ChartMax) {
        v = ChartMax;
        d = 0;
      }
    };
    clamp(row1, dy1);
    clamp(col1, dx1);
    clamp(row2, dy2);
    clamp(col2, dx2);
  } else {
    auto checkRow = [](int32_t row) {
      if (row < 0 || row > XlsMaxRow)
        XlsMessages::ThrowException(TXlsErr::ErrTooManyRows, {IntToString(int32_t(std::min<int64_t>(int64_t(row) + 1, INT32_MAX))), u"65536"});
    };
    auto checkCol = [](int32_t col) {
      const int32_t forCheck = col == XlsMaxCol + 1 ? XlsMaxCol : col;
      if (forCheck < 0 || forCheck > XlsMaxCol)
        XlsMessages::ThrowException(TXlsErr::ErrTooManyColumns, {IntToString(int32_t(std::min<int64_t>(int64_t(col) + 1, INT32_MAX))), u"256"});
    };
    checkRow(row1);
    checkCol(col1);
    // An object whose bottom-right passes the xls limits is moved up or left
    // with its size.
    if (row2 > XlsMaxRow) {
      if (sheet) {
        const int64_t h = CalcAbsRow(*sheet, row1, row2, dy2) - CalcAbsRow(*sheet, row1, row1, dy1);
        int64_t acum = 0;
        CalcRowAndDy(*sheet, XlsMaxRow + 1, false, -h, row1, dy1, acum);
      }
      row2 = XlsMaxRow;
      dy2 = 255;
    }
    if (col2 > XlsMaxCol) {
      if (sheet) {
        const int64_t w = CalcAbsCol(*sheet, col1, col2, dx2) - CalcAbsCol(*sheet, col1, col1, dx1);
        int64_t acum = 0;
        CalcColAndDx(*sheet, XlsMaxCol + 1, false, -w, col1, dx1, acum);
      }
      col2 = XlsMaxCol;
      dx2 = 1024;
    }
    checkRow(row2);
    checkCol(col2);
  }
  TBytes out(static_cast<size_t>(Biff8Length), 0);
  const int32_t values[9] = {Flag, col1, dx1, row1, dy1, col2, dx2, row2, dy2};
  for (int i = 0; i < 9; ++i) {
    out[size_t(2 * i)] = uint8_t(values[i]);
    out[size_t(2 * i + 1)] = uint8_t(values[i] >> 8);
  }
  out.insert(out.end(), FTail.begin(), FTail.end());
  out.resize(size_t(TotalDataSize), 0);
  return out;
}

int32_t TEscherImageAnchorRecord::CompareRec(const TEscherRecord* other) const {
  const auto* o = dynamic_cast<const TEscherImageAnchorRecord*>(other);
  if (!o) return -1;
  const int32_t inherited = TEscherRecord::CompareRec(other);
  if (inherited != 0) return inherited;
  const int32_t a[10] = {Flag, Row1, Col1, Row2, Col2, Dx1, Dy1, Dx2, Dy2, ChartCoords ? 1 : 0};
  const int32_t b[10] = {o->Flag, o->Row1, o->Col1, o->Row2, o->Col2, o->Dx1, o->Dy1, o->Dx2, o->Dy2,
                         o->ChartCoords ? 1 : 0};
  for (int i = 0; i < 10; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

// --- Distances ---

int64_t TEscherImageAnchorRecord::CalcAbsCol(const TAnchorSheetSizes& sheet, int32_t startCol, int32_t col,
                                             int32_t dx) {
  return sheet.ColsDistance(startCol, col) + int64_t(dx) * sheet.ColWidth(col);
}

int64_t TEscherImageAnchorRecord::CalcAbsRow(const TAnchorSheetSizes& sheet, int32_t startRow, int32_t row,
                                             int32_t dy) {
  return sheet.RowsDistance(startRow, row) + int64_t(dy) * sheet.RowHeight(row);
}

void TEscherImageAnchorRecord::CalcColAndDx(const TAnchorSheetSizes& sheet, int32_t startCol, bool fixedCol,
                                            int64_t rectX, int32_t& col, int32_t& dx, int64_t& acumX) {
  if (fixedCol) {
    col = startCol;
    acumX = 0;
  } else {
    col = sheet.ColAtDistance(startCol, rectX, TZozConsts::Max_Columns());
    acumX = sheet.ColsDistance(startCol, col);
  }
  if (col < 0) {
    col = 0;
    dx = 0;
    return;
  }
  dx = OffsetIn(rectX - acumX, sheet.ColWidth(col), 1024);
}

void TEscherImageAnchorRecord::CalcRowAndDy(const TAnchorSheetSizes& sheet, int32_t startRow, bool fixedRow,
                                            int64_t rectY, int32_t& row, int32_t& dy, int64_t& acumY) {
  if (fixedRow) {
    row = startRow;
    acumY = 0;
  } else {
    row = sheet.RowAtDistance(startRow, rectY, TZozConsts::Max_Rows());
    acumY = sheet.RowsDistance(startRow, row);
  }
  if (row < 0) {
    row = 0;
    dy = 0;
    return;
  }
  dy = OffsetIn(rectY - acumY, sheet.RowHeight(row), 255);
}

// --- Saved rectangles ---

void TEscherImageAnchorRecord::SaveObjectCoords(const TAnchorSheetSizes* sheet) {
  if (ChartCoords || !sheet) return;
  int64_t x1, y1, x2, y2;
  switch (Get_AnchorType()) {
    case TZozAnchorType::MoveAndDontResize:
      x1 = CalcAbsCol(*sheet, Col1, Col1, Dx1);
      y1 = CalcAbsRow(*sheet, Row1, Row1, Dy1);
      x2 = CalcAbsCol(*sheet, Col1, Col2, Dx2);
      y2 = CalcAbsRow(*sheet, Row1, Row2, Dy2);
      break;
    case TZozAnchorType::DontMoveAndDontResize:
      x1 = CalcAbsCol(*sheet, 0, Col1, Dx1);
      y1 = CalcAbsRow(*sheet, 0, Row1, Dy1);
      x2 = x1 - CalcAbsCol(*sheet, Col1, Col1, Dx1) + CalcAbsCol(*sheet, Col1, Col2, Dx2);
      y2 = y1 - CalcAbsRow(*sheet, Row1, Row1, Dy1) + CalcAbsRow(*sheet, Row1, Row2, Dy2);
      break;
    default:
      return;
  }
  SaveRect = std::make_unique<TAbsoluteAnchorRect>(Get_AnchorType(), x1, y1, x2, y2);
}

void TEscherImageAnchorRecord::RestoreObjectCoords(const TAnchorSheetSizes* sheet) {
  if (ChartCoords || !sheet || !SaveRect) return;
  const TAbsoluteAnchorRect r = *SaveRect;
  int64_t acum = 0;
  switch (Get_AnchorType()) {
    case TZozAnchorType::MoveAndDontResize: {
      const int64_t w = r.Fx2 - r.Fx1, h = r.Fy2 - r.Fy1;
      if (sheet->ColWidth(Col1) != 0) CalcColAndDx(*sheet, Col1, true, r.Fx1, Col1, Dx1, acum);
      if (sheet->RowHeight(Row1) != 0) CalcRowAndDy(*sheet, Row1, true, r.Fy1, Row1, Dy1, acum);
      CalcColAndDx(*sheet, Col1, false, w + CalcAbsCol(*sheet, Col1, Col1, Dx1), Col2, Dx2, acum);
      CalcRowAndDy(*sheet, Row1, false, h + CalcAbsRow(*sheet, Row1, Row1, Dy1), Row2, Dy2, acum);
      SaveObjectCoords(sheet);
      break;
    }
    case TZozAnchorType::DontMoveAndDontResize: {
      int64_t ax = 0, ay = 0;
      CalcColAndDx(*sheet, 0, false, r.Fx1, Col1, Dx1, ax);
      CalcColAndDx(*sheet, Col1, false, r.Fx2 - ax, Col2, Dx2, acum);
      CalcRowAndDy(*sheet, 0, false, r.Fy1, Row1, Dy1, ay);
      CalcRowAndDy(*sheet, Row1, false, r.Fy2 - ay, Row2, Dy2, acum);
      break;
    }
    default:
      break;
  }
}

std::unique_ptr<TAbsoluteAnchorRect> TEscherImageAnchorRecord::SaveCommentCoords(const TAnchorSheetSizes* sheet,
                                                                                int32_t row, int32_t col) const {
  if (ChartCoords || !sheet) return std::make_unique<TAbsoluteAnchorRect>(Get_AnchorType(), Col1, Row1, Col2, Row2);
  return std::make_unique<TAbsoluteAnchorRect>(
      Get_AnchorType(), CalcAbsCol(*sheet, col + 1, Col1, Dx1), CalcAbsRow(*sheet, row, Row1, Dy1),
      CalcAbsCol(*sheet, col + 1, Col2, Dx2), CalcAbsRow(*sheet, row, Row2, Dy2));
}

void TEscherImageAnchorRecord::RestoreCommentCoords(const TAbsoluteAnchorRect& saveRect,
                                                    const TAnchorSheetSizes* sheet, int32_t row, int32_t col) {
  if (ChartCoords || !sheet) return;
  int64_t acum = 0;
  CalcColAndDx(*sheet, col + 1, false, saveRect.Fx1, Col1, Dx1, acum);
  CalcRowAndDy(*sheet, row, false, saveRect.Fy1, Row1, Dy1, acum);
  CalcColAndDx(*sheet, col + 1, false, saveRect.Fx2, Col2, Dx2, acum);
  CalcRowAndDy(*sheet, row, false, saveRect.Fy2, Row2, Dy2, acum);
}

// --- Range operations ---

bool TEscherImageAnchorRecord::AllowCopy(bool includeDontMoveAndResize, int32_t firstRow, int32_t lastRow,
                                         int32_t firstCol, int32_t lastCol, bool& isInRange) const {
  if (ChartCoords) {
    isInRange = true;
    return false;
  }
  isInRange = Row1 >= firstRow && Row2 <= lastRow && Col1 >= firstCol && Col2 <= lastCol;
  if (Linked) return false;
  const int32_t kind = Flag & 3;
  return isInRange && (kind == 0 || kind == 2 || (includeDontMoveAndResize && kind == 3));
}

bool TEscherImageAnchorRecord::AllowDelete(int32_t firstRow, int32_t lastRow, int32_t firstCol,
                                           int32_t lastCol) const {
  if (ChartCoords || Linked || Get_AnchorType() == TZozAnchorType::DontMoveAndDontResize) return false;
  return Row1 >= firstRow && Row2 <= lastRow && Col1 >= firstCol && Col2 <= lastCol;
}

void TEscherImageAnchorRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                                  TSheetInfo& sheetInfo, bool forced) {
  std::unique_ptr<TAnchorSheetSizes> sizes;
  const int32_t kind = forced ? 2 : (Flag & 3);
  if (kind != 0 && SaveRect) sizes = AnchorSheetSizesOf(sheetInfo.DestSheet);
  ArrangeInsertRange(range, rowCount, colCount, sheetInfo, forced, sizes.get());
}

void TEscherImageAnchorRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                                  TSheetInfo& sheetInfo, bool forced,
                                                  const TAnchorSheetSizes* sheetSizes) {
  if (ChartCoords || Row2 < range.Top || Col2 < range.Left) return;
  if (sheetInfo.SourceFormulaSheet != sheetInfo.InsSheet) return;
  const int32_t maxRow = TZozConsts::Max_Rows(), maxCol = TZozConsts::Max_Columns();
  const int64_t nr = int64_t(rowCount) * range.RowCount();
  const int64_t nc = int64_t(colCount) * range.ColCount();
  const int32_t nr32 = ClampInt(nr, -maxRow - 1, maxRow + 1);
  const int32_t nc32 = ClampInt(nc, -maxCol - 1, maxCol + 1);
  const int32_t kind = forced ? 2 : (Flag & 3);
  if (kind == 0) {
    if (Row1 >= range.Top && Col1 >= range.Left && Col1 <= range.Right) {
      if (int64_t(Row1) + nr < range.Top) Dy1 = 0;
      Row1 = BitOps::GetIncMaxMin(Row1, nr32, maxRow, range.Top);
    }
    if (Col1 >= range.Left && Col1 <= range.Right) {
      if (int64_t(Row2) + nr < range.Top) Dy2 = 0;
      Row2 = BitOps::GetIncMaxMin(Row2, nr32, maxRow, range.Top);
    }
    if (Col1 >= range.Left && Row1 >= range.Top && Row1 <= range.Bottom) {
      if (int64_t(Col1) + nc < range.Left) Dx1 = 0;
      Col1 = BitOps::GetIncMaxMin(Col1, nc32, maxCol, range.Left);
    }
    if (Row1 >= range.Top && Row1 <= range.Bottom) {
      if (int64_t(Col2) + nc < range.Left) Dx2 = 0;
      Col2 = BitOps::GetIncMaxMin(Col2, nc32, maxCol, range.Left);
    }
    return;
  }
  if (kind == 1 || kind == 2) {
    if ((Row1 >= range.Top && Col1 >= range.Left && Col1 <= range.Right) || forced) {
      const int32_t newRow1 = BitOps::GetIncMaxMin(Row1, nr32, maxRow, range.Top);
      Row2 = BitOps::GetIncMaxMin(Row2, newRow1 - Row1, maxRow, newRow1);
      Row1 = newRow1;
    }
    if ((Col1 >= range.Left && Row1 >= range.Top && Row1 <= range.Bottom) || forced) {
      const int32_t newCol1 = BitOps::GetIncMaxMin(Col1, nc32, maxCol, range.Left);
      Col2 = BitOps::GetIncMaxMin(Col2, newCol1 - Col1, maxCol, newCol1);
      Col1 = newCol1;
    }
    const bool insertingRows = rowCount != 0;
    const bool isFullRange =
        (range.Left <= 0 && range.Right >= maxCol) || (range.Top <= 0 && range.Bottom >= maxRow);
    const bool inside = Row1 >= range.Top && Row2 <= range.Bottom && Col1 >= range.Left && Col2 <= range.Right;
    const bool below = Row1 > range.Bottom && Row2 < maxRow;
    const bool right = Col1 > range.Right && Col2 < maxCol;
    const bool keepSize = (isFullRange && (inside || right || below)) ||
                          (!isFullRange && right && insertingRows) || (below && !insertingRows);
    if (!keepSize && !IsThisComment()) RestoreObjectCoords(sheetSizes);
    return;
  }
  if (!IsThisComment()) RestoreObjectCoords(sheetSizes);
}

void TEscherImageAnchorRecord::ArrangeMoveRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  if (ChartCoords || sheetInfo.SourceFormulaSheet != sheetInfo.InsSheet) return;
  if (Get_AnchorType() == TZozAnchorType::DontMoveAndDontResize) return;
  const int32_t maxRow = TZozConsts::Max_Rows(), maxCol = TZozConsts::Max_Columns();
  Row1 = BitOps::GetIncMaxMin(Row1, rowOffset, maxRow, 0);
  Row2 = BitOps::GetIncMaxMin(Row2, rowOffset, maxRow, 0);
  Col1 = BitOps::GetIncMaxMin(Col1, colOffset, maxCol, 0);
  Col2 = BitOps::GetIncMaxMin(Col2, colOffset, maxCol, 0);
}

std::unique_ptr<TEscherRecord> TEscherImageAnchorRecord::DoCopyTo(int32_t rowOffset, int32_t colOffset,
                                                                  TCoreEscherDwgCache* newDwgCache,
                                                                  TCoreEscherDwgGroupCache* newDwgGroupCache,
                                                                  TSheetInfo& sheetInfo) {
  // Only an object that keeps a size or a place needs the sheet's sizes.
  const bool restores = !ChartCoords && SaveRect && Get_AnchorType() != TZozAnchorType::MoveAndResize;
  const std::unique_ptr<TAnchorSheetSizes> sizes = restores ? AnchorSheetSizesOf(sheetInfo.DestSheet) : nullptr;
  return DoCopyTo(rowOffset, colOffset, newDwgCache, newDwgGroupCache, sheetInfo, sizes.get());
}

std::unique_ptr<TEscherRecord> TEscherImageAnchorRecord::DoCopyTo(int32_t rowOffset, int32_t colOffset,
                                                                  TCoreEscherDwgCache* newDwgCache,
                                                                  TCoreEscherDwgGroupCache* newDwgGroupCache,
                                                                  TSheetInfo& sheetInfo,
                                                                  const TAnchorSheetSizes* destSizes) {
  std::unique_ptr<TEscherRecord> copy =
      TEscherBaseClientAnchorRecord::DoCopyTo(rowOffset, colOffset, newDwgCache, newDwgGroupCache, sheetInfo);
  auto& anchor = static_cast<TEscherImageAnchorRecord&>(*copy);
  if (!ChartCoords) {
    anchor.Row1 += rowOffset;
    anchor.Row2 += rowOffset;
    anchor.Col1 += colOffset;
    anchor.Col2 += colOffset;
  }
  if (!IsThisComment()) anchor.RestoreObjectCoords(destSizes);
  return copy;
}

// --- Header and footer picture anchor ---

TEscherHeaderAnchorRecord::TEscherHeaderAnchorRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* g,
                                                     TCoreEscherDwgCache* d, TEscherContainerRecord* parent)
    : TEscherBaseClientAnchorRecord(header, g, d, parent) {}

std::unique_ptr<TEscherHeaderAnchorRecord> TEscherHeaderAnchorRecord::CreateFromData(
    const THeaderOrFooterAnchor& anchor, TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
    TEscherContainerRecord* parent) {
  auto r = std::make_unique<TEscherHeaderAnchorRecord>(TEscherRecordHeader(0, Msofbt::ClientAnchor, Biff8Length), g,
                                                       d, parent);
  r->SetAnchor(anchor);
  r->LoadedDataSize = r->TotalDataSize;
  return r;
}

std::unique_ptr<TEscherRecord> TEscherHeaderAnchorRecord::MemberwiseClone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherHeaderAnchorRecord(*this));
}

void TEscherHeaderAnchorRecord::SetAnchor(const THeaderOrFooterAnchor& anchor) {
  Width = uint32_t(uint64_t(anchor.Width));
  Height = uint32_t(uint64_t(anchor.Height));
}

void TEscherHeaderAnchorRecord::LoadBiff8(std::span<const uint8_t> body) {
  auto field = [&](uint32_t& var, size_t pos) {
    if (pos + 4 > body.size()) return;
    var = uint32_t(body[pos]) | uint32_t(body[pos + 1]) << 8 | uint32_t(body[pos + 2]) << 16 |
          uint32_t(body[pos + 3]) << 24;
  };
  field(Width, 0);
  field(Height, 4);
  if (body.size() > size_t(Biff8Length)) FTail.assign(body.begin() + Biff8Length, body.end());
}

TBytes TEscherHeaderAnchorRecord::GetBiff8Data(const TAnchorSheetSizes*) const {
  TBytes out(size_t(std::max(TotalDataSize, 0)), 0);
  const uint32_t fields[2] = {Width, Height};
  for (size_t i = 0; i < out.size() && i < size_t(Biff8Length); ++i) out[i] = uint8_t(fields[i / 4] >> (8 * (i % 4)));
  for (size_t i = 0; i < FTail.size() && Biff8Length + i < out.size(); ++i) out[Biff8Length + i] = FTail[i];
  return out;
}

int32_t TEscherHeaderAnchorRecord::CompareRec(const TEscherRecord* other) const {
  const auto* o = dynamic_cast<const TEscherHeaderAnchorRecord*>(other);
  if (!o) return -1;
  const int32_t inherited = TEscherRecord::CompareRec(other);
  if (inherited != 0) return inherited;
  if (Width != o->Width) return Width < o->Width ? -1 : 1;
  if (Height != o->Height) return Height < o->Height ? -1 : 1;
  return 0;
}

// --- Child anchors ---

namespace {
int32_t MakeBound(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
void SetBounds(TBytes& data, const std::array<int64_t, 4>& bounds) {
  if (data.size() < 16) data.resize(16);
  for (size_t i = 0; i < 4; ++i) {
    const uint32_t v = uint32_t(MakeBound(bounds[i]));
    for (size_t b = 0; b < 4; ++b) data[4 * i + b] = uint8_t(v >> (8 * b));
  }
}
}  // namespace

std::unique_ptr<TEscherChildAnchorRecord> TEscherChildAnchorRecord::CreateFromData(
    TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d, TEscherContainerRecord* parent, int64_t x, int64_t y,
    int64_t height, int64_t width, double rotation) {
  auto r = std::make_unique<TEscherChildAnchorRecord>(TEscherRecordHeader(0, Msofbt::ChildAnchor, 16), g, d, parent);
  r->Data.assign(16, 0);
  SetBounds(r->Data, {x, y, x + width, y + height});
  r->LoadedDataSize = r->TotalDataSize;
  r->SwapCoords(nullptr, rotation);
  return r;
}

void TEscherChildAnchorRecord::SwapCoords(std::array<int64_t, 4>* newCoords, double rotation) {
  double r = rotation;
  while (r < 0) r += 360;
  r = ZozMath::Modulus(r, 360);
  std::array<int64_t, 4> box = Bounds64();
  if ((r >= 45 && r < 135) || (r >= 225 && r < 315)) {
    const double w = double(box[2] - box[0]);
    const double h = double(box[3] - box[1]);
    const double cx = (double(box[0]) + double(box[2])) / 2;
    const double cy = (double(box[1]) + double(box[3])) / 2;
    const int64_t left = int64_t(ZozMath::Round(cx - h / 2));
    const int64_t top = int64_t(ZozMath::Round(cy - w / 2));
    box = {left, top, left + int64_t(h), top + int64_t(w)};
  }
  if (newCoords) {
    *newCoords = box;
    return;
  }
  SetBounds(Data, box);
}

// --- Walks ---

namespace TAnchorWalks {

void SaveObjectCoords(TEscherAnchorCache& anchors, const TAnchorSheetSizes& sheet) {
  for (int32_t i = anchors.Count() - 1; i >= 0; --i) {
    TEscherBaseClientAnchorRecord* a = anchors.Item(i);
    if (!a->IsThisComment()) a->SaveObjectCoords(&sheet);
  }
}

void RestoreObjectCoords(TEscherAnchorCache& anchors, const TAnchorSheetSizes& sheet) {
  for (int32_t i = anchors.Count() - 1; i >= 0; --i) {
    TEscherBaseClientAnchorRecord* a = anchors.Item(i);
    if (!a->IsThisComment()) a->RestoreObjectCoords(&sheet);
  }
}

void ArrangeInsertRange(TEscherAnchorCache& anchors, const TXlsCellRange& range, int32_t rowCount,
                        int32_t colCount, TSheetInfo& sheetInfo, const TAnchorSheetSizes* sheet) {
  if (sheetInfo.SourceFormulaSheet != sheetInfo.InsSheet) return;
  std::unique_ptr<TAnchorSheetSizes> own;
  if (!sheet) {
    own = AnchorSheetSizesOf(sheetInfo.DestSheet);
    sheet = own.get();
  }
  for (int32_t i = 0; i < anchors.Count(); ++i) {
    TEscherBaseClientAnchorRecord* a = anchors.Item(i);
    if (auto* image = dynamic_cast<TEscherImageAnchorRecord*>(a))
      image->ArrangeInsertRange(range, rowCount, colCount, sheetInfo, false, sheet);
    else
      a->ArrangeInsertRange(range, rowCount, colCount, sheetInfo, false);
  }
}

}  // namespace TAnchorWalks

}  // namespace dedodiv
