// The plain formulas of a workbook in levels, calculated level by level on a
// small pool of threads. The graph is made once per run from the tokens; a
// formula's precedents are the formula cells inside its references, found
// through the formulas of each sheet sorted by column and row.

#include "spreadsheet/records/threaded_recalc.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "platform/cpu_cores.h"
#include "spreadsheet/core/cell_function_data.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/xls_function.h"
#include "spreadsheet/formula/criteria_cache.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/reference_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/records/formula_records.h"

namespace dedodiv {

namespace {

// The stop a worker raises when it meets a formula not calculated yet; no
// exception class, so the record's own failure handling lets it pass.
struct TLeftForSerial {};

// The record the worker of this thread is calculating; null off the levels.
thread_local const TFormulaRecord* tOwnRecord = nullptr;
thread_local bool tOnLevel = false;
thread_local int64_t tLastStops = 0;

std::atomic<int32_t> gThreads{0};
std::atomic<int32_t> gGrain{TThreadedRecalc::DefaultGrain};

// The functions whose result depends on their arguments alone and which read
// no cell outside the references they are given.
bool PlainFunction(const UString& name) {
  static const std::unordered_set<UString> names = {
      // logical
      u"IF", u"IFS", u"IFERROR", u"IFNA", u"AND", u"OR", u"NOT", u"XOR", u"TRUE", u"FALSE", u"SWITCH", u"CHOOSE",
      u"NA",
      // arithmetic
      u"SUM", u"SUMPRODUCT", u"SUMSQ", u"PRODUCT", u"ABS", u"ROUND", u"ROUNDUP", u"ROUNDDOWN", u"INT", u"TRUNC",
      u"MOD", u"POWER", u"SQRT", u"EXP", u"LN", u"LOG", u"LOG10", u"PI", u"SIGN", u"CEILING", u"FLOOR", u"MROUND",
      u"EVEN", u"ODD", u"FACT", u"COMBIN", u"GCD", u"LCM", u"QUOTIENT", u"SIN", u"COS", u"TAN", u"ASIN", u"ACOS",
      u"ATAN", u"ATAN2", u"SINH", u"COSH", u"TANH", u"DEGREES", u"RADIANS",
      // statistics and conditional aggregates over ranges of one size
      u"AVERAGE", u"AVERAGEA", u"MIN", u"MAX", u"MINA", u"MAXA", u"COUNT", u"COUNTA", u"COUNTBLANK", u"COUNTIF",
      u"COUNTIFS", u"SUMIFS", u"AVERAGEIFS", u"MAXIFS", u"MINIFS", u"MEDIAN", u"MODE", u"STDEV", u"STDEVP",
      u"STDEV.S", u"STDEV.P", u"VAR", u"VARP", u"VAR.S", u"VAR.P", u"LARGE", u"SMALL", u"RANK", u"RANK.EQ",
      u"PERCENTILE", u"QUARTILE",
      // lookups inside the given ranges
      u"VLOOKUP", u"HLOOKUP", u"MATCH", u"INDEX", u"XLOOKUP", u"XMATCH", u"ROW", u"COLUMN", u"ROWS", u"COLUMNS",
      // text
      u"LEN", u"LEFT", u"RIGHT", u"MID", u"UPPER", u"LOWER", u"PROPER", u"TRIM", u"CONCATENATE", u"CONCAT",
      u"TEXTJOIN", u"FIND", u"SEARCH", u"SUBSTITUTE", u"REPLACE", u"REPT", u"TEXT", u"VALUE", u"EXACT", u"CHAR",
      u"CODE", u"CLEAN", u"T", u"N", u"FIXED", u"DOLLAR",
      // information
      u"ISBLANK", u"ISNUMBER", u"ISTEXT", u"ISERROR", u"ISERR", u"ISNA", u"ISLOGICAL", u"ISNONTEXT", u"ISEVEN",
      u"ISODD", u"ERROR.TYPE",
      // dates
      u"DATE", u"YEAR", u"MONTH", u"DAY", u"HOUR", u"MINUTE", u"SECOND", u"TIME", u"WEEKDAY", u"EDATE", u"EOMONTH",
      u"DAYS", u"DATEVALUE", u"TIMEVALUE", u"WEEKNUM", u"DATEDIF"};
  return names.count(name) != 0;
}

// The functions that read cells of a reference they compute from their
// arguments, on the sheets of the reference they are given: a formula
// calling one may read any cell of the sheets its references name.
bool MovingReferenceFunction(const UString& name) { return name == u"OFFSET"; }

// What a formula is to the run.
enum class TLevelKind : uint8_t {
  Done,     // current before the run (a held formula): read as a value
  Plain,    // calculated here unless it reads a Blocked one
  Blocked,  // left to the serial passes, and so is every formula reading it
};

struct TLevelArea {
  int32_t Sheet1, Sheet2;  // 0-based, inclusive
  int32_t Row1, Row2, Col1, Col2;
};

// The sheets (0-based) an entry of the external-sheet table points at in
// this workbook; false for another workbook or a sheet that is not there.
bool SheetsOfEntry(TFormulaWorkbook* xls, int32_t externSheet, int32_t sheetCount, int32_t& first, int32_t& last) {
  if (xls == nullptr || externSheet == 0xFFFF) return false;
  try {
    bool isExternal = false;
    UString book, firstName, lastName;
    xls->GetSheetsFromExternSheet(externSheet, isExternal, book, firstName, lastName);
    if (isExternal) return false;
    first = xls->GetSheetIndex(firstName, false) - 1;
    last = lastName == firstName ? first : xls->GetSheetIndex(lastName, false) - 1;
  } catch (const EDedoDivException&) {
    return false;
  }
  if (first > last) std::swap(first, last);
  return first >= 0 && last < sheetCount;
}

// Whether a token leaves a formula plain, where the answer is the token's
// alone (operators, literals and attributes but the ones the held check
// looks at, and functions); kUnknown for references, those literals, names,
// volatile marks and the calls whose answer rests on the rest of the
// formula (OFFSET, and add-in functions through their names).
enum class TTokenVerdict : uint8_t { kUnknown, kPlain, kNotPlain };

// What the tokens of every formula ask, worked out once per run: whether a
// function is plain, the verdict of each token the lists share (operators,
// functions and whitespace, kept by address), and the sheets of an
// external-sheet entry.
class TTokenFacts {
 public:
  // The names of add-in functions are found under `names`, which every
  // thread reading tokens shares: a look-up may renumber the workbook's names.
  explicit TTokenFacts(std::mutex& names) : FNames(names) {}

  enum class TFunctionKind : uint8_t { Plain, MovingReference, Other };
  TFunctionKind Kind(const TCellFunctionData& function) {
    const auto known = FFunctions.find(&function);
    if (known != FFunctions.end()) return known->second;
    const UString& name = function.Get_Name();
    const TFunctionKind kind = PlainFunction(name)            ? TFunctionKind::Plain
                               : MovingReferenceFunction(name) ? TFunctionKind::MovingReference
                                                               : TFunctionKind::Other;
    FFunctions.emplace(&function, kind);
    return kind;
  }

  // Whether a name token of a formula on the 0-based sheet names an add-in
  // function that reads nothing but its parameters, as its evaluation finds
  // the function: an external name of the add-in book that no defined name
  // of the same text hides, or an internal add-in name.
  bool PlainAddin(TFormulaWorkbook* xls, const TBaseParsedToken& token, int32_t sheet) {
    const auto* name = dynamic_cast<const TNameToken*>(&token);
    if (xls == nullptr || name == nullptr) return false;
    const auto* external = dynamic_cast<const TNameXToken*>(&token);
    const TAddinKey key{external != nullptr ? external->ExternSheet() : -1, name->NameIndex,
                        external != nullptr ? sheet : -1};
    const auto known = FAddins.find(key);
    if (known != FAddins.end()) return known->second;
    bool plain = false;
    {
      const std::lock_guard<std::mutex> lock(FNames);
      try {
        UString text, file;
        bool isAddin = false, error = false;
        if (external != nullptr) {
          int32_t sheetIndex = -1;
          xls->GetNamedRangeData(key.ExternSheet, key.Name, file, text, sheetIndex, isAddin, error);
          plain = !error && isAddin && !text.empty() && xls->FindNamedRange(text, 0) < 1 &&
                  xls->FindNamedRange(text, sheet + 1) < 1;
        } else {
          xls->GetNamedRangeData(key.Name, text, isAddin, error);
          plain = !error && isAddin && !text.empty();
        }
        plain = plain && xls->BuiltInFunctionReadsOnlyItsParameters(text);
      } catch (const EDedoDivException&) {
        plain = false;
      }
    }
    FAddins.emplace(key, plain);
    return plain;
  }

