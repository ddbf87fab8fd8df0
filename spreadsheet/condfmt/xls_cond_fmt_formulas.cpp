// The formulas a CF record of type 2 holds for the rule kinds it has no
// type of its own for (top and bottom N, unique and duplicate values, text,
// blanks, errors, time periods, averages). Each is built as a token list in
// reverse-Polish order: the evaluated cell is a relative reference, the
// format's first range an absolute area. Function, operator, space and
// volatile tokens are shared (function cache or single instances); the
// others belong to the list. A rule on unique or duplicate values counts
// the cell's value in each of the format's ranges.

#include <algorithm>
#include <vector>

#include "spreadsheet/condfmt/xls_cond_fmt_records.h"
#include "spreadsheet/core/formula_stacks.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/formula/function_token_cache.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/token_list_builder.h"
#include "spreadsheet/formula/xls_function.h"
#include "spreadsheet/sheetparts/range_list.h"

namespace dedodiv {

using K = TConditionalFormatKind;
using Rule = TConditionalFormatRuleDXF;

namespace {

enum Fn : int32_t {
  COUNT = 0, IF = 1, ISERROR = 3, AVERAGE = 5, MIN = 6, MAX = 7, INT = 25, LEN = 32, AND = 36, OR = 37, NOT = 38,
  MONTH = 68, YEAR = 69, WEEKDAY = 70, SEARCH = 82, LEFT = 115, RIGHT = 116, TRIM = 118, ISBLANK = 129,
  STDEVP = 193, ROUNDDOWN = 213, TODAY = 221, FLOOR = 285, LARGE = 325, SMALL = 326, COUNTIF = 346,
};

// Collects the tokens of one formula; frees them unless handed to a list.
class TFormulaBuilder {
 public:
  TFormulaBuilder(TFunctionCache& cache, const TExcelRange* range) : Cache(cache), Range(range) {}
  ~TFormulaBuilder() {
    for (TBaseParsedToken* t : Tokens) TBaseParsedToken::FreeToken(t);
  }
  TFormulaBuilder(const TFormulaBuilder&) = delete;
  TFormulaBuilder& operator=(const TFormulaBuilder&) = delete;

  TFormulaBuilder& Cell() { return Add(new TRefNToken(0x4C, 0, 0, false, false, TGridSize::Grid97)); }
  TFormulaBuilder& Area(int32_t id = 0x25) { return AreaOf(*Range, id); }
  TFormulaBuilder& AreaOf(const TExcelRange& range, int32_t id = 0x25) {
    return Add(new TAreaToken(id, range.R1, range.R2, int16_t(range.C1), int16_t(range.C2), true, true, true, true));
  }
  TFormulaBuilder& Func(int32_t id, int32_t index, uint8_t args) {
    return Add(TParsedTokenListBuilder::GetParsedFormula(id, TXlsFunction::GetData(index), args, Cache));
  }
  TFormulaBuilder& Op(TBaseParsedToken& token) { return Add(&token); }
  TFormulaBuilder& Int(int32_t v) { return Add(new TIntDataToken(v)); }
  TFormulaBuilder& Num(double v) { return Add(new TNumDataToken(v)); }
  TFormulaBuilder& Empty() { return Add(new TStrDataToken(UString(), UString(), false)); }
  TFormulaBuilder& Space() { return Add(Cache.FunctionTokens().GetAttrSpaceToken(FormulaAttr::bitFSpace, 1, false)); }
  TFormulaBuilder& Paren() { return Add(&TParenToken::Instance()); }
  TFormulaBuilder& Volatile() { return Add(&TAttrVolatileToken::Instance()); }
  TFormulaBuilder& OptIf(int32_t next) { return Add(new TAttrOptIfToken(next)); }
  TFormulaBuilder& Goto(int32_t next) { return Add(new TAttrGotoToken(next)); }
  TFormulaBuilder& Text(const TParsedTokenList& text) {
    for (int32_t i = 0; i < text.Count(); ++i) Add(text.GetToken(i)->Clone());
    return *this;
  }
  TFormulaBuilder& F1(int32_t index, uint8_t args = 1) { return Func(0x41, index, args); }
  TFormulaBuilder& F2(int32_t index, uint8_t args) { return Func(0x42, index, args); }

