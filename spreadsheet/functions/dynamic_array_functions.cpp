// The dynamic-array functions (see dynamic_array_functions.h).

#include "spreadsheet/functions/dynamic_array_functions.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/token_list_builder.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/functions/array_function_support.h"
#include "spreadsheet/functions/lambda_functions.h"
#include "spreadsheet/functions/text_join_functions.h"

namespace dedodiv {

using namespace array_functions;  // NOLINT

namespace {

// A size argument (rows, columns) of the generating functions: missing is 1,
// below 1 #VALUE!.
TFormulaValue ReadSize(const TFormulaValue& v, int32_t& size) {
  size = 1;
  if (v.IsError()) return v;
  if (v.IsMissingArg()) return TFormulaValue();
  Err err = NoErrorValue;
  if (!TBaseParsedToken::GetInt(v, size, err)) return Error(err);
  if (size < 1) return Error(Err::ErrValue);
  return TFormulaValue();
}

// A count argument that may be left out: unset when missing.
TFormulaValue ReadOptionalInt(const TFormulaValue& v, bool& set, int32_t& n) {
  set = false;
  n = 0;
  if (v.IsError()) return v;
  if (v.IsMissingArg()) return TFormulaValue();
  Err err = NoErrorValue;
  if (!TBaseParsedToken::GetInt(v, n, err)) return Error(err);
  set = true;
  return TFormulaValue();
}

// A flag of SORT, UNIQUE, TOROW and TOCOL: empty and missing keep false.
TFormulaValue ReadFlag(const TFormulaValue& v, bool& flag) {
  flag = false;
  if (v.IsError()) return v;
  if (v.IsEmpty() || v.IsMissingArg()) return TFormulaValue();
  if (!TBaseParsedToken::ExtToBool(v, flag)) return Error(Err::ErrValue);
  return TFormulaValue();
}

TFormulaValue ArrayValue(TFormulaValueArrayRef a) { return TFormulaValue(std::move(a)); }

// What the functions that compare the values they read charge beside the
// values they build, in units of about fifteen nanoseconds, so that an
// accumulator handing its array to one of them at every step meets the
// recalculation's budget within seconds as one copying it does. UNIQUE
// reads each value through a view, hashes it, looks its line up and keeps
// a node for each line it has not seen: some three hundred nanoseconds a
// value (one unit of them the array's).
constexpr int64_t UniqueValueWork = 20;
// SORT and SORTBY make a key of each line (a list of its key values) and
// merge-sort the keys, one comparison a line for each halving: 250-280
// nanoseconds a line of 16,384.
constexpr int64_t SortLineWork = 4;
constexpr int64_t SortCompareWork = 1;
// FILTER reads each include value as a value of its own and takes it for
// TRUE or FALSE, whether or not its line passes: some sixty nanoseconds.
constexpr int64_t FilterIncludeWork = 4;

// The comparisons a merge sort of n lines makes at most: n ceil(log2 n).
int64_t MergeSortComparisons(int64_t n) {
  int64_t halvings = 0;
  while ((int64_t{1} << halvings) < n) ++halvings;
  return n * halvings;
}

// The source as an array of its own shape (a range read on its first sheet).
TFormulaValueArrayRef ReadWhole(const TArraySource& s, int32_t rows, int32_t cols, TCalcState& calcState,
                                TCalcStack calcStack) {
  if (s.Array != nullptr) return s.Array;
  TFormulaValueArrayRef r = NewArray(rows, cols);
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) (*r)[i][j] = ItemAt(s, i, j, calcState, calcStack);
  return r;
}

}  // namespace

// ------------------------------------------------------------ VSTACK, HSTACK

namespace {

// Stacks the sources (in argument order) below each other, or beside each
// other when across.
TFormulaValue Stack(const TBaseParsedToken& token, int32_t argCount, TParsedTokenList& list, TWorkbookInfo& info,
                    TCalcState& calcState, TCalcStack calcStack, bool across) {
  TArgumentCursor args(token, list);
  if (args.Failed()) return Error(Err::ErrNA);
  std::vector<TArraySource> sources(static_cast<size_t>(argCount));
  int64_t total = 0, width = 0;
  for (int32_t k = argCount - 1; k >= 0; --k) {
    TArraySource& s = sources[static_cast<size_t>(k)];
    args.MoveTo(k);
    const Err err = ReadSource(list, info, calcState, calcStack, s);
    if (err != NoErrorValue) return Error(err);
    int64_t rows = 0, cols = 0;
    if (s.Array != nullptr) {
      if (s.IsOmitted()) return Error(Err::ErrValue);
      rows = s.ArrayRows();
      cols = s.ArrayCols();
    } else if (s.IsRange()) {
      if (!s.SameBook()) return Error(Err::ErrRef);
      rows = s.Row2() - s.Row1() + 1;
      cols = s.Col2() - s.Col1() + 1;
      const int64_t sheets = s.Sheet2() - s.Sheet1() + 1;
      (across ? cols : rows) *= sheets;
    } else {
      return Error(Err::ErrValue);
    }
    if (across) std::swap(rows, cols);
    total += rows;
    width = std::max(width, cols);
    if (total > MaxArrayCells) return across ? ArrayLimitError(width, total) : ArrayLimitError(total, width);
  }
  if (width < 1 || total < 1) return Error(Err::ErrNA);
  if (TooLarge(total, width)) return Error(Err::ErrNum);
  const int32_t lines = static_cast<int32_t>(total), span = static_cast<int32_t>(width);
  TFormulaValueArrayRef r = across ? NewArray(span, lines) : NewArray(lines, span);
  auto put = [&](int32_t line, int32_t pos, const TSingleFormulaValue& v) {
    if (across)
      (*r)[pos][line] = v;
    else
      (*r)[line][pos] = v;
  };
  int32_t offset = 0;
  for (const TArraySource& s : sources) {
    if (s.Array != nullptr) {
      const int32_t rows = s.ArrayRows(), cols = s.ArrayCols();
      const int32_t n = across ? cols : rows, m = across ? rows : cols;
      for (int32_t a = 0; a < n; ++a)
        for (int32_t b = 0; b < span; ++b)
          put(offset + a, b, b < m ? (across ? (*s.Array)[b][a] : (*s.Array)[a][b]) : TSingleFormulaValue(Err::ErrNA));
      offset += n;
      continue;
    }
    const int32_t rows = s.Row2() - s.Row1() + 1, cols = s.Col2() - s.Col1() + 1;
    const int32_t n = across ? cols : rows, m = across ? rows : cols;
    for (int32_t sheet = s.Sheet1(); sheet <= s.Sheet2(); ++sheet) {
      for (int32_t a = 0; a < n; ++a)
        for (int32_t b = 0; b < span; ++b) {
          if (b >= m) {
            put(offset + a, b, TSingleFormulaValue(Err::ErrNA));
            continue;
          }
          const int32_t row = s.Row1() + (across ? b : a), col = s.Col1() + (across ? a : b);
          put(offset + a, b, ReadCell(s, sheet, row, col, calcState, calcStack));
        }
      if (calcState.Aborted) return Error(Err::ErrNA);
      offset += n;
    }
  }
  return ArrayValue(r);
}

}  // namespace

