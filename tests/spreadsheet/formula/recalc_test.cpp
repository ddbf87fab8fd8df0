// Recalculating a sheet's formula records: the formula list and its pass
// numbers, long chains without deep native recursion, circular references
// with and without iteration, failures as results, array elements, and the
// pass caches opened for the pass.

#include "spreadsheet/records/formula_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/formula_errors.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/values/cell_value.h"
#include "tests/spreadsheet/formula/test_tokens.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TRaisingToken;

// One sheet of formula records over the recalculation: a referenced formula
// cell is recalculated in the pass of the sheet's formula list.
class TRecalcBook : public TDrawingWorkbook {
 public:
  ~TRecalcBook() override {
    for (auto& [key, record] : Records) Cache.Remove(record.get());
  }

  TFormulaRecord& Formula(int32_t row, int32_t col, std::vector<TBaseParsedToken*> tokens) {
    auto record = std::make_unique<TFormulaRecord>(row, col, TXlsCellRange::Null(),
                                                   std::make_unique<TParsedTokenList>(std::move(tokens)), nullptr,
                                                   TSingleFormulaValue(), 0, false, 0, false);
    TFormulaRecord& r = *record;
    Records[{row, col}] = std::move(record);
    Cache.Add(&r);
    return r;
  }
  TSingleFormulaValue Result(int32_t row, int32_t col) const { return Records.at({row, col})->FormulaValue(); }
  void RecalcAll() {
    Cache.CleanFlags();
    Cache.Recalc(nullptr, this, 1);
  }
  int32_t Reports(TUnsupportedFormulaErrorType kind) const {
    int32_t n = 0;
    for (auto k : Unsupported) n += k == kind ? 1 : 0;
    return n;
  }

  TUIColor GetColorPalette(int32_t) const override { return TUIColor::Empty(); }
  int32_t NearestColorIndex(TUIColor) const override { return 1; }
  int32_t GetColorPaletteVersion() const override { return 0; }
  TDrawingColor GetColorTheme(TThemeColor) const override { return TDrawingColor(); }
  int32_t Get_SheetCount() const override { return 1; }
  UString GetSheetName(int32_t) const override { return u"Sheet1"; }
  void AddUnsupported(TUnsupportedFormulaErrorType kind, const UString&) override { Unsupported.push_back(kind); }
  TCellValue GetCellValueAndRecalc(int32_t, int32_t row, int32_t col, int32_t, TCalcState& calcState,
                                   TCalcStack calcStack) override {
    auto it = Records.find({row - 1, col - 1});
    if (it == Records.end()) return TCellValue();
    it->second->Recalc(nullptr, this, 1, calcState, calcStack, Cache.Get_CalcVer().Idx);
    return TCellValue(it->second->FormulaValue());
  }
  TRecalcCaches* Get_RecalcCaches() override { return &Caches; }
  bool Get_OptionsRecalcCircularReferences() const override { return Iterate; }
  int32_t Get_OptionsRecalcMaxIterations() const override { return MaxIterations; }
  double Get_OptionsRecalcMaxChange() const override { return 0.001; }

  TFormulaCache Cache;
  TRecalcCaches Caches;
  std::map<std::pair<int32_t, int32_t>, std::unique_ptr<TFormulaRecord>> Records;
  std::vector<TUnsupportedFormulaErrorType> Unsupported;
  bool Iterate = false;
  int32_t MaxIterations = 100;
};

TBaseParsedToken* Ref(int32_t row, int32_t col) { return new TRefToken(Ptg::Ref, row, static_cast<int16_t>(col), false, false); }
TBaseParsedToken* Num(double d) { return new TNumDataToken(d); }

TEST(RecalcTest, ALongChainListedBackwardsIsCalculatedWithoutDeepRecursion) {
  constexpr int32_t N = 100000;
  TRecalcBook book;
  // A(N) = A(N-1) + 1, ..., A2 = A1 + 1, A1 = 1: the list starts at the end
  // of the chain, so each formula needs all the ones after it in the list.
  for (int32_t row = N - 1; row >= 1; --row) book.Formula(row, 0, {Ref(row - 1, 0), Num(1), &TAddToken::Instance()});
  book.Formula(0, 0, {Num(1)});
  book.RecalcAll();
  EXPECT_EQ(book.Result(N - 1, 0).AsNumber(), N);
  EXPECT_EQ(book.Result(N / 2, 0).AsNumber(), N / 2 + 1);
  EXPECT_EQ(book.Reports(TUnsupportedFormulaErrorType::FormulaTooComplex), 0);
}

