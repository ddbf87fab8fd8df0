// Conditional formats applied to cells: each rule kind against the
// statistics of its format, the colour of a colour scale, the geometry and
// colours of a data bar, the icon of an icon set, and the store's walk over
// the rules of a cell (priorities, stop-if-true, a bar beside a fill). The
// cells come from a small fake sheet with a pinned clock.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/token_list.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using K = TConditionalFormatKind;

// Cells of sheet 1 by (row, column); today is a fixed serial day.
class TFakeCells : public ICondFmtCells {
 public:
  std::map<std::pair<int32_t, int32_t>, TCellValue> Cells;
  int32_t TodaySerial = 46000;  // 2025-12-09, a Tuesday
  bool Rtl = false;
  int32_t Reads = 0;
  TCellValue CellValueAndRecalc(int32_t, int32_t row, int32_t col) override {
    ++Reads;
    auto it = Cells.find({row, col});
    return it == Cells.end() ? TCellValue() : it->second;
  }
  TCellValue CellValue(int32_t sheet, int32_t row, int32_t col) override { return CellValueAndRecalc(sheet, row, col); }
  std::vector<int32_t> SheetsListed;
  double ListOfValues(int32_t sheet, const std::vector<TXlsCellRange>& ranges, std::vector<double>* values,
                      TCondFmtDuplicates* duplicates) override {
    SheetsListed.push_back(sheet);
    double sum = 0;
    std::map<UString, std::pair<int32_t, int32_t>> seen;
    for (const auto& [at, v] : Cells) {
      bool inside = false;
      for (const auto& r : ranges)
        inside |= r.Top <= at.first && at.first <= r.Bottom && r.Left <= at.second && at.second <= r.Right;
      if (!inside || v.IsEmpty()) continue;
      if (v.IsNumber()) {
        sum += v.AsNumber();
        if (values) values->push_back(v.AsNumber());
      }
      if (duplicates) {
        UString key = v.ToSimpleString();
        for (auto& c : key) c = Char_ToLowerInvariant(c);
        auto [it, fresh] = seen.try_emplace(key, at);
        if (!fresh) {
          duplicates->insert(it->second);
          duplicates->insert(at);
        }
      }
    }
    return sum;
  }
  bool SheetIsRightToLeft(int32_t) override { return Rtl; }
  bool Dates1904() override { return false; }
  int32_t Today() override { return TodaySerial; }
  void Column(int32_t col, const std::vector<TCellValue>& values) {
    for (size_t i = 0; i < values.size(); ++i) Cells[{int32_t(i), col}] = values[i];
  }
};

std::unique_ptr<TParsedTokenList> Tokens(TBaseParsedToken* token) {
  return std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{token});
}

std::unique_ptr<TConditionalFormatRuleDXF> NewRule(K kind, int32_t priority = 1, int32_t dxf = -1) {
  return std::make_unique<TConditionalFormatRuleDXF>(kind, UString(), dxf, priority, false);
}

// One format over column 0, rows 0 to n-1, holding the rule, recalculated.
struct TOneFormat {
  TFakeCells Cells;
  TCondFmtContext Ctx;
  std::unique_ptr<TConditionalFormatDXF> Format;
  TConditionalFormatRuleDXF* Rule = nullptr;
  TOneFormat(std::unique_ptr<TConditionalFormatRuleDXF> rule, const std::vector<TCellValue>& values) {
    Cells.Column(0, values);
    Rule = rule.get();
    std::vector<std::unique_ptr<TConditionalFormatRuleDXF>> rules;
    rules.push_back(std::move(rule));
    Format = std::make_unique<TConditionalFormatDXF>(
        false, std::move(rules),
        TConditionalFormatDXF::RangeListOf({TXlsCellRange::Create(0, 0, int32_t(values.size()) - 1, 0)}, false));
    Format->Recalc(Cells, Ctx);
  }
  bool Holds(int32_t row) { return Rule->Evaluate(Cells, Ctx, row, 0); }
  std::vector<bool> All() {
    std::vector<bool> r;
    for (int32_t i = 0; i < int32_t(Cells.Cells.size()); ++i) r.push_back(Holds(i));
    return r;
  }
};

