// Cell notes: the NOTE record, the per-row note lists and the author list.

#include "spreadsheet/model/notes.h"

#include "spreadsheet/model/note_links.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/apivalues/comment_properties.h"

namespace dedodiv {

TNoteRecord::TNoteRecord() = default;
namespace {

// A note owns the shape it is linked to; a copy still pointing at the
// shape of the note it was copied from (object id 0 until it is linked)
// owns none.
bool OwnsShape(const TNoteRecord& note) {
  return note.Dwg && note.ObjId != 0 && note.Dwg->ObjId() == note.ObjId;
}

TEscherContainerRecord* ShapeOf(const TNoteRecord& note) {
  return note.Dwg ? dynamic_cast<TEscherSpContainerRecord*>(note.Dwg->FindRoot()) : nullptr;
}

TEscherClientDataRecord* ClientTextBoxOf(const TNoteRecord& note) {
  TEscherContainerRecord* shape = ShapeOf(note);
  if (!shape) return nullptr;
  for (int32_t i = 0; i < shape->ContainedRecords().Count(); ++i) {
    auto* c = dynamic_cast<TEscherClientDataRecord*>(shape->ContainedRecords().Item(i));
    if (c && c->IsTextBox()) return c;
  }
  return nullptr;
}

TEscherImageAnchorRecord* ImageRecordOf(const TNoteRecord& note) {
  auto* shape = dynamic_cast<TEscherSpContainerRecord*>(ShapeOf(note));
  return shape ? dynamic_cast<TEscherImageAnchorRecord*>(shape->ClientAnchor()) : nullptr;
}

// Links the note to its shape: by object id after a load, else to the copy
// of its shape made in the copy generation; the box's place relative to
// the cell (row, col) is saved and the anchor left to the note.
void FixDwgIds(TNoteRecord& note, TDrawing* drawing, int32_t row, int32_t col, const IRecordSheet* sheet, bool byId,
               const TCopiedGen& copiedGen) {
  if (byId) {
    note.Dwg = drawing ? drawing->FindObjId(note.ObjId) : nullptr;
    // The text of a loaded note is its box's.
    if (TEscherClientDataRecord* box = ClientTextBoxOf(note))
      if (auto* txo = dynamic_cast<TTXO*>(box->ClientData.get())) note.Text = txo->Text();
  } else if (note.Dwg) {
    note.Dwg = dynamic_cast<TEscherClientDataRecord*>(note.Dwg->CopiedTo(copiedGen));
    note.ObjId = note.Dwg ? note.Dwg->ObjId() : 0;
  }
  if (TEscherImageAnchorRecord* anchor = ImageRecordOf(note)) {
    const std::unique_ptr<TAnchorSheetSizes> sizes = AnchorSheetSizesOf(sheet);
    note.NoteTextBox = anchor->SaveCommentCoords(sizes.get(), row, col);
    anchor->Linked = true;
  }
}

// The box back at its saved place beside the cell, with the note's text.
void FixDwgOfs(TNoteRecord& note, int32_t row, int32_t col, const IRecordSheet* sheet, TDrawingWorkbook* workbook) {
  if (!OwnsShape(note)) return;
  TEscherImageAnchorRecord* anchor = ImageRecordOf(note);
  if (anchor && note.NoteTextBox) {
    const std::unique_ptr<TAnchorSheetSizes> sizes = AnchorSheetSizesOf(sheet);
    anchor->RestoreCommentCoords(*note.NoteTextBox, sizes.get(), row, col);
  }
  TEscherClientDataRecord* box = ClientTextBoxOf(note);
  auto* txo = box ? dynamic_cast<TTXO*>(box->ClientData.get()) : nullptr;
  // A new text's fonts join the workbook before the save measures it.
  if (txo && !(txo->Text() == note.Text)) txo->SetText(note.Text, workbook);
}

TEscherOPTRecord* OptOf(const TNoteRecord& note) {
  auto* shape = dynamic_cast<TEscherSpContainerRecord*>(ShapeOf(note));
  return shape ? shape->Opt() : nullptr;
}

template <typename F>
void ForEachNote(TNoteList& notes, F f) {
  for (int32_t row = 0; row < notes.Count(); ++row) {
    TNoteRecordList* list = notes.Notes(row);
    if (!list) continue;
    for (int32_t i = 0; i < list->Count(); ++i) {
      const TCell& cell = list->Item(i);
      if (auto* note = dynamic_cast<TNoteRecord*>(cell.Get_AsRecord())) f(*note, row, cell.Get_Col());
    }
  }
}

// The same with the sheet's row and column sizes made once, at the first
// note, for every anchor the notes place (one table per note made a sheet
// of many notes slow to open and save).
template <typename F>
void ForEachNoteSized(TNoteList& notes, const IRecordSheet* sheet, F f) {
  std::unique_ptr<TAnchorSheetSizes> sizes;
  std::optional<TAnchorSizesScope> scope;
  ForEachNote(notes, [&](TNoteRecord& note, int32_t row, int32_t col) {
    if (!scope && sheet) {
      sizes = AnchorSheetSizesOf(sheet);
      scope.emplace(sheet, sizes.get());
    }
    f(note, row, col);
  });
}

}  // namespace

TNoteRecord::~TNoteRecord() {
  // The note's shape goes with it.
  if (!OwnsShape(*this)) return;
  TEscherSpgrContainerRecord* patriarch = Dwg->Patriarch();
  TEscherRecord* root = Dwg->FindRoot();
  if (patriarch && root) patriarch->ContainedRecords().Remove(root);
}

void FixNoteDwgIds(TNoteList& notes, TDrawing* drawing, const IRecordSheet* sheet, bool byId, const TCopiedGen& copiedGen) {
  // A note owns its shape and removes it when it goes: two notes of a file
  // naming one object id would both own it, and the second would reach a
  // shape the first has freed. The first keeps the shape; the others get
  // none, as a note whose id names no shape.
  std::unordered_set<const TEscherClientDataRecord*> linked;
  ForEachNoteSized(notes, sheet, [&](TNoteRecord& note, int32_t row, int32_t col) {
    FixDwgIds(note, drawing, row, col, sheet, byId, copiedGen);
    if (byId && note.Dwg && !linked.insert(note.Dwg).second) note.Dwg = nullptr;
  });
}

void FixNoteDwgOfs(TNoteList& notes, const IRecordSheet* sheet, TDrawingWorkbook* workbook) {
  ForEachNoteSized(notes, sheet,
                   [&](TNoteRecord& note, int32_t row, int32_t col) { FixDwgOfs(note, row, col, sheet, workbook); });
}

namespace {

constexpr int32_t TextBoxShapeType = 202;

// The box a note without one is shown with: the standard box beside its
// cell, anchor counting from 0.
IObjectProperties BoxOf(const TNoteRecord& note, int32_t row, int32_t col, TDrawingWorkbook* workbook) {
  if (note.Box && note.BoxAnchor.HasValue()) {
    auto box = std::static_pointer_cast<TObjectProperties>(note.Box->Clone());
    box->FAnchor = note.GetAnchor(row, col);
    return box;
  }
  ICommentProperties standard = TCommentProperties::CreateStandard(row + 1, col + 1, workbook);
  standard->DecNoCopy();
  return standard;
}

// A hidden-or-shown text box beside the note's cell in the drawing, with
// the box's look and the note's text; the note is linked to it.
void AddNoteShape(TNoteRecord& note, int32_t row, int32_t col, TDrawing& drawing, const IRecordSheet* sheet,
                  TDrawingWorkbook* workbook) {
  const IObjectProperties box = BoxOf(note, row, col, workbook);
  if (!drawing.HasTree()) drawing.CreateBasicDrawingInfo();
  TEscherDwgCache* cache = drawing.DwgCache();
  TEscherDwgGroupCache* group = drawing.DwgGroupCache();
  TEscherSpgrContainerRecord* patriarch = cache ? cache->Patriarch : nullptr;
  if (!patriarch || !cache->Dg) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);

