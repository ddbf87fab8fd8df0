// Series of xlsx charts: copies, adjustments, the exchange with public
// series and their per-point options, and the values of literals.

#include "spreadsheet/chart/xlsx_chart_series_base.h"

#include <algorithm>
#include <limits>
#include <string>

#include "spreadsheet/chart/chart_plot_options.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/apivalues/number_format.h"

namespace dedodiv {

namespace {

// The most values a literal is read as, unless it has more points.
constexpr int64_t MaxLiteralValues = 1048576;

// The text for a date the title's number format cannot show.
constexpr char16_t UnshownDate[] = u"#######";

// Drops the code units up to U+0020 at both ends.
UString Trim(const UString& s) {
  size_t first = 0, last = s.size();
  while (first < last && s[first] <= u' ') ++first;
  while (last > first && s[last - 1] <= u' ') --last;
  return s.substr(first, last - first);
}

int32_t ClampToInt32(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The values of a literal's points by index, at most max(points, limit) of
// them; points beyond that are reported.
template <class TPoints, class TGet>
std::vector<TCellValue> PointValues(const TPoints& points, TGet get) {
  if (points.empty()) return {};
  const int64_t cap = std::max<int64_t>(int64_t(points.size()), MaxLiteralValues);
  const int64_t last = points.back().idx;
  const int64_t length = last < 0 ? 0 : (last >= cap ? cap : last + 1);
  std::vector<TCellValue> result(static_cast<size_t>(length));
  size_t k = 0;
  for (int64_t j = 0; j < length; ++j) {
    while (k < points.size() && points[k].idx < j) ++k;
    if (k < points.size() && points[k].idx == j) result[size_t(j)] = get(points[k]);
  }
  const auto dropped = std::count_if(points.begin(), points.end(), [&](const auto& p) { return p.idx >= cap; });
  if (dropped > 0 && TDedoDivTrace::Get_HasListeners()) {
    const std::string count = std::to_string(dropped), limit = std::to_string(cap);
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::Undefined, u"A chart literal has " + UString(count.begin(), count.end()) +
                                      u" points at indexes past the " + UString(limit.begin(), limit.end()) +
                                      u" values it is read as; they were left out."));
  }
  return result;
}

bool IsSeriesNoFill(const IFillStylePtr& fill) { return dynamic_cast<const TNoFill*>(fill.get()) != nullptr; }

}  // namespace

// --- TXlsxChartSerBase ---

TXlsxChartSerBase::~TXlsxChartSerBase() = default;

void TXlsxChartSerBase::CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook, TFunctionCache* functionCache) const {
  dest.Idx = Idx;
  dest.Order = Order;
  dest.Tx = Tx ? Tx->Clone(diffWorkbook, functionCache) : nullptr;
  dest.SpPr = CloneSpPr(SpPr);
  dest.FutureStorage = TFutureStorage::Clone(FutureStorage.get());
}

std::unique_ptr<TXlsxChartSerBase> TXlsxChartSerBase::BaseClone(bool diffWorkbook,
                                                                TFunctionCache* functionCache) const {
  std::unique_ptr<TXlsxChartSerBase> copy = CreateInstance();
  CopyTo(*copy, diffWorkbook, functionCache);
  return copy;
}

void TXlsxChartSerBase::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                           TSheetInfo& sheetInfo) {
  if (Tx && Tx->StrRef) Tx->StrRef->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
}

void TXlsxChartSerBase::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                         TSheetInfo& sheetInfo) {
  if (Tx && Tx->StrRef) Tx->StrRef->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}

void TXlsxChartSerBase::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  if (Tx && Tx->StrRef) Tx->StrRef->ArrangeRenameTable(oldName, newName);
}

void TXlsxChartSerBase::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  if (Tx && Tx->StrRef) Tx->StrRef->ArrangeCopySheet(sheetInfo);
}

