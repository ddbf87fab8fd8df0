// Trendlines, error bars, up-down bars, display units, the legend and
// multi-level categories of xlsx charts: deep copies, the exchange of
// trendlines and error-bar settings with the public values, and the
// adjustments of error bars' custom amounts.

#include "spreadsheet/chart/xlsx_chart_extras.h"

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"

namespace dedodiv {

// --- Trendline label ---

TXlsxChartTrendlineLbl::TXlsxChartTrendlineLbl(const TChartTrendlineLabel& label) {
  NumFmt.FormatCode = label.FFormatCode;
  NumFmt.SourceLinked = label.FSourceLinked;
}

TXlsxChartTrendlineLbl::~TXlsxChartTrendlineLbl() = default;

std::unique_ptr<TXlsxChartTrendlineLbl> TXlsxChartTrendlineLbl::Clone(bool diffWorkbook,
                                                                      TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartTrendlineLbl>();
  if (Layout) copy->Layout = Layout->Clone();
  if (Tx) copy->Tx = Tx->Clone(diffWorkbook, functionCache);
  copy->NumFmt = NumFmt;
  copy->SpPr = CloneSpPr(SpPr);
  copy->TxPr = TxPr.Clone();
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

TChartTrendlineLabel TXlsxChartTrendlineLbl::ToLineLabel() const {
  TChartTrendlineLabel label = TChartTrendlineLabel::Create();
  label.FFormatCode = NumFmt.FormatCode;
  label.FSourceLinked = NumFmt.SourceLinked;
  return label;
}

// --- Trendline ---

TXlsxChartTrendline::TXlsxChartTrendline(const TChartTrendline* trendline) {
  if (!trendline) TZozMessages::ThrowException(TZozErr::ErrNullParameter, {u"trendline"});
  Name = trendline->Get_Name();
  SpPr = TObjectProperties_Create();
  if (const IChartLineOptions line = trendline->Get_LineOptions(); line && line->Get_Line())
    SpPr->Set_ShapeBorder(line->Get_Line()->Clone());
  TrendlineType = ToTrendlineType(trendline->Get_TrendlineType());
  Order = trendline->Get_Order();
  Period = trendline->Get_Period();
  Forward = trendline->Get_Forward();
  Backward = trendline->Get_Backward();
  Intercept = trendline->Get_Intercept();
  DispRSqr = trendline->Get_DisplayRSquared();
  DispEq = trendline->Get_DisplayEquation();
  const TChartTrendlineLabel label = trendline->Get_LineLabel();
  if (label.HasValue()) TrendlineLbl = std::make_unique<TXlsxChartTrendlineLbl>(label);
}

TXlsxChartTrendline::~TXlsxChartTrendline() = default;

std::unique_ptr<TXlsxChartTrendline> TXlsxChartTrendline::Clone(bool diffWorkbook,
                                                                TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartTrendline>();
  copy->Name = Name;
  copy->SpPr = CloneSpPr(SpPr);
  copy->TrendlineType = TrendlineType;
  copy->Order = Order;
  copy->Period = Period;
  copy->Forward = Forward;
  copy->Backward = Backward;
  copy->Intercept = Intercept;
  copy->DispRSqr = DispRSqr;
  copy->DispEq = DispEq;
  if (TrendlineLbl) copy->TrendlineLbl = TrendlineLbl->Clone(diffWorkbook, functionCache);
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

IChartTrendline TXlsxChartTrendline::ToTTrendline() const {
  IChartTrendline result = TChartTrendline_Create();
  result->Set_Name(Name);
  result->Set_LineOptions(SpPr ? TChartLineOptions_Create(SpPr->Get_ShapeBorder()) : nullptr);
  result->Set_TrendlineType(FromTrendlineType(TrendlineType));
  result->Set_Order(Order);
  result->Set_Period(Period);
  result->Set_Forward(Forward);
  result->Set_Backward(Backward);
  result->Set_Intercept(Intercept);
  result->Set_DisplayRSquared(DispRSqr);
  result->Set_DisplayEquation(DispEq);
  if (TrendlineLbl) result->Set_LineLabel(TrendlineLbl->ToLineLabel());
  return result;
}

TChartTrendlineType TXlsxChartTrendline::FromTrendlineType(TXlsxChartTrendlineType kind) {
  switch (kind) {
    case TXlsxChartTrendlineType::Exp: return TChartTrendlineType::Exponential;
    case TXlsxChartTrendlineType::Linear: return TChartTrendlineType::Linear;
    case TXlsxChartTrendlineType::Log: return TChartTrendlineType::Logarithmic;
    case TXlsxChartTrendlineType::MovingAvg: return TChartTrendlineType::MovingAverage;
    case TXlsxChartTrendlineType::Poly: return TChartTrendlineType::Polynomial;
    case TXlsxChartTrendlineType::Power: return TChartTrendlineType::Power;
  }
  TZozMessages::ThrowException(TZozErr::ErrInvalidValue, {u"trendlineType", int32_t(kind),
                                                          u"TXlsxChartTrendlineType.Exp",
                                                          u"TXlsxChartTrendlineType.Power"});
}

TXlsxChartTrendlineType TXlsxChartTrendline::ToTrendlineType(TChartTrendlineType kind) {
  switch (kind) {
    case TChartTrendlineType::Exponential: return TXlsxChartTrendlineType::Exp;
    case TChartTrendlineType::Linear: return TXlsxChartTrendlineType::Linear;
    case TChartTrendlineType::Logarithmic: return TXlsxChartTrendlineType::Log;
    case TChartTrendlineType::MovingAverage: return TXlsxChartTrendlineType::MovingAvg;
    case TChartTrendlineType::Polynomial: return TXlsxChartTrendlineType::Poly;
    case TChartTrendlineType::Power: return TXlsxChartTrendlineType::Power;
  }
  TZozMessages::ThrowException(TZozErr::ErrInvalidValue, {u"trendlineType", int32_t(kind),
                                                          u"TChartTrendlineType.Exponential",
                                                          u"TChartTrendlineType.Power"});
}

// --- Error bars ---

TXlsxChartErrBars::~TXlsxChartErrBars() = default;

std::unique_ptr<TXlsxChartErrBars> TXlsxChartErrBars::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartErrBars>();
  copy->ErrDir = ErrDir;
  copy->ErrBarType = ErrBarType;
  copy->ErrValType = ErrValType;
  copy->NoEndCap = NoEndCap;
  if (Plus) copy->Plus = Plus->Clone(diffWorkbook, functionCache);
  if (Minus) copy->Minus = Minus->Clone(diffWorkbook, functionCache);
  copy->Val = Val;
  copy->SpPr = CloneSpPr(SpPr);
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

void TXlsxChartErrBars::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                           TSheetInfo& sheetInfo) {
  if (Plus) Plus->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
  if (Minus) Minus->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
}

void TXlsxChartErrBars::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                         TSheetInfo& sheetInfo) {
  if (Plus) Plus->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
  if (Minus) Minus->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}

void TXlsxChartErrBars::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  if (Plus) Plus->ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
  if (Minus) Minus->ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
}