TFormulaValue TVStackToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                     TCalcState& calcState, TCalcStack calcStack) {
  return Stack(*this, FArgCount, list, info, calcState, calcStack, false);
}

TFormulaValue THStackToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                     TCalcState& calcState, TCalcStack calcStack) {
  return Stack(*this, FArgCount, list, info, calcState, calcStack, true);
}

// -------------------------------------------------------------- TOROW, TOCOL

bool TToRowColToken::IgnoreCell(int32_t ignore, const TSingleFormulaValue& value) {
  switch (ignore) {
    case 1: return value.IsEmpty();
    case 2: return value.IsError();
    case 3: return value.IsEmpty() || value.IsError();
    default: return false;
  }
}

TFormulaValue TToRowColToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                       TCalcState& calcState, TCalcStack calcStack) {
  TArgumentCursor args(*this, list);
  if (args.Failed()) return Error(Err::ErrNA);
  bool byColumn = false;
  if (FArgCount >= 3) {
    const TFormulaValue e = ReadFlag(args.Evaluate(2, info, calcState, calcStack), byColumn);
    if (!e.IsEmpty()) return e;
  }
  int32_t ignore = 0;
  if (FArgCount >= 2) {
    const TFormulaValue v = args.Evaluate(1, info, calcState, calcStack);
    if (v.IsError()) return v;
    Err err = NoErrorValue;
    if (!GetInt(v, ignore, err)) return Error(err);
  }
  args.MoveTo(0);
  TArraySource s;
  const Err err = ReadSource(list, info, calcState, calcStack, s);
  if (err != NoErrorValue) return Error(err);

  std::vector<TSingleFormulaValue> kept;
  if (s.Array != nullptr) {
    if (s.IsOmitted()) return Error(Err::ErrValue);
    const int32_t rows = s.ArrayRows(), cols = s.ArrayCols();
    const int32_t outer = byColumn ? cols : rows, inner = byColumn ? rows : cols;
    auto at = [&](int32_t a, int32_t b) -> const TSingleFormulaValue& {
      return byColumn ? (*s.Array)[b][a] : (*s.Array)[a][b];
    };
    // The values kept are counted first, so that the line is built at its
    // size in one go: an array growing by TOCOL at every step of a REDUCE
    // is copied once a step, and charged for it.
    int64_t n = 0;
    for (int32_t a = 0; a < outer; ++a)
      for (int32_t b = 0; b < inner; ++b) n += IgnoreCell(ignore, at(a, b)) ? 0 : 1;
    if (n == 0) return Error(Err::ErrCalc);
    if (FToCol ? TooLarge(n, 1) : TooLarge(1, n)) return Error(Err::ErrNum);
    TFormulaValueArrayRef r = FToCol ? NewArray(static_cast<int32_t>(n), 1) : NewArray(1, static_cast<int32_t>(n));
    TSingleFormulaValue* out = r->Data();
    for (int32_t a = 0; a < outer; ++a)
      for (int32_t b = 0; b < inner; ++b) {
        const TSingleFormulaValue& v = at(a, b);
        if (!IgnoreCell(ignore, v)) *out++ = v;
      }
    return ArrayValue(r);
  } else if (s.IsRange()) {
    if (!s.SameBook()) return Error(Err::ErrRef);
    const int64_t rows = s.Row2() - s.Row1() + 1, cols = s.Col2() - s.Col1() + 1;
    if (TooLarge(rows * (s.Sheet2() - s.Sheet1() + 1), cols)) return Error(Err::ErrNum);
    const int32_t outer = static_cast<int32_t>(byColumn ? cols : rows), inner = static_cast<int32_t>(byColumn ? rows : cols);
    for (int32_t sheet = s.Sheet1(); sheet <= s.Sheet2(); ++sheet) {
      for (int32_t a = 0; a < outer; ++a)
        for (int32_t b = 0; b < inner; ++b) {
          const int32_t row = s.Row1() + (byColumn ? b : a), col = s.Col1() + (byColumn ? a : b);
          const TSingleFormulaValue v = ReadCell(s, sheet, row, col, calcState, calcStack);
          if (!IgnoreCell(ignore, v)) kept.push_back(v);
        }
      if (calcState.Aborted) return Error(Err::ErrNA);
    }
  } else {
    return Error(Err::ErrValue);
  }
  if (kept.empty()) return Error(Err::ErrCalc);
  const auto n = static_cast<int32_t>(kept.size());
  TFormulaValueArrayRef r = FToCol ? NewArray(n, 1) : NewArray(1, n);
  for (int32_t i = 0; i < n; ++i) (FToCol ? (*r)[i][0] : (*r)[0][i]) = std::move(kept[static_cast<size_t>(i)]);
  return ArrayValue(r);
}

// -------------------------------------------------------- WRAPROWS, WRAPCOLS

