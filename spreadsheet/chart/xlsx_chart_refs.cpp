// References and literals of xlsx charts: deep copies, and the adjustments
// passed down to the one formula a holder may have. Each change of the tokens
// runs on a copy kept aside, so that a formula that cannot follow keeps what
// it had.

#include "spreadsheet/chart/xlsx_chart_refs.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "spreadsheet/chart/chart_formula_shift.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/records/token_manipulator.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

// --- TXlsxChartFormulaRecord ---

TXlsxChartFormulaRecord::TXlsxChartFormulaRecord() : Tokens(std::make_unique<TParsedTokenList>()) {}

TXlsxChartFormulaRecord::TXlsxChartFormulaRecord(std::unique_ptr<TParsedTokenList> tokens)
    : Tokens(tokens ? std::move(tokens) : std::make_unique<TParsedTokenList>()) {}

TXlsxChartFormulaRecord::~TXlsxChartFormulaRecord() = default;

std::unique_ptr<TXlsxChartFormulaRecord> TXlsxChartFormulaRecord::Clone(bool diffWorkbook,
                                                                        TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartFormulaRecord>(Tokens->Clone(diffWorkbook, functionCache));
  copy->Text = Text;
  return copy;
}

template <class F>
void TXlsxChartFormulaRecord::Shift(F change) {
  if (!ShiftChartTokens(Tokens, change)) Bounds.reset();
}

void TXlsxChartFormulaRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                                 TSheetInfo& sheetInfo) {
  ArrangeTokensInsertRange(range, rowCount, colCount, 0, 0, sheetInfo);
}

void TXlsxChartFormulaRecord::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                               TSheetInfo& sheetInfo) {
  ArrangeTokensMoveRange(range, newRow, newCol, sheetInfo);
}

void TXlsxChartFormulaRecord::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  ArrangeTokensInsertRange(TXlsCellRange::Create(0, 0, -1, -1), 0, 0, rowOffset, colOffset, sheetInfo);
}

void TXlsxChartFormulaRecord::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  Shift([&] { TTokenManipulator::ArrangeInsertSheets(*Tokens, sheetInfo); });
}

void TXlsxChartFormulaRecord::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  Shift([&] { Tokens->ArrangeRenameTable(oldName, newName); });
}

void TXlsxChartFormulaRecord::ClearBoundsToExternalSheets() {
  if (Bounds && (Bounds->Sheet1 != -1 || Bounds->Sheet2 != -1)) Bounds.reset();
}

bool TXlsxChartFormulaRecord::HasExternRefs() const {
  try {
    return TTokenManipulator::HasExternRefs(*Tokens, false);
  } catch (const ETokenException& e) {
    XlsMessages::ThrowException(TXlsErr::ErrBadChartFormula, {e.Token()});
  }
}

void TXlsxChartFormulaRecord::ArrangeTokensInsertRange(const TXlsCellRange& range, int32_t rowCount,
                                                       int32_t colCount, int32_t copyRowOffset,
                                                       int32_t copyColOffset, TSheetInfo& sheetInfo) {
  if (Tokens->Count() == 0) return;
  if (Bounds && copyRowOffset == 0 && copyColOffset == 0 && Bounds->OutBounds(range, sheetInfo, rowCount, colCount))
    return;
  Shift([&] {
    if (Bounds)
      Bounds->Clear();
    else
      Bounds = std::make_unique<TFormulaBounds>();
    TTokenManipulator::ArrangeInsertAndCopyRange(*Tokens, range, -1, -1, rowCount, colCount, copyRowOffset,
                                                 copyColOffset, sheetInfo, false, Bounds.get());
  });
}

void TXlsxChartFormulaRecord::ArrangeTokensMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                                     TSheetInfo& sheetInfo) {
  Shift([&] {
    if (Bounds)
      Bounds->Clear();
    else
      Bounds = std::make_unique<TFormulaBounds>();
    TTokenManipulator::ArrangeMoveRange(*Tokens, range, -1, -1, newRow, newCol, sheetInfo, Bounds.get());
  });
}

// --- Caches ---

