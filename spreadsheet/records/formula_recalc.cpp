// Recalculation: one formula record (marks, circular references, what-if
// results, failures), the sheet's formula list, and the work stack that
// calculates a record's own-sheet precedents before the record.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/formula/formula_errors.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/formula/reference_tokens.h"
#include "spreadsheet/records/record_cells.h"
#include "spreadsheet/records/table_record.h"
#include "spreadsheet/records/threaded_recalc.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/records/record_workbook.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

namespace {

bool DatesOf(const IRecordCells* cells, const TFormulaWorkbook* xls) {
  if (cells) return cells->Dates1904();
  return xls && xls->Get_OptionsDates1904();
}

// How many array formulas the calling thread is calculating: a cycle met
// meanwhile passes through one of them.
thread_local int32_t gArraysInProgress = 0;

struct TArrayInProgress {
  TArrayInProgress() { ++gArraysInProgress; }
  ~TArrayInProgress() { --gArraysInProgress; }
  TArrayInProgress(const TArrayInProgress&) = delete;
  TArrayInProgress& operator=(const TArrayInProgress&) = delete;
};

// Clears the record's under-way mark however its evaluation ends, so that a
// formula abandoned by an unwinding stop is not taken for a cycle later.
class TRecalculatingMark {
 public:
  TRecalculatingMark(TFormulaRecord& record, uint16_t idx) : FRecord(record), FIdx(idx) {
    FRecord.SetIsRecalculating(idx);
  }
  ~TRecalculatingMark() {
    if (!FKept && FRecord.IsRecalculating(FIdx)) FRecord.SetIsRecalculating(0);
  }
  // The record stays under way: its calculation was left to be taken up
  // again (TDeepChains).
  void Keep() { FKept = true; }

 private:
  TFormulaRecord& FRecord;
  uint16_t FIdx;
  bool FKept = false;
};

// Whether an array result of rows x cols spilled from (row, col) meets a
// cell that holds something, outside the block the formula already covers
// (from (row, col), ownRows x ownCols: its own cells).
bool SpillBlocked(const IRecordCells* cells, int32_t row, int32_t col, size_t rows, size_t cols, int32_t ownRows,
                  int32_t ownCols) {
  if (cells == nullptr) return false;
  for (size_t i = 0; i < rows; ++i)
    for (size_t j = 0; j < cols; ++j) {
      if (int64_t(i) < ownRows && int64_t(j) < ownCols) continue;
      if (cells->HoldsContent(row + int32_t(i), col + int32_t(j))) return true;
    }
  return false;
}

// Whether a cell of the array anchored at (row, col), rows x cols, holds
// something other than the array's own formula: a value or a formula
// entered over it.
bool ArrayHoldsOthers(const IRecordCells* cells, int32_t row, int32_t col, int32_t rows, int32_t cols) {
  if (cells == nullptr) return false;
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      if (i == 0 && j == 0) continue;
      if (!cells->HoldsContent(row + i, col + j)) continue;
      const TFormulaRecord* f = cells->FormulaAt(row + i, col + j);
      TArrayRecord* array = nullptr;
      int32_t firstRow = 0, firstCol = 0, rowCount = 0, colCount = 0;
      if (f == nullptr || !f->HasArrayFormula(cells, array, firstRow, firstCol, rowCount, colCount) ||
          firstRow != row || firstCol != col)
        return true;
    }
  return false;
}

// The size of a calculated array (1 x 1 for any other value).
void ArraySize(const TFormulaValue& value, size_t& rows, size_t& cols) {
  rows = cols = 1;
  if (!value.IsArray()) return;
  const TFormulaValueArrayRef array = value.AsArray();
  if (!array || array->empty() || (*array)[0].empty()) return;
  rows = array->size();
  cols = (*array)[0].size();
}

// The name of a record's cell with its sheet, for a trace entry.
UString CellName(const TFormulaRecord& record, TFormulaWorkbook* xls, int32_t sheet) {
  UString sheetName;
  try {
    if (xls != nullptr && sheet >= 1) sheetName = xls->GetSheetName(sheet);
  } catch (const Exception&) {
    sheetName.clear();  // a workbook without sheets: the cell alone
  }
  return TCellAddress::Create(sheetName, record.Row() + 1, record.Col() + 1, false, false).CellRef();
}

