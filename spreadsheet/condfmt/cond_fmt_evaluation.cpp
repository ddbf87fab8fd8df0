// Conditional formats applied to one cell: the statistics of each format
// (read from the format's own sheet), the evaluation of each rule kind, the
// colour scale, data bar and icon of a cell, and the store's walk over the
// rules of a cell in priority order with stop-if-true. The workbook is
// reached through ICondFmtCells, which also gives today's date, so a caller
// can pin the clock.
//
// Evaluation never raises for a cell's content: an error value, a value of
// the wrong kind, an invalid date or a formula giving an error make the rule
// not hold.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>

#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/wildcard_match.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv {

using Rule = TConditionalFormatRuleDXF;
using K = TConditionalFormatKind;

// ---- the workbook's cells ----

TCondFmtWorkbookCells::TCondFmtWorkbookCells(TDrawingWorkbook& xls, std::function<bool(int32_t)> sheetIsRightToLeft,
                                             TClock clock)
    : FXls(xls), FRightToLeft(std::move(sheetIsRightToLeft)), FClock(std::move(clock)) {}

TCellValue TCondFmtWorkbookCells::CellValueAndRecalc(int32_t sheet, int32_t row, int32_t col) {
  TCalcState state;
  TCellValue v = FXls.GetCellValueAndRecalc(sheet, row + 1, col + 1, -1, state, TCalcStack::Create());
  // A formula reads as its result, a date as its serial number.
  if (v.IsFormula()) v = TCellValue(TFormulaValue(v.AsFormula().FormulaResult()));
  if (v.IsDateTime()) return TCellValue(v.AsNumber());
  return v;
}

TCellValue TCondFmtWorkbookCells::CellValue(int32_t sheet, int32_t row, int32_t col) {
  return CellValueAndRecalc(sheet, row, col);
}

bool TCondFmtWorkbookCells::Dates1904() { return FXls.Get_OptionsDates1904(); }

int32_t TCondFmtWorkbookCells::LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::chrono::year_month_day ymd{std::chrono::year{local.tm_year + 1900},
                                        std::chrono::month{unsigned(local.tm_mon + 1)},
                                        std::chrono::day{unsigned(local.tm_mday)}};
  const std::chrono::sys_days base = std::chrono::year{1899} / 12 / 30;
  return int32_t((std::chrono::sys_days{ymd} - base).count());
}

int32_t TCondFmtWorkbookCells::Today() { return FClock ? FClock() : LocalToday(); }

namespace {

// A value's key for finding repeats: numbers by value, texts ignoring case,
// booleans and errors by kind and value.
struct TValueKey {
  int32_t Kind = 0;
  double Number = 0;
  UString Text;
  bool operator<(const TValueKey& o) const {
    if (Kind != o.Kind) return Kind < o.Kind;
    if (Number != o.Number) return Number < o.Number;
    return Text < o.Text;
  }
};

}  // namespace

double TCondFmtWorkbookCells::ListOfValues(int32_t sheet, const std::vector<TXlsCellRange>& ranges,
                                           std::vector<double>* values, TCondFmtDuplicates* duplicates) {
  double sum = 0;
  std::map<TValueKey, std::pair<int32_t, int32_t>> firstSeen;
  const int32_t lastRow = FXls.GetRowCount(sheet);  // 1-based
  for (const TXlsCellRange& range : ranges) {
    const int32_t r2 = std::min(range.Bottom, lastRow - 1);
    for (int32_t row = std::max(range.Top, 0); row <= r2; ++row) {
      const int32_t count = FXls.ColCountInRow(sheet, row + 1);
      if (count <= 0) continue;
      for (int32_t i = std::max(FXls.ColToIndex(sheet, row + 1, range.Left + 1), 1); i <= count; ++i) {
        const int32_t col = FXls.ColFromIndex(sheet, row + 1, i) - 1;
        if (col < range.Left) continue;
        if (col > range.Right) break;
        const TCellValue v = CellValueAndRecalc(sheet, row, col);
        if (v.IsEmpty()) continue;
        TValueKey key;
        if (v.IsNumber()) {
          sum += v.AsNumber();
          if (values) values->push_back(v.AsNumber());
          key = {1, v.AsNumber(), UString()};
        } else if (v.IsString()) {
          UString t = v.ToSimpleString();
          if (t.empty()) continue;
          for (char16_t& c : t) c = Char_ToLowerInvariant(c);
          key = {2, 0, std::move(t)};
        } else {
          key = {v.IsBoolean() ? 3 : 4, v.AsNumber(), UString()};
        }
        if (!duplicates) continue;
        auto [it, fresh] = firstSeen.try_emplace(std::move(key), row, col);
        if (!fresh) {
          duplicates->insert(it->second);
          duplicates->insert({row, col});
        }
      }
    }
  }
  return sum;
}

