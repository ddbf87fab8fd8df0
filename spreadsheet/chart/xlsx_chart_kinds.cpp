// Series and chart groups of xlsx charts: deep copies, the adjustments of
// error bars, trendline labels and bubble sizes, the exchange of error bars
// and bubble sizes with the public series, and each series kind's options
// for the whole series.

#include "spreadsheet/chart/xlsx_chart_kinds.h"

namespace dedodiv {

namespace {

std::unique_ptr<TChartSeriesOptions> WholeSeriesOptions(IChartSeriesFillOptions fill, IChartSeriesLineOptions line,
                                                       std::unique_ptr<TChartSeriesPieOptions> pie,
                                                       std::unique_ptr<TChartSeriesMarkerOptions> marker,
                                                       std::unique_ptr<TChartSeriesMiscOptions> misc) {
  return TChartSeriesOptions::CreateNoClone(-1, std::move(fill), std::move(line), std::move(pie), std::move(marker),
                                            std::move(misc), true);
}

std::vector<IObjectProperties> CloneSpPrList(const std::vector<IObjectProperties>& list) {
  std::vector<IObjectProperties> copy;
  copy.reserve(list.size());
  for (const IObjectProperties& props : list) copy.push_back(CloneSpPr(props));
  return copy;
}

// The custom amounts of a public error bar as a values source: none when
// there is neither a definition nor values.
std::unique_ptr<TXlsxChartNumDataSource> GetPlusMinus(TDrawingWorkbook* xls, int32_t sheetIndex,
                                                      const UString& definition,
                                                      const std::vector<TCellValue>& values) {
  if (definition.empty() && values.empty()) return nullptr;
  return TXlsxChartSerBaseWithAxis::GetNumRefOrLit(xls, sheetIndex, definition, values, {});
}

std::unique_ptr<TXlsxChartErrBars> GetErrorBar(TDrawingWorkbook* xls, int32_t sheetIndex, const TChartErrorBars& bars) {
  auto made = std::make_unique<TXlsxChartErrBars>();
  made->ErrDir = TXlsxChartErrBars::FromPublic(bars.FDirection);
  made->ErrBarType = TXlsxChartErrBars::FromPublic(bars.FBarType);
  made->ErrValType = TXlsxChartErrBars::FromPublic(bars.FErrorType);
  made->NoEndCap = !bars.FIsTShaped;
  made->Val = bars.FNumValue;
  if (bars.FLineOptions && bars.FLineOptions->Get_Line()) {
    TXlsxChartSerBase::EnsureSpPr(made->SpPr);
    made->SpPr->Set_ShapeBorder(bars.FLineOptions->Get_Line()->Clone());
  }
  made->Plus = GetPlusMinus(xls, sheetIndex, bars.FCustomDefPlus, bars.FCustomValuesPlus);
  made->Minus = GetPlusMinus(xls, sheetIndex, bars.FCustomDefMinus, bars.FCustomValuesMinus);
  return made;
}

}  // namespace

// --- Series with error bars ---

TXlsxChartSerBaseWithAxisAndErrBars::~TXlsxChartSerBaseWithAxisAndErrBars() = default;

void TXlsxChartSerBaseWithAxisAndErrBars::CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook,
                                                 TFunctionCache* functionCache) const {
  TXlsxChartSerBaseWithAxis::CopyTo(dest, diffWorkbook, functionCache);
  auto& d = dynamic_cast<TXlsxChartSerBaseWithAxisAndErrBars&>(dest);
  d.ErrBars.clear();
  d.ErrBars.reserve(ErrBars.size());
  for (const auto& bars : ErrBars) d.ErrBars.push_back(bars ? bars->Clone(diffWorkbook, functionCache) : nullptr);
  d.Trendline = Trendline ? Trendline->Clone(diffWorkbook, functionCache) : nullptr;
}

template <class F>
void TXlsxChartSerBaseWithAxisAndErrBars::ForEachExtra(F f) const {
  for (const auto& bars : ErrBars)
    if (bars) f(*bars);
  if (Trendline && Trendline->TrendlineLbl && Trendline->TrendlineLbl->Tx) f(*Trendline->TrendlineLbl->Tx);
}

void TXlsxChartSerBaseWithAxisAndErrBars::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount,
                                                             int32_t colCount, TSheetInfo& sheetInfo) {
  TXlsxChartSerBaseWithAxis::ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
  ForEachExtra([&](auto& h) { h.ArrangeInsertRange(range, rowCount, colCount, sheetInfo); });
}

