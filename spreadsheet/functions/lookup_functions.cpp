// VLOOKUP, HLOOKUP, MATCH and LOOKUP on the shared lookup engine.

#include "spreadsheet/functions/lookup_functions.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <vector>

#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/criteria_cache.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/lookup_cache.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/wildcard_match.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

std::atomic<int64_t> CacheHits{0};

TFormulaValue Error(Err e) { return TFormulaValue(e); }

TFormulaValue ReadCell(const TLookupSheetRange& r, int32_t row, int32_t col, int32_t hint, TCalcState& calcState,
                       TCalcStack calcStack) {
  return r.Xls->GetCellValueAndRecalc(r.Sheet, row, col, hint, calcState, calcStack).ToFormulaValue();
}

bool SheetDates1904(const TLookupSheetRange& r) { return r.Xls != nullptr && r.Xls->Get_OptionsDates1904(); }

TFormulaValue LookupValue(const TFormulaValue& v, bool dates1904) {
  return TBaseParsedToken::ConvertToAllowedObject(v, dates1904);
}

TLookupSheetRange Normalised(TLookupSheetRange r) {
  if (r.Row1 > r.Row2) std::swap(r.Row1, r.Row2);
  if (r.Col1 > r.Col2) std::swap(r.Col1, r.Col2);
  return r;
}

TLookupCache* CacheOf(const TLookupSheetRange& r, const TCalcState& calcState) {
  if (r.Xls == nullptr) return nullptr;
  TRecalcCaches* caches = TRecalcCaches::For(r.Xls);
  return caches != nullptr ? caches->LookupFor(calcState) : nullptr;
}

// The whole entry of the first column of a range searched from its first
// row down (from its last row up when reverse) to lastRow, where the thread
// shares whole entries; null elsewhere. It records what a scan records:
// every value that is not empty, as lookups compare it, at its row.
const TLookupCacheValue* WholeColumn(TLookupCache* cache, const TLookupSheetRange& r, int32_t lastRow, bool reverse,
                                     TLookupTexts texts, bool dates1904, TCalcState& calcState,
                                     TCalcStack calcStack) {
  if (cache == nullptr) return nullptr;
  return cache->Whole(r.Sheet, r.Row1, lastRow, r.Col1, reverse, texts, [&](TLookupCacheValue& entry) {
    entry.Reserve(static_cast<size_t>(lastRow - r.Row1 + 1));
    for (int32_t i = r.Row1; i <= lastRow; ++i) {
      const int32_t row = reverse ? r.Row1 + lastRow - i : i;
      const TSingleFormulaValue v = LookupValue(ReadCell(r, row, r.Col1, -1, calcState, calcStack), dates1904)
                                        .AsSingleValue();
      if (calcState.Aborted) return false;
      if (!v.IsEmpty()) entry.RecordFirstPosition(v, row);
    }
    entry.LastRowScanned = lastRow;
    return true;
  });
}

int32_t ArrayRows(const TFormulaValueArrayRef& a) { return a == nullptr ? 0 : static_cast<int32_t>(a->size()); }
int32_t ArrayCols(const TFormulaValueArrayRef& a) {
  return ArrayRows(a) == 0 ? 0 : static_cast<int32_t>((*a)[0].size());
}
TFormulaValue ArrayAt(const TFormulaValueArrayRef& a, int32_t row, int32_t col) {
  if (row < 0 || row >= ArrayRows(a) || col < 0 || static_cast<size_t>(col) >= (*a)[row].size())
    return Error(Err::ErrNA);
  return TFormulaValue((*a)[row][col]);
}

// The order of a candidate against the key of a MATCH; an exact match
// (type 0) takes two numbers as equal only when they are the same number,
// not merely within the comparison's tolerance.
int32_t MatchOrder(const TFormulaValue& v, const TFormulaValue& key, const UString& text, bool patternHasWildcards,
                   int32_t matchType, Err& err) {
  const int32_t o =
      TBaseParsedToken::CompareWithWildcards(v, key, text, patternHasWildcards, matchType == 0, true, err);
  if (o == 0 && matchType == 0 && v.IsNumber() && key.IsNumber() && v.AsNumber() != key.AsNumber())
    return v.AsNumber() < key.AsNumber() ? -1 : 1;
  return o;
}

// A nearest-value MATCH over a line of a sheet answered from the running
// extremes of the line, as its scan from the start would answer: the scan
// stops at the first value beyond the key (above it for type 1, below it
// for -1), which is where the running extreme first passes the key, and
// answers the value met before it. False when the pass has no extremes for
// the line; the caller scans.
bool NearestFromExtremes(const TLookupSheetRange& r, bool down, const TFormulaValue& key, const TFormulaValue& lookup,
                         int32_t matchType, bool dates1904, TCalcState& calcState, TCalcStack calcStack,
                         TFormulaValue& answer) {
  if (!key.IsNumber() && !key.IsString() && !key.IsBoolean()) return false;
  TRecalcCaches* caches = TRecalcCaches::For(r.Xls);
  TCriteriaCache* cache = caches != nullptr ? caches->CriteriaFor(calcState, r.Xls) : nullptr;
  if (cache == nullptr) return false;
  const TCriteriaRange line{r.Xls, r.Sheet, r.Row1, r.Col1, down ? r.Row2 - r.Row1 + 1 : 1,
                            down ? 1 : r.Col2 - r.Col1 + 1};
  const std::shared_ptr<const TRunningExtremes> extremes =
      cache->RunningExtremes(line, dates1904, matchType > 0, calcState, calcStack);
  if (calcState.Aborted) {
    answer = Error(Err::ErrNA);
    return true;
  }
  if (extremes == nullptr || cache->Broken()) return false;
  const std::vector<TFormulaValue>& values = extremes->Data->Values;
  const auto beyond = [&](size_t k) {
    Err err = NoErrorValue;
    const int32_t o =
        TBaseParsedToken::CompareValues(values[size_t(extremes->Extremes[k])], key, err);
    return err == NoErrorValue && (matchType > 0 ? o > 0 : o < 0);
  };
  size_t lo = 0, hi = extremes->Offsets.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (beyond(mid)) hi = mid;
    else lo = mid + 1;
  }
  if (lo == 0) {
    answer = Error(Err::ErrNA);
    return true;
  }
  const int32_t g = extremes->Offsets[lo - 1] + 1;
  if (lo < extremes->Offsets.size()) {
    answer = TFormulaValue(static_cast<double>(g));
    return true;
  }
  // No value beyond the key: the last value answers when it is of the key's kind.
  const TFormulaValue cell = down ? ReadCell(r, r.Row1 + g - 1, r.Col1, -1, calcState, calcStack)
                                  : ReadCell(r, r.Row1, r.Col1 + g - 1, -1, calcState, calcStack);
  answer = TBaseParsedToken::SameType(cell, lookup) ? TFormulaValue(static_cast<double>(g)) : Error(Err::ErrNA);
  return true;
}

bool IsNearestMode(TLookupMatchMode mode) {
  return mode == TLookupMatchMode::ExactMatchOrSmaller || mode == TLookupMatchMode::ExactMatchOrLarger;
}

TFormulaValue AfterScan(TLookupMatchMode mode, int32_t rc, const TFormulaValue& notFound,
                        const TLookupReader& reader) {
  if (rc == -1 || !IsNearestMode(mode)) return notFound;
  return reader(rc);
}

// One line searched by bisection: positions P10..P20, read as stored.
struct TProbeLine {
  std::function<TFormulaValue(int32_t)> Read;
  bool EmptyUnusable = true;  // sheets: an empty cell is never compared
  bool ConvertProbe = true;
  bool Dates1904 = false;
  bool LeftFromStart = false;  // arrays: after an unusable probe search all before it
  int32_t P10 = 0;
  int32_t P20 = 0;
};

int32_t FindFirstOrLast(const TProbeLine& line, const TFormulaValue& lookup, int32_t position, bool farthest) {
  const int32_t step = farthest ? 1 : -1;
  int32_t result = position;
  for (int32_t p = position + step; p >= line.P10 && p <= line.P20; p += step) {
    const TFormulaValue v = line.Read(p);
    if (v.IsEmpty() || v.IsError()) continue;
    if (!TBaseLookupToken::SameValues(v, lookup, false)) break;
    result = p;
  }
  return result;
}