// ---- one rule ----

namespace {

TFormulaValue EvaluateTokens(const TParsedTokenList* tokens, const TCondFmtContext& ctx, int32_t row, int32_t col) {
  if (tokens == nullptr) return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  TWorkbookInfo info(ctx.Xls, ctx.Sheet, 0, 0, 0, 0, row, col, true);
  return TFormulaRecord::EvaluateFormula(const_cast<TParsedTokenList&>(*tokens), info);
}

bool ToBool(const TFormulaValue& value) {
  TFormulaValue v = value;
  if (v.IsEmpty()) return false;
  if (v.IsArray()) {
    if (v.GetLength(0) == 0 || v.GetLength(1) == 0) return false;
    v = TFormulaValue(v.GetItems(0, 0));
    if (v.IsEmpty()) return false;
  }
  if (v.IsError()) return false;
  try {
    bool b = false;
    return TBaseParsedToken::ExtToBool(v, b) && b;
  } catch (const std::exception&) {
    return false;
  }
}

bool Compare(const TFormulaValue& a, const TFormulaValue& b, int32_t& r, bool dates1904) {
  r = 0;
  if (a.IsError()) return false;
  const TFormulaValue ca = TBaseParsedToken::ConvertToAllowedObject(a, dates1904);
  const TFormulaValue cb = TBaseParsedToken::ConvertToAllowedObject(b, dates1904);
  TZozFormulaErrorValue err = NoErrorValue;
  r = TBaseParsedToken::CompareValues(ca, cb, err);
  return err == NoErrorValue;
}

bool IsNumber(const TCellValue& v, double& d) {
  if (!v.IsNumber()) return false;
  d = v.AsNumber();
  return true;
}

UString TextOf(const TFormulaValue& v) { return TCellValue(v).ToSimpleString(); }

TUIColor ColorOf(const TExcelColor& c, const TCondFmtContext& ctx) {
  if (c.IsAutomatic()) return TUIColor::Empty();
  return c.ToColor(ctx.Xls);
}

}  // namespace

void Rule::Recalc(const TCondFmtContext& ctx, const std::vector<double>* sorted,
                  std::shared_ptr<const TCondFmtDuplicates> duplicates, double vMin, double vMax, int64_t vCount,
                  double vSum, double vStdDev) {
  Duplicates = std::move(duplicates);
  const std::span<const double> values = sorted ? std::span<const double>(*sorted) : std::span<const double>();
  switch (Kind) {
    case K::ColorScale:
      if (ColorScaleFormat) ColorScaleFormat->ValueList().CacheValues(ctx, vMin, vMax, values);
      break;
    case K::DataBar:
      if (DataBarFormat) DataBarFormat->ValueList().CacheValues(ctx, vMin, vMax, values);
      break;
    case K::IconSet:
      if (IconSetFormat) IconSetFormat->ValueList().CacheValues(ctx, vMin, vMax, values);
      break;
    case K::TopN: {
      if (values.empty()) break;
      const int64_t n = int64_t(values.size());
      int64_t k = IsPercent ? int64_t(std::trunc(double(n) * (Rank / 100.0))) - 1 : int64_t(Rank) - 1;
      if (k < 0) k = 0;
      if (k >= n) k = n - 1;
      if (!IsBottom) k = n - 1 - k;
      TopNValueInRange = values[size_t(k)];
      break;
    }
    case K::AboveAverage:
      AverageValueInRangeValid = vCount > 0;
      AverageValueInRange = AverageValueInRangeValid ? vSum / double(vCount) : 0;
      StdDevValueInRange = vStdDev;
      break;
    default:
      break;
  }
}

