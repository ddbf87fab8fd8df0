// Recalculating 10^5 formula records of one sheet: a chain listed in
// calculation order, the same chain listed backwards (every formula needs
// all the ones after it), and 10^5 independent formulas over one constant
// block. Each iteration starts a new pass number.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"

namespace {

using namespace dedodiv;

constexpr int32_t N = 100000;

// One sheet of formula records and constant cells; a referenced formula
// cell is recalculated in the pass of the sheet's formula list.
class TBook : public TDrawingWorkbook {
 public:
  ~TBook() override {
    for (auto& [key, record] : Records) Cache.Remove(record.get());
  }
  void Formula(int32_t row, int32_t col, std::vector<TBaseParsedToken*> tokens) {
    auto record = std::make_unique<TFormulaRecord>(row, col, TXlsCellRange::Null(),
                                                   std::make_unique<TParsedTokenList>(std::move(tokens)), nullptr,
                                                   TSingleFormulaValue(), 0, false, 0, false);
    Cache.Add(record.get());
    Records[{row, col}] = std::move(record);
  }
  TUIColor GetColorPalette(int32_t) const override { return TUIColor::Empty(); }
  int32_t NearestColorIndex(TUIColor) const override { return 1; }
  int32_t GetColorPaletteVersion() const override { return 0; }
  TDrawingColor GetColorTheme(TThemeColor) const override { return TDrawingColor(); }
  int32_t Get_SheetCount() const override { return 1; }
  TCellValue GetCellValueAndRecalc(int32_t, int32_t row, int32_t col, int32_t, TCalcState& calcState,
                                   TCalcStack calcStack) override {
    auto it = Records.find({row - 1, col - 1});
    if (it == Records.end()) return TCellValue(double(row));
    it->second->Recalc(nullptr, this, 1, calcState, calcStack, Cache.Get_CalcVer().Idx);
    return TCellValue(it->second->FormulaValue());
  }
  TRecalcCaches* Get_RecalcCaches() override { return &Caches; }

  TFormulaCache Cache;
  TRecalcCaches Caches;
  std::map<std::pair<int32_t, int32_t>, std::unique_ptr<TFormulaRecord>> Records;
};

TBaseParsedToken* Ref(int32_t row, int32_t col) {
  return new TRefToken(Ptg::Ref, row, static_cast<int16_t>(col), false, false);
}

void Run(benchmark::State& state, TBook& book) {
  for (auto _ : state) {
    book.Cache.CleanFlags();
    book.Cache.Recalc(nullptr, &book, 1);
  }
  state.SetItemsProcessed(state.iterations() * N);
}

void BM_ChainInOrder(benchmark::State& state) {
  TBook book;
  book.Formula(0, 0, {new TNumDataToken(1)});
  for (int32_t row = 1; row < N; ++row) book.Formula(row, 0, {Ref(row - 1, 0), new TNumDataToken(1), &TAddToken::Instance()});
  Run(state, book);
}

void BM_ChainBackwards(benchmark::State& state) {
  TBook book;
  for (int32_t row = N - 1; row >= 1; --row)
    book.Formula(row, 0, {Ref(row - 1, 0), new TNumDataToken(1), &TAddToken::Instance()});
  book.Formula(0, 0, {new TNumDataToken(1)});
  Run(state, book);
}

void BM_IndependentFormulas(benchmark::State& state) {
  TBook book;
  // Column B reads the constant in column A of its own row, times 2.
  for (int32_t row = 0; row < N; ++row)
    book.Formula(row, 1, {Ref(row, 0), new TNumDataToken(2), &TMulToken::Instance()});
  Run(state, book);
}

BENCHMARK(BM_ChainInOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainBackwards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndependentFormulas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