// The recursive step; depth is bounded by twice the bits of the span.
TFormulaValue BinaryStep(const TProbeLine& line, const TFormulaValue& lookup, int32_t p1, int32_t p2, bool reverse,
                         TLookupMatchMode mode, const TFormulaValue& notFound, bool isPlainLookup,
                         const TLookupReader& reader, bool& settled) {
  settled = false;
  int32_t lo = 0, hi = p2 - p1 + 1;
  while (lo < hi) {
    // VLOOKUP and HLOOKUP probe the lower middle of the positions left, as
    // the spreadsheet program does: over values out of order that decides
    // which of them is found.
    const int32_t mid = isPlainLookup ? lo + (hi - 1 - lo) / 2 : lo + (hi - lo) / 2;
    const int32_t probe = p1 + mid;
    TFormulaValue v = line.Read(probe);
    bool usable = !(line.EmptyUnusable && v.IsEmpty());
    int32_t o = 0;
    if (usable) {
      if (line.ConvertProbe) v = LookupValue(v, line.Dates1904);
      // A value of another kind than the lookup value's (a text among
      // numbers) takes no part, as an empty cell does, so the last number
      // of a column is found past the texts between.
      usable = v.IsEmpty() || TBaseParsedToken::SameType(v, lookup);
    }
    if (usable) {
      Err err = NoErrorValue;
      o = TBaseParsedToken::CompareValues(v, lookup, err);
      usable = err == NoErrorValue;
      // An exact match wants the very number: one within the tolerance
      // orders by its value.
      if (o == 0 && mode == TLookupMatchMode::ExactMatchOrError && v.IsNumber() && lookup.IsNumber() &&
          v.AsNumber() != lookup.AsNumber())
        o = v.AsNumber() < lookup.AsNumber() ? -1 : 1;
    }
    if (!usable) {
      bool rightSettled = false;
      TFormulaValue r = BinaryStep(line, lookup, probe + 1, p2, reverse, mode, notFound, isPlainLookup, reader,
                                   rightSettled);
      if (rightSettled) {
        settled = true;
        return r;
      }
      const int32_t left = line.LeftFromStart ? line.P10 : p1;
      if (probe - 1 < left) return notFound;
      return BinaryStep(line, lookup, left, probe - 1, reverse, mode, notFound, isPlainLookup, reader, settled);
    }
    if (reverse) o = -o;
    if (o < 0) {
      lo = mid + 1;
    } else if (o > 0) {
      hi = mid;
    } else {
      settled = true;
      return reader(FindFirstOrLast(line, lookup, probe, isPlainLookup || reverse));
    }
  }
  if (mode == TLookupMatchMode::ExactMatchOrError) return notFound;
  if ((mode == TLookupMatchMode::ExactMatchOrSmaller && !reverse) ||
      (mode == TLookupMatchMode::ExactMatchOrLarger && reverse))
    --lo;
  if (lo < 0 || p1 + lo > line.P20) return notFound;
  settled = true;
  const TFormulaValue cell = line.Read(p1 + lo);
  if (TBaseParsedToken::SameType(cell, lookup) ||
      (cell.IsEmpty() && !isPlainLookup && mode == TLookupMatchMode::ExactMatchOrLarger))
    return reader(p1 + lo);
  return notFound;
}

TFormulaValue Binary(const TProbeLine& line, const TFormulaValue& lookup, bool reverse, TLookupMatchMode mode,
                     const TFormulaValue& notFound, bool isPlainLookup, const TLookupReader& reader) {
  if (mode == TLookupMatchMode::Wildcard) return Error(Err::ErrValue);
  if (line.P20 < line.P10) return notFound;
  bool settled = false;
  return BinaryStep(line, lookup, line.P10, line.P20, reverse, mode, notFound, isPlainLookup, reader, settled);
}

TFormulaValue ArrayLinear(const TFormulaValueArrayRef& array, bool alongRow, bool dates1904, bool reverse,
                          TLookupMatchMode mode, const TFormulaValue& lookup, const TFormulaValue& notFound,
                          const TLookupReader& reader) {
  const TFormulaValue key = LookupValue(lookup, dates1904);
  const int32_t n = alongRow ? ArrayCols(array) : ArrayRows(array);
  TFormulaValue nearest;
  int32_t rc = -1;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t k = reverse ? n - 1 - i : i;
    const TFormulaValue v = LookupValue(alongRow ? ArrayAt(array, 0, k) : ArrayAt(array, k, 0), dates1904);
    if (TBaseLookupToken::SameValues(v, key, mode == TLookupMatchMode::Wildcard)) return reader(k);
    nearest = TBaseLookupToken::CalcNearest(mode, nearest, v, key, rc, k);
  }
  return AfterScan(mode, rc, notFound, reader);
}

// The values of an array MATCH, VLOOKUP, HLOOKUP or LOOKUP may read for the
// values it scans for one by one (nearest values, wildcards), at most: about
// three seconds of reading.
constexpr int64_t MaxMatchScans = int64_t{1} << 26;
// A value read for a wildcard pattern is compared as text against the
// pattern, some ten times the cost of a plain comparison: it counts that
// many times against the budget.
constexpr int64_t WildcardScanWeight = 8;

// The first position of every value of one line of an array (its first
// row or its first column), for exact lookups of many values against it:
// read once, where a scan per lookup value would read the line once per
// value. It records what the scan compares (neither empty nor an error),
// texts equal as the scan takes them: ignoring case by simple folding for
// MATCH's exact scan, as the current culture collates them for the scan in
// wildcard mode of VLOOKUP and HLOOKUP (a key without wildcards).
class TArrayLineIndex {
 public:
  explicit TArrayLineIndex(TLookupTexts texts) : FEntry{0, false, texts} {}

  // The 0-based position of the key in the line, -1 when absent; false when
  // the index cannot answer for this key (empty, an error, or a text with
  // wildcards: the caller scans). One index serves one array and line.
  bool Find(const TFormulaValueArrayRef& array, bool alongRow, const TFormulaValue& key, bool dates1904,
            int32_t& position) {
    if (key.IsEmpty() || key.IsError() || key.IsArray()) return false;
    if (key.IsString() && TBaseParsedToken::HasWildcards(key.AsString())) return false;
    if (!FMade) {
      FMade = true;
      const int32_t n = alongRow ? ArrayCols(array) : ArrayRows(array);
      for (int32_t i = 0; i < n; ++i) {
        const TFormulaValue v = LookupValue(alongRow ? ArrayAt(array, 0, i) : ArrayAt(array, i, 0), dates1904);
        if (!v.IsEmpty() && !v.IsError() && !v.IsArray()) FEntry.RecordFirstPosition(v.AsSingleValue(), i);
      }
    }
    position = -1;
    if (!FEntry.FirstPosition(key.AsSingleValue(), position)) position = -1;
    return true;
  }

 private:
  bool FMade = false;
  TLookupCacheValue FEntry;
};

// The error of lookup values scanned one by one past MaxMatchScans values
// read, with its trace entry.
TFormulaValue ScanBudgetError(const char16_t* function, int64_t scanned, int64_t values) {
  return WorkLimitError(UString(function) + u" read " + WorkLimitNumber(scanned) + u" values of an array for " +
                        WorkLimitNumber(values) +
                        u" values looked up one by one, more than an evaluation may read; its value is #NUM!.");
}

}  // namespace

int64_t LookupCacheHits() { return CacheHits.load(std::memory_order_relaxed); }

// ------------------------------------------------------------ Matching

bool TBaseLookupToken::SameValues(const TFormulaValue& candidate, const TFormulaValue& lookup, bool useWildcards) {
  if (candidate.IsEmpty()) return lookup.IsEmpty();
  if (candidate.IsString() && lookup.IsString()) {
    if (useWildcards)
      return TWildcardMatch::Matches(lookup.AsString(), candidate.AsString(),
                                     StringComparison::CurrentCultureIgnoreCase, true);
    return String_Equals(candidate.AsString(), lookup.AsString(), StringComparison::OrdinalIgnoreCase);
  }
  return candidate == lookup;
}

TFormulaValue TBaseLookupToken::CalcNearest(TLookupMatchMode mode, const TFormulaValue& nearest,
                                            const TFormulaValue& candidate, const TFormulaValue& lookup, int32_t& rc,
                                            int32_t position) {
  if (mode == TLookupMatchMode::ExactMatchOrSmaller) return CheckNearest(candidate, lookup, nearest, 1, rc, position);
  if (mode == TLookupMatchMode::ExactMatchOrLarger) return CheckNearest(candidate, lookup, nearest, -1, rc, position);
  return nearest;
}

TFormulaValue TBaseLookupToken::CheckNearest(const TFormulaValue& candidate, const TFormulaValue& lookup,
                                             const TFormulaValue& nearest, int32_t direction, int32_t& rc,
                                             int32_t position) {
  if (candidate.IsEmpty()) {
    if (direction == -1 && rc == -1) rc = position;
    return nearest;
  }
  Err err = NoErrorValue;
  const int32_t c = CompareValues(candidate, lookup, err);
  if (err != NoErrorValue) return nearest;
  if (c * direction >= 0) return nearest;
  if (nearest.IsEmpty()) {
    rc = position;
    return candidate;
  }
  const int32_t g = CompareValues(candidate, nearest, err);
  if (err == NoErrorValue && g * direction > 0) {
    rc = position;
    return candidate;
  }
  return nearest;
}

