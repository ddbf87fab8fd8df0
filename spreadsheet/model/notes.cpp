// Cell notes: the NOTE record, the per-row note lists and the author list.

#include "spreadsheet/model/notes.h"

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/records/biff_string.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/values/client_anchor.h"

namespace dedodiv {

TNoteRecord::TNoteRecord() = default;
TNoteRecord::~TNoteRecord() = default;

std::unique_ptr<TNoteRecord> TNoteRecord::CreateFromData(const TBytes& data) {
  if (data.size() < 11) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  auto note = std::make_unique<TNoteRecord>();
  note->OptionFlags = byte_fields::GetWord(data, 4);
  note->ObjId = byte_fields::GetWord(data, 6);
  const int64_t chars = byte_fields::GetWord(data, 8);
  const int64_t charSize = (data[10] & 1) ? 2 : 1;
  if (11 + chars * charSize > int64_t(data.size())) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  int32_t size = 0;
  StrOps::GetSimpleString(true, data, 8, false, 0, note->Author, size);
  return note;
}

// ---- TBiff5NoteRecord ----

TBiff5NoteRecord::TBiff5NoteRecord(const TBytes& data, const TEncoding* encoding) {
  constexpr int32_t TextAt = 6;
  if (data.size() < size_t(TextAt)) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  Row = byte_fields::GetWord(data, 0) + 1;
  Col = byte_fields::GetWord(data, 2) + 1;
  const int32_t count = int32_t(data.size()) - TextAt;
  Note = encoding ? StrOps::GetBiff5String(false, data, TextAt, count, encoding)
                  : StrOps::UnCompressUnicode(data, TextAt, count);
}

std::unique_ptr<TBaseRecord> TBiff5NoteRecord::DoCopyTo(TSheetInfo*) const {
  auto copy = std::make_unique<TBiff5NoteRecord>();
  copy->Row = Row;
  copy->Col = Col;
  copy->Note = Note;
  return copy;
}

void TBiff5NoteRecord::SaveToStream(IDataStream&, TSaveData&, int32_t) {
  TZozMessages::ThrowException(TZozErr::ErrInternal);
}

// ---- TNoteRecord ----

std::unique_ptr<TNoteRecord> TNoteRecord::CreateNew(const UString& author) {
  auto note = std::make_unique<TNoteRecord>();
  note->Author = author;
  return note;
}

UString TNoteRecord::GetAuthor() const {
  if (Author.empty()) return u"a";
  int32_t n = std::min(int32_t(Author.size()), TZozConsts::Max_CommentAuthor());
  if (n < int32_t(Author.size())) CharUtils::SameOrLess(Author, 0, n);
  return Author.substr(0, size_t(n));
}

TBytes TNoteRecord::Biff8Author() const {
  TExcelString s = TExcelString::Create(TStrLenLength::is16bits, GetAuthor(), false);
  TBytes bytes(size_t(s.TotalSize()) + 1);
  s.CopyToPtr(bytes, 0);
  return bytes;
}

void TNoteRecord::FixDwg(int32_t, int32_t, TSheetInfo*) {
  // An unlinked note has no shape to copy. Linked notes are re-linked by the
  // drawing layer, which places the copy of the shape beside the new cell.
  if (!Dwg) return;
  XlsMessages::ThrowException(TXlsErr::ErrNotImplemented);
}

void TNoteRecord::ArrangeCopyRange(const TXlsCellRange&, int32_t row, int32_t, int32_t, TSheetInfo* sheetInfo) {
  FixDwg(row, -1, sheetInfo);
}

std::unique_ptr<TBaseRecord> TNoteRecord::DoCopyTo(TSheetInfo*) const {
  auto copy = std::make_unique<TNoteRecord>();
  copy->OptionFlags = OptionFlags;
  copy->ObjId = 0;
  copy->Author = Author;
  copy->Dwg = Dwg;
  copy->Text = Text;
  // The copy's box is its own: changing one never changes the other.
  if (Box) copy->Box = std::static_pointer_cast<TObjectProperties>(Box->Clone());
  copy->BoxAnchor = BoxAnchor;
  return copy;
}

TClientAnchor TNoteRecord::GetAnchor(int32_t row, int32_t col) const {
  if (!BoxAnchor.HasValue()) return TClientAnchor::Null();
  auto clampRow = [](int64_t r) { return int32_t(std::clamp<int64_t>(r, 0, TZozConsts::Max_Rows())); };
  auto clampCol = [](int64_t c) { return int32_t(std::clamp<int64_t>(c, 0, TZozConsts::Max_Columns())); };
  TClientAnchor a = BoxAnchor;
  a.FRow1 = clampRow(int64_t(row) + BoxAnchor.FRow1);
  a.FRow2 = clampRow(int64_t(row) + BoxAnchor.FRow2);
  a.FCol1 = clampCol(int64_t(col) + BoxAnchor.FCol1);
  a.FCol2 = clampCol(int64_t(col) + BoxAnchor.FCol2);
  return a;
}

void TNoteRecord::SetBox(IObjectProperties box, int32_t row, int32_t col) {
  Box = std::move(box);
  BoxAnchor = Box ? Box->FAnchor : TClientAnchor::Null();
  if (!BoxAnchor.HasValue()) return;
  BoxAnchor.FRow1 -= row;
  BoxAnchor.FRow2 -= row;
  BoxAnchor.FCol1 -= col;
  BoxAnchor.FCol2 -= col;
}

void TNoteRecord::SaveToStream(IDataStream& dataStream, TSaveData&, int32_t) {
  dataStream.Write16(OptionFlags);
  dataStream.Write16(uint16_t(ObjId));
  const TBytes author = Biff8Author();
  dataStream.Write(author.data(), author.size());
}

int32_t TNoteRecord::TotalSizeNoHeaders() const { return 4 + 4 + int32_t(Biff8Author().size()); }

int32_t TNoteRecordList::WalkRange(IDataStream* dataStream, TSaveData* saveData, int32_t row,
                                   const TXlsCellRange& range) const {
  if (row < range.Top || row > range.Bottom) return 0;
  int32_t total = 0;
  int32_t i;
  Find(range.Left, i);
  for (; i < Count() && FList[size_t(i)].Get_Col() <= range.Right; ++i) {
    auto* note = static_cast<TNoteRecord*>(FList[size_t(i)].Get_AsRecord());
    if (!note) continue;
    const int32_t size = note->TotalSizeNoHeaders();
    if (dataStream) {
      // Every check comes before the first byte of the record.
      Biff8Utils::CheckRow(row);
      Biff8Utils::CheckCol(FList[size_t(i)].Get_Col());
      if (note->ObjId < 0 || note->ObjId > 0xFFFF)
        XlsMessages::ThrowException(TXlsErr::ErrTooManyEntries, {note->ObjId, 0xFFFF});
      dataStream->WriteHeader(TNoteRecord::RecordId, uint16_t(size));
      dataStream->Write16(uint16_t(row));
      dataStream->Write16(uint16_t(FList[size_t(i)].Get_Col()));
      note->SaveToStream(*dataStream, *saveData, row);
    }
    total += size + TRecordHeader::Len;
  }
  return total;
}

void TNoteAuthorList::AddAuthor(const UString& author) {
  if (FListByAuthors.count(author)) return;
  FListByAuthors.emplace(author, Count());
  FListById.push_back(author);
}

int32_t TNoteAuthorList::GetId(const UString& author) const {
  auto it = FListByAuthors.find(author);
  if (it == FListByAuthors.end()) throw EDedoDivException(u"Key not found in uDictionary");
  return it->second;
}

TNoteList::TNoteList() = default;
TNoteList::~TNoteList() = default;

TDrawing& TNoteList::EnsureDrawing() {
  if (!Drawing) Drawing = std::make_unique<TDrawing>();
  return *Drawing;
}

TDrawing& TNoteList::EnsureHeaderImages() {
  if (!HeaderImages) HeaderImages = std::make_unique<TDrawing>();
  return *HeaderImages;
}

namespace {

// Moves the corners of the legacy objects at or past `at` (a row or a
// column, 0-based) by `by`, for objects within rows (or columns) lo..hi of
// the other axis. A corner that falls before `at` in a deletion lands on it.
void ShiftLegacyObjects(TDrawing* drawing, bool columns, int32_t at, int32_t by, int32_t lo, int32_t hi) {
  if (!drawing || by == 0) return;
  const int32_t last = columns ? TZozConsts::Max_Columns() : TZozConsts::Max_Rows();
  for (const IObjectProperties& p : drawing->LegacyObjects()) {
    TClientAnchor& a = p->FAnchor;
    if (!a.HasValue() || a.FChartCoords || a.FAnchorType == TZozAnchorType::DontMoveAndDontResize) continue;
    int32_t& c1 = columns ? a.FCol1 : a.FRow1;
    int32_t& c2 = columns ? a.FCol2 : a.FRow2;
    const int32_t o1 = columns ? a.FRow1 : a.FCol1, o2 = columns ? a.FRow2 : a.FCol2;
    if (o1 < lo || o2 > hi) continue;
    auto move = [&](int32_t c) {
      if (c < at) return c;
      return std::clamp(by < 0 && c < at - by ? at : c + by, 0, last);
    };
    if (a.FAnchorType == TZozAnchorType::MoveAndDontResize) {
      if (c1 < at) continue;
      const int32_t size = c2 - c1;
      c1 = move(c1);
      c2 = std::min(c1 + size, last);
    } else {
      c1 = move(c1);
      c2 = move(c2);
    }
  }
}

bool IsRangeMode(TZozInsertMode mode) {
  return mode == TZozInsertMode::ShiftRangeDown || mode == TZozInsertMode::ShiftRangeRight;
}

}  // namespace

void TNoteList::InsertAndCopyRange(const TXlsCellRange& sourceRange, TZozInsertMode insertMode, int32_t destRow,
                                   int32_t destCol, int32_t rowCount, int32_t colCount, TRangeCopyMode copyMode,
                                   TSheetInfo* sheetInfo) {
  TBaseRowColList::InsertAndCopyRange(sourceRange, insertMode, destRow, destCol, rowCount, colCount, copyMode,
                                      sheetInfo);
  if (insertMode == TZozInsertMode::NoneDown || insertMode == TZozInsertMode::NoneRight) return;
  const bool range = IsRangeMode(insertMode);
  if (colCount > 0)
    ShiftLegacyObjects(Drawing.get(), true, destCol, colCount * sourceRange.ColCount(),
                       range ? sourceRange.Top : 0, range ? sourceRange.Bottom : TZozConsts::Max_Rows());
  if (rowCount > 0)
    ShiftLegacyObjects(Drawing.get(), false, destRow, rowCount * sourceRange.RowCount(),
                       range ? sourceRange.Left : 0, range ? sourceRange.Right : TZozConsts::Max_Columns());
}

void TNoteList::DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo* sheetInfo) {
  TBaseRowColList::DeleteRange(range, rowCount, colCount, sheetInfo);
  const bool allRows = range.Top <= 0 && range.Bottom >= TZozConsts::Max_Rows();
  const bool allCols = range.Left <= 0 && range.Right >= TZozConsts::Max_Columns();
  if (colCount > 0)
    ShiftLegacyObjects(Drawing.get(), true, range.Left, -colCount * range.ColCount(), allRows ? 0 : range.Top,
                       allRows ? TZozConsts::Max_Rows() : range.Bottom);
  if (rowCount > 0)
    ShiftLegacyObjects(Drawing.get(), false, range.Top, -rowCount * range.RowCount(), allCols ? 0 : range.Left,
                       allCols ? TZozConsts::Max_Columns() : range.Right);
}