// Names the first formula left when the recalculation's budget of work
// was spent (once per recalculation).
void LeftPastWorkBudget(const TFormulaRecord& record, TFormulaWorkbook* xls, int32_t sheet) {
  TRecalcWork* work = TRecalcWork::Current();
  if (work == nullptr || !work->Spent() || !work->TakeNaming()) return;
  TraceRecalcWorkSpent(CellName(record, xls, sheet));
}

// A data table the recalculation's budget cut gives #NUM! in every cell:
// the cells calculated before the budget was spent would otherwise show
// values beside the #NUM! of the rest, as if the table had been calculated.
void CutTableAtWorkBudget(const TFormulaRecord& record, IRecordCells* cells, uint16_t idx, bool dates1904) {
  if (cells == nullptr || record.WhatIf() != nullptr) return;
  TTableRecord* table = nullptr;
  int32_t firstRow = 0, firstCol = 0, rows = 0, cols = 0;
  if (!record.HasTableFormula(cells, table, firstRow, firstCol, rows, cols)) return;
  for (int32_t r = firstRow; r < firstRow + rows; ++r)
    for (int32_t c = firstCol; c < firstCol + cols; ++c) {
      TFormulaRecord* cell = cells->FormulaAt(r, c);
      if (cell == nullptr || cell->WhatIf() != nullptr || !cell->Get_IsTableFormula()) continue;
      cell->SetWhatIfFormulaResult(TZozFormulaErrorValue::ErrNum, dates1904);
      cell->SetIsRecalculated(idx);
    }
}

// A record whose calculation the stack's end cut short, left under way
// for the outermost evaluation to calculate from its own stack.
class TLeftRecord : public TLeftCalculation {
 public:
  TLeftRecord(TFormulaRecord& record, IRecordCells* cells, TFormulaWorkbook* xls, int32_t sheet, uint16_t idx,
              std::unique_ptr<TCalcState> state)
      : FRecord(record), FCells(cells), FXls(xls), FSheet(sheet), FIdx(idx), FState(std::move(state)) {}

  const void* Key() const override { return &FRecord; }
  bool Done() const override { return FRecord.IsRecalculated(FIdx); }
  void Calculate() override {
    FRecord.SetIsRecalculating(0);
    FRecord.Recalc(FCells, FXls, FSheet, *FState, TCalcStack::Create(), FIdx);
  }
  void GiveUp() override {
    if (FXls != nullptr) FXls->AddUnsupported(TUnsupportedFormulaErrorType::FormulaTooComplex, UString());
    TraceNestedTooDeeply(CellName(FRecord, FXls, FSheet));
    FRecord.SetWhatIfFormulaResult(TZozFormulaErrorValue::ErrNA, DatesOf(FCells, FXls), FXls, FSheet);
    FRecord.SetIsRecalculating(0);
    FRecord.SetIsRecalculated(FIdx);
  }
  void Abandon() override {
    if (FRecord.IsRecalculating(FIdx)) FRecord.SetIsRecalculating(0);
  }
  const TCalcState& State() const override { return *FState; }

 private:
  TFormulaRecord& FRecord;
  IRecordCells* FCells;
  TFormulaWorkbook* FXls;
  int32_t FSheet;
  uint16_t FIdx;
  std::unique_ptr<TCalcState> FState;
};

}  // namespace

// --- One record ---

TSingleFormulaValue TFormulaRecord::GetItem(const std::vector<std::vector<TSingleFormulaValue>>& values, int32_t row,
                                            int32_t col) {
  if (values.empty() || values[0].empty() || row < 0 || col < 0) return TZozFormulaErrorValue::ErrNA;
  const size_t r = values.size() == 1 ? 0 : static_cast<size_t>(row);
  if (r >= values.size()) return TZozFormulaErrorValue::ErrNA;
  const auto& line = values[r];
  const size_t c = line.size() == 1 ? 0 : static_cast<size_t>(col);
  if (c >= line.size()) return TZozFormulaErrorValue::ErrNA;
  return line[c];
}

TFormulaValue TFormulaRecord::ArrayToNum(const TFormulaValue& value) {
  if (!value.IsArray()) return value;
  const TFormulaValueArrayRef array = value.AsArray();
  if (!array || array->empty() || (*array)[0].empty()) return TZozFormulaErrorValue::ErrNA;
  return TFormulaValue((*array)[0][0]);
}