bool Rule::Evaluate(ICondFmtCells& cells, const TCondFmtContext& ctx, int32_t row, int32_t col) const {
  const int32_t sheet = ctx.Sheet;
  auto cellText = [&](bool& usable) {
    const TCellValue v = cells.CellValueAndRecalc(sheet, row, col);
    usable = !v.IsError() && !v.IsEmpty();
    return usable ? v.ToSimpleString() : UString();
  };
  auto containsText = [&]() {
    bool usable = false;
    const UString text = cellText(usable);
    if (!usable) return false;
    if (!Formula1) return true;
    const UString pattern = TextOf(EvaluateTokens(Formula1.get(), ctx, row, col));
    if (pattern.empty()) return true;
    return TWildcardMatch::IndexOf(pattern, text, 0, StringComparison::CurrentCultureIgnoreCase) >= 0;
  };
  auto edgeText = [&](bool begins) {
    if (!Formula1) return true;
    const UString pattern = TextOf(EvaluateTokens(Formula1.get(), ctx, row, col));
    if (pattern.empty()) return true;
    bool usable = false;
    const UString text = cellText(usable);
    if (!usable) return false;
    return begins ? StartsWith(text, pattern, StringComparison::OrdinalIgnoreCase)
                  : EndsWith(text, pattern, StringComparison::OrdinalIgnoreCase);
  };
  auto blank = [&] { return cells.CellValueAndRecalc(sheet, row, col).IsEmpty(); };
  auto error = [&] { return cells.CellValueAndRecalc(sheet, row, col).IsError(); };
  auto number = [&](double& d) { return IsNumber(cells.CellValueAndRecalc(sheet, row, col), d); };

  switch (Kind) {
    case K::Expression:
      return ToBool(EvaluateTokens(Formula1.get(), ctx, row, col));
    case K::CellIs: {
      const TCellValue cell = cells.CellValueAndRecalc(sheet, row, col);
      if (cell.IsError()) return false;
      const TFormulaValue v = cell.ToFormulaValue();
      const bool d1904 = cells.Dates1904();
      int32_t r1 = 0, r2 = 0;
      if (!Compare(EvaluateTokens(Formula1.get(), ctx, row, col), v, r1, d1904)) return false;
      if (ConditionType == TConditionType::Between || ConditionType == TConditionType::NotBetween) {
        if (!Compare(EvaluateTokens(Formula2.get(), ctx, row, col), v, r2, d1904)) return false;
        const int64_t p = int64_t(r1) * int64_t(r2);
        return ConditionType == TConditionType::Between ? p <= 0 : p > 0;
      }
      switch (ConditionType) {
        case TConditionType::Equal: return r1 == 0;
        case TConditionType::NotEqual: return r1 != 0;
        case TConditionType::GreaterThan: return r1 < 0;
        case TConditionType::LessThan: return r1 > 0;
        case TConditionType::GreaterOrEqual: return r1 <= 0;
        case TConditionType::LessOrEqual: return r1 >= 0;
        default: return false;
      }
    }
    case K::ColorScale:
    case K::DataBar:
    case K::IconSet:
      if (IsEmptyFormula1()) return true;
      return ToBool(EvaluateTokens(Formula1.get(), ctx, row, col));
    case K::TopN: {
      double d = 0;
      if (!number(d)) return false;
      return IsBottom ? d <= TopNValueInRange : d >= TopNValueInRange;
    }
    case K::UniqueValues:
      if (!Duplicates || Duplicates->count({row, col})) return false;
      return !cells.CellValue(sheet, row, col).IsEmpty();
    case K::DuplicateValues:
      return Duplicates && Duplicates->count({row, col}) > 0;
    case K::ContainsText: return containsText();
    case K::NotContainsText: return !containsText();
    case K::BeginsWith: return edgeText(true);
    case K::EndsWith: return edgeText(false);
    case K::ContainsBlanks: return blank();
    case K::NotContainsBlanks: {
      // The rule stands for LEN(TRIM(cell))>0, which a cell holding an error
      // fails as it fails the blank rule.
      const TCellValue v = cells.CellValueAndRecalc(sheet, row, col);
      return !v.IsEmpty() && !v.IsError();
    }
    case K::ContainsErrors: return error();
    case K::NotContainsErrors: return !error();
    case K::TimePeriod: {
      double d = 0;
      if (!number(d)) return false;
      double date = 0;
      if (!TZozDateTime::TryFromOADate(d, cells.Dates1904(), date)) return false;
      // Whole days in the 1900 system, the one Today() counts in.
      const int64_t D = int64_t(std::floor(date));
      const int64_t T = cells.Today();
      const int64_t W = ((T - 1) % 7 + 7) % 7 + 1;  // 1899-12-31 was a Sunday (serial 1)
      using namespace std::chrono;
      const sys_days base = year{1899} / 12 / 30;
      const year_month_day dYmd{base + days{D}}, tYmd{base + days{T}};
      const year_month tYm{tYmd.year(), tYmd.month()}, dYm{dYmd.year(), dYmd.month()};
      switch (TimePeriod) {
        case TTimePeriod::Today: return D == T;
        case TTimePeriod::Yesterday: return D == T - 1;
        case TTimePeriod::Tomorrow: return D == T + 1;
        case TTimePeriod::Last7Days: return T - D <= 6 && D <= T;
        case TTimePeriod::ThisMonth: return dYm == tYm;
        case TTimePeriod::LastMonth: return dYm == tYm - months{1};
        case TTimePeriod::NextMonth: return dYm == tYm + months{1};
        case TTimePeriod::ThisWeek: return T - D <= W - 1 && D - T <= 7 - W;
        case TTimePeriod::LastWeek: return W <= T - D && T - D <= W + 6;
        case TTimePeriod::NextWeek: return 8 - W <= D - T && D - T <= 14 - W;
      }
      return false;
    }
    case K::AboveAverage: {
      if (!AverageValueInRangeValid) return false;
      double v = 0;
      if (!number(v)) return false;
      const double a = AverageValueInRange, s = StdDevValueInRange;
      const bool inclusive = IncludeAverage || StdDev != 0;
      if (!IsBelowAverage) return inclusive ? v >= a + StdDev * s : v > a;
      return inclusive ? v <= a - StdDev * s : v < a;
    }
  }
  return false;
}