  // The verdict of a token, and its base identifier where the verdict is
  // kUnknown; a token the lists share (IsStatic) has it worked out once, so
  // that the operators, functions and whitespace of 10^5 formulas cost one
  // call each instead of four. Tokens that stand in for another kind (a
  // structured reference shows as an error literal) say what they are
  // through their base identifier: such a token is not plain.
  TTokenVerdict Verdict(const TBaseParsedToken& token, int32_t& id) {
    // A shared token met before (the slots hold only those, and no token
    // is freed while the walk runs) answers without a call.
    TShared& slot = FShared[(reinterpret_cast<uintptr_t>(&token) >> 4) % kSharedSlots];
    if (slot.Token == &token) {
      id = slot.Id;
      return slot.Verdict;
    }
    // The literals and references, each formula's own tokens, are told by
    // their exact class, which stands in for no other kind: one call each.
    const std::type_info* type = &typeid(token);
    for (const std::type_info* own : kOwnClasses)
      if (type == own) {
        id = CalcBaseToken(token.GetId());
        return VerdictOf(token, id);
      }
    if (!token.IsStatic()) return IdentifiedVerdict(token, id);
    slot.Token = &token;
    slot.Verdict = IdentifiedVerdict(token, slot.Id);
    id = slot.Id;
    return slot.Verdict;
  }

  // The sheets (0-based) a 3-D token points at in this workbook; false for
  // another workbook or a sheet that is not there.
  bool SheetsOf(TFormulaWorkbook* xls, const TBaseParsedToken& token, int32_t ownSheet, int32_t sheetCount,
                int32_t& first, int32_t& last) {
    const int32_t externSheet = token.ExternSheet();
    if (externSheet < 0) {
      first = last = ownSheet;
      return true;
    }
    // Most references of a sheet's formulas name the sheet the one before
    // named.
    if (externSheet != FLastExternSheet) {
      auto known = FEntries.find(externSheet);
      if (known == FEntries.end()) {
        TEntry entry;
        entry.Local = SheetsOfEntry(xls, externSheet, sheetCount, entry.First, entry.Last);
        known = FEntries.emplace(externSheet, entry).first;
      }
      FLastExternSheet = externSheet;
      FLast = known->second;
    }
    first = FLast.First;
    last = FLast.Last;
    return FLast.Local;
  }

 private:
  TTokenVerdict IdentifiedVerdict(const TBaseParsedToken& token, int32_t& id) {
    const int32_t raw = token.GetId();
    id = CalcBaseToken(raw);
    if (token.Get_GetBaseId() != id || token.Get_GetIdEx() != raw) return TTokenVerdict::kNotPlain;
    return VerdictOf(token, id);
  }

  TTokenVerdict VerdictOf(const TBaseParsedToken& token, int32_t id) {
    switch (id) {
      case Ptg::Add: case Ptg::Sub: case Ptg::Mul: case Ptg::Div: case Ptg::Power: case Ptg::Concat:
      case Ptg::LT: case Ptg::LE: case Ptg::EQ: case Ptg::GE: case Ptg::GT: case Ptg::NE: case Ptg::Isect:
      case Ptg::Union: case Ptg::Uplus: case Ptg::Uminus: case Ptg::Percent: case Ptg::Paren:
      case Ptg::MissArg: case Ptg::Str: case Ptg::Bool: case Ptg::Int: case Ptg::Num:
      case Ptg::Array: case Ptg::RefErr: case Ptg::AreaErr:
        return TTokenVerdict::kPlain;
      case Ptg::Attr: {
        if (&token == &TAttrVolatileToken::Instance()) return TTokenVerdict::kUnknown;
        // Whitespace, the volatile mark and the SUM attribute are tokens
        // the lists share; the jumps of IF and CHOOSE are each list's own.
        if (!token.IsStatic()) return TTokenVerdict::kPlain;
        if (&token == &TAttrSumToken::Instance() && !TAttrSumToken::Calculable()) return TTokenVerdict::kNotPlain;
        if (const auto* space = dynamic_cast<const TAttrSpaceToken*>(&token); space != nullptr && space->Volatile)
          return TTokenVerdict::kUnknown;
        return TTokenVerdict::kPlain;
      }
      case Ptg::Func:
      case Ptg::FuncVar: {
        if (token.IsUnsupportedFunction()) return TTokenVerdict::kNotPlain;
        const auto* function = dynamic_cast<const TBaseFunctionToken*>(&token);
        const TCellFunctionData* functionData = function != nullptr ? function->GetFunctionData() : nullptr;
        if (functionData == nullptr) return TTokenVerdict::kNotPlain;
        if (functionData->Get_Index() == TXlsFunction::UserDefinedIndex) return TTokenVerdict::kUnknown;
        switch (Kind(*functionData)) {
          case TFunctionKind::Plain: return TTokenVerdict::kPlain;
          case TFunctionKind::MovingReference: return TTokenVerdict::kUnknown;
          case TFunctionKind::Other: break;
        }
        return TTokenVerdict::kNotPlain;
      }
      case Ptg::Name: case Ptg::NameX:
      case Ptg::Err: case Ptg::Ref3dErr: case Ptg::Area3dErr:
      case Ptg::Ref: case Ptg::RefN: case Ptg::Ref3d: case Ptg::Area: case Ptg::AreaN: case Ptg::Area3d:
        return TTokenVerdict::kUnknown;
      default:
        // Pointers to arrays and tables, structured references, the range
        // operator...
        return TTokenVerdict::kNotPlain;
    }
  }