void TFormulaRecord::Recalc(IRecordCells* cells, TFormulaWorkbook* xls, int32_t sheet, TCalcState& calcState,
                            TCalcStack calcStack, uint16_t idx) {
  if (IsRecalculated(idx)) return;
  TThreadedRecalc::CheckCalculatedHere(this);
  const bool dates1904 = DatesOf(cells, xls);
  // Past the recalculation's budget of work no formula is calculated: the
  // ones left give #NUM!, and the long walks of one under way stop.
  if (!ChargeWork(TRecalcWork::FormulaWork)) {
    calcState.Aborted = true;
    LeftPastWorkBudget(*this, xls, sheet);
    SetWhatIfFormulaResult(TZozFormulaErrorValue::ErrNum, dates1904, xls, sheet);
    SetIsRecalculated(idx);
    SetIsRecalculating(0);
    CutTableAtWorkBudget(*this, cells, idx, dates1904);
    return;
  }
  if (calcState.Aborted) {
    SetWhatIfFormulaResult(TZozFormulaErrorValue::ErrNA, dates1904, xls, sheet);
    SetIsRecalculated(idx);
    SetIsRecalculating(0);
    return;
  }
  const bool iterate = xls && xls->Get_OptionsRecalcCircularReferences();
  if (IsRecalculating(idx)) {
    if (TRecalcCaches* caches = TRecalcCaches::For(xls)) caches->CycleMet();
    if (!iterate && gArraysInProgress > 0) {
      // A chain that comes back through an array formula being calculated:
      // the read that closes it gives #VALUE! and the calculation goes on
      // through it, as the spreadsheet program's does; this formula's own
      // evaluation, under way, stores its result when it ends.
      SetWhatIfFormulaResult(TZozFormulaErrorValue::ErrValue, dates1904, xls, sheet);
      if (xls) xls->AddUnsupported(TUnsupportedFormulaErrorType::CircularReference, UString());
      calcState.HasCircularRefs = xls && xls->Get_DoingRecalcVerify();
      return;
    }
    if (!iterate) {
      SetWhatIfFormulaResult(TZozFormulaErrorValue::ErrRef, dates1904, xls, sheet);
      if (xls) xls->AddUnsupported(TUnsupportedFormulaErrorType::CircularReference, UString());
      SetIsRecalculated(idx);
      SetIsRecalculating(0);
    }
    calcState.HasCircularRefs = iterate || (xls && xls->Get_DoingRecalcVerify());
    return;
  }
  {
    TRecalculatingMark mark(*this, idx);
    TWorkLimitWatch limits;
    std::unique_ptr<TWhatIfData> kept = CloneWhatif(WhatIf());
    bool restored = false;
    auto restore = [&] {
      if (restored) return;
      restored = true;
      SetWhatIfData(std::move(kept));
    };
    try {
      TArrayRecord* array = nullptr;
      int32_t firstRow = 0, firstCol = 0, rowCount = 0, colCount = 0;
      if (HasArrayFormula(cells, array, firstRow, firstCol, rowCount, colCount)) {
        if (!iterate && array->Recalculating == idx) {
          // A cell of the array read while the array itself is calculated:
          // the chain came back to it. The read gives #VALUE!; the cell takes
          // its element once the array is done.
          restore();
          SetWhatIfFormulaResult(TZozFormulaErrorValue::ErrValue, dates1904, xls, sheet);
          if (xls) xls->AddUnsupported(TUnsupportedFormulaErrorType::CircularReference, UString());
          return;
        }
        // The array's formula is the anchor's: its relative references count
        // from the anchor, whichever cell of the array is calculated first.
        TWorkbookInfo info(xls, sheet, firstRow, firstCol, rowCount, colCount, 0, 0, Get_IsArrayFormula());
        const TArrayInProgress inProgress;
        const auto& values = array->GetValueAndRecalc(info, calcState, calcStack, idx);
        TSingleFormulaValue item = GetItem(values, FRow - firstRow, FCol - firstCol);
        // A dynamic array whose result outgrew its cells spills no further
        // when a cell in the way holds something, and one with something
        // entered over its own cells spills nowhere: its anchor shows #SPILL!.
        if (IsDynamicArray() && FRow == firstRow && FCol == firstCol && !values.empty() &&
            (ArrayHoldsOthers(cells, FRow, FCol, rowCount, colCount) ||
             ((int64_t(values.size()) > rowCount || int64_t(values[0].size()) > colCount) &&
              SpillBlocked(cells, FRow, FCol, values.size(), values[0].size(), rowCount, colCount))))
          item = TSingleFormulaValue(TZozFormulaErrorValue::ErrSpill);
        restore();
        if (!IsRecalculated(idx)) SetWhatIfFormulaResult(TFormulaValue(item), dates1904, xls, sheet);
      } else {
        TWorkbookInfo info(xls, sheet, FRow, FCol, 0, 0, 0, 0, Get_IsArrayFormula());
        TFormulaValue result = Data->EvaluateAll(info, &TErr2Aggregate::Instance(), calcState, calcStack);
        // The cells an array result spills over must be free; only its
        // first value is kept in the cell (no spill range is modelled).
        size_t rows = 1, cols = 1;
        if (IsDynamicArray()) ArraySize(result, rows, cols);
        TFormulaValue value = result.IsArray() ? ArrayToNum(result) : std::move(result);
        if (rows * cols > 1 && SpillBlocked(cells, FRow, FCol, rows, cols, 1, 1))
          value = TFormulaValue(TZozFormulaErrorValue::ErrSpill);
        restore();
        if (!IsRecalculated(idx)) SetWhatIfFormulaResult(value, dates1904, xls, sheet);
      }
    } catch (const TFormulaTooDeep&) {
      // The stack ran out below this formula: it stays under way, and the
      // outermost evaluation calculates it again once the cells below are.
      // Under a data table's substitution it is not left: the evaluation
      // that left it gives up instead.
      restore();
      if (WhatIf() == nullptr && calcState.WhatIfRow == 0 && calcState.WhatIfCol == 0 && calcState.WhatIfSheet == 0) {
        mark.Keep();
        TDeepChains::Leave(std::make_unique<TLeftRecord>(*this, cells, xls, sheet, idx, calcState.Clone()));
      }
      throw;
    } catch (const EMathError&) {
      restore();
      SetWhatIfFormulaResult(TZozFormulaErrorValue::ErrNum, dates1904, xls, sheet);
    } catch (const EDedoDivException&) {
      restore();
      SetWhatIfFormulaResult(TZozFormulaErrorValue::ErrNA, dates1904, xls, sheet);
    } catch (const Exception&) {
      restore();
      SetWhatIfFormulaResult(TZozFormulaErrorValue::ErrNA, dates1904, xls, sheet);
    }
    if (WorkSpent()) {
      calcState.Aborted = true;
      LeftPastWorkBudget(*this, xls, sheet);
      SetWhatIfFormulaResult(TZozFormulaErrorValue::ErrNum, dates1904, xls, sheet);
      CutTableAtWorkBudget(*this, cells, idx, dates1904);
    } else if (limits.Met()) {
      // The formula met a bound of its work: its value is no value it would
      // have had, whatever it made of the error.
      SetWhatIfFormulaResult(TZozFormulaErrorValue::ErrNum, dates1904, xls, sheet);
    } else if (calcState.Aborted) {
      SetWhatIfFormulaResult(TZozFormulaErrorValue::ErrNA, dates1904, xls, sheet);
    }
  }
  SetIsRecalculating(0);
  SetIsRecalculated(idx);
}

