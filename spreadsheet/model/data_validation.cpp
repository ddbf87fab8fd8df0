// Data validations: the DV and DVAL records, the rectangles of each rule
// and their range operations, and the list that keeps one rule per set of
// cells.

#include "spreadsheet/model/data_validation.h"
#include "spreadsheet/model/waiting_validations.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/sheetparts/range_list.h"
#include "spreadsheet/model/range_shift.h"
#include "spreadsheet/recordbase/biff_string.h"

namespace dedodiv {

namespace {

[[noreturn]] void InvalidValidation() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

constexpr int32_t kBiff8LastCol = 255;

// The text as written: one U+0000 for an empty text, cut to its limit
// without splitting a surrogate pair.
TExcelString GetDvString(const UString& text, int32_t maxLength) {
  if (text.empty()) return TExcelString::Create(TStrLenLength::is16bits, UString(1, u'\0'), false);
  int32_t n = std::min(int32_t(text.size()), maxLength);
  if (n < int32_t(text.size())) CharUtils::SameOrLess(text, 0, n);
  return TExcelString::Create(TStrLenLength::is16bits, text.substr(0, size_t(n)), false);
}

void PutWord(TBytes& out, int32_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

bool Intersect(const TXlsCellRange& a, const TXlsCellRange& b, TXlsCellRange& result) {
  result = TXlsCellRange::Create(std::max(a.Top, b.Top), std::max(a.Left, b.Left), std::min(a.Bottom, b.Bottom),
                                 std::min(a.Right, b.Right));
  return result.Top <= result.Bottom && result.Left <= result.Right;
}

bool Inside(const TXlsCellRange& r, const TXlsCellRange& outer) {
  return r.Top >= outer.Top && r.Bottom <= outer.Bottom && r.Left >= outer.Left && r.Right <= outer.Right;
}

TXlsCellRange Offset(const TXlsCellRange& r, int32_t rows, int32_t cols) {
  return TXlsCellRange::Create(r.Top + rows, r.Left + cols, r.Bottom + rows, r.Right + cols);
}

}  // namespace

// ---- TDataValidation ----

TDataValidation::TDataValidation() { Clear(); }

void TDataValidation::Clear() {
  FRanges.clear();
  FValidationType = TDataValidationDataType::AnyValue;
  FCondition = TDataValidationConditionType::Between;
  FirstFormula.reset();
  SecondFormula.reset();
  FIgnoreEmptyCells = FInCellDropDown = FExplicitList = FShowErrorBox = false;
  FErrorBoxCaption.clear();
  FErrorBoxText.clear();
  FShowInputBox = false;
  FInputBoxCaption.clear();
  FInputBoxText.clear();
  FErrorIcon = TDataValidationIcon::Information;
  FImeMode = TDataValidationImeMode::NoControl;
}

void TDataValidation::LoadFromStream(const TxBaseRecord& record) {
  Clear();
  const TBytes& data = record.Data;
  int32_t pos = 0;
  auto word = [&]() {
    if (pos + 2 > int32_t(data.size())) InvalidValidation();
    const int32_t v = byte_fields::GetWord(data, pos);
    pos += 2;
    return v;
  };
  auto message = [&]() {
    UString text;
    int32_t size = 0;
    if (pos + 3 > int32_t(data.size())) InvalidValidation();
    const int64_t chars = byte_fields::GetWord(data, pos);
    if (pos + 3 + chars * ((data[size_t(pos) + 2] & 1) ? 2 : 1) > int64_t(data.size())) InvalidValidation();
    try {
      StrOps::GetSimpleString(true, data, pos, false, 0, text, size);
    } catch (const ERangeError&) {
      InvalidValidation();
    }
    pos += size;
    return text == UString(1, u'\0') ? UString() : text;
  };
  auto formula = [&](int32_t& reserved) -> std::optional<TDvFormula> {
    const int32_t len = word();
    reserved = word();
    if (len == 0) return std::nullopt;
    if (pos + len > int32_t(data.size())) InvalidValidation();
    TDvFormula f{TBytes(data.begin() + pos, data.begin() + pos + len)};
    pos += len;
    return f;
  };

  const int32_t a = word();
  const int32_t b = word();
  FValidationType = TDataValidationDataType(a & 0xF);
  FErrorIcon = TDataValidationIcon((a >> 4) & 7);
  FExplicitList = (a & 0x80) != 0;
  FIgnoreEmptyCells = (a & 0x100) != 0;
  FInCellDropDown = (a & 0x200) == 0;
  FImeMode = TDataValidationImeMode(a >> 11);
  FShowInputBox = (b & 0x4) != 0;
  FShowErrorBox = (b & 0x8) != 0;
  FCondition = TDataValidationConditionType((b >> 4) & 0xF);
  FInputBoxCaption = message();
  FErrorBoxCaption = message();
  FInputBoxText = message();
  FErrorBoxText = message();
  FirstFormula = formula(Reserved1);
  SecondFormula = formula(Reserved2);

  // The rectangles may run on into the CONTINUE parts.
  TxBaseRecord* rec = const_cast<TxBaseRecord*>(&record);
  TBytes buf(2);
  if (BytesLeftInChain(rec, pos) < 2) InvalidValidation();
  BitOpsXls::ReadMem(rec, pos, buf);
  const int32_t n = byte_fields::GetWord(buf, 0);
  if (int64_t(n) * 8 > BytesLeftInChain(rec, pos)) InvalidValidation();
  buf.resize(8);
  for (int32_t i = 0; i < n; ++i) {
    BitOpsXls::ReadMem(rec, pos, buf);
    const int32_t r1 = byte_fields::GetWord(buf, 0), r2 = byte_fields::GetWord(buf, 2);
    const int32_t c1 = byte_fields::GetWord(buf, 4), c2 = byte_fields::GetWord(buf, 6);
    // A reversed rectangle names no cell.
    if (r2 < r1 || c2 < c1) continue;
    // A column past the sheet's last one ends the rectangle at that column;
    // a rectangle that starts beyond it covers no cell.
    if (c1 > kBiff8LastCol) {
      if (TDedoDivTrace::Get_HasListeners())
        TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
            TDedoDivError::RecoveryInvalidCell,
            u"A range of a data validation that starts beyond the sheet's last column was left out."));
      continue;
    }
    FRanges.push_back(TXlsCellRange::Create(r1, c1, Biff8Utils::ExpandBiff8Row(r2),
                                            Biff8Utils::ExpandBiff8Col(std::min(c2, kBiff8LastCol))));
  }
}