  struct TEntry {
    bool Local = false;
    int32_t First = -1, Last = -1;
  };
  struct TShared {
    const TBaseParsedToken* Token = nullptr;
    TTokenVerdict Verdict = TTokenVerdict::kUnknown;
    int32_t Id = 0;
  };
  static constexpr size_t kSharedSlots = 64;
  // Classes whose identifiers say what they are (no override of the base
  // or extended identifier), the most frequent first.
  static constexpr const std::type_info* kOwnClasses[] = {
      &typeid(TRef3dToken),    &typeid(TRefToken),      &typeid(TIntDataToken), &typeid(TNumDataToken),
      &typeid(TStrDataToken),  &typeid(TBoolDataToken), &typeid(TArea3dToken),  &typeid(TAreaToken),
      &typeid(TRefNToken),     &typeid(TAreaNToken),    &typeid(TRef3dNToken),  &typeid(TArea3dNToken)};
  struct TAddinKey {
    int32_t ExternSheet, Name, Sheet;
    bool operator==(const TAddinKey&) const = default;
  };
  struct TAddinKeyHash {
    size_t operator()(const TAddinKey& k) const {
      return (size_t(uint32_t(k.ExternSheet)) * 0x9E3779B1u) ^ (size_t(uint32_t(k.Name)) << 16) ^
             size_t(uint32_t(k.Sheet));
    }
  };
  std::mutex& FNames;
  std::unordered_map<const TCellFunctionData*, TFunctionKind> FFunctions;
  std::unordered_map<TAddinKey, bool, TAddinKeyHash> FAddins;
  std::unordered_map<int32_t, TEntry> FEntries;
  int32_t FLastExternSheet = -1;
  TEntry FLast;
  TShared FShared[kSharedSlots];
};

// The references of a plain formula on the (0-based) sheet, or false when it
// is not plain. moving says the formula calls a function that reads cells
// of a reference it computes (OFFSET): it may read any cell of the sheets
// its references name. A volatile mark is taken only for such a call (the
// other volatile functions are not plain). `asked` tells whether the check
// for the formulas the engine holds at their results must look at the
// formula: always for one that is not plain; for a plain one, when it is a
// lone error literal or holds an erroneous 3-D reference (which may name a
// closed workbook). The check looks at nothing else a plain formula can
// hold: the add-in functions a plain formula calls are the library's own,
// which are always registered and never stop the held formulas from being
// kept.
bool PlainReferences(TFormulaWorkbook* xls, const TFormulaRecord& record, int32_t sheet, int32_t sheetCount,
                     TTokenFacts& facts, std::vector<TLevelArea>& areas, bool& moving, bool& asked) {
  areas.clear();
  moving = false;
  asked = true;
  bool marked = false;  // volatile
  int32_t addins = 0, calls = 0;  // names of add-in functions, and calls of them
  const TParsedTokenList* data = record.GetData();
  if (data == nullptr || data->Count() == 0 || data->Count() > TThreadedRecalc::MaxTokens) return false;
  if (record.Get_IsArrayFormula() || record.ArrayRecord() != nullptr || record.TableRecord() != nullptr ||
      record.IsDynamicArray() || record.WhatIf() != nullptr)
    return false;
  bool looked = false;  // a token the held check looks at
  for (const TBaseParsedToken* token : data->Tokens()) {
    int32_t id = 0;
    const TTokenVerdict verdict = facts.Verdict(*token, id);
    if (verdict == TTokenVerdict::kPlain) continue;
    if (verdict == TTokenVerdict::kNotPlain) return false;
    switch (id) {
      case Ptg::Err:
        looked = looked || data->Count() == 1;
        continue;
      case Ptg::Ref3dErr: case Ptg::Area3dErr:
        looked = true;
        continue;
      case Ptg::Attr:
        // Only the volatile marks are left to look at here.
        marked = true;
        continue;
      case Ptg::Func:
      case Ptg::FuncVar: {
        // A call of a user-defined function takes an add-in name as its
        // first operand; the other functions left here are the moving ones.
        const auto* function = static_cast<const TBaseFunctionToken*>(token);
        if (function->GetFunctionData()->Get_Index() == TXlsFunction::UserDefinedIndex) {
          if (++calls > addins) return false;
          continue;
        }
        moving = true;
        continue;
      }
      case Ptg::Ref:
      case Ptg::RefN:
      case Ptg::Ref3d: {
        const TRefToken* ref = token->AsRefToken();
        if (ref == nullptr) return false;
        if (TRefTokens::IsErr(*ref)) continue;
        TLevelArea a{};
        if (!facts.SheetsOf(xls, *ref, sheet, sheetCount, a.Sheet1, a.Sheet2)) return false;
        const bool rel = ref->Get_CanHaveRelativeOffsets();
        a.Row1 = a.Row2 = TRefTokens::GetRow(rel, ref->Row, ref->RowAbs, true, record.Row(), 0);
        a.Col1 = a.Col2 = TRefTokens::GetCol(rel, ref->Col, ref->ColAbs, true, record.Col(), 0);
        areas.push_back(a);
        continue;
      }
      case Ptg::Area:
      case Ptg::AreaN:
      case Ptg::Area3d: {
        const TAreaToken* area = token->AsAreaToken();
        if (area == nullptr) return false;
        if (TRefTokens::IsErr(*area)) continue;
        TLevelArea a{};
        if (!facts.SheetsOf(xls, *area, sheet, sheetCount, a.Sheet1, a.Sheet2)) return false;
        a.Row1 = TRefTokens::GetRow1(*area, record.Row());
        a.Row2 = TRefTokens::GetRow2(*area, record.Row());
        a.Col1 = TRefTokens::GetCol1(*area, record.Col());
        a.Col2 = TRefTokens::GetCol2(*area, record.Col());
        if (a.Row1 > a.Row2) std::swap(a.Row1, a.Row2);
        if (a.Col1 > a.Col2) std::swap(a.Col1, a.Col2);
        areas.push_back(a);
        continue;
      }
      case Ptg::Name:
      case Ptg::NameX:
        if (!facts.PlainAddin(xls, *token, sheet)) return false;
        ++addins;
        continue;
      default:
        return false;  // defined names, pointers to arrays and tables, structured references, the range operator...
    }
  }
  if (calls != addins || (marked && !moving)) return false;
  asked = looked;
  return true;
}

// The formulas of one column of a sheet, by row.
struct TLevelColumn {
  int32_t Col = 0;
  std::vector<int32_t> Rows;
  std::vector<uint32_t> Nodes;
  // Rows holds every row from its first to its last, as a column filled
  // down does: a row's place is its distance from the first.
  bool Dense = false;

  // The place in Rows of the first row at or below `row`.
  size_t FirstAtOrBelow(int32_t row) const {
    if (Dense) return row <= Rows.front() ? 0 : std::min(Rows.size(), size_t(int64_t{row} - Rows.front()));
    return size_t(std::lower_bound(Rows.begin(), Rows.end(), row) - Rows.begin());
  }
};

struct TLevelNode {
  TFormulaRecord* Record;
  const TParsedTokenList* Data;  // the record's tokens as the graph read them
  int32_t Sheet;
  TLevelKind Kind;
  // The work of the formula against one reading a few cells: 1, and 1 more
  // for every kCellsPerWeight cells of the ranges it reads, so that a level
  // of a few hundred formulas over whole columns is shared as one of many
  // thousands of formulas over their own rows is.
  uint32_t Weight = 1;
};

// A formula's cell and node, for sorting the formulas of a sheet by column
// and row (a cell's records in list order).
struct TLevelEntry {
  int32_t Col, Row;
  uint32_t Node;
};

// Sorts the entries of a sheet, given in list order. The list holds a
// sheet's formulas mostly row by row, as files store them: a stable pass by
// column keeps each column's rows in that order, and only a column whose
// rows are out of order is sorted further.
void SortByColumn(std::vector<TLevelEntry>& entries) {
  const auto before = [](const TLevelEntry& a, const TLevelEntry& b) {
    return a.Col != b.Col ? a.Col < b.Col : a.Row != b.Row ? a.Row < b.Row : a.Node < b.Node;
  };
  int32_t maxCol = 0;
  for (const TLevelEntry& e : entries) {
    if (e.Col < 0 || e.Col > (1 << 16)) {
      std::sort(entries.begin(), entries.end(), before);
      return;
    }
    maxCol = std::max(maxCol, e.Col);
  }
  std::vector<uint32_t> start(size_t(maxCol) + 2, 0);
  for (const TLevelEntry& e : entries) ++start[size_t(e.Col) + 1];
  for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  std::vector<TLevelEntry> sorted(entries.size());
  std::vector<uint32_t> fill(start.begin(), start.end() - 1);
  for (const TLevelEntry& e : entries) sorted[fill[size_t(e.Col)]++] = e;
  for (size_t c = 0; c + 1 < start.size(); ++c) {
    const auto first = sorted.begin() + start[c], last = sorted.begin() + start[c + 1];
    if (!std::is_sorted(first, last, before)) std::sort(first, last, before);
  }
  entries.swap(sorted);
}

constexpr int64_t kCellsPerWeight = 64;
constexpr int64_t kMaxWeight = int64_t(1) << 20;

// The weight of a formula reading these references.
uint32_t WeightOf(std::span<const TLevelArea> areas) {
  int64_t weight = 1;
  for (const TLevelArea& a : areas) {
    const int64_t cells =
        (int64_t{a.Sheet2} - a.Sheet1 + 1) * (int64_t{a.Row2} - a.Row1 + 1) * (int64_t{a.Col2} - a.Col1 + 1);
    weight += cells / kCellsPerWeight;
    if (weight >= kMaxWeight) return static_cast<uint32_t>(kMaxWeight);
  }
  return static_cast<uint32_t>(weight);
}

// Too many edges (every formula reading a long column of formulas) make
// the graph cost more than it saves: the run then leaves everything serial.
constexpr size_t kMaxEdgesPerNode = 64;
constexpr size_t kMinEdgeBudget = size_t(1) << 20;
// The fewest chunks of formulas for each thread that reads references: a
// graph of fewer formulas has them read on the calling thread alone.
constexpr size_t kChunksPerReader = 2;
// The heaviest formula the graph's readers calculate as they read it: one
// reading 1,024 cells or fewer.
constexpr uint32_t kMaxCalculatedWeight = 16;
// How many records ahead of the one it reads a walk of a formula list's
// vector asks for a record; the records a thread of the walk takes at once.
constexpr size_t kListedAhead = 16;
constexpr size_t kWalkChunk = 8192;

// Calls work(first, end) for the chunks of `count` items, `chunk` at a time,
// on up to `threads` threads (the calling one included; one for fewer than
// two chunks a thread). A failure on any thread stops the others and is
// raised here.
template <class TWork>
void ForChunks(size_t count, size_t chunk, int32_t threads, TWork work) {
  const size_t chunks = (count + chunk - 1) / chunk;
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureLock;
  const auto run = [&] {
    try {
      for (size_t c = next.fetch_add(1); c < chunks && !failed.load(std::memory_order_relaxed); c = next.fetch_add(1))
        work(c * chunk, std::min(count, (c + 1) * chunk));
    } catch (...) {
      std::lock_guard<std::mutex> lock(failureLock);
      if (!failure) failure = std::current_exception();
      failed.store(true);
    }
  };
  const size_t pool = std::min<size_t>(size_t(std::max(1, threads)), chunks / 2);
  {
    std::vector<std::jthread> helpers;
    for (size_t w = 1; w < pool; ++w) {
      try {
        helpers.emplace_back(run);
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the ones started share the chunks
      }
    }
    run();
  }
  if (failure) std::rethrow_exception(failure);
}

// Asks for every cache line of a token list's array of token addresses: a
// formula of a few conditions holds 20-40 tokens, several lines, and the
// walk of its tokens would wait on each line after the first in turn.
void PrefetchTokenArray(const TParsedTokenList& data) {
  constexpr uintptr_t kLine = 64;
  const std::span<const TBaseParsedToken* const> tokens = data.Tokens();
  if (tokens.empty()) return;
  // From the line the array starts in to the one its last address ends in.
  const uintptr_t first = reinterpret_cast<uintptr_t>(tokens.data()) & ~(kLine - 1);
  const uintptr_t last = reinterpret_cast<uintptr_t>(tokens.data() + tokens.size()) - 1;
  for (uintptr_t line = first; line <= last; line += kLine) __builtin_prefetch(reinterpret_cast<const void*>(line));
}

// One thread's share of the run: its caches, opened for the whole run.
struct TWorkerSlot {
  TRecalcCaches Caches;
  std::unique_ptr<TRecalcCachePass> Pass;
};

// Puts the thread on the level for its lifetime: its caches, the caller's
// format settings, the stop for formulas read before they are calculated.
class TOnLevel {
 public:
  TOnLevel(TWorkerSlot& slot, const std::shared_ptr<const TDedoDivFormatSettings>& format, TRecalcWork* work)
      : FCaches(&slot.Caches), FWork(work), FFormat(TDedoDivFormatSettings::ThreadFormat()) {
    TDedoDivFormatSettings::SetThreadFormat(format);
    tOnLevel = true;
  }
  ~TOnLevel() {
    tOnLevel = false;
    tOwnRecord = nullptr;
    TDedoDivFormatSettings::SetThreadFormat(FFormat);
  }

