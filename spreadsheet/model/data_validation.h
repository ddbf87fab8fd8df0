#pragma once
// A sheet's data validations: each rule (type, condition, formulas, flags,
// prompt and error texts) holds the cell rectangles it applies to. Written
// as one DVAL record followed by DV records, at most 432 rectangles a DV
// record; a rule with more repeats its definition in each further record.
//
// Formulas are kept as their BIFF8 data-validation token bytes; turning
// them into and from text, and moving their references, is the formula
// layer's. The DVAL record is always whole (a default header is used when
// none was read) and counts the DV records actually written; a sheet that
// has its header (read, or made by a setter) and no rule left writes it with
// the count 0 when saved whole, as the file had it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/sheet_options.h"

namespace dedodiv {

using UString = std::u16string;

class IFormulaPrintGlobals;
class TDeletedRanges;
class TNameRecordList;
class TSheetInfo;
struct TWState;

// A formula of a validation: its BIFF8 token bytes.
struct TDvFormula {
  TBytes Tokens;
  friend bool operator==(const TDvFormula&, const TDvFormula&) = default;
};

class TDataValidation {
 public:
  static constexpr uint16_t RecordId = 0x01BE;
  static constexpr int32_t MaxRangesPerRecord = 432;

  TDataValidation();
  void Clear();

  TDataValidationDataType FValidationType = TDataValidationDataType::AnyValue;
  TDataValidationConditionType FCondition = TDataValidationConditionType::Between;
  std::optional<TDvFormula> FirstFormula;
  std::optional<TDvFormula> SecondFormula;
  bool FIgnoreEmptyCells = false;
  bool FInCellDropDown = false;
  bool FExplicitList = false;
  bool FShowErrorBox = false;
  UString FErrorBoxCaption;
  UString FErrorBoxText;
  bool FShowInputBox = false;
  UString FInputBoxCaption;
  UString FInputBoxText;
  TDataValidationIcon FErrorIcon = TDataValidationIcon::Information;
  TDataValidationImeMode FImeMode = TDataValidationImeMode::NoControl;
  int32_t Reserved1 = 0;
  int32_t Reserved2 = 0;

  // Reads a loaded DV record (the rectangles may run on into CONTINUE parts).
  void LoadFromStream(const TxBaseRecord& record);
  // TXlsErr 77 or 78 when a formula the type and condition need is missing.
  void CheckNullFormulas() const;
  // Same definition: every field but the rectangles and the reserved values.
  bool IsDvInfo(const TDataValidation& other) const;

  // The rectangles, 0-based.
  const std::vector<TXlsCellRange>& Ranges() const { return FRanges; }
  bool IsEmpty() const { return FRanges.empty(); }
  // Adds a rectangle, joined with one it extends (same rows or columns).
  void AddRange(const TXlsCellRange& range);
  // The rectangle holding the cell (scanned last to first), 1-based.
  bool Contains(int32_t row, int32_t col, TXlsCellRange& range) const;
  // Cuts the parts inside range away; true when any rectangle was touched.
  bool ClearRange(const TXlsCellRange& range);

  // The cell the relative references of the formulas are written at: the
  // top-left cell of the rectangles as the xlsx files take it (null when
  // there are none).
  TCellAddress BaseCell() const;
  // The formulas written at a cell the offsets away, so that each checked
  // cell keeps the cells it refers to; absolute parts stay.
  void RebaseFormulas(const TNameRecordList* names, int32_t rowOffset, int32_t colOffset);
  void RebaseFormulas(const TNameRecordList* names, const TCellAddress& from, const TCellAddress& to);

  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount);
  // The copies extend this rule; when they move its base cell the formulas
  // follow (names: the workbook's, for the formula converter).
  void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t rowCount,
                          int32_t colCount, TRangeCopyMode copyMode, TZozInsertMode insertMode,
                          const TNameRecordList* names = nullptr);
  void DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount);
  void MoveRange(const TXlsCellRange& range, int32_t destRow, int32_t destCol);

  std::unique_ptr<TDataValidation> Clone() const;

  // --- The formulas as tokens (data_validation_formulas.cpp), through the
  // registered BIFF8 formula converter; names are the workbook's. ---
  // The definition with its formulas as text, seen from A1 or, with
  // relative, from the top-left cell of the rectangles.
  TDataValidationInfo GetDataValidationInfo(const TNameRecordList* names, IFormulaPrintGlobals* printGlobals,
                                            bool relative, const TWState& wState) const;
  // newKind for a list whose source is a 3-D reference (a range on another
  // sheet: a later file format's kind of validation), else not newKind.
  bool IsFromSpecifiedVersion(bool newKind, const TNameRecordList* names) const;
  // The block a range insertion shifts, as the rectangles take it.
  static TXlsCellRange InsertedBlock(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                                     TZozInsertMode insertMode);

  // The size of the definition part of each DV record.
  int32_t HeaderSize() const;
  // DV records this rule writes: all its rectangles (null range) or those
  // lying inside the block.
  int32_t RecordCount(const TXlsCellRange& range) const;
  int32_t TotalSize(const TXlsCellRange& range) const;
  void SaveToStream(IDataStream& dataStream, const TXlsCellRange& range) const;

 private:
  friend class TDataValidationList;
  friend class TDataValidationReading;
  std::vector<TXlsCellRange> FRanges;

  std::vector<TXlsCellRange> SavedRanges(const TXlsCellRange& range) const;
  void WriteBiff8Data(TBytes& out) const;
  void RemoveEmptyRanges();
};