void TDataValidation::CheckNullFormulas() const {
  if (!FirstFormula && FValidationType != TDataValidationDataType::AnyValue)
    XlsMessages::ThrowException(TXlsErr::ErrDataValidationFmla1Null);
  if (!SecondFormula && FValidationType != TDataValidationDataType::AnyValue &&
      FValidationType != TDataValidationDataType::List && FValidationType != TDataValidationDataType::Custom &&
      (FCondition == TDataValidationConditionType::Between || FCondition == TDataValidationConditionType::NotBetween))
    XlsMessages::ThrowException(TXlsErr::ErrDataValidationFmla2Null);
}

bool TDataValidation::IsDvInfo(const TDataValidation& o) const {
  return FValidationType == o.FValidationType && FCondition == o.FCondition &&
         FIgnoreEmptyCells == o.FIgnoreEmptyCells && FInCellDropDown == o.FInCellDropDown &&
         FExplicitList == o.FExplicitList && FErrorIcon == o.FErrorIcon && FImeMode == o.FImeMode &&
         FShowErrorBox == o.FShowErrorBox && FErrorBoxCaption == o.FErrorBoxCaption &&
         FErrorBoxText == o.FErrorBoxText && FShowInputBox == o.FShowInputBox &&
         FInputBoxCaption == o.FInputBoxCaption && FInputBoxText == o.FInputBoxText &&
         FirstFormula == o.FirstFormula && SecondFormula == o.SecondFormula;
}

void TDataValidation::AddRange(const TXlsCellRange& range) {
  for (TXlsCellRange& r : FRanges) {
    const bool sameCols = r.Left == range.Left && r.Right == range.Right;
    const bool sameRows = r.Top == range.Top && r.Bottom == range.Bottom;
    if (sameCols && range.Top <= r.Bottom + 1 && range.Bottom + 1 >= r.Top) {
      r.Top = std::min(r.Top, range.Top);
      r.Bottom = std::max(r.Bottom, range.Bottom);
      return;
    }
    if (sameRows && range.Left <= r.Right + 1 && range.Right + 1 >= r.Left) {
      r.Left = std::min(r.Left, range.Left);
      r.Right = std::max(r.Right, range.Right);
      return;
    }
  }
  FRanges.push_back(TXlsCellRange::Create(range.Top, range.Left, range.Bottom, range.Right));
}

bool TDataValidation::Contains(int32_t row, int32_t col, TXlsCellRange& range) const {
  for (size_t i = FRanges.size(); i-- > 0;) {
    const TXlsCellRange& r = FRanges[i];
    if (row >= r.Top && row <= r.Bottom && col >= r.Left && col <= r.Right) {
      range = TXlsCellRange::Create(r.Top + 1, r.Left + 1, r.Bottom + 1, r.Right + 1);
      return true;
    }
  }
  range = TXlsCellRange::Null();
  return false;
}