  auto owned = std::make_unique<TEscherSpContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SpContainer, 0), group,
                                                          cache, patriarch);
  TEscherSpContainerRecord* shape = owned.get();
  patriarch->ContainedRecords().Add(std::move(owned));
  shape->ContainedRecords().Add(TEscherSpRecord::CreateNew((TextBoxShapeType << 4) | 2,
                                                           uint32_t(cache->Dg->IncMaxShapeId()), group, cache, shape,
                                                           false, false, false, true, true, false));
  auto opt = std::make_unique<TEscherOPTRecord>(TEscherRecordHeader(3, Msofbt::OPT, 0), TBytes{}, group, cache, shape);
  TEscherOPTRecord& o = *opt;
  shape->ContainedRecords().Add(std::move(opt));
  o.SetIntProperty(128, 0, std::nullopt);  // the text of the client text box
  o.SetFillColor(workbook, box->Get_ShapeFill(), TSystemColor::InfoBk, true);
  o.SetLineStyle(workbook, box->Get_ShapeBorder(), TSystemColor::WindowText);
  if (box->FAutoSize) o.SetBoolProperty(191, 0x20002, false, true);
  if (box->FLockAspectRatio) o.SetLockAspectRatio(true);
  if (!box->FAltText.empty()) o.SetStringProperty(897, box->FAltText);
  if (!box->FShapeName.empty()) o.SetShapeName(box->FShapeName);
  o.SetTitle(box->FTitle);
  o.EffectProps = box->FEffectStyle ? box->FEffectStyle->Clone() : nullptr;
  // A box's own shadow goes to the shape's options, for readers of the file.
  if (box->FEffectStyle && box->FEffectStyle->Get_Properties() && box->FEffectStyle->Get_Properties()->Get_EffectLst() &&
      box->FEffectStyle->Get_Properties()->Get_EffectLst()->OuterShadow)
    TDrawing::SetShadow(workbook, &o, box->FEffectStyle);
  o.SetVisible(!box->FHidden);

  const std::unique_ptr<TAnchorSheetSizes> sizes = AnchorSheetSizesOf(sheet);
  auto anchor = TEscherImageAnchorRecord::CreateFromData(box->FAnchor, group, cache, shape, sizes.get(), false, false);
  TEscherImageAnchorRecord* anchorRecord = anchor.get();
  shape->ContainedRecords().Add(std::move(anchor));

  auto data = std::make_unique<TEscherClientDataRecord>(group, cache, shape);
  TEscherClientDataRecord* dataRecord = data.get();
  shape->ContainedRecords().Add(std::move(data));
  int32_t id = cache->MaxObjId;
  dataRecord->AssignClientData(ZUzObj::CreateEmptyNote(id, box.get(), true), false);

  auto text = std::make_unique<TEscherClientDataRecord>(group, cache, shape, Msofbt::ClientTextbox);
  TEscherClientDataRecord* textRecord = text.get();
  shape->ContainedRecords().Add(std::move(text));
  auto txo = std::make_unique<TTXO>();
  // The text's fonts join the workbook now, before the save measures it.
  txo->SetText(note.Text, workbook);
  textRecord->AssignClientData(std::move(txo), false);
  if (const TObjectTextProperties* t = box->FTextProperties.get()) {
    textRecord->Set_LockText(t->FLockText);
    textRecord->Set_HAlign(t->FHAlignment);
    textRecord->Set_VAlign(t->FVAlignment);
    textRecord->Set_TextRotation(t->FTextRotation);
  }

  // Readers show a comment by its NOTE record's flag.
  constexpr uint16_t Shown = 0x0002;
  note.OptionFlags = box->FHidden ? uint16_t(note.OptionFlags & ~Shown) : uint16_t(note.OptionFlags | Shown);
  note.Dwg = dataRecord;
  note.StandardBoxShape = !(note.Box && note.BoxAnchor.HasValue());
  note.ObjId = dataRecord->ObjId();
  note.NoteTextBox = anchorRecord->SaveCommentCoords(sizes.get(), row, col);
  anchorRecord->Linked = true;
}

}  // namespace

