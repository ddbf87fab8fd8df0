#pragma once
// A sheet's cell notes (comments), kept by row and column like cells: a
// note moves, is copied and is dropped with its cell through the row-list
// operations. A note holds its author, its rich text, the properties of the
// box that shows it (fill, line, visibility, text settings) and the box's
// place relative to its cell, so the box travels with the cell when rows or
// columns are inserted or deleted.
//
// The list also keeps the sheet's other legacy drawing objects (form
// controls and the like) and its header/footer pictures: they are written
// in the same legacy drawing parts as the comment boxes.
//
// NOTE records are written with row and column but no format index. Loaded
// records shorter than their author string are refused.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/formula/formula_copy_arrange.h"
#include "spreadsheet/model/row_col_list.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/apivalues/object_properties.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

class TEscherClientDataRecord;
class TEncoding;
class TAbsoluteAnchorRect;
class TDrawing;

class TNoteRecord : public TBaseRowColRecord, public IArrangeCopyRange {
 public:
  static constexpr uint16_t RecordId = 0x001C;
  TNoteRecord();
  ~TNoteRecord() override;
  // A loaded NOTE body; the row and column at its start place it in the list.
  static std::unique_ptr<TNoteRecord> CreateFromData(const TBytes& data);
  // A note not yet shown by a drawing object.
  static std::unique_ptr<TNoteRecord> CreateNew(const UString& author);

  // The comment box's place relative to the note's cell; owned.
  std::unique_ptr<TAbsoluteAnchorRect> NoteTextBox;
  uint16_t OptionFlags = 0;
  int32_t ObjId = 0;
  UString Author;
  // The client data of the comment's shape in the sheet's drawing; borrowed,
  // none until linked.
  TEscherClientDataRecord* Dwg = nullptr;
  // The comment's text.
  TRichString Text;
  // The box's look; its anchor is not used (see BoxAnchor). None for a note
  // that never had a box: it gets the standard box when written.
  IObjectProperties Box;
  // The box's corners with rows and columns counted from the note's cell
  // (offsets as in any client anchor); no value without a box.
  TClientAnchor BoxAnchor = TClientAnchor::Null();
  // Whether the shape linked stands for the standard box of a note that has
  // none: an .xls save gives such a note a shape, since the format holds a
  // note's box only as one, and the other formats still write the note as
  // one without a box, so that the save changes nothing a later one writes.
  bool StandardBoxShape = false;
  // The comment's own id in an xlsx package, which links it to the threaded
  // comment it stands beside (TNoteList::ThreadedComments); empty for none.
  // A copy is a comment of its own and goes without it.
  UString Uid;

  // The box's anchor on the sheet for a note at (row, col), 0-based; rows
  // and columns are kept inside the sheet. Without a box, none.
  TClientAnchor GetAnchor(int32_t row, int32_t col) const;
  // Keeps the box's look and its anchor (0-based, on the sheet) relative to
  // the note's cell (row, col).
  void SetBox(IObjectProperties box, int32_t row, int32_t col);

  // The author as written: its first 54 characters, or "a" when empty.
  UString GetAuthor() const;
  // The author string's bytes and the final 0 byte.
  TBytes Biff8Author() const;

  // Re-links a copied note to the copy of its shape.
  void FixDwg(int32_t row, int32_t col, TSheetInfo* sheetInfo);
  void ArrangeCopyRange(const TXlsCellRange& sourceRange, int32_t row, int32_t rowOffset, int32_t colOffset,
                        TSheetInfo* sheetInfo) override;

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  int32_t Get_GetId() const override { return RecordId; }
  uint8_t GetPxlId() const override { return 0; }
  bool Get_AllowCopyOnOnlyFormula() const override { return true; }
  // The body behind row and column: option word, object id, author.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSizeNoHeaders() const override;
};

// A NOTE record of the older binary format: the cell (1-based) and the
// text, in the workbook's code page. The loaders of that format turn these
// into comments; the record itself is never written.
class TBiff5NoteRecord : public TBaseRowColRecord {
 public:
  TBiff5NoteRecord() = default;
  // Row and column words at 0 and 2, the text from byte 6 to the end,
  // decoded with the encoding (none: one character a byte). Data shorter
  // than the fixed part raises ErrExcelInvalid.
  TBiff5NoteRecord(const TBytes& data, const TEncoding* encoding);