bool TDataValidation::ClearRange(const TXlsCellRange& range) {
  bool touched = false;
  std::vector<TXlsCellRange> kept;
  for (const TXlsCellRange& r : FRanges) {
    TXlsCellRange cut;
    if (!Intersect(r, range, cut)) {
      kept.push_back(r);
      continue;
    }
    touched = true;
    // The parts outside the cleared block stay as rectangles of their own.
    if (r.Top < cut.Top) kept.push_back(TXlsCellRange::Create(r.Top, r.Left, cut.Top - 1, r.Right));
    if (r.Bottom > cut.Bottom) kept.push_back(TXlsCellRange::Create(cut.Bottom + 1, r.Left, r.Bottom, r.Right));
    if (r.Left < cut.Left) kept.push_back(TXlsCellRange::Create(cut.Top, r.Left, cut.Bottom, cut.Left - 1));
    if (r.Right > cut.Right) kept.push_back(TXlsCellRange::Create(cut.Top, cut.Right + 1, cut.Bottom, r.Right));
  }
  FRanges = std::move(kept);
  return touched;
}

void TDataValidation::RemoveEmptyRanges() {
  FRanges.erase(std::remove_if(FRanges.begin(), FRanges.end(),
                               [](const TXlsCellRange& r) { return r.Bottom < r.Top || r.Right < r.Left; }),
                FRanges.end());
}

void TDataValidation::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount) {
  for (TXlsCellRange& r : FRanges) ShiftRectForInsert(r.Top, r.Bottom, r.Left, r.Right, range, rowCount, colCount);
  RemoveEmptyRanges();
}

void TDataValidation::InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                                         int32_t rowCount, int32_t colCount, TRangeCopyMode copyMode,
                                         TZozInsertMode insertMode, const TNameRecordList* names) {
  const int32_t rows = sourceRange.RowCount(), cols = sourceRange.ColCount();
  if (insertMode != TZozInsertMode::NoneDown && insertMode != TZozInsertMode::NoneRight)
    ArrangeInsertRange(InsertedBlock(sourceRange, destRow, destCol, insertMode), rowCount, colCount);
  if (copyMode == TRangeCopyMode::None || (rowCount <= 0 && colCount <= 0)) return;
  const TCellAddress shiftedBase = BaseCell();
  // Where the source stands after the shift; the copies extend this rule.
  const int32_t top = sourceRange.Top >= destRow ? sourceRange.Top + std::max(rowCount, 0) * rows : sourceRange.Top;
  const int32_t left =
      sourceRange.Left >= destCol ? sourceRange.Left + std::max(colCount, 0) * cols : sourceRange.Left;
  const TXlsCellRange source = TXlsCellRange::Create(top, left, top + rows - 1, left + cols - 1);
  std::vector<TXlsCellRange> parts;
  for (const TXlsCellRange& r : FRanges) {
    TXlsCellRange part;
    if (Intersect(r, source, part)) parts.push_back(part);
  }
  const int32_t rowCopies = std::max(rowCount, 1), colCopies = std::max(colCount, 1);
  for (const TXlsCellRange& part : parts) {
    for (int32_t i = 0; i < rowCopies; ++i)
      for (int32_t j = 0; j < colCopies; ++j)
        AddRange(Offset(part, destRow - top + (rowCount > 0 ? i * rows : 0),
                        destCol - left + (colCount > 0 ? j * cols : 0)));
  }
  // Copies above or left of the rule's cells make one of them its base.
  RebaseFormulas(names, shiftedBase, BaseCell());
}

TXlsCellRange TDataValidation::InsertedBlock(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                                             TZozInsertMode insertMode) {
  TXlsCellRange block = TXlsCellRange::Create(destRow, destCol, destRow + sourceRange.RowCount() - 1,
                                              destCol + sourceRange.ColCount() - 1);
  if (insertMode == TZozInsertMode::ShiftRowDown) block.Left = 0;
  if (insertMode == TZozInsertMode::ShiftColRight) block.Top = 0;
  return block;
}

void TDataValidation::DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount) {
  ArrangeInsertRange(range, -rowCount, -colCount);
}

void TDataValidation::MoveRange(const TXlsCellRange& range, int32_t destRow, int32_t destCol) {
  const TXlsCellRange dest =
      TXlsCellRange::Create(destRow, destCol, destRow + range.RowCount() - 1, destCol + range.ColCount() - 1);
  std::vector<TXlsCellRange> kept;
  for (const TXlsCellRange& r : FRanges) {
    if (Inside(r, range))
      kept.push_back(Offset(r, destRow - range.Top, destCol - range.Left));
    else if (!Inside(r, dest))
      kept.push_back(r);
  }
  FRanges = std::move(kept);
}