// ------------------------------------------------------ VLOOKUP, HLOOKUP

namespace {

// The result row (column) of a table array read at a position of its first
// column (row); defined with the other readers below.
TLookupReader HArrayReader(const TFormulaValueArrayRef& a, int32_t index);
TLookupReader VArrayReader(const TFormulaValueArrayRef& a, int32_t index);

// A lookup value given as an array: an array of its shape with what each
// element finds (an error element stays that error); a 1x1 result is its
// single value.
template <class F>
TFormulaValue EachLookupValue(const TFormulaValue& lookups, F one) {
  const int32_t rows = lookups.GetLength(0), cols = lookups.GetLength(1);
  TFormulaValue result = TFormulaValue::Create(rows, cols);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) {
      const TFormulaValue item(lookups.GetItems(r, c));
      const TFormulaValue found = item.IsError() ? item : one(item);
      result.SetItems(r, c, found.IsArray() ? TSingleFormulaValue(Err::ErrValue) : found.AsSingleValue());
    }
  return TBaseParsedToken::UnPack(result);
}

}  // namespace

TFormulaValue TBaseLookupToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                         TCalcState& calcState, TCalcStack calcStack) {
  // range_lookup: a number or a Boolean; an empty cell or an omitted
  // argument is FALSE, and a text (even "TRUE") #VALUE!.
  bool approximate = true;
  if (FArgCount > 3) {
    const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
    if (v.IsError()) {
      list.FlushOperands(3);
      return v;
    }
    // An empty cell or an omitted argument asks for an exact match; a text
    // is no truth value here, whatever it says.
    if (v.IsEmpty() || v.IsMissingArg()) {
      approximate = false;
    } else if (v.IsString() || !ExtToBool(v, approximate)) {
      list.FlushOperands(3);
      return Error(Err::ErrValue);
    }
  }
  // A column (row) number that is an error, or a text that is no whole
  // number, gives #REF!; one below 1 #VALUE!. Either only after the table
  // and the lookup value, whose errors come first.
  int32_t index = 0;
  TFormulaValue indexFailure;
  {
    const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
    Err err = NoErrorValue;
    double d = 0;
    if (v.IsError()) {
      indexFailure = Error(Err::ErrRef);
    } else if (v.IsString()) {
      if (!ExtToDouble(v, d, info.Dates1904) || d != std::trunc(d) || std::fabs(d) > 2147483647.0)
        indexFailure = Error(Err::ErrRef);
      else
        index = static_cast<int32_t>(d);
    } else if (!GetInt(v, index, err)) {
      indexFailure = Error(err == NoErrorValue ? Err::ErrValue : err);
    }
    if (indexFailure.IsEmpty() && index < 1) indexFailure = Error(Err::ErrValue);
  }
  TAddress first = NullAddress(), last = NullAddress();
  TFormulaValueArrayRef array;
  const Err tableError =
      GetRangeOrArray(list, info, calcState, calcStack, first, last, array, Err::ErrValue, true, false, true);
  if (tableError != NoErrorValue) {
    list.FlushOperands(1);
    return Error(tableError);
  }
  TLookupSheetRange range;
  int32_t lastTableRow = 0;
  if (array == nullptr) {
    if (first.Xls != last.Xls || first.BookName != last.BookName || first.Sheet != last.Sheet) {
      list.FlushOperands(1);
      return Error(Err::ErrRef);
    }
    if (first.Row > last.Row) std::swap(first.Row, last.Row);
    if (first.Col > last.Col) std::swap(first.Col, last.Col);
    lastTableRow = last.Row;
    TrimRows(first, last);
    range = TLookupSheetRange{BookOf(first), first.Sheet, first.Row, first.Col, last.Row, last.Col};
  }
  const TFormulaValue lookup = list.EvaluateToken(info, calcState, calcStack);
  if (lookup.IsError()) return lookup;
  if (!indexFailure.IsEmpty()) return indexFailure;
  // Many exact lookups in an array find their row (column) in one index of
  // its first column (row); the values no index answers are scanned within
  // a budget of values read, past which each gives #NUM!.
  const bool alongRow = SearchesAlongRow();
  TArrayLineIndex lineIndex(TLookupTexts::Collated);
  int64_t scanned = 0, looked = 0;
  bool overBudget = false;
  const auto one = [&](const TFormulaValue& value) {
    if (array != nullptr) {
      if (approximate) return LookupBinary(array, index, value, info.Dates1904);
      if (value.IsEmpty() || value.IsMissingArg()) return Error(Err::ErrNA);
      if (!lookup.IsArray()) return LookupLinear(array, index, value, info.Dates1904);
      ++looked;
      int32_t at = -1;
      if (lineIndex.Find(array, alongRow, LookupValue(value, info.Dates1904), info.Dates1904, at)) {
        if (at < 0) return Error(Err::ErrNA);
        return alongRow ? HArrayReader(array, index)(at) : VArrayReader(array, index)(at);
      }
      if (overBudget) return Error(Err::ErrNum);
      scanned += alongRow ? ArrayCols(array) : ArrayRows(array);
      if (scanned > MaxMatchScans) {
        overBudget = true;
        return ScanBudgetError(alongRow ? u"HLOOKUP" : u"VLOOKUP", scanned, looked);
      }
      return LookupLinear(array, index, value, info.Dates1904);
    }
    if (range.Xls == nullptr) return Error(Err::ErrRef);
    if (approximate) return LookupBinary(range, lastTableRow, index, value, calcState, calcStack);
    if (value.IsEmpty() || value.IsMissingArg()) return Error(Err::ErrNA);
    return LookupLinear(range, lastTableRow, index, value, calcState, calcStack);
  };
  return lookup.IsArray() ? EachLookupValue(lookup, one) : one(lookup);
}

namespace {

TLookupReader HReader(const TLookupSheetRange& r, int32_t lastTableRow, int32_t index, TCalcState& calcState,
                      TCalcStack calcStack) {
  return [r, lastTableRow, index, &calcState, calcStack](int32_t col) {
    const int64_t row = int64_t{r.Row1} + index - 1;
    if (row > lastTableRow) return Error(Err::ErrRef);
    return ReadCell(r, static_cast<int32_t>(row), col, -1, calcState, calcStack);
  };
}

TLookupReader VReader(const TLookupSheetRange& r, int32_t index, TCalcState& calcState, TCalcStack calcStack) {
  return [r, index, &calcState, calcStack](int32_t row) {
    const int64_t col = int64_t{r.Col1} + index - 1;
    if (col > r.Col2) return Error(Err::ErrRef);
    return ReadCell(r, row, static_cast<int32_t>(col), -1, calcState, calcStack);
  };
}

TLookupReader HArrayReader(const TFormulaValueArrayRef& a, int32_t index) {
  return [a, index](int32_t col) {
    if (index - 1 >= ArrayRows(a)) return Error(Err::ErrRef);
    return ArrayAt(a, index - 1, col);
  };
}

TLookupReader VArrayReader(const TFormulaValueArrayRef& a, int32_t index) {
  return [a, index](int32_t row) {
    if (index - 1 >= ArrayCols(a)) return Error(Err::ErrRef);
    return ArrayAt(a, row, index - 1);
  };
}

}  // namespace

TFormulaValue THLookupToken::LookupLinear(const TLookupSheetRange& r, int32_t lastTableRow, int32_t index,
                                          const TFormulaValue& lookup, TCalcState& calcState, TCalcStack calcStack) {
  return LookupLinear(r, lookup, calcState, calcStack, false, TLookupMatchMode::Wildcard, Error(Err::ErrNA),
                      HReader(r, lastTableRow, index, calcState, calcStack));
}
TFormulaValue THLookupToken::LookupLinear(const TFormulaValueArrayRef& a, int32_t index, const TFormulaValue& lookup,
                                          bool dates1904) {
  return ArrayLinear(a, true, dates1904, false, TLookupMatchMode::Wildcard, lookup, Error(Err::ErrNA),
                     HArrayReader(a, index));
}
TFormulaValue THLookupToken::LookupBinary(const TLookupSheetRange& r, int32_t lastTableRow, int32_t index,
                                          const TFormulaValue& lookup, TCalcState& calcState, TCalcStack calcStack) {
  return LookupBinary(r, lookup, calcState, calcStack, false, TLookupMatchMode::ExactMatchOrSmaller,
                      Error(Err::ErrNA), true, HReader(r, lastTableRow, index, calcState, calcStack));
}
TFormulaValue THLookupToken::LookupBinary(const TFormulaValueArrayRef& a, int32_t index, const TFormulaValue& lookup,
                                          bool dates1904) {
  return LookupBinary(a, lookup, dates1904, false, TLookupMatchMode::ExactMatchOrSmaller, Error(Err::ErrNA), true,
                      HArrayReader(a, index));
}