// --- The order of calculation ---

namespace {

// How many records ahead of the one it reads a walk of a list's vector asks
// for a record.
constexpr size_t kRecordsAhead = 8;

// Calculates a record's precedents on its own sheet before the record, from
// an explicit stack. The state of each record lives for one pass number.
class TRecalcOrder {
 public:
  TRecalcOrder(TFormulaCache& list, IRecordCells* cells, TFormulaWorkbook* xls, int32_t sheet)
      : FList(list), FCells(cells), FXls(xls), FSheet(sheet) {}

  void Recalc(TFormulaRecord& root, TCalcState& calcState) {
    const uint16_t idx = FList.Get_CalcVer().Idx;
    if (root.IsRecalculated(idx)) return;
    if (idx != FIdx) Reset(idx);
    FStack.clear();
    FStack.push_back(TFrame{&root, -1});
    while (!FStack.empty()) {
      const size_t top = FStack.size() - 1;
      TFormulaRecord& record = *FStack[top].Record;
      const int32_t parent = FStack[top].Parent;
      if (!FStack[top].Expanded) {
        if (State(record) != None || record.IsRecalculated(idx)) {
          // A second entry of a record already handled.
          FStack.pop_back();
          if (Tainted(record) && parent >= 0) Taint(*FStack[size_t(parent)].Record);
          continue;
        }
        FStack[top].Expanded = true;
        SetState(record, OnStack);
        ForgetPending(record);
      }
      // The precedents are walked one at a time, each taken up before the
      // next is looked for, so that the stack holds one path through them
      // and a record met through many areas is found once.
      TFormulaRecord* next = nullptr;
      while (next == nullptr) {
        TFormulaRecord* p = NextPrecedent(FStack[top]);
        if (p == nullptr) break;
        if (p->IsRecalculated(idx)) continue;
        const TState ps = State(*p);
        if (p == &record || ps == OnStack) {
          Taint(record);  // a cycle: ordinary evaluation handles it
        } else if (ps == Done) {
          if (Tainted(*p)) Taint(record);
        } else {
          next = p;
        }
      }
      if (next != nullptr) {
        FStack.push_back(TFrame{next, static_cast<int32_t>(top)});
        continue;
      }
      FStack.pop_back();
      SetState(record, Done);
      if (Tainted(record) && parent >= 0) Taint(*FStack[size_t(parent)].Record);
      if (!Tainted(record) && &record != &root)
        record.Recalc(FCells, FXls, FSheet, calcState, TCalcStack::Create(), idx);
    }
    root.Recalc(FCells, FXls, FSheet, calcState, TCalcStack::Create(), idx);
  }

