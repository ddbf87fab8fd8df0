// Cell hyperlinks: the HLINK and HLINKTOOLTIP records, and the list's
// range operations.

#include "spreadsheet/model/hyperlinks.h"

#include <algorithm>
#include <cstring>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/range_shift.h"
#include "spreadsheet/sheetparts/record_clone.h"

namespace dedodiv {

const uint8_t THLinkRecord::HLINKGUID[16] = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                             0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
const uint8_t THLinkRecord::URLGUID[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                           0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
const uint8_t THLinkRecord::FILEGUID[16] = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                            0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

namespace {

constexpr uint32_t kHasMoniker = 0x001;
constexpr uint32_t kAbsolute = 0x002;
constexpr uint32_t kHasTextMark = 0x008;
constexpr uint32_t kHasDescription = 0x014;
constexpr uint32_t kHasTargetFrame = 0x080;
constexpr uint32_t kMonikerIsString = 0x100;
constexpr size_t kMaxTipUnits = 255;

[[noreturn]] void InvalidLink() { XlsMessages::ThrowException(TXlsErr::ErrInvalidHyperLink); }

// Reads an HLINK body; every read past the end is refused.
class TLinkReader {
 public:
  explicit TLinkReader(const TBytes& data) : FData(data) {}
  size_t Pos = 0;
  void Need(uint64_t n) const {
    if (Pos + n > FData.size()) InvalidLink();
  }
  uint32_t Word() {
    Need(2);
    uint32_t v = FData[Pos] | (FData[Pos + 1] << 8);
    Pos += 2;
    return v;
  }
  uint32_t Cardinal() {
    uint32_t lo = Word();
    return lo | (Word() << 16);
  }
  void Skip(uint64_t n) {
    Need(n);
    Pos += size_t(n);
  }
  bool At(const uint8_t* guid) const { return Pos + 16 <= FData.size() && std::memcmp(&FData[Pos], guid, 16) == 0; }
  // The UTF-16LE text of n bytes from the position, cut at its first NUL.
  UString Utf16(uint64_t n) {
    Need(n);
    UString s;
    for (size_t i = 0; i + 1 < n; i += 2) {
      char16_t c = char16_t(FData[Pos + i] | (FData[Pos + i + 1] << 8));
      if (c == 0) break;
      s += c;
    }
    Pos += size_t(n);
    return s;
  }
  UString CountedString(bool byteCounted) {
    uint64_t n = Cardinal();
    uint64_t size = byteCounted ? n : n * 2;
    Need(size);
    UString s = Utf16(size >= 2 ? size - 2 : 0);
    Pos += size_t(size >= 2 ? 2 : size);
    return s;
  }

 private:
  const TBytes& FData;
};

// Appends to out when there is one; always counts.
struct TLinkWriter {
  TBytes* Out;
  int32_t& Count;
  void Bytes(const uint8_t* b, size_t n) {
    if (Out) Out->insert(Out->end(), b, b + n);
    Count += int32_t(n);
  }
  void Word(uint32_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    Bytes(b, 2);
  }
  void Cardinal(uint32_t v) {
    Word(v & 0xFFFF);
    Word(v >> 16);
  }
  void Utf16(const UString& s) {
    for (char16_t c : s) Word(c);
  }
  void CharCounted(const UString& s) {
    if (s.empty()) return;
    Cardinal(uint32_t(s.size() + 1));
    Utf16(s);
    Word(0);
  }
  void ByteCounted(const UString& s) {
    if (s.empty()) return;
    Cardinal(uint32_t(2 * s.size() + 2));
    Utf16(s);
    Word(0);
  }
};

bool IsRootedPath(const UString& s) {
  if (s.empty()) return false;
  if (s[0] == u'\\' || s[0] == u'/') return true;
  return s.size() >= 2 && s[1] == u':';
}

// Cut to at most max code units without splitting a surrogate pair.
UString CutUnits(const UString& s, size_t max) {
  if (s.size() <= max) return s;
  int32_t n = int32_t(max);
  CharUtils::SameOrLess(s, 0, n);
  return s.substr(0, size_t(n));
}


}  // namespace

// ---- TScreenTipRecord ----

std::unique_ptr<TScreenTipRecord> TScreenTipRecord::CreateFromBiff8(const TBytes& data) {
  if (data.size() < 12) InvalidLink();
  auto tip = std::make_unique<TScreenTipRecord>();
  tip->FirstRow = byte_fields::GetWord(data, 2);
  tip->LastRow = byte_fields::GetWord(data, 4);
  tip->FirstCol = byte_fields::GetWord(data, 6);
  tip->LastCol = byte_fields::GetWord(data, 8);
  for (size_t i = 10; i + 2 <= data.size() - 2; i += 2)
    tip->FText += char16_t(data[i] | (data[i + 1] << 8));
  return tip;
}

std::unique_ptr<TScreenTipRecord> TScreenTipRecord::CreateNew(const UString& text) {
  auto tip = std::make_unique<TScreenTipRecord>();
  tip->FText = text;
  return tip;
}

UString TScreenTipRecord::TrimmedText() const { return CutUnits(FText, kMaxTipUnits); }

std::unique_ptr<TBaseRecord> TScreenTipRecord::DoCopyTo(TSheetInfo*) const {
  auto copy = std::make_unique<TScreenTipRecord>();
  copy->FText = FText;
  copy->FirstRow = FirstRow;
  copy->LastRow = LastRow;
  copy->FirstCol = FirstCol;
  copy->LastCol = LastCol;
  return copy;
}

void TScreenTipRecord::SaveToStream(IDataStream& dataStream, TSaveData&, int32_t) {
  if (FText.empty()) return;
  Biff8Utils::CheckRow(FirstRow);
  Biff8Utils::CheckRow(LastRow);
  Biff8Utils::CheckCol(FirstCol);
  Biff8Utils::CheckCol(LastCol);
  const UString text = TrimmedText();
  dataStream.WriteHeader(RecordId, uint16_t(TotalSizeNoHeaders()));
  dataStream.Write16(RecordId);
  dataStream.Write16(uint16_t(FirstRow));
  dataStream.Write16(uint16_t(LastRow));
  dataStream.Write16(uint16_t(FirstCol));
  dataStream.Write16(uint16_t(LastCol));
  for (char16_t c : text) dataStream.Write16(c);
  dataStream.Write16(0);
}

int32_t TScreenTipRecord::TotalSizeNoHeaders() const {
  return FText.empty() ? 0 : 12 + 2 * int32_t(TrimmedText().size());
}

int32_t TScreenTipRecord::TotalSize() const { return FText.empty() ? 0 : TotalSizeNoHeaders() + 4; }

// ---- THLinkRecord ----

std::unique_ptr<THLinkRecord> THLinkRecord::CreateFromBiff8(const TBytes& data) {
  auto link = std::make_unique<THLinkRecord>();
  link->LoadFromBiff8(data);
  return link;
}

std::unique_ptr<THLinkRecord> THLinkRecord::CreateNew(const TXlsCellRange& range, const THyperLink& link) {
  auto result = std::make_unique<THLinkRecord>();
  result->SetCellRange(range);
  result->SetProperties(link);
  return result;
}

std::unique_ptr<THLinkRecord> THLinkRecord::Clone(const THLinkRecord* link) {
  if (!link) return nullptr;
  auto copy = std::make_unique<THLinkRecord>();
  copy->R1 = link->R1;
  copy->R2 = link->R2;
  copy->C1 = link->C1;
  copy->C2 = link->C2;
  copy->Id = link->Id;
  copy->FLinkType = link->FLinkType;
  copy->FDescription = link->FDescription;
  copy->FTargetFrame = link->FTargetFrame;
  copy->FTextMark = link->FTextMark;
  copy->FText = link->FText;
  copy->Hint = CloneRecordAs(link->Hint.get(), nullptr);
  return copy;
}

void THLinkRecord::LoadFromBiff8(const TBytes& data) {
  TLinkReader r(data);
  R1 = int32_t(r.Word());
  R2 = int32_t(r.Word());
  C1 = int32_t(r.Word());
  C2 = int32_t(r.Word());
  r.Skip(20);
  const uint32_t flags = r.Cardinal() & 0xFFFF;
  FDescription = (flags & 0x010) ? r.CountedString(false) : UString();
  FTargetFrame = (flags & kHasTargetFrame) ? r.CountedString(false) : UString();
  FText.clear();
  const bool moniker = (flags & kHasMoniker) != 0;
  if (moniker && !(flags & kMonikerIsString) && r.At(URLGUID)) {
    FLinkType = THyperLinkType::URL;
    r.Skip(16);
    FText = r.CountedString(true);
  } else if (moniker && !(flags & kMonikerIsString) && r.At(FILEGUID)) {
    FLinkType = THyperLinkType::LocalFile;
    r.Skip(16);
    const uint32_t levels = r.Word();
    for (uint32_t i = 0; i < levels; ++i) FText += u"..\\";
    const uint32_t ansiLen = r.Cardinal();
    r.Need(uint64_t(ansiLen) + 24);
    UString ansi;
    for (uint32_t i = 0; ansiLen >= 2 && i + 1 < ansiLen; ++i) ansi += char16_t(data[r.Pos + i]);
    r.Skip(uint64_t(ansiLen) + 24);
    const uint32_t unicodeSize = r.Cardinal();
    if (unicodeSize != 0) {
      const uint32_t bytes = r.Cardinal();
      r.Skip(2);
      FText += r.Utf16(bytes);
    } else {
      FText += ansi;
    }
  } else if (moniker && (flags & kMonikerIsString)) {
    FLinkType = THyperLinkType::UNC;
    FText = r.CountedString(false);
  } else {
    FLinkType = THyperLinkType::CurrentWorkbook;
  }
  FTextMark = (flags & kHasTextMark) ? r.CountedString(false) : UString();
}

uint32_t THLinkRecord::OptionFlags() const {
  uint32_t flags = 0;
  if (FLinkType != THyperLinkType::CurrentWorkbook) flags |= kHasMoniker;
  if (FLinkType == THyperLinkType::URL || FLinkType == THyperLinkType::UNC ||
      (FLinkType == THyperLinkType::LocalFile && IsRootedPath(FText)))
    flags |= kAbsolute;
  if (!FTextMark.empty()) flags |= kHasTextMark;
  if (!FDescription.empty()) flags |= kHasDescription;
  if (!FTargetFrame.empty()) flags |= kHasTargetFrame;
  if (FLinkType == THyperLinkType::UNC) flags |= kMonikerIsString;
  return flags;
}

THyperLink THLinkRecord::GetProperties(const UString& baseUrl) const {
  return THyperLink::Create(FLinkType, FText, baseUrl, FDescription, FTargetFrame, FTextMark,
                            Hint ? Hint->FText : UString());
}

void THLinkRecord::SetProperties(const THyperLink& link) {
  FLinkType = link.FLinkType;
  FDescription = link.FDescription;
  FTargetFrame = link.FTargetFrame;
  FText = link.FText;
  FTextMark = link.FTextMark;
  if (link.FHint.empty())
    Hint.reset();
  else if (Hint)
    Hint->FText = link.FHint;
  else
    Hint = TScreenTipRecord::CreateNew(link.FHint);
}

void THLinkRecord::SetCellRange(const TXlsCellRange& range) {
  R1 = range.Top;
  C1 = range.Left;
  R2 = range.Bottom;
  C2 = range.Right;
}

void THLinkRecord::Offset(int32_t rowDelta, int32_t colDelta) {
  R1 += rowDelta;
  R2 += rowDelta;
  C1 += colDelta;
  C2 += colDelta;
}

void THLinkRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t aRowCount, int32_t aColCount) {
  ShiftRectForInsert(R1, R2, C1, C2, range, aRowCount, aColCount);
}

bool THLinkRecord::Intersects(const TXlsCellRange& range) const {
  return R1 <= range.Bottom && R2 >= range.Top && C1 <= range.Right && C2 >= range.Left;
}

bool THLinkRecord::InsideOf(const TXlsCellRange& range) const {
  return R1 >= range.Top && R2 <= range.Bottom && C1 >= range.Left && C2 <= range.Right;
}

void THLinkRecord::SaveBiff8Data(TBytes* out, bool withRange, int32_t& count) const {
  TLinkWriter w{out, count};
  if (withRange) {
    Biff8Utils::CheckRow(R1);
    Biff8Utils::CheckRow(R2);
    Biff8Utils::CheckCol(C1);
    Biff8Utils::CheckCol(C2);
    w.Word(uint32_t(R1));
    w.Word(uint32_t(R2));
    w.Word(uint32_t(C1));
    w.Word(uint32_t(C2));
  } else {
    // The count always includes the range.
    count += 8;
  }
  w.Bytes(HLINKGUID, 16);
  w.Cardinal(2);
  w.Cardinal(OptionFlags());
  w.CharCounted(FDescription);
  w.CharCounted(FTargetFrame);
  switch (FLinkType) {
    case THyperLinkType::URL:
      w.Bytes(URLGUID, 16);
      w.ByteCounted(FText);
      break;
    case THyperLinkType::LocalFile: {
      w.Bytes(FILEGUID, 16);
      uint32_t levels = 0;
      size_t p = 0;
      while (FText.compare(p, 3, u"..\\") == 0) {
        ++levels;
        p += 3;
      }
      const UString path = FText.substr(p);
      w.Word(levels);
      w.Cardinal(uint32_t(path.size() + 1));
      bool wide = false;
      for (char16_t c : path) {
        const uint8_t b = c <= 255 ? uint8_t(c) : uint8_t('?');
        wide = wide || c > 255;
        w.Bytes(&b, 1);
      }
      const uint8_t zeros[20] = {};
      w.Bytes(zeros, 1);
      w.Word(0xFFFF);
      w.Word(0xDEAD);
      w.Bytes(zeros, 20);
      if (!wide) {
        w.Cardinal(0);
      } else {
        const uint32_t b = uint32_t(2 * path.size());
        w.Cardinal(b + 6);
        w.Cardinal(b);
        w.Word(3);
        w.Utf16(path);
      }
      break;
    }
    case THyperLinkType::UNC:
      w.CharCounted(FText);
      break;
    case THyperLinkType::CurrentWorkbook:
      break;
    default:
      XlsMessages::ThrowException(TXlsErr::ErrInvalidHyperLinkType, {int32_t(FLinkType)});
  }
  w.CharCounted(FTextMark);
}

int32_t THLinkRecord::CalcBiff8Len() const {
  int32_t count = 0;
  SaveBiff8Data(nullptr, false, count);
  return count;
}

TBytes THLinkRecord::GetHLinkStream() const {
  TBytes out;
  int32_t count = 0;
  SaveBiff8Data(&out, false, count);
  return out;
}

int32_t THLinkRecord::TotalSize() const {
  const int32_t len = CalcBiff8Len();
  // One record with a 16-bit length and no CONTINUE: a larger body cannot be written.
  if (len > 8224) InvalidLink();
  return 4 + len + (Hint ? Hint->TotalSize() : 0);
}

int32_t THLinkRecord::TotalRangeSize(const TXlsCellRange& range) const {
  return Intersects(range) ? TotalSize() : 0;
}

void THLinkRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData) {
  TBytes body;
  int32_t count = 0;
  SaveBiff8Data(&body, true, count);
  if (body.size() > 8224) InvalidLink();
  dataStream.WriteHeader(uint16_t(Id), uint16_t(body.size()));
  dataStream.Write(body.data(), body.size());
  if (Hint) {
    Hint->FirstRow = R1;
    Hint->LastRow = R2;
    Hint->FirstCol = C1;
    Hint->LastCol = C2;
    Hint->SaveToStream(dataStream, saveData, 0);
  }
}

