// What the chart API asks of a BIFF8 chart definition: series added after
// the last one and removed with their texts (the data formats of the
// series after a removed one renumbered), and the axes and walls built
// from the axis groups' records.

#include <cmath>
#include <memory>
#include <vector>

#include "spreadsheet/chart/chart_axis_records.h"
#include "spreadsheet/chart/chart_format_records.h"
#include "spreadsheet/chart/chart_group_options.h"
#include "spreadsheet/chart/chart_label_records.h"
#include "spreadsheet/chart/chart_layout_records.h"
#include "spreadsheet/chart/chart_options.h"
#include "spreadsheet/chart/chart_plot_options.h"
#include "spreadsheet/chart/chart_text_records.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv {

namespace {

bool IsNoFill(const IFillStylePtr& fill) { return fill && fill->Get_FillStyleType() == TFillStyleType::NoFill; }

// A line style as axis line options: visible unless its fill is none; a
// missing style a visible line without style.
IChartLineOptions AxisLineOptions(const ILineStylePtr& style) {
  if (!style) return TChartLineOptions_Create(TShapeLine_Create(true, nullptr));
  return TChartLineOptions_Create(TShapeLine_Create(!IsNoFill(style->Get_Fill()), style));
}

// The link of a TEXT record that labels a series or one of its points;
// none for a title or a text of no series.
TChartObjectLinkRecord* LabelLink(TBaseRecord* record) {
  auto* text = dynamic_cast<TChartTextRecord*>(record);
  auto* link = text ? text->FindRec<TChartObjectLinkRecord>() : nullptr;
  if (!link || link->DataSize() < 4 || link->Get_LinkType() != int32_t(TLinkOption::DataLabel)) return nullptr;
  return link;
}

}  // namespace

void TChartDef::AddSeries(std::unique_ptr<TChartSeriesRecord> seriesRecord) {
  if (!seriesRecord) return;
  if (!ChartCache) {
    // The links of the new series were registered in the cache as it was
    // built; they leave it before the series goes.
    if (seriesRecord->Children()) seriesRecord->Children()->Unregister(seriesRecord.get());
    return;
  }
  if (!ChartCache->Children()) ChartCache->CreateChildren(std::make_unique<TChartRecordList>(Get_Cache()));
  TChartRecordList& children = *ChartCache->Children();
  int32_t position = -1;
  for (int32_t i = children.Count() - 1; i >= 0; --i)
    if (children.IdAt(i) == XlrChart::SERIES) {
      position = i + 1;
      break;
    }
  if (position < 0) position = children.Count() > 0 ? 1 : 0;
  children.Insert(position, std::move(seriesRecord));
}

void TChartDef::UpdateDataFormat(TChartSeriesRecord& series, int32_t index) {
  auto* format = series.FindRec<TChartDataFormatRecord>();
  if (!format) return;
  const int32_t seriesIndex = format->Get_SeriesIndex();
  if (seriesIndex >= index && seriesIndex > 0) format->Set_SeriesIndex(seriesIndex - 1);
}

void TChartDef::DeleteSeries(int32_t index) {
  if (!ChartCache || !ChartCache->Children()) return;
  TChartRecordList& children = *ChartCache->Children();
  int32_t j = 0;
  int32_t k = 0;
  while (j < children.Count()) {
    TBaseRecord* record = children.Item(j);
    if (auto* series = dynamic_cast<TChartSeriesRecord*>(record)) {
      if (k == index) {
        children.Delete(j);
      } else {
        UpdateDataFormat(*series, index);
        ++j;
      }
      ++k;
    } else if (auto* link = LabelLink(record)) {
      // Labels of the series go with it; those of the series after it
      // follow their series to its new number. Titles are no series' texts.
      const int32_t series = link->Get_SeriesIndex();
      if (series == index) {
        children.Delete(j);
        continue;
      }
      if (series > index) link->SetWord(2, series - 1);
      ++j;
    } else {
      ++j;
    }
  }
}

