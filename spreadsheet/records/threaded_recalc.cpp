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
#include <span>
#include <string>
#include <system_error>
#include <thread>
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

// What the tokens of every formula ask, worked out once per run: whether a
// function is plain, and the sheets of an external-sheet entry.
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

  // The sheets (0-based) a 3-D token points at in this workbook; false for
  // another workbook or a sheet that is not there.
  bool SheetsOf(TFormulaWorkbook* xls, const TBaseParsedToken& token, int32_t ownSheet, int32_t sheetCount,
                int32_t& first, int32_t& last) {
    const int32_t externSheet = token.ExternSheet();
    if (externSheet < 0) {
      first = last = ownSheet;
      return true;
    }
    auto known = FEntries.find(externSheet);
    if (known == FEntries.end()) {
      TEntry entry;
      entry.Local = SheetsOfEntry(xls, externSheet, sheetCount, entry.First, entry.Last);
      known = FEntries.emplace(externSheet, entry).first;
    }
    first = known->second.First;
    last = known->second.Last;
    return known->second.Local;
  }

 private:
  struct TEntry {
    bool Local = false;
    int32_t First = -1, Last = -1;
  };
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
};

// The references of a plain formula on the (0-based) sheet, or false when it
// is not plain. moving says the formula calls a function that reads cells
// of a reference it computes (OFFSET): it may read any cell of the sheets
// its references name. A volatile mark is taken only for such a call (the
// other volatile functions are not plain).
bool PlainReferences(TFormulaWorkbook* xls, const TFormulaRecord& record, int32_t sheet, int32_t sheetCount,
                     TTokenFacts& facts, std::vector<TLevelArea>& areas, bool& moving) {
  areas.clear();
  moving = false;
  bool marked = false;  // volatile
  int32_t addins = 0, calls = 0;  // names of add-in functions, and calls of them
  const TParsedTokenList* data = record.GetData();
  if (data == nullptr || data->Count() == 0 || data->Count() > TThreadedRecalc::MaxTokens) return false;
  if (record.Get_IsArrayFormula() || record.ArrayRecord() != nullptr || record.TableRecord() != nullptr ||
      record.IsDynamicArray() || record.WhatIf() != nullptr)
    return false;
  for (int32_t i = 0; i < data->Count(); ++i) {
    const TBaseParsedToken* token = data->GetToken(i);
    const int32_t id = CalcBaseToken(token->GetId());
    // Tokens that stand in for another kind (a structured reference shows
    // as an error literal) say what they are through their base identifier.
    if (token->Get_GetBaseId() != id || token->Get_GetIdEx() != token->GetId()) return false;
    switch (id) {
      case Ptg::Add: case Ptg::Sub: case Ptg::Mul: case Ptg::Div: case Ptg::Power: case Ptg::Concat:
      case Ptg::LT: case Ptg::LE: case Ptg::EQ: case Ptg::GE: case Ptg::GT: case Ptg::NE: case Ptg::Isect:
      case Ptg::Union: case Ptg::Uplus: case Ptg::Uminus: case Ptg::Percent: case Ptg::Paren:
      case Ptg::MissArg: case Ptg::Str: case Ptg::Err: case Ptg::Bool: case Ptg::Int: case Ptg::Num:
      case Ptg::Array: case Ptg::RefErr: case Ptg::AreaErr: case Ptg::Ref3dErr: case Ptg::Area3dErr:
        continue;
      case Ptg::Attr: {
        if (token == &TAttrVolatileToken::Instance()) {
          marked = true;
          continue;
        }
        if (const auto* space = dynamic_cast<const TAttrSpaceToken*>(token); space != nullptr && space->Volatile)
          marked = true;
        if (token == &TAttrSumToken::Instance() && !TAttrSumToken::Calculable()) return false;
        continue;
      }
      case Ptg::Func:
      case Ptg::FuncVar: {
        if (token->IsUnsupportedFunction()) return false;
        const auto* function = dynamic_cast<const TBaseFunctionToken*>(token);
        const TCellFunctionData* functionData = function != nullptr ? function->GetFunctionData() : nullptr;
        if (functionData == nullptr) return false;
        // A call of a user-defined function takes an add-in name as its
        // first operand.
        if (functionData->Get_Index() == TXlsFunction::UserDefinedIndex) {
          if (++calls > addins) return false;
          continue;
        }
        switch (facts.Kind(*functionData)) {
          case TTokenFacts::TFunctionKind::Plain: break;
          case TTokenFacts::TFunctionKind::MovingReference: moving = true; break;
          case TTokenFacts::TFunctionKind::Other: return false;
        }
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
  return calls == addins && (moving || !marked);
}

// The formulas of one column of a sheet, by row.
struct TLevelColumn {
  int32_t Col = 0;
  std::vector<int32_t> Rows;
  std::vector<uint32_t> Nodes;
};

struct TLevelNode {
  TFormulaRecord* Record;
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
// How many records ahead of the one it reads the graph asks for a record
// collected in a vector.
constexpr size_t kListedAhead = 8;

class TLevelGraph {
 public:
  // `listed`, when not null, holds the records of the sheets' lists as a
  // walk of this recalculation collected them (TRecalcPlan::KeepRecords).
  TLevelGraph(TFormulaWorkbook* xls, const std::vector<TRecalcSheet>& sheets,
              const std::vector<TRecalcPlan::TListedRecords>* listed)
      : FXls(xls), FSheets(sheets), FListed(listed) {}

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
      std::vector<TLevelEntry> entries;
      entries.reserve(formulas->Count());
      const auto add = [&](TFormulaRecord* r) {
        TLevelKind kind = TLevelKind::Plain;
        if (r->IsRecalculated(idx)) kind = r->WhatIf() == nullptr ? TLevelKind::Done : TLevelKind::Blocked;
        if (r->WhatIf() != nullptr || r->TableRecord() != nullptr) FKeepable = false;
        entries.push_back(TLevelEntry{r->Col(), r->Row(), static_cast<uint32_t>(FNodes.size())});
        FNodes.push_back(TLevelNode{r, s, kind});
      };
      // The records collected by this recalculation's first walk are read
      // from their vector, their loads not waiting on one another as the
      // list's links make them; otherwise the list is followed.
      const TRecalcPlan::TListedRecords* listed =
          FListed != nullptr && size_t(s) < FListed->size() ? &(*FListed)[size_t(s)] : nullptr;
      if (listed != nullptr && listed->Formulas == formulas && listed->Changes == formulas->Changes() &&
          listed->Records.size() == formulas->Count()) {
        const std::vector<TFormulaRecord*>& records = listed->Records;
        for (size_t i = 0; i < records.size(); ++i) {
          if (i + kListedAhead < records.size()) __builtin_prefetch(records[i + kListedAhead]);
          add(records[i]);
        }
      } else {
        for (TFormulaRecord* r = formulas->FirstFormula(); r != nullptr; r = r->Next) add(r);
      }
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
    }
    const size_t budget = std::max(kMinEdgeBudget, FNodes.size() * kMaxEdgesPerNode);
    const TNodeReferences references = ReadReferences(threads);
    // Precedents of each plain formula; one that reads a blocked formula is blocked.
    FFirstEdge.assign(FNodes.size() + 1, 0);
    for (uint32_t n = 0; n < FNodes.size(); ++n) {
      FFirstEdge[n] = static_cast<uint32_t>(FEdges.size());
      TLevelNode& node = FNodes[n];
      if (node.Kind != TLevelKind::Plain) continue;
      if (!references.Plain[n]) {
        node.Kind = TLevelKind::Blocked;
        continue;
      }
      const std::span<const TLevelArea> areas = references.Of(n);
      node.Weight = WeightOf(areas);
      const bool moving = references.Plain[n] == 2;
      const size_t first = FEdges.size();
      size_t met = 0;  // formulas of the sheets a moving reference may read
      bool blocked = false;
      for (size_t i = 0; i < areas.size(); ++i) {
        TLevelArea a = areas[i];
        if (moving) {
          // Whole sheets, each once.
          const auto same = [&a](const TLevelArea& b) { return b.Sheet1 == a.Sheet1 && b.Sheet2 == a.Sheet2; };
          if (std::any_of(areas.begin(), areas.begin() + std::ptrdiff_t(i), same)) continue;
          a.Row1 = a.Col1 = 0;
          a.Row2 = a.Col2 = std::numeric_limits<int32_t>::max();
        }
        for (int32_t s = a.Sheet1; s <= a.Sheet2 && !blocked; ++s) {
          const std::vector<TLevelColumn>& columns = FColumns[size_t(s)];
          auto column = std::lower_bound(columns.begin(), columns.end(), a.Col1,
                                         [](const TLevelColumn& c, int32_t value) { return c.Col < value; });
          for (; column != columns.end() && column->Col <= a.Col2 && !blocked; ++column) {
            auto row = std::lower_bound(column->Rows.begin(), column->Rows.end(), a.Row1);
            for (; row != column->Rows.end() && *row <= a.Row2; ++row) {
              // A moving reference over sheets of many formulas is left
              // serial: the walk of them all for each such formula, and
              // its edges, would cost more than the graph saves.
              if (moving && ++met > kMaxEdgesPerNode) {
                blocked = true;
                break;
              }
              const uint32_t p = column->Nodes[size_t(row - column->Rows.begin())];
              const TLevelKind kind = FNodes[p].Kind;
              if (kind == TLevelKind::Done) continue;
              if (kind == TLevelKind::Blocked || p == n) {
                blocked = true;  // reads a serial formula, or itself
                break;
              }
              FEdges.push_back(p);
            }
          }
        }
        if (blocked) break;
      }
      if (blocked) {
        FEdges.resize(first);
        node.Kind = TLevelKind::Blocked;
      }
      if (FEdges.size() > budget) return false;
    }
    FFirstEdge[FNodes.size()] = static_cast<uint32_t>(FEdges.size());
    return true;
  }

  // The plain formulas by level, each formula after everything it reads;
  // formulas on a cycle, or reading a blocked one, are in no level.
  std::vector<std::vector<uint32_t>> Levels() const {
    const size_t n = FNodes.size();
    // Successors from the precedents (compressed rows).
    std::vector<uint32_t> count(n + 1, 0);
    for (uint32_t e = 0; e < FEdges.size(); ++e) ++count[FEdges[e] + 1];
    for (size_t i = 0; i < n; ++i) count[i + 1] += count[i];
    std::vector<uint32_t> succ(FEdges.size());
    std::vector<uint32_t> fill(count.begin(), count.end() - 1);
    std::vector<uint32_t> pending(n, 0);
    for (uint32_t m = 0; m < n; ++m)
      for (uint32_t e = FFirstEdge[m]; e < FFirstEdge[m + 1]; ++e) {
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
    std::vector<std::vector<uint32_t>> levels;
    for (size_t head = 0; head < queue.size(); ++head) {
      const uint32_t m = queue[head];
      if (!blocked[m]) {
        if (levels.size() <= size_t(level[m])) levels.resize(size_t(level[m]) + 1);
        levels[size_t(level[m])].push_back(m);
      }
      for (uint32_t e = count[m]; e < count[m + 1]; ++e) {
        const uint32_t s = succ[e];
        level[s] = std::max(level[s], level[m] + 1);
        if (blocked[m]) blocked[s] = true;
        if (--pending[s] == 0) queue.push_back(s);
      }
    }
    return levels;
  }

  const TLevelNode& Node(uint32_t n) const { return FNodes[n]; }

  // False when a formula reads what-if values or owns a data table: their
  // marks change from pass to pass, so these levels hold for this run only.
  bool Keepable() const { return FKeepable; }

  // The sheets whose every formula is current before the levels run or in
  // one of these levels.
  std::vector<bool> Covered(const std::vector<std::vector<uint32_t>>& levels) const {
    std::vector<bool> leveled(FNodes.size(), false);
    for (const std::vector<uint32_t>& level : levels)
      for (const uint32_t n : level) leveled[n] = true;
    std::vector<bool> covered(FSheets.size(), true);
    for (uint32_t n = 0; n < FNodes.size(); ++n)
      if (!leveled[n] && FNodes[n].Kind != TLevelKind::Done) covered[size_t(FNodes[n].Sheet)] = false;
    return covered;
  }

 private:
  // The references of the plain formulas by node (Plain false for a
  // formula that is not plain); each chunk of nodes keeps its areas in a
  // vector of its own.
  struct TNodeReferences {
    static constexpr size_t Chunk = 1024;
    // 0 not plain, 1 plain, 2 plain but reading any cell of the sheets its
    // references name (a moving reference).
    std::vector<uint8_t> Plain;
    std::vector<uint32_t> First, Count;
    std::vector<std::vector<TLevelArea>> Areas;
    std::span<const TLevelArea> Of(size_t node) const {
      return std::span<const TLevelArea>(Areas[node / Chunk]).subspan(First[node], Count[node]);
    }
  };

  // Reads the tokens of the plain formulas, a chunk at a time, on up to
  // `threads` threads, each with facts of its own: the walk of every
  // formula's tokens would otherwise hold the first recalculation on one
  // core, and on cores shared with other work on a small share of one. The
  // references read are the same on any count.
  TNodeReferences ReadReferences(int32_t threads) const {
    TNodeReferences refs;
    const size_t n = FNodes.size();
    const size_t chunks = (n + TNodeReferences::Chunk - 1) / TNodeReferences::Chunk;
    refs.Plain.assign(n, 0);
    refs.First.assign(n, 0);
    refs.Count.assign(n, 0);
    refs.Areas.resize(chunks);
    const auto sheetCount = static_cast<int32_t>(FSheets.size());
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    std::mutex names;
    const auto read = [&] {
      try {
        TTokenFacts facts(names);
        std::vector<TLevelArea> areas;
        for (size_t c = next.fetch_add(1); c < chunks && !failed.load(std::memory_order_relaxed);
             c = next.fetch_add(1)) {
          std::vector<TLevelArea>& kept = refs.Areas[c];
          const size_t end = std::min(n, (c + 1) * TNodeReferences::Chunk);
          for (size_t i = c * TNodeReferences::Chunk; i < end; ++i) {
            const TLevelNode& node = FNodes[i];
            bool moving = false;
            if (node.Kind != TLevelKind::Plain ||
                !PlainReferences(FXls, *node.Record, node.Sheet, sheetCount, facts, areas, moving))
              continue;
            refs.Plain[i] = moving ? 2 : 1;
            refs.First[i] = static_cast<uint32_t>(kept.size());
            refs.Count[i] = static_cast<uint32_t>(areas.size());
            kept.insert(kept.end(), areas.begin(), areas.end());
          }
        }
      } catch (...) {
        std::lock_guard<std::mutex> lock(failureLock);
        if (!failure) failure = std::current_exception();
        failed.store(true);
      }
    };
    const size_t pool = std::min<size_t>(size_t(std::max(1, threads)), chunks / kChunksPerReader);
    {
      std::vector<std::jthread> readers;
      for (size_t w = 1; w < pool; ++w) {
        try {
          readers.emplace_back(read);
        } catch (const std::system_error&) {
          break;  // no more threads to be had: the ones started share the walk
        }
      }
      read();
    }
    if (failure) std::rethrow_exception(failure);
    return refs;
  }

  TFormulaWorkbook* FXls;
  const std::vector<TRecalcSheet>& FSheets;
  const std::vector<TRecalcPlan::TListedRecords>* FListed;
  std::vector<TLevelNode> FNodes;
  std::vector<std::vector<TLevelColumn>> FColumns;
  std::vector<uint32_t> FFirstEdge;
  std::vector<uint32_t> FEdges;
  bool FKeepable = true;
};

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
constexpr size_t kPrefetchAhead = 4;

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
  // False when no level is worth sharing among threads: the sheets' passes
  // calculate everything.
  bool Shared = false;
  std::vector<std::vector<TFormula>> Levels;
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
  FRecords.clear();
  FLevels.reset();
  FDone.clear();
}

void TRecalcPlan::Check(const std::vector<TRecalcSheet>& sheets, uint64_t setting) {
  FDone.clear();
  FRecords.clear();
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

// The levels of the plain formulas not yet current, from their graph.
TRecalcPlan::TLevels MakeLevels(TFormulaWorkbook* xls, const std::vector<TRecalcSheet>& sheets, int32_t grain,
                                int32_t threads, const std::vector<TRecalcPlan::TListedRecords>* listed) {
  TRecalcPlan::TLevels made;
  made.Keepable = false;
  if (!EnoughToShare(sheets, grain)) return made;
  TLevelGraph graph(xls, sheets, listed);
  const bool built = graph.Build(threads);
  made.Keepable = graph.Keepable();
  if (!built) return made;
  const std::vector<std::vector<uint32_t>> levels = graph.Levels();
  for (const std::vector<uint32_t>& level : levels) {
    int64_t weight = 0;
    made.Levels.emplace_back();
    made.Levels.back().reserve(level.size());
    for (const uint32_t n : level) {
      const TLevelNode& node = graph.Node(n);
      weight += node.Weight;
      made.Levels.back().push_back(TRecalcPlan::TLevels::TFormula{node.Record, node.Record->GetData(), node.Sheet});
    }
    made.Weights.push_back(weight);
  }
  // Levels too light to share would only be calculated here in another
  // order than the serial passes take; they are left to those.
  made.Shared = std::any_of(made.Weights.begin(), made.Weights.end(), [&](int64_t weight) { return weight >= grain; });
  if (made.Shared) {
    made.Covered = graph.Covered(levels);
  } else {
    made.Levels.clear();
    made.Weights.clear();
  }
  return made;
}

}  // namespace

int64_t TThreadedRecalc::Run(TFormulaWorkbook* xls, const std::vector<TRecalcSheet>& sheets, int32_t threads,
                             int32_t grain, TRecalcPlan* plan) {
  tLastStops = 0;
  TRecalcWork::TScope budget;
  TRecalcWork* const charged = TRecalcWork::Current();
  threads = std::max(1, threads);
  grain = std::max(1, grain);
  if (plan != nullptr) plan->FDone.assign(sheets.size(), false);
  if (threads == 1) return 0;
  TRecalcPlan::TLevels made;
  const TRecalcPlan::TLevels* planned = plan != nullptr ? plan->FLevels.get() : nullptr;
  const bool fresh = planned == nullptr;
  if (fresh) {
    made = MakeLevels(xls, sheets, grain, threads, plan != nullptr ? &plan->FRecords : nullptr);
    planned = &made;
  }
  // Levels made here are kept in the plan for the next run.
  const auto keep = [&] {
    // Levels rest on which formulas are held: they are kept only with them.
    if (plan == nullptr || !fresh || !made.Keepable || !plan->HeldKnown()) return;
    plan->FLevels = std::make_unique<TRecalcPlan::TLevels>(std::move(made));
    planned = plan->FLevels.get();
  };
  if (!planned->Shared) {
    keep();
    return 0;
  }
  const std::vector<std::vector<TRecalcPlan::TLevels::TFormula>>& levels = planned->Levels;
  const std::vector<int64_t>& weights = planned->Weights;

  // One criteria cache and one index of whole lookup entries for all the
  // threads: every cell a level reads is final before the level starts, so
  // an index made by one thread holds for the others and the later levels.
  const auto criteria = std::make_shared<TCriteriaCache>();
  const auto lookups = std::make_shared<TSharedLookupIndex>();
  std::vector<std::unique_ptr<TWorkerSlot>> slots;
  for (int32_t i = 0; i < threads; ++i) {
    slots.push_back(std::make_unique<TWorkerSlot>());
    slots.back()->Pass = std::make_unique<TRecalcCachePass>(&slots.back()->Caches);
    slots.back()->Caches.Share(criteria, lookups);
  }
  const std::shared_ptr<const TDedoDivFormatSettings> format = TDedoDivFormatSettings::ThreadFormat();
  std::atomic<int64_t> done{0};
  std::atomic<int64_t> stops{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureLock;

  // Calculates the formulas of `level` taken from `next` in chunks, on a
  // thread put on the level.
  const auto work = [&](const std::vector<TRecalcPlan::TLevels::TFormula>& level, std::atomic<size_t>& next,
                        size_t chunk, TWorkerSlot& slot, TCalcState& calcState) {
    try {
      for (;;) {
        const size_t start = next.fetch_add(chunk);
        if (start >= level.size() || failed.load(std::memory_order_relaxed)) break;
        const size_t end = std::min(level.size(), start + chunk);
        // Counted for the chunk and added once: a counter all the threads
        // write for every formula moves its cache line between them.
        int64_t calculated = 0, left = 0;
        for (size_t i = start; i < end; ++i) {
          // The records of a level lie apart in memory: the one a few
          // places ahead is asked for now, so that its fetch overlaps the
          // formulas before it.
          if (i + kPrefetchAhead < end) __builtin_prefetch(level[i + kPrefetchAhead].Record);
          const TRecalcPlan::TLevels::TFormula& formula = level[i];
          // Tokens given to the record since the levels were made: what it
          // reads is not known here, so it is left to the serial passes.
          if (formula.Record->GetData() != formula.Data) {
            ++left;
            continue;
          }
          const TRecalcSheet& sheet = sheets[size_t(formula.Sheet)];
          calcState.Clear();
          tOwnRecord = formula.Record;
          try {
            formula.Record->Recalc(sheet.Cells, xls, formula.Sheet + 1, calcState, TCalcStack::Create(),
                                   sheet.Formulas->Get_CalcVer().Idx);
            ++calculated;
          } catch (const TLeftForSerial&) {
            // What the thread's own caches read up to the stop may be half
            // made; a shared index is only kept once whole.
            slot.Caches.Reset();
            ++left;
          }
        }
        if (calculated != 0) done.fetch_add(calculated, std::memory_order_relaxed);
        if (left != 0) stops.fetch_add(left, std::memory_order_relaxed);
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
    TOnLevel onLevel(*slots[0], format, charged);
    TCalcState calcState;
    for (size_t l = 0; l < levels.size(); ++l) {
      const std::vector<TRecalcPlan::TLevels::TFormula>& level = levels[l];
      std::atomic<size_t> next{0};
      const size_t size = level.size();
      const int64_t weight = weights[l];
      const int32_t pool =
          weight >= grain && threads > 1 && size > 1
              ? static_cast<int32_t>(std::min<int64_t>({int64_t{threads}, weight / grain + 1, int64_t(size)}))
              : 1;
      if (pool > 1) {
        // Chunks small enough to share the level out evenly, large enough
        // to keep the counter cold.
        const size_t chunk = std::clamp<size_t>(size / (size_t(pool) * 8), 1, 256);
        std::vector<std::jthread> workers;
        workers.reserve(size_t(pool - 1));
        for (int32_t w = 1; w < pool; ++w) {
          try {
            workers.emplace_back([&, w] {
              TOnLevel workerOnLevel(*slots[size_t(w)], format, charged);
              TCalcState workerState;
              work(level, next, chunk, *slots[size_t(w)], workerState);
            });
          } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones started share the level
          }
        }
        work(level, next, chunk, *slots[0], calcState);
      } else {
        work(level, next, size, *slots[0], calcState);
      }
      if (failed.load()) break;
    }
  }
  tLastStops = stops.load();
  if (failure) std::rethrow_exception(failure);
  keep();
  // A run without stops calculated every formula of its levels.
  if (plan != nullptr && tLastStops == 0)
    for (size_t s = 0; s < sheets.size() && s < planned->Covered.size(); ++s) plan->FDone[s] = planned->Covered[s];
  return done.load();
}

}  // namespace dedodiv