void AddMissingNoteShapes(TNoteList& notes, const IRecordSheet* sheet, TDrawingWorkbook* workbook) {
  TDrawing* drawing = notes.Drawing.get();
  if (!drawing || !drawing->DrawingGroup()) return;
  // A drawing carried without its patriarch is left as it is.
  if (drawing->HasTree() && !(drawing->DwgCache() && drawing->DwgCache()->Patriarch)) return;
  ForEachNoteSized(notes, sheet, [&](TNoteRecord& note, int32_t row, int32_t col) {
    if (!note.Dwg) AddNoteShape(note, row, col, *notes.Drawing, sheet, workbook);
  });
}

std::shared_ptr<TCommentProperties> GetCommentProperties(const TNoteRecord& note, int32_t row, int32_t col,
                                                         const IRecordSheet* sheet, const TDrawingWorkbook* workbook) {
  if (!note.Dwg || note.StandardBoxShape) return nullptr;
  auto* obj = dynamic_cast<ZUzObj*>(note.Dwg->ClientData.get());
  TEscherOPTRecord* opt = OptOf(note);
  TEscherClientDataRecord* textBox = ClientTextBoxOf(note);
  TTXO* txo = textBox ? dynamic_cast<TTXO*>(textBox->ClientData.get()) : nullptr;

  TClientAnchor anchor;
  if (TEscherImageAnchorRecord* a = ImageRecordOf(note)) {
    // The box stands where it will be written: beside its cell.
    if (note.NoteTextBox) {
      const std::unique_ptr<TAnchorSheetSizes> sizes = AnchorSheetSizesOf(sheet);
      a->RestoreCommentCoords(*note.NoteTextBox, sizes.get(), row, col);
    }
    anchor = a->GetAnchor();
  }
  auto text = txo ? std::make_unique<TObjectTextProperties>(textBox->Get_LockText(), textBox->Get_HAlign(),
                                                            textBox->Get_VAlign(), textBox->Get_TextRotation())
                  : std::make_unique<TObjectTextProperties>(false, THZozAlignment::general, TVZozAlignment::top,
                                                            TTextRotation::Normal);
  const bool flag = obj != nullptr;
  return std::make_shared<TCommentProperties>(
      anchor, UString(), UString(), TCropArea::Create(), -1, 0, 0x10000, 0, flag && obj->Get_IsLocked(),
      flag && obj->Get_IsPrintable(), flag && obj->Get_IsPublished(), flag && obj->Get_IsDisabled(),
      flag && obj->Get_IsDefaultSize(), flag && obj->Get_IsAutoFill(), flag && obj->Get_IsAutoLine(),
      !flag || obj->Get_IsAutoPic(), opt ? opt->GetTitle() : UString(), opt ? opt->AltText() : UString(), UString(),
      opt && opt->GetBool(127, 0x800080), std::move(text), opt && opt->GetBool(191, 0x20002),
      opt ? opt->GetFillColor(workbook, true, true) : IShapeFill(), opt ? opt->GetLine(workbook) : IShapeLine(),
      opt && !opt->Visible(), false, opt ? opt->GetEffectProps(workbook) : IEffectStylePtr(), true, true,
      note.Dwg->ObjId());
}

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