void TXlsxChartSerBaseWithAxisAndErrBars::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                                           TSheetInfo& sheetInfo) {
  TXlsxChartSerBaseWithAxis::ArrangeMoveRange(range, newRow, newCol, sheetInfo);
  ForEachExtra([&](auto& h) { h.ArrangeMoveRange(range, newRow, newCol, sheetInfo); });
}

void TXlsxChartSerBaseWithAxisAndErrBars::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  TXlsxChartSerBaseWithAxis::ArrangeRenameTable(oldName, newName);
  ForEachExtra([&](auto& h) { h.ArrangeRenameTable(oldName, newName); });
}

void TXlsxChartSerBaseWithAxisAndErrBars::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  TXlsxChartSerBaseWithAxis::ArrangeCopySheet(sheetInfo);
  ForEachExtra([&](auto& h) { h.ArrangeCopySheet(sheetInfo); });
}

void TXlsxChartSerBaseWithAxisAndErrBars::ClearBoundsToExternalSheets() {
  TXlsxChartSerBaseWithAxis::ClearBoundsToExternalSheets();
  ForEachExtra([&](auto& h) { h.ClearBoundsToExternalSheets(); });
}

void TXlsxChartSerBaseWithAxisAndErrBars::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset,
                                                           TSheetInfo& sheetInfo) {
  TXlsxChartSerBaseWithAxis::ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
  ForEachExtra([&](auto& h) { h.ArrangeCopyRange(rowOffset, colOffset, sheetInfo); });
}

bool TXlsxChartSerBaseWithAxisAndErrBars::HasExternRefs() const {
  bool found = TXlsxChartSerBaseWithAxis::HasExternRefs();
  ForEachExtra([&](auto& h) { found = found || h.HasExternRefs(); });
  return found;
}

void TXlsxChartSerBaseWithAxisAndErrBars::LoadErrorBars(TChartSeries& series, TDrawingWorkbook* xls,
                                                        int32_t sheetIndex, IFormulaPrintCells* cells,
                                                        const TWState& wState) {
  auto definition = [&](const TXlsxChartNumDataSource* source) {
    const TXlsxChartNumRef* ref = source ? source->NumRefOrLit.get() : nullptr;
    return ref && ref->f ? GetTextDefinition(ref->f.get(), cells, wState) : UString();
  };
  auto values = [&](const TXlsxChartNumDataSource* source) {
    if (!source) return std::vector<TCellValue>();
    bool squareDown = true;
    return GetValValues(*source, xls, cells, sheetIndex, false, true, wState, true, squareDown).Values;
  };
  for (const auto& e : ErrBars) {
    if (!e) continue;
    const IShapeLine border = e->SpPr ? e->SpPr->Get_ShapeBorder() : nullptr;
    auto bars = std::make_unique<TChartErrorBars>(
        TXlsxChartErrBars::ToPublic(e->ErrDir), TXlsxChartErrBars::ToPublic(e->ErrBarType),
        TXlsxChartErrBars::ToPublic(e->ErrValType), !e->NoEndCap, e->Val,
        border ? TChartLineOptions_Create(border->Clone()) : nullptr, definition(e->Plus.get()),
        values(e->Plus.get()), definition(e->Minus.get()), values(e->Minus.get()));
    if (bars->FDirection == TChartErrorBarDirection::Vertical)
      series.Set_VerticalErrorBars(std::move(bars));
    else
      series.Set_HorizontalErrorBars(std::move(bars));
  }
}

void TXlsxChartSerBaseWithAxisAndErrBars::SetErrorBars(TDrawingWorkbook* xls, int32_t sheetIndex,
                                                       const TChartErrorBars* horizontalErrorBars,
                                                       const TChartErrorBars* verticalErrorBars) {
  std::vector<std::unique_ptr<TXlsxChartErrBars>> made;
  if (horizontalErrorBars) made.push_back(GetErrorBar(xls, sheetIndex, *horizontalErrorBars));
  if (verticalErrorBars) made.push_back(GetErrorBar(xls, sheetIndex, *verticalErrorBars));
  ErrBars = std::move(made);
}

// --- Series kinds ---

void TXlsxChartAreaSer::CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook, TFunctionCache* functionCache) const {
  TXlsxChartSerBaseWithAxisAndErrBars::CopyTo(dest, diffWorkbook, functionCache);
  auto& d = dynamic_cast<TXlsxChartAreaSer&>(dest);
  d.PictureOptions = PictureOptions ? PictureOptions->Clone() : nullptr;
}