 private:
  // A record's walk state lives in its order mark: two bits of state and
  // the taint bit (a precedent is in a cycle, so ordinary evaluation runs).
  enum TState : uint8_t { None = 0, OnStack = 1, Done = 2 };
  static constexpr uint8_t kStateBits = 3;
  static constexpr uint8_t kTainted = 4;
  static TState State(const TFormulaRecord& r) { return static_cast<TState>(r.OrderMark() & kStateBits); }
  static void SetState(TFormulaRecord& r, TState state) {
    r.SetOrderMark(static_cast<uint8_t>((r.OrderMark() & ~kStateBits) | state));
  }
  static bool Tainted(const TFormulaRecord& r) { return (r.OrderMark() & kTainted) != 0; }
  static void Taint(TFormulaRecord& r) { r.SetOrderMark(static_cast<uint8_t>(r.OrderMark() | kTainted)); }

  // A record on the walk's stack and where the walk of its precedents is:
  // the token, and inside an area token the column and the place in it.
  struct TFrame {
    TFormulaRecord* Record;
    int32_t Parent;
    bool Expanded = false;
    bool InArea = false;
    int32_t Token = 0;
    size_t Column = 0;
    uint32_t Place = 0;
  };

  // The formulas of one column in row order, with the ones not met yet in
  // this pass found through Next: Next[i] leads to the first pending entry
  // at or after i (Rows.size() when there is none), shortened as it is
  // followed, so an area finds each record once per pass.
  struct TColumn {
    int32_t Col = 0;
    std::vector<int32_t> Rows;
    std::vector<TFormulaRecord*> Records;
    std::vector<uint32_t> Next;
    // Where the last search of the column ended: formulas reading the cells
    // of their own rows ask for the rows in turn, each found beside the last.
    uint32_t Hint = 0;

    // The place of the row's record, or Rows.size() when it holds none.
    uint32_t IndexOf(int32_t row) {
      const auto n = static_cast<uint32_t>(Rows.size());
      for (uint32_t i = Hint; i < n && i <= Hint + 1; ++i)
        if (Rows[i] == row) return Hint = i;
      const auto at = std::lower_bound(Rows.begin(), Rows.end(), row);
      if (at == Rows.end() || *at != row) return n;
      return Hint = static_cast<uint32_t>(at - Rows.begin());
    }

    uint32_t FirstPending(uint32_t i) {
      uint32_t root = i;
      while (Next[root] != root) root = Next[root];
      while (Next[i] != root) {
        const uint32_t next = Next[i];
        Next[i] = root;
        i = next;
      }
      return root;
    }
  };