 private:
  TRecalcCaches::TThreadScope FCaches;
  // The recalculation's budget of work, which every thread charges.
  TRecalcWork::TShare FWork;
  std::shared_ptr<const TDedoDivFormatSettings> FFormat;
};

// The threads of a run and what they share: a slot for each, the caller's
// format settings, the recalculation's budget, and the count of formulas
// calculated and left to the serial passes.
struct TRunThreads {
  TFormulaWorkbook* Xls = nullptr;
  const std::vector<TRecalcSheet>* Sheets = nullptr;
  std::vector<std::unique_ptr<TWorkerSlot>> Slots;
  std::shared_ptr<const TDedoDivFormatSettings> Format;
  TRecalcWork* Charged = nullptr;
  std::atomic<int64_t> Done{0};
  std::atomic<int64_t> Stops{0};
};

// Calculates the record of the (0-based) sheet on a thread put on the
// level; false when it read a formula not calculated yet and was left to
// the serial passes.
bool CalculateHere(TRunThreads& run, TFormulaRecord& record, int32_t sheet, TWorkerSlot& slot, TCalcState& calcState) {
  const TRecalcSheet& s = (*run.Sheets)[size_t(sheet)];
  calcState.Clear();
  tOwnRecord = &record;
  try {
    record.Recalc(s.Cells, run.Xls, sheet + 1, calcState, TCalcStack::Create(), s.Formulas->Get_CalcVer().Idx);
    return true;
  } catch (const TLeftForSerial&) {
    // What the thread's own caches read up to the stop may be half made; a
    // shared index is only kept once whole.
    slot.Caches.Reset();
    return false;
  }
}

class TLevelGraph {
 public:
  TLevelGraph(TFormulaWorkbook* xls, const std::vector<TRecalcSheet>& sheets) : FXls(xls), FSheets(sheets) {}

  // The check for the formulas the engine holds, when they are not marked
  // yet: Build tells it of the records whose tokens ask for it, before it
  // links the formulas (a held formula is one already calculated).
  void CheckHeldFormulas(IHeldFormulas* held) { FHeld = held; }
  // The run's threads, when the formulas that read no formula are to be
  // calculated as their tokens are read: their tokens are fresh in the
  // reading thread's cache then, where a level of their own would read
  // them from memory again.
  void CalculateFreeFormulas(TRunThreads* run) { FRun = run; }
  // Whether node n was calculated as its tokens were read.
  bool Calculated(uint32_t n) const { return n < FCalculated.size() && FCalculated[n] != 0; }

  // False when the graph would be too big to pay. The formulas' references
  // are read on up to `threads` threads.
  bool Build(int32_t threads) {
    const auto sheetCount = static_cast<int32_t>(FSheets.size());
    FColumns.resize(FSheets.size());
    size_t total = 0;
    for (const TRecalcSheet& sheet : FSheets)
      if (sheet.Formulas != nullptr) total += sheet.Formulas->Count();
    FNodes.reserve(total);
    for (int32_t s = 0; s < sheetCount; ++s) {
      const TFormulaCache* formulas = FSheets[size_t(s)].Formulas;
      if (formulas == nullptr) continue;
      const uint16_t idx = formulas->Get_CalcVer().Idx;
      // The records are read from the list's vector, their loads not
      // waiting on one another as the list's links make them, a share of
      // them on each thread.
      const std::vector<TFormulaRecord*>& records = formulas->Records();
      const size_t base = FNodes.size();
      FNodes.resize(base + records.size(), TLevelNode{nullptr, nullptr, s, TLevelKind::Plain});
      std::vector<TLevelEntry> entries(records.size());
      std::atomic<bool> keepable{true};
      ForChunks(records.size(), kWalkChunk, threads, [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) {
          if (i + kListedAhead < end) __builtin_prefetch(records[i + kListedAhead]);
          TFormulaRecord* r = records[i];
          TLevelNode& node = FNodes[base + i];
          node.Record = r;
          node.Data = r->GetData();
          if (r->IsRecalculated(idx)) node.Kind = r->WhatIf() == nullptr ? TLevelKind::Done : TLevelKind::Blocked;
          if (r->WhatIf() != nullptr || r->TableRecord() != nullptr) keepable.store(false, std::memory_order_relaxed);
          entries[i] = TLevelEntry{r->Col(), r->Row(), static_cast<uint32_t>(base + i)};
        }
      });
      if (!keepable.load()) FKeepable = false;
      SortByColumn(entries);
      std::vector<TLevelColumn>& columns = FColumns[size_t(s)];
      for (const TLevelEntry& e : entries) {
        if (columns.empty() || columns.back().Col != e.Col) {
          columns.emplace_back();
          columns.back().Col = e.Col;
        }
        TLevelColumn& column = columns.back();
        if (!column.Rows.empty() && column.Rows.back() == e.Row) {
          // Two records of one cell: which one a read finds is the list's
          // business; both stay serial.
          FNodes[column.Nodes.back()].Kind = TLevelKind::Blocked;
          FNodes[e.Node].Kind = TLevelKind::Blocked;
          continue;
        }
        column.Rows.push_back(e.Row);
        column.Nodes.push_back(e.Node);
      }
      for (TLevelColumn& column : columns)
        column.Dense = !column.Rows.empty() &&
                       int64_t{column.Rows.back()} - column.Rows.front() + 1 == int64_t(column.Rows.size());
    }
    const size_t budget = std::max(kMinEdgeBudget, FNodes.size() * kMaxEdgesPerNode);
    const TNodeReferences references = ReadReferences(threads, budget);
    if (FHeld != nullptr) CheckHeld(references.Asked);
    if (references.TooMany) return false;
    // The precedents of each plain formula, as the threads found them; one
    // that reads itself or a formula left serial is left serial, and so is
    // one that is not plain (Levels leaves out what reads them).
    FFirstEdge.assign(FNodes.size() + 1, 0);
    FEdges.reserve(references.EdgeTotal);
    for (uint32_t n = 0; n < FNodes.size(); ++n) {
      FFirstEdge[n] = static_cast<uint32_t>(FEdges.size());
      TLevelNode& node = FNodes[n];
      if (node.Kind != TLevelKind::Plain) continue;
      // A formula calculated as read that read a formula not calculated
      // yet after all is left to the serial passes, with what reads it.
      if (!references.Plain[n] || references.Blocked[n] || references.Calculated[n] == kStopped) {
        node.Kind = TLevelKind::Blocked;
        continue;
      }
      node.Weight = references.Weight[n];
      const std::span<const uint32_t> edges = references.EdgesOf(n);
      FEdges.insert(FEdges.end(), edges.begin(), edges.end());
    }
    FFirstEdge[FNodes.size()] = static_cast<uint32_t>(FEdges.size());
    FCalculated.assign(references.Calculated.begin(), references.Calculated.end());
    for (uint8_t& c : FCalculated) c = c == kCalculated ? 1 : 0;
    return true;
  }