// Called with the distance from the copied cell to the copy: the copy of
// the shape lands that far from the source's.
void TNoteRecord::FixDwg(int32_t rowOffset, int32_t colOffset, TSheetInfo* sheetInfo) {
  if (!Dwg) return;
  if (!Dwg->Patriarch()) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  TSheetInfo& info = sheetInfo ? *sheetInfo : TSheetInfo::EmptyInstance();
  info.IncCopiedGen();
  auto* copy = dynamic_cast<TEscherClientDataRecord*>(Dwg->CopyDwg(rowOffset, colOffset, info));
  Dwg = copy;
  ObjId = copy ? copy->ObjId() : 0;
}

void TNoteRecord::ArrangeCopyRange(const TXlsCellRange&, int32_t, int32_t rowOffset, int32_t colOffset,
                                   TSheetInfo* sheetInfo) {
  FixDwg(rowOffset, colOffset, sheetInfo);
}

std::unique_ptr<TBaseRecord> TNoteRecord::DoCopyTo(TSheetInfo*) const {
  auto copy = std::make_unique<TNoteRecord>();
  copy->OptionFlags = OptionFlags;
  copy->ObjId = 0;
  copy->Author = Author;
  copy->Dwg = Dwg;
  copy->StandardBoxShape = StandardBoxShape;
  if (NoteTextBox) copy->NoteTextBox = std::make_unique<TAbsoluteAnchorRect>(*NoteTextBox);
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
// The notes go while the drawings they may point into are still here.
TNoteList::~TNoteList() {
  if (Drawing) Drawing->StartDestroying();
  if (HeaderImages) HeaderImages->StartDestroying();
  Clear();
}

TDrawing& TNoteList::EnsureDrawing() {
  if (!Drawing) Drawing = std::make_unique<TDrawing>();
  return *Drawing;
}

TDrawing& TNoteList::EnsureHeaderImages() {
  if (!HeaderImages) HeaderImages = std::make_unique<TDrawing>(nullptr, Xlr::HFPICTURE, 14);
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
  // The drawings come first: the copied notes link to the copies of their
  // boxes, made in the drawing copy's generation.
  TSheetInfo& info = sheetInfo ? *sheetInfo : TSheetInfo::EmptyInstance();
  TCopiedGen drawingGen;
  if (source.Drawing) {
    TDrawing& drawing = EnsureDrawing();
    drawing.CopyFrom(0, 0, source.Drawing.get(), info);
    drawingGen = info.CopiedGen();
    drawing.CopyLegacyFrom(*source.Drawing);
  }
  if (source.HeaderImages) {
    TDrawing& images = EnsureHeaderImages();
    images.CopyFrom(0, 0, source.HeaderImages.get(), info);
    images.CopyLegacyFrom(*source.HeaderImages);
  }
  if (Drawing) FixNoteDwgIds(*this, Drawing.get(), Drawing->Sheet(), false, drawingGen);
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