void THLinkRecord::SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range) {
  if (Intersects(range)) SaveToStream(dataStream, saveData);
}

// ---- THLinkList ----

THLinkRecord* THLinkList::Item(int32_t index) const {
  if (index < 0 || index >= Count()) throw ERangeError(u"Range check error");
  return FList[size_t(index)].get();
}

int32_t THLinkList::Add(std::unique_ptr<THLinkRecord> link) {
  FList.push_back(std::move(link));
  return Count() - 1;
}

void THLinkList::Delete(int32_t index) {
  Item(index);
  FList.erase(FList.begin() + index);
}

void THLinkList::Sort() {
  std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
    return a->R1 != b->R1 ? a->R1 < b->R1 : a->C1 < b->C1;
  });
}

void THLinkList::SetCellRange(int32_t index, const TXlsCellRange& range) { Item(index)->SetCellRange(range); }

void THLinkList::Loop(const TXlsCellRange& range, bool onlyContained,
                      const std::function<void(THLinkRecord&)>& proc) {
  for (size_t i = 0; i < FList.size(); ++i) {
    THLinkRecord& link = *FList[i];
    if (onlyContained ? link.InsideOf(range) : link.Intersects(range)) proc(link);
  }
}

void THLinkList::CopyFrom(const THLinkList* source) {
  if (!source) return;
  if (source == this) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  for (const auto& link : source->FList) FList.push_back(THLinkRecord::Clone(link.get()));
}