std::unique_ptr<TChartSeriesOptions> TXlsxChartAreaSer::GetDefaultSeriesOptions() const {
  return WholeSeriesOptions(GetFillOptions(SpPr, false), GetLineOptions(SpPr), nullptr, nullptr, nullptr);
}

void TXlsxChartLineSer::CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook, TFunctionCache* functionCache) const {
  TXlsxChartSerBaseWithAxisAndErrBars::CopyTo(dest, diffWorkbook, functionCache);
  auto& d = dynamic_cast<TXlsxChartLineSer&>(dest);
  d.Marker = Marker ? Marker->Clone() : nullptr;
  d.Smooth = Smooth;
}

std::unique_ptr<TChartSeriesOptions> TXlsxChartLineSer::GetDefaultSeriesOptions() const {
  return WholeSeriesOptions(GetFillOptions(SpPr, false), GetLineOptions(SpPr), nullptr,
                            GetMarkerOptions(Marker.get()),
                            std::make_unique<TChartSeriesMiscOptions>(Smooth, false, false));
}

void TXlsxChartLineSer::SetDefaultSeriesOptions(const TChartSeriesOptions& options) {
  TXlsxChartSerBaseWithAxisAndErrBars::SetDefaultSeriesOptions(options);
  SetMarkerOptions(options, Marker);
  if (const TChartSeriesMiscOptions* misc = options.MiscOptions()) Smooth = misc->FSmoothedLines;
}

void TXlsxChartRadarSer::CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook, TFunctionCache* functionCache) const {
  TXlsxChartSerBaseWithAxis::CopyTo(dest, diffWorkbook, functionCache);
  auto& d = dynamic_cast<TXlsxChartRadarSer&>(dest);
  d.Marker = Marker ? Marker->Clone() : nullptr;
}

std::unique_ptr<TChartSeriesOptions> TXlsxChartRadarSer::GetDefaultSeriesOptions() const {
  return WholeSeriesOptions(GetFillOptions(SpPr, false), GetLineOptions(SpPr), nullptr,
                            GetMarkerOptions(Marker.get()), nullptr);
}

void TXlsxChartRadarSer::SetDefaultSeriesOptions(const TChartSeriesOptions& options) {
  TXlsxChartSerBaseWithAxis::SetDefaultSeriesOptions(options);
  SetMarkerOptions(options, Marker);
}

void TXlsxChartScatterSer::CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook, TFunctionCache* functionCache) const {
  TXlsxChartSerBaseWithAxisAndErrBars::CopyTo(dest, diffWorkbook, functionCache);
  auto& d = dynamic_cast<TXlsxChartScatterSer&>(dest);
  d.Marker = Marker ? Marker->Clone() : nullptr;
  d.Smooth = Smooth;
}

std::unique_ptr<TChartSeriesOptions> TXlsxChartScatterSer::GetDefaultSeriesOptions() const {
  return WholeSeriesOptions(GetFillOptions(SpPr, false), GetLineOptions(SpPr), nullptr,
                            GetMarkerOptions(Marker.get()),
                            std::make_unique<TChartSeriesMiscOptions>(Smooth, false, false));
}

void TXlsxChartScatterSer::SetDefaultSeriesOptions(const TChartSeriesOptions& options) {
  TXlsxChartSerBaseWithAxisAndErrBars::SetDefaultSeriesOptions(options);
  SetMarkerOptions(options, Marker);
  if (const TChartSeriesMiscOptions* misc = options.MiscOptions()) Smooth = misc->FSmoothedLines;
}

void TXlsxChartPieSer::CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook, TFunctionCache* functionCache) const {
  TXlsxChartSerBaseWithAxis::CopyTo(dest, diffWorkbook, functionCache);
  dynamic_cast<TXlsxChartPieSer&>(dest).Explosion = Explosion;
}

std::unique_ptr<TChartSeriesOptions> TXlsxChartPieSer::GetDefaultSeriesOptions() const {
  return WholeSeriesOptions(GetFillOptions(SpPr, false), GetLineOptions(SpPr), GetPieOptions(NullableInt64(Explosion)),
                            nullptr, nullptr);
}