TFormulaValue TWrapRowsColsToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                           TCalcState& calcState, TCalcStack calcStack) {
  TArgumentCursor args(*this, list);
  if (args.Failed()) return Error(Err::ErrNA);
  TFormulaValue pad(Err::ErrNA);
  if (FArgCount >= 3) pad = args.Evaluate(2, info, calcState, calcStack);
  const TFormulaValue w = args.Evaluate(1, info, calcState, calcStack);
  if (w.IsError()) return w;
  int32_t wrap = 0;
  Err err = NoErrorValue;
  if (!GetInt(w, wrap, err)) return Error(err);
  if (wrap < 1) return Error(Err::ErrNum);
  args.MoveTo(0);
  TArraySource s;
  err = ReadSource(list, info, calcState, calcStack, s);
  if (err != NoErrorValue) return Error(err);
  int32_t rows = 0, cols = 0;
  if (s.Array != nullptr) {
    rows = s.ArrayRows();
    cols = s.ArrayCols();
    if (rows != 1 && cols != 1) return Error(Err::ErrValue);
  } else if (s.IsRange()) {
    if (!s.SameSheet()) return Error(Err::ErrRef);
    rows = s.Row2() - s.Row1() + 1;
    cols = s.Col2() - s.Col1() + 1;
    if (rows != 1 && cols != 1) return Error(Err::ErrValue);
  } else {
    return Error(Err::ErrValue);
  }
  const int64_t count = int64_t{rows} * cols;
  if (count == 0) return Error(Err::ErrCalc);
  if (TooLarge(count, 1)) return Error(Err::ErrNum);
  if (wrap >= count) return ArrayValue(ReadWhole(s, rows, cols, calcState, calcStack));
  const auto lines = static_cast<int32_t>((count - 1) / wrap + 1);
  TFormulaValueArrayRef r = FWrapCols ? NewArray(wrap, lines) : NewArray(lines, wrap);
  auto set = [&](int32_t major, int32_t minor, const TSingleFormulaValue& v) {
    (FWrapCols ? (*r)[minor][major] : (*r)[major][minor]) = v;
  };
  int32_t major = 0, minor = 0;
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      set(major, minor, ItemAt(s, i, j, calcState, calcStack));
      if (++minor == wrap) {
        minor = 0;
        ++major;
      }
    }
  if (minor != 0) {
    const TSingleFormulaValue padding = AsElement(pad);
    for (; minor < wrap; ++minor) set(major, minor, padding);
  }
  return ArrayValue(r);
}

// ------------------------------------------------------------- TAKE, DROP

int32_t TTakeAndDropToken::ConvertTakeToDrop(int32_t n, int32_t size) const {
  if (!FDrop) return n;
  if (std::llabs(int64_t{n}) >= size) return 0;
  return n > 0 ? n - size : size + n;
}

TFormulaValue TTakeAndDropToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                          TCalcState& calcState, TCalcStack calcStack) {
  TArgumentCursor args(*this, list);
  if (args.Failed()) return Error(Err::ErrNA);
  bool colsSet = false, rowsSet = false;
  int32_t nc = 0, nr = 0;
  if (FArgCount >= 3) {
    const TFormulaValue e = ReadOptionalInt(args.Evaluate(2, info, calcState, calcStack), colsSet, nc);
    if (!e.IsEmpty()) return e;
  }
  TFormulaValue e = ReadOptionalInt(args.Evaluate(1, info, calcState, calcStack), rowsSet, nr);
  if (!e.IsEmpty()) return e;
  args.MoveTo(0);
  TArraySource s;
  Err err = ReadSource(list, info, calcState, calcStack, s);
  if (err != NoErrorValue) return Error(err);
  int32_t R = 0, C = 0;
  if (!SourceSize(s, R, C, Err::ErrValue, err)) return Error(err);
  if (R < 1 || C < 1) return Error(Err::ErrValue);
  int32_t tc = 0, tr = 0;
  if (colsSet) {
    tc = ConvertTakeToDrop(nc, C);
    if (tc == 0) return Error(Err::ErrValue);
  }
  if (rowsSet) {
    tr = ConvertTakeToDrop(nr, R);
    if (tr == 0) return Error(Err::ErrValue);
  }
  const int32_t cols = colsSet ? static_cast<int32_t>(std::min<int64_t>(std::llabs(int64_t{tc}), C)) : C;
  const int32_t rows = rowsSet ? static_cast<int32_t>(std::min<int64_t>(std::llabs(int64_t{tr}), R)) : R;
  if (TooLarge(rows, cols)) return Error(Err::ErrNum);
  const int32_t firstRow = tr < 0 ? R - rows : 0, firstCol = tc < 0 ? C - cols : 0;
  TFormulaValueArrayRef r = NewArray(rows, cols);
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) (*r)[i][j] = ItemAt(s, firstRow + i, firstCol + j, calcState, calcStack);
  return ArrayValue(r);
}

// --------------------------------------------------- CHOOSEROWS, CHOOSECOLS

TFormulaValue TChooseRowColToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                           TCalcState& calcState, TCalcStack calcStack) {
  TArgumentCursor args(*this, list);
  if (args.Failed()) return Error(Err::ErrNA);
  // Collected from the last argument (and element) to the first.
  std::vector<int32_t> chosen;
  chosen.reserve(static_cast<size_t>(FArgCount));
  for (int32_t k = FArgCount - 1; k >= 1; --k) {
    const TFormulaValue v = args.Evaluate(k, info, calcState, calcStack);
    if (v.IsError()) return v;
    Err err = NoErrorValue;
    if (v.IsArray()) {
      const TFormulaValueArrayRef a = v.AsArray();
      const auto rows = static_cast<int32_t>(a->size());
      const int32_t cols = rows == 0 ? 0 : static_cast<int32_t>((*a)[0].size());
      if (rows != 1 && cols != 1) return Error(Err::ErrValue);
      for (int32_t i = rows - 1; i >= 0; --i)
        for (int32_t j = cols - 1; j >= 0; --j) {
          int32_t n = 0;
          if (!GetInt(TFormulaValue((*a)[i][j]), n, err)) return Error(err);
          chosen.push_back(n);
        }
      if (static_cast<int64_t>(chosen.size()) > MaxArrayCells) return Error(Err::ErrNum);
      continue;
    }
    int32_t n = 0;
    if (!GetInt(v, n, err)) return Error(err);
    chosen.push_back(n);
  }
  args.MoveTo(0);
  TArraySource s;
  Err err = ReadSource(list, info, calcState, calcStack, s);
  if (err != NoErrorValue) return Error(err);
  int32_t R = 0, C = 0;
  if (!SourceSize(s, R, C, Err::ErrValue, err)) return Error(err);
  const int32_t lines = FCols ? C : R, across = FCols ? R : C;
  const auto count = static_cast<int32_t>(chosen.size());
  if (TooLarge(count, across)) return Error(Err::ErrNum);
  TFormulaValueArrayRef r = FCols ? NewArray(across, count) : NewArray(count, across);
  for (int32_t k = 0; k < count; ++k) {
    const int32_t i = chosen[static_cast<size_t>(count - 1 - k)];
    if (i == 0 || std::llabs(int64_t{i}) > lines) return Error(Err::ErrValue);
    const int32_t line = i > 0 ? i - 1 : lines + i;
    for (int32_t p = 0; p < across; ++p) {
      if (FCols)
        (*r)[p][k] = ItemAt(s, p, line, calcState, calcStack);
      else
        (*r)[k][p] = ItemAt(s, line, p, calcState, calcStack);
    }
  }
  return ArrayValue(r);
}

