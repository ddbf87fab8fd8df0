#pragma once
// Keeping the references of a formula right when the sheet model inserts,
// deletes, copies or moves a range, copies a sheet or deletes defined names.
// One walk over the tokens hands each token to a visitor (TInsertTokens for
// insertion, deletion and copying, TMoveTokens for moving) that edits it in
// place; a reference that would leave the sheet, or that points into deleted
// or overwritten cells, turns into its #REF! form instead of raising. The
// walk also records the extent of the references in the formula's bounds.
//
// Coordinates are 0-based; counts are copies of the range (negative for a
// deletion). Relative-offset (N) coordinates are offsets from the formula
// cell: they change only when exactly one of reference and formula moves,
// and one that points into deleted cells becomes #REF! like a position does.
// An offset to another sheet changes when the formula moves, as the cell it
// points at does not.
// TRangeManipulator applies the same rules to plain ranges.

#include <cstdint>
#include <memory>
#include <span>

#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/formula/biff8_formula_conversion.h"

namespace dedodiv {

class TAreaToken;
class TBaseParsedToken;
class TBaseRefToken;
class TDeletedRanges;
class TExp_Token;
class TFormulaBounds;
class TFunctionCache;
class IDataStream;
class TMemAreaToken;
class TNameToken;
class TNameXToken;
class TNameRecordList;
class TParsedTokenList;
class TRefToken;
class IRecordReferences;
class TSheetInfo;
class TStructRefToken;
class TTableToken;
class IRecordGlobals;
enum class TGridSize : int32_t;
using UString = std::u16string;

class TInsertOrMovetokens {
 public:
  virtual ~TInsertOrMovetokens() = default;

  // onChangedSheet is set for a token whose sheet is the changed one.
  virtual void Do3D(TBaseParsedToken& token, bool& onChangedSheet) = 0;
  virtual void DoName(TNameToken& token) = 0;
  virtual void DoNameX(TNameXToken& token) = 0;
  virtual void DoStructRef(TStructRefToken& token) = 0;
  virtual void DoRef(TRefToken& token, bool onChangedSheet) = 0;
  virtual void DoArea(TAreaToken& token, bool onChangedSheet) = 0;
  // Removes the token from the list; the read position moves back one.
  virtual void DoMemArea(TParsedTokenList& tokens, TMemAreaToken& token, bool onChangedSheet);
  virtual void DoTable(TTableToken& token) = 0;
  virtual void DoArrayFmla(TExp_Token& token) = 0;

  // Walks the tokens from the first and dispatches each on its kind. A
  // call of a function that older files know only by its prefixed name
  // gives that name to the names of globals (when given), so the workbook
  // the formula now lives in can write it.
  static void Go(TInsertOrMovetokens& visitor, IRecordGlobals* globals, TParsedTokenList& tokens,
                 bool onChangedSheet);

  // Moves one coordinate of a token and gives the new position. stored is
  // the token's field; position the cell it stands for. A relative
  // coordinate (an offset from formulaPos) changes only when one of
  // reference and formula is inside; a position changes when the reference
  // is inside. With checkInside and a negative count, a coordinate in the
  // deleted block [first, first - count) turns the token into #REF!.
  static int32_t MoveRef(TBaseRefToken& token, int32_t& stored, int32_t position, int32_t first, int32_t count,
                         int32_t formulaPos, bool relative, bool refInside, bool formulaInside, int32_t max,
                         bool checkInside);
  // The anchor of an array or what-if table; ErrCantMovePartOfArrayFormula
  // when it would fall into deleted cells or leave the sheet.
  static void IncRowColForTableArray(int32_t& value, int32_t first, int32_t count, int32_t max, bool checkInside);
};

class TInsertTokens : public TInsertOrMovetokens {
 public:
  TInsertTokens(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, int32_t copyRowOffset,
                int32_t copyColOffset, TSheetInfo& sheetInfo, bool insertingSheet, bool allowedAbsolute,
                int32_t fmlaRow, int32_t fmlaCol, TFormulaBounds* bounds);