TFormulaValue TVLookupToken::LookupLinear(const TLookupSheetRange& r, int32_t, int32_t index,
                                          const TFormulaValue& lookup, TCalcState& calcState, TCalcStack calcStack) {
  return LookupLinear(r, lookup, calcState, calcStack, false, TLookupMatchMode::Wildcard, Error(Err::ErrNA),
                      VReader(r, index, calcState, calcStack));
}
TFormulaValue TVLookupToken::LookupLinear(const TFormulaValueArrayRef& a, int32_t index, const TFormulaValue& lookup,
                                          bool dates1904) {
  return ArrayLinear(a, false, dates1904, false, TLookupMatchMode::Wildcard, lookup, Error(Err::ErrNA),
                     VArrayReader(a, index));
}
TFormulaValue TVLookupToken::LookupBinary(const TLookupSheetRange& r, int32_t, int32_t index,
                                          const TFormulaValue& lookup, TCalcState& calcState, TCalcStack calcStack) {
  return LookupBinary(r, lookup, calcState, calcStack, false, TLookupMatchMode::ExactMatchOrSmaller,
                      Error(Err::ErrNA), true, VReader(r, index, calcState, calcStack));
}
TFormulaValue TVLookupToken::LookupBinary(const TFormulaValueArrayRef& a, int32_t index, const TFormulaValue& lookup,
                                          bool dates1904) {
  return LookupBinary(a, lookup, dates1904, false, TLookupMatchMode::ExactMatchOrSmaller, Error(Err::ErrNA), true,
                      VArrayReader(a, index));
}

// --------------------------------------------------- The general searches

TFormulaValue THLookupToken::LookupLinear(const TLookupSheetRange& range, const TFormulaValue& lookup,
                                          TCalcState& calcState, TCalcStack calcStack, bool reverse,
                                          TLookupMatchMode mode, const TFormulaValue& notFound,
                                          const TLookupReader& reader) {
  const TLookupSheetRange r = Normalised(range);
  const bool d1904 = SheetDates1904(r);
  const TFormulaValue key = LookupValue(lookup, d1904);
  const bool wild = mode == TLookupMatchMode::Wildcard;
  TFormulaValue nearest;
  int32_t rc = -1;
  bool hasNull = false;
  int32_t c1 = r.Xls->ColToIndex(r.Sheet, r.Row1, r.Col1);
  const int32_t c2 = r.Xls->ColToIndex(r.Sheet, r.Row1, r.Col2);
  if (reverse) --c1;
  int32_t lastC = reverse ? r.Col2 + 1 : r.Col1 - 1;
  const int32_t count = c2 - c1 + 1;
  for (int32_t step = 0; step < count; ++step) {
    const int32_t p = reverse ? c2 - step : c1 + step;
    const int32_t col = p >= 1 ? r.Xls->ColFromIndex(r.Sheet, r.Row1, p) : 0;
    const int32_t a = reverse ? lastC - 1 : lastC + 1;
    if (col == 0 || col != a) {
      const int32_t e = col == 0 ? a : (reverse ? std::max(a, col) : std::min(a, col));
      bool skip = false;
      if (!reverse) {
        if (e > r.Col2) break;
        skip = e < r.Col1;
      } else {
        if (e < r.Col1) break;
        skip = e > r.Col2;
      }
      if (!skip && !hasNull && a >= r.Col1 && a <= r.Col2) {
        const TFormulaValue raw = ReadCell(r, r.Row1, a, -1, calcState, calcStack);
        const TFormulaValue v = LookupValue(raw, d1904);
        if (SameValues(v, key, wild)) return reader(a);
        nearest = CalcNearest(mode, nearest, v, key, rc, a);
        if (raw.IsEmpty()) hasNull = true;
      }
      if (col == 0) continue;
    }
    lastC = col;
    if (!reverse) {
      if (col < r.Col1) continue;
      if (col > r.Col2) break;
    } else {
      if (col > r.Col2) continue;
      if (col < r.Col1) break;
    }
    const TFormulaValue v = LookupValue(ReadCell(r, r.Row1, col, p, calcState, calcStack), d1904);
    if (SameValues(v, key, wild)) return reader(col);
    nearest = CalcNearest(mode, nearest, v, key, rc, col);
  }
  return AfterScan(mode, rc, notFound, reader);
}

TFormulaValue THLookupToken::LookupLinear(const TFormulaValueArrayRef& array, const TFormulaValue& lookup,
                                          bool dates1904, bool reverse, TLookupMatchMode mode,
                                          const TFormulaValue& notFound, const TLookupReader& reader) {
  return ArrayLinear(array, true, dates1904, reverse, mode, lookup, notFound, reader);
}

bool TVLookupToken::HasWildcard(const TFormulaValue& lookup) {
  return lookup.IsString() && TBaseParsedToken::HasWildcards(lookup.AsString());
}

bool TVLookupToken::CanContinueScanning(TLookupMatchMode mode, const TFormulaValue& lookup) {
  return mode != TLookupMatchMode::Wildcard || !HasWildcard(lookup);
}

TFormulaValue TVLookupToken::LookupLinear(const TLookupSheetRange& range, const TFormulaValue& lookup,
                                          TCalcState& calcState, TCalcStack calcStack, bool reverse,
                                          TLookupMatchMode mode, const TFormulaValue& notFound,
                                          const TLookupReader& reader) {
  const TLookupSheetRange r = Normalised(range);
  const bool d1904 = SheetDates1904(r);
  const TFormulaValue key = LookupValue(lookup, d1904);
  const bool wild = mode == TLookupMatchMode::Wildcard;
  const bool nearestMode = IsNearestMode(mode);
  // Only a scan that could resume may use what earlier scans recorded: a
  // pattern matches values the cache knows under other keys.
  TLookupCache* cache = CanContinueScanning(mode, key) ? CacheOf(r, calcState) : nullptr;
  // A text key in wildcard mode matches as the culture collates texts, not
  // as the exact searches fold them: its entries are apart.
  const TLookupTexts texts = wild && key.IsString() ? TLookupTexts::Collated : TLookupTexts::Folded;
  const int32_t lastRow = std::max(r.Row1, std::min(r.Row2, r.Xls->GetRowCount(r.Sheet) + 1));
  // An exact search of a whole entry answers as the scan from the start
  // would: the first row holding the key, or nothing. (A nearest search
  // scans: an empty cell can answer it, and entries hold none.)
  if (!nearestMode && !key.IsEmpty()) {
    if (const TLookupCacheValue* whole = WholeColumn(cache, r, lastRow, reverse, texts, d1904, calcState, calcStack)) {
      int32_t found = -1;
      if (!whole->FirstPosition(key.AsSingleValue(), found)) return notFound;
      CacheHits.fetch_add(1, std::memory_order_relaxed);
      return reader(found);
    }
    if (calcState.Aborted) return Error(Err::ErrNA);
  }
  int32_t found = -1;
  if (cache != nullptr && cache->TryGetValue(r.Sheet, r.Row1, r.Col1, r.Row2, r.Col2, key, reverse, texts, found)) {
    CacheHits.fetch_add(1, std::memory_order_relaxed);
    return reader(found);
  }
  if (cache != nullptr && nearestMode) cache->EnsureNearest(r.Sheet, r.Row1, r.Col1, r.Row2, r.Col2, reverse, texts);
  int32_t i = r.Row1;
  int32_t lastScanned = r.Row1 - 1;
  TFormulaValue nearest;
  int32_t rc = -1;
  if (cache != nullptr) {
    lastScanned = cache->GetLastRowScanned(r.Sheet, r.Row1, r.Col1, r.Row2, r.Col2, reverse, texts, r.Row1 - 1);
    i = lastScanned + 1;
    if (nearestMode) {
      int32_t position = -1;
      const TFormulaValue n = cache->SmallerOrLargerValueScanned(
          r.Sheet, r.Row1, r.Col1, r.Row2, r.Col2, reverse, texts, key, mode == TLookupMatchMode::ExactMatchOrLarger,
          position);
      if (position >= 0) {
        // Among equal candidates a scan keeps the first it met.
        int32_t first = -1;
        nearest = n;
        rc = cache->TryGetValue(r.Sheet, r.Row1, r.Col1, r.Row2, r.Col2, n, reverse, texts, first) ? first
                                                                                                  : position;
      }
    }
  }
  for (; i <= lastRow; ++i) {
    const int32_t row = reverse ? r.Row1 + lastRow - i : i;
    const TFormulaValue v = LookupValue(ReadCell(r, row, r.Col1, -1, calcState, calcStack), d1904);
    if (cache != nullptr && i > lastScanned)
      cache->AddVal(r.Sheet, r.Row1, r.Col1, r.Row2, r.Col2, reverse, texts, row, v, i, nearestMode);
    if (SameValues(v, key, wild)) return reader(row);
    nearest = CalcNearest(mode, nearest, v, key, rc, row);
  }
  return AfterScan(mode, rc, notFound, reader);
}