void TXlsxChartSerBase::ClearBoundsToExternalSheets() {
  if (Tx && Tx->StrRef) Tx->StrRef->ClearBoundsToExternalSheets();
}

void TXlsxChartSerBase::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  if (Tx && Tx->StrRef) Tx->StrRef->ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
}

bool TXlsxChartSerBase::HasExternRefs() const { return Tx && Tx->StrRef && Tx->StrRef->HasExternRefs(); }

IChartBubbleSeries TXlsxChartSerBase::GetBubblesValuesAndDefinition(TDrawingWorkbook*, IFormulaPrintCells*, int32_t,
                                                                    bool, bool, const TWState&, bool) {
  return nullptr;
}

std::unique_ptr<TXlsxChartFormulaRecord> TXlsxChartSerBase::GetFormula(TDrawingWorkbook* xls, int32_t sheetIndex,
                                                                       const UString& text) {
  const UString sheetName = xls && sheetIndex > 0 ? xls->GetSheetName(sheetIndex) : UString();
  TFormulaConvertTextToInternal parser(xls, sheetIndex, true, text, true, false, true, sheetName, TFmReturnType::Ref,
                                       false);
  parser.Parse();
  return std::make_unique<TXlsxChartFormulaRecord>(parser.GetTokens());
}

UString TXlsxChartSerBase::GetTextDefinition(const TXlsxChartFormulaRecord* formula, IFormulaPrintCells* cells,
                                             const TWState& wState) {
  if (!formula) return UString();
  return TFormulaConvertInternalToText::AsString(*formula->Tokens, 0, 0, cells, wState);
}

void TXlsxChartSerBase::EnsureSpPr(IObjectProperties& props) {
  if (props) return;
  props = std::make_shared<TObjectProperties>();
  props->FShapeOptions = std::make_shared<TShapeProperties>();
}

std::unique_ptr<TXlsxChartSerTx> TXlsxChartSerBase::MakeSerTx(TDrawingWorkbook* xls, int32_t sheetIndex,
                                                              const UString& definition) {
  if (definition.empty()) return nullptr;
  auto tx = std::make_unique<TXlsxChartSerTx>();
  const UString trimmed = Trim(definition);
  if (!trimmed.empty() && trimmed[0] == u'=') {
    tx->StrRef = std::make_unique<TXlsxChartStrRef>();
    tx->StrRef->f = GetFormula(xls, sheetIndex, trimmed);
  } else {
    tx->V = definition;
  }
  return tx;
}

// --- TXlsxChartSerBaseWithAxis ---

TXlsxChartSerBaseWithAxis::~TXlsxChartSerBaseWithAxis() = default;

void TXlsxChartSerBaseWithAxis::CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook,
                                       TFunctionCache* functionCache) const {
  TXlsxChartSerBase::CopyTo(dest, diffWorkbook, functionCache);
  auto& d = dynamic_cast<TXlsxChartSerBaseWithAxis&>(dest);
  d.Cat = Cat ? Cat->Clone(diffWorkbook, functionCache) : nullptr;
  d.Val = Val ? Val->Clone(diffWorkbook, functionCache) : nullptr;
  d.DatalabelsRange = DatalabelsRange ? DatalabelsRange->Clone(diffWorkbook, functionCache) : nullptr;
  d.DLbls = DLbls ? DLbls->Clone(diffWorkbook, functionCache) : nullptr;
  d.DPts = DPts ? DPts->Clone() : nullptr;
}

template <class F>
void TXlsxChartSerBaseWithAxis::ForEachReference(F f) const {
  if (Cat) f(*Cat);
  if (Val) f(*Val);
  if (DatalabelsRange) f(*DatalabelsRange);
  if (DLbls) f(*DLbls);
}

void TXlsxChartSerBaseWithAxis::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                                   TSheetInfo& sheetInfo) {
  TXlsxChartSerBase::ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
  ForEachReference([&](auto& h) { h.ArrangeInsertRange(range, rowCount, colCount, sheetInfo); });
}

