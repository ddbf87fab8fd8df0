// Cell comments through the workbook object: counting them row by row,
// reading their text, author and box, adding, replacing and removing them,
// and giving them a new box.
//
// A comment is a note of the sheet's note list; its box is kept relative to
// its cell, so it travels with the cell when ranges move. A new box never
// costs a comment its text or its author: only an empty text set with the
// remove flag removes a comment.

#include <algorithm>
#include <memory>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/workbook_row_col_size.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/note_links.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/apivalues/comment_properties.h"

namespace dedodiv {

namespace {

// The note at a 1-based position of a 0-based row, already checked.
TNoteRecord& NoteAt(const TNoteList& notes, int32_t row0, int32_t commentIndex, int32_t& col0) {
  const TCell& cell = notes.RowAt(row0)->Item(commentIndex - 1);
  col0 = cell.Get_Col();
  return *static_cast<TNoteRecord*>(cell.Get_AsRecord());
}

void RemoveNoteAt(TNoteList& notes, int32_t row0, int32_t position0) { notes.Item(row0).RemoveAt(position0); }

// The position of the cell's note in its row, or -1.
int32_t FindNote(const TNoteList& notes, int32_t row0, int32_t col0) {
  const TBaseRowColRecordList* r = notes.RowAt(row0);
  int32_t index = 0;
  return r && r->Find(col0, index) ? index : -1;
}

}  // namespace

IRowColSize* DAziZada::Get_RowColSize() {
  if (!FRowColSize) FRowColSize = std::make_shared<TWorkbookRowColSize>(*this);
  return FRowColSize.get();
}

// --- Reading ---

int32_t DAziZada::CommentRowCount() const {
  CheckConnected();
  return ActiveSheetObject().Notes->Count();
}

int32_t DAziZada::CommentCountRow(int32_t row) const {
  CheckConnected();
  CheckRow(row);
  const TBaseRowColRecordList* r = ActiveSheetObject().Notes->RowAt(row - 1);
  return r ? r->Count() : 0;
}

TRichString DAziZada::GetCommentRow(int32_t row, int32_t commentIndex) const {
  CheckRange(commentIndex, 1, CommentCountRow(row), TZozParam::CommentIndex);
  int32_t col0 = 0;
  return NoteAt(*ActiveSheetObject().Notes, row - 1, commentIndex, col0).Text;
}

int32_t DAziZada::GetCommentRowCol(int32_t row, int32_t commentIndex) const {
  CheckRange(commentIndex, 1, CommentCountRow(row), TZozParam::CommentIndex);
  int32_t col0 = 0;
  NoteAt(*ActiveSheetObject().Notes, row - 1, commentIndex, col0);
  return col0 + 1;
}

TRichString DAziZada::GetComment(int32_t row, int32_t col) const {
  CheckConnected();
  CheckRowAndCol(row, col);
  const TNoteRecord* note = ActiveSheetObject().Notes->GetNote(row - 1, col - 1);
  return note ? note->Text : TRichString();
}

UString DAziZada::GetCommentAuthor(int32_t row, int32_t col) const {
  CheckConnected();
  CheckRowAndCol(row, col);
  const TNoteRecord* note = ActiveSheetObject().Notes->GetNote(row - 1, col - 1);
  return note ? note->Author : UString();
}

// --- Boxes ---

namespace {

// The standard box for the 1-based cell, anchor counting from 1: right of
// the cell's merged block, and starting at the top of row 1 for a cell in
// row 1.
ICommentProperties StandardBox(DAziZada& workbook, TSheet& sheet, int32_t row, int32_t col) {
  // The standard box goes right of the merged block of the cell it is
  // given, counted from that cell: from the block's first column, that is
  // right of the whole block.
  const TXlsCellRange block = sheet.CellMergedBounds(row - 1, col - 1);
  return TCommentProperties::CreateStandard(row, block.Left + 1, &workbook);
}

// A box for the model (anchor from 0, on the sheet) from what the caller
// gave (anchor from 1): the caller's object is never kept. Picture
// properties that are not object properties lend their anchor and names to
// the standard box; an anchor without value takes the standard one.
IObjectProperties BoxForModel(DAziZada& workbook, TSheet& sheet, int32_t row, int32_t col,
                              const IImageProperties& given) {
  auto box = std::dynamic_pointer_cast<TObjectProperties>(given->Dec());
  if (!box) {
    ICommentProperties standard = StandardBox(workbook, sheet, row, col);
    standard->FAnchor = given->FAnchor;
    standard->FShapeName = given->FShapeName;
    standard->FAltText = given->FAltText;
    standard->FTitle = given->FTitle;
    standard->DecNoCopy();
    box = standard;
  }
  if (!box->FAnchor.HasValue()) box->FAnchor = StandardBox(workbook, sheet, row, col)->Dec()->FAnchor;
  return box;
}

}  // namespace

ICommentProperties DAziZada::GetCommentPropertiesRow(int32_t row, int32_t commentIndex) {
  CheckRange(commentIndex, 1, CommentCountRow(row), TZozParam::CommentIndex);
  TSheet& sheet = ActiveSheetObject();
  int32_t col0 = 0;
  const TNoteRecord& note = NoteAt(*sheet.Notes, row - 1, commentIndex, col0);
  // A box of the sheet's drawing is described by its records.
  if (ICommentProperties drawn = dedodiv::GetCommentProperties(note, row - 1, col0, &sheet, this)) {
    drawn->IncNoCopy();
    return drawn;
  }
  if (!note.Box || !note.BoxAnchor.HasValue())
    return StandardBox(*this, sheet, row, col0 + 1);
  auto copy = std::static_pointer_cast<TObjectProperties>(note.Box->Clone());
  auto result = std::make_shared<TCommentProperties>(*copy, note.ObjId);
  result->FAnchor = note.GetAnchor(row - 1, col0);
  result->IncNoCopy();
  return result;
}

ICommentProperties DAziZada::GetCommentProperties(int32_t row, int32_t col) {
  CheckConnected();
  CheckRowAndCol(row, col);
  const int32_t position = FindNote(*ActiveSheetObject().Notes, row - 1, col - 1);
  return position < 0 ? nullptr : GetCommentPropertiesRow(row, position + 1);
}

// --- Writing ---

void DAziZada::SetComment(int32_t row, int32_t col, const TRichString& value, const UString& author,
                          const IImageProperties& commentProperties, bool removeEmpty) {
  SetComment(row, col, value, author, commentProperties, removeEmpty, false);
}

void DAziZada::SetComment(int32_t row, int32_t col, const TRichString& value, const UString& author,
                          const IImageProperties& commentProperties, bool deleteEmpty, bool onlySetProp) {
  CheckConnected();
  CheckRowAndCol(row, col);
  TRichString text = value;
  UString noteAuthor = author;
  TSheet& sheet = ActiveSheetObject();
  TNoteList& notes = *sheet.Notes;
  const int32_t position = FindNote(notes, row - 1, col - 1);
  TNoteRecord* found = position < 0 ? nullptr : static_cast<TNoteRecord*>(
                                                    notes.RowAt(row - 1)->Item(position).Get_AsRecord());

  if (deleteEmpty && text.Length() == 0) {
    if (position >= 0) RemoveNoteAt(notes, row - 1, position);
    return;
  }
  if (onlySetProp && found) {
    // Only the box changes: the comment keeps what it says and who said it.
    text = found->Text;
    noteAuthor = found->Author;
  }
  // A threaded comment a note stands beside (its uid) says what the note
  // says: a note that comes to say something else stands alone.
  const UString uid = found && found->Text == text ? found->Uid : UString();
  if (commentProperties) {
    // The box is made before anything changes, so a failure leaves the
    // comment as it was.
    IObjectProperties box = BoxForModel(*this, sheet, row, col, commentProperties);
    notes.AddNewComment(row - 1, col - 1, text, noteAuthor, std::move(box)).Uid = uid;
    return;
  }
  if (found) {
    found->Text = text;
    found->Uid = uid;
    return;
  }
  ICommentProperties box = StandardBox(*this, sheet, row, col);
  box->DecNoCopy();
  notes.AddNewComment(row - 1, col - 1, text, noteAuthor, std::move(box));
}

void DAziZada::SetCommentRow(int32_t row, int32_t commentIndex, const TRichString& value,
                             const IImageProperties& commentProperties, bool removeEmpty) {
  CheckRange(commentIndex, 1, CommentCountRow(row), TZozParam::CommentIndex);
  TSheet& sheet = ActiveSheetObject();
  TNoteList& notes = *sheet.Notes;
  int32_t col0 = 0;
  TNoteRecord& note = NoteAt(notes, row - 1, commentIndex, col0);
  if (removeEmpty && value.Length() == 0) {
    RemoveNoteAt(notes, row - 1, commentIndex - 1);
    return;
  }
  // The link to a threaded comment stays while the note says the same.
  const UString uid = note.Text == value ? note.Uid : UString();
  if (commentProperties) {
    // Same cell, so the same position; the author stays with the comment.
    IObjectProperties box = BoxForModel(*this, sheet, row, col0 + 1, commentProperties);
    const UString author = note.Author;
    notes.AddNewComment(row - 1, col0, value, author, std::move(box)).Uid = uid;
    return;
  }
  note.Text = value;
  note.Uid = uid;
}

void DAziZada::SetCommentPropertiesRow(int32_t row, int32_t commentIndex,
                                       const IImageProperties& commentProperties) {
  // A comment with an empty text keeps existing: only its box changes.
  SetCommentRow(row, commentIndex, GetCommentRow(row, commentIndex), commentProperties, false);
}

void DAziZada::SetCommentProperties(int32_t row, int32_t col, const IImageProperties& commentProperties) {
  SetComment(row, col, TRichString(), UString(), commentProperties, false, true);
}

}  // namespace dedodiv