// ------------------------------------------------------------------ EXPAND

TFormulaValue TExpandToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                     TCalcState& calcState, TCalcStack calcStack) {
  TArgumentCursor args(*this, list);
  if (args.Failed()) return Error(Err::ErrNA);
  TFormulaValue pad(Err::ErrNA);
  if (FArgCount >= 4) pad = args.Evaluate(3, info, calcState, calcStack);
  bool colsSet = false, rowsSet = false;
  int32_t cols = 0, rows = 0;
  if (FArgCount >= 3) {
    const TFormulaValue e = ReadOptionalInt(args.Evaluate(2, info, calcState, calcStack), colsSet, cols);
    if (!e.IsEmpty()) return e;
  }
  const TFormulaValue e = ReadOptionalInt(args.Evaluate(1, info, calcState, calcStack), rowsSet, rows);
  if (!e.IsEmpty()) return e;
  args.MoveTo(0);
  TArraySource s;
  Err err = ReadSource(list, info, calcState, calcStack, s);
  if (err != NoErrorValue) return Error(err);
  int32_t R = 0, C = 0;
  if (!SourceSize(s, R, C, Err::ErrRef, err)) return Error(err);
  if (R < 1 || C < 1) return Error(Err::ErrValue);
  if (!rowsSet) rows = R;
  if (!colsSet) cols = C;
  if (rows < R || cols < C) return Error(Err::ErrValue);
  if (!FitsResult(rows, cols)) return Error(Err::ErrValue);
  if (!ChargeWork(int64_t{rows} * cols)) return Error(Err::ErrNum);
  TFormulaValueArrayRef r = NewArray(rows, cols);
  bool padded = false;
  TSingleFormulaValue padding;
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      if (i < R && j < C) {
        (*r)[i][j] = ItemAt(s, i, j, calcState, calcStack);
        continue;
      }
      if (!padded) {
        padding = AsElement(pad);
        padded = true;
      }
      (*r)[i][j] = padding;
    }
  return ArrayValue(r);
}

// ------------------------------------------------------------------ FILTER

TFormulaValue TFilterToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                     TCalcState& calcState, TCalcStack calcStack) {
  TArgumentCursor args(*this, list);
  if (args.Failed()) return Error(Err::ErrNA);
  TFormulaValue ifEmpty(Err::ErrCalc);
  if (FArgCount >= 3) {
    const TFormulaValue v = args.Evaluate(2, info, calcState, calcStack);
    if (!v.IsMissingArg()) ifEmpty = v;
  }
  args.MoveTo(1);
  TArraySource include;
  Err err = ReadSource(list, info, calcState, calcStack, include);
  if (err != NoErrorValue) return Error(err);
  int32_t IR = 0, IC = 0;
  if (!SourceSize(include, IR, IC, Err::ErrValue, err)) return Error(err);
  args.MoveTo(0);
  TArraySource s;
  err = ReadSource(list, info, calcState, calcStack, s);
  if (err != NoErrorValue) return Error(err);
  int32_t AR = 0, AC = 0;
  if (!SourceSize(s, AR, AC, Err::ErrValue, err)) return Error(err);
  bool byRows = true;
  if (IR != 1 && IC != 1) return Error(Err::ErrValue);
  if (IR == 1) {
    if (IC == 1 && AR == 1) {
      byRows = true;
    } else {
      if (IC != AC) return Error(Err::ErrValue);
      byRows = false;
    }
  } else if (IR != AR) {
    return Error(Err::ErrValue);
  }
  // The values of the include argument are read whether or not a line
  // passes: an include of all FALSE is work as well.
  if (!ChargeWork(int64_t{IR} * IC * FilterIncludeWork)) return Error(Err::ErrNum);
  std::vector<int32_t> passing;
  passing.reserve(static_cast<size_t>(std::max(IR, IC)));
  for (int32_t i = 0; i < IR; ++i)
    for (int32_t j = 0; j < IC; ++j) {
      const TFormulaValue v(ItemAt(include, i, j, calcState, calcStack));
      if (v.IsError()) return v;
      bool b = false;
      if (!ExtToBool(v, b)) return Error(Err::ErrValue);
      if (b) passing.push_back(byRows ? i : j);
    }
  if (passing.empty()) return ifEmpty;
  const auto count = static_cast<int32_t>(passing.size());
  if (TooLarge(count, byRows ? AC : AR)) return Error(Err::ErrNum);
  TFormulaValueArrayRef r = byRows ? NewArray(count, AC) : NewArray(AR, count);
  for (int32_t k = 0; k < count; ++k) {
    const int32_t line = passing[static_cast<size_t>(k)];
    if (byRows)
      for (int32_t j = 0; j < AC; ++j) (*r)[k][j] = ItemAt(s, line, j, calcState, calcStack);
    else
      for (int32_t i = 0; i < AR; ++i) (*r)[i][k] = ItemAt(s, i, line, calcState, calcStack);
  }
  return ArrayValue(r);
}

// -------------------------------------------------------- SEQUENCE, RANDARRAY

namespace {

// A value argument of SEQUENCE or RANDARRAY: an array is kept whole (the
// scalar keeps its default), anything else converts or gives #VALUE!.
TFormulaValue ReadValueArgument(const TFormulaValue& v, bool asBoolean, bool dates1904, double& d, bool& b,
                                TFormulaValueArrayRef& array) {
  if (v.IsError()) return v;
  if (v.IsMissingArg()) return TFormulaValue();
  if (v.IsArray()) {
    array = v.AsArray();
    return TFormulaValue();
  }
  if (asBoolean ? !TBaseParsedToken::ExtToBool(v, b) : !TBaseParsedToken::ExtToDouble(v, d, dates1904))
    return Error(Err::ErrValue);
  return TFormulaValue();
}

}  // namespace