void TXlsxChartSerBaseWithAxis::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                                 TSheetInfo& sheetInfo) {
  TXlsxChartSerBase::ArrangeMoveRange(range, newRow, newCol, sheetInfo);
  ForEachReference([&](auto& h) { h.ArrangeMoveRange(range, newRow, newCol, sheetInfo); });
}

void TXlsxChartSerBaseWithAxis::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  TXlsxChartSerBase::ArrangeRenameTable(oldName, newName);
  ForEachReference([&](auto& h) { h.ArrangeRenameTable(oldName, newName); });
}

void TXlsxChartSerBaseWithAxis::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  TXlsxChartSerBase::ArrangeCopySheet(sheetInfo);
  ForEachReference([&](auto& h) { h.ArrangeCopySheet(sheetInfo); });
}

void TXlsxChartSerBaseWithAxis::ClearBoundsToExternalSheets() {
  TXlsxChartSerBase::ClearBoundsToExternalSheets();
  ForEachReference([&](auto& h) { h.ClearBoundsToExternalSheets(); });
}

void TXlsxChartSerBaseWithAxis::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  TXlsxChartSerBase::ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
  ForEachReference([&](auto& h) { h.ArrangeCopyRange(rowOffset, colOffset, sheetInfo); });
}

bool TXlsxChartSerBaseWithAxis::HasExternRefs() const {
  bool found = TXlsxChartSerBase::HasExternRefs();
  ForEachReference([&](auto& h) { found = found || h.HasExternRefs(); });
  return found;
}

void TXlsxChartSerBaseWithAxis::LoadErrorBars(TChartSeries&, TDrawingWorkbook*, int32_t, IFormulaPrintCells*,
                                              const TWState&) {}

void TXlsxChartSerBaseWithAxis::SetErrorBars(TDrawingWorkbook*, int32_t, const TChartErrorBars*,
                                             const TChartErrorBars*) {}

// --- From a public series ---

std::unique_ptr<TXlsxChartNumDataSource> TXlsxChartSerBaseWithAxis::GetNumRefOrLit(
    TDrawingWorkbook* xls, int32_t sheetIndex, const UString& definition, const std::vector<TCellValue>& values,
    const std::vector<UString>& formats) {
  auto source = std::make_unique<TXlsxChartNumDataSource>();
  source->NumRefOrLit = std::make_unique<TXlsxChartNumRef>();
  source->NumRefOrLit->NumCache = std::make_unique<TXlsxChartNumData>();
  if (!definition.empty()) {
    source->NumRefOrLit->f = GetFormula(xls, sheetIndex, definition);
    source->IsNumRef = true;
    return source;
  }
  const bool dates1904 = xls && xls->Get_OptionsDates1904();
  TXlsxChartNumPoints& points = source->NumRefOrLit->NumCache->Pt;
  for (size_t i = 0; i < values.size(); ++i) {
    // Only numbers and errors are points: a text, a blank or a logical
    // value leaves the point missing rather than plotting it as 0.
    const TCellValue value = TExcelTypes::ConvertToAllowedObject(values[i], dates1904);
    if (!value.IsNumber() && !value.IsError()) continue;
    points.push_back(TXlsxChartNumVal{i < formats.size() ? formats[i] : UString(), value, int64_t(i)});
  }
  return source;
}