// ---- colour scale, data bar, icon ----

bool Rule::CalcColorScaleRange(double v, double& fraction, int32_t& index1, int32_t& index2) const {
  fraction = 0;
  index1 = index2 = 0;
  if (!ColorScaleFormat) return false;
  const TConditionalFormatValueListDXF& values = ColorScaleFormat->ValuesAndColors.Values;
  double previous = 0;
  for (int32_t i = 0; i < values.Count(); ++i) {
    double threshold = 0;
    if (!values.Get_Item(i)->GetCachedValue(threshold)) return false;
    if (v < threshold) {
      if (i > 0) {
        index1 = i - 1;
        index2 = i;
        fraction = previous < threshold ? (v - previous) / (threshold - previous) : 0;
      }
      return true;
    }
    previous = threshold;
  }
  index1 = index2 = values.Count() - 1;
  return true;
}

TExcelColor Rule::InterpolateColors(TUIColor c1, TUIColor c2, double t) {
  auto asExcel = [](TUIColor c) { return TExcelColor::FromArgb(c.Get_R(), c.Get_G(), c.Get_B(), 0); };
  if (t >= 1) return asExcel(c2);
  if (t <= 0) return asExcel(c1);
  auto mix = [t](uint8_t a, uint8_t b) { return uint8_t(std::trunc(a * (1 - t) + b * t)); };
  return TExcelColor::FromArgb(mix(c1.Get_R(), c2.Get_R()), mix(c1.Get_G(), c2.Get_G()), mix(c1.Get_B(), c2.Get_B()),
                               0);
}