TXlsxChartNumVal TXlsxChartNumPoints::operator[](size_t at) const {
  if (!FOthers.empty()) {
    const auto other = std::lower_bound(FOthers.begin(), FOthers.end(), at,
                                        [](const std::pair<size_t, TXlsxChartNumVal>& p, size_t a) { return p.first < a; });
    if (other != FOthers.end() && other->first == at) return other->second;
  }
  return TXlsxChartNumVal{UString(), TCellValue((*FNumbers)[at]), Idx(at)};
}

std::vector<double>& TXlsxChartNumPoints::OwnNumbers() {
  if (!FNumbers) FNumbers = std::make_shared<std::vector<double>>();
  else if (FNumbers.use_count() > 1) FNumbers = std::make_shared<std::vector<double>>(*FNumbers);
  return *FNumbers;
}

void TXlsxChartNumPoints::PushIdx(int64_t idx) {
  const size_t at = size();
  if (!FIndexed) {
    if (idx == int64_t(at)) return;
    FIndexed = true;
    FIdx.reserve(FNumbers ? FNumbers->capacity() : 0);
    for (size_t k = 0; k < at; ++k) FIdx.push_back(int64_t(k));
  }
  FIdx.push_back(idx);
}

void TXlsxChartNumPoints::PushNumber(int64_t idx, double value) {
  PushIdx(idx);
  OwnNumbers().push_back(value);
}

void TXlsxChartNumPoints::push_back(const TXlsxChartNumVal& point) {
  if (point.Value.IsNumber() && point.FormatCode.empty()) {
    PushNumber(point.idx, point.Value.AsNumber());
    return;
  }
  PushIdx(point.idx);
  FOthers.emplace_back(size(), point);
  OwnNumbers().push_back(0);
}

void TXlsxChartNumPoints::clear() {
  FNumbers.reset();
  FIdx.clear();
  FIndexed = false;
  FOthers.clear();
}

void TXlsxChartNumPoints::SortByIdx() {
  if (!FIndexed || std::is_sorted(FIdx.begin(), FIdx.end())) return;
  std::vector<size_t> order(size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return FIdx[a] < FIdx[b]; });
  TXlsxChartNumPoints sorted;
  sorted.reserve(size());
  for (size_t k : order) sorted.push_back((*this)[k]);
  *this = std::move(sorted);
}

void TXlsxChartNumPointsPool::Share(TXlsxChartNumPoints& points) {
  if (points.FIndexed || !points.FOthers.empty() || points.empty()) return;
  const std::vector<double>& mine = *points.FNumbers;
  const std::string_view bytes(reinterpret_cast<const char*>(mine.data()), mine.size() * sizeof(double));
  const size_t key = std::hash<std::string_view>()(bytes);
  const auto [first, last] = FArrays.equal_range(key);
  for (auto it = first; it != last; ++it) {
    const std::vector<double>& pooled = *it->second;
    if (pooled.size() == mine.size() && std::memcmp(pooled.data(), mine.data(), bytes.size()) == 0) {
      points.FNumbers = it->second;
      return;
    }
  }
  FArrays.emplace(key, points.FNumbers);
}

std::unique_ptr<TXlsxChartStrData> TXlsxChartStrData::Clone() const {
  auto copy = std::make_unique<TXlsxChartStrData>();
  copy->Pt = Pt;
  copy->PtCount = PtCount;
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

std::unique_ptr<TXlsxChartNumData> TXlsxChartNumData::Clone() const {
  auto copy = std::make_unique<TXlsxChartNumData>();
  copy->FormatCode = FormatCode;
  copy->Pt = Pt;
  copy->PtCount = PtCount;
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

// --- References ---

TXlsxChartRef::~TXlsxChartRef() = default;

void TXlsxChartRef::CopyTo(TXlsxChartRef& dest, bool diffWorkbook, TFunctionCache* functionCache) const {
  dest.f = f ? f->Clone(diffWorkbook, functionCache) : nullptr;
  dest.FutureStorage = TFutureStorage::Clone(FutureStorage.get());
}

void TXlsxChartRef::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                       TSheetInfo& sheetInfo) {
  if (f) f->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
}

void TXlsxChartRef::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                     TSheetInfo& sheetInfo) {
  if (f) f->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}