std::unique_ptr<TDataValidation> TDataValidation::Clone() const { return std::make_unique<TDataValidation>(*this); }

void TDataValidation::WriteBiff8Data(TBytes& out) const {
  int32_t a = int32_t(FValidationType) | (int32_t(FErrorIcon) << 4) | (int32_t(FImeMode) << 11);
  if (FExplicitList) a |= 0x80;
  if (FIgnoreEmptyCells) a |= 0x100;
  if (!FInCellDropDown) a |= 0x200;
  int32_t b = int32_t(FCondition) << 4;
  if (FShowInputBox) b |= 0x4;
  if (FShowErrorBox) b |= 0x8;
  PutWord(out, a);
  PutWord(out, b);
  for (const TExcelString& s : {GetDvString(FInputBoxCaption, TZozConsts::Max_DvInputTitleLen()),
                                GetDvString(FErrorBoxCaption, TZozConsts::Max_DvErrorTitleLen()),
                                GetDvString(FInputBoxText, TZozConsts::Max_DvInputTextLen()),
                                GetDvString(FErrorBoxText, TZozConsts::Max_DvErrorTextLen())}) {
    const size_t at = out.size();
    out.resize(at + size_t(s.TotalSize()));
    s.CopyToPtr(out, int32_t(at));
  }
  for (const auto* f : {&FirstFormula, &SecondFormula}) {
    const int32_t len = *f ? int32_t((*f)->Tokens.size()) : 0;
    PutWord(out, len);
    PutWord(out, f == &FirstFormula ? Reserved1 : Reserved2);
    if (*f) out.insert(out.end(), (*f)->Tokens.begin(), (*f)->Tokens.end());
  }
}

int32_t TDataValidation::HeaderSize() const {
  TBytes out;
  WriteBiff8Data(out);
  return int32_t(out.size());
}

std::vector<TXlsCellRange> TDataValidation::SavedRanges(const TXlsCellRange& range) const {
  if (range.IsNull()) return FRanges;
  std::vector<TXlsCellRange> inside;
  for (const TXlsCellRange& r : FRanges)
    if (Inside(r, range)) inside.push_back(r);
  return inside;
}

int32_t TDataValidation::RecordCount(const TXlsCellRange& range) const {
  const int32_t n = int32_t(SavedRanges(range).size());
  return (n + MaxRangesPerRecord - 1) / MaxRangesPerRecord;
}

int32_t TDataValidation::TotalSize(const TXlsCellRange& range) const {
  const int32_t n = int32_t(SavedRanges(range).size());
  if (n == 0) return 0;
  const int32_t records = RecordCount(range);
  return records * (TRecordHeader::Len + HeaderSize() + 2) + 8 * n;
}

void TDataValidation::SaveToStream(IDataStream& dataStream, const TXlsCellRange& range) const {
  const std::vector<TXlsCellRange> ranges = SavedRanges(range);
  if (ranges.empty()) return;
  TBytes definition;
  WriteBiff8Data(definition);
  for (size_t first = 0; first < ranges.size(); first += MaxRangesPerRecord) {
    const size_t n = std::min(ranges.size() - first, size_t(MaxRangesPerRecord));
    dataStream.WriteHeader(RecordId, uint16_t(definition.size() + 2 + 8 * n));
    dataStream.Write(definition.data(), definition.size());
    dataStream.Write16(uint16_t(n));
    for (size_t i = first; i < first + n; ++i) {
      // The binary format's limits; larger rectangles are clamped.
      const TXlsCellRange& r = ranges[i];
      dataStream.Write16(uint16_t(std::min(r.Top, 65535)));
      dataStream.Write16(uint16_t(std::min(r.Bottom, 65535)));
      dataStream.Write16(uint16_t(std::min(r.Left, 255)));
      dataStream.Write16(uint16_t(std::min(r.Right, 255)));
    }
  }
}

// ---- TDataValidationList ----

TDataValidation* TDataValidationList::Item(int32_t index) const {
  if (index < 0 || index >= Count()) throw ERangeError(u"Range check error");
  return FList[size_t(index)].get();
}

int32_t TDataValidationList::Add(std::unique_ptr<TDataValidation> validation) {
  FList.push_back(std::move(validation));
  return Count() - 1;
}

