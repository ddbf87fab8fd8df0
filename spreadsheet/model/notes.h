#pragma once
// A sheet's cell notes (comments), kept by row and column like cells: a
// note moves, is copied and is dropped with its cell through the row-list
// operations. A note holds only its author, option word and the id of the
// drawing object that shows it; the text and the box live in that object.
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

namespace dedodiv {

class TEscherClientDataRecord;
class TAbsoluteAnchorRect;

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
  std::unique_ptr<TBaseRowColRecordList> CreateRecord(int32_t capacity) const override;

  // Kept xlsx comments data.
  std::unique_ptr<TFutureStorage> FutureStorage;

  TNoteRecordList* Notes(int32_t row) const { return static_cast<TNoteRecordList*>(RowAt(row)); }
  bool HasNotes(int32_t row) const;
  // Puts the note at its cell; a note already there is replaced and freed.
  void AddRecord(int32_t row, int32_t col, std::unique_ptr<TNoteRecord> note);
  // The note at a cell, or none.
  TNoteRecord* GetNote(int32_t row, int32_t col) const;
  // Authors row by row, column by column.
  std::unique_ptr<TNoteAuthorList> GetAuthors() const;
  void AddFutureStorage(const TFutureStorageRecord* record) { TFutureStorage::Add(FutureStorage, record); }
};

}  // namespace dedodiv