void TXlsxChartErrBars::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  if (Plus) Plus->ArrangeCopySheet(sheetInfo);
  if (Minus) Minus->ArrangeCopySheet(sheetInfo);
}

void TXlsxChartErrBars::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  if (Plus) Plus->ArrangeRenameTable(oldName, newName);
  if (Minus) Minus->ArrangeRenameTable(oldName, newName);
}

void TXlsxChartErrBars::ClearBoundsToExternalSheets() {
  if (Plus) Plus->ClearBoundsToExternalSheets();
  if (Minus) Minus->ClearBoundsToExternalSheets();
}

bool TXlsxChartErrBars::HasExternRefs() const {
  return (Plus && Plus->HasExternRefs()) || (Minus && Minus->HasExternRefs());
}

TChartErrorBarBarType TXlsxChartErrBars::ToPublic(TXlsxChartErrBarType value) {
  switch (value) {
    case TXlsxChartErrBarType::Both: return TChartErrorBarBarType::Both;
    case TXlsxChartErrBarType::Minus: return TChartErrorBarBarType::Minus;
    case TXlsxChartErrBarType::Plus: return TChartErrorBarBarType::Plus;
  }
  return TChartErrorBarBarType::None;
}

TChartErrorBarErrorType TXlsxChartErrBars::ToPublic(TXlsxChartErrValType value) {
  switch (value) {
    case TXlsxChartErrValType::Cust: return TChartErrorBarErrorType::Custom;
    case TXlsxChartErrValType::FixedVal: return TChartErrorBarErrorType::FixedValue;
    case TXlsxChartErrValType::Percentage: return TChartErrorBarErrorType::Percentage;
    case TXlsxChartErrValType::StdDev: return TChartErrorBarErrorType::StdDev;
    case TXlsxChartErrValType::StdErr: return TChartErrorBarErrorType::StdErr;
  }
  return TChartErrorBarErrorType::None;
}

TChartErrorBarDirection TXlsxChartErrBars::ToPublic(TXlsxChartErrDir value) {
  return value == TXlsxChartErrDir::Y ? TChartErrorBarDirection::Vertical : TChartErrorBarDirection::Horizontal;
}

TXlsxChartErrBarType TXlsxChartErrBars::FromPublic(TChartErrorBarBarType value) {
  switch (value) {
    case TChartErrorBarBarType::Plus: return TXlsxChartErrBarType::Plus;
    case TChartErrorBarBarType::Minus: return TXlsxChartErrBarType::Minus;
    default: return TXlsxChartErrBarType::Both;
  }
}