  std::unique_ptr<TParsedTokenList> Done() {
    std::vector<TBaseParsedToken*> tokens;
    tokens.swap(Tokens);
    return std::make_unique<TParsedTokenList>(std::move(tokens));
  }

 private:
  TFormulaBuilder& Add(TBaseParsedToken* token) {
    try {
      Tokens.push_back(token);
    } catch (...) {
      TBaseParsedToken::FreeToken(token);
      throw;
    }
    return *this;
  }
  TFunctionCache& Cache;
  const TExcelRange* Range;
  std::vector<TBaseParsedToken*> Tokens;
};

std::unique_ptr<TParsedTokenList> TopN(const Rule& rule, TFunctionCache& cache, const TExcelRange& range) {
  TFormulaBuilder b(cache, &range);
  const int32_t pick = rule.IsBottom ? SMALL : LARGE;
  TBaseParsedToken& op = rule.IsBottom ? static_cast<TBaseParsedToken&>(TGEToken::Instance()) : TLEToken::Instance();
  if (!rule.IsPercent) {
    b.Area().Paren().Space().Int(rule.Rank).Area().F2(COUNT, 1).F2(MIN, 2).F1(pick, 2).Cell().Op(op);
    return b.Done();
  }
  b.Area().F2(COUNT, 1).Int(rule.Rank).Op(TPercentToken::Instance()).Op(TMulToken::Instance()).F1(INT);
  b.Int(0).Op(TGTToken::Instance()).OptIf(18);
  b.Area().Area().F2(COUNT, 1).Int(rule.Rank).Op(TPercentToken::Instance()).Op(TMulToken::Instance()).F1(INT);
  b.F1(pick, 2).Goto(23).Space().Area().F2(rule.IsBottom ? MIN : MAX, 1).Goto(23).F2(IF, 3);
  b.Cell().Op(op);
  return b.Done();
}

// How often the cell's value stands in the format's ranges, summed over
// them, compared with 1.
std::unique_ptr<TParsedTokenList> UniqueOrDuplicates(TFunctionCache& cache,
                                                     const std::vector<const TExcelRange*>& ranges,
                                                     bool duplicates) {
  TFormulaBuilder b(cache, nullptr);
  for (size_t i = 0; i < ranges.size(); ++i) {
    b.AreaOf(*ranges[i]).Space().Cell().F1(COUNTIF, 2);
    if (i > 0) b.Op(TAddToken::Instance());
  }
  b.Int(1);
  b.Op(duplicates ? static_cast<TBaseParsedToken&>(TGTToken::Instance()) : TEQToken::Instance());
  b.Cell().F1(ISBLANK).F1(NOT).F2(AND, 2);
  return b.Done();
}

std::unique_ptr<TParsedTokenList> ContainsText(const Rule& rule, TFunctionCache& cache, bool contains) {
  if (!rule.Formula1) return nullptr;
  TFormulaBuilder b(cache, nullptr);
  b.Text(*rule.Formula1).Cell().F2(SEARCH, 2).F1(ISERROR);
  if (contains) b.F1(NOT);
  return b.Done();
}

std::unique_ptr<TParsedTokenList> BeginsOrEnds(const Rule& rule, TFunctionCache& cache, bool begins) {
  if (!rule.Formula1) return nullptr;
  TFormulaBuilder b(cache, nullptr);
  b.Cell().Text(*rule.Formula1).F1(LEN).F2(begins ? LEFT : RIGHT, 2).Text(*rule.Formula1).Op(TEQToken::Instance());
  return b.Done();
}

std::unique_ptr<TParsedTokenList> Blanks(TFunctionCache& cache, bool blanks) {
  TFormulaBuilder b(cache, nullptr);
  b.Cell().F1(TRIM).F1(LEN).Int(0);
  b.Op(blanks ? static_cast<TBaseParsedToken&>(TEQToken::Instance()) : TGTToken::Instance());
  return b.Done();
}

std::unique_ptr<TParsedTokenList> Errors(TFunctionCache& cache, bool errors) {
  TFormulaBuilder b(cache, nullptr);
  b.Cell().F1(ISERROR);
  if (!errors) b.F1(NOT);
  return b.Done();
}

std::unique_ptr<TParsedTokenList> Average(const Rule& rule, TFunctionCache& cache, const TExcelRange& range) {
  TFormulaBuilder b(cache, &range);
  if (rule.StdDev != 0) {
    b.Cell().Area().F2(AVERAGE, 1).Op(TSubToken::Instance()).Paren().Area().F2(STDEVP, 1);
    if (rule.IsBelowAverage)
      b.Num(-double(rule.StdDev));
    else
      b.Int(rule.StdDev);
    b.Paren().Op(TMulToken::Instance());
    b.Op(rule.IsBelowAverage ? static_cast<TBaseParsedToken&>(TLEToken::Instance()) : TGEToken::Instance());
    return b.Done();
  }
  TBaseParsedToken* op;
  if (rule.IsBelowAverage)
    op = rule.IncludeAverage ? static_cast<TBaseParsedToken*>(&TLEToken::Instance()) : &TLTToken::Instance();
  else
    op = rule.IncludeAverage ? static_cast<TBaseParsedToken*>(&TGEToken::Instance()) : &TGTToken::Instance();
  b.Cell().Area(0x65).Func(0x61, ISERROR, 1).OptIf(7).Space().Empty().Goto(21);
  b.Area(0x65).Func(0x61, ISBLANK, 1).OptIf(13).Space().Empty().Goto(18);
  b.Space().Area(0x65).Space().Goto(18).Func(0x22, IF, 3);
  b.Space().Goto(21).Func(0x22, IF, 3).F2(AVERAGE, 1).Op(*op);
  return b.Done();
}

std::unique_ptr<TParsedTokenList> TimePeriod(TTimePeriod period, TFunctionCache& cache) {
  TFormulaBuilder b(cache, nullptr);
  auto today = [&]() -> TFormulaBuilder& { return b.F1(TODAY, 0); };
  auto floorC = [&]() -> TFormulaBuilder& { return b.Cell().Int(1).F1(FLOOR, 2); };
  auto roundC = [&]() -> TFormulaBuilder& { return b.Cell().Int(0).F1(ROUNDDOWN, 2); };
  auto weekday = [&]() -> TFormulaBuilder& { return today().Func(0x22, WEEKDAY, 1); };
  TBaseParsedToken& eq = TEQToken::Instance();
  TBaseParsedToken& sub = TSubToken::Instance();
  TBaseParsedToken& add = TAddToken::Instance();
  b.Volatile();
  switch (period) {
    case TTimePeriod::Today: floorC(); today().Op(eq); break;
    case TTimePeriod::Yesterday: floorC(); today().Int(1).Op(sub).Op(eq); break;
    case TTimePeriod::Tomorrow: floorC(); today().Int(1).Op(add).Op(eq); break;
    case TTimePeriod::Last7Days:
      today(); floorC().Op(sub).Int(6).Op(TLEToken::Instance());
      floorC(); today().Op(TLEToken::Instance()).F2(AND, 2);
      break;
    case TTimePeriod::ThisMonth:
      b.Cell().F1(MONTH); today().F1(MONTH).Op(eq);
      b.Cell().F1(YEAR); today().F1(YEAR).Op(eq).F2(AND, 2);
      break;
    case TTimePeriod::LastMonth:
    case TTimePeriod::NextMonth: {
      const bool last = period == TTimePeriod::LastMonth;
      TBaseParsedToken& step = last ? sub : add;
      b.Cell().F1(MONTH); today().F1(MONTH).Int(1).Op(step).Op(eq);
      b.Cell().F1(YEAR); today().F1(YEAR).Op(eq).F2(AND, 2);
      b.Cell().F1(MONTH).Int(last ? 12 : 1).Op(eq);
      today().F1(MONTH).Int(last ? 1 : 12).Op(eq);
      b.Cell().F1(YEAR); today().F1(YEAR).Int(1).Op(step).Op(eq).F2(AND, 3).F2(OR, 2);
      break;
    }
    case TTimePeriod::ThisWeek:
      today(); roundC().Op(sub); weekday().Int(1).Op(sub).Op(TLEToken::Instance());
      roundC(); today().Op(sub).Int(7); weekday().Op(sub).Op(TLEToken::Instance()).F2(AND, 2);
      break;
    case TTimePeriod::LastWeek:
      today(); roundC().Op(sub); weekday().Paren().Op(TGEToken::Instance());
      today(); roundC().Op(sub); weekday().Int(7).Op(add).Paren().Op(TLTToken::Instance()).F2(AND, 2);
      break;
    case TTimePeriod::NextWeek:
      roundC(); today().Op(sub).Int(7); weekday().Op(sub).Paren().Op(TGTToken::Instance());
      roundC(); today().Op(sub).Int(15); weekday().Op(sub).Paren().Op(TLTToken::Instance()).F2(AND, 2);
      break;
    default: return nullptr;
  }
  return b.Done();
}

}  // namespace

namespace {

TStandardFormula StandardFormula(const Rule& rule, TFunctionCache& cache,
                                 const std::vector<const TExcelRange*>& ranges) {
  const TExcelRange& range = *ranges.front();
  TStandardFormula r;
  switch (rule.Kind) {
    case K::Expression: r.Tokens = rule.Formula1.get(); return r;
    case K::CellIs:
    case K::ColorScale:
    case K::DataBar:
    case K::IconSet: return r;
    case K::TopN: r.Owned = TopN(rule, cache, range); break;
    case K::UniqueValues: r.Owned = UniqueOrDuplicates(cache, ranges, false); break;
    case K::DuplicateValues: r.Owned = UniqueOrDuplicates(cache, ranges, true); break;
    case K::ContainsText: r.Owned = ContainsText(rule, cache, true); break;
    case K::NotContainsText: r.Owned = ContainsText(rule, cache, false); break;
    case K::BeginsWith: r.Owned = BeginsOrEnds(rule, cache, true); break;
    case K::EndsWith: r.Owned = BeginsOrEnds(rule, cache, false); break;
    case K::ContainsBlanks: r.Owned = Blanks(cache, true); break;
    case K::NotContainsBlanks: r.Owned = Blanks(cache, false); break;
    case K::ContainsErrors: r.Owned = Errors(cache, true); break;
    case K::NotContainsErrors: r.Owned = Errors(cache, false); break;
    case K::TimePeriod: r.Owned = TimePeriod(rule.TimePeriod, cache); break;
    case K::AboveAverage: r.Owned = Average(rule, cache, range); break;
  }
  r.Tokens = r.Owned.get();
  return r;
}

}  // namespace

TStandardFormula TCFRecord::GetStandardFormula(const Rule& rule, TFunctionCache& cache, const TExcelRange& range) {
  return StandardFormula(rule, cache, {&range});
}

TStandardFormula TCFRecord::GetStandardFormula(const Rule& rule, TFunctionCache& cache, const TRangeValuesList& ranges) {
  // A count takes 22 bytes a range: the first 256 ranges keep the record
  // within its size whatever its format holds.
  constexpr int32_t MaxCountedRanges = 256;
  std::vector<const TExcelRange*> counted;
  for (int32_t i = 0; i < std::min(ranges.Count(), MaxCountedRanges); ++i) counted.push_back(&ranges.Item(i));
  if (counted.empty()) return {};
  return StandardFormula(rule, cache, counted);
}

}  // namespace dedodiv