void TXlsxChartPieSer::SetDefaultSeriesOptions(const TChartSeriesOptions& options) {
  TXlsxChartSerBaseWithAxis::SetDefaultSeriesOptions(options);
  if (const TChartSeriesPieOptions* pie = options.PieOptions()) Explosion = pie->FSliceDistance;
}

void TXlsxChartBarSer::CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook, TFunctionCache* functionCache) const {
  TXlsxChartSerBaseWithAxisAndErrBars::CopyTo(dest, diffWorkbook, functionCache);
  auto& d = dynamic_cast<TXlsxChartBarSer&>(dest);
  d.InvertIfNegative = InvertIfNegative;
  d.PictureOptions = PictureOptions ? PictureOptions->Clone() : nullptr;
  d.Shape = Shape;
}

std::unique_ptr<TChartSeriesOptions> TXlsxChartBarSer::GetDefaultSeriesOptions() const {
  return WholeSeriesOptions(GetFillOptions(SpPr, InvertIfNegative), GetLineOptions(SpPr), nullptr, nullptr, nullptr);
}

void TXlsxChartBarSer::SetDefaultSeriesOptions(const TChartSeriesOptions& options) {
  TXlsxChartSerBaseWithAxisAndErrBars::SetDefaultSeriesOptions(options);
  if (options.FFillOptions) InvertIfNegative = options.FFillOptions->Get_InvertNegativeValues();
}

std::unique_ptr<TChartSeriesOptions> TXlsxChartSurfaceSer::GetDefaultSeriesOptions() const {
  return WholeSeriesOptions(GetFillOptions(SpPr, false), GetLineOptions(SpPr), nullptr, nullptr, nullptr);
}

TXlsxChartBubbleSer::~TXlsxChartBubbleSer() = default;

void TXlsxChartBubbleSer::CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook, TFunctionCache* functionCache) const {
  TXlsxChartSerBaseWithAxisAndErrBars::CopyTo(dest, diffWorkbook, functionCache);
  auto& d = dynamic_cast<TXlsxChartBubbleSer&>(dest);
  d.InvertIfNegative = InvertIfNegative;
  d.BubbleSize = BubbleSize ? BubbleSize->Clone(diffWorkbook, functionCache) : nullptr;
  d.Bubble3D = Bubble3D;
}

std::unique_ptr<TChartSeriesOptions> TXlsxChartBubbleSer::GetDefaultSeriesOptions() const {
  return WholeSeriesOptions(GetFillOptions(SpPr, InvertIfNegative), GetLineOptions(SpPr), nullptr, nullptr,
                            std::make_unique<TChartSeriesMiscOptions>(false, Bubble3D, false));
}

void TXlsxChartBubbleSer::SetDefaultSeriesOptions(const TChartSeriesOptions& options) {
  TXlsxChartSerBaseWithAxisAndErrBars::SetDefaultSeriesOptions(options);
  if (options.FFillOptions) InvertIfNegative = options.FFillOptions->Get_InvertNegativeValues();
  if (const TChartSeriesMiscOptions* misc = options.MiscOptions()) Bubble3D = misc->FBubbles3D;
}

void TXlsxChartBubbleSer::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                             TSheetInfo& sheetInfo) {
  TXlsxChartSerBaseWithAxisAndErrBars::ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
  if (BubbleSize) BubbleSize->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
}

void TXlsxChartBubbleSer::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                           TSheetInfo& sheetInfo) {
  TXlsxChartSerBaseWithAxisAndErrBars::ArrangeMoveRange(range, newRow, newCol, sheetInfo);
  if (BubbleSize) BubbleSize->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}

void TXlsxChartBubbleSer::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  TXlsxChartSerBaseWithAxisAndErrBars::ArrangeRenameTable(oldName, newName);
  if (BubbleSize) BubbleSize->ArrangeRenameTable(oldName, newName);
}

void TXlsxChartBubbleSer::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  TXlsxChartSerBaseWithAxisAndErrBars::ArrangeCopySheet(sheetInfo);
  if (BubbleSize) BubbleSize->ArrangeCopySheet(sheetInfo);
}

void TXlsxChartBubbleSer::ClearBoundsToExternalSheets() {
  TXlsxChartSerBaseWithAxisAndErrBars::ClearBoundsToExternalSheets();
  if (BubbleSize) BubbleSize->ClearBoundsToExternalSheets();
}

void TXlsxChartBubbleSer::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  TXlsxChartSerBaseWithAxisAndErrBars::ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
  if (BubbleSize) BubbleSize->ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
}