TXlsxChartErrValType TXlsxChartErrBars::FromPublic(TChartErrorBarErrorType value) {
  switch (value) {
    case TChartErrorBarErrorType::Percentage: return TXlsxChartErrValType::Percentage;
    case TChartErrorBarErrorType::FixedValue: return TXlsxChartErrValType::FixedVal;
    case TChartErrorBarErrorType::StdDev: return TXlsxChartErrValType::StdDev;
    case TChartErrorBarErrorType::StdErr: return TXlsxChartErrValType::StdErr;
    default: return TXlsxChartErrValType::Cust;
  }
}

TXlsxChartErrDir TXlsxChartErrBars::FromPublic(TChartErrorBarDirection value) {
  return value == TChartErrorBarDirection::Vertical ? TXlsxChartErrDir::Y : TXlsxChartErrDir::X;
}

// --- Up-down bars, display units, legend ---

std::unique_ptr<TXlsxChartUpDownBars> TXlsxChartUpDownBars::Clone() const {
  auto copy = std::make_unique<TXlsxChartUpDownBars>();
  copy->GapWidth = GapWidth;
  copy->UpBars = CloneSpPr(UpBars);
  copy->DownBars = CloneSpPr(DownBars);
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

TXlsxChartDispUnitsLbl::~TXlsxChartDispUnitsLbl() = default;

std::unique_ptr<TXlsxChartDispUnitsLbl> TXlsxChartDispUnitsLbl::Clone(bool diffWorkbook,
                                                                      TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartDispUnitsLbl>();
  if (Layout) copy->Layout = Layout->Clone();
  if (Tx) copy->Tx = Tx->Clone(diffWorkbook, functionCache);
  copy->SpPr = CloneSpPr(SpPr);
  copy->TxPr = TxPr.Clone();
  return copy;
}

TXlsxChartDispUnits::~TXlsxChartDispUnits() = default;

std::unique_ptr<TXlsxChartDispUnits> TXlsxChartDispUnits::Clone(bool diffWorkbook,
                                                                TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartDispUnits>();
  copy->BuiltInUnit = BuiltInUnit;
  copy->CustUnit = CustUnit;
  if (DispUnitsLbl) copy->DispUnitsLbl = DispUnitsLbl->Clone(diffWorkbook, functionCache);
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

std::unique_ptr<TXlsxChartLegendEntry> TXlsxChartLegendEntry::Clone() const {
  auto copy = std::make_unique<TXlsxChartLegendEntry>();
  copy->Idx = Idx;
  copy->Delete = Delete;
  copy->Data = Data.Clone();
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

TXlsxChartLegend::~TXlsxChartLegend() = default;

std::unique_ptr<TXlsxChartLegend> TXlsxChartLegend::Clone() const {
  auto copy = std::make_unique<TXlsxChartLegend>();
  copy->LegendPlacement = LegendPlacement;
  copy->LegendEntries.reserve(LegendEntries.size());
  for (const auto& entry : LegendEntries) copy->LegendEntries.push_back(entry ? entry->Clone() : nullptr);
  if (Layout) copy->Layout = Layout->Clone();
  copy->Overlay = Overlay;
  copy->SpPr = CloneSpPr(SpPr);
  copy->TxPr = TxPr.Clone();
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

// --- Multi-level categories ---

std::unique_ptr<TXlsxChartLvl> TXlsxChartLvl::Clone() const {
  auto copy = std::make_unique<TXlsxChartLvl>();
  copy->Pt = Pt;
  return copy;
}

TXlsxChartMultiLvlStrData::~TXlsxChartMultiLvlStrData() = default;

std::unique_ptr<TXlsxChartMultiLvlStrData> TXlsxChartMultiLvlStrData::Clone() const {
  auto copy = std::make_unique<TXlsxChartMultiLvlStrData>();
  copy->PtCount = PtCount;
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  copy->Lvl.reserve(Lvl.size());
  for (const auto& level : Lvl) copy->Lvl.push_back(level ? level->Clone() : nullptr);
  return copy;
}

TXlsxChartMultiLvlStrRef::~TXlsxChartMultiLvlStrRef() = default;

std::unique_ptr<TXlsxChartMultiLvlStrRef> TXlsxChartMultiLvlStrRef::Clone(bool diffWorkbook,
                                                                          TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartMultiLvlStrRef>();
  CopyTo(*copy, diffWorkbook, functionCache);
  if (MultiLvlStrCache) copy->MultiLvlStrCache = MultiLvlStrCache->Clone();
  return copy;
}

int32_t TXlsxChartNumValIdxComparer::Compare(const TXlsxChartNumVal* const& a, const TXlsxChartNumVal* const& b) const {
  if (!a) return b ? -1 : 0;
  if (!b) return 1;
  return a->idx < b->idx ? -1 : (a->idx > b->idx ? 1 : 0);
}

}  // namespace dedodiv