TFormulaValue TSequenceToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                       TCalcState& calcState, TCalcStack calcStack) {
  TArgumentCursor args(*this, list);
  if (args.Failed()) return Error(Err::ErrNA);
  double start = 1, step = 1;
  bool unused = false;
  TFormulaValueArrayRef startArray, stepArray;
  if (FArgCount >= 4) {
    const TFormulaValue e = ReadValueArgument(args.Evaluate(3, info, calcState, calcStack), false, info.Dates1904,
                                              step, unused, stepArray);
    if (!e.IsEmpty()) return e;
  }
  if (FArgCount >= 3) {
    const TFormulaValue e = ReadValueArgument(args.Evaluate(2, info, calcState, calcStack), false, info.Dates1904,
                                              start, unused, startArray);
    if (!e.IsEmpty()) return e;
  }
  int32_t rows = 1, cols = 1;
  if (FArgCount >= 2) {
    const TFormulaValue e = ReadSize(args.Evaluate(1, info, calcState, calcStack), cols);
    if (!e.IsEmpty()) return e;
  }
  const TFormulaValue e = ReadSize(args.Evaluate(0, info, calcState, calcStack), rows);
  if (!e.IsEmpty()) return e;
  if (!FitsResult(rows, cols)) return Error(Err::ErrValue);
  if (!ChargeWork(int64_t{rows} * cols)) return Error(Err::ErrNum);
  TFormulaValueArrayRef r = NewArray(rows, cols);
  double v = start;
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      if (startArray != nullptr) {
        double d = 0;
        if (!GetDouble(GetItem(startArray, i, j), d, info.Dates1904)) {
          (*r)[i][j] = TSingleFormulaValue(Err::ErrNA);
          continue;
        }
        v = d;
      }
      (*r)[i][j] = TSingleFormulaValue(v);
      if (stepArray != nullptr) {
        double d = 0;
        if (GetDouble(GetItem(stepArray, i, j), d, info.Dates1904)) v += d;
      } else {
        v += step;
      }
    }
  return ArrayValue(r);
}

TBaseParsedToken* TRandArrayToken::MemberwiseClone() const {
  auto* copy = new TRandArrayToken(*this);
  copy->rnd = TRandom::Create();
  return copy;
}

TFormulaValue TRandArrayToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                        TCalcState& calcState, TCalcStack calcStack) {
  TArgumentCursor args(*this, list);
  if (args.Failed()) return Error(Err::ErrNA);
  double lo = 0, hi = 1, unusedD = 0;
  bool whole = false, unusedB = false;
  TFormulaValueArrayRef wholeArray, loArray, hiArray;
  if (FArgCount >= 5) {
    const TFormulaValue e = ReadValueArgument(args.Evaluate(4, info, calcState, calcStack), true, info.Dates1904,
                                              unusedD, whole, wholeArray);
    if (!e.IsEmpty()) return e;
  }
  if (FArgCount >= 4) {
    const TFormulaValue e = ReadValueArgument(args.Evaluate(3, info, calcState, calcStack), false, info.Dates1904,
                                              hi, unusedB, hiArray);
    if (!e.IsEmpty()) return e;
  }
  if (FArgCount >= 3) {
    const TFormulaValue e = ReadValueArgument(args.Evaluate(2, info, calcState, calcStack), false, info.Dates1904,
                                              lo, unusedB, loArray);
    if (!e.IsEmpty()) return e;
  }
  const auto notWhole = [](double x) { return x != ZozMath::Round(x); };
  if (lo > hi) return Error(Err::ErrValue);
  if (whole && (notWhole(lo) || notWhole(hi))) return Error(Err::ErrValue);
  int32_t rows = 1, cols = 1;
  if (FArgCount >= 2) {
    const TFormulaValue e = ReadSize(args.Evaluate(1, info, calcState, calcStack), cols);
    if (!e.IsEmpty()) return e;
  }
  if (FArgCount >= 1) {
    const TFormulaValue e = ReadSize(args.Evaluate(0, info, calcState, calcStack), rows);
    if (!e.IsEmpty()) return e;
  }
  if (!FitsResult(rows, cols)) return Error(Err::ErrValue);
  if (!ChargeWork(int64_t{rows} * cols)) return Error(Err::ErrNum);
  TFormulaValueArrayRef r = NewArray(rows, cols);
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      bool w = whole;
      double a = lo, b = hi;
      if ((wholeArray != nullptr && !ExtToBool(GetItem(wholeArray, i, j), w)) ||
          (loArray != nullptr && !ExtToDouble(GetItem(loArray, i, j), a, info.Dates1904)) ||
          (hiArray != nullptr && !ExtToDouble(GetItem(hiArray, i, j), b, info.Dates1904))) {
        (*r)[i][j] = TSingleFormulaValue(Err::ErrNA);
        continue;
      }
      if (a > b || (w && (notWhole(a) || notWhole(b)))) {
        (*r)[i][j] = TSingleFormulaValue(Err::ErrValue);
        continue;
      }
      const double x = rnd.NextDouble();
      // Whole numbers by floor, so that every number of the span is as likely
      // below zero as above it.
      double n = w ? std::floor(a + x * (b - a + 1)) : a + x * (b - a);
      n = std::min(std::max(n, a), b);
      (*r)[i][j] = TSingleFormulaValue(n);
    }
  return ArrayValue(r);
}

// -------------------------------------------------------------- TCellArray

TCellArray::TCellArray(TWorkbookInfo* info, TCalcState* calcState, TCalcStack calcStack,
                       TFormulaValueArrayRef values, const TAddress& first, const TAddress& second, bool transpose)
    : wi(info),
      CalcState(calcState),
      CalcStack(calcStack),
      Values(std::move(values)),
      adr1(first),
      adr2(second),
      Transpose(transpose) {}

