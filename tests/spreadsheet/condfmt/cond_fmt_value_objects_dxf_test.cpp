// Thresholds of colour scales, data bars and icon sets: the computation over
// a range, formulas read and printed back, and the conversions from and to
// the public definitions.

#include "spreadsheet/condfmt/cond_fmt_value_objects_dxf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(ConditionalFormatThreshold, KindsOverARange) {
  const std::vector<double> one{7}, none{}, five{1, 2, 3, 4, 5}, four{10, 20, 30, 40};
  struct Case {
    const char* what;
    TCfvoType type;
    bool pOk;
    double p, min, max;
    const std::vector<double>* sorted;
    bool ok;
    double result;
  } cases[] = {
      {"percent 150", TCfvoType::Percent, true, 150, 0, 10, &five, false, 0},
      {"percent -1", TCfvoType::Percent, true, -1, 0, 10, &five, false, 0},
      {"percent 0", TCfvoType::Percent, true, 0, 2, 10, &five, true, 2},
      {"percent 100", TCfvoType::Percent, true, 100, 2, 10, &five, true, 10},
      {"percent 25", TCfvoType::Percent, true, 25, 2, 10, &five, true, 4},
      {"percent without p", TCfvoType::Percent, false, 0, 2, 10, &five, false, 0},
      {"percentile over one", TCfvoType::Percentile, true, 80, 7, 7, &one, true, 7},
      {"percentile over none", TCfvoType::Percentile, true, 50, 0, 0, &none, false, 0},
      {"percentile 25 of 1..5", TCfvoType::Percentile, true, 25, 1, 5, &five, true, 2},
      {"percentile 50 of 10..40", TCfvoType::Percentile, true, 50, 10, 40, &four, true, 25},
      {"percentile 100", TCfvoType::Percentile, true, 100, 10, 40, &four, true, 40},
      {"percentile 101", TCfvoType::Percentile, true, 101, 10, 40, &four, false, 0},
      {"automin above 0", TCfvoType::AutoMin, false, 0, 5, 9, &five, true, 0},
      {"automin below 0", TCfvoType::AutoMin, false, 0, -3, 9, &five, true, -3},
      {"automax below 0", TCfvoType::AutoMax, false, 0, -9, -2, &five, true, 0},
      {"automax above 0", TCfvoType::AutoMax, false, 0, -9, 12, &five, true, 12},
      {"min", TCfvoType::Min, false, 0, -9, 12, &five, true, -9},
      {"max", TCfvoType::Max, false, 0, -9, 12, &five, true, 12},
      {"number", TCfvoType::Num, true, 3.5, -9, 12, &five, true, 3.5},
      {"formula that failed", TCfvoType::Formula, false, 0, -9, 12, &five, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double r = -99;
    EXPECT_EQ(TConditionalFormatValueObjectDXF::Threshold(c.type, c.pOk, c.p, c.min, c.max, *c.sorted, r), c.ok);
    EXPECT_EQ(r, c.result);
  }
}

class ConditionalFormatValueObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    xls.NewFile(1);
    globals = std::make_unique<TWorkbookPrintGlobals>(xls.Workbook().Globals());
    ctx.Xls = &xls;
    ctx.Sheet = 1;
    ctx.Globals = globals.get();
  }
  std::unique_ptr<TConditionalFormatValueObjectDXF> Make(TCfvoType type, const UString& text, bool isXlsx = false) {
    return std::make_unique<TConditionalFormatValueObjectDXF>(ctx, false, type, text, 0, 0, isXlsx);
  }
  DAziZada xls;
  std::unique_ptr<TWorkbookPrintGlobals> globals;
  TCondFmtContext ctx;
};