  void Do3D(TBaseParsedToken& token, bool& onChangedSheet) override;
  // On a sheet copy within the workbook a name token follows to the copy's
  // own name of the same text. Copied into another workbook, it points to
  // that workbook's name of the same text local to the destination sheet,
  // or to a copy of the name made there.
  void DoName(TNameToken& token) override;
  // A name of this workbook as DoName (then its sheet entry as Do3D); a
  // name of an external book, copied into another workbook, to the same
  // external name registered there.
  void DoNameX(TNameXToken& token) override;
  // A reference to a table that the change copied follows to the copy:
  // within a sheet to the copy made at the copied cells, otherwise to the
  // copy the destination sheet holds.
  void DoStructRef(TStructRefToken& token) override;
  void DoRef(TRefToken& token, bool onChangedSheet) override;
  void DoArea(TAreaToken& token, bool onChangedSheet) override;
  void DoTable(TTableToken& token) override;
  void DoArrayFmla(TExp_Token& token) override;

  TXlsCellRange CellRange;
  int32_t FmlaRow;
  int32_t FmlaCol;
  int32_t RowCount;
  int32_t ColCount;
  int32_t CopyColOffset;
  int32_t CopyRowOffset;
  TSheetInfo& SheetInfo;
  bool InsertingSheet;
  bool AllowedAbsolute;
  TFormulaBounds* Bounds;
  bool SemiAbsoluteMode;

 private:
  // Whether the formula itself stands on the sheet that changes: a formula
  // on another sheet never moves with the cells it refers to.
  bool FormulaOnChangedSheet() const;
  void ArrangeTokenTableAndArray(int32_t& row, int32_t& col);
  // Moves a position coordinate by the copy offset unless it stays absolute.
  void CopyOffset(TBaseRefToken& token, int32_t& stored, bool relative, bool absolute, bool semi, int32_t offset,
                  int32_t max);
  // The 1-based index the name of the source workbook has in the
  // destination, found or copied there.
  int32_t CopyNameToOtherWorkbook(TNameRecordList& source, TNameRecordList& dest, int32_t index);
};

class TMoveTokens : public TInsertOrMovetokens {
 public:
  TMoveTokens(const TXlsCellRange& range, int32_t fmlaRow, int32_t fmlaCol, int32_t newRow, int32_t newCol,
              TSheetInfo& sheetInfo, TFormulaBounds* bounds);

  void Do3D(TBaseParsedToken& token, bool& onChangedSheet) override;
  void DoName(TNameToken&) override {}
  void DoNameX(TNameXToken&) override {}
  void DoStructRef(TStructRefToken&) override {}
  void DoRef(TRefToken& token, bool onChangedSheet) override;
  void DoArea(TAreaToken& token, bool onChangedSheet) override;
  void DoTable(TTableToken& token) override;
  void DoArrayFmla(TExp_Token& token) override;

  TXlsCellRange CellRange;
  int32_t FmlaRow;
  int32_t FmlaCol;
  int32_t NewRow;
  int32_t NewCol;
  TSheetInfo& SheetInfo;
  TFormulaBounds* Bounds;

 private:
  bool FormulaOnChangedSheet() const;
  void ArrangeTokenTableAndArray(int32_t& row, int32_t& col);
};

// What name deletion needs of the workbook: the names' own formulas, the
// global names by text and the tables that still exist.
class IDeletedRangesNames {
 public:
  virtual ~IDeletedRangesNames() = default;
  // The formula of the name at the 0-based position; none when it has none.
  virtual TParsedTokenList* NameFormula(int32_t index) = 0;
  // The 0-based position of the global name with that text; -1 when none.
  virtual int32_t GlobalNamePos(const UString& name) = 0;
  virtual bool TableExists(const UString& tableName) = 0;
  // Whether an external-name token's sheet entry is this workbook's.
  virtual bool IsLocalExternSheet(int32_t externSheet) = 0;
};

class TTokenManipulator {
 public:
  TTokenManipulator() = delete;

  // A copy of the tokens for the workbook a copy goes to: the shared
  // function and whitespace tokens of another workbook come from its cache.
  static std::unique_ptr<TParsedTokenList> CloneForDestination(const TParsedTokenList& tokens,
                                                               const TSheetInfo* sheetInfo);