TFormulaValue TVLookupToken::LookupLinear(const TFormulaValueArrayRef& array, const TFormulaValue& lookup,
                                          bool dates1904, bool reverse, TLookupMatchMode mode,
                                          const TFormulaValue& notFound, const TLookupReader& reader) {
  return ArrayLinear(array, false, dates1904, reverse, mode, lookup, notFound, reader);
}

TFormulaValue THLookupToken::LookupBinary(const TLookupSheetRange& range, const TFormulaValue& lookup,
                                          TCalcState& calcState, TCalcStack calcStack, bool reverse,
                                          TLookupMatchMode mode, const TFormulaValue& notFound, bool isHLookup,
                                          const TLookupReader& reader) {
  const TLookupSheetRange r = Normalised(range);
  TProbeLine line;
  line.Read = [&r, &calcState, calcStack](int32_t col) { return ReadCell(r, r.Row1, col, -1, calcState, calcStack); };
  line.Dates1904 = SheetDates1904(r);
  line.P10 = r.Col1;
  line.P20 = r.Col2;
  return Binary(line, LookupValue(lookup, line.Dates1904), reverse, mode, notFound, isHLookup, reader);
}

TFormulaValue THLookupToken::LookupBinary(const TFormulaValueArrayRef& array, const TFormulaValue& lookup,
                                          bool dates1904, bool reverse, TLookupMatchMode mode,
                                          const TFormulaValue& notFound, bool isHLookup, const TLookupReader& reader) {
  TProbeLine line;
  line.Read = [&array](int32_t col) { return ArrayAt(array, 0, col); };
  line.EmptyUnusable = false;
  line.Dates1904 = dates1904;
  line.LeftFromStart = true;
  line.P10 = 0;
  line.P20 = ArrayCols(array) - 1;
  return Binary(line, LookupValue(lookup, dates1904), reverse, mode, notFound, isHLookup, reader);
}

TFormulaValue TVLookupToken::LookupBinary(const TLookupSheetRange& range, const TFormulaValue& lookup,
                                          TCalcState& calcState, TCalcStack calcStack, bool reverse,
                                          TLookupMatchMode mode, const TFormulaValue& notFound, bool isVLookup,
                                          const TLookupReader& reader) {
  const TLookupSheetRange r = Normalised(range);
  TProbeLine line;
  line.Read = [&r, &calcState, calcStack](int32_t row) { return ReadCell(r, row, r.Col1, -1, calcState, calcStack); };
  line.Dates1904 = SheetDates1904(r);
  line.P10 = r.Row1;
  line.P20 = r.Row2;
  return Binary(line, LookupValue(lookup, line.Dates1904), reverse, mode, notFound, isVLookup, reader);
}

TFormulaValue TVLookupToken::LookupBinary(const TFormulaValueArrayRef& array, const TFormulaValue& lookup,
                                          bool dates1904, bool reverse, TLookupMatchMode mode,
                                          const TFormulaValue& notFound, bool isVLookup, const TLookupReader& reader) {
  TProbeLine line;
  line.Read = [&array](int32_t row) { return ArrayAt(array, row, 0); };
  line.EmptyUnusable = false;
  line.ConvertProbe = false;
  line.Dates1904 = dates1904;
  line.LeftFromStart = true;
  line.P10 = 0;
  line.P20 = ArrayRows(array) - 1;
  return Binary(line, LookupValue(lookup, dates1904), reverse, mode, notFound, isVLookup, reader);
}

// -------------------------------------------------------- MATCH, LOOKUP

bool TMatchToken::CanContinueScanning(int32_t matchType, const UString& lookupText) {
  return !(matchType == 0 && HasWildcards(lookupText));
}

TFormulaValue TMatchToken::ToRef(const TFormulaValue& error) {
  if (error.IsError() && error.AsError() == Err::ErrValue) return Error(Err::ErrRef);
  return error;
}

TFormulaValue TMatchToken::Match(const TLookupSheetRange& range, const TFormulaValue& lookup, int32_t matchType,
                                 TCalcState& calcState, TCalcStack calcStack, bool isLookup) {
  const TLookupSheetRange r = Normalised(range);
  if (!isLookup && r.Row2 > r.Row1 && r.Col2 > r.Col1) return Error(Err::ErrNA);
  const bool down = r.Row2 - r.Row1 >= r.Col2 - r.Col1;
  const int32_t start = down ? r.Row1 : r.Col1;
  // Empty cells are skipped, so rows past the used ones change no answer.
  const int32_t end =
      down ? std::max(r.Row1, std::min(r.Row2, r.Xls->GetRowCount(r.Sheet) + 1)) : r.Col2;
  const bool d1904 = SheetDates1904(r);
  const TFormulaValue key = LookupValue(lookup, d1904);
  const UString text = key.IsString() ? key.AsString() : UString();
  const bool patternHasWildcards = HasWildcards(text);
  const bool canContinue = CanContinueScanning(matchType, text);
  // Entries are keyed by the range alone and hold rows: a LOOKUP across the
  // first row of a table as high as the cache records must not leave column
  // numbers where a VLOOKUP down the same table would read them as rows.
  TLookupCache* cache = canContinue && down ? CacheOf(r, calcState) : nullptr;
  // An approximate match wants the last of a run of equal values before
  // the first value beyond the key, which neither the first position the
  // cache knows nor the nearest value among the rows it recorded is on
  // unsorted data or duplicates: it scans from the start and only records.
  // An exact match down a whole entry: the first row holding the key, or nothing.
  if (down && matchType == 0 && !key.IsEmpty()) {
    if (const TLookupCacheValue* whole = WholeColumn(cache, r, end, false, TLookupTexts::Folded, d1904, calcState, calcStack)) {
      int32_t at = -1;
      if (!whole->FirstPosition(key.AsSingleValue(), at)) return Error(Err::ErrNA);
      CacheHits.fetch_add(1, std::memory_order_relaxed);
      return TFormulaValue(static_cast<double>(at - start + 1));
    }
    if (calcState.Aborted) return Error(Err::ErrNA);
  }
  int32_t found = -1;
  if (cache != nullptr && matchType == 0 &&
      cache->TryGetValue(r.Sheet, r.Row1, r.Col1, r.Row2, r.Col2, key, false, TLookupTexts::Folded, found)) {
    CacheHits.fetch_add(1, std::memory_order_relaxed);
    return TFormulaValue(static_cast<double>(found - start + 1));
  }
  if (matchType != 0) {
    TFormulaValue answer;
    if (NearestFromExtremes(r, down, key, lookup, matchType, d1904, calcState, calcStack, answer)) return answer;
  }
  int32_t i = start;
  int32_t lastRecorded = start - 1;
  const int32_t candidate = -1;
  if (cache != nullptr) {
    lastRecorded =
        cache->GetLastRowScanned(r.Sheet, r.Row1, r.Col1, r.Row2, r.Col2, false, TLookupTexts::Folded, start - 1);
    if (matchType == 0) i = lastRecorded + 1;
  }
  const auto fromCandidate = [&]() {
    if (candidate >= 0) return TFormulaValue(static_cast<double>(candidate - start + 1));
    return Error(Err::ErrNA);
  };
  int32_t g = 0;
  for (; i <= end; ++i) {
    const TFormulaValue raw = down ? ReadCell(r, i, r.Col1, -1, calcState, calcStack)
                                   : ReadCell(r, r.Row1, i, -1, calcState, calcStack);
    if (raw.IsEmpty()) continue;
    const TFormulaValue v = LookupValue(raw, d1904);
    if (cache != nullptr && i > lastRecorded)
      cache->AddVal(r.Sheet, r.Row1, r.Col1, r.Row2, r.Col2, false, TLookupTexts::Folded, i, v, i, matchType != 0);
    // A nearest-value search passes over the values of another kind than
    // the lookup value's, as over an array's: a text among numbers does not
    // end the search for a number.
    if (matchType != 0 && !SameType(v, key)) continue;
    Err err = NoErrorValue;
    const int32_t o = MatchOrder(v, key, text, patternHasWildcards, matchType, err);
    if (err != NoErrorValue) continue;
    if (matchType == 0 && o == 0) return TFormulaValue(static_cast<double>(i - start + 1));
    if ((matchType > 0 && o > 0) || (matchType < 0 && o < 0)) {
      if (g >= 1) return TFormulaValue(static_cast<double>(g));
      return fromCandidate();
    }
    g = i - start + 1;
  }
  if (matchType != 0 && g >= 1) {
    const int32_t p = start + g - 1;
    const TFormulaValue cell =
        down ? ReadCell(r, p, r.Col1, -1, calcState, calcStack) : ReadCell(r, r.Row1, p, -1, calcState, calcStack);
    if (SameType(cell, lookup)) return TFormulaValue(static_cast<double>(g));
  }
  return fromCandidate();
}