TEST(CondFmtEvaluation, TopAndBottomRanks) {
  struct {
    int32_t Rank;
    bool Bottom, Percent;
    std::vector<double> Values;
    std::vector<bool> Holds;
  } cases[] = {
      {2, false, false, {1, 5, 5, 3}, {false, true, true, false}},  // ties with the threshold all hold
      {1, true, false, {1, 5, 5, 3}, {true, false, false, false}},
      {3, false, false, {10, 20, 30, 40, 50}, {false, false, true, true, true}},
      {3, true, false, {10, 20, 30, 40, 50}, {true, true, true, false, false}},
      {50, false, true, {1, 2, 3, 4, 5}, {false, false, false, true, true}},  // 2.5 numbers: 2
      {50, true, true, {1, 2, 3, 4, 5}, {true, true, false, false, false}},
      {1, false, true, {1, 2, 3}, {false, false, true}},  // too small a percentage still gives one
  };
  for (const auto& c : cases) {
    auto rule = NewRule(K::TopN);
    rule->Rank = c.Rank;
    rule->IsBottom = c.Bottom;
    rule->IsPercent = c.Percent;
    std::vector<TCellValue> values(c.Values.begin(), c.Values.end());
    TOneFormat f(std::move(rule), values);
    EXPECT_EQ(f.All(), c.Holds) << c.Rank << (c.Bottom ? " bottom" : " top") << (c.Percent ? " %" : "");
  }
  // A text cell never holds.
  auto rule = NewRule(K::TopN);
  rule->Rank = 5;
  TOneFormat f(std::move(rule), {TCellValue(1.0), TCellValue(UString(u"7"))});
  EXPECT_EQ(f.All(), (std::vector<bool>{true, false}));
}

TEST(CondFmtEvaluation, StatisticsComeFromTheFormatsOwnSheet) {
  auto rule = NewRule(K::TopN);
  rule->Rank = 1;
  TOneFormat f(std::move(rule), {1.0, 2.0});
  f.Ctx.Sheet = 3;  // the format's sheet, whichever sheet is active
  f.Format->Recalc(f.Cells, f.Ctx);
  ASSERT_FALSE(f.Cells.SheetsListed.empty());
  EXPECT_EQ(f.Cells.SheetsListed.back(), 3);
}

TEST(CondFmtEvaluation, AboveAndBelowAverage) {
  // 2, 4, 4, 4, 5, 5, 7, 9: average 5, population deviation 2.
  const std::vector<TCellValue> values{2.0, 4.0, 4.0, 4.0, 5.0, 5.0, 7.0, 9.0};
  EXPECT_DOUBLE_EQ(TConditionalFormatDXF::CalcStdDev({2, 4, 4, 4, 5, 5, 7, 9}, 5), 2);
  struct {
    bool Below, Include;
    int32_t StdDev;
    std::vector<bool> Holds;
  } cases[] = {
      {false, false, 0, {false, false, false, false, false, false, true, true}},
      {false, true, 0, {false, false, false, false, true, true, true, true}},
      {false, false, 1, {false, false, false, false, false, false, true, true}},  // 7 >= 5 + 2
      {true, false, 0, {true, true, true, true, false, false, false, false}},
      {true, false, 1, {true, false, false, false, false, false, false, false}},  // v <= 5 - 2
  };
  for (const auto& c : cases) {
    auto rule = NewRule(K::AboveAverage);
    rule->IsBelowAverage = c.Below;
    rule->IncludeAverage = c.Include;
    rule->StdDev = c.StdDev;
    TOneFormat f(std::move(rule), values);
    EXPECT_EQ(f.All(), c.Holds) << c.Below << c.Include << c.StdDev;
  }
  // No number at all: the average is not valid and nothing holds.
  TOneFormat none(NewRule(K::AboveAverage), {TCellValue(UString(u"a"))});
  EXPECT_FALSE(none.Rule->AverageValueInRangeValid);
  EXPECT_FALSE(none.Holds(0));
}