void THLinkList::CopyObjectsFrom(const THLinkList* source, const TXlsCellRange& range, int32_t rowOfs,
                                 int32_t colOfs) {
  if (!source) return;
  const size_t n = source->FList.size();
  for (size_t i = 0; i < n; ++i) {
    const THLinkRecord& link = *source->FList[i];
    if (!link.InsideOf(range)) continue;
    auto copy = THLinkRecord::Clone(&link);
    copy->Offset(rowOfs, colOfs);
    FList.push_back(std::move(copy));
  }
}

void THLinkList::InsertAndCopyRange(const TXlsCellRange& sourceRange, TZozInsertMode insertMode, int32_t destRow,
                                    int32_t destCol, int32_t aRowCount, int32_t aColCount, TRangeCopyMode copyMode,
                                    bool changesThisSheet) {
  const int32_t rows = sourceRange.RowCount(), cols = sourceRange.ColCount();
  TXlsCellRange block = TXlsCellRange::Create(destRow, destCol, destRow + rows - 1, destCol + cols - 1);
  if (insertMode == TZozInsertMode::ShiftRowDown) block.Left = 0;
  if (insertMode == TZozInsertMode::ShiftColRight) block.Top = 0;
  if (changesThisSheet)
    for (auto& link : FList) link->ArrangeInsertRange(block, aRowCount, aColCount);
  if (copyMode == TRangeCopyMode::None || (aRowCount <= 0 && aColCount <= 0)) return;

  const int32_t top = sourceRange.Top >= destRow ? sourceRange.Top + aRowCount * rows : sourceRange.Top;
  const int32_t left = sourceRange.Left >= destCol ? sourceRange.Left + aColCount * cols : sourceRange.Left;
  const TXlsCellRange moved = TXlsCellRange::Create(top, left, top + rows - 1, left + cols - 1);
  std::vector<const THLinkRecord*> inside;
  for (const auto& link : FList)
    if (link->InsideOf(moved)) inside.push_back(link.get());
  std::vector<std::unique_ptr<THLinkRecord>> copies;
  for (const THLinkRecord* link : inside) {
    for (int32_t i = 0; i < aRowCount; ++i) {
      copies.push_back(THLinkRecord::Clone(link));
      copies.back()->Offset(destRow - top + i * rows, destCol - left);
    }
    for (int32_t j = 0; j < aColCount; ++j) {
      copies.push_back(THLinkRecord::Clone(link));
      copies.back()->Offset(destRow - top, destCol - left + j * cols);
    }
  }
  for (auto& c : copies) FList.push_back(std::move(c));
}