void TXlsxChartSerBaseWithAxis::SetValue(TDrawingWorkbook* xls, int32_t sheetIndex, const IChartSeries& series,
                                         int32_t seriesIndex) {
  if (!series) return;
  // Every definition is parsed before the series changes.
  std::unique_ptr<TXlsxChartSerTx> tx = MakeSerTx(xls, sheetIndex, series->Get_TitleDefinition());
  std::unique_ptr<TXlsxChartNumDataSource> val = GetNumRefOrLit(
      xls, sheetIndex, series->Get_DataDefinition(), series->Get_DataValues(), series->Get_DataFormats());
  std::unique_ptr<TXlsxChartAxDataSource> cat;
  const std::vector<TCellValue>& categories = series->Get_CategoriesValues();
  if (!series->Get_CategoriesDefinition().empty()) {
    cat = std::make_unique<TXlsxChartAxDataSource>(TAxDataSourceType::NumRef);
    auto ref = std::make_unique<TXlsxChartNumRef>();
    ref->NumCache = std::make_unique<TXlsxChartNumData>();
    ref->f = GetFormula(xls, sheetIndex, series->Get_CategoriesDefinition());
    cat->RefOrLit = std::move(ref);
  } else if (!categories.empty()) {
    const bool numbers = std::all_of(categories.begin(), categories.end(),
                                     [](const TCellValue& v) { return v.IsEmpty() || v.IsNumber(); });
    if (numbers) {
      const bool dates1904 = xls && xls->Get_OptionsDates1904();
      cat = std::make_unique<TXlsxChartAxDataSource>(TAxDataSourceType::NumLit);
      auto lit = std::make_unique<TXlsxChartNumRef>();
      lit->NumCache = std::make_unique<TXlsxChartNumData>();
      for (size_t i = 0; i < categories.size(); ++i)
        lit->NumCache->Pt.push_back(
            TXlsxChartNumVal{UString(), TExcelTypes::ConvertToAllowedObject(categories[i], dates1904), int64_t(i)});
      cat->RefOrLit = std::move(lit);
    } else {
      cat = std::make_unique<TXlsxChartAxDataSource>(TAxDataSourceType::StrLit);
      auto lit = std::make_unique<TXlsxChartStrRef>();
      lit->StrCache = std::make_unique<TXlsxChartStrData>();
      for (size_t i = 0; i < categories.size(); ++i)
        lit->StrCache->Pt.push_back(TXlsxChartStrVal{categories[i].ToSimpleString(), int64_t(i)});
      cat->RefOrLit = std::move(lit);
    }
  }

  // The error bars parse their custom amounts and change only when all
  // parsed, so they go first.
  SetErrorBars(xls, sheetIndex, series->Get_HorizontalErrorBars(), series->Get_VerticalErrorBars());
  Tx = std::move(tx);
  Val = std::move(val);
  Cat = std::move(cat);
  if (series->Get_Options().Count() > 0) SetSeriesOptions(series->Get_Options());
  if (seriesIndex >= 0) {
    Order = seriesIndex;
    Idx = seriesIndex;
  }
}

// --- To a public series ---

std::vector<TCellValue> TXlsxChartSerBaseWithAxis::DataValues(const TXlsxChartNumData& cache,
                                                              std::vector<UString>& formats) {
  std::vector<TCellValue> values = PointValues(cache.Pt, [](const TXlsxChartNumVal& p) { return p.Value; });
  formats.assign(values.size(), cache.FormatCode);
  return values;
}

std::vector<TCellValue> TXlsxChartSerBaseWithAxis::DataValues(const TXlsxChartStrData& cache) {
  return PointValues(cache.Pt, [](const TXlsxChartStrVal& p) { return TCellValue(p.Value); });
}

TXlsxChartValValues TXlsxChartSerBaseWithAxis::GetValValues(const TXlsxChartNumDataSource& source,
                                                            TDrawingWorkbook* xls, IFormulaPrintCells* cells,
                                                            int32_t sheetIndex, bool getDefinitions, bool getValues,
                                                            const TWState& wState, bool dataValuesHidden,
                                                            bool& squareDown) {
  TXlsxChartValValues out;
  const TXlsxChartNumRef* ref = source.NumRefOrLit.get();
  if (getDefinitions && source.IsNumRef && ref) out.Definition = GetTextDefinition(ref->f.get(), cells, wState);
  if (!getValues || !ref) return out;
  if (source.IsNumRef) {
    if (!ref->f) return out;
    bool emptyArray = false;
    TFormulaOrCellArray values = TChartValues::CalcValues(*ref->f->Tokens, xls, sheetIndex, true, out.Formats, false,
                                                          squareDown, dataValuesHidden, emptyArray, false, UString());
    if (values.CellArray) out.Values = std::move(*values.CellArray);
    out.Hidden = emptyArray;
  } else if (ref->NumCache) {
    out.Values = DataValues(*ref->NumCache, out.Formats);
  }
  return out;
}