void Rule::ModifyFormatColorScale(ICondFmtCells& cells, const TCondFmtContext& ctx, int32_t row, int32_t col,
                                  TZozFormat& format) const {
  if (!ColorScaleFormat) return;
  double v = 0;
  if (!IsNumber(cells.CellValueAndRecalc(ctx.Sheet, row, col), v)) return;
  double t = 0;
  int32_t i1 = 0, i2 = 0;
  if (!CalcColorScaleRange(v, t, i1, i2)) return;
  const TConditionalFormatColorList& colors = ColorScaleFormat->ValuesAndColors.Colors;
  if (i1 < 0 || i2 < 0 || i1 >= colors.Count() || i2 >= colors.Count()) return;
  format.FillPattern.Pattern = TZozPatternStyle::Solid;
  format.FillPattern.FgColor = InterpolateColors(colors.Get_Item(i1).ToColor(ctx.Xls),
                                                 colors.Get_Item(i2).ToColor(ctx.Xls), t);
}

void Rule::CalcDataBarWhenMinEqualsMax(double v, double m, double& left, double& right) {
  if (v == m) {
    left = m >= 0 ? 0 : 0.5;
    right = m >= 0 ? 0.5 : 1;
  } else if ((v < m && m >= 0) || (v > m && m <= 0)) {
    left = right = 0;
  } else {
    left = 0;
    right = 1;
  }
}

void Rule::CalcDataBarDrawingRectRaw(double v, double vMin, double vMax, double& left, double& right) const {
  const TConditionalFormatDefDataBarDXF& bar = *DataBarFormat;
  const double e = std::clamp(v, vMin, vMax);
  double lo = bar.MinLength / 200.0, hi = bar.MaxLength / 100.0 - bar.MinLength / 200.0;
  if (vMax > 0 && vMin < 0 && bar.AxisPosition != TDataBarAxisPosition::None) {
    lo = (1 - bar.MaxLength / 100.0) / 2;
    hi = 1 - lo;
  }
  const double w = hi - lo;
  left = lo;
  right = hi;
  switch (bar.AxisPosition) {
    case TDataBarAxisPosition::Automatic: {
      if (vMin == vMax) {
        CalcDataBarWhenMinEqualsMax(v, vMin, left, right);
        return;
      }
      const double a = vMin >= 0 ? 0 : (vMax <= 0 ? 1 : -vMin / (vMax - vMin));
      const double p = lo + (e - vMin) / (vMax - vMin) * w;
      if (e < 0) left = p, right = a;
      else left = a, right = p;
      return;
    }
    case TDataBarAxisPosition::Middle: {
      const double h = std::max(std::fabs(vMin), std::fabs(vMax));
      const bool same = vMin == vMax;
      const double p = h > 0 ? lo + (e + h) / (2 * h) * w : lo;
      if (e < 0) left = same ? lo : p, right = 0.5;
      else left = 0.5, right = same ? hi : p;
      return;
    }
    case TDataBarAxisPosition::None:
      if (vMin == vMax) {
        CalcDataBarWhenMinEqualsMax(v, vMin, left, right);
        return;
      }
      left = lo;
      right = lo + (e - vMin) / (vMax - vMin) * w;
      return;
  }
}