  void Reset(uint16_t idx) {
    FIdx = idx;
    FExternSheets.clear();
    FColumns.clear();
    FLastColumn = 0;
    // Each record is read once; sorting works on the copied coordinates.
    struct TEntry {
      int32_t Col, Row;
      uint32_t Order;
      TFormulaRecord* Record;
    };
    std::vector<TEntry> all;
    const std::vector<TFormulaRecord*>& records = FList.Records();
    all.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
      // The records ahead are asked for while this one is read.
      if (i + kRecordsAhead < records.size()) __builtin_prefetch(records[i + kRecordsAhead]);
      TFormulaRecord* r = records[i];
      r->SetOrderMark(0);
      all.push_back(TEntry{r->Col(), r->Row(), static_cast<uint32_t>(all.size()), r});
    }
    // Two records of one cell: the list's later one stands, as a lookup finds it.
    std::sort(all.begin(), all.end(), [](const TEntry& a, const TEntry& b) {
      return a.Col != b.Col ? a.Col < b.Col : a.Row != b.Row ? a.Row < b.Row : a.Order < b.Order;
    });
    for (const TEntry& e : all) {
      if (FColumns.empty() || FColumns.back().Col != e.Col) {
        FColumns.emplace_back();
        FColumns.back().Col = e.Col;
      }
      TColumn& column = FColumns.back();
      if (!column.Rows.empty() && column.Rows.back() == e.Row) {
        column.Records.back() = e.Record;
        continue;
      }
      column.Rows.push_back(e.Row);
      column.Records.push_back(e.Record);
    }
    for (TColumn& column : FColumns) {
      column.Next.resize(column.Rows.size() + 1);
      for (uint32_t i = 0; i < column.Next.size(); ++i) column.Next[i] = i;
    }
  }

  TColumn* ColumnAt(int32_t col) {
    if (FLastColumn < FColumns.size() && FColumns[FLastColumn].Col == col) return &FColumns[FLastColumn];
    auto it = std::lower_bound(FColumns.begin(), FColumns.end(), col,
                               [](const TColumn& c, int32_t value) { return c.Col < value; });
    if (it == FColumns.end() || it->Col != col) return nullptr;
    FLastColumn = static_cast<size_t>(it - FColumns.begin());
    return &*it;
  }

  // The record of the cell (the list's later one of two), or null.
  TFormulaRecord* RecordAt(int32_t row, int32_t col) {
    TColumn* column = ColumnAt(col);
    if (column == nullptr) return nullptr;
    const uint32_t i = column->IndexOf(row);
    return i < column->Rows.size() ? column->Records[i] : nullptr;
  }

  void ForgetPending(const TFormulaRecord& r) {
    TColumn* column = ColumnAt(r.Col());
    if (column == nullptr) return;
    const uint32_t i = column->IndexOf(r.Row());
    if (i < column->Rows.size()) column->Next[i] = i + 1;
  }

  // Whether a 3-D token points at this sheet alone, in this workbook; each
  // entry of the external-sheet table is looked up once per walk.
  bool OnThisSheet(const TBaseParsedToken& token) {
    const int32_t externSheet = token.ExternSheet();
    if (externSheet < 0) return true;
    if (FXls == nullptr) return false;
    const auto known = FExternSheets.find(externSheet);
    if (known != FExternSheets.end()) return known->second;
    bool here = false;
    try {
      bool isExternal = false;
      UString book, first, last;
      FXls->GetSheetsFromExternSheet(externSheet, isExternal, book, first, last);
      here = !isExternal && first == last && FXls->GetSheetIndex(first, false) == FSheet;
    } catch (const EDedoDivException&) {
      here = false;
    }
    FExternSheets.emplace(externSheet, here);
    return here;
  }

  // The next precedent of the frame's record on its own sheet not met yet
  // through an area in this pass (a cell reference gives its record each
  // time), or null when there is none left.
  TFormulaRecord* NextPrecedent(TFrame& frame) {
    const TFormulaRecord& record = *frame.Record;
    const TParsedTokenList* data = record.GetData();
    if (data == nullptr) return nullptr;
    for (; frame.Token < data->Count(); ++frame.Token, frame.InArea = false) {
      const TBaseParsedToken* token = data->GetToken(frame.Token);
      if (const TRefToken* ref = token->AsRefToken()) {
        if (TRefTokens::IsErr(*ref) || !OnThisSheet(*ref)) continue;
        const bool rel = ref->Get_CanHaveRelativeOffsets();
        const int32_t row = TRefTokens::GetRow(rel, ref->Row, ref->RowAbs, true, record.Row(), 0);
        const int32_t col = TRefTokens::GetCol(rel, ref->Col, ref->ColAbs, true, record.Col(), 0);
        if (TFormulaRecord* found = RecordAt(row, col)) {
          ++frame.Token;
          return found;
        }
      } else if (const TAreaToken* area = token->AsAreaToken()) {
        if (TRefTokens::IsErr(*area) || !OnThisSheet(*area)) continue;
        int32_t r1 = TRefTokens::GetRow1(*area, record.Row()), r2 = TRefTokens::GetRow2(*area, record.Row());
        int32_t c1 = TRefTokens::GetCol1(*area, record.Col()), c2 = TRefTokens::GetCol2(*area, record.Col());
        if (r1 > r2) std::swap(r1, r2);
        if (c1 > c2) std::swap(c1, c2);
        if (!frame.InArea) {
          frame.InArea = true;
          frame.Column = static_cast<size_t>(
              std::lower_bound(FColumns.begin(), FColumns.end(), c1,
                               [](const TColumn& c, int32_t value) { return c.Col < value; }) -
              FColumns.begin());
          frame.Place = UINT32_MAX;
        }
        // Only records not met yet: each is found through an area once per
        // pass, the ones met since the last call skipped.
        for (; frame.Column < FColumns.size() && FColumns[frame.Column].Col <= c2;
             ++frame.Column, frame.Place = UINT32_MAX) {
          TColumn& column = FColumns[frame.Column];
          if (frame.Place == UINT32_MAX)
            frame.Place = static_cast<uint32_t>(std::lower_bound(column.Rows.begin(), column.Rows.end(), r1) -
                                                column.Rows.begin());
          const uint32_t k = column.FirstPending(frame.Place);
          if (k < column.Rows.size() && column.Rows[k] <= r2) {
            frame.Place = k + 1;
            return column.Records[k];
          }
        }
      }
    }
    return nullptr;
  }