  // --- BIFF8 formula bytes, through the registered converter ---
  // The tokens of `length` formula bytes at `start` of data (array
  // constants behind them); a defined name reads 3-D references relative.
  // Never null: an empty formula gives an empty list.
  static std::unique_ptr<TParsedTokenList> CreateFromBiff8(const TNameRecordList* names, int32_t row, int32_t col,
                                                           std::span<const uint8_t> data, int32_t start,
                                                           int32_t length, bool isName, TFunctionCache* functionCache,
                                                           bool& hasSubtotal, bool& hasAggregate);
  // The same for the formula of a drawing object.
  static std::unique_ptr<TParsedTokenList> CreateObjFmlaFromBiff8(const TNameRecordList* names, int32_t row,
                                                                  int32_t col, std::span<const uint8_t> data,
                                                                  int32_t start, int32_t length, bool isName,
                                                                  TFunctionCache* functionCache);
  // The formula bytes followed by the array constants; formulaLength is the
  // length of the formula bytes alone. Text longer than the binary format
  // holds raises ErrFormulaTooLong naming the formula (printed as seen
  // from the 0-based cell).
  static TBytes GetTokenData(const TNameRecordList* names, const TParsedTokenList& tokens, TFormulaType formulaType,
                             int32_t& formulaLength, int32_t row = 0, int32_t col = 0);
  static int32_t TotalSizeWithArray(const TParsedTokenList& tokens, TFormulaType formulaType);
  // The bytes of GetTokenData, preceded with writeLength by the 16-bit
  // length of the formula bytes alone.
  static void SaveToStream(const TNameRecordList* names, IDataStream& dataStream, TFormulaType formulaType,
                           const TParsedTokenList& tokens, bool writeLength, int32_t row = 0, int32_t col = 0);

  static void ArrangeInsertAndCopyRange(TParsedTokenList& tokens, const TXlsCellRange& range, int32_t fmlaRow,
                                        int32_t fmlaCol, int32_t rowCount, int32_t colCount, int32_t copyRowOffset,
                                        int32_t copyColOffset, TSheetInfo& sheetInfo, bool allowedAbsolute,
                                        TFormulaBounds* bounds);
  static void ArrangeMoveRange(TParsedTokenList& tokens, const TXlsCellRange& range, int32_t fmlaRow,
                               int32_t fmlaCol, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo,
                               TFormulaBounds* bounds);
  // A sheet copy: references to the copied sheet alone follow it.
  static void ArrangeInsertSheets(TParsedTokenList& tokens, TSheetInfo& sheetInfo);
  // Name deletion. The marking pass (Update false) marks every name the
  // formula uses, and the names those use, and turns structured references
  // to vanished tables into #REF!; the update pass renumbers name tokens.
  // A name token to a name that is going raises.
  static void UpdateDeletedRanges(TParsedTokenList& tokens, TDeletedRanges& deletedRanges,
                                  IDeletedRangesNames& names);
  static void ArrangeSharedFormulas(TParsedTokenList& tokens, int32_t row, int32_t col, TGridSize gridSize);
  static void ArrangeRelativeRefs(TParsedTokenList& tokens, int32_t row, int32_t col, TGridSize gridSize);
  // A 3-D reference or area or an external name; with includeNames any name.
  static bool HasExternRefs(TParsedTokenList& tokens, bool includeNames);
  // A 3-D or external token pointing outside this workbook.
  static bool HasExternLinks(TParsedTokenList& tokens, const IRecordReferences* references);
};

class TRangeManipulator {
 public:
  TRangeManipulator() = delete;

  // Rows first (when the range's columns lie within the changed range's),
  // then columns (when its rows, as they were, lie within its rows). A start
  // beyond the sheet raises ErrTooManyRows or ErrTooManyColumns; the end is
  // kept at least extraRows below the start.
  static void ArrangeInsertRange(TXlsCellRange& range, const TXlsCellRange& changed, int32_t rowCount,
                                 int32_t colCount, int32_t extraRows);
  // Moves a range lying wholly in the moved one.
  static void ArrangeMoveRange(TXlsCellRange& range, const TXlsCellRange& moved, int32_t newRow, int32_t newCol);
};

}  // namespace dedodiv