std::shared_ptr<IDrawingConditionalFormat> Rule::ModifyFormatDataBar(
    ICondFmtCells& cells, const TCondFmtContext& ctx, int32_t row, int32_t col,
    std::shared_ptr<IDrawingConditionalFormat> extraInfo) const {
  if (!DataBarFormat || DataBarFormat->Values.Count() != 2) return extraInfo;
  double v = 0;
  if (!IsNumber(cells.CellValueAndRecalc(ctx.Sheet, row, col), v)) return extraInfo;
  double vMin = 0, vMax = 0;
  if (!DataBarFormat->Values.Get_Item(0)->GetCachedValue(vMin) ||
      !DataBarFormat->Values.Get_Item(1)->GetCachedValue(vMax))
    return extraInfo;
  const bool sheetRtl = cells.SheetIsRightToLeft(ctx.Sheet);
  if (vMin > vMax) std::swap(vMin, vMax);
  const TConditionalFormatDefDataBarDXF& bar = *DataBarFormat;
  double left = 0, right = 0;
  CalcDataBarDrawingRectRaw(v, vMin, vMax, left, right);
  const bool rtl = bar.Direction == TDataBarDirection::Context ? sheetRtl
                   : bar.Direction == TDataBarDirection::RightToLeft;
  const TUIRectangle rect = rtl ? TUIRectangle::FromLTRB(1 - right, 0, 1 - left, 1) : TUIRectangle::FromLTRB(left, 0, right, 1);
  const bool negative = v < 0;
  const TUIColor fill = ColorOf(negative && !bar.IsNegativeBarColorSameAsPositive ? bar.Colors.NegativeFillColor
                                                                                   : bar.Colors.FillColor,
                                ctx);
  const TUIColor border =
      !bar.HasBorders ? TUIColor::Empty()
                      : ColorOf(negative && !bar.IsNegativeBarBorderColorSameAsPositive ? bar.Colors.NegativeBorderColor
                                                                                        : bar.Colors.BorderColor,
                                ctx);
  const bool noAxis = bar.AxisPosition == TDataBarAxisPosition::None ||
                      (bar.AxisPosition == TDataBarAxisPosition::Automatic && (vMin >= 0 || vMax <= 0));
  const TUIColor axis = noAxis ? TUIColor::Empty() : ColorOf(bar.Colors.AxisColor, ctx);
  const bool barRtl = negative && bar.AxisPosition != TDataBarAxisPosition::None ? !rtl : rtl;
  const auto record = TDrawingConditionalFormatDataBar::Create(true, !bar.ShowValues, rect, fill, border, axis,
                                                               bar.IsGradient, barRtl);
  if (extraInfo) {
    extraInfo->SetDataBar(record);
    return extraInfo;
  }
  return TDrawingConditionalFormat_Create(record, TDrawingConditionalFormatIconSet::Create());
}

bool Rule::CalcDrawingIconNumber(double v, int32_t& position) const {
  position = 0;
  if (!IconSetFormat) return false;
  const TConditionalFormatValueListDXF& values = IconSetFormat->Values;
  for (int32_t i = values.Count() - 1; i >= 1; --i) {
    const TConditionalFormatValueObjectDXF* vo = values.Get_Item(i);
    double threshold = 0;
    if (!vo->GetCachedValue(threshold)) return false;
    if (vo->GreaterThanOrEqual ? v >= threshold : v > threshold) {
      position = i;
      return true;
    }
  }
  return true;
}

bool Rule::CalcDrawingIconSet(double v, TConditionalFormatCustomIconDef& icon) const {
  int32_t n = 0;
  if (!CalcDrawingIconNumber(v, n)) {
    icon = TConditionalFormatCustomIconDef{};
    return false;
  }
  const TConditionalFormatDefIconSetDXF& set = *IconSetFormat;
  if (set.Get_IsCustom()) {
    icon = n < int32_t(set.CustomIcons.size()) ? set.CustomIcons[size_t(n)]
                                               : TConditionalFormatCustomIconDef::Create(set.IconSet, n);
  } else {
    icon = TConditionalFormatCustomIconDef::Create(set.IconSet, set.Reverse ? set.Values.Count() - 1 - n : n);
  }
  return true;
}

std::shared_ptr<IDrawingConditionalFormat> Rule::ModifyFormatIconSet(
    ICondFmtCells& cells, const TCondFmtContext& ctx, int32_t row, int32_t col,
    std::shared_ptr<IDrawingConditionalFormat> extraInfo) const {
  if (!IconSetFormat) return extraInfo;
  double v = 0;
  if (!IsNumber(cells.CellValueAndRecalc(ctx.Sheet, row, col), v)) return extraInfo;
  TConditionalFormatCustomIconDef icon;
  if (!CalcDrawingIconSet(v, icon)) return extraInfo;
  const auto record = TDrawingConditionalFormatIconSet::Create(true, icon, !IconSetFormat->ShowValues);
  if (extraInfo) {
    extraInfo->SetIconSet(record);
    return extraInfo;
  }
  return TDrawingConditionalFormat_Create(TDrawingConditionalFormatDataBar::Create(), record);
}

// ---- statistics of a format ----

