// The SERIES record as the chart API sees it: its subtree read into the
// public series (definitions, values, formats, options and the error bars
// of its pseudo-series), a new subtree built from a public series, the
// definitions of an existing one changed, and the plot area of an axis
// group.
//
// A subtree under construction registers its series links in the chart's
// cache as they are added; a build that fails takes them out again before
// the records go, so the cache never names a freed link.

#include <algorithm>
#include <memory>
#include <vector>

#include "spreadsheet/chart/chart_ai_record.h"
#include "spreadsheet/chart/chart_format_records.h"
#include "spreadsheet/chart/chart_label_records.h"
#include "spreadsheet/chart/chart_layout_records.h"
#include "spreadsheet/chart/chart_plot_options.h"
#include "spreadsheet/chart/chart_records.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/chart_values.h"
#include "spreadsheet/chart/chart_text_options.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/objects/escher_records.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/apivalues/number_format.h"

namespace dedodiv {

namespace {

constexpr uint16_t SERTOCRT = 0x1045;
constexpr char16_t UnshownValue[] = u"#######";

bool IsNoFill(const IFillStylePtr& fill) { return fill && fill->Get_FillStyleType() == TFillStyleType::NoFill; }

std::unique_ptr<TChartBaseRecord> Plain(uint16_t id, TBytes data = {}) {
  return std::make_unique<TxChartBaseRecord>(id, std::move(data));
}

// The 0-based position of the END that closes the list, or Count.
int32_t EndPosition(const TChartRecordList& list) {
  for (int32_t i = list.Count() - 1; i >= 0; --i)
    if (list.IdAt(i) == XlrChart::END) return i;
  return list.Count();
}

// A SERIES with its subtree; until it is released, dropping it first takes
// its links out of the cache they were registered in.
class TSeriesUnderConstruction {
 public:
  explicit TSeriesUnderConstruction(std::unique_ptr<TChartSeriesRecord> record) : FRecord(std::move(record)) {}
  ~TSeriesUnderConstruction() {
    if (FRecord && FRecord->Children()) FRecord->Children()->Unregister(FRecord.get());
  }
  TChartSeriesRecord* operator->() const { return FRecord.get(); }
  std::unique_ptr<TChartSeriesRecord> Release() { return std::move(FRecord); }

