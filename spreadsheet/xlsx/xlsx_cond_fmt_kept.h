#pragma once
// The conditional formats a sheet keeps as read (TXlsxCondFmtList: the
// elements as written in the file and their rules as plain records)
// following the sheet: copied with it, and their cells ("sqref") moved when
// rows or columns are inserted or deleted.
//
// Only the cells move. The rules' formulas stay as written: their
// references name the same cells as before, also where those cells moved
// away (turning formulas into the conditional-format model's tokens is
// what moving them needs).

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

struct TXlsxCondFmtList;

namespace TXlsxCondFmtKept {

// The differential format a rule of the copy uses, for the one it used in
// the source (its index in the source workbook).
using TDxfMap = std::function<int32_t(int32_t)>;

// A copy of the list; with mapDxf, every rule's differential format (the
// "dxfId" of the kept elements as well) is the one mapDxf gives.
std::unique_ptr<TXlsxCondFmtList> Clone(const TXlsxCondFmtList& source, const TDxfMap& mapDxf);

// The 0-based ranges after a block was inserted (counts > 0) or deleted
// (counts < 0) the given number of times, as the sheet's range lists take
// it: ranges at or after the block move, ranges across its start grow or
// shrink, ranges inside deleted lines go.
std::vector<TXlsCellRange> ShiftRanges(const std::vector<TXlsCellRange>& ranges, const TXlsCellRange& block,
                                       int32_t rowCount, int32_t colCount);

// Every format's cells follow the block; a format left with none goes,
// with its kept element (and from the 2010 block, its element there).
void ArrangeInsertRange(TXlsxCondFmtList& list, const TXlsCellRange& block, int32_t rowCount, int32_t colCount);

}  // namespace TXlsxCondFmtKept

}  // namespace dedodiv