void TDataValidationList::LoadDVal(const TxBaseRecord& record) {
  if (record.DataSize() < HeaderLength) InvalidValidation();
  FHeaderData = TBytes(record.Data.begin(), record.Data.begin() + HeaderLength);
}

TBytes TDataValidationList::DefaultHeader() { return TBytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}; }

TBytes& TDataValidationList::EnsureHeader() {
  if (!FHeaderData) FHeaderData = DefaultHeader();
  return *FHeaderData;
}

void TDataValidationList::AddRange(const TXlsCellRange& range, std::unique_ptr<TDataValidation> validation,
                                   bool clearHeaderWhenEmpty, const TNameRecordList* names, const TCellAddress& base) {
  ClearRange(range, clearHeaderWhenEmpty, names);
  const TCellAddress writtenAt = base.IsNull() ? TCellAddress::Create(range.Top, range.Left) : base;
  for (auto& dv : FList) {
    // The settings first: the formulas are only compared, as written at
    // the rule's own base cell, when everything else is the same.
    TDataValidation candidate = *validation;
    candidate.FirstFormula = dv->FirstFormula;
    candidate.SecondFormula = dv->SecondFormula;
    if (!dv->IsDvInfo(candidate)) continue;
    const TCellAddress dvBase = dv->BaseCell();
    candidate.FirstFormula = validation->FirstFormula;
    candidate.SecondFormula = validation->SecondFormula;
    candidate.RebaseFormulas(names, writtenAt, dvBase);
    if (!dv->IsDvInfo(candidate)) continue;
    dv->AddRange(range);
    dv->RebaseFormulas(names, dvBase, dv->BaseCell());
    return;
  }
  EnsureHeader();
  validation->AddRange(range);
  validation->RebaseFormulas(names, writtenAt, validation->BaseCell());
  FList.push_back(std::move(validation));
}

void TDataValidationList::AddRule(std::unique_ptr<TDataValidation> validation,
                                  const std::vector<TXlsCellRange>& ranges, const TNameRecordList* names,
                                  const TCellAddress& base) {
  if (ranges.empty()) return;
  for (const TXlsCellRange& range : ranges) ClearRange(range, false, names);
  EnsureHeader();
  validation->FRanges.clear();
  for (const TXlsCellRange& range : ranges)
    validation->FRanges.push_back(TXlsCellRange::Create(range.Top, range.Left, range.Bottom, range.Right));
  if (!base.IsNull()) validation->RebaseFormulas(names, base, validation->BaseCell());
  FList.push_back(std::move(validation));
}

// --- TDataValidationReading ---

// The rules holding each tile of 32 rows by 8 columns, for the rectangles
// that cover at most 16 tiles; the rules of larger rectangles are listed
// apart. A rule stays listed where its rectangles were when it was added:
// the cells taken from it later only make it hold less, so a rule listed is
// a rule that may hold the cell, and is looked at.
class TDataValidationReading::TIndex {
 public:
  static constexpr int32_t RowShift = 5, ColShift = 3, MaxTiles = 16;

  void Add(int32_t rule, const TXlsCellRange& r) {
    if (Tiles(r) > MaxTiles) {
      if (FLarge.empty() || FLarge.back() != rule) FLarge.push_back(rule);
      return;
    }
    for (int32_t tr = r.Top >> RowShift; tr <= r.Bottom >> RowShift; ++tr)
      for (int32_t tc = r.Left >> ColShift; tc <= r.Right >> ColShift; ++tc) {
        std::vector<int32_t>& rules = FTiles[Key(tr, tc)];
        if (rules.empty() || rules.back() != rule) rules.push_back(rule);
      }
  }