TEST(RecalcTest, ChainsThroughAreasAreCalculatedFirstToo) {
  constexpr int32_t N = 20000;
  TRecalcBook book;
  // Each formula of column B adds the area of the one before: B(r) = B(r-1):B(r-1) + 1.
  for (int32_t row = N - 1; row >= 1; --row)
    book.Formula(row, 1, {new TAreaToken(Ptg::Area, row - 1, row - 1, 1, 1, false, false, false, false), Num(1),
                          &TAddToken::Instance()});
  book.Formula(0, 1, {Num(0)});
  book.RecalcAll();
  EXPECT_EQ(book.Result(N - 1, 1).AsNumber(), N - 1);
  EXPECT_EQ(book.Reports(TUnsupportedFormulaErrorType::FormulaTooComplex), 0);
}

TEST(RecalcTest, AreaChainsZigzagAcrossColumnsInEveryPass) {
  constexpr int32_t N = 5000;
  TRecalcBook book;
  // A(r) = B(r-1):B(r-1) + 1 and B(r) = A(r-1):A(r-1) + 10, listed from the
  // bottom.
  auto area = [](int32_t row, int32_t col) {
    return new TAreaToken(Ptg::Area, row, row, static_cast<int16_t>(col), static_cast<int16_t>(col), false, false,
                          false, false);
  };
  for (int32_t row = N - 1; row >= 1; --row) {
    book.Formula(row, 0, {area(row - 1, 1), Num(1), &TAddToken::Instance()});
    book.Formula(row, 1, {area(row - 1, 0), Num(10), &TAddToken::Instance()});
  }
  book.Formula(0, 0, {Num(0)});
  book.Formula(0, 1, {Num(0)});
  // Each step adds 1 or 10 in turn: row r holds 11 * (r / 2) plus the last step.
  const auto expectA = [](int32_t r) { return 11.0 * (r / 2) + (r % 2 == 1 ? 1 : 0); };
  const auto expectB = [](int32_t r) { return 11.0 * (r / 2) + (r % 2 == 1 ? 10 : 0); };
  for (int pass = 0; pass < 2; ++pass) {
    book.RecalcAll();
    for (int32_t row : {1, 2, 3, N / 2 + 1, N - 1}) {
      EXPECT_EQ(book.Result(row, 0).AsNumber(), expectA(row)) << "pass " << pass << " row " << row;
      EXPECT_EQ(book.Result(row, 1).AsNumber(), expectB(row)) << "pass " << pass << " row " << row;
    }
  }
  EXPECT_EQ(book.Reports(TUnsupportedFormulaErrorType::FormulaTooComplex), 0);
}

TEST(RecalcTest, ACircleWithoutIterationGivesRefErrorsAndOneReport) {
  TRecalcBook book;
  book.Formula(0, 0, {Ref(0, 1), Num(1), &TAddToken::Instance()});  // A1 = B1 + 1
  book.Formula(0, 1, {Ref(0, 0), Num(1), &TAddToken::Instance()});  // B1 = A1 + 1
  book.Formula(1, 0, {Ref(0, 0), Num(1), &TAddToken::Instance()});  // A2 = A1 + 1, outside the circle
  book.RecalcAll();
  EXPECT_EQ(book.Result(0, 0).AsError(), TZozFormulaErrorValue::ErrRef);
  EXPECT_EQ(book.Result(0, 1).AsError(), TZozFormulaErrorValue::ErrRef);
  EXPECT_EQ(book.Result(1, 0).AsError(), TZozFormulaErrorValue::ErrRef);
  EXPECT_EQ(book.Reports(TUnsupportedFormulaErrorType::CircularReference), 1);
  // A second pass calculates again and reports again.
  book.RecalcAll();
  EXPECT_EQ(book.Reports(TUnsupportedFormulaErrorType::CircularReference), 2);
}

TEST(RecalcTest, IterationSweepsFromThePreviousValuesUntilSettledOrTheLimit) {
  struct Case {
    int32_t MaxIterations;
    double Expected;
  };
  // A1 = B1 + 1, B1 = A1 + 1 never settles: A1 grows by 2 per sweep.
  for (const Case& c : {Case{100, 200}, Case{1, 2}, Case{0, 2}, Case{3, 6}}) {
    TRecalcBook book;
    book.Iterate = true;
    book.MaxIterations = c.MaxIterations;
    book.Formula(0, 0, {Ref(0, 1), Num(1), &TAddToken::Instance()});
    book.Formula(0, 1, {Ref(0, 0), Num(1), &TAddToken::Instance()});
    book.RecalcAll();
    EXPECT_EQ(book.Result(0, 0).AsNumber(), c.Expected) << c.MaxIterations;
    EXPECT_EQ(book.Result(0, 1).AsNumber(), c.Expected - 1) << c.MaxIterations;
    EXPECT_EQ(book.Reports(TUnsupportedFormulaErrorType::CircularReference), 0);
  }
  // A1 = B1 * 0.5 + 1 and B1 = A1 settle at 2 long before 100 sweeps.
  TRecalcBook book;
  book.Iterate = true;
  book.Formula(0, 0, {Ref(0, 1), Num(0.5), &TMulToken::Instance(), Num(1), &TAddToken::Instance()});
  book.Formula(0, 1, {Ref(0, 0)});
  book.RecalcAll();
  EXPECT_NEAR(book.Result(0, 0).AsNumber(), 2, 0.002);
  EXPECT_LT(book.Cache.Get_CalcVer().Idx, 30);
  // A result that is no number never blocks settling.
  TRecalcBook text;
  text.Iterate = true;
  text.Formula(0, 0, {Ref(0, 1), new TStrDataToken(u"x", UString(), false), &TConcatToken::Instance()});
  text.Formula(0, 1, {Ref(0, 0)});
  text.RecalcAll();
  EXPECT_EQ(text.Cache.Get_CalcVer().Idx, 3);  // the pass and one sweep
}