TFormulaValue TMatchToken::Match(const TFormulaValueArrayRef& array, const TFormulaValue& lookup, int32_t matchType,
                                 bool dates1904, int64_t* scanned) {
  const int32_t rows = ArrayRows(array), cols = ArrayCols(array);
  if (rows >= 2 && cols >= 2) return Error(Err::ErrNA);
  const bool alongRow = rows == 1;
  const int32_t n = alongRow ? cols : rows;
  const TFormulaValue key = LookupValue(lookup, dates1904);
  const UString text = key.IsString() ? key.AsString() : UString();
  const bool patternHasWildcards = HasWildcards(text);
  const int64_t weight = patternHasWildcards ? WildcardScanWeight : 1;
  // An exact match compares texts with the pattern (MatchOrder): parsed once
  // for every value.
  std::optional<TParsedWildcard> pattern;
  if (patternHasWildcards && matchType == 0) pattern.emplace(text, true);
  // The answer of a nearest-value search is the last value passed before
  // the scan stops or ends: errors, and values of another kind than the
  // lookup value's (the FALSE an IF without its else part leaves among
  // numbers), are passed over, so LOOKUP(2,1/(A1:A9="x"),B1:B9) answers
  // the last row that matches.
  int32_t g = 0;
  int32_t i = 0;
  for (; i < n; ++i) {
    const TFormulaValue v = LookupValue(alongRow ? ArrayAt(array, 0, i) : ArrayAt(array, i, 0), dates1904);
    if (matchType != 0 && !v.IsEmpty() && !SameType(v, key)) continue;
    Err err = NoErrorValue;
    const int32_t o =
        pattern && v.IsString()
            ? (pattern->Matches(v.ItemRef(0, 0).AsString(), StringComparison::CurrentCultureIgnoreCase) ? 0 : -1)
            : MatchOrder(v, key, text, patternHasWildcards, matchType, err);
    if (err != NoErrorValue) continue;
    if (matchType == 0 && o == 0) {
      if (scanned != nullptr) *scanned += (int64_t{i} + 1) * weight;
      return TFormulaValue(static_cast<double>(i + 1));
    }
    if ((matchType > 0 && o > 0) || (matchType < 0 && o < 0)) break;
    g = i + 1;
  }
  if (scanned != nullptr) *scanned += int64_t{std::min(i + 1, n)} * weight;
  if (matchType != 0 && n > 1 && g >= 1) return TFormulaValue(static_cast<double>(g));
  return Error(Err::ErrNA);
}

TFormulaValue TMatchToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                    TCalcState& calcState, TCalcStack calcStack) {
  int32_t matchType = 1;
  TFormulaValue arrMatchType;
  if (FArgCount > 2) {
    const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
    TFormulaValue failure;
    Err err = NoErrorValue;
    if (v.IsError()) {
      failure = ToRef(v);
    } else if (v.IsArray()) {
      arrMatchType = v;
    } else if (!GetInt(v, matchType, err)) {
      failure = Error(err == NoErrorValue ? Err::ErrValue : err);
    }
    if (!failure.IsEmpty()) {
      list.FlushOperands(2);
      return failure;
    }
  }
  TAddress first = NullAddress(), last = NullAddress();
  TFormulaValueArrayRef array;
  const Err rangeError =
      GetRangeOrArray(list, info, calcState, calcStack, first, last, array, Err::ErrNA, true, true, true);
  if (rangeError != NoErrorValue) {
    list.FlushOperands(1);
    return Error(rangeError);
  }
  if (array == nullptr &&
      (first.Xls != last.Xls || first.BookName != last.BookName || first.Sheet != last.Sheet)) {
    list.FlushOperands(1);
    return Error(Err::ErrRef);
  }
  const TFormulaValue lookup = list.EvaluateToken(info, calcState, calcStack);
  if (lookup.IsError()) return lookup;
  const TLookupSheetRange range{BookOf(first), first.Sheet, first.Row, first.Col, last.Row, last.Col};
  const auto one = [&](const TFormulaValue& value, int32_t type) {
    if (array != nullptr) return Match(array, value, type, info.Dates1904);
    if (range.Xls == nullptr) return Error(Err::ErrRef);
    return Match(range, value, type, calcState, calcStack, false);
  };
  if (!lookup.IsArray() && arrMatchType.IsEmpty()) return one(lookup, matchType);

  const TFormulaValue types = arrMatchType.IsEmpty() ? TFormulaValue(static_cast<double>(matchType)) : arrMatchType;
  if (!CompatibleDimensions(lookup, types)) return Error(Err::ErrNA);
  const TFormulaValue shape = lookup.IsArray() && (lookup.GetLength(0) > 1 || lookup.GetLength(1) > 1) ? lookup
                                                                                                           : types;
  const int32_t rows = shape.GetLength(0), cols = shape.GetLength(1);
  TFormulaValue result = TFormulaValue::Create(rows, cols);
  // Values that no index answers are scanned, within a budget of values read.
  TArrayLineIndex index(TLookupTexts::Folded);
  const bool oneLine = array != nullptr && (ArrayRows(array) < 2 || ArrayCols(array) < 2);
  int64_t scanned = 0;
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t col = 0; col < cols; ++col) {
      const TFormulaValue item = lookup.IsArray() ? GetItem(lookup.AsArray(), row, col) : lookup;
      const TFormulaValue typeItem = types.IsArray() ? GetItem(types.AsArray(), row, col) : types;
      TFormulaValue cell;
      int32_t t = 0;
      Err err = NoErrorValue;
      if (item.IsError()) {
        cell = item;
      } else if (typeItem.IsError()) {
        cell = typeItem;
      } else if (!GetInt(typeItem, t, err)) {
        cell = Error(err == NoErrorValue ? Err::ErrValue : err);
      } else {
        const TFormulaValue key = LookupValue(item, info.Dates1904);
        int32_t at = -1;
        if (array != nullptr && t == 0 && oneLine &&
            index.Find(array, ArrayRows(array) == 1, key, info.Dates1904, at)) {
          cell = at >= 0 ? TFormulaValue(static_cast<double>(at + 1)) : Error(Err::ErrNA);
        } else if (array != nullptr) {
          cell = Match(array, key, t, info.Dates1904, &scanned);
          if (scanned > MaxMatchScans) return ScanBudgetError(u"MATCH", scanned, int64_t{row} * cols + col + 1);
        } else {
          cell = one(key, t);
        }
      }
      result.SetItems(row, col, cell.AsSingleValue());
    }
  return UnPack(result);
}

void TLookupToken::SplitAddresses(TAddress& adr11, TAddress& adr12, TAddress& adr21, TAddress& adr22) {
  if (adr11.Row > adr12.Row) std::swap(adr11.Row, adr12.Row);
  if (adr11.Col > adr12.Col) std::swap(adr11.Col, adr12.Col);
  adr21 = adr11;
  adr22 = adr12;
  if (adr12.Row - adr11.Row < adr12.Col - adr11.Col) {
    adr12.Row = adr11.Row;
    adr21.Row = adr22.Row;
  } else {
    adr12.Col = adr11.Col;
    adr21.Col = adr22.Col;
  }
}

void TLookupToken::SplitArrays(TFormulaValueArrayRef& valArray1, TFormulaValueArrayRef& valArray2) {
  const int32_t rows = ArrayRows(valArray1), cols = ArrayCols(valArray1);
  std::shared_ptr<TFormulaValueArray> search, result;
  if (rows < cols) {
    search = std::make_shared<TFormulaValueArray>(1, (*valArray1)[0].ToRow());
    result = std::make_shared<TFormulaValueArray>(1, (*valArray1)[rows - 1].ToRow());
  } else {
    search = std::make_shared<TFormulaValueArray>(1, rows);
    result = std::make_shared<TFormulaValueArray>(1, rows);
    for (int32_t r = 0; r < rows; ++r) {
      const auto row = (*valArray1)[r];
      if (row.empty()) continue;
      search->At(0, r) = row.front();
      result->At(0, r) = row.back();
    }
  }
  valArray1 = search;
  valArray2 = result;
}