IChartSeries TXlsxChartSerBaseWithAxis::GetValuesAndDefinition(TDrawingWorkbook* xls, IFormulaPrintCells* cells,
                                                               int32_t sheetIndex, bool getDefinitions,
                                                               bool getValues, bool getOptions,
                                                               const TWState& wState, bool dataValuesHidden,
                                                               int32_t chartOptionsIndex) {
  IChartSeries series = TChartSeries_Create();
  bool squareDown = true;

  if (Tx) {
    const TXlsxChartFormulaRecord* f = Tx->StrRef ? Tx->StrRef->f.get() : nullptr;
    if (getDefinitions) series->Set_TitleDefinition(Tx->StrRef ? GetTextDefinition(f, cells, wState) : Tx->V);
    if (getValues) {
      std::vector<TCellValue> names;
      TChartFormatList formats;
      if (f) {
        bool emptyArray = false;
        TFormulaOrCellArray values = TChartValues::CalcValues(*f->Tokens, xls, sheetIndex, true, formats, false,
                                                              squareDown, dataValuesHidden, emptyArray, false,
                                                              UString());
        if (values.CellArray) names = std::move(*values.CellArray);
      } else if (Tx->StrRef && Tx->StrRef->StrCache) {
        names = DataValues(*Tx->StrRef->StrCache);
      } else if (!Tx->StrRef) {
        names.push_back(TCellValue(Tx->V));
      }
      if (!names.empty()) {
        TNumberFormatWorkbook workbook;
        workbook.OptionsDates1904 = xls && xls->Get_OptionsDates1904();
        workbook.Palette = xls;
        UString title;
        for (size_t i = 0; i < names.size(); ++i) {
          TUIColor color;
          if (i > 0) title += u' ';
          title += TZozNumberFormat::FormatValue(names[i], i < formats.size() ? formats[i] : UString(), &workbook,
                                                 color, false, UnshownDate)
                       .ToString();
        }
        series->Set_TitleValue(TCellValue(title));
      }
    }
  }

  if (Val) {
    TXlsxChartValValues values =
        GetValValues(*Val, xls, cells, sheetIndex, getDefinitions, getValues, wState, dataValuesHidden, squareDown);
    if (getDefinitions) series->Set_DataDefinition(values.Definition);
    if (getValues) {
      series->Set_DataValues(std::move(values.Values));
      series->Set_DataFormats(std::move(values.Formats));
      series->Set_DataValuesHidden(values.Hidden);
    }
  }

  if (Cat) {
    const TXlsxChartRef* ref = Cat->RefOrLit.get();
    const bool literal = Cat->SourceType == TAxDataSourceType::StrLit || Cat->SourceType == TAxDataSourceType::NumLit;
    if (getDefinitions && !literal && ref) series->Set_CategoriesDefinition(GetTextDefinition(ref->f.get(), cells, wState));
    if (getValues && ref) {
      if (ref->f) {
        const bool saved = squareDown;
        bool emptyArray = false;
        TChartFormatList formats;
        TFormulaOrCellArray values = TChartValues::CalcValues(*ref->f->Tokens, xls, sheetIndex, true, formats, true,
                                                              squareDown, dataValuesHidden, emptyArray, false,
                                                              UString());
        series->Set_CategoriesValues(values.CellArray ? std::move(*values.CellArray) : std::vector<TCellValue>());
        series->Set_CategoriesFormats(std::move(formats));
        bool rawSquareDown = saved;
        TChartFormatList rawFormats;
        const TFormulaOrCellArray raw = TChartValues::CalcValues(*ref->f->Tokens, xls, sheetIndex, true, rawFormats,
                                                                 true, rawSquareDown, dataValuesHidden, emptyArray,
                                                                 true, UString());
        TFormulaValueArray wrapped = TChartValues::WrapMultiArray(squareDown, raw);
        series->Set_CategoriesFormatsArray(TChartValues::Make2Dim(!squareDown, wrapped, rawFormats));
        series->Set_CategoriesValuesArray(std::move(wrapped));
      } else if (const auto* numbers = dynamic_cast<const TXlsxChartNumRef*>(ref); numbers && numbers->NumCache) {
        std::vector<UString> formats;
        series->Set_CategoriesValues(DataValues(*numbers->NumCache, formats));
        series->Set_CategoriesFormats(std::move(formats));
      } else if (const auto* strings = dynamic_cast<const TXlsxChartStrRef*>(ref); strings && strings->StrCache) {
        series->Set_CategoriesValues(DataValues(*strings->StrCache));
      }
    }
  }

  series->Set_ChartOptionsIndex(chartOptionsIndex);
  series->Set_SeriesIndex(ClampToInt32(Order));
  series->Set_SeriesNumber(ClampToInt32(Idx));
  if (getOptions) GetSeriesOptions(series->Get_Options());
  LoadErrorBars(*series, xls, sheetIndex, cells, wState);
  return series;
}