TEST(CondFmtEvaluation, UniqueAndDuplicateValues) {
  const std::vector<TCellValue> values{UString(u"abc"), UString(u"ABC"), 1.0, TCellValue(), 2.0, 1.0};
  TOneFormat dup(NewRule(K::DuplicateValues), values);
  EXPECT_EQ(dup.All(), (std::vector<bool>{true, true, true, false, false, true})) << "case is ignored";
  TOneFormat unique(NewRule(K::UniqueValues), values);
  EXPECT_EQ(unique.All(), (std::vector<bool>{false, false, false, false, true, false})) << "empty is not unique";
  // Without the set the store gathers, neither holds.
  auto rule = NewRule(K::UniqueValues);
  TFakeCells cells;
  cells.Column(0, values);
  EXPECT_FALSE(rule->Evaluate(cells, TCondFmtContext{}, 4, 0));
}

TEST(CondFmtEvaluation, BlanksAndErrors) {
  const std::vector<TCellValue> values{TCellValue(), UString(u""), UString(u" "), TCellValue(TZozFormulaErrorValue::ErrNA),
                                       3.0};
  struct {
    K Kind;
    std::vector<bool> Holds;
  } cases[] = {{K::ContainsBlanks, {true, false, false, false, false}},
               // An error cell is neither blank nor not blank: the rules stand for
               // LEN(TRIM(cell))=0 and >0, an error in both peers (the grid's
               // Comparisons rows).
               {K::NotContainsBlanks, {false, true, true, false, true}},
               {K::ContainsErrors, {false, false, false, true, false}},
               {K::NotContainsErrors, {true, true, true, false, true}}};
  for (const auto& c : cases) {
    TOneFormat f(NewRule(c.Kind), values);
    EXPECT_EQ(f.All(), c.Holds) << int(c.Kind);
  }
}

TEST(CondFmtEvaluation, TextRules) {
  const std::vector<TCellValue> values{UString(u"xxABCxx"), UString(u"ab*c"), UString(u"abc"), UString(u"xab"),
                                       TCellValue(), TCellValue(TZozFormulaErrorValue::ErrDiv0)};
  struct {
    K Kind;
    const char16_t* Text;
    std::vector<bool> Holds;
  } cases[] = {
      {K::ContainsText, u"a*c", {true, true, true, false, false, false}},
      {K::ContainsText, u"~*", {false, true, false, false, false, false}},
      {K::ContainsText, u"", {true, true, true, true, false, false}},
      {K::NotContainsText, u"ab", {false, false, false, false, true, true}},
      {K::BeginsWith, u"ab", {false, true, true, false, false, false}},
      {K::BeginsWith, u"", {true, true, true, true, true, true}},
      {K::EndsWith, u"BC", {false, false, true, false, false, false}},
  };
  for (const auto& c : cases) {
    auto rule = NewRule(c.Kind);
    rule->Formula1 = Tokens(new TStrDataToken(c.Text, UString(), false));
    TOneFormat f(std::move(rule), values);
    EXPECT_EQ(f.All(), c.Holds) << int(c.Kind) << " " << std::string(c.Text, c.Text + std::char_traits<char16_t>::length(c.Text));
  }
}