TFormulaValue TLookupToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                     TCalcState& calcState, TCalcStack calcStack) {
  TAddress adr21 = NullAddress(), adr22 = NullAddress();
  TFormulaValueArrayRef valArray2;
  const auto differ = [](const TAddress& a, const TAddress& b) {
    return AddressHasValue(a) && AddressHasValue(b) &&
           (a.Xls != b.Xls || a.BookName != b.BookName || a.Sheet != b.Sheet);
  };
  if (FArgCount > 2) {
    Err e = GetRangeOrArray(list, info, calcState, calcStack, adr21, adr22, valArray2, Err::ErrNA, true, true, true);
    if (e == NoErrorValue && valArray2 == nullptr && differ(adr21, adr22)) e = Err::ErrValue;
    if (e != NoErrorValue) {
      list.FlushOperands(2);
      return Error(e);
    }
  }
  TAddress adr11 = NullAddress(), adr12 = NullAddress();
  TFormulaValueArrayRef valArray1;
  Err e = GetRangeOrArray(list, info, calcState, calcStack, adr11, adr12, valArray1, Err::ErrNA, true, true, true);
  if (e == NoErrorValue && valArray1 == nullptr && differ(adr11, adr12)) e = Err::ErrValue;
  if (e != NoErrorValue) {
    list.FlushOperands(1);
    return Error(e);
  }
  if (FArgCount <= 2) {
    if (valArray1 != nullptr) {
      if (ArrayRows(valArray1) == 0 || ArrayCols(valArray1) == 0) {
        list.FlushOperands(1);
        return Error(Err::ErrNA);
      }
      SplitArrays(valArray1, valArray2);
    } else {
      SplitAddresses(adr11, adr12, adr21, adr22);
    }
  }
  const TFormulaValue lookups = list.EvaluateToken(info, calcState, calcStack);
  if (lookups.IsError()) return lookups;
  if (lookups.IsArray()) {
    // A search array of numbers in order, the form LOOKUP is meant for,
    // answers a number by bisection: its scan stops at the first number
    // beyond the key, and every number after that one is beyond it too.
    // Other values scan the search array for their nearest value, within a
    // budget of values read for them all, past which each gives #NUM!.
    std::vector<double> ordered;
    if (valArray1 != nullptr && (ArrayRows(valArray1) < 2 || ArrayCols(valArray1) < 2)) {
      const bool alongRow = ArrayRows(valArray1) == 1;
      const int32_t n = alongRow ? ArrayCols(valArray1) : ArrayRows(valArray1);
      for (int32_t i = 0; i < n; ++i) {
        const TFormulaValue v =
            LookupValue(alongRow ? ArrayAt(valArray1, 0, i) : ArrayAt(valArray1, i, 0), info.Dates1904);
        if (!v.IsNumber() || (!ordered.empty() && !(ordered.back() <= v.AsNumber()))) {
          ordered.clear();
          break;
        }
        ordered.push_back(v.AsNumber());
      }
      if (ordered.size() < 2) ordered.clear();
    }
    int64_t scanned = 0, looked = 0;
    bool overBudget = false;
    return EachLookupValue(lookups, [&](const TFormulaValue& lookup) {
      const TFormulaValue key = LookupValue(lookup, info.Dates1904);
      if (!ordered.empty() && key.IsNumber()) {
        const auto stop = std::partition_point(ordered.begin(), ordered.end(), [&](double v) {
          Err err = NoErrorValue;
          return MatchOrder(TFormulaValue(v), key, UString(), false, 1, err) <= 0;
        });
        const auto passed = stop - ordered.begin();
        return ReadFound(passed >= 1 ? TFormulaValue(static_cast<double>(passed)) : Error(Err::ErrNA), calcState,
                         calcStack, valArray2, adr21, adr22);
      }
      if (overBudget) return Error(Err::ErrNum);
      ++looked;
      const TFormulaValue found = LookupOne(lookup, info, calcState, calcStack, valArray1, valArray2, adr11, adr12,
                                            adr21, adr22, &scanned);
      if (scanned <= MaxMatchScans) return found;
      overBudget = true;
      return ScanBudgetError(u"LOOKUP", scanned, looked);
    });
  }
  return LookupOne(lookups, info, calcState, calcStack, valArray1, valArray2, adr11, adr12, adr21, adr22, nullptr);
}

TFormulaValue TLookupToken::LookupOne(const TFormulaValue& lookup, TWorkbookInfo& info, TCalcState& calcState,
                                      TCalcStack calcStack, const TFormulaValueArrayRef& valArray1,
                                      const TFormulaValueArrayRef& valArray2, const TAddress& adr11,
                                      const TAddress& adr12, const TAddress& adr21, const TAddress& adr22,
                                      int64_t* scanned) {
  TFormulaValue ret1;
  if (valArray1 != nullptr) {
    ret1 = TMatchToken::Match(valArray1, lookup, 1, info.Dates1904, scanned);
  } else {
    if (adr11.Xls == nullptr) return Error(Err::ErrRef);
    ret1 = TMatchToken::Match(TLookupSheetRange{BookOf(adr11), adr11.Sheet, adr11.Row, adr11.Col, adr12.Row, adr12.Col},
                              lookup, 1, calcState, calcStack, true);
  }
  return ReadFound(ret1, calcState, calcStack, valArray2, adr21, adr22);
}

TFormulaValue TLookupToken::ReadFound(const TFormulaValue& ret1, TCalcState& calcState, TCalcStack calcStack,
                                      const TFormulaValueArrayRef& valArray2, const TAddress& adr21,
                                      const TAddress& adr22) {
  if (ret1.IsError()) return ret1;
  if (!ret1.IsNumber()) return Error(Err::ErrValue);
  const int32_t p = static_cast<int32_t>(ret1.AsNumber()) - 1;
  if (valArray2 != nullptr) {
    const int32_t rows = ArrayRows(valArray2), cols = ArrayCols(valArray2);
    if (rows > 1 && cols != 1) return Error(Err::ErrNA);
    const int32_t length = rows > 1 ? rows : cols;
    if (p < 0 || p >= length) return Error(Err::ErrNA);
    return rows > 1 ? ArrayAt(valArray2, p, 0) : ArrayAt(valArray2, 0, p);
  }
  if (adr21.Xls == nullptr) return Error(Err::ErrNA);
  // A result vector shorter than the search vector is read past its end.
  const TLookupSheetRange out{BookOf(adr21), adr21.Sheet, 0, 0, 0, 0};
  int64_t row = adr21.Row, col = adr21.Col;
  if (adr21.Row == adr22.Row) {
    col += p;
  } else if (adr21.Col == adr22.Col) {
    row += p;
  } else {
    return Error(Err::ErrNA);
  }
  if (!CheckCell(adr21.Sheet, static_cast<int32_t>(std::min<int64_t>(row, INT32_MAX)),
                 static_cast<int32_t>(std::min<int64_t>(col, INT32_MAX))))
    return Error(Err::ErrNA);
  return ReadCell(out, static_cast<int32_t>(row), static_cast<int32_t>(col), -1, calcState, calcStack);
}

// ------------------------------------------------------ XLOOKUP, XMATCH

bool TXLookupToken::CheckXArray(int32_t rows, int32_t cols, bool& isVertical) {
  if (rows < 2) {
    isVertical = false;
    return rows == 1 && cols >= 1;
  }
  isVertical = true;
  return cols == 1;
}

bool TXLookupToken::CheckXResult(bool isVertical, int32_t count, const TAddress& first, const TAddress& last,
                                 const TFormulaValueArrayRef& array) {
  if (array != nullptr) return (isVertical ? ArrayRows(array) : ArrayCols(array)) == count;
  if (first.Xls != last.Xls || first.BookName != last.BookName || first.Sheet != last.Sheet) return false;
  const int64_t n = isVertical ? std::llabs(int64_t{last.Row} - first.Row) + 1 : std::llabs(int64_t{last.Col} - first.Col) + 1;
  return n == count;
}