  // The plain formulas level after level, each formula after everything it
  // reads: the nodes, and where each level starts in them (and, last, their
  // end); formulas on a cycle, or reading a blocked one, are in no level.
  struct TOrder {
    std::vector<uint32_t> Nodes;
    std::vector<size_t> Starts;
  };
  TOrder Levels() const {
    const size_t n = FNodes.size();
    // A precedent the held check took for calculated is read as a value.
    const auto counts = [&](uint32_t e) { return FNodes[FEdges[e]].Kind != TLevelKind::Done; };
    // Formulas mostly read cells above them or to their left, which stand
    // before them in the lists: when every formula reads only formulas
    // before it, one walk in that order finds every level.
    bool backwards = true;
    for (uint32_t m = 0; m < n && backwards; ++m)
      for (uint32_t e = FFirstEdge[m]; e < FFirstEdge[m + 1]; ++e)
        if (FEdges[e] >= m && counts(e)) {
          backwards = false;
          break;
        }
    if (backwards) return LevelsInOrder();
    // Successors from the precedents (compressed rows).
    std::vector<uint32_t> count(n + 1, 0);
    for (uint32_t e = 0; e < FEdges.size(); ++e)
      if (counts(e)) ++count[FEdges[e] + 1];
    for (size_t i = 0; i < n; ++i) count[i + 1] += count[i];
    std::vector<uint32_t> succ(count[n]);
    std::vector<uint32_t> fill(count.begin(), count.end() - 1);
    std::vector<uint32_t> pending(n, 0);
    for (uint32_t m = 0; m < n; ++m)
      for (uint32_t e = FFirstEdge[m]; e < FFirstEdge[m + 1]; ++e)
        if (counts(e)) {
          succ[fill[FEdges[e]]++] = m;
          ++pending[m];
        }
    std::vector<int32_t> level(n, 0);
    std::vector<bool> blocked(n, false);
    std::vector<uint32_t> queue;
    for (uint32_t m = 0; m < n; ++m) {
      if (FNodes[m].Kind == TLevelKind::Blocked) blocked[m] = true;
      if (FNodes[m].Kind != TLevelKind::Done && pending[m] == 0) queue.push_back(m);
    }
    // The nodes in the order they became ready, and the size of each level.
    std::vector<uint32_t> ready;
    std::vector<size_t> sizes;
    for (size_t head = 0; head < queue.size(); ++head) {
      const uint32_t m = queue[head];
      if (!blocked[m]) {
        if (sizes.size() <= size_t(level[m])) sizes.resize(size_t(level[m]) + 1, 0);
        ++sizes[size_t(level[m])];
        ready.push_back(m);
      }
      for (uint32_t e = count[m]; e < count[m + 1]; ++e) {
        const uint32_t s = succ[e];
        level[s] = std::max(level[s], level[m] + 1);
        if (blocked[m]) blocked[s] = true;
        if (--pending[s] == 0) queue.push_back(s);
      }
    }
    // Each level's nodes in the order they became ready, level by level.
    TOrder order;
    order.Starts.assign(sizes.size() + 1, 0);
    for (size_t l = 0; l < sizes.size(); ++l) order.Starts[l + 1] = order.Starts[l] + sizes[l];
    order.Nodes.resize(ready.size());
    std::vector<size_t> at(order.Starts.begin(), order.Starts.end() - 1);
    for (const uint32_t m : ready) order.Nodes[at[size_t(level[m])]++] = m;
    return order;
  }

  const TLevelNode& Node(uint32_t n) const { return FNodes[n]; }

 private:
  // Levels when every formula reads only formulas before it: a formula's
  // level is one more than the highest of its precedents', known when its
  // turn comes; each level's nodes in node order.
  TOrder LevelsInOrder() const {
    const size_t n = FNodes.size();
    std::vector<int32_t> level(n, -1);  // -1: in no level
    std::vector<uint8_t> blocked(n, 0);
    std::vector<size_t> sizes;
    for (uint32_t m = 0; m < n; ++m) {
      const TLevelKind kind = FNodes[m].Kind;
      if (kind == TLevelKind::Done) continue;
      bool reads = kind == TLevelKind::Blocked;
      int32_t l = 0;
      for (uint32_t e = FFirstEdge[m]; e < FFirstEdge[m + 1]; ++e) {
        const uint32_t p = FEdges[e];
        if (FNodes[p].Kind == TLevelKind::Done) continue;
        reads = reads || blocked[p] != 0;
        l = std::max(l, level[p] + 1);
      }
      blocked[m] = reads ? 1 : 0;
      level[m] = l;
      if (reads) continue;
      if (sizes.size() <= size_t(l)) sizes.resize(size_t(l) + 1, 0);
      ++sizes[size_t(l)];
    }
    TOrder order;
    order.Starts.assign(sizes.size() + 1, 0);
    for (size_t l = 0; l < sizes.size(); ++l) order.Starts[l + 1] = order.Starts[l] + sizes[l];
    order.Nodes.resize(order.Starts.back());
    std::vector<size_t> at(order.Starts.begin(), order.Starts.end() - 1);
    for (uint32_t m = 0; m < n; ++m)
      if (FNodes[m].Kind != TLevelKind::Done && !blocked[m]) order.Nodes[at[size_t(level[m])]++] = m;
    return order;
  }

 public:

  // False when a formula reads what-if values or owns a data table: their
  // marks change from pass to pass, so these levels hold for this run only.
  bool Keepable() const { return FKeepable; }

  // The sheets whose every formula is current before the levels run or in
  // one of these levels.
  std::vector<bool> Covered(const TOrder& levels) const {
    std::vector<bool> leveled(FNodes.size(), false);
    for (const uint32_t n : levels.Nodes) leveled[n] = true;
    std::vector<bool> covered(FSheets.size(), true);
    for (uint32_t n = 0; n < FNodes.size(); ++n)
      if (!leveled[n] && FNodes[n].Kind != TLevelKind::Done) covered[size_t(FNodes[n].Sheet)] = false;
    return covered;
  }