bool TXlsxChartBubbleSer::HasExternRefs() const {
  return TXlsxChartSerBaseWithAxisAndErrBars::HasExternRefs() || (BubbleSize && BubbleSize->HasExternRefs());
}

IChartBubbleSeries TXlsxChartBubbleSer::GetBubblesValuesAndDefinition(TDrawingWorkbook* xls, IFormulaPrintCells* cells,
                                                                      int32_t sheetIndex, bool getDefinitions,
                                                                      bool getValues, const TWState& wState,
                                                                      bool dataValuesHidden) {
  IChartBubbleSeries result = TChartBubbleSeries_Create();
  if (!BubbleSize) return result;
  if (getDefinitions && BubbleSize->NumRefOrLit)
    result->Set_DataDefinition(BubbleSize->IsNumRef ? GetTextDefinition(BubbleSize->NumRefOrLit->f.get(), cells, wState)
                                                    : UString());
  if (getValues) {
    bool squareDown = true;
    result->Set_DataValues(
        GetValValues(*BubbleSize, xls, cells, sheetIndex, false, true, wState, dataValuesHidden, squareDown).Values);
  }
  return result;
}

void TXlsxChartBubbleSer::SetBubbleValues(TDrawingWorkbook* xls, int32_t sheetIndex, const TChartBubbleSeries& series) {
  BubbleSize = GetNumRefOrLit(xls, sheetIndex, series.Get_DataDefinition(), series.Get_DataValues(), {});
}

// --- Chart groups ---

void TXlsxAreaChartShared::CopyTo(TXlsxAreaChartShared& dest, bool diffWorkbook,
                                  TFunctionCache* functionCache) const {
  TXlsxChartGroupOf::CopyTo(dest, diffWorkbook, functionCache);
  dest.Grouping = Grouping;
  dest.VaryColors = VaryColors;
  dest.DropLines = CloneSpPr(DropLines);
}

std::unique_ptr<TXlsxAreaChart> TXlsxAreaChart::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxAreaChart>();
  CopyTo(*copy, diffWorkbook, functionCache);
  return copy;
}

std::unique_ptr<TXlsxArea3DChart> TXlsxArea3DChart::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxArea3DChart>();
  CopyTo(*copy, diffWorkbook, functionCache);
  copy->GapDepth = GapDepth;
  return copy;
}

void TXlsxLineChartShared::CopyTo(TXlsxLineChartShared& dest, bool diffWorkbook,
                                  TFunctionCache* functionCache) const {
  TXlsxChartGroupOf::CopyTo(dest, diffWorkbook, functionCache);
  dest.Grouping = Grouping;
  dest.VaryColors = VaryColors;
  dest.DropLines = CloneSpPr(DropLines);
}

TXlsxLineChart::~TXlsxLineChart() = default;

std::unique_ptr<TXlsxLineChart> TXlsxLineChart::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxLineChart>();
  CopyTo(*copy, diffWorkbook, functionCache);
  copy->HiLowLines = CloneSpPr(HiLowLines);
  copy->UpDownBars = UpDownBars ? UpDownBars->Clone() : nullptr;
  copy->Marker = Marker;
  copy->Smooth = Smooth;
  return copy;
}

std::unique_ptr<TXlsxLine3DChart> TXlsxLine3DChart::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxLine3DChart>();
  CopyTo(*copy, diffWorkbook, functionCache);
  copy->GapDepth = GapDepth;
  return copy;
}

TXlsxStockChart::~TXlsxStockChart() = default;

std::unique_ptr<TXlsxStockChart> TXlsxStockChart::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxStockChart>();
  CopyTo(*copy, diffWorkbook, functionCache);
  copy->DropLines = CloneSpPr(DropLines);
  copy->HiLowLines = CloneSpPr(HiLowLines);
  copy->UpDownBars = UpDownBars ? UpDownBars->Clone() : nullptr;
  return copy;
}

std::unique_ptr<TXlsxRadarChart> TXlsxRadarChart::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxRadarChart>();
  CopyTo(*copy, diffWorkbook, functionCache);
  copy->RadarStyle = RadarStyle;
  copy->VaryColors = VaryColors;
  return copy;
}

std::unique_ptr<TXlsxScatterChart> TXlsxScatterChart::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxScatterChart>();
  CopyTo(*copy, diffWorkbook, functionCache);
  copy->ScatterStyle = ScatterStyle;
  copy->VaryColors = VaryColors;
  return copy;
}