class TDataValidationList {
 public:
  friend class TDataValidationReading;
  static constexpr int32_t HeaderLength = 14;

  int32_t Count() const { return int32_t(FList.size()); }
  TDataValidation* Item(int32_t index) const;
  int32_t Add(std::unique_ptr<TDataValidation> validation);
  // The DVAL record: its first 14 bytes are kept. A shorter record is refused.
  void LoadDVal(const TxBaseRecord& record);
  // Applies a validation to a range: the cells lose any other validation,
  // then an equal definition takes the range or the new one is appended.
  // The validation's formulas are written at base (the range's top-left
  // cell when null); definitions are equal when their formulas mean the
  // same for every cell. Whenever a rule's base cell moves, here or in any
  // operation below, its formulas are rewritten so that each cell keeps
  // referring to the same cells. names: the workbook's, for the converter.
  void AddRange(const TXlsCellRange& range, std::unique_ptr<TDataValidation> validation, bool clearHeaderWhenEmpty,
                const TNameRecordList* names = nullptr, const TCellAddress& base = TCellAddress());
  // Appends a rule as a file states it: its cells lose any other
  // validation, and the rule takes the rectangles as listed, joined with no
  // other rule, even one of an equal definition (rules a file keeps apart
  // stay apart). The formulas are written at base (the rectangles' base
  // cell when null).
  void AddRule(std::unique_ptr<TDataValidation> validation, const std::vector<TXlsCellRange>& ranges,
               const TNameRecordList* names = nullptr, const TCellAddress& base = TCellAddress());
  void ClearRange(const TXlsCellRange& range, bool clearHeaderWhenEmpty, const TNameRecordList* names = nullptr);
  void Clear();
  void ClearObjId();
  void CopyFrom(const TDataValidationList* other);
  // The validation of a cell: its position and the rectangle (1-based), or -1.
  int32_t GetDataValidation(int32_t row, int32_t col, TXlsCellRange& range) const;
  void ShrinkList();
  int32_t GetCount(const TXlsCellRange& range) const;