bool TNoteList::HasAnyNote() const {
  for (int32_t row = 0; row < Count(); ++row)
    if (HasNotes(row)) return true;
  return false;
}

bool TNoteList::NeedsLegacyDrawing() const {
  return HasAnyNote() || (Drawing && !Drawing->LegacyObjects().empty());
}

bool TNoteList::NeedsHeaderImagesDrawing() const {
  return HeaderImages && !HeaderImages->HeaderOrFooterPictures().empty();
}

void TNoteList::CopyFrom(const TNoteList& source, TSheetInfo* sheetInfo) {
  TBaseRowColList::CopyFrom(source, sheetInfo);
  FutureStorage = TFutureStorage::Clone(source.FutureStorage.get());
  Drawing = source.Drawing ? source.Drawing->Clone() : nullptr;
  HeaderImages = source.HeaderImages ? source.HeaderImages->Clone() : nullptr;
}

TNoteRecord& TNoteList::AddNewComment(int32_t row, int32_t col, const TRichString& text, const UString& author,
                                      IObjectProperties box) {
  auto note = TNoteRecord::CreateNew(author);
  note->Text = text;
  note->SetBox(std::move(box), row, col);
  TNoteRecord& added = *note;
  AddRecord(row, col, std::move(note));
  return added;
}