  // The rules before `count` that may hold cells of the rectangles, each
  // once, in list order.
  std::vector<int32_t> Candidates(const std::vector<TXlsCellRange>& ranges, int32_t count) {
    FSeen.resize(size_t(count), 0);
    ++FStamp;
    std::vector<int32_t> found;
    const auto take = [&](int32_t rule) {
      if (rule >= count || FSeen[size_t(rule)] == FStamp) return;
      FSeen[size_t(rule)] = FStamp;
      found.push_back(rule);
    };
    for (const TXlsCellRange& r : ranges) {
      if (Tiles(r) > MaxTiles) {
        // A large rectangle looks at every rule.
        found.clear();
        for (int32_t rule = 0; rule < count; ++rule) found.push_back(rule);
        return found;
      }
      for (int32_t tr = r.Top >> RowShift; tr <= r.Bottom >> RowShift; ++tr)
        for (int32_t tc = r.Left >> ColShift; tc <= r.Right >> ColShift; ++tc) {
          const auto it = FTiles.find(Key(tr, tc));
          if (it != FTiles.end())
            for (const int32_t rule : it->second) take(rule);
        }
      for (const int32_t rule : FLarge) take(rule);
    }
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  static int64_t Tiles(const TXlsCellRange& r) {
    if (r.Bottom < r.Top || r.Right < r.Left) return 0;
    return (int64_t(r.Bottom >> RowShift) - (r.Top >> RowShift) + 1) *
           (int64_t(r.Right >> ColShift) - (r.Left >> ColShift) + 1);
  }
  static uint64_t Key(int32_t tileRow, int32_t tileCol) { return uint64_t(uint32_t(tileRow)) << 32 | uint32_t(tileCol); }

  std::unordered_map<uint64_t, std::vector<int32_t>> FTiles;
  std::vector<int32_t> FLarge;
  std::vector<uint32_t> FSeen;
  uint32_t FStamp = 0;
};

TDataValidationReading::TDataValidationReading(TDataValidationList& list)
    : FList(list), FIndex(std::make_unique<TIndex>()) {
  for (int32_t i = 0; i < list.Count(); ++i)
    for (const TXlsCellRange& r : list.FList[size_t(i)]->Ranges()) FIndex->Add(i, r);
}

TDataValidationReading::~TDataValidationReading() = default;

TDataValidationReading::TTaken TDataValidationReading::Add(std::unique_ptr<TDataValidation> validation,
                                                           const std::vector<TXlsCellRange>& ranges,
                                                           const TNameRecordList* names, const TCellAddress& base) {
  TTaken taken;
  if (ranges.empty()) return taken;
  const auto overlaps = [&](const TDataValidation& dv) {
    TXlsCellRange cut;
    for (const TXlsCellRange& a : dv.Ranges())
      for (const TXlsCellRange& b : ranges)
        if (Intersect(a, b, cut)) return true;
    return false;
  };
  for (const int32_t i : FIndex->Candidates(ranges, FList.Count())) {
    TDataValidation& dv = *FList.FList[size_t(i)];
    if (dv.IsEmpty() || !overlaps(dv)) continue;
    ++taken.Rules;
    // Each rectangle in turn, the rule's formulas following its base cell,
    // as ClearRange of the list does.
    for (const TXlsCellRange& range : ranges) {
      const TCellAddress before = dv.BaseCell();
      if (dv.ClearRange(range) && !dv.IsEmpty()) dv.RebaseFormulas(names, before, dv.BaseCell());
    }
    if (dv.IsEmpty()) {
      ++taken.Emptied;
      FEmptied.push_back(&dv);
    }
  }
  FList.EnsureHeader();
  validation->FRanges.clear();
  for (const TXlsCellRange& range : ranges)
    validation->FRanges.push_back(TXlsCellRange::Create(range.Top, range.Left, range.Bottom, range.Right));
  if (!base.IsNull()) validation->RebaseFormulas(names, base, validation->BaseCell());
  const int32_t index = FList.Count();
  for (const TXlsCellRange& r : validation->FRanges) FIndex->Add(index, r);
  FList.FList.push_back(std::move(validation));
  return taken;
}

void TDataValidationReading::Finish() {
  if (FEmptied.empty()) return;
  std::sort(FEmptied.begin(), FEmptied.end());
  std::erase_if(FList.FList, [&](const std::unique_ptr<TDataValidation>& dv) {
    return std::binary_search(FEmptied.begin(), FEmptied.end(), dv.get());
  });
  FEmptied.clear();
}

void TDataValidationList::ClearRange(const TXlsCellRange& range, bool clearHeaderWhenEmpty,
                                     const TNameRecordList* names) {
  bool touched = false;
  for (auto& dv : FList) {
    const TCellAddress before = dv->BaseCell();
    if (!dv->ClearRange(range)) continue;
    touched = true;
    // The cells that stay keep what their formulas refer to.
    if (!dv->IsEmpty()) dv->RebaseFormulas(names, before, dv->BaseCell());
  }
  if (touched) ShrinkList();
  if (clearHeaderWhenEmpty && FList.empty()) FHeaderData.reset();
}

void TDataValidationList::Clear() {
  FList.clear();
  FHeaderData.reset();
}

void TDataValidationList::ClearObjId() {
  if (FHeaderData) byte_fields::SetCardinal(*FHeaderData, 10, 0xFFFFFFFFu);
}

void TDataValidationList::CopyFrom(const TDataValidationList* other) {
  if (other == this) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  FHeaderData.reset();
  if (!other) return;
  FHeaderData = other->FHeaderData;
  for (const auto& dv : other->FList) FList.push_back(dv->Clone());
}

int32_t TDataValidationList::GetDataValidation(int32_t row, int32_t col, TXlsCellRange& range) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FList[size_t(i)]->Contains(row, col, range)) return i;
  range = TXlsCellRange::Null();
  return -1;
}

