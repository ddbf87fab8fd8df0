// Opening, resetting and closing the caches of a recalculation pass.

#include "spreadsheet/formula/recalc_caches.h"

#include "spreadsheet/formula/cell_reader.h"
#include "spreadsheet/formula/formula_roles.h"
#include "spreadsheet/formula/user_defined_function.h"
#include "spreadsheet/formula/criteria_cache.h"
#include "spreadsheet/formula/eval_context.h"

namespace dedodiv {

namespace {

thread_local TRecalcCaches* tThreadCaches = nullptr;

}  // namespace

TRecalcCaches* TRecalcCaches::For(IFormulaCalc* xls) {
  if (tThreadCaches != nullptr) return tThreadCaches;
  return xls != nullptr ? xls->Get_RecalcCaches() : nullptr;
}

bool TRecalcCaches::ThreadHasOwn() { return tThreadCaches != nullptr; }

TRecalcCaches::TThreadScope::TThreadScope(TRecalcCaches* caches) : FSaved(tThreadCaches) { tThreadCaches = caches; }

TRecalcCaches::TThreadScope::~TThreadScope() { tThreadCaches = FSaved; }

TLookupCache* TRecalcCaches::LookupFor(const TCalcState& s) const {
  if (!FLookup) return nullptr;
  if (s.WhatIfRow != 0 || s.WhatIfCol != 0 || s.WhatIfSheet != 0 || s.TableRowCell.Row != 0 ||
      s.TableRowCell.Col != 0 || s.TableColCell.Row != 0 || s.TableColCell.Col != 0 || s.HasCircularRefs)
    return nullptr;
  return FLookup.get();
}

TCriteriaCache* TRecalcCaches::CriteriaFor(const TCalcState& s, const IFormulaCalc* xls) const {
  if (!FCriteria || FCycleMet || LookupFor(s) == nullptr) return nullptr;
  if (s.IgnoreHidden || s.IgnoreFiltered || s.IgnoreErrors || s.InSubTotal || s.Aborted) return nullptr;
  if (xls == nullptr || xls->Get_DoingRecalcVerify()) return nullptr;
  return FCriteria.get();
}

void TRecalcCaches::CycleMet() {
  FCycleMet = true;
  FRangeValues.clear();
  FRangeNumbers.clear();
  // The other threads' reads of a shared cache are sound; this thread stops using it.
  if (FCriteria && !FCriteriaShared) FCriteria->Break();
}

bool TRecalcCaches::FindExternSheets(const IFormulaCalc* xls, int32_t externSheet, int32_t& sheet1,
                                     int32_t& sheet2) const {
  if (FDepth <= 0) return false;
  const auto known = FExternSheets.find(externSheet);
  if (known == FExternSheets.end() || known->second.Xls != xls) return false;
  sheet1 = known->second.Sheet1;
  sheet2 = known->second.Sheet2;
  return true;
}

void TRecalcCaches::KeepExternSheets(const IFormulaCalc* xls, int32_t externSheet, int32_t sheet1,
                                     int32_t sheet2) {
  if (FDepth <= 0) return;
  FExternSheets[externSheet] = TExternSheets{xls, sheet1, sheet2};
}

const TRecalcCaches::TAddinCall* TRecalcCaches::FindAddinCall(const IFormulaCalc* xls, int32_t externSheet,
                                                              int32_t nameIndex, int32_t sheet) const {
  if (FDepth <= 0) return nullptr;
  const auto known = FAddinCalls.find(TAddinKey{xls, externSheet, nameIndex, sheet});
  return known != FAddinCalls.end() ? &known->second : nullptr;
}

void TRecalcCaches::KeepAddinCall(const IFormulaCalc* xls, int32_t externSheet, int32_t nameIndex, int32_t sheet,
                                  TAddinCall call) {
  if (FDepth <= 0) return;
  FAddinCalls[TAddinKey{xls, externSheet, nameIndex, sheet}] = std::move(call);
}

const std::vector<TSingleFormulaValue>* TRecalcCaches::FindRangeValues(const IFormulaCalc* xls, int32_t sheet,
                                                                       int32_t top, int32_t left, int32_t bottom,
                                                                       int32_t right) const {
  if (FDepth <= 0) return nullptr;
  const auto known = FRangeValues.find(TRangeKey{xls, sheet, top, left, bottom, right});
  return known != FRangeValues.end() ? &known->second : nullptr;
}

void TRecalcCaches::KeepRangeValues(const IFormulaCalc* xls, int32_t sheet, int32_t top, int32_t left,
                                    int32_t bottom, int32_t right, std::vector<TSingleFormulaValue> values) {
  if (FDepth <= 0 || FCycleMet) return;
  FRangeValues[TRangeKey{xls, sheet, top, left, bottom, right}] = std::move(values);
}

const TKeptRangeNumbers* TRecalcCaches::FindRangeNumbers(const IFormulaCalc* xls, int32_t kind, int32_t sheet,
                                                         int32_t top, int32_t left, int32_t bottom,
                                                         int32_t right) const {
  if (FDepth <= 0) return nullptr;
  const auto known = FRangeNumbers.find(TNumbersKey{TRangeKey{xls, sheet, top, left, bottom, right}, kind});
  return known != FRangeNumbers.end() ? &known->second : nullptr;
}

void TRecalcCaches::KeepRangeNumbers(const IFormulaCalc* xls, int32_t kind, int32_t sheet, int32_t top,
                                     int32_t left, int32_t bottom, int32_t right, TKeptRangeNumbers numbers) {
  if (FDepth <= 0 || FCycleMet) return;
  FRangeNumbers[TNumbersKey{TRangeKey{xls, sheet, top, left, bottom, right}, kind}] = std::move(numbers);
}

std::shared_ptr<const TKeptColumn> TRecalcCaches::KeptColumn(TCriteriaCache& criteria,
                                                                          IFormulaCells* xls, ICellReader& reader,
                                                                          int32_t sheet, int32_t col, int64_t cells,
                                                                          const TCalcState& calcState) {
  if (FDepth <= 0) return nullptr;
  TColumnDemand& demand = FColumns[TColumnKey{xls, sheet, col}];
  if (demand.Settled) return demand.Column;
  demand.Column = criteria.ColumnNumbers(xls, reader, sheet, col, cells, calcState, demand.Settled);
  return demand.Column;
}

void TRecalcCaches::Reset() {
  if (FDepth <= 0) return;
  FColumns.clear();
  FRangeValues.clear();
  FRangeNumbers.clear();
  Aggregate.Stop();
  Aggregate.Start();
  FLookup = std::make_unique<TLookupCache>();
  FLookup->Share(FSharedLookups);
  if (FCriteriaShared) return;
  // A cell read before the reset may hold another value now; a holder of the
  // old cache sees it broken.
  if (FCriteria) FCriteria->Break();
  FCriteria = std::make_shared<TCriteriaCache>();
}

void TRecalcCaches::Share(std::shared_ptr<TCriteriaCache> criteria, std::shared_ptr<TSharedLookupIndex> lookups) {
  if (FDepth <= 0) return;
  if (criteria != nullptr) {
    if (FCriteria && !FCriteriaShared) FCriteria->Break();
    FCriteria = std::move(criteria);
    FCriteriaShared = true;
  }
  FSharedLookups = std::move(lookups);
  if (FLookup) FLookup->Share(FSharedLookups);
  FColumns.clear();
}

void TRecalcCaches::BeginPass() {
  if (FDepth++ > 0) return;
  Aggregate.Stop();
  Aggregate.Start();
  FLookup = std::make_unique<TLookupCache>();
  FCriteria = std::make_shared<TCriteriaCache>();
  FCriteriaShared = false;
  FSharedLookups.reset();
  FCycleMet = false;
  FExternSheets.clear();
  FColumns.clear();
  FAddinCalls.clear();
  FRangeValues.clear();
  FRangeNumbers.clear();
}

void TRecalcCaches::EndPass() {
  if (FDepth <= 0 || --FDepth > 0) return;
  Aggregate.Stop();
  FLookup.reset();
  if (FCriteria && !FCriteriaShared) FCriteria->Break();
  FCriteria.reset();
  FCriteriaShared = false;
  FSharedLookups.reset();
  FExternSheets.clear();
  FColumns.clear();
  FAddinCalls.clear();
  FRangeValues.clear();
  FRangeNumbers.clear();
}

TRecalcCachePass::TRecalcCachePass(IFormulaCalc* xls) : TRecalcCachePass(TRecalcCaches::For(xls)) {}

TRecalcCachePass::TRecalcCachePass(TRecalcCaches* caches) : FCaches(caches) {
  if (FCaches) FCaches->BeginPass();
}

TRecalcCachePass::~TRecalcCachePass() {
  if (FCaches) FCaches->EndPass();
}

}  // namespace dedodiv