void TXlsxChartRef::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  if (f) f->ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
}

void TXlsxChartRef::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  if (f) f->ArrangeCopySheet(sheetInfo);
}

void TXlsxChartRef::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  if (f) f->ArrangeRenameTable(oldName, newName);
}

void TXlsxChartRef::ClearBoundsToExternalSheets() {
  if (f) f->ClearBoundsToExternalSheets();
}

bool TXlsxChartRef::HasExternRefs() const { return f && f->HasExternRefs(); }

std::unique_ptr<TXlsxChartStrRef> TXlsxChartStrRef::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartStrRef>();
  CopyTo(*copy, diffWorkbook, functionCache);
  if (StrCache) copy->StrCache = StrCache->Clone();
  return copy;
}

std::unique_ptr<TXlsxChartNumRef> TXlsxChartNumRef::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartNumRef>();
  CopyTo(*copy, diffWorkbook, functionCache);
  if (NumCache) copy->NumCache = NumCache->Clone();
  return copy;
}

// --- Holders of one reference ---

// The seven adjustments of a holder, forwarded to the member it holds when
// that is present.
#define DEDODIV_FORWARD_ADJUSTMENTS(Class, Member)                                                               \
  void Class::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,               \
                                 TSheetInfo& sheetInfo) {                                                      \
    if (Member) Member->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);                              \
  }                                                                                                            \
  void Class::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,                     \
                               TSheetInfo& sheetInfo) {                                                        \
    if (Member) Member->ArrangeMoveRange(range, newRow, newCol, sheetInfo);                                    \
  }                                                                                                            \
  void Class::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {                  \
    if (Member) Member->ArrangeCopyRange(rowOffset, colOffset, sheetInfo);                                     \
  }                                                                                                            \
  void Class::ArrangeCopySheet(TSheetInfo& sheetInfo) {                                                        \
    if (Member) Member->ArrangeCopySheet(sheetInfo);                                                           \
  }                                                                                                            \
  void Class::ArrangeRenameTable(const UString& oldName, const UString& newName) {                             \
    if (Member) Member->ArrangeRenameTable(oldName, newName);                                                  \
  }                                                                                                            \
  void Class::ClearBoundsToExternalSheets() {                                                                  \
    if (Member) Member->ClearBoundsToExternalSheets();                                                         \
  }                                                                                                            \
  bool Class::HasExternRefs() const { return Member && Member->HasExternRefs(); }

TXlsxChartTx::~TXlsxChartTx() = default;

std::unique_ptr<TXlsxChartTx> TXlsxChartTx::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartTx>();
  copy->Rich = Rich.Clone();
  if (StrRef) copy->StrRef = StrRef->Clone(diffWorkbook, functionCache);
  return copy;
}

DEDODIV_FORWARD_ADJUSTMENTS(TXlsxChartTx, StrRef)

TXlsxChartAxDataSource::~TXlsxChartAxDataSource() = default;

std::unique_ptr<TXlsxChartAxDataSource> TXlsxChartAxDataSource::Clone(bool diffWorkbook,
                                                                      TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartAxDataSource>(SourceType);
  if (RefOrLit) copy->RefOrLit = RefOrLit->CloneBase(diffWorkbook, functionCache);
  return copy;
}

DEDODIV_FORWARD_ADJUSTMENTS(TXlsxChartAxDataSource, RefOrLit)

TXlsxChartNumDataSource::~TXlsxChartNumDataSource() = default;

std::unique_ptr<TXlsxChartNumDataSource> TXlsxChartNumDataSource::Clone(bool diffWorkbook,
                                                                        TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartNumDataSource>();
  copy->IsNumRef = IsNumRef;
  if (NumRefOrLit) copy->NumRefOrLit = NumRefOrLit->Clone(diffWorkbook, functionCache);
  return copy;
}

DEDODIV_FORWARD_ADJUSTMENTS(TXlsxChartNumDataSource, NumRefOrLit)

#undef DEDODIV_FORWARD_ADJUSTMENTS

}  // namespace dedodiv