 private:
  // What the tokens of each node's formula say (Plain false for a formula
  // that is not plain): its weight, the formulas it reads, whether the held
  // check must look at it.
  struct TNodeReferences {
    static constexpr size_t Chunk = 1024;
    std::vector<uint8_t> Plain;
    // Whether the held check must look at the node's formula.
    std::vector<uint8_t> Asked;
    // A plain formula that reads itself or a formula left serial.
    std::vector<uint8_t> Blocked;
    // kCalculated or kStopped for a formula calculated as read.
    std::vector<uint8_t> Calculated;
    std::vector<uint32_t> Weight;
    // The formulas a plain formula reads (none that were calculated before
    // the run), each chunk's in a vector of its own.
    std::vector<uint32_t> First, Count;
    std::vector<std::vector<uint32_t>> Edges;
    size_t EdgeTotal = 0;
    // More edges than the graph's budget.
    bool TooMany = false;
    std::span<const uint32_t> EdgesOf(size_t node) const {
      return std::span<const uint32_t>(Edges[node / Chunk]).subspan(First[node], Count[node]);
    }
  };

  // Reads the tokens of the plain formulas, a chunk at a time, on up to
  // `threads` threads, each with facts of its own, and finds the formulas
  // each reads: the walk of every formula's tokens would otherwise hold the
  // first recalculation on one core, and on cores shared with other work on
  // a small share of one. What is read is the same on any count; past
  // `budget` edges the walk stops (TooMany).
  TNodeReferences ReadReferences(int32_t threads, size_t budget) const {
    TNodeReferences refs;
    const size_t n = FNodes.size();
    const size_t chunks = (n + TNodeReferences::Chunk - 1) / TNodeReferences::Chunk;
    refs.Plain.assign(n, 0);
    refs.Asked.assign(n, 1);
    refs.Blocked.assign(n, 0);
    refs.Calculated.assign(n, 0);
    refs.Weight.assign(n, 1);
    refs.First.assign(n, 0);
    refs.Count.assign(n, 0);
    refs.Edges.resize(chunks);
    const auto sheetCount = static_cast<int32_t>(FSheets.size());
    std::atomic<size_t> next{0};
    std::atomic<size_t> edgeTotal{0};
    std::atomic<bool> tooMany{false};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    std::mutex names;
    const size_t pool = std::min<size_t>(size_t(std::max(1, threads)), chunks / kChunksPerReader);
    // Formulas are calculated as read only where the reading is shared
    // among threads.
    const bool calculate = FRun != nullptr && pool > 1;
    // Reader w takes the run's slot w.
    const auto read = [&](size_t w) {
      try {
        TTokenFacts facts(names);
        std::vector<TLevelArea> areas;
        std::optional<TOnLevel> onLevel;
        TCalcState calcState;
        if (calculate) onLevel.emplace(*FRun->Slots[w], FRun->Format, FRun->Charged);
        int64_t calculated = 0, stopped = 0;
        for (size_t c = next.fetch_add(1); c < chunks && !failed.load(std::memory_order_relaxed);
             c = next.fetch_add(1)) {
          std::vector<uint32_t>& edges = refs.Edges[c];
          const size_t end = std::min(n, (c + 1) * TNodeReferences::Chunk);
          for (size_t i = c * TNodeReferences::Chunk; i < end; ++i) {
            if (calculate) AskAhead(i, end);
            const TLevelNode& node = FNodes[i];
            bool moving = false, asked = true;
            if (node.Kind != TLevelKind::Plain ||
                !PlainReferences(FXls, *node.Record, node.Sheet, sheetCount, facts, areas, moving, asked))
              continue;
            refs.Asked[i] = asked ? 1 : 0;
            refs.Plain[i] = 1;
            refs.Weight[i] = WeightOf(areas);
            refs.First[i] = static_cast<uint32_t>(edges.size());
            refs.Blocked[i] = Precedents(static_cast<uint32_t>(i), areas, moving, edges) ? 0 : 1;
            if (refs.Blocked[i]) edges.resize(refs.First[i]);
            refs.Count[i] = static_cast<uint32_t>(edges.size() - refs.First[i]);
            if (edges.size() + edgeTotal.load(std::memory_order_relaxed) > budget) {
              tooMany.store(true);
              failed.store(true);
              break;
            }
            // Reads no formula, and the held check has nothing to say of it;
            // a formula over long ranges is left to its level, which shares
            // it among the threads as finely as it shares the rest.
            if (calculate && !asked && !refs.Blocked[i] && refs.Count[i] == 0 &&
                refs.Weight[i] <= kMaxCalculatedWeight) {
              const bool done = CalculateHere(*FRun, *node.Record, node.Sheet, *FRun->Slots[w], calcState);
              refs.Calculated[i] = done ? kCalculated : kStopped;
              ++(done ? calculated : stopped);
            }
          }
          edgeTotal.fetch_add(edges.size());
        }
        if (calculate) {
          FRun->Done.fetch_add(calculated, std::memory_order_relaxed);
          FRun->Stops.fetch_add(stopped, std::memory_order_relaxed);
        }
      } catch (...) {
        std::lock_guard<std::mutex> lock(failureLock);
        if (!failure) failure = std::current_exception();
        failed.store(true);
      }
    };
    {
      std::vector<std::jthread> readers;
      for (size_t w = 1; w < pool; ++w) {
        try {
          readers.emplace_back(read, w);
        } catch (const std::system_error&) {
          break;  // no more threads to be had: the ones started share the walk
        }
      }
      read(0);
    }
    if (failure) std::rethrow_exception(failure);
    refs.EdgeTotal = edgeTotal.load();
    refs.TooMany = tooMany.load();
    return refs;
  }

  // Where formulas are calculated as they are read, a node takes a formula's
  // time: the records and tokens of the next ones are asked for in steps, a
  // node apart, each once the step before has brought what it reads.
  void AskAhead(size_t i, size_t end) const {
    if (i + 4 < end) __builtin_prefetch(FNodes[i + 4].Record);
    if (i + 3 < end)
      if (const TParsedTokenList* data = FNodes[i + 3].Record->GetData()) __builtin_prefetch(data);
    if (i + 2 < end)
      if (const TParsedTokenList* data = FNodes[i + 2].Record->GetData()) PrefetchTokenArray(*data);
    if (i + 1 < end)
      if (const TParsedTokenList* data = FNodes[i + 1].Record->GetData()) data->PrefetchTokens();
  }

  // Appends the formulas node n reads through its areas to `edges` (none
  // calculated before the run); false when it reads itself or a formula
  // left serial before the run. A formula with a moving reference reads
  // the whole sheets its areas name. Reads the nodes' kinds, which nothing
  // writes while the threads read the references.
  bool Precedents(uint32_t n, std::span<const TLevelArea> areas, bool moving, std::vector<uint32_t>& edges) const {
    size_t met = 0;  // formulas of the sheets a moving reference may read
    for (size_t i = 0; i < areas.size(); ++i) {
      TLevelArea a = areas[i];
      if (moving) {
        // Whole sheets, each once.
        const auto same = [&a](const TLevelArea& b) { return b.Sheet1 == a.Sheet1 && b.Sheet2 == a.Sheet2; };
        if (std::any_of(areas.begin(), areas.begin() + std::ptrdiff_t(i), same)) continue;
        a.Row1 = a.Col1 = 0;
        a.Row2 = a.Col2 = std::numeric_limits<int32_t>::max();
      }
      for (int32_t s = a.Sheet1; s <= a.Sheet2; ++s) {
        const std::vector<TLevelColumn>& columns = FColumns[size_t(s)];
        auto column = std::lower_bound(columns.begin(), columns.end(), a.Col1,
                                       [](const TLevelColumn& c, int32_t value) { return c.Col < value; });
        for (; column != columns.end() && column->Col <= a.Col2; ++column) {
          auto row = column->Rows.begin() + std::ptrdiff_t(column->FirstAtOrBelow(a.Row1));
          for (; row != column->Rows.end() && *row <= a.Row2; ++row) {
            // A moving reference over sheets of many formulas is left
            // serial: the walk of them all for each such formula, and its
            // edges, would cost more than the graph saves.
            if (moving && ++met > kMaxEdgesPerNode) return false;
            const uint32_t p = column->Nodes[size_t(row - column->Rows.begin())];
            const TLevelKind kind = FNodes[p].Kind;
            if (kind == TLevelKind::Done) continue;
            if (kind == TLevelKind::Blocked || p == n) return false;
            edges.push_back(p);
          }
        }
      }
    }
    return true;
  }