 private:
  std::unique_ptr<TChartSeriesRecord> FRecord;
};

const UString& DefinitionOfLink(const TChartSeries& series, int32_t linkId) {
  switch (linkId) {
    case 0: return series.Get_TitleDefinition();
    case 1: return series.Get_DataDefinition();
    default: return series.Get_CategoriesDefinition();
  }
}

}  // namespace

void TChartSeriesRecord::Set_XDataType(int32_t value) {
  CheckField(0, 2);
  SetWord(0, value);
}
void TChartSeriesRecord::Set_YDataType(int32_t value) {
  CheckField(2, 2);
  SetWord(2, value);
}
void TChartSeriesRecord::Set_XDataCount(int32_t value) {
  CheckField(4, 2);
  SetWord(4, value);
}
void TChartSeriesRecord::Set_YDataCount(int32_t value) {
  CheckField(6, 2);
  SetWord(6, value);
}
void TChartSeriesRecord::Set_BubbleSize(int32_t value) {
  CheckField(8, 2);
  SetWord(8, value);
}

// --- Building and changing ---

std::unique_ptr<TChartSeriesRecord> TChartSeriesRecord::CreateFromData(TDrawingWorkbook* workbook,
                                                                       const TChartSeries& series, int32_t sheetIndex,
                                                                       TBaseChartCache* cache, bool showHiddenData) {
  // The links first: a definition that does not parse stops the build
  // before anything is registered.
  std::unique_ptr<TChartAIRecord> links[3];
  for (int32_t link = 0; link < 3; ++link)
    links[link] = TChartAIRecord::CreateFromData(workbook, link, DefinitionOfLink(series, link), cache, 0, true);

  TSeriesUnderConstruction record(std::make_unique<TChartSeriesRecord>(XlrChart::SERIES, TBytes(12, 0)));
  record->CreateChildren(std::make_unique<TChartRecordList>(cache));
  TChartRecordList& children = *record->Children();
  children.Add(Plain(XlrChart::BEGIN));
  TChartAIRecord* categories = links[2].get();
  TChartAIRecord* values = links[1].get();
  for (auto& link : links) children.Add(std::move(link));

  TBytes format(8, 0);
  format[0] = 0xFF;
  format[1] = 0xFF;
  byte_fields::SetWord(format, 2, uint16_t(series.Get_SeriesIndex()));
  byte_fields::SetWord(format, 4, uint16_t(series.Get_SeriesNumber()));
  auto dataFormat = std::make_unique<TChartDataFormatRecord>(XlrChart::DATAFORMAT, std::move(format));
  dataFormat->CreateChildren(std::make_unique<TChartRecordList>(cache));
  dataFormat->Children()->Add(Plain(XlrChart::BEGIN));
  dataFormat->Children()->Add(Plain(XlrChart::END));
  children.Add(std::move(dataFormat));
  const int32_t group = series.Get_ChartOptionsIndex();
  if (group >= 0 && group < 65535) {
    TBytes word(2, 0);
    byte_fields::SetWord(word, 0, uint16_t(group));
    children.Add(Plain(SERTOCRT, std::move(word)));
  }
  children.Add(Plain(XlrChart::END));

  // A link that names more cells than a chart's values are made from is
  // not evaluated: its count is the most the record holds, its categories
  // are taken as texts.
  const auto tooLarge = [&](TChartAIRecord& link) {
    return link.RefType == 2 && link.Tokens &&
           TChartValues::NamedCells(*link.Tokens, workbook, sheetIndex) > TChartValues::MaxEvaluatedCells;
  };
  const bool largeCategories = tooLarge(*categories), largeValues = tooLarge(*values);
  TChartFormatList formats;
  const std::vector<TCellValue> categoryValues =
      largeCategories ? std::vector<TCellValue>()
                      : categories->GetValues(categories->RefType, workbook, sheetIndex, &children, false, formats,
                                              showHiddenData);
  const std::vector<TCellValue> pointValues =
      largeValues ? std::vector<TCellValue>()
                  : values->GetValues(values->RefType, workbook, sheetIndex, &children, false, formats, showHiddenData);
  bool numeric = !categoryValues.empty();
  for (const TCellValue& value : categoryValues)
    if (!value.IsNumber()) numeric = false;
  record->Set_XDataType(numeric ? 1 : 3);
  record->Set_YDataType(1);
  record->Set_XDataCount(largeCategories ? 0xFFFF : int32_t(std::min<size_t>(categoryValues.size(), 0xFFFF)));
  record->Set_YDataCount(largeValues ? 0xFFFF : int32_t(std::min<size_t>(pointValues.size(), 0xFFFF)));
  record->Set_BubbleSize(1);
  return record.Release();
}

void TChartSeriesRecord::SetDefinition(TDrawingWorkbook* workbook, const TChartSeries& series, TBaseChartCache* cache) {
  // Every definition is parsed into a new link first, so that a text that
  // does not parse leaves the series as it was.
  std::unique_ptr<TChartAIRecord> parsed[3];
  for (int32_t link = 0; link < 3; ++link)
    parsed[link] = TChartAIRecord::CreateFromData(workbook, link, DefinitionOfLink(series, link), cache, 0, true);

  if (!FChildren) {
    CreateChildren(std::make_unique<TChartRecordList>(cache));
    FChildren->Add(Plain(XlrChart::BEGIN));
    FChildren->Add(Plain(XlrChart::END));
  }
  bool found[3] = {false, false, false};
  for (int32_t i = FChildren->Count() - 1; i >= 0; --i) {
    TBaseRecord* child = FChildren->Item(i);
    if (child->GetId() == SERTOCRT) {
      auto* link = static_cast<TxBaseRecord*>(child);
      if (link->DataSize() >= 2) link->SetWord(0, series.Get_ChartOptionsIndex());
    } else if (auto* ai = dynamic_cast<TChartAIRecord*>(child)) {
      if (ai->LinkId < 0 || ai->LinkId > 2) continue;
      ai->SetDefinition(workbook, DefinitionOfLink(series, ai->LinkId), cache, 0, true);
      found[ai->LinkId] = true;
    }
  }
  // A link the block lacks goes in before its END, so the block stays
  // closed by it.
  for (int32_t link = 0; link < 3; ++link)
    if (!found[link]) FChildren->Insert(EndPosition(*FChildren), std::move(parsed[link]));
}

// --- Reading ---

std::shared_ptr<TChartSeries> TChartSeriesRecord::GetValuesAndDefinition(
    TDrawingWorkbook* workbook, IFormulaPrintCells* cellList, IFormulaPrintGlobals* printGlobals, int32_t sheetIndex,
    bool getDefinitions, bool getValues, bool getOptions, double fontScale, const TWState& wState,
    bool showHiddenData) const {
  IChartSeries series = TChartSeries_Create();
  if (!FChildren) return series;
  bool squareDown = true;
  for (int32_t i = 0; i < FChildren->Count(); ++i) {
    TBaseRecord* child = FChildren->Item(i);
    if (auto* format = dynamic_cast<TChartDataFormatRecord*>(child)) {
      if (format->Get_PointNumber() == -1) {
        series->Set_SeriesIndex(format->Get_SeriesIndex());
        series->Set_SeriesNumber(format->Get_SeriesNumber());
      }
      if (getOptions) series->Get_Options().Add(GetSeriesOptions(workbook, format));
    } else if (auto* legend = dynamic_cast<TChartLegendXnRecord*>(child)) {
      if (getOptions)
        series->Get_LegendOptions().Add(legend->Get_SeriesId(), legend->GetLegendOptions(workbook, fontScale));
    } else if (child->GetId() == SERTOCRT) {
      const auto* link = static_cast<const TxBaseRecord*>(child);
      if (link->DataSize() >= 2) series->Set_ChartOptionsIndex(link->GetWord(0));
    } else if (auto* ai = dynamic_cast<TChartAIRecord*>(child)) {
      if (ai->LinkId == 0) {
        if (getDefinitions) series->Set_TitleDefinition(ai->GetDefinition(cellList, printGlobals, wState));
        if (getValues) {
          TChartFormatList formats;
          const std::vector<TCellValue> names =
              ai->GetValues(ai->RefType, workbook, sheetIndex, FChildren.get(), true, formats, showHiddenData);
          if (!names.empty()) {
            TNumberFormatWorkbook book;
            book.OptionsDates1904 = workbook && workbook->Get_OptionsDates1904();
            book.Palette = workbook;
            UString title;
            for (size_t n = 0; n < names.size(); ++n) {
              TUIColor color;
              if (n > 0) title += u' ';
              title += TZozNumberFormat::FormatValue(names[n], n < formats.size() ? formats[n] : UString(), &book,
                                                     color, false, UnshownValue)
                           .ToString();
            }
            series->Set_TitleValue(TCellValue(title));
          }
        }
      } else if (ai->LinkId == 1) {
        if (getDefinitions) series->Set_DataDefinition(ai->GetDefinition(cellList, printGlobals, wState));
        if (getValues) {
          TChartFormatList formats;
          bool emptyArray = false;
          TFormulaOrCellArray values = ai->GetValues(ai->RefType, workbook, sheetIndex, FChildren.get(), true,
                                                     formats, false, squareDown, showHiddenData, emptyArray, false);
          series->Set_DataValues(values.CellArray ? std::move(*values.CellArray) : std::vector<TCellValue>());
          series->Set_DataFormats(std::move(formats));
          series->Set_DataValuesHidden(emptyArray);
        }
      } else if (ai->LinkId == 2) {
        if (getDefinitions) series->Set_CategoriesDefinition(ai->GetDefinition(cellList, printGlobals, wState));
        if (getValues) {
          const bool before = squareDown;
          TChartFormatList formats;
          bool emptyArray = false;
          TFormulaOrCellArray values = ai->GetValues(ai->RefType, workbook, sheetIndex, FChildren.get(), true,
                                                     formats, true, squareDown, showHiddenData, emptyArray, false);
          series->Set_CategoriesValues(values.CellArray ? std::move(*values.CellArray) : std::vector<TCellValue>());
          series->Set_CategoriesFormats(std::move(formats));
          bool rawSquareDown = before;
          TChartFormatList rawFormats;
          const TFormulaOrCellArray raw = ai->GetValues(ai->RefType, workbook, sheetIndex, FChildren.get(), true,
                                                        rawFormats, true, rawSquareDown, showHiddenData, emptyArray,
                                                        true);
          TFormulaValueArray wrapped = TChartValues::WrapMultiArray(squareDown, raw);
          series->Set_CategoriesFormatsArray(TChartValues::Make2Dim(!squareDown, wrapped, rawFormats));
          series->Set_CategoriesValuesArray(std::move(wrapped));
        }
      }
    }
  }
  if (!FRelated.empty()) LoadRelated(*series, workbook, cellList, printGlobals, sheetIndex, wState);
  return series;
}

std::shared_ptr<TChartBubbleSeries> TChartSeriesRecord::GetBubbleSeries(
    TDrawingWorkbook* workbook, IFormulaPrintCells* cellList, IFormulaPrintGlobals* printGlobals, int32_t sheetIndex,
    bool getDefinitions, bool getValues, const TWState& wState, bool showHiddenData) const {
  IChartBubbleSeries result = TChartBubbleSeries_Create();
  if (!FChildren) return result;
  for (int32_t i = 0; i < FChildren->Count(); ++i) {
    auto* ai = dynamic_cast<TChartAIRecord*>(FChildren->Item(i));
    if (!ai || ai->LinkId != 3) continue;
    if (getDefinitions) result->Set_DataDefinition(ai->GetDefinition(cellList, printGlobals, wState));
    if (getValues) {
      TChartFormatList formats;
      bool squareDown = false;
      bool emptyArray = false;
      TFormulaOrCellArray values = ai->GetValues(ai->RefType, workbook, sheetIndex, FChildren.get(), true, formats,
                                                 false, squareDown, showHiddenData, emptyArray, false);
      result->Set_DataValues(values.CellArray ? std::move(*values.CellArray) : std::vector<TCellValue>());
    }
  }
  return result;
}

std::unique_ptr<TChartSeriesOptions> TChartSeriesRecord::GetSeriesOptions(TDrawingWorkbook* workbook,
                                                                          const TChartBaseRecord* dataFormat) {
  const auto* format = dynamic_cast<const TChartDataFormatRecord*>(dataFormat);
  if (!format) return nullptr;
  std::unique_ptr<TChartSeriesOptions> result =
      TChartSeriesOptions::CreateNoClone(format->Get_PointNumber(), nullptr, nullptr, nullptr, nullptr, nullptr, false);
  const TChartRecordList* children = format->Children();
  if (!children) return result;
  for (int32_t i = 0; i < children->Count(); ++i) {
    TBaseRecord* child = children->Item(i);
    if (auto* line = dynamic_cast<TChartLineFormatRecord*>(child)) {
      result->FLineOptions = line->GetSeriesLineFormat();
    } else if (auto* area = dynamic_cast<TChartAreaFormatRecord*>(child)) {
      const int32_t flags = area->Get_Flags();
      result->FFillOptions = TChartSeriesFillOptions_Create(TChartBaseRecord::ColorFromLong(area->Get_ForeColor()),
                                                            area->Get_Pattern(), (flags & 1) != 0,
                                                            (flags & 2) != 0);
    } else if (auto* pie = dynamic_cast<TChartPieFormatRecord*>(child)) {
      result->SetPieOptions(std::make_unique<TChartSeriesPieOptions>(pie->Get_PercentSliceDistance()));
    } else if (auto* marker = dynamic_cast<TChartMarkerFormatRecord*>(child)) {
      const int32_t flags = marker->Get_Flags();
      IFillStylePtr fill = (flags & 0x10) != 0
                               ? IFillStylePtr(TNoFill_Create())
                               : IFillStylePtr(TSolidFill_Create(TDrawingColor::FromColor(
                                     TChartBaseRecord::ColorFromLong(marker->Get_BackColor()))));
      IChartLineOptions border = (flags & 0x20) != 0 ? TChartLineOptions_Create(TShapeLine_Create(false, nullptr))
                                                     : marker->GetLineOptions();
      const bool automatic = (flags & 1) != 0;
      result->SetMarkerOptions(std::make_unique<TChartSeriesMarkerOptions>(
          std::move(border), std::move(fill), TChartMarkerType(marker->Get_MarkerType()), automatic, automatic,
          marker->Get_MarkerSize(), TUISize(), automatic));
    } else if (auto* misc = dynamic_cast<TChartSerFmtRecord*>(child)) {
      const int32_t flags = misc->Get_Flags();
      result->SetMiscOptions(
          std::make_unique<TChartSeriesMiscOptions>((flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0));
    } else if (auto* gel = dynamic_cast<TChartGelFrameRecord*>(child)) {
      std::unique_ptr<TEscherOPTRecord> opt = gel->ShapeProperties(*children, i);
      result->FFillOptions = std::make_shared<TChartSeriesFillOptions>(opt->GetFillColor(workbook, true, true),
                                                                       nullptr, false, false);
    } else if (auto* ml = dynamic_cast<TCrtMlFrtRecord*>(child)) {
      if (TChartSeriesMarkerOptions* marker = result->MarkerOptions())
        marker->FMarkerType = ml->CalcMarkerType(marker->FMarkerType);
    } else if (auto* props = dynamic_cast<TChartShapePropsStreamRecord*>(child)) {
      if (props->ObjectContextSeries(workbook) == TObjectOptContextSeries::Series) {
        bool invert = false;
        bool automaticFill = false;
        if (result->FFillOptions) {
          invert = result->FFillOptions->Get_InvertNegativeValues();
          automaticFill = props->HasAutoFillColors(workbook);
          result->FFillOptions->Set_AutomaticColors(automaticFill);
        }
        if (ILineStylePtr style = props->FillLine(workbook))
          result->FLineOptions = TChartSeriesLineOptions_Create(
              TShapeLine_Create(!IsNoFill(style->Get_Fill()), style), props->HasAutoLineColors(workbook));
        else
          result->FLineOptions = TChartSeriesLineOptions_Create(TShapeLine_Create(true, nullptr), true);
        IFillStylePtr fill = props->Fill(workbook);
        if (fill && fill->Get_FillStyleType() != TFillStyleType::Blip)
          result->FFillOptions = TChartSeriesFillOptions_Create(TShapeFill_Create(!IsNoFill(fill), fill), nullptr,
                                                                automaticFill, invert);
      } else if (props->ObjectContextSeries(workbook) == TObjectOptContextSeries::Markers) {
        if (TChartSeriesMarkerOptions* marker = result->MarkerOptions()) {
          marker->FAutomaticLineColors = props->HasAutoLineColors(workbook);
          marker->FAutomaticFillColors = props->HasAutoFillColors(workbook);
          props->FillMarker(marker, workbook);
        }
      }
      result->FXlsxMode = true;
    }
  }
  return result;
}

TChartErrorBarBarType TChartSeriesRecord::CalcBarType(TChartErrorBarBarType recordBarType,
                                                      const TChartErrorBars* existing) {
  if (!existing || existing->FBarType == TChartErrorBarBarType::None) return recordBarType;
  const TChartErrorBarBarType had = existing->FBarType;
  if ((had == TChartErrorBarBarType::Plus && recordBarType == TChartErrorBarBarType::Minus) ||
      (had == TChartErrorBarBarType::Minus && recordBarType == TChartErrorBarBarType::Plus))
    return TChartErrorBarBarType::Both;
  return had;
}

void TChartSeriesRecord::LoadRelated(TChartSeries& series, TDrawingWorkbook* workbook, IFormulaPrintCells* cellList,
                                     IFormulaPrintGlobals* printGlobals, int32_t sheetIndex,
                                     const TWState& wState) const {
  for (const TChartSeriesRecord* related : FRelated) {
    const TChartRecordList* children = related->Children();
    if (!children) continue;
    IChartLineOptions line;
    UString definition;
    std::vector<TCellValue> values;
    for (int32_t i = 0; i < children->Count(); ++i) {
      TBaseRecord* child = children->Item(i);
      if (auto* format = dynamic_cast<TChartDataFormatRecord*>(child)) {
        const TChartRecordList* formats = format->Children();
        const auto* lineFormat = format->FindRec<TChartLineFormatRecord>();
        if (lineFormat) line = lineFormat->GetLineFormat();
        if (formats && lineFormat) {
          const TBytes checksum = TChartShapePropsStreamRecord::CheckSumData(
              *lineFormat, format->FindRec<TChartAreaFormatRecord>(),
              format->FindRec<TChartGelFrameRecord>() != nullptr);
          for (int32_t k = 0; k < formats->Count(); ++k) {
            auto* props = dynamic_cast<TChartShapePropsStreamRecord*>(formats->Item(k));
            if (!props || props->ObjectContextSeries(workbook) != TObjectOptContextSeries::Series) continue;
            if (!props->CheckCRC(checksum)) continue;
            if (ILineStylePtr style = props->FillLine(workbook))
              line = TChartLineOptions_Create(TShapeLine_Create(!IsNoFill(style->Get_Fill()), style));
          }
        }
      } else if (auto* ai = dynamic_cast<TChartAIRecord*>(child)) {
        if (ai->RefType != 2) continue;
        definition = ai->GetDefinition(cellList, printGlobals, wState);
        if (!definition.empty()) {
          TChartFormatList formats;
          values = ai->GetValues(2, workbook, sheetIndex, FChildren.get(), false, formats, false);
        }
      } else if (auto* bar = dynamic_cast<TChartSerAuxErrBarRecord*>(child)) {
        const TChartErrorBarDirection direction = bar->Get_Direction();
        TChartErrorBars* existing = direction == TChartErrorBarDirection::Horizontal
                                        ? series.Get_HorizontalErrorBars()
                                        : series.Get_VerticalErrorBars();
        const TChartErrorBarBarType recordType = bar->Get_BarType();
        const TChartErrorBarBarType barType = CalcBarType(recordType, existing);
        if (existing && existing->FLineOptions) line = existing->ReleaseLineOptions();
        UString plusDef = existing ? existing->FCustomDefPlus : UString();
        std::vector<TCellValue> plusValues = existing ? existing->FCustomValuesPlus : std::vector<TCellValue>();
        UString minusDef = existing ? existing->FCustomDefMinus : UString();
        std::vector<TCellValue> minusValues = existing ? existing->FCustomValuesMinus : std::vector<TCellValue>();
        if (recordType == TChartErrorBarBarType::Plus) {
          plusDef = definition;
          plusValues = values;
        } else if (recordType == TChartErrorBarBarType::Minus) {
          minusDef = definition;
          minusValues = values;
        }
        auto bars = std::make_unique<TChartErrorBars>(direction, barType, bar->Get_ErrorType(), bar->Get_IsTShaped(),
                                                      bar->Get_NumValue(), line, plusDef, std::move(plusValues),
                                                      minusDef, std::move(minusValues));
        if (direction == TChartErrorBarDirection::Horizontal)
          series.Set_HorizontalErrorBars(std::move(bars));
        else
          series.Set_VerticalErrorBars(std::move(bars));
        break;
      }
    }
  }
}

std::vector<IChartTrendline> TChartSeriesRecord::GetTrendlines() const {
  std::vector<IChartTrendline> result;
  for (const TChartSeriesRecord* related : FRelated) {
    const TChartRecordList* children = related->Children();
    if (!children) continue;
    IChartLineOptions line;
    for (int32_t i = 0; i < children->Count(); ++i) {
      TBaseRecord* child = children->Item(i);
      if (auto* format = dynamic_cast<TChartDataFormatRecord*>(child)) {
        if (const auto* lineFormat = format->FindRec<TChartLineFormatRecord>()) line = lineFormat->GetLineFormat();
      } else if (auto* trend = dynamic_cast<TChartBaseRecord*>(child); trend && trend->GetId() == XlrChart::SERAUXTREND) {
        result.push_back(TrendlineOfSerAuxTrend(*trend, line));
        break;
      }
    }
  }
  return result;
}

std::shared_ptr<TChartPlotArea> TChartSeriesRecord::GetPlotArea(TDrawingWorkbook* workbook,
                                                                const TChartBaseRecord* axisParent,
                                                                const TChartPlotAreaPosition& position,
                                                                bool hasLayout12) {
  const TChartRecordList* children = axisParent ? axisParent->Children() : nullptr;
  if (!children) return nullptr;
  int32_t plot = -1;
  for (int32_t i = children->Count() - 1; i >= 0; --i)
    if (children->IdAt(i) == XlrChart::PLOTAREA) {
      plot = i;
      break;
    }
  if (plot < 0 || plot + 1 >= children->Count()) return nullptr;
  const auto* frame = dynamic_cast<const TChartFrameRecord*>(children->Item(plot + 1));
  if (!frame) return nullptr;
  return TChartPlotArea_Create(frame->GetFrameOptions(workbook, false), position, !hasLayout12);
}

}  // namespace dedodiv