// --- Per-point formatting ---

void TXlsxChartSerBaseWithAxis::SetFillAndLine(const TChartSeriesOptions& options, IObjectProperties& spPr) {
  if (const IChartSeriesFillOptions& fill = options.FFillOptions) {
    EnsureSpPr(spPr);
    if (fill->Get_InvertedFill()) spPr->Set_InvertedFill(fill->Get_InvertedFill()->Clone());
    if (fill->Get_Fill()) spPr->Set_ShapeFill(fill->Get_Fill()->Clone());
  }
  if (const IChartSeriesLineOptions& line = options.FLineOptions) {
    EnsureSpPr(spPr);
    if (line->Get_Line()) spPr->Set_ShapeBorder(line->Get_Line()->Clone());
  }
}

void TXlsxChartSerBaseWithAxis::SetMarkerOptions(const TChartSeriesOptions& options,
                                                 std::unique_ptr<TXlsxChartMarker>& marker) {
  const TChartSeriesMarkerOptions* m = options.MarkerOptions();
  if (!m) return;
  auto made = std::make_unique<TXlsxChartMarker>();
  EnsureSpPr(made->SpPr);
  if (m->FFill) made->SpPr->Set_ShapeFill(TShapeFill_Create(!IsSeriesNoFill(m->FFill), m->FFill->Clone()));
  if (m->FLineFormat && m->FLineFormat->Get_Line()) made->SpPr->Set_ShapeBorder(m->FLineFormat->Get_Line()->Clone());
  made->Symbol = m->FMarkerType;
  made->Size = m->FMarkerSize / 20;
  made->IsAutomaticShape = m->FAutomaticShape;
  marker = std::move(made);
}

void TXlsxChartSerBaseWithAxis::SetDefaultSeriesOptions(const TChartSeriesOptions& options) {
  SetFillAndLine(options, SpPr);
}

void TXlsxChartSerBaseWithAxis::SetSeriesOptions(const TSeriesOptionsList& list) {
  auto points = std::make_unique<TXlsxChartDPtList>();
  for (const auto& [pointNumber, options] : list) {
    if (!options) continue;
    if (pointNumber == -1) {
      SetDefaultSeriesOptions(*options);
      continue;
    }
    auto point = std::make_unique<TXlsxChartDPt>();
    point->Idx = pointNumber;
    SetFillAndLine(*options, point->SpPr);
    if (options->FFillOptions) point->InvertIfNegative = options->FFillOptions->Get_InvertNegativeValues();
    if (const TChartSeriesPieOptions* pie = options->PieOptions(); pie && pie->FSliceDistance > 0)
      point->Explosion = int64_t(pie->FSliceDistance);
    SetMarkerOptions(*options, point->Marker);
    if (const TChartSeriesMiscOptions* misc = options->MiscOptions()) {
      point->Bubble3D = misc->FBubbles3D;
      SetSeriesSmooth(misc->FSmoothedLines);
    }
    points->Points.push_back(std::move(point));
  }
  DPts = std::move(points);
}