TEST(RecalcTest, EvaluationFailuresBecomeResultsAndThePassGoesOn) {
  TRecalcBook book;
  book.Formula(0, 0, {new TRaisingToken([] { throw EMathError(u"overflow"); })});
  book.Formula(1, 0, {new TRaisingToken([] { throw EDedoDivException(u"bad"); })});
  book.Formula(2, 0, {Ref(0, 0), Num(1), &TAddToken::Instance()});
  book.Formula(3, 0, {Num(4)});
  book.RecalcAll();
  EXPECT_EQ(book.Result(0, 0).AsError(), TZozFormulaErrorValue::ErrNum);
  EXPECT_EQ(book.Result(1, 0).AsError(), TZozFormulaErrorValue::ErrNA);
  EXPECT_EQ(book.Result(2, 0).AsError(), TZozFormulaErrorValue::ErrNum);
  EXPECT_EQ(book.Result(3, 0).AsNumber(), 4);
}

TEST(RecalcTest, ArrayResultsSpreadOverTheArrayRange) {
  using TValues = std::vector<std::vector<TSingleFormulaValue>>;
  const TValues one{{7.0}};
  const TValues row{{1.0, 2.0}};
  const TValues column{{1.0}, {2.0}, {3.0}};
  TValues big(4, std::vector<TSingleFormulaValue>(4));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) big[size_t(r)][size_t(c)] = TSingleFormulaValue(10.0 * r + c);
  struct Case {
    const TValues* Values;
    int32_t Row, Col;
    double Expected;  // -1: #N/A
  };
  const Case cases[] = {{&one, 2, 2, 7},    {&row, 2, 1, 2},     {&row, 0, 2, -1},  {&column, 2, 2, 3},
                        {&big, 2, 2, 22},   {&big, 4, 0, -1},    {&one, -1, 0, -1}};
  for (const Case& c : cases) {
    const TSingleFormulaValue v = TFormulaRecord::GetItem(*c.Values, c.Row, c.Col);
    if (c.Expected < 0)
      EXPECT_EQ(v.AsError(), TZozFormulaErrorValue::ErrNA) << c.Row << "," << c.Col;
    else
      EXPECT_EQ(v.AsNumber(), c.Expected) << c.Row << "," << c.Col;
  }
  EXPECT_EQ(TFormulaRecord::GetItem({}, 0, 0).AsError(), TZozFormulaErrorValue::ErrNA);
  auto array = TFormulaValue::FormulaValueArrayCreate(1, 2);
  (*array)[0][0] = 5.0;
  EXPECT_EQ(TFormulaRecord::ArrayToNum(TFormulaValue(array)).AsNumber(), 5);
  EXPECT_EQ(TFormulaRecord::ArrayToNum(TFormulaValue::Create(0, 0)).AsError(), TZozFormulaErrorValue::ErrNA);
}

// Looks at the pass caches while it is evaluated.
class TCacheSpy : public TBaseParsedToken {
 public:
  explicit TCacheSpy(TRecalcBook* book) : TBaseParsedToken(0), Book(book) {}
  DEDODIV_TOKEN_CLONE(TCacheSpy)
  int32_t Get_GetId() const override { return Ptg::Num; }
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState& calcState,
                         TCalcStack) override {
    SawCache = Book->Caches.LookupFor(calcState) != nullptr && Book->Caches.Aggregate.Get_Started();
    return 1.0;
  }
  TRecalcBook* Book;
  bool SawCache = false;
};

TEST(RecalcTest, CachesAreOpenForThePassOnly) {
  TRecalcBook book;
  auto* spy = new TCacheSpy(&book);
  book.Formula(0, 0, {spy});
  book.RecalcAll();
  EXPECT_TRUE(spy->SawCache);
  EXPECT_FALSE(book.Caches.Get_InPass());
  EXPECT_FALSE(book.Caches.Aggregate.Get_Started());
}