  // Tells the held check of the records `asked` names, sheet by sheet in
  // list order, and takes the ones it held for calculated.
  void CheckHeld(const std::vector<uint8_t>& asked) {
    size_t n = 0;
    for (int32_t s = 0; s < static_cast<int32_t>(FSheets.size()); ++s) {
      const size_t first = n;
      for (; n < FNodes.size() && FNodes[n].Sheet == s; ++n)
        if (asked[n]) FHeld->Check(s, *FNodes[n].Record);
      FHeld->EndSheet(s);
      const TFormulaCache* formulas = FSheets[size_t(s)].Formulas;
      if (formulas == nullptr) continue;
      const uint16_t idx = formulas->Get_CalcVer().Idx;
      for (size_t m = first; m < n; ++m) {
        TLevelNode& node = FNodes[m];
        if (asked[m] && node.Kind == TLevelKind::Plain && node.Record->IsRecalculated(idx))
          node.Kind = node.Record->WhatIf() == nullptr ? TLevelKind::Done : TLevelKind::Blocked;
      }
    }
    FHeld->EndChecks();
  }

  TFormulaWorkbook* FXls;
  const std::vector<TRecalcSheet>& FSheets;
  IHeldFormulas* FHeld = nullptr;
  TRunThreads* FRun = nullptr;
  std::vector<uint8_t> FCalculated;
  static constexpr uint8_t kCalculated = 1, kStopped = 2;
  std::vector<TLevelNode> FNodes;
  std::vector<std::vector<TLevelColumn>> FColumns;
  std::vector<uint32_t> FFirstEdge;
  std::vector<uint32_t> FEdges;
  bool FKeepable = true;
};

}  // namespace

void TThreadedRecalc::SetThreads(int32_t count) { gThreads.store(std::clamp(count, 0, MaxThreads)); }

int32_t TThreadedRecalc::Threads() { return gThreads.load(); }

int32_t TThreadedRecalc::EffectiveThreads() {
  const int32_t set = gThreads.load();
  if (set > 0) return set;
  // A level is handed out in chunks, so a thread that waits for its core
  // takes fewer of them: more threads than the cores this process may run
  // on cost nothing when the cores are free (2, 4 and 8 threads on two cores
  // recalculate the bench books alike), and when other processes compete
  // for the cores, which the scheduler shares out by thread, a pool of one
  // thread a core gets less than its cores' worth. One core gains nothing
  // from a second thread.
  return platform::UsableCores() <= 1 ? 1 : DefaultMaxThreads;
}

void TThreadedRecalc::SetGrain(int32_t formulas) { gGrain.store(std::max(1, formulas)); }

int32_t TThreadedRecalc::Grain() { return gGrain.load(); }

void TThreadedRecalc::CheckCalculatedHere(const TFormulaRecord* record) {
  if (tOnLevel && record != tOwnRecord) throw TLeftForSerial{};
}

int64_t TThreadedRecalc::LastStops() { return tLastStops; }

namespace {

// How many formulas ahead of the one it calculates a worker asks for a
// record.
constexpr size_t kPrefetchAhead = 6;

// The fewest formulas a run makes its graph for when the grain is larger: a
// few formulas over whole columns can weigh a grain.
constexpr int32_t kFewestShared = 16;

// Whether the sheets hold at least `grain` formulas not yet calculated (or
// kFewestShared): with fewer, no level can be shared among threads, and the
// graph is not made.
bool EnoughToShare(const std::vector<TRecalcSheet>& sheets, int32_t grain) {
  grain = std::min(grain, kFewestShared);
  int64_t pending = 0;
  for (const TRecalcSheet& sheet : sheets) {
    if (sheet.Formulas == nullptr) continue;
    const uint16_t idx = sheet.Formulas->Get_CalcVer().Idx;
    for (const TFormulaRecord* r = sheet.Formulas->FirstFormula(); r != nullptr; r = r->Next)
      if (!r->IsRecalculated(idx) && ++pending >= grain) return true;
  }
  return false;
}

}  // namespace

// The levels of a run, made from the graph or kept in a plan.
struct TRecalcPlan::TLevels {
  // A formula of a level, with the tokens it was placed by and its
  // 0-based sheet.
  struct TFormula {
    TFormulaRecord* Record;
    const TParsedTokenList* Data;
    int32_t Sheet;
  };
  // False when there is no level: the sheets' passes calculate everything.
  bool Shared = false;
  // The formulas level after level; level l is Formulas from Starts[l] to
  // Starts[l + 1], and weighs Weights[l].
  std::vector<TFormula> Formulas;
  std::vector<size_t> Starts;
  std::vector<int64_t> Weights;
  // The sheets whose every formula a run without stops calculates.
  std::vector<bool> Covered;
  // False when a formula reads what-if values or owns a data table, whose
  // marks change from pass to pass: such levels are made again each run.
  bool Keepable = true;
};

TRecalcPlan::TRecalcPlan() = default;
TRecalcPlan::~TRecalcPlan() = default;

void TRecalcPlan::Forget() {
  FSheets.clear();
  FChanges.clear();
  FSetting = 0;
  FHeldKnown = FHeld = false;
  FHeldRecords.clear();
  FLevels.reset();
  FDone.clear();
}

void TRecalcPlan::Check(const std::vector<TRecalcSheet>& sheets, uint64_t setting) {
  FDone.clear();
  bool same = setting == FSetting && sheets.size() == FSheets.size();
  for (size_t i = 0; same && i < sheets.size(); ++i)
    same = sheets[i].Formulas == FSheets[i] &&
           (sheets[i].Formulas == nullptr || sheets[i].Formulas->Changes() == FChanges[i]);
  if (same) return;
  Forget();
  FSetting = setting;
  for (const TRecalcSheet& sheet : sheets) {
    FSheets.push_back(sheet.Formulas);
    FChanges.push_back(sheet.Formulas != nullptr ? sheet.Formulas->Changes() : 0);
  }
}

void TRecalcPlan::KeepHeld(bool held, std::vector<THeldRecord> records) {
  FHeldKnown = true;
  FHeld = held;
  FHeldRecords = std::move(records);
}

namespace {

// Tells the held check of every record of every sheet.
void CheckHeldEverywhere(const std::vector<TRecalcSheet>& sheets, IHeldFormulas& held) {
  for (int32_t s = 0; s < static_cast<int32_t>(sheets.size()); ++s) {
    if (const TFormulaCache* formulas = sheets[size_t(s)].Formulas)
      for (TFormulaRecord* r : formulas->Records()) held.Check(s, *r);
    held.EndSheet(s);
  }
  held.EndChecks();
}

// The levels of the plain formulas not yet current, from their graph; the
// held check, when given, is told of the records before. With the run's
// threads, the formulas that read no formula are calculated as the graph
// reads them: they stand first in the first level, `calculated` of them.
TRecalcPlan::TLevels MakeLevels(TFormulaWorkbook* xls, const std::vector<TRecalcSheet>& sheets, int32_t grain,
                                int32_t threads, IHeldFormulas* held, TRunThreads* run, size_t& calculated) {
  calculated = 0;
  TRecalcPlan::TLevels made;
  made.Keepable = false;
  if (!EnoughToShare(sheets, grain)) {
    if (held != nullptr) CheckHeldEverywhere(sheets, *held);
    return made;
  }
  TLevelGraph graph(xls, sheets);
  graph.CheckHeldFormulas(held);
  graph.CalculateFreeFormulas(run);
  const bool built = graph.Build(threads);
  made.Keepable = graph.Keepable();
  if (!built) return made;
  const TLevelGraph::TOrder levels = graph.Levels();
  made.Starts = levels.Starts;
  made.Formulas.reserve(levels.Nodes.size());
  for (size_t l = 0; l + 1 < levels.Starts.size(); ++l) {
    int64_t weight = 0;
    // The first level's formulas calculated as read, then the rest of it.
    for (const bool first : {true, false}) {
      if (first && l != 0) continue;
      for (size_t i = levels.Starts[l]; i < levels.Starts[l + 1]; ++i) {
        const uint32_t n = levels.Nodes[i];
        if (l == 0 && graph.Calculated(n) != first) continue;
        const TLevelNode& node = graph.Node(n);
        weight += node.Weight;
        made.Formulas.push_back(TRecalcPlan::TLevels::TFormula{node.Record, node.Data, node.Sheet});
        if (l == 0 && first) ++calculated;
      }
    }
    made.Weights.push_back(weight);
  }
  // Levels too light to share run on the calling thread, in their order: a
  // formula's precedents are calculated before it as in the serial passes,
  // without their walk of each formula's precedents.
  made.Shared = !made.Formulas.empty();
  if (made.Shared) made.Covered = graph.Covered(levels);
  return made;
}

}  // namespace

