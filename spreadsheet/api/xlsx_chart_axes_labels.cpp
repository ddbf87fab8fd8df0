// The chart API over the chart-space model: axis pairs, data labels and
// titles.

#include <cmath>
#include <set>

#include "spreadsheet/api/chart_sheets.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/xlsx_chart.h"
#include "spreadsheet/chart/chart_values.h"
#include "spreadsheet/chart/xlsx_chart_layout.h"
#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/values/excel_color.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/model/chart_sheet.h"

namespace dedodiv {

namespace {

int32_t TruncInt32(double v) { return Convert::ToInt32(std::trunc(v)); }

IChartLineOptions AxisLine(const IObjectProperties& props) {
  if (!props) return nullptr;
  const IShapeLine line = props->Get_ShapeBorder();
  return TChartLineOptions_Create(line ? line->Clone() : nullptr);
}

bool FillIsOn(const IObjectProperties& props) {
  return props && props->Get_ShapeFill() && props->Get_ShapeFill()->Get_HasFill();
}

TDateUnits TimeUnit(const NullableTDateUnits& unit, const NullableTDateUnits& base) {
  if (unit.HasValue()) return unit.Value();
  if (base.HasValue()) return base.Value();
  return TDateUnits::Days;
}

bool BetweenCategories(const TXlsxChartAxis* other) {
  const auto* value = dynamic_cast<const TXlsxChartValueAxis*>(other);
  return !(value && value->CrossBetween == TXlsxChartCrossBetween::MidpointOfCategory);
}

TCategoryAxisOptions BaseCategoryOptions(const TXlsxChartAxis& a) {
  TCategoryAxisOptions options;
  if (!a.Scaling || !a.Scaling->Min.HasValue()) options.Include(TCategoryAxisOption::AutoMin);
  if (!a.Scaling || !a.Scaling->Max.HasValue()) options.Include(TCategoryAxisOption::AutoMax);
  return options;
}

TValueAxisOptions ValueOptions(const TXlsxChartValueAxis& v, const TXlsxChartAxis& other) {
  TValueAxisOptions options;
  if (!v.Scaling || !v.Scaling->Min.HasValue()) options.Include(TValueAxisOption::AutoMin);
  if (!v.Scaling || !v.Scaling->Max.HasValue()) options.Include(TValueAxisOption::AutoMax);
  if (!v.MajorUnit.HasValue()) options.Include(TValueAxisOption::AutoMajor);
  if (!v.MinorUnit.HasValue()) options.Include(TValueAxisOption::AutoMinor);
  if (other.Crosses == TXlsxChartCrosses::AutoZero) options.Include(TValueAxisOption::AutoCross);
  if (v.Scaling && v.Scaling->LogBase != 0.0) options.Include(TValueAxisOption::LogScale);
  if (v.Scaling && v.Scaling->Orientation == TXlsxChartOrientation::MaxMin) options.Include(TValueAxisOption::Reverse);
  if (other.Crosses == TXlsxChartCrosses::Max) options.Include(TValueAxisOption::MaxCross);
  return options;
}

double ScaleMin(const TXlsxChartAxis& a) { return a.Scaling ? a.Scaling->Min.GetValueOrDefault() : 0.0; }
double ScaleMax(const TXlsxChartAxis& a) { return a.Scaling ? a.Scaling->Max.GetValueOrDefault() : 0.0; }

std::unique_ptr<TAxisRangeOptions> RangeOptions(const TXlsxChartAxis& x, const TXlsxChartAxis& other) {
  const bool between = BetweenCategories(&other);
  const bool atMax = other.Crosses == TXlsxChartCrosses::Max;
  const bool reverse = x.Scaling && x.Scaling->Orientation == TXlsxChartOrientation::MaxMin;
  if (const auto* c = dynamic_cast<const TXlsxChartCategoryAxis*>(&x))
    return std::make_unique<TAxisRangeOptions>(int32_t(c->TickLblSkip.GetValueOrDefault()),
                                               int32_t(std::max<int64_t>(1, c->TickMarkSkip.GetValueOrDefault())),
                                               between, atMax, reverse, !c->NoMultiLvlLbl);
  if (const auto* s = dynamic_cast<const TXlsxChartSeriesAxis*>(&x))
    return std::make_unique<TAxisRangeOptions>(int32_t(std::max<int64_t>(1, s->TickLblSkip.GetValueOrDefault())),
                                               int32_t(std::max<int64_t>(1, s->TickMarkSkip.GetValueOrDefault())),
                                               between, atMax, reverse, true);
  return std::make_unique<TAxisRangeOptions>(1, 1, between, atMax, reverse, true);
}

bool OtherAxisAtMax(const TBaseAxis* other) {
  if (const auto* c = dynamic_cast<const TCategoryAxis*>(other))
    return c->FRangeOptions && c->FRangeOptions->FValueAxisAtMaxCategory;
  if (const auto* v = dynamic_cast<const TValueAxis*>(other)) return v->FAxisOptions.Contains(TValueAxisOption::MaxCross);
  return false;
}

TDataLabelPosition LabelPosFromModel(TXlsxChartDLblPos pos, TChartType kind) {
  switch (pos) {
    case TXlsxChartDLblPos::Bottom: return TDataLabelPosition::Below;
    case TXlsxChartDLblPos::BestFit:
      return kind == TChartType::Pie ? TDataLabelPosition::AutoPie : TDataLabelPosition::Automatic;
    case TXlsxChartDLblPos::Center: return TDataLabelPosition::Center;
    case TXlsxChartDLblPos::InsideBase: return TDataLabelPosition::Axis;
    case TXlsxChartDLblPos::InsideEnd: return TDataLabelPosition::Inside;
    case TXlsxChartDLblPos::Left: return TDataLabelPosition::Left;
    case TXlsxChartDLblPos::OutsideEnd: return TDataLabelPosition::Outside;
    case TXlsxChartDLblPos::Right: return TDataLabelPosition::Right;
    case TXlsxChartDLblPos::Top: return TDataLabelPosition::Above;
    default: return TDataLabelPosition::Automatic;
  }
}

TXlsxChartDLblPos LabelPosToModel(TDataLabelPosition pos, TChartType kind) {
  switch (pos) {
    case TDataLabelPosition::Outside: return TXlsxChartDLblPos::OutsideEnd;
    case TDataLabelPosition::Inside: return TXlsxChartDLblPos::InsideEnd;
    case TDataLabelPosition::Center: return TXlsxChartDLblPos::Center;
    case TDataLabelPosition::Axis: return TXlsxChartDLblPos::InsideBase;
    case TDataLabelPosition::Above: return TXlsxChartDLblPos::Top;
    case TDataLabelPosition::Below: return TXlsxChartDLblPos::Bottom;
    case TDataLabelPosition::Left: return TXlsxChartDLblPos::Left;
    case TDataLabelPosition::Right: return TXlsxChartDLblPos::Right;
    case TDataLabelPosition::AutoPie:
      return kind == TChartType::Pie ? TXlsxChartDLblPos::BestFit : TXlsxChartDLblPos::NotSpecified;
    default: return TXlsxChartDLblPos::NotSpecified;
  }
}

TChartLayoutMode LabelMode(const NullableTXlsxChartLayoutMode& mode, TChartLayoutMode absent) {
  if (!mode.HasValue()) return absent;
  return mode.Value() == TXlsxChartLayoutMode::Edge ? TChartLayoutMode::Edge : TChartLayoutMode::Factor;
}

// A label placed by hand where its layout states X and Y.
void CalcLabelPosition(TDataLabel& label, const TXlsxChartLayout* layout) {
  const TXlsxChartManualLayout* m = layout ? layout->ManualLayout.get() : nullptr;
  if (!label.Get_LabelOptions()) label.Set_LabelOptions(std::make_unique<TDataLabelOptions>());
  if (m && m->X.HasValue() && m->Y.HasValue()) {
    label.Get_LabelOptions()->FPosition = TDataLabelPosition::Any;
    label.Set_PositionZeroBased(TChartRelativeRectangle::Create(
        LabelMode(m->XMode, TChartLayoutMode::Factor), LabelMode(m->YMode, TChartLayoutMode::Factor),
        LabelMode(m->WMode, TChartLayoutMode::Auto), LabelMode(m->HMode, TChartLayoutMode::Auto), m->X.Value(),
        m->Y.Value(), m->W.GetValueOrDefault(), m->H.GetValueOrDefault()));
  } else {
    label.Get_LabelOptions()->FPosition = TDataLabelPosition::Automatic;
  }
}

THZozAlignment HAlignOfParagraph(const TDrawingRichString& text, THZozAlignment absent) {
  if (text.Get_ParagraphCount() == 0) return absent;
  const NullableTDrawingAlignment& algn = text.Paragraph(0).Get_Properties().Algn;
  if (!algn.HasValue()) return absent;
  switch (algn.Value()) {
    case TDrawingAlignment::Center: return THZozAlignment::center;
    case TDrawingAlignment::Right: return THZozAlignment::right;
    case TDrawingAlignment::Justified:
    case TDrawingAlignment::JustLow: return THZozAlignment::justify;
    case TDrawingAlignment::Distributed: return THZozAlignment::distributed;
    default: return THZozAlignment::left;
  }
}

}  // namespace

// --- Axis numbering ---

int32_t TXlsxChart::GetAxisNumber(const std::vector<int64_t>& axisIds) const {
  TXlsxChartPlotArea* plotArea = PlotArea();
  if (!plotArea || axisIds.empty()) return 0;
  const std::set<int64_t> primary = plotArea->CalcCatAxis();
  int32_t position = 0;
  for (const auto& axis : plotArea->Axis) {
    if (!axis || !primary.count(axis->AxId)) continue;
    if (axis->AxId == axisIds[0]) return position;
    ++position;
  }
  return 0;
}

std::vector<int64_t> TXlsxChart::GetAxisIds(int32_t pairIndex) const {
  TXlsxChartPlotArea* plotArea = PlotArea();
  if (!plotArea) return {};
  if (pairIndex < 0) XlsMessages::ThrowException(TXlsErr::ErrInvalidNegativeAxisId, {pairIndex});
  const std::set<int64_t> primary = plotArea->CalcCatAxis();
  int32_t position = 0;
  for (const auto& axis : plotArea->Axis) {
    if (!axis || !primary.count(axis->AxId)) continue;
    if (position == pairIndex) return {axis->AxId, axis->CrossAx};
    ++position;
  }
  XlsMessages::ThrowException(TXlsErr::ErrInvalidAxisId, {pairIndex, position});
}

// --- Reading axes ---

std::vector<IChartAxis> TXlsxChart::GetChartAxis() {
  std::vector<IChartAxis> result;
  TXlsxChartPlotArea* plotArea = PlotArea();
  if (!plotArea) return result;
  const std::set<int64_t> primary = plotArea->CalcCatAxis();
  for (const auto& axis : plotArea->Axis) {
    if (!axis || !primary.count(axis->AxId)) continue;
    const int32_t crossing = plotArea->FindAxis(axis->CrossAx);
    if (crossing < 0) ThrowIndexOutOfBounds();
    result.push_back(GetOneSetOfAxis(int32_t(result.size()), axis.get(), plotArea->Axis[size_t(crossing)].get()));
  }
  return result;
}

IChartAxis TXlsxChart::GetOneSetOfAxis(int32_t index, const TXlsxChartAxis* a, const TXlsxChartAxis* b) const {
  if (!a || !b) TZozMessages::ThrowException(TZozErr::ErrInvalidXlsxFile);
  std::unique_ptr<TBaseAxis> valueSlot, categorySlot;
  // The value slot, from the crossing axis.
  if (const auto* v = dynamic_cast<const TXlsxChartValueAxis*>(b)) {
    auto axis = std::make_unique<TValueAxis>();
    axis->FMin = ScaleMin(*v);
    axis->FMax = ScaleMax(*v);
    axis->FMajor = v->MajorUnit.GetValueOrDefault();
    axis->FMinor = v->MinorUnit.GetValueOrDefault();
    axis->FCrossValue = a->CrossesAt;
    axis->FAxisOptions = ValueOptions(*v, *a);
    FillBaseAxis(*axis, *v, TLinkOption::YAxisTitle);
    valueSlot = std::move(axis);
  } else if (const auto* c = dynamic_cast<const TXlsxChartCategoryAxis*>(b)) {
    auto axis = std::make_unique<TCategoryAxis>();
    axis->FMin = TruncInt32(ScaleMin(*c));
    axis->FMax = TruncInt32(ScaleMax(*c));
    axis->FMajorValue = int32_t(c->TickMarkSkip.GetValueOrDefault());
    axis->FCrossValue = TruncInt32(c->CrossesAt);
    axis->FAxisOptions = BaseCategoryOptions(*c);
    axis->FAxisOptions.Include(TCategoryAxisOption::AutoMajor);
    axis->FAxisOptions.Include(TCategoryAxisOption::AutoMinor);
    axis->FRangeOptions = RangeOptions(*c, *c);
    axis->FLabelOffset = c->LblOffset;
    FillBaseAxis(*axis, *c, TLinkOption::XAxisTitle);
    valueSlot = std::move(axis);
  }
  // The category slot, from the primary axis.
  if (const auto* c = dynamic_cast<const TXlsxChartCategoryAxis*>(a)) {
    auto axis = std::make_unique<TCategoryAxis>();
    axis->FMin = TruncInt32(ScaleMin(*c));
    axis->FMax = TruncInt32(ScaleMax(*c));
    axis->FMajorValue = int32_t(c->TickMarkSkip.GetValueOrDefault());
    axis->FCrossValue = TruncInt32(b->CrossesAt);
    axis->FAxisOptions = BaseCategoryOptions(*c);
    axis->FAxisOptions.Include(TCategoryAxisOption::AutoMajor);
    axis->FAxisOptions.Include(TCategoryAxisOption::AutoMinor);
    axis->FRangeOptions = RangeOptions(*c, *b);
    axis->FLabelOffset = c->LblOffset;
    FillBaseAxis(*axis, *c, TLinkOption::XAxisTitle);
    categorySlot = std::move(axis);
  } else if (const auto* v = dynamic_cast<const TXlsxChartValueAxis*>(a)) {
    auto axis = std::make_unique<TValueAxis>();
    axis->FMin = ScaleMin(*v);
    axis->FMax = ScaleMax(*v);
    axis->FMajor = v->MajorUnit.GetValueOrDefault();
    axis->FMinor = v->MinorUnit.GetValueOrDefault();
    axis->FCrossValue = b->CrossesAt;
    axis->FAxisOptions = ValueOptions(*v, *b);
    FillBaseAxis(*axis, *v, TLinkOption::YAxisTitle);
    categorySlot = std::move(axis);
  } else if (const auto* d = dynamic_cast<const TXlsxChartDateAxis*>(a)) {
    auto axis = std::make_unique<TCategoryAxis>();
    axis->FMin = TruncInt32(ScaleMin(*d));
    axis->FMax = TruncInt32(ScaleMax(*d));
    axis->FMajorValue = TruncInt32(d->MajorUnit);
    axis->FMajorUnit = TimeUnit(d->MajorTimeUnit, d->BaseTimeUnit);
    axis->FMinorValue = TruncInt32(d->MinorUnit);
    axis->FMinorUnit = TimeUnit(d->MinorTimeUnit, d->BaseTimeUnit);
    axis->FBaseUnit = d->BaseTimeUnit.HasValue() ? d->BaseTimeUnit.Value() : TDateUnits::Days;
    axis->FCrossValue = TruncInt32(b->CrossesAt);
    axis->FAxisOptions = BaseCategoryOptions(*d);
    if (d->MajorUnit == 0) axis->FAxisOptions.Include(TCategoryAxisOption::AutoMajor);
    if (d->MinorUnit == 0) axis->FAxisOptions.Include(TCategoryAxisOption::AutoMinor);
    axis->FAxisOptions.Include(TCategoryAxisOption::DateAxis);
    if (!d->BaseTimeUnit.HasValue()) axis->FAxisOptions.Include(TCategoryAxisOption::AutoBase);
    if (d->Crosses == TXlsxChartCrosses::AutoZero) axis->FAxisOptions.Include(TCategoryAxisOption::AutoCrossDate);
    if (d->Auto) axis->FAxisOptions.Include(TCategoryAxisOption::AutoDate);
    axis->FRangeOptions = RangeOptions(*d, *b);
    axis->FLabelOffset = d->LblOffset;
    FillBaseAxis(*axis, *d, TLinkOption::XAxisTitle);
    categorySlot = std::move(axis);
  } else if (const auto* s = dynamic_cast<const TXlsxChartSeriesAxis*>(a)) {
    auto axis = std::make_unique<TCategoryAxis>();
    axis->FMin = TruncInt32(ScaleMin(*s));
    axis->FMax = TruncInt32(ScaleMax(*s));
    axis->FCrossValue = TruncInt32(s->CrossesAt);
    axis->FAxisOptions = BaseCategoryOptions(*s);
    axis->FRangeOptions = RangeOptions(*s, *b);
    axis->FLabelOffset = 100.0;
    FillBaseAxis(*axis, *s, TLinkOption::XAxisTitle);
    categorySlot = std::move(axis);
  }
  if (categorySlot && a->Delete) categorySlot->FDeleted = true;
  if (valueSlot && b->Delete) valueSlot->FDeleted = true;
  return TChartAxis_Create(index, std::move(categorySlot), std::move(valueSlot));
}

void TXlsxChart::FillBaseAxis(TBaseAxis& axis, const TXlsxChartAxis& x, TLinkOption link) const {
  axis.FFont = GetFont(x.TxPr, const_cast<TXlsxChart*>(this)->Get_DefaultAxisFont());
  axis.FNumberFormat = x.NumFmt.FormatCode;
  axis.FNumberFormatLinkedToSource = x.NumFmt.SourceLinked;
  auto lines = std::make_unique<TAxisLineOptions>();
  lines->FMainAxis = AxisLine(x.SpPr);
  lines->FMajorGridLines = AxisLine(x.MajorGridlines);
  lines->FMinorGridLines = AxisLine(x.MinorGridlines);
  lines->FDoNotDrawLabelsIfNotDrawingAxis = x.Delete;
  axis.FAxisLineOptions = std::move(lines);
  TDrawingColor labelColor = TDrawingColor::FromTheme(TThemeColor::Dark1);
  if (x.TxPr.TextExt.HasValue()) {
    const TZozChartFont labelFont = const_cast<TXlsxChart*>(this)->Get_DefaultLabelFont();
    const TRTFRun run = x.TxPr.TextExt.FirstRun(Workbook(), nullptr, labelFont.FFont);
    if (run.Font.HasValue()) labelColor = TDrawingColorHelper::FromExcelColor(run.Font.FColor, Workbook());
  }
  const IShapeFill labelFill = x.SpPr ? x.SpPr->Get_ShapeFill() : nullptr;
  axis.FTickOptions = std::make_unique<TAxisTickOptions>(
      x.MajorTickMark, x.MinorTickMark, x.TickLblPos,
      FillIsOn(x.SpPr) ? TBackgroundMode::Opaque : TBackgroundMode::Transparent,
      labelFill ? labelFill->Clone() : nullptr, labelColor, GetRotation(x.TxPr));
  axis.FCaption = x.Title ? GetCaption(x, link) : nullptr;
  axis.FAxisPos = TChartAxisPos(int32_t(x.AxPos));
  axis.FLogBase = x.Scaling ? x.Scaling->LogBase : 0.0;
}

IDataLabel TXlsxChart::GetCaption(const TXlsxChartAxis& x, TLinkOption link) const {
  IDataLabel label = TDataLabel_Create();
  const bool horizontal = x.AxPos == TXlsxChartAxisPos::Top || x.AxPos == TXlsxChartAxisPos::Bottom;
  label->Set_TextOptions(GetAxisTitleTextOptions(*x.Title, horizontal));
  if (x.Title->SpPr) label->Set_Frame(GetChartFrameOptions(x.Title->SpPr, false));
  label->Set_LinkedTo(link);
  label->Set_LabelOptions(std::make_unique<TDataLabelOptions>());
  if (ChartSheet() > 0) {
    label->Set_LabelValues(GetLabelValues(x.Title->Tx.get()));
    CalcLabelPosition(*label, x.Title->Layout.get());
  }
  return label;
}

IChartTextOptions TXlsxChart::GetAxisTitleTextOptions(const TXlsxChartTitle& title, bool horizontal) const {
  IChartTextOptions options = TChartTextOptions_Create();
  const TZozChartFont font = GetFont(title.TxPr, const_cast<TXlsxChart*>(this)->Get_DefaultAxisTitleFont());
  options->Set_Font(font);
  if (font.HasValue())
    options->Set_TextColor(TChartFillOptions_Create(
        TShapeFill_Create(true, TSolidFill_Create(TDrawingColorHelper::FromExcelColor(font.FFont.FColor, Workbook())))));
  options->Set_BackgroundMode(FillIsOn(title.SpPr) ? TBackgroundMode::Opaque : TBackgroundMode::Transparent);
  options->Set_HAlign(THZozAlignment::center);
  if (title.TxPr.BodyPr.HasValue()) options->Set_VAlign(title.TxPr.BodyPr.VAlign);
  options->Set_Rotation(GetRotation(title.TxPr));
  bool hasAngle = title.TxPr.BodyPr.HasValue() && title.TxPr.BodyPr.Rotation.has_value();
  const TTxPr* rich = title.Tx ? &title.Tx->Rich : nullptr;
  if (rich && rich->BodyPr.HasValue()) {
    options->Set_Rotation(GetRotation(*rich));
    hasAngle = hasAngle || rich->BodyPr.Rotation.has_value();
  }
  if (!hasAngle && !horizontal) options->Set_Rotation(NullableInt32(90));
  if (rich) options->Set_HAlign(HAlignOfParagraph(rich->TextExt, THZozAlignment::center));
  return options;
}

// --- Writing axes ---

void TXlsxChart::SetChartAxis(const IChartAxis& axis) {
  const TChartChangeMark mark = ChangeMark();
  if (!axis) return;
  CheckRange(axis->Get_Index(), 0, 1, TZozParam::AxisIndex);
  const std::vector<int64_t> ids = GetAxisIds(axis->Get_Index());
  if (ids.size() < 2) return;
  SetOneAxis(ids[0], ids[1], axis->Get_CategoryAxis(), axis->Get_ValueAxis());
  SetOneAxis(ids[1], ids[0], axis->Get_ValueAxis(), axis->Get_CategoryAxis());
}

void TXlsxChart::SetOneAxis(int64_t id, int64_t crossId, const TBaseAxis* axis, const TBaseAxis* other) {
  TXlsxChartPlotArea* plotArea = PlotArea();
  if (!plotArea || !axis) return;
  const int32_t pos = plotArea->FindAxis(id);
  if (pos < 0) ThrowIndexOutOfBounds();
  std::unique_ptr<TXlsxChartAxis>& slot = plotArea->Axis[size_t(pos)];
  // The axis changes in place while it is of a kind the public axis can
  // describe; what the public axis does not carry stays.
  if (const auto* cat = dynamic_cast<const TCategoryAxis*>(axis)) {
    const bool dateAxis = cat->FAxisOptions.Contains(TCategoryAxisOption::DateAxis);
    if (auto* d = dynamic_cast<TXlsxChartDateAxis*>(slot.get()); d && dateAxis) {
      d->LblOffset = cat->FLabelOffset;
      d->Auto = cat->FAxisOptions.Contains(TCategoryAxisOption::AutoDate);
      d->BaseTimeUnit = cat->FAxisOptions.Contains(TCategoryAxisOption::AutoBase) ? NullableTDateUnits()
                                                                                   : NullableTDateUnits(cat->FBaseUnit);
      d->MajorUnit = cat->FAxisOptions.Contains(TCategoryAxisOption::AutoMajor) ? 0.0 : cat->FMajorValue;
      d->MajorTimeUnit = cat->FMajorUnit;
      d->MinorUnit = cat->FAxisOptions.Contains(TCategoryAxisOption::AutoMinor) ? 0.0 : cat->FMinorValue;
      d->MinorTimeUnit = cat->FMinorUnit;
    } else if (auto* s = dynamic_cast<TXlsxChartSeriesAxis*>(slot.get())) {
      if (cat->FRangeOptions) {
        s->TickLblSkip = cat->FRangeOptions->FLabelFrequency;
        s->TickMarkSkip = std::max(1, cat->FRangeOptions->FTickFrequency);
      }
    } else {
      auto* c = dynamic_cast<TXlsxChartCategoryAxis*>(slot.get());
      if (!c) {
        auto fresh = std::make_unique<TXlsxChartCategoryAxis>();
        c = fresh.get();
        slot = std::move(fresh);
      }
      c->LblOffset = cat->FLabelOffset;
      if (cat->FRangeOptions) {
        c->TickLblSkip = cat->FRangeOptions->FLabelFrequency == 0 ? NullableInt64()
                                                                  : NullableInt64(cat->FRangeOptions->FLabelFrequency);
        c->TickMarkSkip = std::max(1, cat->FRangeOptions->FTickFrequency);
        c->NoMultiLvlLbl = !cat->FRangeOptions->FMultiLevelLabels;
      } else {
        c->TickLblSkip = 1;
        c->TickMarkSkip = 1;
        c->NoMultiLvlLbl = false;
      }
    }
  } else if (const auto* val = dynamic_cast<const TValueAxis*>(axis)) {
    auto* v = dynamic_cast<TXlsxChartValueAxis*>(slot.get());
    if (!v) {
      auto fresh = std::make_unique<TXlsxChartValueAxis>();
      v = fresh.get();
      slot = std::move(fresh);
    }
    const auto* otherCat = dynamic_cast<const TCategoryAxis*>(other);
    v->CrossBetween = otherCat && otherCat->FRangeOptions && otherCat->FRangeOptions->FValueAxisBetweenCategories
                          ? TXlsxChartCrossBetween::Between
                          : TXlsxChartCrossBetween::MidpointOfCategory;
    v->MajorUnit = val->FAxisOptions.Contains(TValueAxisOption::AutoMajor) ? NullableRealNumber()
                                                                           : NullableRealNumber(val->FMajor);
    v->MinorUnit = val->FAxisOptions.Contains(TValueAxisOption::AutoMinor) ? NullableRealNumber()
                                                                           : NullableRealNumber(val->FMinor);
  } else {
    return;
  }
  TXlsxChartAxis& x = *slot;
  x.AxId = id;
  x.CrossAx = crossId;

  // Scaling: the fields the public axis carries.
  if (!x.Scaling) x.Scaling = std::make_unique<TXlsxChartScaling>();
  TXlsxChartScaling& scaling = *x.Scaling;
  if (const auto* val = dynamic_cast<const TValueAxis*>(axis)) {
    scaling.LogBase = val->FAxisOptions.Contains(TValueAxisOption::LogScale) ? val->FLogBase : 0.0;
    scaling.Orientation = val->FAxisOptions.Contains(TValueAxisOption::Reverse) ? TXlsxChartOrientation::MaxMin
                                                                                : TXlsxChartOrientation::MinMax;
    scaling.Max = val->FAxisOptions.Contains(TValueAxisOption::AutoMax) ? NullableRealNumber()
                                                                        : NullableRealNumber(val->FMax);
    scaling.Min = val->FAxisOptions.Contains(TValueAxisOption::AutoMin) ? NullableRealNumber()
                                                                        : NullableRealNumber(val->FMin);
  } else if (const auto* cat = dynamic_cast<const TCategoryAxis*>(axis)) {
    scaling.Orientation = cat->FRangeOptions && cat->FRangeOptions->FReverseCategories
                              ? TXlsxChartOrientation::MaxMin
                              : TXlsxChartOrientation::MinMax;
    scaling.Max = cat->FAxisOptions.Contains(TCategoryAxisOption::AutoMax) ? NullableRealNumber()
                                                                           : NullableRealNumber(double(cat->FMax));
    scaling.Min = cat->FAxisOptions.Contains(TCategoryAxisOption::AutoMin) ? NullableRealNumber()
                                                                           : NullableRealNumber(double(cat->FMin));
  }

  // The fields every axis shares.
  x.Delete = axis->FDeleted;
  x.AxPos = TXlsxChartAxisPos(int32_t(axis->FAxisPos));
  if (const TAxisLineOptions* lines = axis->FAxisLineOptions.get()) {
    if (lines->FMainAxis && lines->FMainAxis->Get_Line()) {
      TXlsxChartSerBase::EnsureSpPr(x.SpPr);
      x.SpPr->Set_ShapeBorder(lines->FMainAxis->Get_Line()->Clone());
    }
    auto gridlines = [](const IChartLineOptions& options, IObjectProperties& target) {
      if (!options) return;
      TXlsxChartSerBase::EnsureSpPr(target);
      if (options->Get_Line()) target->Set_ShapeBorder(options->Get_Line()->Clone());
    };
    gridlines(lines->FMinorGridLines, x.MinorGridlines);
    gridlines(lines->FMajorGridLines, x.MajorGridlines);
  }
  // An axis without caption has no title: an empty one would be shown as
  // an automatic title.
  if (axis->FCaption) SetLabel(x.Title, axis->FCaption, nullptr);
  else x.Title.reset();
  x.NumFmt.FormatCode = axis->FNumberFormat;
  x.NumFmt.SourceLinked = axis->FNumberFormatLinkedToSource;
  int32_t rotation = 0;
  if (const TAxisTickOptions* ticks = axis->FTickOptions.get()) {
    x.MajorTickMark = ticks->FMajorTickType;
    x.MinorTickMark = ticks->FMinorTickType;
    x.TickLblPos = ticks->FLabelPosition;
    rotation = ticks->Get_Rotation().GetValueOrDefault();
    if (ticks->FLabelFill) {
      TXlsxChartSerBase::EnsureSpPr(x.SpPr);
      x.SpPr->Set_ShapeFill(ticks->FLabelFill->Clone());
    }
  }
  SetTextOptionsAndFont(rotation, TVZozAlignment::center, THZozAlignment::center,
                        axis->FFont.HasValue() ? axis->FFont.FFont : TZozFont::Null(), x.TxPr);

  // Where the other axis crosses this one.
  if (const auto* ov = dynamic_cast<const TValueAxis*>(other)) {
    x.CrossesAt = ov->FCrossValue;
    x.Crosses = ov->FAxisOptions.Contains(TValueAxisOption::AutoCross)   ? TXlsxChartCrosses::AutoZero
                : ov->FAxisOptions.Contains(TValueAxisOption::MaxCross) ? TXlsxChartCrosses::Max
                                                                        : TXlsxChartCrosses::Manual;
  } else if (const auto* oc = dynamic_cast<const TCategoryAxis*>(other)) {
    x.CrossesAt = oc->FCrossValue;
    x.Crosses = oc->FAxisOptions.Contains(TCategoryAxisOption::DateAxis) &&
                        oc->FAxisOptions.Contains(TCategoryAxisOption::AutoCrossDate)
                    ? TXlsxChartCrosses::AutoZero
                : OtherAxisAtMax(other) ? TXlsxChartCrosses::Max
                                        : TXlsxChartCrosses::Manual;
  } else if (const auto* val = dynamic_cast<const TValueAxis*>(axis)) {
    x.Crosses = val->FAxisOptions.Contains(TValueAxisOption::AutoCross) ? TXlsxChartCrosses::AutoZero
                : OtherAxisAtMax(other)                                ? TXlsxChartCrosses::Max
                                                                       : x.Crosses;
  }
}

// --- Label texts ---

std::vector<TDrawingValue> TXlsxChart::GetLabelValues(const TXlsxChartTx* tx) const {
  std::vector<TDrawingValue> values;
  if (!tx) return values;
  const int32_t sheet = ChartSheet();
  if (tx->StrRef) {
    if (!tx->StrRef->f || !tx->StrRef->f->Tokens || sheet < 1) return values;
    TChartFormatList formats;
    bool squareDown = false, emptyArray = false;
    const TFormulaOrCellArray result =
        TChartValues::CalcValues(*tx->StrRef->f->Tokens, Workbook(), sheet, false, formats, false, squareDown,
                                 const_cast<TXlsxChart*>(this)->Get_ShowDataInHiddenRowsAndCols(), emptyArray, false,
                                 UString());
    if (result.CellArray)
      for (const TCellValue& v : *result.CellArray) values.push_back(TDrawingValue::Create(v));
    return values;
  }
  if (tx->Rich.TextExt.HasValue() && !tx->Rich.TextExt.Get_IsEmpty()) values.push_back(TDrawingValue::Create(tx->Rich.TextExt));
  return values;
}

UString TXlsxChart::GetLabelDefinition(const TXlsxChartTx* tx) const {
  if (!tx || !tx->StrRef || !tx->StrRef->f) return UString();
  std::unique_ptr<IFormulaPrintCells> cells = PrintCells();
  return TXlsxChartSerBase::GetTextDefinition(tx->StrRef->f.get(), cells.get(), WState());
}

void TXlsxChart::FillOneLabelShared(TDataLabel& label, const TXlsxChartDLblShared& shared, TChartType kind) const {
  if (!label.Get_LabelOptions()) label.Set_LabelOptions(std::make_unique<TDataLabelOptions>());
  TDataLabelOptions& o = *label.Get_LabelOptions();
  if (o.FPosition != TDataLabelPosition::Any) o.FPosition = LabelPosFromModel(shared.DLblPos, kind);
  o.FSeparator = shared.Separator;
  o.FShowBubbles = shared.ShowBubbleSize.GetValueOrDefault();
  o.FShowCategories = shared.ShowCatName.GetValueOrDefault();
  o.FShowPercents = shared.ShowPercent.GetValueOrDefault();
  o.FShowValues = shared.ShowVal.GetValueOrDefault();
  o.FShowLegendKey = shared.ShowLegendKey.GetValueOrDefault();
  o.FShowSeriesName = shared.ShowSerName.GetValueOrDefault();
  o.FShowDataLabelsRange = shared.ShowDataLabelsRange.GetValueOrDefault();
  label.Set_NumberFormat(shared.NumFmt.FormatCode);
  label.Set_NumberFormatLinkedToSource(shared.NumFmt.SourceLinked);
  if (shared.SpPr) label.Set_Frame(GetChartFrameOptions(shared.SpPr, false));
}

// --- Data labels ---

std::vector<IDataLabel> TXlsxChart::GetDataLabels() {
  std::vector<IDataLabel> result;
  int32_t first = 0;
  for (int32_t g = 0; g < GroupCount(); ++g) {
    const TXlsxChartDefinition& group = Group(g);
    for (int32_t j = 0; j < group.SeriesCount(); ++j) {
      const auto* series = dynamic_cast<const TXlsxChartSerBaseWithAxis*>(group.Series(j));
      if (!series || !series->DLbls || series->DLbls->Delete) continue;
      const TXlsxChartDLbls& dlbls = *series->DLbls;
      const int32_t s = first + j;
      // The default label of the series.
      IDataLabel def = TDataLabel_Create();
      def->Set_SeriesIndex(s);
      def->Set_LinkedTo(TLinkOption::DataLabel);
      def->Set_TextOptions(GetChartTextOptions(dlbls.Group.Shared.TxPr, Get_DefaultLabelFont()));
      def->Set_DataPointIndex(-1);
      def->Set_LabelOptions(std::make_unique<TDataLabelOptions>());
      def->Get_LabelOptions()->FDataType = TLabelDataValue::SeriesInfo;
      FillOneLabelShared(*def, dlbls.Group.Shared, group.ChartType);
      def->Set_LeaderLines(dlbls.Group.ShowLeaderLines.HasValue() ? dlbls.Group.ShowLeaderLines.Value() : true);
      if (dlbls.Group.LeaderLines) def->Set_LeaderLineStyle(AxisLine(dlbls.Group.LeaderLines));
      result.push_back(def);
      const TZozChartFont pointFont =
          dlbls.Group.Shared.TxPr.TextExt.IsNull() ? Get_DefaultLabelFont() : def->Get_TextOptions()->Get_Font();
      for (const auto& d : dlbls.Labels) {
        if (!d) continue;
        IDataLabel label = TDataLabel_Create();
        label->Set_SeriesIndex(s);
        label->Set_LinkedTo(TLinkOption::DataLabel);
        if (ChartSheet() < 1) {
          result.push_back(label);
          continue;
        }
        label->Set_TextOptions(GetChartTextOptions(d->Group.Shared.TxPr, pointFont));
        label->Set_LabelValues(GetLabelValues(d->Group.Tx.get()));
        label->Set_LabelDefinition(GetLabelDefinition(d->Group.Tx.get()));
        label->Set_DataPointIndex(int32_t(d->Idx));
        label->Set_LabelOptions(std::make_unique<TDataLabelOptions>());
        label->Get_LabelOptions()->FDeleted = d->Delete;
        label->Get_LabelOptions()->FDataType = d->Group.Tx ? TLabelDataValue::Manual : TLabelDataValue::SeriesInfo;
        CalcLabelPosition(*label, d->Group.Layout.get());
        FillOneLabelShared(*label, d->Group.Shared, group.ChartType);
        result.push_back(label);
      }
    }
    first += group.SeriesCount();
  }
  return result;
}

TXlsxChartDLblShared TXlsxChart::SetLblShared(const TDataLabel& label, bool withText, TChartType kind) const {
  TXlsxChartDLblShared shared = TXlsxChartDLblShared::Create();
  shared.NumFmt.FormatCode = label.Get_NumberFormat();
  shared.NumFmt.SourceLinked = label.Get_NumberFormatLinkedToSource();
  SetFrame(label.Get_Frame(), shared.SpPr);
  if (withText) SetTextOptions(label.Get_TextOptions(), shared.TxPr);
  if (const TDataLabelOptions* o = label.Get_LabelOptions()) {
    shared.DLblPos = label.Get_PositionZeroBased().HasValue() ? TXlsxChartDLblPos::NotSpecified
                                                              : LabelPosToModel(o->FPosition, kind);
    shared.ShowLegendKey = o->FShowLegendKey;
    shared.ShowVal = o->FShowValues;
    shared.ShowCatName = o->FShowCategories;
    shared.ShowSerName = o->FShowSeriesName;
    shared.ShowPercent = o->FShowPercents;
    shared.ShowDataLabelsRange = o->FShowDataLabelsRange;
    shared.ShowBubbleSize = o->FShowBubbles;
    shared.Separator = o->FSeparator;
  }
  return shared;
}

void TXlsxChart::SetLabelText(const TDataLabel& label, std::unique_ptr<TXlsxChartTx>& tx, TTxPr& txPr) const {
  const int32_t sheet = ChartSheet();
  if (!label.Get_LabelDefinition().empty()) {
    auto fresh = std::make_unique<TXlsxChartTx>();
    fresh->StrRef = std::make_unique<TXlsxChartStrRef>();
    fresh->StrRef->f = TXlsxChartSerBase::GetFormula(Workbook(), sheet, label.Get_LabelDefinition());
    tx = std::move(fresh);
    SetTextOptions(label.Get_TextOptions(), txPr);
    return;
  }
  if (label.Get_LabelValues().empty()) {
    SetTextOptions(label.Get_TextOptions(), txPr);
    return;
  }
  auto fresh = std::make_unique<TXlsxChartTx>();
  const TDrawingValue& first = label.Get_LabelValues().front();
  const IChartTextOptions& options = label.Get_TextOptions();
  const TDrawingAlignment alignment =
      TDrawingRichString::DrawingHAlignFromAlign(options ? options->Get_HAlign() : THZozAlignment::center);
  TDrawingRichString text;
  if (first.GetIsDrawingRichString()) text = first.GetDrawingRichString();
  else if (first.GetCellValue().IsString())
    text = TDrawingRichString::FromRichString(first.GetCellValue().AsString(), Workbook(), alignment);
  else if (first.GetCellValue().IsEmpty())
    text = TDrawingRichString::Create(UString(), alignment);
  else
    text = TDrawingRichString::Create(first.GetCellValue().ToSimpleString(), alignment);
  fresh->Rich.TextExt = text;
  SetTextOptions(options, fresh->Rich);
  tx = std::move(fresh);
}

void TXlsxChart::SetDataLabels(const std::vector<IDataLabel>& labels) {
  const TChartChangeMark mark = ChangeMark();
  if (ChartGone()) return;
  CheckConnected();
  const int32_t seriesCount = Get_SeriesCount();
  // Every series index is checked before the labels held are cleared.
  for (const IDataLabel& label : labels)
    if (label && label->Get_LinkedTo() == TLinkOption::DataLabel)
      CheckRange(label->Get_SeriesIndex(), 0, seriesCount - 1, TZozParam::SeriesIndex);
  for (int32_t g = 0; g < GroupCount(); ++g) {
    TXlsxChartDefinition& group = Group(g);
    group.DLbls = std::make_unique<TXlsxChartDLbls>();
    for (int32_t j = 0; j < group.SeriesCount(); ++j)
      if (auto* series = dynamic_cast<TXlsxChartSerBaseWithAxis*>(group.Series(j))) series->DLbls.reset();
  }
  for (const IDataLabel& label : labels) {
    if (!label || label->Get_LinkedTo() != TLinkOption::DataLabel) continue;
    int32_t groupIndex = 0;
    auto* series = dynamic_cast<TXlsxChartSerBaseWithAxis*>(SeriesAt(label->Get_SeriesIndex(), groupIndex));
    if (!series) continue;
    const TChartType kind = Group(groupIndex).ChartType;
    if (!series->DLbls) series->DLbls = std::make_unique<TXlsxChartDLbls>();
    if (label->Get_DataPointIndex() < 0) {
      series->DLbls->Group = TXlsxChartDLblsGroup::Create();
      series->DLbls->Group.Shared = SetLblShared(*label, true, kind);
      series->DLbls->Group.ShowLeaderLines = label->Get_LeaderLines();
      if (label->Get_LeaderLineStyle() && label->Get_LeaderLineStyle()->Get_Line()) {
        TXlsxChartSerBase::EnsureSpPr(series->DLbls->Group.LeaderLines);
        series->DLbls->Group.LeaderLines->Set_ShapeBorder(label->Get_LeaderLineStyle()->Get_Line()->Clone());
      }
      continue;
    }
    auto point = std::make_unique<TXlsxChartDLbl>();
    point->Idx = label->Get_DataPointIndex();
    point->Group.Shared = SetLblShared(*label, false, kind);
    point->Delete = label->Get_LabelOptions() && label->Get_LabelOptions()->FDeleted;
    if (label->Get_PositionZeroBased().HasValue())
      SetManualChartLayout(label->Get_PositionZeroBased().Value(), point->Group.Layout, NullableTXlsxChartLayoutTarget());
    if (ChartSheet() > 0) SetLabelText(*label, point->Group.Tx, point->Group.Shared.TxPr);
    series->DLbls->Labels.push_back(std::move(point));
  }
}

TDataLabelsRange TXlsxChart::GetDataLabelsRange(int32_t subchart, int32_t index) {
  if (ChartGone()) return TDataLabelsRange::Create();
  CheckConnected();
  CheckRange(subchart, 1, GroupCount(), TZozParam::SeriesIndex);
  TXlsxChartDefinition& group = Group(subchart - 1);
  CheckRange(index, 1, group.SeriesCount(), TZozParam::SeriesIndex);
  const auto* series = dynamic_cast<const TXlsxChartSerBaseWithAxis*>(group.Series(index - 1));
  const int32_t sheet = ChartSheet();
  if (!series || !series->DatalabelsRange || sheet < 1) return TDataLabelsRange::Create();
  const TXlsxChartFormulaRecord* f = series->DatalabelsRange->f.get();
  std::unique_ptr<IFormulaPrintCells> cells = PrintCells();
  const UString definition = TXlsxChartSerBase::GetTextDefinition(f, cells.get(), WState());
  std::vector<TRichString> values;
  if (f && f->Tokens) {
    TChartFormatList formats;
    bool squareDown = false, emptyArray = false;
    const TFormulaOrCellArray result = TChartValues::CalcValues(*f->Tokens, Workbook(), sheet, true, formats, false,
                                                                squareDown, Get_ShowDataInHiddenRowsAndCols(),
                                                                emptyArray, false, UString());
    if (result.CellArray)
      for (size_t i = 0; i < result.CellArray->size(); ++i) {
        const TCellValue& v = (*result.CellArray)[i];
        const TSingleFormulaValue single = v.ToSingleFormulaValue();
        const TChartFormatList one{i < formats.size() ? formats[i] : UString()};
        values.push_back(TRichString(TChartValues::GetFormattedString(Workbook(), single, one, 0, 0, 1, UString())));
      }
  }
  return TDataLabelsRange::Create(definition, std::move(values));
}

void TXlsxChart::SetDataLabelsRange(int32_t subchart, int32_t index, const TDataLabelsRange& range) {
  const TChartChangeMark mark = ChangeMark();
  auto* series = dynamic_cast<TXlsxChartSerBaseWithAxis*>(Group(subchart - 1).Series(index - 1));
  const int32_t sheet = ChartSheet();
  if (!series || sheet < 1) return;
  auto ref = std::make_unique<TXlsxChartStrRef>();
  ref->f = TXlsxChartSerBase::GetFormula(Workbook(), sheet, range.FFormula);
  series->DatalabelsRange = std::move(ref);
}

// --- Titles ---

IDataLabel TXlsxChart::GetTitle() {
  IDataLabel label = TDataLabel_Create();
  label->Set_LinkedTo(TLinkOption::ChartTitle);
  TXlsxChartChartRecord* chart = ChartChart();
  if (!chart || ChartSheet() < 1) return label;
  const TXlsxChartTitle* title = chart->Title.get();
  IChartTextOptions options;
  if (title) {
    options = TChartTextOptions_Create();
    const TDrawingRichString* rich = title->Tx ? &title->Tx->Rich.TextExt : nullptr;
    const bool hasDefaults = rich && rich->Get_ParagraphCount() > 0 &&
                             rich->Paragraph(0).Get_Properties().HasDefaultTextRunProperties;
    const TZozChartFont font =
        GetFont(title->TxPr, hasDefaults ? Get_DefaultTitleFont() : TZozChartFont::Null());
    options->Set_Font(font);
    if (font.HasValue())
      options->Set_TextColor(TChartFillOptions_Create(
          TShapeFill_Create(true, TSolidFill_Create(TDrawingColorHelper::FromExcelColor(font.FFont.FColor, Workbook())))));
    label->Set_LabelValues(GetLabelValues(title->Tx.get()));
    label->Set_LabelDefinition(GetLabelDefinition(title->Tx.get()));
  }
  label->Set_LabelOptions(std::make_unique<TDataLabelOptions>());
  label->Get_LabelOptions()->FDeleted = chart->AutoTitleDeleted.GetValueOrDefault();
  if (title) {
    if (title->SpPr) label->Set_Frame(GetChartFrameOptions(title->SpPr, false));
    options->Set_BackgroundMode(FillIsOn(title->SpPr) ? TBackgroundMode::Opaque : TBackgroundMode::Transparent);
    options->Set_HAlign(THZozAlignment::center);
    if (title->TxPr.BodyPr.HasValue()) options->Set_VAlign(title->TxPr.BodyPr.VAlign);
    options->Set_Rotation(GetRotation(title->TxPr));
    if (title->Tx && title->Tx->Rich.BodyPr.HasValue()) {
      options->Set_Rotation(GetRotation(title->Tx->Rich));
      options->Set_VAlign(title->Tx->Rich.BodyPr.VAlign);
    }
    if (title->Tx) options->Set_HAlign(HAlignOfParagraph(title->Tx->Rich.TextExt, THZozAlignment::center));
    label->Set_TextOptions(options);
    CalcLabelPosition(*label, title->Layout.get());
    label->Get_LabelOptions()->FCanOverlapWithChart = title->Overlay.GetValueOrDefault();
  }
  return label;
}

void TXlsxChart::SetLabel(std::unique_ptr<TXlsxChartTitle>& slot, const IDataLabel& label, bool* deleted) const {
  auto title = std::make_unique<TXlsxChartTitle>();
  if (label && ChartSheet() > 0) {
    SetLabelText(*label, title->Tx, title->TxPr);
    if (deleted) *deleted = label->Get_LabelOptions() && label->Get_LabelOptions()->FDeleted;
    SetFrame(label->Get_Frame(), title->SpPr);
    if (label->Get_TextOptions() && label->Get_LabelOptions()) {
      if (!title->Layout) title->Layout = std::make_unique<TXlsxChartLayout>();
      if (label->Get_LabelOptions()->FPosition == TDataLabelPosition::Any &&
          label->Get_PositionZeroBased().HasValue())
        SetManualChartLayout(label->Get_PositionZeroBased().Value(), title->Layout, NullableTXlsxChartLayoutTarget());
    }
    if (label->Get_LabelOptions() && label->Get_LabelOptions()->FCanOverlapWithChart) title->Overlay = true;
  }
  slot = std::move(title);
}

void TXlsxChart::SetTitle(const IDataLabel& title) {
  const TChartChangeMark mark = ChangeMark();
  TXlsxChartChartRecord* chart = ChartChart();
  if (!chart || ChartSheet() < 1) return;
  // No title removes it: an empty one would be shown as an automatic title.
  if (!title) {
    chart->Title.reset();
    chart->AutoTitleDeleted = NullableBoolean();
    return;
  }
  bool deleted = false;
  SetLabel(chart->Title, title, &deleted);
  chart->AutoTitleDeleted = deleted ? NullableBoolean(true) : NullableBoolean();
}

}  // namespace dedodiv