  int32_t Row = 0;
  int32_t Col = 0;
  UString Note;

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  int32_t Get_GetId() const override { return TNoteRecord::RecordId; }
  uint8_t GetPxlId() const override { return 0; }
  // A binary save never holds this record: ErrInternal.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
};

// The notes of one row, by column; no format index is written.
class TNoteRecordList : public TBaseRowColRecordList {
 public:
  int32_t Get_SaveXF() const override { return 0; }

 protected:
  int32_t WalkRange(IDataStream* dataStream, TSaveData* saveData, int32_t row,
                    const TXlsCellRange& range) const override;
};

// Authors by 0-based id in order of first appearance.
class TNoteAuthorList {
 public:
  void AddAuthor(const UString& author);
  // An author never added raises.
  int32_t GetId(const UString& author) const;
  const std::vector<UString>& AuthorsById() const { return FListById; }
  int32_t Count() const { return int32_t(FListById.size()); }

 private:
  std::map<UString, int32_t> FListByAuthors;
  std::vector<UString> FListById;
};

class TNoteList : public TBaseRowColList {
 public:
  TNoteList();
  ~TNoteList() override;
  std::unique_ptr<TBaseRowColRecordList> CreateRecord(int32_t capacity) const override;

  // Legacy drawing objects that are not comment boxes, and the pictures of
  // the page header and footer; none until one is read or added.
  std::unique_ptr<TDrawing> Drawing;
  std::unique_ptr<TDrawing> HeaderImages;
  TDrawing& EnsureDrawing();
  TDrawing& EnsureHeaderImages();
  // Whether an xlsx sheet needs a comments part (a note), a legacy drawing
  // part (a note or a legacy object) and a header/footer drawing part.
  bool HasAnyNote() const;
  bool NeedsLegacyDrawing() const;
  bool NeedsHeaderImagesDrawing() const;
  // The notes move with their cells; the legacy objects move with the cells
  // under them as their anchor type says (an object that neither moves nor
  // sizes with cells stays).
  void InsertAndCopyRange(const TXlsCellRange& sourceRange, TZozInsertMode insertMode, int32_t destRow,
                          int32_t destCol, int32_t rowCount, int32_t colCount, TRangeCopyMode copyMode,
                          TSheetInfo* sheetInfo) override;
  void DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo* sheetInfo) override;
  // The notes, their kept comments XML and the legacy drawings, each copied.
  void CopyFrom(const TNoteList& source, TSheetInfo* sheetInfo);

  // Kept xlsx comments data.
  std::unique_ptr<TFutureStorage> FutureStorage;
  // The threaded comments parts of an xlsx sheet with the parts below them,
  // kept as read. A thread is written beside the note whose Uid is its id,
  // at that note's cell; the thread of a note that is gone goes with it. A
  // copied sheet goes without them, as its notes have no Uid.
  std::vector<std::unique_ptr<TPartsAndRelationships>> ThreadedComments;

  TNoteRecordList* Notes(int32_t row) const { return static_cast<TNoteRecordList*>(RowAt(row)); }
  bool HasNotes(int32_t row) const;
  // Puts the note at its cell; a note already there is replaced and freed.
  void AddRecord(int32_t row, int32_t col, std::unique_ptr<TNoteRecord> note);
  // The note at a cell, or none.
  TNoteRecord* GetNote(int32_t row, int32_t col) const;
  // Authors as the notes hold them (an empty one included), row by row,
  // column by column.
  std::unique_ptr<TNoteAuthorList> GetAuthors() const;
  void AddFutureStorage(const TFutureStorageRecord* record) { TFutureStorage::Add(FutureStorage, record); }
  void AddFutureStorage(TFutureStorageRecord&& record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  // A new note at (row, col), 0-based, with its text, author and box (whose
  // anchor is on the sheet, 0-based); a note already there is replaced. No
  // box gives the note none: it is shown with the standard box.
  TNoteRecord& AddNewComment(int32_t row, int32_t col, const TRichString& text, const UString& author,
                             IObjectProperties box);
};

}  // namespace dedodiv