int64_t TThreadedRecalc::Run(TFormulaWorkbook* xls, const std::vector<TRecalcSheet>& sheets, int32_t threads,
                             int32_t grain, TRecalcPlan* plan, IHeldFormulas* held) {
  tLastStops = 0;
  TRecalcWork::TScope budget;
  TRecalcWork* const charged = TRecalcWork::Current();
  threads = std::max(1, threads);
  grain = std::max(1, grain);
  if (plan != nullptr) plan->FDone.assign(sheets.size(), false);
  TRecalcPlan::TLevels made;
  const TRecalcPlan::TLevels* planned = plan != nullptr ? plan->FLevels.get() : nullptr;
  const bool fresh = planned == nullptr;
  if (threads == 1) {
    if (held != nullptr) CheckHeldEverywhere(sheets, *held);
    return 0;
  }
  // The threads' shares: one criteria cache and one index of whole lookup
  // entries for all of them (every cell a level reads is final before the
  // level starts, so an index made by one thread holds for the others and
  // the later levels), caches of its own for each.
  TRunThreads run;
  run.Xls = xls;
  run.Sheets = &sheets;
  run.Format = TDedoDivFormatSettings::ThreadFormat();
  run.Charged = charged;
  const auto criteria = std::make_shared<TCriteriaCache>();
  const auto lookups = std::make_shared<TSharedLookupIndex>();
  for (int32_t i = 0; i < threads; ++i) {
    run.Slots.push_back(std::make_unique<TWorkerSlot>());
    run.Slots.back()->Pass = std::make_unique<TRecalcCachePass>(&run.Slots.back()->Caches);
    run.Slots.back()->Caches.Share(criteria, lookups);
  }
  // The first formulas of the first level that the graph calculated.
  size_t calculated = 0;
  if (!fresh) {
    if (held != nullptr) CheckHeldEverywhere(sheets, *held);
  } else {
    made = MakeLevels(xls, sheets, grain, threads, held, &run, calculated);
    planned = &made;
  }
  // Levels made here are kept in the plan for the next run.
  const auto keep = [&] {
    // Levels rest on which formulas are held: they are kept only with them.
    if (plan == nullptr || !fresh || !made.Keepable || !plan->HeldKnown()) return;
    plan->FLevels = std::make_unique<TRecalcPlan::TLevels>(std::move(made));
    planned = plan->FLevels.get();
  };
  const auto stopped = [&] {
    tLastStops = run.Stops.load();
    return tLastStops != 0;
  };
  if (!planned->Shared) {
    keep();
    stopped();
    return run.Done.load();
  }
  const std::vector<TRecalcPlan::TLevels::TFormula>& formulas = planned->Formulas;
  const std::vector<size_t>& starts = planned->Starts;
  const std::vector<int64_t>& weights = planned->Weights;
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureLock;

  // Calculates the formulas of `level` taken from `next` in chunks, on a
  // thread put on the level.
  const auto work = [&](std::span<const TRecalcPlan::TLevels::TFormula> level, std::atomic<size_t>& next,
                        size_t chunk, TWorkerSlot& slot, TCalcState& calcState) {
    try {
      for (;;) {
        const size_t start = next.fetch_add(chunk);
        if (start >= level.size() || failed.load(std::memory_order_relaxed)) break;
        const size_t end = std::min(level.size(), start + chunk);
        // Counted for the chunk and added once: a counter all the threads
        // write for every formula moves its cache line between them.
        int64_t done = 0, left = 0;
        for (size_t i = start; i < end; ++i) {
          // The records of a level and their tokens lie apart in memory:
          // the ones a few places ahead are asked for now, so that their
          // fetch overlaps the formulas before them. A list's tokens are
          // asked for once its array has come, and that once the list has.
          if (i + kPrefetchAhead < end) {
            __builtin_prefetch(level[i + kPrefetchAhead].Record);
            __builtin_prefetch(level[i + kPrefetchAhead].Data);
          }
          if (i + kPrefetchAhead / 2 < end) PrefetchTokenArray(*level[i + kPrefetchAhead / 2].Data);
          if (i + 1 < end) level[i + 1].Data->PrefetchTokens();
          const TRecalcPlan::TLevels::TFormula& formula = level[i];
          // Tokens given to the record since the levels were made: what it
          // reads is not known here, so it is left to the serial passes.
          if (formula.Record->GetData() != formula.Data) {
            ++left;
            continue;
          }
          ++(CalculateHere(run, *formula.Record, formula.Sheet, slot, calcState) ? done : left);
        }
        if (done != 0) run.Done.fetch_add(done, std::memory_order_relaxed);
        if (left != 0) run.Stops.fetch_add(left, std::memory_order_relaxed);
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(failureLock);
      if (!failure) failure = std::current_exception();
      failed.store(true);
    }
  };

  {
    // The calling thread stays on the levels throughout; a worker joins one
    // level and ends with it.
    const std::vector<std::unique_ptr<TWorkerSlot>>& slots = run.Slots;
    TOnLevel onLevel(*slots[0], run.Format, charged);
    TCalcState calcState;
    // The threads a level is shared among.
    const auto poolOf = [&](size_t l) {
      const size_t size = starts[l + 1] - starts[l];
      return weights[l] >= grain && threads > 1 && size > 1
                 ? static_cast<int32_t>(std::min<int64_t>({int64_t{threads}, weights[l] / grain + 1, int64_t(size)}))
                 : 1;
    };
    // Level l's formulas to calculate, up to the start of level last: the
    // ones the graph calculated are passed over.
    const auto formulasOf = [&](size_t l, size_t last) {
      const size_t first = starts[l] + (l == 0 ? calculated : 0);
      return std::span<const TRecalcPlan::TLevels::TFormula>(formulas.data() + first, starts[last] - first);
    };
    const size_t levelCount = weights.size();
    for (size_t l = 0; l < levelCount;) {
      const int32_t pool = poolOf(l);
      std::atomic<size_t> next{0};
      if (pool > 1) {
        const std::span<const TRecalcPlan::TLevels::TFormula> level = formulasOf(l, l + 1);
        // Chunks small enough to share the level out evenly, large enough
        // to keep the counter cold.
        const size_t chunk = std::clamp<size_t>(level.size() / (size_t(pool) * 8), 1, 256);
        std::vector<std::jthread> workers;
        if (!level.empty()) workers.reserve(size_t(pool - 1));
        for (int32_t w = 1; w < pool && !level.empty(); ++w) {
          try {
            workers.emplace_back([&, w] {
              TOnLevel workerOnLevel(*slots[size_t(w)], run.Format, charged);
              TCalcState workerState;
              work(level, next, chunk, *slots[size_t(w)], workerState);
            });
          } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones started share the level
          }
        }
        work(level, next, chunk, *slots[0], calcState);
        ++l;
      } else {
        // This level and the light ones after it, one after the other here.
        size_t last = l + 1;
        while (last < levelCount && poolOf(last) == 1) ++last;
        const std::span<const TRecalcPlan::TLevels::TFormula> formulasHere = formulasOf(l, last);
        work(formulasHere, next, std::max<size_t>(1, formulasHere.size()), *slots[0], calcState);
        l = last;
      }
      if (failed.load()) break;
    }
  }
  if (failure) std::rethrow_exception(failure);
  keep();
  // A run without stops calculated every formula of its levels.
  if (plan != nullptr && !stopped())
    for (size_t s = 0; s < sheets.size() && s < planned->Covered.size(); ++s) plan->FDone[s] = planned->Covered[s];
  return run.Done.load();
}

}  // namespace dedodiv