double TConditionalFormatDXF::CalcStdDev(const std::vector<double>& values, double avg) {
  if (values.empty()) return 0;
  double sum = 0;
  for (double v : values) sum += (v - avg) * (v - avg);
  return std::sqrt(sum / double(values.size()));
}

void TConditionalFormatDXF::CalcCFVORequirements(const TConditionalFormatValueListDXF& values, bool& needsMaxMin,
                                                 bool& needsFullSort) {
  for (int32_t i = 0; i < values.Count(); ++i) {
    switch (values.Get_Item(i)->VoType) {
      case TCfvoType::Percent:
      case TCfvoType::Max:
      case TCfvoType::Min:
      case TCfvoType::AutoMin:
      case TCfvoType::AutoMax: needsMaxMin = true; break;
      case TCfvoType::Percentile: needsFullSort = true; break;
      default: break;
    }
  }
}

void TConditionalFormatDXF::Recalc(ICondFmtCells& cells, const TCondFmtContext& ctx) {
  Duplicates.reset();
  bool needsMaxMin = false, needsFullSort = false, needsDuplicates = false, needsStdDev = false;
  for (const auto& rule : FRules) {
    switch (rule->Kind) {
      case K::ColorScale:
        if (rule->ColorScaleFormat) CalcCFVORequirements(rule->ColorScaleFormat->ValuesAndColors.Values, needsMaxMin, needsFullSort);
        break;
      case K::DataBar:
        if (rule->DataBarFormat) CalcCFVORequirements(rule->DataBarFormat->Values, needsMaxMin, needsFullSort);
        break;
      case K::IconSet:
        if (rule->IconSetFormat) CalcCFVORequirements(rule->IconSetFormat->Values, needsMaxMin, needsFullSort);
        break;
      case K::TopN: needsFullSort = needsMaxMin = true; break;
      case K::UniqueValues:
      case K::DuplicateValues: needsDuplicates = true; break;
      case K::AboveAverage:
        needsMaxMin = true;
        if (rule->StdDev != 0) needsStdDev = true;
        break;
      default: break;
    }
  }
  double vMin = 0, vMax = 0, vSum = 0, vStdDev = 0;
  int64_t vCount = 0;
  std::unique_ptr<std::vector<double>> values;
  if (needsMaxMin || needsFullSort || needsDuplicates || needsStdDev) {
    // The cells come from the format's own sheet, whichever sheet is active.
    const std::vector<TXlsCellRange> ranges = FRanges->GetXlsCellRanges(false);
    if (needsFullSort || needsMaxMin || needsStdDev) values = std::make_unique<std::vector<double>>();
    std::shared_ptr<TCondFmtDuplicates> duplicates;
    if (needsDuplicates) duplicates = std::make_shared<TCondFmtDuplicates>();
    vSum = cells.ListOfValues(ctx.Sheet, ranges, values.get(), duplicates.get());
    Duplicates = std::move(duplicates);
    if (values) {
      std::sort(values->begin(), values->end());
      if (!values->empty()) {
        vMin = values->front();
        vMax = values->back();
        vCount = int64_t(values->size());
        if (needsStdDev) vStdDev = CalcStdDev(*values, vSum / double(vCount));
      }
    }
  }
  for (auto& rule : FRules) rule->Recalc(ctx, values.get(), Duplicates, vMin, vMax, vCount, vSum, vStdDev);
}

// ---- the store ----

void TConditionalFormatDXFList::Recalc(ICondFmtCells& cells, const TCondFmtContext& ctx) {
  for (const auto& f : FList) f->Recalc(cells, ctx);
}

void TConditionalFormatDXFList::FillQuadtree(ICondFmtCells& cells, const TCondFmtContext& ctx) {
  SpatialIndex.Clear();
  for (const auto& f : FList) {
    f->Recalc(cells, ctx);
    const TRangeValuesList& ranges = f->Ranges();
    for (int32_t i = 0; i < ranges.Count(); ++i) {
      const TExcelRange& r = ranges.Item(i);
      SpatialIndex.AddOwned(std::make_unique<TExcelRangeAndRules>(r.R1, r.C1, r.R2, r.C2, f.get()));
    }
  }
}