std::vector<IChartAxis> TChartDef::GetXlsChartAxis(TDrawingWorkbook* xls, int32_t sheetIndex,
                                                   IFormulaPrintGlobals* printGlobals, const TWState& wState,
                                                   double fontScale, bool showHiddenData) const {
  std::vector<IChartAxis> result;
  if (!ChartCache || !ChartCache->Children()) return result;
  const TChartRecordList& top = *ChartCache->Children();
  const TFormatRecordList* formats = FWorkbookGlobals ? FWorkbookGlobals->Formats.get() : nullptr;
  for (int32_t p = 0; p < top.Count(); ++p) {
    const auto* parent = dynamic_cast<const TChartAxisParentRecord*>(top.Item(p));
    if (!parent) continue;
    std::unique_ptr<TBaseAxis> xAxis;
    std::unique_ptr<TBaseAxis> yAxis;
    IDataLabel xCaption;
    IDataLabel yCaption;
    const TChartRecordList* group = parent->Children();
    for (int32_t c = 0; group && c < group->Count(); ++c) {
      TBaseRecord* child = group->Item(c);
      if (auto* text = dynamic_cast<TChartTextRecord*>(child)) {
        if (sheetIndex >= 1) {
          IDataLabel label = text->GetDataLabel(xls, nullptr, printGlobals, formats, sheetIndex, true, true,
                                                fontScale, wState, showHiddenData);
          if (label && label->Get_LinkedTo() == TLinkOption::XAxisTitle) xCaption = label;
          if (label && label->Get_LinkedTo() == TLinkOption::YAxisTitle) yCaption = label;
        }
        continue;
      }
      if (auto* axis = dynamic_cast<TChartAxisRecord*>(child)) {
        TZozChartFont font = TZozChartFont::Null();
        UString numberFormat;
        bool linked = true;
        auto lines = std::make_unique<TAxisLineOptions>();
        auto ticks = std::make_unique<TAxisTickOptions>(TTickType::Outside, TTickType::None,
                                                        TAxisLabelPosition::NextToAxis, TBackgroundMode::Transparent,
                                                        nullptr, TDrawingColor::FromColor(TUIColor::FromArgb(0, 0, 0)),
                                                        NullableInt32(0));
        auto range = std::make_unique<TAxisRangeOptions>(1, 1, false, false, false);
        int32_t crossing = 1;
        const TChartAxcExtRecord* axcExt = nullptr;
        const TChartValueRangeRecord* valueRange = nullptr;
        const TChartRecordList* parts = axis->Children();
        for (int32_t a = 0; parts && a < parts->Count(); ++a) {
          TBaseRecord* part = parts->Item(a);
          if (auto* ml = dynamic_cast<TCrtMlFrtRecord*>(part)) {
            if (std::optional<bool> single = ml->NoMultiLevelLabels()) range->FMultiLevelLabels = !*single;
          } else if (auto* props = dynamic_cast<TChartShapePropsStreamRecord*>(part)) {
            switch (props->ObjectContextAxis(xls)) {
              case TObjectOptContextAxis::Axis: lines->FMainAxis = AxisLineOptions(props->FillLine(xls)); break;
              case TObjectOptContextAxis::MajorGridLines:
                lines->FMajorGridLines = AxisLineOptions(props->FillLine(xls));
                break;
              case TObjectOptContextAxis::MinorGridLines:
                lines->FMinorGridLines = AxisLineOptions(props->FillLine(xls));
                break;
              default: break;
            }
          } else if (auto* tick = dynamic_cast<TChartTickRecord*>(part)) {
            const uint32_t rgb = uint32_t(tick->Get_LabelColor());
            ticks = std::make_unique<TAxisTickOptions>(
                TTickType(tick->Get_MajorType()), TTickType(tick->Get_MinorType()),
                TAxisLabelPosition(tick->Get_LabelPosition()), TBackgroundMode(tick->Get_BackgroundMode()), nullptr,
                TDrawingColor::FromColor(TUIColor::FromArgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF)),
                NullableInt32(tick->Get_Rotation()));
          } else if (auto* vr = dynamic_cast<TChartValueRangeRecord*>(part)) {
            valueRange = vr;
          } else if (auto* ext = dynamic_cast<TChartAxcExtRecord*>(part)) {
            axcExt = ext;
          } else if (auto* cats = dynamic_cast<TChartCatSerRangeRecord*>(part)) {
            crossing = cats->Get_CatCross();
            const int32_t flags = cats->Get_Flags();
            range = std::make_unique<TAxisRangeOptions>(cats->Get_LabelFrequency(), cats->Get_TickFrequency(),
                                                        (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0,
                                                        range->FMultiLevelLabels);
          } else if (auto* kind = dynamic_cast<TChartAxisLineFormatRecord*>(part)) {
            auto* line = a + 1 < parts->Count() ? dynamic_cast<TChartLineFormatRecord*>(parts->Item(a + 1)) : nullptr;
            if (!line) continue;
            switch (kind->Get_AxisType()) {
              case 0:
                lines->FMainAxis = line->GetLineFormat();
                lines->FDoNotDrawLabelsIfNotDrawingAxis = (line->Get_Flags() & 0x0004) == 0;
                break;
              case 1: lines->FMajorGridLines = line->GetLineFormat(); break;
              case 2: lines->FMinorGridLines = line->GetLineFormat(); break;
              default: break;
            }
          } else if (auto* fontx = dynamic_cast<TChartFontXRecord*>(part)) {
            font = fontx->GetFont(xls, fontScale);
          } else if (auto* ifmt = dynamic_cast<TChartIFmtRecord*>(part)) {
            linked = false;
            numberFormat = formats ? formats->Format(ifmt->Get_FormatIndex()) : UString();
            if (numberFormat.empty()) numberFormat = u"General";
          }
        }
        const int32_t axisType = axis->Get_AxisType();
        if (axisType == int32_t(TAxisType::Category) && axcExt) {
          xAxis = std::make_unique<TCategoryAxis>(
              axcExt->Get_Min(), axcExt->Get_Max(), axcExt->Get_MajorValue(), TDateUnits(axcExt->Get_MajorUnits()),
              axcExt->Get_MinorValue(), TDateUnits(axcExt->Get_MinorUnits()), TDateUnits(axcExt->Get_BaseUnits()),
              crossing, TCategoryAxisOptions::FromBits(uint8_t(axcExt->Get_AxisOptions() & 0xFF)), font,
              numberFormat, linked, std::move(lines), std::move(ticks), std::move(range), nullptr,
              TChartAxisPos::Bottom, 100.0, 10.0);
        } else if ((axisType == int32_t(TAxisType::Category) || axisType == int32_t(TAxisType::Value)) &&
                   valueRange) {
          const TValueAxisOptions options = TValueAxisOptions::FromBits(uint8_t(valueRange->Get_AxisOptions() & 0xFF));
          // On a logarithmic scale the record holds the bounds, units and
          // crossing as powers of ten, a whole power written a hair off it
          // (2.9999999999999996) taken as whole; a power too large to hold
          // is left as it stands.
          const bool logScale = options.Contains(TValueAxisOption::LogScale);
          const auto scaled = [logScale](double v) {
            if (!logScale) return v;
            const double whole = std::round(v);
            const double power = std::pow(10.0, std::abs(v - whole) < 1e-9 ? whole : v);
            return std::isfinite(power) ? power : v;
          };
          auto value = std::make_unique<TValueAxis>(
              scaled(valueRange->Get_Min()), scaled(valueRange->Get_Max()), scaled(valueRange->Get_Major()),
              scaled(valueRange->Get_Minor()), scaled(valueRange->Get_CrossValue()), options, font, numberFormat,
              linked, std::move(lines), std::move(ticks), nullptr, TChartAxisPos::Left, 10.0);
          (axisType == int32_t(TAxisType::Category) ? xAxis : yAxis) = std::move(value);
        }
      }
      if (xAxis) xAxis->FCaption = xCaption;
      if (yAxis) yAxis->FCaption = yCaption;
    }
    result.push_back(TChartAxis_Create(parent->Get_Index(), std::move(xAxis), std::move(yAxis)));
  }
  return result;
}

