#pragma once
// The conditional formats a sheet keeps as read (TXlsxCondFmtList: the
// elements as written in the file and their rules as plain records)
// following the sheet: copied with it, their cells ("sqref") moved when
// rows or columns are inserted or deleted, and the formulas of the kept
// elements (a rule's "formula", a value's "val" and the 2010 block's
// "xm:f") following insertions and deletions on their own sheet and on the
// sheets they refer to, and sheet copies, as cell formulas do.
//
// The formulas are parsed once, when the file is read, and kept as tokens
// beside the text (TXlsxCondFmtList::KeptFormulas): a change moves the
// tokens and prints them back into the kept text only where the printed
// formula changed, so that untouched formulas keep their text as written.
// Parsing at load needs the workbook's parser, which the sheet does not
// have later on. A formula the parser refuses keeps its text.
//
// The plain records' formulas are not moved (only their cells are): the
// save writes the kept elements.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

struct TXlsxCondFmtList;
class TDeletedRanges;
class TSheetInfo;
class TWorkbookGlobals;
class TXlsxFormulaBuilder;

namespace TXlsxCondFmtKept {

// The differential format a rule of the copy uses, for the one it used in
// the source (its index in the source workbook).
using TDxfMap = std::function<int32_t(int32_t)>;

// Reads the formulas of the last kept record with the parser, against the
// 1-based sheet; without a parser the record keeps its formulas as text.
void ParseLastRecord(TXlsxCondFmtList& list, TXlsxFormulaBuilder* parser, int32_t sheet);

// A copy of the list; with mapDxf, every rule's differential format (the
// "dxfId" of the kept elements as well) is the one mapDxf gives. The
// formulas' tokens are copied for the context's destination workbook; they
// refer to the copy's sheet after ArrangeCopySheet.
std::unique_ptr<TXlsxCondFmtList> Clone(const TXlsxCondFmtList& source, const TDxfMap& mapDxf,
                                        const TSheetInfo* sheetInfo = nullptr);

// The 0-based ranges after a block was inserted (counts > 0) or deleted
// (counts < 0) the given number of times, as the sheet's range lists take
// it: ranges at or after the block move, ranges across its start grow or
// shrink, ranges inside deleted lines go.
std::vector<TXlsCellRange> ShiftRanges(const std::vector<TXlsCellRange>& ranges, const TXlsCellRange& block,
                                       int32_t rowCount, int32_t colCount);

// Every format's cells follow the block; a format left with none goes,
// with its kept element (and from the 2010 block, its element there).
// With the context and the workbook (which prints the formulas), the kept
// formulas follow as well: references into deleted cells become #REF!, and
// where the top-left cell of a format's first range is no longer the cell
// it was, the formulas are read again from the cell that is there now.
void ArrangeInsertRange(TXlsxCondFmtList& list, const TXlsCellRange& block, int32_t rowCount, int32_t colCount,
                        TSheetInfo* sheetInfo = nullptr, const TWorkbookGlobals* globals = nullptr);

// The kept formulas after a change elsewhere in the workbook: cells
// inserted or deleted on another sheet (negative counts for a deletion),
// or the list's sheet copied (references to the copied sheet follow the
// copy). globals are those of the list's workbook.
void ArrangeInsertFormulas(TXlsxCondFmtList& list, const TXlsCellRange& block, int32_t rowCount, int32_t colCount,
                           TSheetInfo& sheetInfo, const TWorkbookGlobals& globals);
void ArrangeCopySheet(TXlsxCondFmtList& list, TSheetInfo& sheetInfo, const TWorkbookGlobals& globals);
// Defined names deleted: the names the formulas use are marked as used,
// and the tokens take the names' new places (the text names them already).
void UpdateDeletedRanges(TXlsxCondFmtList& list, TDeletedRanges& deletedRanges);

}  // namespace TXlsxCondFmtKept

}  // namespace dedodiv