IChartSeriesFillOptions TXlsxChartSerBaseWithAxis::GetFillOptions(const IObjectProperties& spPr,
                                                                  bool invertIfNegative) {
  if (!spPr) return nullptr;
  const IShapeFill fill = spPr->Get_ShapeFill();
  const IShapeFill inverted = spPr->Get_InvertedFill();
  return TChartSeriesFillOptions_Create(fill ? fill->Clone() : nullptr, inverted ? inverted->Clone() : nullptr, !fill,
                                        invertIfNegative);
}

IChartSeriesLineOptions TXlsxChartSerBaseWithAxis::GetLineOptions(const IObjectProperties& spPr) {
  if (!spPr) return nullptr;
  const IShapeLine line = spPr->Get_ShapeBorder();
  return TChartSeriesLineOptions_Create(line ? line->Clone() : nullptr, !line);
}

std::unique_ptr<TChartSeriesMarkerOptions> TXlsxChartSerBaseWithAxis::GetMarkerOptions(
    const TXlsxChartMarker* marker) {
  if (!marker) return nullptr;
  const IShapeLine border = marker->SpPr ? marker->SpPr->Get_ShapeBorder() : nullptr;
  const IShapeFill fill = marker->SpPr ? marker->SpPr->Get_ShapeFill() : nullptr;
  const IFillStylePtr fillStyle = fill ? fill->Get_FillStyle() : nullptr;
  return std::make_unique<TChartSeriesMarkerOptions>(
      TChartLineOptions_Create(border ? border->Clone() : nullptr), fillStyle ? fillStyle->Clone() : nullptr,
      marker->Symbol, !fill || !fillStyle, !border || !border->Get_LineStyle(), marker->Size * 20, TUISize{},
      marker->IsAutomaticShape);
}

std::unique_ptr<TChartSeriesPieOptions> TXlsxChartSerBaseWithAxis::GetPieOptions(const NullableInt64& explosion) {
  if (!explosion.HasValue()) return nullptr;
  const int64_t v = explosion.Value();
  return std::make_unique<TChartSeriesPieOptions>(v >= 0 && v <= std::numeric_limits<int32_t>::max() ? int32_t(v) : 0);
}

std::unique_ptr<TChartSeriesOptions> TXlsxChartSerBaseWithAxis::GetOneSeriesOption(bool smooth, int32_t pointNumber,
                                                                                   const TXlsxChartDPt& point) {
  return TChartSeriesOptions::CreateNoClone(pointNumber, GetFillOptions(point.SpPr, point.InvertIfNegative),
                                            GetLineOptions(point.SpPr), GetPieOptions(point.Explosion),
                                            GetMarkerOptions(point.Marker.get()),
                                            std::make_unique<TChartSeriesMiscOptions>(smooth, point.Bubble3D, false),
                                            true);
}

void TXlsxChartSerBaseWithAxis::GetSeriesOptions(TSeriesOptionsList& list) const {
  if (DPts) {
    const bool smooth = GetSeriesSmooth();
    for (const auto& point : DPts->Points) {
      if (!point || point->Idx < 0 || point->Idx > std::numeric_limits<int32_t>::max() - 1) continue;
      const int32_t index = int32_t(point->Idx);
      list.SetItem(index, GetOneSeriesOption(smooth, index, *point));
    }
  }
  list.SetItem(-1, GetDefaultSeriesOptions());
}

}  // namespace dedodiv