std::unique_ptr<std::vector<TRuleAndExcelRange>> TConditionalFormatDXFList::CalcSortedRulesToApply(
    const std::vector<TExcelRangeAndRules*>& rulesToApply) const {
  auto result = std::make_unique<std::vector<TRuleAndExcelRange>>();
  for (const TExcelRangeAndRules* candidate : rulesToApply) {
    if (candidate == nullptr || candidate->Format == nullptr) continue;
    if (!candidate->Intersects(SpatialIndexRange->R1, SpatialIndexRange->C1, SpatialIndexRange->R2,
                               SpatialIndexRange->C2))
      continue;
    for (const auto& rule : candidate->Format->Rules())
      result->emplace_back(candidate->R1, candidate->C1, candidate->R2, candidate->C2, rule.get());
  }
  std::stable_sort(result->begin(), result->end(),
                   [](const TRuleAndExcelRange& a, const TRuleAndExcelRange& b) { return a.CompareTo(b) < 0; });
  return result;
}

TZozFormat TConditionalFormatDXFList::ApplyFormatRules(ICondFmtCells& cells, const TCondFmtContext& ctx,
                                                       const TCondFmtFormatLists& lists, const TZozFormat& format,
                                                       int32_t row, int32_t col,
                                                       std::shared_ptr<IDrawingConditionalFormat>& extraInfo) const {
  extraInfo.reset();
  TZozFormat result = TZozFormat::Null();
  std::vector<const Rule*> toApply;
  for (const TRuleAndExcelRange& entry : *SortedRulesToApply) {
    if (!entry.Contains(row, col)) continue;
    // A rule over several ranges holding the cell counts once.
    if (std::find(toApply.begin(), toApply.end(), entry.Rule) != toApply.end()) continue;
    if (entry.Rule->Evaluate(cells, ctx, row, col)) {
      toApply.push_back(entry.Rule);
      if (entry.Rule->StopIfTrue) break;
    }
  }
  for (auto it = toApply.rbegin(); it != toApply.rend(); ++it) {
    const Rule& rule = **it;
    switch (rule.Kind) {
      case K::ColorScale:
        if (result.IsNull()) result = format;
        rule.ModifyFormatColorScale(cells, ctx, row, col, result);
        break;
      case K::DataBar: extraInfo = rule.ModifyFormatDataBar(cells, ctx, row, col, extraInfo); break;
      case K::IconSet: extraInfo = rule.ModifyFormatIconSet(cells, ctx, row, col, extraInfo); break;
      default:
        if (result.IsNull()) result = format;
        rule.ModifyFormatDXF(lists, result);
        break;
    }
  }
  return result;
}

TZozFormat TConditionalFormatDXFList::ConditionallyModifyFormat(ICondFmtCells& cells, const TCondFmtContext& ctx,
                                                                const TCondFmtFormatLists& lists,
                                                                const TZozFormat& format, int32_t row, int32_t col,
                                                                std::shared_ptr<IDrawingConditionalFormat>& extraInfo) {
  extraInfo.reset();
  if (Count() == 0) return TZozFormat::Null();
  if (NeedsToRebuildIndex) {
    FixPriorities();
    FillQuadtree(cells, ctx);
    SortedRulesToApply.reset();
    SpatialIndexRange.reset();
    NeedsToRebuildIndex = false;
  } else if (NeedsToRecalc) {
    Recalc(cells, ctx);
  }
  NeedsToRecalc = false;
  if (!SpatialIndexRange || !SpatialIndexRange->Contains(row, col)) {
    SortedRulesToApply.reset();
    SpatialIndexRange.reset();
    TQuadTreeBox box;
    const auto found = SpatialIndex.Find(row, col, box);
    if (!found) return TZozFormat::Null();
    if (!box.Contains(row, col)) throw EDedoDivException(u"The Spatial Index Range should contain the row and column.");
    SpatialIndexRange = std::make_unique<TQuadTreeBox>(box);
    SortedRulesToApply = CalcSortedRulesToApply(*found);
  }
  if (!SortedRulesToApply) return TZozFormat::Null();
  return ApplyFormatRules(cells, ctx, lists, format, row, col, extraInfo);
}

}  // namespace dedodiv