  void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t rowCount,
                          int32_t colCount, TRangeCopyMode copyMode, TZozInsertMode insertMode,
                          const TNameRecordList* names = nullptr);
  void DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount);
  void MoveRange(const TXlsCellRange& range, int32_t destRow, int32_t destCol);
  // Before the rectangles shift (counts > 0 insert, < 0 delete, as
  // ArrangeInsertFormulas) or move, and before the formulas follow the
  // cells: a rule whose base cell will be another of its cells afterwards
  // has its formulas written at that cell as it stands now, so that the
  // formulas then follow the cells like any other.
  void RebaseForShift(const TXlsCellRange& block, int32_t rowCount, int32_t colCount, const TNameRecordList* names);
  void RebaseForMove(const TXlsCellRange& range, int32_t destRow, int32_t destCol, const TNameRecordList* names);
  // Cells copied over others of this sheet without shifting: the cells of
  // source moved by the offsets take the rules source has there, and lose
  // any other rule. Parts that would leave the sheet are not copied.
  void CopyOver(const TXlsCellRange& source, int32_t rowOffset, int32_t colOffset,
                const TNameRecordList* names = nullptr);

  int32_t TotalSize(const TXlsCellRange& range);
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range);

  // --- The formulas (data_validation_formulas.cpp) ---
  // Their references follow a block inserted (counts > 0) or deleted
  // (counts < 0) on the sheet, or moved. Every formula is worked out before
  // any is replaced, so one the converter cannot read leaves all as they
  // were; with no converter registered the formulas stay as they are.
  void ArrangeInsertFormulas(const TXlsCellRange& block, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo,
                             const TNameRecordList* names);
  void ArrangeMoveFormulas(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo,
                           const TNameRecordList* names);
  // The names the formulas use are marked as used (a name of no definition
  // that nothing uses goes at a save), and their indexes follow the names
  // that went (deletedRanges.Update).
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges);
  // After a sheet copy: references to the copied sheet point at the copy.
  void ArrangeCopySheet(TSheetInfo& sheetInfo, const TNameRecordList* names);
  // The validation at a position (outside 0..Count-1 the list's argument
  // error), or of a cell (the first in list order; the empty definition and
  // a null range when none holds the cell).
  TDataValidationInfo GetDataValidation(int32_t index, const TNameRecordList* names,
                                        IFormulaPrintGlobals* printGlobals, bool relative,
                                        const TWState& wState) const;
  TDataValidationInfo GetDataValidation(int32_t row, int32_t col, TXlsCellRange& range,
                                        const TNameRecordList* names, IFormulaPrintGlobals* printGlobals,
                                        bool relative, const TWState& wState) const;
  // Validations of the later kind (newKind) or of the classic one.
  int32_t CountVersion(bool newKind, const TNameRecordList* names) const;
  bool DvIsFromSpecifiedVersion(int32_t index, bool newKind, const TNameRecordList* names) const;
  bool Has2010Entries(const TNameRecordList* names) const { return CountVersion(true, names) > 0; }

  bool HasHeader() const { return FHeaderData.has_value(); }
  int32_t Get_xWindow() const;
  int32_t Get_yWindow() const;
  bool Get_DisablePrompts() const;
  void Set_xWindow(int32_t value);
  void Set_yWindow(int32_t value);
  void Set_DisablePrompts(bool value);

 private:
  std::vector<std::unique_ptr<TDataValidation>> FList;
  std::optional<TBytes> FHeaderData;

  TBytes& EnsureHeader();
  static TBytes DefaultHeader();
  // A DVAL with no DV record after it: the header is there and the whole
  // sheet is saved.
  bool WritesEmptyHeader(const TXlsCellRange& range) const;
  void SetWindow(int32_t pos, int32_t value);
};

// The rules of a sheet as a file lists them, added one at a time: each takes
// its cells from the earlier rules that hold them, as AddRule does (a cell has
// one rule, the later one), and the earlier rules it touches are found
// through an index of the cells the rules hold instead of by looking at every
// rule, so that reading a sheet of many rules takes time about linear in
// them. A rule the reading leaves with no cells stays in the list until
// Finish, which drops such rules; nothing else may change the list meanwhile.
class TDataValidationReading {
 public:
  explicit TDataValidationReading(TDataValidationList& list);
  ~TDataValidationReading();
  TDataValidationReading(const TDataValidationReading&) = delete;
  TDataValidationReading& operator=(const TDataValidationReading&) = delete;

  TDataValidationList& List() const { return FList; }
  // What a rule added took: the earlier rules it took cells from, and how
  // many of them were left with none.
  struct TTaken {
    int32_t Rules = 0;
    int32_t Emptied = 0;
  };
  // Appends the rule over the rectangles (0-based), its formulas written at
  // base (the rectangles' base cell when null), as AddRule does.
  TTaken Add(std::unique_ptr<TDataValidation> validation, const std::vector<TXlsCellRange>& ranges,
             const TNameRecordList* names = nullptr, const TCellAddress& base = TCellAddress());
  // Drops the rules left with no cells.
  void Finish();

 private:
  class TIndex;
  TDataValidationList& FList;
  std::unique_ptr<TIndex> FIndex;
  std::vector<const TDataValidation*> FEmptied;
};

// The validations of an xlsx sheet as read, until they are applied to the
// sheet's list (xlsx/xlsx_validation_reader.h reads them).
// One validation as read: the same rule for every range.
struct TXlsxDataValidation {
  TDataValidationInfo Info;
  std::vector<TXlsCellRange> Ranges;  // 0-based
  TCellAddress Base;                  // 0-based; null without ranges
};

struct TXlsxValidationTarget {
  TDataValidationList* List = nullptr;  // header values
  std::vector<TXlsxDataValidation> Validations;
};

}  // namespace dedodiv