TCellValue TCellArray::Get(int32_t i, int32_t j) const {
  if (Transpose) std::swap(i, j);
  if (Values != nullptr) {
    if (i < 0 || j < 0 || static_cast<size_t>(i) >= Values->size() ||
        static_cast<size_t>(j) >= (*Values)[static_cast<size_t>(i)].size())
      return TCellValue(Err::ErrNA);
    return TCellValue((*Values)[static_cast<size_t>(i)][static_cast<size_t>(j)]);
  }
  if (adr1.Xls == nullptr) return TCellValue(Err::ErrRef);
  const int32_t row = std::min(adr1.Row, adr2.Row) + i, col = std::min(adr1.Col, adr2.Col) + j;
  return TCellValue(BookOf(adr1)->GetCellValueAndRecalc(adr1.Sheet, row, col, -1, *CalcState, CalcStack)
                        .ToSingleFormulaValue());
}

int32_t TCellArray::GetLength(int32_t dimension) const {
  if (dimension != 0 && dimension != 1) return 0;
  const bool rows = (dimension == 0) != Transpose;
  if (Values != nullptr) {
    if (rows) return static_cast<int32_t>(Values->size());
    return Values->empty() ? 0 : static_cast<int32_t>((*Values)[0].size());
  }
  return rows ? std::abs(adr2.Row - adr1.Row) + 1 : std::abs(adr2.Col - adr1.Col) + 1;
}

// ------------------------------------------------------------ SORT, SORTBY

namespace {

// A sort index or order argument read into a list: a one-row or one-column
// array sets the length, a single value replaces the first item.
template <class SetLength, class SetItem>
TFormulaValue ReadParameter(const TFormulaValue& v, SetLength setLength, SetItem setItem) {
  if (v.IsMissingArg()) return TFormulaValue();
  std::vector<TFormulaValue> items;
  if (v.IsArray()) {
    const TFormulaValueArrayRef a = v.AsArray();
    const auto rows = static_cast<int32_t>(a->size());
    const int32_t cols = rows == 0 ? 0 : static_cast<int32_t>((*a)[0].size());
    if (rows < 2) {
      for (int32_t j = 0; j < cols; ++j) items.emplace_back((*a)[0][j]);
    } else if (cols == 1) {
      for (int32_t i = 0; i < rows; ++i) items.emplace_back((*a)[i][0]);
    } else {
      return Error(Err::ErrValue);
    }
    setLength(static_cast<int32_t>(items.size()));
  } else {
    items.push_back(v);
  }
  for (size_t k = 0; k < items.size(); ++k) {
    int32_t n = 0;
    Err err = NoErrorValue;
    if (!TBaseParsedToken::GetInt(items[k], n, err)) return Error(err);
    if (!setItem(static_cast<int32_t>(k), n)) return Error(Err::ErrValue);
  }
  return TFormulaValue();
}

// Lines whose one key is a number each (a column of numbers sorted by
// itself) ordered as pairs of number and position, without a call through
// two cell values for each comparison: the keys' positions are put in that
// order. False, with the keys untouched, for any other keys.
bool SortNumberKeys(std::vector<TKeyItem>& keys) {
  if (keys.empty() || keys[0].Values.size() != 1) return false;
  const bool descending = !keys[0].SortOrder.empty() && keys[0].SortOrder[0] == TSortOrder::Descending;
  std::vector<std::pair<double, int32_t>> lines;
  lines.reserve(keys.size());
  for (const TKeyItem& key : keys) {
    if (key.Values.size() != 1 || !key.Values[0].IsNumber() || std::isnan(key.Values[0].AsNumber())) return false;
    lines.emplace_back(key.Values[0].AsNumber(), key.Position);
  }
  // The same merge sort and the same comparison of numbers as the keys'
  // (equal within the last digits), so the order is theirs to the last tie.
  ListHelper::MergeSort(lines, static_cast<int32_t>(lines.size()), [descending](const auto& a, const auto& b) {
    const int32_t r = CompareToValues(a.first, b.first);
    return descending ? -r : r;
  });
  for (size_t k = 0; k < keys.size(); ++k) keys[k].Position = lines[k].second;
  return true;
}

}  // namespace

TFormulaValue TBaseSortToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                       TCalcState& calcState, TCalcStack calcStack) {
  TArgumentCursor args(*this, list);
  if (args.Failed()) return Error(Err::ErrNA);
  TParameters p;
  TFormulaValue e = GetParameters(args, info, calcState, calcStack, p);
  if (!e.IsEmpty()) return e;
  args.MoveTo(0);
  TArraySource s;
  Err err = ReadSource(list, info, calcState, calcStack, s);
  if (err != NoErrorValue) return Error(err);
  int32_t R = 0, C = 0;
  if (!SourceSize(s, R, C, Err::ErrValue, err)) return Error(err);
  if (TooLarge(R, C)) return Error(Err::ErrNum);
  const int64_t lines = p.ByCol ? C : R;
  if (!ChargeWork(lines * SortLineWork + MergeSortComparisons(lines) * SortCompareWork)) return Error(Err::ErrNum);
  const TCellArray view(&info, &calcState, calcStack, s.Array, s.First, s.Last, p.ByCol);
  std::vector<TKeyItem> keys;
  keys.reserve(static_cast<size_t>(p.ByCol ? C : R));
  const bool dates1904 = info.Xls != nullptr ? info.Xls->Get_OptionsDates1904() : info.Dates1904;
  err = FillKeys(view, p, dates1904, keys);
  if (err != NoErrorValue) return Error(err);
  p.ByArrays.clear();
  if (!SortNumberKeys(keys)) {
    const TKeyItemComparer comparer;
    ListHelper::MergeSort(keys, static_cast<int32_t>(keys.size()),
                          [&comparer](const TKeyItem& a, const TKeyItem& b) { return comparer.Compare(a, b); });
  }
  TFormulaValueArrayRef r = NewArray(R, C);
  const int32_t across = p.ByCol ? R : C;
  for (size_t k = 0; k < keys.size(); ++k) {
    const int32_t line = keys[k].Position;
    for (int32_t q = 0; q < across; ++q) {
      if (p.ByCol)
        (*r)[q][k] = ItemAt(s, q, line, calcState, calcStack);
      else
        (*r)[k][q] = ItemAt(s, line, q, calcState, calcStack);
    }
  }
  return ArrayValue(r);
}