  TFormulaCache& FList;
  IRecordCells* FCells;
  TFormulaWorkbook* FXls;
  int32_t FSheet;
  uint16_t FIdx = 0;
  std::unordered_map<int32_t, bool> FExternSheets;
  // The formulas by column, in column order; the one asked for last.
  std::vector<TColumn> FColumns;
  size_t FLastColumn = 0;
  std::vector<TFrame> FStack;
};

}  // namespace

// --- The list ---

namespace {
std::atomic<uint64_t> gFormulaListStamp{0};
}  // namespace

void TFormulaCache::Touch() { FChanges = gFormulaListStamp.fetch_add(1, std::memory_order_relaxed) + 1; }

void TFormulaCache::Add(TCellRecord* formula) {
  auto* record = (formula != nullptr ? formula->AsFormula() : nullptr);
  if (record == nullptr || record == FFirstFormula || record->Prev != nullptr || record->Next != nullptr) return;
  Touch();
  ++FCount;
  record->Prev = FLastFormula;
  record->Next = nullptr;
  if (FLastFormula) FLastFormula->Next = record;
  else FFirstFormula = record;
  FLastFormula = record;
  if (FOrdered) FOrder.push_back(record);
}

void TFormulaCache::Remove(TCellRecord* formula) {
  auto* record = (formula != nullptr ? formula->AsFormula() : nullptr);
  if (record == nullptr) return;
  Touch();
  if (record->Prev == nullptr && FFirstFormula != record)
    throw EDedoDivException(u"The formula list of the sheet is inconsistent: the record has no predecessor");
  if (record->Next == nullptr && FLastFormula != record)
    throw EDedoDivException(u"The formula list of the sheet is inconsistent: the record has no successor");
  --FCount;
  FOrdered = false;
  FOrder.clear();
  if (record->Prev) record->Prev->Next = record->Next;
  else FFirstFormula = record->Next;
  if (record->Next) record->Next->Prev = record->Prev;
  else FLastFormula = record->Prev;
  record->Prev = record->Next = nullptr;
}

void TFormulaCache::Clear() {
  Touch();
  FCount = 0;
  FFirstFormula = FLastFormula = nullptr;
  FOrder.clear();
  FOrdered = true;
}

const std::vector<TFormulaRecord*>& TFormulaCache::Records() const {
  if (!FOrdered) {
    FOrder.clear();
    FOrder.reserve(FCount);
    for (TFormulaRecord* r = FFirstFormula; r != nullptr; r = r->Next) FOrder.push_back(r);
    FOrdered = true;
  }
  return FOrder;
}

void TFormulaCache::CleanFlags() {
  FRecalcVer = FRecalcVer.Increment();
  if (FRecalcVer.Idx != 1) return;
  for (TFormulaRecord* r = FFirstFormula; r != nullptr; r = r->Next) {
    r->NotRecalculating();
    r->NotRecalculated();
    if (TWhatIfData* w = r->WhatIf()) w->Recalculated = w->Recalculating = 0;
  }
}