void TDataValidationList::ShrinkList() {
  FList.erase(std::remove_if(FList.begin(), FList.end(), [](const auto& dv) { return dv->IsEmpty(); }), FList.end());
}

int32_t TDataValidationList::GetCount(const TXlsCellRange& range) const {
  int32_t n = 0;
  for (const auto& dv : FList) n += dv->RecordCount(range) > 0 ? 1 : 0;
  return n;
}

void TDataValidationList::InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                                             int32_t rowCount, int32_t colCount, TRangeCopyMode copyMode,
                                             TZozInsertMode insertMode, const TNameRecordList* names) {
  for (auto& dv : FList)
    dv->InsertAndCopyRange(sourceRange, destRow, destCol, rowCount, colCount, copyMode, insertMode, names);
}

void TDataValidationList::DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount) {
  for (auto& dv : FList) dv->DeleteRange(range, rowCount, colCount);
  ShrinkList();
}

void TDataValidationList::MoveRange(const TXlsCellRange& range, int32_t destRow, int32_t destCol) {
  for (auto& dv : FList) dv->MoveRange(range, destRow, destCol);
  ShrinkList();
}

namespace {

// A rectangle after a range operation, with the cell its top-left cell was
// before it.
struct TMovedRect {
  TXlsCellRange Rect;
  int32_t OldTop = 0, OldLeft = 0;
};

// Where the rule's base cell will be taken from after the operation that
// maps each rectangle (null when none stays): the cell as it stands before.
template <class Map>
TCellAddress FutureBaseNow(const std::vector<TXlsCellRange>& ranges, Map map) {
  std::vector<TMovedRect> moved;
  for (const TXlsCellRange& r : ranges) {
    TMovedRect m;
    if (map(r, m)) moved.push_back(m);
  }
  std::vector<TXlsCellRange> rects;
  for (const TMovedRect& m : moved) rects.push_back(m.Rect);
  const TCellAddress base = MinCellBase0(rects);
  if (base.IsNull()) return base;
  for (const TMovedRect& m : moved)
    if (m.Rect.Top == base.Row() && m.Rect.Left == base.Col()) return TCellAddress::Create(m.OldTop, m.OldLeft);
  return TCellAddress();
}

}  // namespace

TCellAddress DvFutureBaseForShift(const std::vector<TXlsCellRange>& ranges, const TXlsCellRange& block,
                                  int32_t rowCount, int32_t colCount) {
  const int32_t rowShift = rowCount * block.RowCount(), colShift = colCount * block.ColCount();
  return FutureBaseNow(ranges, [&](const TXlsCellRange& r, TMovedRect& m) {
    TXlsCellRange n = r;
    const bool rowsMove = rowCount != 0 && r.Left >= block.Left && block.Right >= r.Right;
    const bool colsMove = colCount != 0 && r.Top >= block.Top && block.Bottom >= r.Bottom;
    ShiftRectForInsert(n.Top, n.Bottom, n.Left, n.Right, block, rowCount, colCount);
    if (n.Bottom < n.Top || n.Right < n.Left) return false;
    // The first line that stays, counted back over the shift.
    m.Rect = n;
    m.OldTop = rowsMove && n.Top >= block.Top ? n.Top - rowShift : n.Top;
    m.OldLeft = colsMove && n.Left >= block.Left ? n.Left - colShift : n.Left;
    return true;
  });
}

TCellAddress DvFutureBaseForMove(const std::vector<TXlsCellRange>& ranges, const TXlsCellRange& range, int32_t destRow,
                                 int32_t destCol) {
  const TXlsCellRange dest =
      TXlsCellRange::Create(destRow, destCol, destRow + range.RowCount() - 1, destCol + range.ColCount() - 1);
  return FutureBaseNow(ranges, [&](const TXlsCellRange& r, TMovedRect& m) {
    m.OldTop = r.Top;
    m.OldLeft = r.Left;
    m.Rect = r;
    if (Inside(r, range)) {
      m.Rect = Offset(r, destRow - range.Top, destCol - range.Left);
      return true;
    }
    return !Inside(r, dest);
  });
}

void TDataValidationList::RebaseForShift(const TXlsCellRange& block, int32_t rowCount, int32_t colCount,
                                         const TNameRecordList* names) {
  if (rowCount == 0 && colCount == 0) return;
  for (auto& dv : FList) {
    TCellAddress future;
    try {
      future = DvFutureBaseForShift(dv->Ranges(), block, rowCount, colCount);
    } catch (const EDedoDivException&) {
      continue;  // The shift itself refuses; nothing moves.
    }
    dv->RebaseFormulas(names, dv->BaseCell(), future);
  }
}