// Stores a sum in the aggregate cache and counts the times it found one
// stored before: a stale sum from an earlier sweep.
class TSumCacheSpy : public TBaseParsedToken {
 public:
  explicit TSumCacheSpy(TRecalcBook* book) : TBaseParsedToken(0), Book(book) {}
  DEDODIV_TOKEN_CLONE(TSumCacheSpy)
  int32_t Get_GetId() const override { return Ptg::Num; }
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState& calcState,
                         TCalcStack) override {
    const TCacheRange key = TCacheRange::Create(1, 1, 1, 5, 10, 5, calcState);
    double sum = 0;
    if (Book->Caches.Aggregate.TryGetValue(TAggregateFunctionDbl::Sum, key, sum)) ++StaleHits;
    Book->Caches.Aggregate.Add(TAggregateFunctionDbl::Sum, key, 1);
    ++Evaluations;
    return 1.0;
  }
  TRecalcBook* Book;
  int32_t StaleHits = 0;
  int32_t Evaluations = 0;
};

TEST(RecalcTest, EveryIterationSweepStartsWithEmptyCaches) {
  TRecalcBook book;
  book.Iterate = true;
  book.MaxIterations = 5;
  auto* spy = new TSumCacheSpy(&book);
  book.Formula(0, 0, {Ref(0, 1), Ref(0, 2), &TAddToken::Instance()});  // A1 = B1 + C1
  book.Formula(0, 1, {Ref(0, 0), Num(1), &TAddToken::Instance()});     // B1 = A1 + 1
  book.Formula(0, 2, {spy});                                            // C1 sums a block
  book.RecalcAll();
  EXPECT_EQ(spy->Evaluations, 5);
  EXPECT_EQ(spy->StaleHits, 0);
}

TEST(FormulaCacheTest, PassNumbersWrapAndClearEveryMark) {
  EXPECT_EQ(TRecalcIndex::Create(65533).Increment().Idx, 65534);
  EXPECT_EQ(TRecalcIndex::Create(65534).Increment().Idx, 1);
  EXPECT_EQ(TRecalcIndex::Create(65535).Increment().Idx, 1);
  TRecalcBook book;
  TFormulaRecord& r = book.Formula(0, 0, {Num(1)});
  r.SetRecalculated(1);
  for (int32_t i = 0; i < 65533; ++i) book.Cache.CleanFlags();
  EXPECT_EQ(book.Cache.Get_CalcVer().Idx, 65534);
  EXPECT_EQ(r.Recalculated(), 1);
  book.Cache.CleanFlags();
  EXPECT_EQ(book.Cache.Get_CalcVer().Idx, 1);
  EXPECT_EQ(r.Recalculated(), 0);
}

// The rows of the list's records through its links, and through its vector,
// which must hold the same records in the same order after every change.
std::vector<int32_t> ListedRows(const TFormulaCache& cache) {
  std::vector<int32_t> linked, vector;
  for (TFormulaRecord* r = cache.FirstFormula(); r; r = r->Next) linked.push_back(r->Row());
  for (TFormulaRecord* r : cache.Records()) vector.push_back(r->Row());
  EXPECT_EQ(vector, linked);
  return linked;
}

TEST(FormulaCacheTest, TheListKeepsItsEndsAndRefusesStrangers) {
  TRecalcBook book;
  TFormulaRecord& a = book.Formula(0, 0, {Num(1)});
  EXPECT_EQ(book.Cache.FirstFormula(), &a);
  book.Cache.Remove(&a);
  EXPECT_EQ(book.Cache.FirstFormula(), nullptr);
  EXPECT_EQ(book.Cache.LastFormula(), nullptr);
  EXPECT_EQ(ListedRows(book.Cache), std::vector<int32_t>{});
  TFormulaRecord& b = book.Formula(1, 0, {Num(1)});
  TFormulaRecord& c = book.Formula(2, 0, {Num(1)});
  book.Cache.Add(&b);  // already there: ignored
  EXPECT_EQ(ListedRows(book.Cache), (std::vector<int32_t>{1, 2}));
  book.Cache.Remove(&b);
  EXPECT_EQ(book.Cache.FirstFormula(), &c);
  EXPECT_EQ(c.Prev, nullptr);
  EXPECT_THROW(book.Cache.Remove(&a), EDedoDivException);
  book.Cache.Add(&a);
  EXPECT_EQ(ListedRows(book.Cache), (std::vector<int32_t>{2, 0}));
  // Added after the vector was made again from the links.
  book.Cache.Add(&b);
  EXPECT_EQ(ListedRows(book.Cache), (std::vector<int32_t>{2, 0, 1}));
}

} }  // namespace
}  // namespace dedodiv