void TFormulaCache::Recalc(IRecordCells* cells, TFormulaWorkbook* xls, int32_t sheet) {
  TRecalcCachePass pass(xls);
  // The sheet's share of the workbook's recalculation, or one of its own.
  TRecalcWork::TScope work;
  const bool iterate = xls && xls->Get_OptionsRecalcCircularReferences();
  std::vector<TFormulaRecord*> circular;
  TCalcState calcState;
  TRecalcOrder order(*this, cells, xls, sheet);

  for (TFormulaRecord* record = FFirstFormula; record != nullptr;) {
    if (xls && xls->Get_DoingRecalcVerify())
      xls->SetUnsupportedFormulaCellAddress(
          TCellAddress::Create(xls->GetSheetName(sheet), record->Row() + 1, record->Col() + 1, false, false));
    calcState.Clear();
    TFormulaRecord* prev = record->Prev;
    order.Recalc(*record, calcState);
    if (calcState.HasCircularRefs && iterate) circular.push_back(record);
    TFormulaRecord* again = prev ? prev->Next : FFirstFormula;
    record = again ? again->Next : nullptr;
  }

  if (circular.empty()) return;
  const int32_t maxIterations = xls->Get_OptionsRecalcMaxIterations();
  const double maxChange = xls->Get_OptionsRecalcMaxChange();
  TRecalcCaches* caches = TRecalcCaches::For(xls);
  for (int32_t sweep = 1; sweep < maxIterations; ++sweep) {
    bool converged = true;
    for (TFormulaRecord* record : circular) {
      calcState.Clear();
      const TCellValue old(record->FormulaValue());
      CleanFlags();
      // New cell values: what the caches summarised is stale.
      if (caches) caches->Reset();
      order.Recalc(*record, calcState);
      double a = 0, b = 0;
      if (ZozUtils::IsValType(old, a) && ZozUtils::IsValType(TCellValue(record->FormulaValue()), b) &&
          std::fabs(b - a) > maxChange)
        converged = false;
    }
    if (converged) break;
  }
}

void TFormulaCache::ArrangeInsertRangeRows(const TXlsCellRange& cellRange, int32_t count, TSheetInfo& sheetInfo) {
  Touch();
  for (TFormulaRecord* r = FFirstFormula; r != nullptr; r = r->Next)
    r->ArrangeInsertRange(r->Row(), cellRange, count, 0, sheetInfo);
}

void TFormulaCache::ArrangeInsertRangeCols(const TXlsCellRange& cellRange, int32_t count, TSheetInfo& sheetInfo) {
  Touch();
  for (TFormulaRecord* r = FFirstFormula; r != nullptr; r = r->Next)
    r->ArrangeInsertRange(r->Row(), cellRange, 0, count, sheetInfo);
}

void TFormulaCache::ArrangeMoveRange(const TXlsCellRange& cellRange, int32_t newRow, int32_t newCol,
                                     TSheetInfo& sheetInfo) {
  Touch();
  for (TFormulaRecord* r = FFirstFormula; r != nullptr; r = r->Next)
    r->ArrangeMoveRange(cellRange, newRow, newCol, sheetInfo);
}

void TFormulaCache::ArrangeInsertSheet(TSheetInfo& sheetInfo) {
  Touch();
  for (TFormulaRecord* r = FFirstFormula; r != nullptr; r = r->Next) r->ArrangeInsertSheet(sheetInfo);
}

void TFormulaCache::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  Touch();
  for (TFormulaRecord* r = FFirstFormula; r != nullptr; r = r->Next) r->ArrangeRenameTable(oldName, newName);
}

void TFormulaCache::UpdateDeletedRanges(TDeletedRanges& deletedRanges) {
  Touch();
  for (TFormulaRecord* r = FFirstFormula; r != nullptr; r = r->Next) r->UpdateDeletedRanges(deletedRanges);
}

void TFormulaCache::ClearResults() {
  for (TFormulaRecord* r = FFirstFormula; r != nullptr; r = r->Next) r->ClearResult();
}

void TFormulaCache::ClearBoundsToExternalSheets() {
  Touch();
  for (TFormulaRecord* r = FFirstFormula; r != nullptr; r = r->Next) r->ClearBoundsToExternalSheets();
}

std::vector<TCellAddress> TFormulaCache::GetTables() const {
  std::vector<TCellAddress> tables;
  for (TFormulaRecord* r = FFirstFormula; r != nullptr; r = r->Next)
    if (r->TableRecord() != nullptr) tables.push_back(TCellAddress::Create(r->Row() + 1, r->Col() + 1));
  return tables;
}

}  // namespace dedodiv