TFormulaValue TSortToken::GetParameters(TArgumentCursor& args, TWorkbookInfo& info, TCalcState& calcState,
                                        TCalcStack calcStack, TParameters& p) {
  if (FArgCount >= 4) {
    const TFormulaValue e = ReadFlag(args.Evaluate(3, info, calcState, calcStack), p.ByCol);
    if (!e.IsEmpty()) return e;
  }
  p.Orders.assign(1, TSortOrder::Ascending);
  if (FArgCount >= 3) {
    const TFormulaValue v = args.Evaluate(2, info, calcState, calcStack);
    if (v.IsError()) return v;
    const TFormulaValue e = ReadParameter(
        v, [&p](int32_t n) { p.Orders.assign(static_cast<size_t>(n), TSortOrder::Ascending); },
        [&p](int32_t k, int32_t n) {
          if (n != 1 && n != -1) return false;
          p.Orders[static_cast<size_t>(k)] = GetOrder(n);
          return true;
        });
    if (!e.IsEmpty()) return e;
  }
  p.Indexes.assign(1, 1);
  if (FArgCount >= 2) {
    const TFormulaValue v = args.Evaluate(1, info, calcState, calcStack);
    if (v.IsError()) return v;
    const TFormulaValue e = ReadParameter(
        v, [&p](int32_t n) { p.Indexes.assign(static_cast<size_t>(n), 1); },
        [&p](int32_t k, int32_t n) {
          if (n < 1) return false;
          p.Indexes[static_cast<size_t>(k)] = n;
          return true;
        });
    if (!e.IsEmpty()) return e;
  }
  if (p.Orders.size() == 1 && p.Indexes.size() > 1) p.Orders.assign(p.Indexes.size(), p.Orders[0]);
  if (p.Orders.size() != p.Indexes.size()) return Error(Err::ErrValue);
  return TFormulaValue();
}

TZozFormulaErrorValue TSortToken::FillKeys(const TCellArray& source, TParameters& p, bool dates1904,
                                           std::vector<TKeyItem>& keys) {
  const int32_t lines = source.GetLength(0), cells = source.GetLength(1);
  for (int32_t index : p.Indexes)
    if (index < 1 || index > cells) return Err::ErrValue;
  for (int32_t i = 0; i < lines; ++i) {
    std::vector<TCellValue> values;
    values.reserve(p.Indexes.size());
    for (int32_t index : p.Indexes) values.push_back(source.Get(i, index - 1));
    keys.emplace_back(i, std::move(values), std::span<const TSortOrder>(p.Orders), nullptr, dates1904);
  }
  return NoErrorValue;
}

TFormulaValue TSortByToken::GetParameters(TArgumentCursor& args, TWorkbookInfo& info, TCalcState& calcState,
                                          TCalcStack calcStack, TParameters& p) {
  TParsedTokenList& list = args.List();
  int32_t n = FArgCount;
  if (n > 3 && (n - 1) % 2 != 0) return Error(Err::ErrNA);
  const int32_t keyCount = n < 3 ? 1 : (n - 1) / 2;
  p.Orders.assign(static_cast<size_t>(keyCount), TSortOrder::Ascending);
  p.ByArrays.resize(static_cast<size_t>(keyCount));
  while (n > 1) {
    const int32_t k = n < 3 ? 0 : (n - 3) / 2;
    if (n > 2) {
      const TFormulaValue v = args.Evaluate(n - 1, info, calcState, calcStack);
      if (v.IsError()) return v;
      int32_t order = 1;
      if (!v.IsMissingArg()) {
        Err err = NoErrorValue;
        if (!GetInt(v, order, err)) return Error(err);
      }
      if (order != 1 && order != -1) return Error(Err::ErrValue);
      p.Orders[static_cast<size_t>(k)] = GetOrder(order);
    }
    args.MoveTo(n > 2 ? n - 2 : n - 1);
    TArraySource by;
    Err err = ReadSource(list, info, calcState, calcStack, by);
    if (err != NoErrorValue) return Error(err);
    int32_t rows = 0, cols = 0;
    if (!SourceSize(by, rows, cols, Err::ErrValue, err)) return Error(err);
    p.ByCol = rows == 1;
    if (rows != 1 && cols != 1) return Error(Err::ErrValue);
    p.ByArrays[static_cast<size_t>(k)] =
        std::make_unique<TCellArray>(&info, &calcState, calcStack, by.Array, by.First, by.Last, p.ByCol);
    n -= 2;
  }
  return TFormulaValue();
}

TZozFormulaErrorValue TSortByToken::FillKeys(const TCellArray& source, TParameters& p, bool dates1904,
                                             std::vector<TKeyItem>& keys) {
  const int32_t lines = source.GetLength(0);
  for (const auto& by : p.ByArrays)
    if (by == nullptr || by->GetLength(0) != lines) return Err::ErrValue;
  for (int32_t i = 0; i < lines; ++i) {
    std::vector<TCellValue> values;
    values.reserve(p.ByArrays.size());
    for (const auto& by : p.ByArrays) values.push_back(by->Get(i, 0));
    keys.emplace_back(i, std::move(values), std::span<const TSortOrder>(p.Orders), nullptr, dates1904);
  }
  return NoErrorValue;
}

// ------------------------------------------------------------------ UNIQUE

namespace {

int32_t ValueHash(const TCellValue& v) {
  if (v.IsEmpty()) return 0;
  if (v.IsString()) return HashCoder::HashCaseInsensitive(v.AsString().Value());
  if (v.IsDateTime()) return HashCoder::Hash(v.AsDateTime());
  return v.GetHashCode();
}

bool EqualValues(const TCellValue& a, const TCellValue& b) {
  if (a.IsError() || b.IsError()) return a.IsError() && b.IsError() && a.AsError() == b.AsError();
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  const bool aNumber = a.IsNumber() || a.IsDateTime(), bNumber = b.IsNumber() || b.IsDateTime();
  if (aNumber || bNumber) {
    if (!aNumber || !bNumber) return false;
    return (a.IsNumber() ? a.AsNumber() : a.AsDateTime()) == (b.IsNumber() ? b.AsNumber() : b.AsDateTime());
  }
  if (a.IsString() || b.IsString()) {
    if (!a.IsString() || !b.IsString()) return false;
    return String_Compare(a.AsString().Value(), b.AsString().Value(), StringComparison::CurrentCultureIgnoreCase) == 0;
  }
  if (a.IsBoolean() || b.IsBoolean()) return a.IsBoolean() && b.IsBoolean() && a.AsBoolean() == b.AsBoolean();
  return false;
}

}  // namespace