void TXlsxPieChartShared::CopyTo(TXlsxPieChartShared& dest, bool diffWorkbook, TFunctionCache* functionCache) const {
  TXlsxChartGroupOf::CopyTo(dest, diffWorkbook, functionCache);
  dest.VaryColors = VaryColors;
}

std::unique_ptr<TXlsxPieChart> TXlsxPieChart::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxPieChart>();
  CopyTo(*copy, diffWorkbook, functionCache);
  copy->FirstSliceAng = FirstSliceAng;
  return copy;
}

std::unique_ptr<TXlsxPie3DChart> TXlsxPie3DChart::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxPie3DChart>();
  CopyTo(*copy, diffWorkbook, functionCache);
  return copy;
}

std::unique_ptr<TXlsxDoughnutChart> TXlsxDoughnutChart::Clone(bool diffWorkbook,
                                                              TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxDoughnutChart>();
  CopyTo(*copy, diffWorkbook, functionCache);
  copy->FirstSliceAng = FirstSliceAng;
  copy->HoleSize = HoleSize;
  return copy;
}

std::unique_ptr<TXlsxOfPieChart> TXlsxOfPieChart::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxOfPieChart>();
  CopyTo(*copy, diffWorkbook, functionCache);
  copy->OfPieType = OfPieType;
  copy->GapWidth = GapWidth;
  copy->SplitType = SplitType;
  copy->SplitPos = SplitPos;
  copy->CustSplit = CloneInt64Array(CustSplit);
  copy->SecondPieSize = SecondPieSize;
  copy->SerLines = CloneSpPrList(SerLines);
  return copy;
}

void TXlsxBarChartShared::CopyTo(TXlsxBarChartShared& dest, bool diffWorkbook, TFunctionCache* functionCache) const {
  TXlsxChartGroupOf::CopyTo(dest, diffWorkbook, functionCache);
  dest.BarDir = BarDir;
  dest.Grouping = Grouping;
  dest.VaryColors = VaryColors;
}

std::unique_ptr<TXlsxBarChart> TXlsxBarChart::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxBarChart>();
  CopyTo(*copy, diffWorkbook, functionCache);
  copy->GapWidth = GapWidth;
  copy->Overlap = Overlap;
  copy->SerLines = CloneSpPrList(SerLines);
  return copy;
}

std::unique_ptr<TXlsxBar3DChart> TXlsxBar3DChart::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxBar3DChart>();
  CopyTo(*copy, diffWorkbook, functionCache);
  copy->GapWidth = GapWidth;
  copy->GapDepth = GapDepth;
  copy->Shape = Shape;
  return copy;
}

std::unique_ptr<TXlsxChartBandFmt> TXlsxChartBandFmt::Clone() const {
  auto copy = std::make_unique<TXlsxChartBandFmt>();
  copy->Idx = Idx;
  copy->SpPr = CloneSpPr(SpPr);
  return copy;
}

TXlsxSurfaceChartShared::~TXlsxSurfaceChartShared() = default;

void TXlsxSurfaceChartShared::CopyTo(TXlsxSurfaceChartShared& dest, bool diffWorkbook,
                                     TFunctionCache* functionCache) const {
  TXlsxChartGroupOf::CopyTo(dest, diffWorkbook, functionCache);
  dest.Wireframe = Wireframe;
  dest.BandFmts.clear();
  dest.BandFmts.reserve(BandFmts.size());
  for (const auto& band : BandFmts) dest.BandFmts.push_back(band ? band->Clone() : nullptr);
}

std::unique_ptr<TXlsxSurfaceChart> TXlsxSurfaceChart::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxSurfaceChart>();
  CopyTo(*copy, diffWorkbook, functionCache);
  return copy;
}

std::unique_ptr<TXlsxSurface3DChart> TXlsxSurface3DChart::Clone(bool diffWorkbook,
                                                                TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxSurface3DChart>();
  CopyTo(*copy, diffWorkbook, functionCache);
  return copy;
}

std::unique_ptr<TXlsxBubbleChart> TXlsxBubbleChart::Clone(bool diffWorkbook, TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxBubbleChart>();
  CopyTo(*copy, diffWorkbook, functionCache);
  copy->VaryColors = VaryColors;
  copy->Bubble3D = Bubble3D;
  copy->BubbleScale = BubbleScale;
  copy->ShowNegBubbles = ShowNegBubbles;
  copy->SizeRepresents = SizeRepresents;
  return copy;
}

}  // namespace dedodiv