TEST_F(ConditionalFormatValueObjects, FormulasParsePrintAndEvaluate) {
  xls.SetCellValue(1, 1, TCellValue(4.0), -1);
  xls.SetCellValue(1, 2, TCellValue(UString(u"text")), -1);
  const std::vector<double> sorted{1, 2, 3};
  struct Case {
    TCfvoType type;
    const char16_t* text;
    const char16_t* printed;
    bool ok;
    double value;
  } cases[] = {
      {TCfvoType::Num, u"=10", u"=10", true, 10},
      {TCfvoType::Formula, u"=$A$1*2", u"=$A$1*2", true, 8},
      {TCfvoType::Formula, u"=A1+1", u"=A1+1", true, 5},  // relative to the sheet's first cell
      {TCfvoType::Formula, u"=B1", u"=B1", false, 0},     // a string
      {TCfvoType::Formula, u"=TRUE", u"=TRUE", false, 0},
      {TCfvoType::Formula, u"=C1", u"=C1", true, 0},  // an empty cell counts as 0
      {TCfvoType::Percent, u"=50", u"=50", true, 2},
      {TCfvoType::Percentile, u"=50", u"=50", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    auto v = Make(c.type, c.text);
    EXPECT_EQ(v->ValueText(ctx, false), c.printed);
    EXPECT_EQ(u"=" + v->ValueText(ctx, true), c.printed);
    v->CacheValue(ctx, 1, 3, sorted);
    double got = -1;
    EXPECT_EQ(v->GetCachedValue(got), c.ok);
    EXPECT_EQ(got, c.value);
  }
  // xlsx text comes without "="; an empty text leaves the value alone.
  auto x = Make(TCfvoType::Num, u"10", true);
  x->SetValue(ctx, u"", 0, 0, false);
  EXPECT_EQ(x->ValueText(ctx, false), u"=10");
  EXPECT_EQ(Make(TCfvoType::Min, u"")->ValueText(ctx, false), u"");
  EXPECT_THROW(Make(TCfvoType::Num, u"=1+"), EDedoDivException);
  EXPECT_TRUE(Make(TCfvoType::Formula, u"=[1]Sheet1!A1")->HasExternRefs);
}

TEST_F(ConditionalFormatValueObjects, PublicDefinitionsGoAndComeBack) {
  TConditionalFormatDefIconSet icons;
  icons.IconSet = TCondFmtIconSet::Set3Arrows;
  icons.Values().Add(TConditionalFormatValueObject::Create(true, TCfvoType::Percent, u"=33"));
  icons.Values().Add(TConditionalFormatValueObject::Create(false, TCfvoType::Num, u"=67"));
  icons.CustomIcons.push_back({TCondFmtIconSet::Set3Flags, 1});
  auto inner = TConditionalFormatDefIconSetDXF::FromPublicIconSet(ctx, &icons);
  ASSERT_EQ(inner->Values.Count(), 3);
  EXPECT_TRUE(inner->Values.Get_Item(0)->GreaterThanOrEqual);
  EXPECT_EQ(inner->Values.Get_Item(0)->VoType, TCfvoType::Percent);
  EXPECT_EQ(inner->Values.Get_Item(0)->ValueText(ctx, false), u"=0");
  auto rule = TConditionalIconSetRule_Create(1, u"");
  inner->ToPublicIconSet(ctx, *rule);
  EXPECT_TRUE(rule->Get_FormatDef()->Equals(&icons));
  EXPECT_EQ(rule->Get_FormatDef()->CustomIcons, icons.CustomIcons);

  TConditionalFormatDefDataBar bar;
  bar.MaxBarWidth = 90;
  bar.Colors().FillColor = TExcelColor::FromArgb(0x638EC6);
  auto innerBar = TConditionalFormatDefDataBarDXF::FromPublicDataBar(ctx, &bar);
  ASSERT_EQ(innerBar->Values.Count(), 2);
  EXPECT_EQ(innerBar->Values.Get_Item(0)->VoType, TCfvoType::AutoMin);
  EXPECT_EQ(innerBar->Values.Get_Item(1)->VoType, TCfvoType::AutoMax);
  auto other = TConditionalFormatDefDataBarDXF::FromPublicDataBar(ctx, &bar);
  other->Colors.FillColor = TExcelColor::FromArgb(0xFF0000);
  other->AxisPosition = TDataBarAxisPosition::None;
  EXPECT_TRUE(innerBar->Equals(other.get()));
  EXPECT_EQ(innerBar->GetHashCode(), other->GetHashCode());
  other->MaxLength = 80;
  EXPECT_FALSE(innerBar->Equals(other.get()));

  TConditionalFormatDefColorScale scale;
  scale.ValuesAndColors().Values().Add(TConditionalFormatValueObject::Create(false, TCfvoType::Min, u""));
  scale.ValuesAndColors().Values().Add(TConditionalFormatValueObject::Create(false, TCfvoType::Percentile, u"=50"));
  scale.ValuesAndColors().Colors().Add(TExcelColor::FromArgb(0xF8696B));
  scale.ValuesAndColors().Colors().Add(TExcelColor::FromArgb(0x63BE7B));
  auto innerScale = TConditionalFormatDefColorScaleDXF::FromPublicColorScale(ctx, &scale);
  auto scaleRule = TConditionalColorScaleRule_Create(1, u"");
  innerScale->ToPublicColorScale(ctx, *scaleRule);
  EXPECT_TRUE(scaleRule->Get_FormatDef()->Equals(&scale));

  // A copy shares no value object with its source.
  auto copy = innerScale->Clone(TSheetInfo::EmptyInstance());
  EXPECT_TRUE(copy->Equals(innerScale.get()));
  EXPECT_NE(copy->ValuesAndColors.Values.Get_Item(1), innerScale->ValuesAndColors.Values.Get_Item(1));
  EXPECT_FALSE(copy->ValuesAndColors.Values.Get_Item(1)->CachedOk);
}

TEST_F(ConditionalFormatValueObjects, MoveFromTakesEveryObject) {
  TConditionalFormatValueListDXF a, b;
  a.Add(Make(TCfvoType::Num, u"=1"));
  b.Add(Make(TCfvoType::Num, u"=2"));
  b.Add(Make(TCfvoType::Num, u"=3"));
  TConditionalFormatValueObjectDXF* moved = b.Get_Item(0);
  a.MoveFrom(&b);
  EXPECT_EQ(a.Count(), 2);
  EXPECT_EQ(a.Get_Item(0), moved);
  EXPECT_EQ(b.Count(), 0);
  EXPECT_THROW(b.Get_Item(0), EArgumentOutOfRangeException);
}

} }  // namespace
}  // namespace dedodiv