void THLinkList::DeleteRange(const TXlsCellRange& range, int32_t aRowCount, int32_t aColCount,
                             bool changesThisSheet) {
  const TXlsCellRange deleted =
      TXlsCellRange::Create(range.Top, range.Left, range.Bottom + std::max(aRowCount - 1, 0) * range.RowCount(),
                            range.Right + std::max(aColCount - 1, 0) * range.ColCount());
  for (int32_t i = Count() - 1; i >= 0; --i) {
    THLinkRecord& link = *FList[size_t(i)];
    if (link.InsideOf(deleted)) {
      FList.erase(FList.begin() + i);
      continue;
    }
    if (changesThisSheet) link.ArrangeInsertRange(range, -aRowCount, -aColCount);
    if (link.R2 < link.R1 || link.C2 < link.C1) FList.erase(FList.begin() + i);
  }
}

void THLinkList::MoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, bool changesThisSheet) {
  if (!changesThisSheet) return;
  const TXlsCellRange dest =
      TXlsCellRange::Create(newRow, newCol, newRow + range.RowCount() - 1, newCol + range.ColCount() - 1);
  for (int32_t i = Count() - 1; i >= 0; --i) {
    THLinkRecord& link = *FList[size_t(i)];
    if (link.InsideOf(range))
      link.Offset(newRow - range.Top, newCol - range.Left);
    else if (link.InsideOf(dest))
      FList.erase(FList.begin() + i);
  }
}

void THLinkList::ClearRange(const TXlsCellRange& range) {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (FList[size_t(i)]->InsideOf(range)) FList.erase(FList.begin() + i);
}

void THLinkList::SaveToStream(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range) {
  Sort();
  for (auto& link : FList) {
    if (range.IsNull())
      link->SaveToStream(dataStream, saveData);
    else
      link->SaveRangeToStream(dataStream, saveData, range);
  }
}

int32_t THLinkList::TotalSize(const TXlsCellRange& range) const {
  int32_t total = 0;
  for (const auto& link : FList) total += range.IsNull() ? link->TotalSize() : link->TotalRangeSize(range);
  return total;
}

}  // namespace dedodiv