TFormulaValue TUniqueToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                     TCalcState& calcState, TCalcStack calcStack) {
  TArgumentCursor args(*this, list);
  if (args.Failed()) return Error(Err::ErrNA);
  bool exactlyOnce = false, byCol = false;
  if (FArgCount >= 3) {
    const TFormulaValue e = ReadFlag(args.Evaluate(2, info, calcState, calcStack), exactlyOnce);
    if (!e.IsEmpty()) return e;
  }
  if (FArgCount >= 2) {
    const TFormulaValue e = ReadFlag(args.Evaluate(1, info, calcState, calcStack), byCol);
    if (!e.IsEmpty()) return e;
  }
  args.MoveTo(0);
  TArraySource s;
  Err err = ReadSource(list, info, calcState, calcStack, s);
  if (err != NoErrorValue) return Error(err);
  int32_t R = 0, C = 0;
  // A range across sheets is refused as SORT and FILTER refuse it.
  if (!SourceSize(s, R, C, Err::ErrValue, err)) return Error(err);
  if (TooLarge(R, C) || !ChargeWork(int64_t{R} * C * (UniqueValueWork - 1))) return Error(Err::ErrNum);
  const TCellArray view(&info, &calcState, calcStack, s.Array, s.First, s.Last, byCol);
  const int32_t lines = view.GetLength(0), width = view.GetLength(1);

  // Each line is hashed as it is read; a line hashing like an earlier
  // distinct one is compared with it value by value, the earlier one read
  // again through the view, so that only one line is held at a time.
  struct TUniqueValue {
    int32_t Row;
    bool Skip;
  };
  std::vector<TUniqueValue> uniques;
  std::unordered_multimap<int32_t, int32_t> byHash;  // line hash -> index into uniques
  std::vector<TCellValue> line(static_cast<size_t>(width));
  for (int32_t i = 0; i < lines; ++i) {
    int32_t hash = 0;
    for (int32_t j = 0; j < width; ++j) {
      line[static_cast<size_t>(j)] = view.Get(i, j);
      hash = HashCoder::IncrementalHash(hash, ValueHash(line[static_cast<size_t>(j)]));
    }
    if (calcState.Aborted) return Error(Err::ErrNA);
    bool found = false;
    const auto range = byHash.equal_range(hash);
    for (auto it = range.first; it != range.second && !found; ++it) {
      TUniqueValue& u = uniques[static_cast<size_t>(it->second)];
      bool equal = true;
      for (int32_t j = 0; j < width && equal; ++j) equal = EqualValues(view.Get(u.Row, j), line[static_cast<size_t>(j)]);
      if (!equal) continue;
      found = true;
      if (exactlyOnce) u.Skip = true;
    }
    if (!found) {
      byHash.emplace(hash, static_cast<int32_t>(uniques.size()));
      uniques.push_back({i, false});
    }
  }
  int32_t count = 0;
  for (const TUniqueValue& u : uniques) count += exactlyOnce && u.Skip ? 0 : 1;
  if (count == 0) return Error(Err::ErrCalc);
  TFormulaValueArrayRef r = byCol ? NewArray(width, count) : NewArray(count, width);
  int32_t k = 0;
  for (const TUniqueValue& u : uniques) {
    if (exactlyOnce && u.Skip) continue;
    for (int32_t j = 0; j < width; ++j) {
      const TSingleFormulaValue v = view.Get(u.Row, j).ToSingleFormulaValue();
      if (byCol)
        (*r)[j][k] = v;
      else
        (*r)[k][j] = v;
    }
    ++k;
  }
  return ArrayValue(r);
}

// ------------------------------------------------------------ registration

namespace {

template <class T>
std::unique_ptr<TBaseFunctionToken> WithCount(int32_t id, const TFunctionParams& p, uint8_t argCount) {
  return std::make_unique<T>(argCount, id, p);
}

template <class T, bool Flag>
std::unique_ptr<TBaseFunctionToken> Flagged(int32_t id, const TFunctionParams& p, uint8_t argCount) {
  return std::make_unique<T>(argCount, id, p, Flag);
}

std::unique_ptr<TBaseFunctionToken> BahtText(int32_t id, const TFunctionParams& p, uint8_t) {
  return std::make_unique<TBahtTextToken>(id, p);
}

}  // namespace

void RegisterDynamicArrayFunctions() {
  using FunctionTokenFactory::Register;
  Register(621, WithCount<TVStackToken>);
  Register(622, WithCount<THStackToken>);
  Register(623, Flagged<TToRowColToken, false>);
  Register(624, Flagged<TToRowColToken, true>);
  Register(625, Flagged<TWrapRowsColsToken, false>);
  Register(626, Flagged<TWrapRowsColsToken, true>);
  Register(627, Flagged<TTakeAndDropToken, false>);
  Register(628, Flagged<TTakeAndDropToken, true>);
  Register(629, Flagged<TChooseRowColToken, false>);
  Register(630, Flagged<TChooseRowColToken, true>);
  Register(631, WithCount<TExpandToken>);
  Register(638, WithCount<TFilterToken>);
  Register(639, WithCount<TSortToken>);
  Register(640, WithCount<TSortByToken>);
  Register(641, WithCount<TUniqueToken>);
  Register(610, WithCount<TRandArrayToken>);
  Register(611, WithCount<TSequenceToken>);
  Register(632, WithCount<TMakeArrayToken>);
  Register(633, Flagged<TByRowColToken, false>);
  Register(634, Flagged<TByRowColToken, true>);
  Register(635, WithCount<TMapToken>);
  Register(636, WithCount<TReduceToken>);
  Register(637, WithCount<TScanToken>);
  Register(598, Flagged<TTextJoinAndConcatToken, false>);
  Register(599, Flagged<TTextJoinAndConcatToken, true>);
  Register(618, Flagged<TTextBeforeAfterToken, false>);
  Register(619, Flagged<TTextBeforeAfterToken, true>);
  Register(620, WithCount<TTextSplitToken>);
  Register(368, BahtText);
}

}  // namespace dedodiv