std::unique_ptr<TChartWallOptions> TChartDef::GetXlsChartWalls(TDrawingWorkbook* xls, TChartWallType) const {
  if (!ChartCache || !ChartCache->Children()) return nullptr;
  std::unique_ptr<TChartWallOptions> result;
  auto store = [&result](IChartFillOptions fill, IChartLineOptions line, bool isFill) {
    if (!result) {
      result = std::make_unique<TChartWallOptions>(isFill ? std::move(fill) : nullptr,
                                                   isFill ? nullptr : std::move(line));
    } else if (isFill) {
      result->FFillOptions = std::move(fill);
    } else {
      result->FLineOptions = std::move(line);
    }
  };
  const TChartRecordList& top = *ChartCache->Children();
  for (int32_t p = 0; p < top.Count(); ++p) {
    const auto* parent = dynamic_cast<const TChartAxisParentRecord*>(top.Item(p));
    if (!parent || !parent->Children()) continue;
    const TChartRecordList& group = *parent->Children();
    for (int32_t c = 0; c < group.Count(); ++c) {
      const auto* axis = dynamic_cast<const TChartAxisRecord*>(group.Item(c));
      // Value axes carry no wall formatting.
      if (!axis || !axis->Children() || axis->Get_AxisType() == int32_t(TAxisType::Value)) continue;
      const TChartRecordList& parts = *axis->Children();
      for (int32_t a = 0; a < parts.Count(); ++a) {
        TBaseRecord* part = parts.Item(a);
        if (auto* props = dynamic_cast<TChartShapePropsStreamRecord*>(part)) {
          if (props->ObjectContextAxis(xls) != TObjectOptContextAxis::WallsOrFloors) continue;
          if (ILineStylePtr line = props->FillLine(xls)) store(nullptr, AxisLineOptions(line), false);
          if (IFillStylePtr fill = props->Fill(xls))
            store(TChartFillOptions_Create(TShapeFill_Create(true, fill)), nullptr, true);
        } else if (auto* area = dynamic_cast<TChartAreaFormatRecord*>(part)) {
          store(std::make_shared<TChartFillOptions>(TChartBaseRecord::ColorFromLong(area->Get_ForeColor()),
                                                    area->Get_Pattern()),
                nullptr, true);
        } else if (auto* kind = dynamic_cast<TChartAxisLineFormatRecord*>(part)) {
          auto* line = a + 1 < parts.Count() ? dynamic_cast<TChartLineFormatRecord*>(parts.Item(a + 1)) : nullptr;
          if (line && kind->Get_AxisType() == 3) store(nullptr, line->GetLineFormat(), false);
        } else if (auto* gel = dynamic_cast<TChartGelFrameRecord*>(part)) {
          std::unique_ptr<TEscherOPTRecord> opt = gel->ShapeProperties(parts, a);
          store(TChartFillOptions_Create(opt->GetFillColor(xls, true, true)), nullptr, true);
        }
      }
    }
  }
  return result;
}

}  // namespace dedodiv