std::unique_ptr<TBaseRowColRecordList> TNoteList::CreateRecord(int32_t) const {
  return std::make_unique<TNoteRecordList>();
}

bool TNoteList::HasNotes(int32_t row) const {
  const TBaseRowColRecordList* r = RowAt(row);
  return r && r->Count() > 0;
}

void TNoteList::AddRecord(int32_t row, int32_t col, std::unique_ptr<TNoteRecord> note) {
  if (col < 0 || col > TZozConsts::Max_Columns())
    XlsMessages::ThrowException(TXlsErr::ErrXlsIndexOutBounds,
                                {col, UString(u"Column"), 0, TZozConsts::Max_Columns()});
  if (row < 0 || row > TZozConsts::Max_Rows())
    XlsMessages::ThrowException(TXlsErr::ErrXlsIndexOutBounds, {row, UString(u"Row"), 0, TZozConsts::Max_Rows()});
  while (Count() <= row) Add(nullptr);
  Item(row).Add(TCell::Create(col, 0, std::move(note)));
}

TNoteRecord* TNoteList::GetNote(int32_t row, int32_t col) const {
  const TBaseRowColRecordList* r = RowAt(row);
  int32_t index;
  if (!r || !r->Find(col, index)) return nullptr;
  return static_cast<TNoteRecord*>(r->Item(index).Get_AsRecord());
}

std::unique_ptr<TNoteAuthorList> TNoteList::GetAuthors() const {
  auto authors = std::make_unique<TNoteAuthorList>();
  for (int32_t row = 0; row < Count(); ++row) {
    const TBaseRowColRecordList* r = RowAt(row);
    for (int32_t i = 0; r && i < r->Count(); ++i)
      if (auto* note = static_cast<TNoteRecord*>(r->Item(i).Get_AsRecord())) authors->AddAuthor(note->Author);
  }
  return authors;
}

}  // namespace dedodiv