void TDataValidationList::RebaseForMove(const TXlsCellRange& range, int32_t destRow, int32_t destCol,
                                        const TNameRecordList* names) {
  for (auto& dv : FList)
    dv->RebaseFormulas(names, dv->BaseCell(), DvFutureBaseForMove(dv->Ranges(), range, destRow, destCol));
}

void TDataValidationList::CopyOver(const TXlsCellRange& source, int32_t rowOffset, int32_t colOffset,
                                  const TNameRecordList* names) {
  // Every part is worked out before any rule changes: the copy may land on
  // the source itself.
  std::vector<std::pair<TXlsCellRange, const TDataValidation*>> parts;
  for (const auto& dv : FList)
    for (const TXlsCellRange& r : dv->Ranges()) {
      TXlsCellRange part;
      if (!Intersect(r, source, part)) continue;
      const TXlsCellRange moved = Offset(part, rowOffset, colOffset);
      if (moved.Top < 0 || moved.Left < 0 || moved.Bottom > TZozConsts::Max_Rows() ||
          moved.Right > TZozConsts::Max_Columns())
        continue;
      parts.emplace_back(moved, dv.get());
    }
  struct TCopy {
    TXlsCellRange Moved;
    std::unique_ptr<TDataValidation> Definition;
    TCellAddress WrittenAt;
  };
  std::vector<TCopy> copies;
  for (const auto& [moved, dv] : parts) {
    // The definition alone; its cells are given with AddRange. Its
    // formulas are those of the source's base cell, moved with the cells.
    std::unique_ptr<TDataValidation> copy = dv->Clone();
    copy->FRanges.clear();
    const TCellAddress base = dv->BaseCell();
    copies.push_back({moved, std::move(copy), TCellAddress::Create(base.Row() + rowOffset, base.Col() + colOffset)});
  }
  for (TCopy& c : copies) AddRange(c.Moved, std::move(c.Definition), false, names, c.WrittenAt);
}

int32_t TDataValidationList::TotalSize(const TXlsCellRange& range) {
  ShrinkList();
  int32_t sum = 0;
  for (const auto& dv : FList) sum += dv->TotalSize(range);
  return sum == 0 && !WritesEmptyHeader(range) ? 0 : sum + HeaderLength + 8;
}

bool TDataValidationList::WritesEmptyHeader(const TXlsCellRange& range) const {
  return FHeaderData.has_value() && range.IsNull();
}

void TDataValidationList::SaveToStream(IDataStream& dataStream, TSaveData&, const TXlsCellRange& range) {
  ShrinkList();
  // The count is that of the DV records that follow, not of the rules.
  int32_t records = 0;
  for (const auto& dv : FList) records += dv->RecordCount(range);
  if (records == 0 && !WritesEmptyHeader(range)) return;
  const TBytes header = FHeaderData ? *FHeaderData : DefaultHeader();
  dataStream.WriteHeader(Xlr::DVAL, uint16_t(HeaderLength + 4));
  dataStream.Write(header.data(), header.size());
  dataStream.Write32(uint32_t(records));
  for (const auto& dv : FList) dv->SaveToStream(dataStream, range);
}

int32_t TDataValidationList::Get_xWindow() const {
  return FHeaderData ? int32_t(byte_fields::GetCardinal(*FHeaderData, 2)) : 0;
}

int32_t TDataValidationList::Get_yWindow() const {
  return FHeaderData ? int32_t(byte_fields::GetCardinal(*FHeaderData, 6)) : 0;
}

bool TDataValidationList::Get_DisablePrompts() const { return FHeaderData && ((*FHeaderData)[0] & 1) != 0; }

void TDataValidationList::SetWindow(int32_t pos, int32_t value) {
  if (value < 0 || value > 65535)
    TZozMessages::ThrowException(TZozErr::ErrInvalidValue, {UString(u"xyWindow"), value, 0, 65535});
  byte_fields::SetCardinal(EnsureHeader(), pos, uint32_t(value));
}

void TDataValidationList::Set_xWindow(int32_t value) { SetWindow(2, value); }
void TDataValidationList::Set_yWindow(int32_t value) { SetWindow(6, value); }

void TDataValidationList::Set_DisablePrompts(bool value) {
  TBytes& h = EnsureHeader();
  h[0] = uint8_t(value ? (h[0] | 1) : (h[0] & ~1));
}

}  // namespace dedodiv