TFormulaValue TXLookupToken::CalcXLookup(int32_t argCount, TParsedTokenList& list, TWorkbookInfo& info,
                                         TCalcState& calcState, TCalcStack calcStack, TXResult form) {
  const bool isXMatch = form == TXResult::Position;
  const int32_t o = isXMatch ? 2 : 0;
  int32_t pulled = 0;
  const auto fail = [&](const TFormulaValue& v) {
    list.FlushOperands(argCount - pulled);
    return v;
  };
  // A mode argument: missing keeps the default; an error or a failed
  // conversion is the result.
  const auto modeArg = [&](int32_t defaultValue, int32_t& mode, TFormulaValue& failure) {
    const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
    ++pulled;
    mode = defaultValue;
    if (v.IsError()) {
      failure = v;
      return;
    }
    if (v.IsMissingArg()) return;
    Err err = NoErrorValue;
    if (!GetInt(v, mode, err)) failure = Error(err == NoErrorValue ? Err::ErrValue : err);
  };
  int32_t searchMode = 1, matchMode = 0;
  if (argCount > 5 - o) {
    TFormulaValue failure;
    modeArg(1, searchMode, failure);
    if (!failure.IsEmpty()) return fail(failure);
    if (searchMode < -2 || searchMode > 2 || searchMode == 0) return fail(Error(Err::ErrValue));
  }
  if (argCount > 4 - o) {
    TFormulaValue failure;
    modeArg(0, matchMode, failure);
    if (!failure.IsEmpty()) return fail(failure);
    if (matchMode < -1 || matchMode > 2) return fail(Error(Err::ErrValue));
  }
  TFormulaValue notFound = Error(Err::ErrNA);
  if (!isXMatch && argCount > 3) {
    const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
    ++pulled;
    if (v.IsError()) return fail(v);
    if (!v.IsMissingArg()) notFound = v;
  }
  notFound = ConvertToAllowedObject(notFound, info.Dates1904);
  TAddress ret1 = NullAddress(), ret2 = NullAddress();
  TFormulaValueArrayRef retArray;
  if (!isXMatch) {
    const Err e =
        GetRangeOrArray(list, info, calcState, calcStack, ret1, ret2, retArray, Err::ErrValue, true, false, true);
    ++pulled;
    if (e != NoErrorValue) return fail(Error(e));
    if (retArray == nullptr && (ret1.Xls != ret2.Xls || ret1.BookName != ret2.BookName || ret1.Sheet != ret2.Sheet))
      return fail(Error(Err::ErrValue));
  }
  TAddress lk1 = NullAddress(), lk2 = NullAddress();
  TFormulaValueArrayRef lkArray;
  {
    const Err e =
        GetRangeOrArray(list, info, calcState, calcStack, lk1, lk2, lkArray, Err::ErrValue, true, false, true);
    ++pulled;
    if (e != NoErrorValue) return fail(Error(e));
    if (lkArray == nullptr && (lk1.Xls != lk2.Xls || lk1.BookName != lk2.BookName || lk1.Sheet != lk2.Sheet))
      return fail(Error(Err::ErrValue));
  }
  const TFormulaValue lookup = list.EvaluateToken(info, calcState, calcStack);
  if (lookup.IsError()) return lookup;
  if (isXMatch) {
    ret1 = lk1;
    ret2 = lk2;
    retArray = lkArray;
  }
  if (lkArray == nullptr) {
    if (lk1.Row > lk2.Row) std::swap(lk1.Row, lk2.Row);
    if (lk1.Col > lk2.Col) std::swap(lk1.Col, lk2.Col);
  }
  if (retArray == nullptr) {
    if (ret1.Row > ret2.Row) std::swap(ret1.Row, ret2.Row);
    if (ret1.Col > ret2.Col) std::swap(ret1.Col, ret2.Col);
  }
  bool vertical = false;
  const int32_t lkRows = lkArray != nullptr ? ArrayRows(lkArray) : lk2.Row - lk1.Row + 1;
  const int32_t lkCols = lkArray != nullptr ? ArrayCols(lkArray) : lk2.Col - lk1.Col + 1;
  if (!CheckXArray(lkRows, lkCols, vertical)) return Error(Err::ErrValue);
  if (!CheckXResult(vertical, vertical ? lkRows : lkCols, ret1, ret2, retArray)) return Error(Err::ErrValue);
  if (lkArray == nullptr) {
    if (lk1.Xls == nullptr) return Error(Err::ErrValue);
    TrimRows(lk1, lk2);
  }
  const int32_t lkStart = lkArray != nullptr ? 0 : (vertical ? lk1.Row : lk1.Col);

  // The found position, relative to the start of the lookup array, read
  // from the return side.
  const TLookupReader reader = [&, vertical, lkStart](int32_t position) -> TFormulaValue {
    const int32_t rel = position - lkStart;
    if (form == TXResult::Position) return TFormulaValue(static_cast<double>(rel + 1));
    if (retArray != nullptr) {
      if (form == TXResult::Reference) return Error(Err::ErrValue);
      const int32_t rows = ArrayRows(retArray), cols = ArrayCols(retArray);
      if (vertical) {
        if (cols == 1) return ArrayAt(retArray, rel, 0);
        TFormulaValue row = TFormulaValue::Create(1, cols);
        for (int32_t j = 0; j < cols; ++j) row.SetItems(0, j, ArrayAt(retArray, rel, j).AsSingleValue());
        return row;
      }
      if (rows == 1) return ArrayAt(retArray, 0, rel);
      TFormulaValue col = TFormulaValue::Create(rows, 1);
      for (int32_t i = 0; i < rows; ++i) col.SetItems(i, 0, ArrayAt(retArray, i, rel).AsSingleValue());
      return col;
    }
    const TLookupSheetRange out{BookOf(ret1), ret1.Sheet, 0, 0, 0, 0};
    if (vertical) {
      const int32_t row = ret1.Row + rel;
      if (form == TXResult::Reference) {
        TAddress a = ret1, b = ret2;
        a.Row = b.Row = row;
        if (a.Col == b.Col) return TFormulaValue(a);
        return TFormulaValue::Create(a, b, true);
      }
      if (ret1.Col == ret2.Col) return ReadCell(out, row, ret1.Col, -1, calcState, calcStack);
      const int64_t n = int64_t{ret2.Col} - ret1.Col + 1;
      if (n > MaxArrayCells) return ArrayLimitError(n, 1);
      TFormulaValue result = TFormulaValue::Create(1, static_cast<int32_t>(n));
      for (int32_t j = 0; j < n; ++j)
        result.SetItems(0, j, ReadCell(out, row, ret1.Col + j, -1, calcState, calcStack).AsSingleValue());
      return result;
    }
    const int32_t col = ret1.Col + rel;
    if (form == TXResult::Reference) {
      TAddress a = ret1, b = ret2;
      a.Col = b.Col = col;
      if (a.Row == b.Row) return TFormulaValue(a);
      return TFormulaValue::Create(a, b, true);
    }
    if (ret1.Row == ret2.Row) return ReadCell(out, ret1.Row, col, -1, calcState, calcStack);
    const int64_t n = int64_t{ret2.Row} - ret1.Row + 1;
    if (n > MaxArrayCells) return ArrayLimitError(n, 1);
    TFormulaValue result = TFormulaValue::Create(static_cast<int32_t>(n), 1);
    for (int32_t i = 0; i < n; ++i)
      result.SetItems(i, 0, ReadCell(out, ret1.Row + i, col, -1, calcState, calcStack).AsSingleValue());
    return result;
  };

  const auto mode = static_cast<TLookupMatchMode>(matchMode);
  const bool reverse = searchMode < 0;
  const bool binary = searchMode == 2 || searchMode == -2;
  if (lkArray != nullptr) {
    if (vertical)
      return binary ? TVLookupToken::LookupBinary(lkArray, lookup, info.Dates1904, reverse, mode, notFound, false,
                                                  reader)
                    : TVLookupToken::LookupLinear(lkArray, lookup, info.Dates1904, reverse, mode, notFound, reader);
    return binary
               ? THLookupToken::LookupBinary(lkArray, lookup, info.Dates1904, reverse, mode, notFound, false, reader)
               : THLookupToken::LookupLinear(lkArray, lookup, info.Dates1904, reverse, mode, notFound, reader);
  }
  const TLookupSheetRange range{BookOf(lk1), lk1.Sheet, lk1.Row, lk1.Col, lk2.Row, lk2.Col};
  if (vertical)
    return binary ? TVLookupToken::LookupBinary(range, lookup, calcState, calcStack, reverse, mode, notFound, false,
                                                reader)
                  : TVLookupToken::LookupLinear(range, lookup, calcState, calcStack, reverse, mode, notFound, reader);
  return binary
             ? THLookupToken::LookupBinary(range, lookup, calcState, calcStack, reverse, mode, notFound, false, reader)
             : THLookupToken::LookupLinear(range, lookup, calcState, calcStack, reverse, mode, notFound, reader);
}

TFormulaValue TXLookupToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                      TCalcState& calcState, TCalcStack calcStack) {
  return CalcXLookup(FArgCount, list, info, calcState, calcStack, TXResult::Value);
}

TFormulaValue TXLookupToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                         TCalcStack calcStack) {
  return CalcXLookup(FArgCount, list, info, calcState, calcStack, TXResult::Reference);
}

TFormulaValue TXMatchToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                     TCalcState& calcState, TCalcStack calcStack) {
  return TXLookupToken::CalcXLookup(FArgCount, list, info, calcState, calcStack, TXLookupToken::TXResult::Position);
}

}  // namespace dedodiv