TEST(CondFmtEvaluation, CellValueComparisons) {
  const std::vector<TCellValue> values{7.0, 5.0, 10.0, 4.0, 11.0, UString(u"7"), TCellValue(TZozFormulaErrorValue::ErrDiv0)};
  struct {
    TConditionType Type;
    double F1, F2;
    std::vector<bool> Holds;
  } cases[] = {
      {TConditionType::Between, 10, 5, {true, true, true, false, false, false, false}},
      {TConditionType::NotBetween, 10, 5, {false, false, false, true, true, true, false}},
      {TConditionType::GreaterThan, 5, 0, {true, false, true, false, true, true, false}},  // text above numbers
      {TConditionType::LessThan, 5, 0, {false, false, false, true, false, false, false}},
      {TConditionType::Equal, 7, 0, {true, false, false, false, false, false, false}},
      {TConditionType::NoComparison, 7, 0, {false, false, false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    auto rule = NewRule(K::CellIs);
    rule->ConditionType = c.Type;
    rule->Formula1 = Tokens(new TNumDataToken(c.F1));
    rule->Formula2 = Tokens(new TNumDataToken(c.F2));
    TOneFormat f(std::move(rule), values);
    EXPECT_EQ(f.All(), c.Holds) << int(c.Type);
  }
  auto rule = NewRule(K::CellIs);
  rule->ConditionType = TConditionType::Equal;
  rule->Formula1 = Tokens(new TStrDataToken(u"abc", UString(), false));
  TOneFormat f(std::move(rule), {UString(u"ABC")});
  EXPECT_TRUE(f.Holds(0)) << "case is ignored";
}

TEST(CondFmtEvaluation, TimePeriodsAgainstAPinnedDay) {
  // Today 46000 is a Tuesday (W = 3): this week runs T-2 .. T+4.
  struct {
    TTimePeriod Period;
    std::vector<int32_t> Holding, NotHolding;  // offsets from today
  } cases[] = {
      {TTimePeriod::Today, {0}, {-1, 1}},
      {TTimePeriod::Yesterday, {-1}, {0, -2}},
      {TTimePeriod::Tomorrow, {1}, {0, 2}},
      {TTimePeriod::Last7Days, {0, -6}, {-7, 1}},
      {TTimePeriod::ThisWeek, {-2, 4}, {-3, 5}},
      {TTimePeriod::LastWeek, {-9, -3}, {-10, -2}},
      {TTimePeriod::NextWeek, {5, 11}, {4, 12}},
      {TTimePeriod::ThisMonth, {-8, 22}, {-9, 23}},  // December 2025
      {TTimePeriod::LastMonth, {-9, -38}, {-8, -39}},
      {TTimePeriod::NextMonth, {23, 53}, {22, 54}},
  };
  for (const auto& c : cases) {
    std::vector<TCellValue> values;
    for (int32_t d : c.Holding) values.emplace_back(double(46000 + d) + 0.75);
    for (int32_t d : c.NotHolding) values.emplace_back(double(46000 + d));
    values.emplace_back(UString(u"46000"));
    auto rule = NewRule(K::TimePeriod);
    rule->TimePeriod = c.Period;
    TOneFormat f(std::move(rule), values);
    std::vector<bool> expected(c.Holding.size(), true);
    expected.insert(expected.end(), c.NotHolding.size() + 1, false);
    EXPECT_EQ(f.All(), expected) << int(c.Period);
  }
}

std::unique_ptr<TConditionalFormatValueObjectDXF> Vo(TCfvoType type, double value = 0, bool gte = true) {
  auto tokens = type == TCfvoType::Num || type == TCfvoType::Percent || type == TCfvoType::Percentile
                    ? Tokens(new TNumDataToken(value))
                    : nullptr;
  return std::make_unique<TConditionalFormatValueObjectDXF>(gte, type, std::move(tokens), false);
}

TEST(CondFmtEvaluation, ColourScales) {
  auto rule = NewRule(K::ColorScale);
  rule->ColorScaleFormat = std::make_unique<TConditionalFormatDefColorScaleDXF>();
  auto& vc = rule->ColorScaleFormat->ValuesAndColors;
  vc.Values.Add(Vo(TCfvoType::Num, 0));
  vc.Values.Add(Vo(TCfvoType::Num, 50));
  vc.Values.Add(Vo(TCfvoType::Num, 100));
  vc.Colors.Add(TExcelColor::FromArgb(255, 0, 0, 0));
  vc.Colors.Add(TExcelColor::FromArgb(255, 255, 0, 0));
  vc.Colors.Add(TExcelColor::FromArgb(0, 255, 0, 0));
  TOneFormat f(std::move(rule), {25.0, 50.0, 150.0, -10.0, UString(u"x")});
  struct {
    int32_t Row;
    uint32_t Rgb;
  } cases[] = {{0, 0xFF7F00}, {1, 0xFFFF00}, {2, 0x00FF00}, {3, 0xFF0000}};
  for (const auto& c : cases) {
    TZozFormat format = TZozFormat::Null();
    f.Rule->ModifyFormatColorScale(f.Cells, f.Ctx, c.Row, 0, format);
    EXPECT_EQ(format.FillPattern.Pattern, TZozPatternStyle::Solid);
    EXPECT_EQ(uint32_t(format.FillPattern.FgColor.Get_RGB()) & 0xFFFFFF, c.Rgb) << c.Row;
  }
  TZozFormat untouched = TZozFormat::Null();
  f.Rule->ModifyFormatColorScale(f.Cells, f.Ctx, 4, 0, untouched);
  EXPECT_NE(untouched.FillPattern.Pattern, TZozPatternStyle::Solid) << "a text cell keeps its format";
  EXPECT_EQ(uint32_t(TConditionalFormatRuleDXF::InterpolateColors(TUIColor::FromArgb(255, 0, 0),
                                                                  TUIColor::FromArgb(0, 0, 0), 0.5)
                         .Get_RGB()) &
                0xFFFFFF,
            0x7F0000u)
      << "components are cut, not rounded";
}

std::unique_ptr<TConditionalFormatRuleDXF> Bar(TDataBarAxisPosition axis, TCfvoType lo = TCfvoType::Min,
                                               TCfvoType hi = TCfvoType::Max) {
  auto rule = NewRule(K::DataBar);
  rule->DataBarFormat = std::make_unique<TConditionalFormatDefDataBarDXF>();
  auto& bar = *rule->DataBarFormat;
  bar.Values.Add(Vo(lo));
  bar.Values.Add(Vo(hi));
  bar.MinLength = 10;
  bar.MaxLength = 90;
  bar.ShowValues = true;
  bar.AxisPosition = axis;
  bar.Colors.FillColor = TExcelColor::FromArgb(0, 0, 255, 0);
  bar.Colors.NegativeFillColor = TExcelColor::FromArgb(255, 0, 0, 0);
  bar.Colors.AxisColor = TExcelColor::FromArgb(0, 0, 0, 0);
  return rule;
}

TEST(CondFmtEvaluation, DataBars) {
  struct {
    std::vector<double> Values;
    TDataBarAxisPosition Axis;
    int32_t Row;
    double Left, Right;
    bool Negative;
  } cases[] = {
      {{0, 50, 100}, TDataBarAxisPosition::Automatic, 1, 0, 0.45, false},
      {{-100, -50, 100}, TDataBarAxisPosition::Automatic, 1, 0.275, 0.5, true},
      {{5, 5}, TDataBarAxisPosition::Automatic, 0, 0, 0.5, false},
  };
  for (const auto& c : cases) {
    TOneFormat f(Bar(c.Axis), std::vector<TCellValue>(c.Values.begin(), c.Values.end()));
    auto info = f.Rule->ModifyFormatDataBar(f.Cells, f.Ctx, c.Row, 0, nullptr);
    ASSERT_TRUE(info);
    const auto bar = info->DataBar();
    EXPECT_TRUE(bar.HasDataBar());
    EXPECT_NEAR(bar.Rectangle().FX, c.Left, 1e-9);
    EXPECT_NEAR(bar.Rectangle().Get_Right(), c.Right, 1e-9);
    EXPECT_EQ(bar.IsRightToLeft(), c.Negative) << "negative bars grow the other way";
    EXPECT_EQ(bar.FillColor().Get_R(), c.Negative ? 255 : 0);
    EXPECT_EQ(bar.AxisColor().IsEmpty(), !c.Negative) << "an axis only between signs";
  }
  // Equal bounds: a smaller number no bar, a larger one a full bar.
  double l = 0, r = 0;
  TConditionalFormatRuleDXF::CalcDataBarWhenMinEqualsMax(3, 5, l, r);
  EXPECT_EQ(r - l, 0);
  TConditionalFormatRuleDXF::CalcDataBarWhenMinEqualsMax(7, 5, l, r);
  EXPECT_EQ(r - l, 1);
  // A right-to-left sheet mirrors a bar of context direction.
  TOneFormat rtl(Bar(TDataBarAxisPosition::Automatic), {0.0, 50.0, 100.0});
  rtl.Cells.Rtl = true;
  auto info = rtl.Rule->ModifyFormatDataBar(rtl.Cells, rtl.Ctx, 1, 0, nullptr);
  ASSERT_TRUE(info);
  EXPECT_NEAR(info->DataBar().Rectangle().FX, 0.55, 1e-9);
  // Not two thresholds: nothing to draw.
  auto three = Bar(TDataBarAxisPosition::Automatic);
  three->DataBarFormat->Values.Add(Vo(TCfvoType::Max));
  TOneFormat odd(std::move(three), {1.0, 2.0});
  EXPECT_FALSE(odd.Rule->ModifyFormatDataBar(odd.Cells, odd.Ctx, 0, 0, nullptr));
}

TEST(CondFmtEvaluation, IconSets) {
  auto make = [](bool reverse, bool gte) {
    auto rule = NewRule(K::IconSet);
    rule->IconSetFormat = std::make_unique<TConditionalFormatDefIconSetDXF>();
    auto& set = *rule->IconSetFormat;
    set.IconSet = TCondFmtIconSet::Set3Arrows;
    set.Reverse = reverse;
    set.Values.Add(Vo(TCfvoType::Percent, 0));
    set.Values.Add(Vo(TCfvoType::Percent, 33, gte));
    set.Values.Add(Vo(TCfvoType::Percent, 67, gte));
    return rule;
  };
  // 0..100: thresholds 0, 33, 67.
  const std::vector<TCellValue> values{0.0, 32.0, 33.0, 66.0, 67.0, 100.0};
  for (bool reverse : {false, true}) {
    TOneFormat f(make(reverse, true), values);
    std::vector<int32_t> icons;
    for (int32_t row = 0; row < 6; ++row) {
      auto info = f.Rule->ModifyFormatIconSet(f.Cells, f.Ctx, row, 0, nullptr);
      ASSERT_TRUE(info);
      EXPECT_EQ(info->IconSet().Icon().FIconSet, TCondFmtIconSet::Set3Arrows);
      icons.push_back(info->IconSet().Icon().FIconNumber);
    }
    EXPECT_EQ(icons, reverse ? (std::vector<int32_t>{2, 2, 1, 1, 0, 0}) : (std::vector<int32_t>{0, 0, 1, 1, 2, 2}));
  }
  TOneFormat strict(make(false, false), values);
  int32_t position = -1;
  ASSERT_TRUE(strict.Rule->CalcDrawingIconNumber(33, position));
  EXPECT_EQ(position, 0) << "a threshold without gte is not reached by its own value";
  // Custom icons replace the set's own, position by position.
  auto custom = make(true, true);
  custom->IconSetFormat->CustomIcons = {TConditionalFormatCustomIconDef::Create(TCondFmtIconSet::Set3Flags, 2)};
  TOneFormat c(std::move(custom), values);
  TConditionalFormatCustomIconDef icon;
  ASSERT_TRUE(c.Rule->CalcDrawingIconSet(0, icon));
  EXPECT_EQ(icon.FIconSet, TCondFmtIconSet::Set3Flags);
  ASSERT_TRUE(c.Rule->CalcDrawingIconSet(100, icon));
  EXPECT_EQ(icon.FIconSet, TCondFmtIconSet::Set3Arrows);
  EXPECT_EQ(icon.FIconNumber, 2) << "reverse does not apply past the custom icons";
}

// ---- the store's walk ----

struct TStoreFixture {
  TFakeCells Cells;
  TCondFmtContext Ctx;
  TDXFRecordList Dxfs;
  TConditionalFormatDXFList Store;
  TCondFmtFormatLists Lists{nullptr, &Dxfs};

  int32_t FillDxf(uint8_t r, uint8_t g, uint8_t b) {
    auto dxf = std::make_unique<TDXFRecord>();
    TZozFillPattern fill = TZozFillPattern::Create();
    fill.Pattern = TZozPatternStyle::Solid;
    fill.FgColor = TExcelColor::FromArgb(r, g, b, 0);
    fill.BgColor = fill.FgColor;
    dxf->SetFill(fill, TCondFmtApplyFill::Create(true));
    bool existed = false;
    return Dxfs.AddIfNotExists(dxf, existed);
  }
  void Add(const TXlsCellRange& range, std::unique_ptr<TConditionalFormatRuleDXF> rule) {
    std::vector<std::unique_ptr<TConditionalFormatRuleDXF>> rules;
    rules.push_back(std::move(rule));
    Store.Add(std::make_unique<TConditionalFormatDXF>(false, std::move(rules),
                                                      TConditionalFormatDXF::RangeListOf({range}, false)));
  }
  TZozFormat At(int32_t row, int32_t col, std::shared_ptr<IDrawingConditionalFormat>& extra) {
    return Store.ConditionallyModifyFormat(Cells, Ctx, Lists, TZozFormat::Create(), row, col, extra);
  }
};

std::unique_ptr<TConditionalFormatRuleDXF> Always(int32_t priority, int32_t dxf, bool stop) {
  auto rule = NewRule(K::NotContainsErrors, priority, dxf);
  rule->StopIfTrue = stop;
  return rule;
}

TEST(CondFmtEvaluation, TheMostImportantMatchingRuleWinsAndStopIfTrueEndsTheWalk) {
  for (bool stop : {false, true}) {
    TStoreFixture s;
    const int32_t red = s.FillDxf(255, 0, 0), blue = s.FillDxf(0, 0, 255);
    s.Cells.Column(0, {1.0, 2.0});
    s.Add(TXlsCellRange::Create(0, 0, 1, 0), Always(2, blue, false));
    s.Add(TXlsCellRange::Create(0, 0, 0, 0), Always(1, red, stop));
    std::shared_ptr<IDrawingConditionalFormat> extra;
    TZozFormat f = s.At(0, 0, extra);
    ASSERT_FALSE(f.IsNull());
    EXPECT_EQ(uint32_t(f.FillPattern.FgColor.Get_RGB()) & 0xFFFFFF, 0xFF0000u);
    EXPECT_FALSE(extra);
    EXPECT_EQ(uint32_t(s.At(1, 0, extra).FillPattern.FgColor.Get_RGB()) & 0xFFFFFF, 0x0000FFu);
    EXPECT_TRUE(s.At(5, 5, extra).IsNull()) << "no rule covers it";
  }
  // A non-matching stop-if-true rule stops nothing.
  TStoreFixture s;
  const int32_t blue = s.FillDxf(0, 0, 255);
  s.Cells.Column(0, {1.0});
  auto never = NewRule(K::ContainsErrors, 1, blue);
  never->StopIfTrue = true;
  s.Add(TXlsCellRange::Create(0, 0, 0, 0), std::move(never));
  s.Add(TXlsCellRange::Create(0, 0, 0, 0), Always(2, blue, false));
  std::shared_ptr<IDrawingConditionalFormat> extra;
  EXPECT_FALSE(s.At(0, 0, extra).IsNull());
}

TEST(CondFmtEvaluation, ABarBesideAFillAndStatisticsOnlyAfterInvalidation) {
  TStoreFixture s;
  const int32_t red = s.FillDxf(255, 0, 0);
  s.Cells.Column(0, {1.0, 2.0, 3.0});
  s.Add(TXlsCellRange::Create(0, 0, 2, 0), Bar(TDataBarAxisPosition::Automatic));
  auto top = NewRule(K::TopN, 2, red);
  top->Rank = 1;
  s.Add(TXlsCellRange::Create(0, 0, 2, 0), std::move(top));
  std::shared_ptr<IDrawingConditionalFormat> extra;
  TZozFormat f = s.At(2, 0, extra);
  EXPECT_FALSE(f.IsNull()) << "the top value is filled";
  ASSERT_TRUE(extra);
  EXPECT_TRUE(extra->DataBar().HasDataBar());
  EXPECT_TRUE(s.At(1, 0, extra).IsNull()) << "only the bar there";
  ASSERT_TRUE(extra);

  // 5 is the new top value: 3 keeps its fill until the statistics are invalidated.
  s.Cells.Cells[{0, 0}] = TCellValue(5.0);
  EXPECT_FALSE(s.At(2, 0, extra).IsNull()) << "old statistics until invalidated";
  s.Store.InvalidateRecalc();
  EXPECT_TRUE(s.At(2, 0, extra).IsNull());
  EXPECT_FALSE(s.At(0, 0, extra).IsNull());
  // A removed format's rules are gone from the cached list.
  s.Store.RemoveAt(1);
  EXPECT_TRUE(s.At(0, 0, extra).IsNull());
  s.Store.Clear();
  EXPECT_TRUE(s.At(0, 0, extra).IsNull());
  EXPECT_FALSE(extra);
}

} }  // namespace
}  // namespace dedodiv
