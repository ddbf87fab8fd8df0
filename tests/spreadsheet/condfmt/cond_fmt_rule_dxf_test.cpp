// The internal conditional-format rule: every kind to the sheet's form and
// back, one differential format per distinct format, formulas against the
// base cell (including what a peer writes), where a rule is saved, the
// 2010 twin, reference re-basing, order and copies.

#include "spreadsheet/condfmt/cond_fmt_rule_dxf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

UString U(const std::string& s) { return UString(s.begin(), s.end()); }

class ConditionalFormatRules : public ::testing::Test {
 protected:
  void SetUp() override {
    xls.NewFile(1);
    globals = std::make_unique<TWorkbookPrintGlobals>(xls.Workbook().Globals());
    ctx.Xls = &xls;
    ctx.Sheet = 1;
    ctx.Globals = globals.get();
    lists.Formats = xls.Workbook().Globals().Formats.get();
    lists.Dxfs = xls.Workbook().Globals().DXF.get();
  }
  IConditionalFormatRuleRef RoundTrip(const IConditionalFormatRule& rule) {
    auto inner = TConditionalFormatRuleDXF::FromPublicRule(&rule, ctx, lists);
    return inner->ToPublicRule(ctx, lists);
  }
  DAziZada xls;
  std::unique_ptr<TWorkbookPrintGlobals> globals;
  TCondFmtContext ctx;
  TCondFmtFormatLists lists;
};

template <class T>
std::shared_ptr<T> Bold(std::shared_ptr<T> r) {
  r->Get_FormatDef()->ApplyFont.Set_BoldAndItalic(true);
  r->Get_FormatDef()->Font.Style.Include(TZozFontStyles::Bold);
  r->Get_FormatDef()->ApplyFill = TCondFmtApplyFill::Create(true, true, false);
  r->Get_FormatDef()->Fill.Pattern = TZozPatternStyle::Solid;
  r->Get_FormatDef()->Fill.FgColor = TExcelColor::FromArgb(0xFFFF00);
  r->Get_FormatDef()->Set_ApplyNumericFormat(true);
  r->Get_FormatDef()->Set_NumericFormat(u"0.0%");
  r->Get_FormatDef()->ApplyBorders.Set_Bottom(true);
  r->Get_FormatDef()->Borders.Bottom = TZozOneBorder::Create(TZozBorderStyle::Thin, TExcelColor::FromArgb(0xFF0000));
  return r;
}

TEST_F(ConditionalFormatRules, EveryKindGoesToTheSheetAndBack) {
  auto scale = TConditionalColorScaleRule_Create(2, u"=$A$1>0");
  scale->Get_FormatDef()->ValuesAndColors().Values().Add(TConditionalFormatValueObject::Create(false, TCfvoType::Min, u""));
  scale->Get_FormatDef()->ValuesAndColors().Values().Add(
      TConditionalFormatValueObject::Create(false, TCfvoType::Formula, u"=$H$1"));
  scale->Get_FormatDef()->ValuesAndColors().Colors().Add(TExcelColor::FromArgb(0xF8696B));
  scale->Get_FormatDef()->ValuesAndColors().Colors().Add(TExcelColor::FromArgb(0x63BE7B));
  auto bar = TConditionalDataBarRule_Create(3, u"");
  bar->Get_FormatDef()->Set_MinLengthValue(TConditionalFormatValueObject::Create(false, TCfvoType::Num, u"=3"));
  bar->Get_FormatDef()->Set_MaxLengthValue(TConditionalFormatValueObject::Create(false, TCfvoType::AutoMax, u""));
  bar->Get_FormatDef()->MaxBarWidth = 90;
  bar->Get_FormatDef()->Direction = TDataBarDirection::RightToLeft;
  auto icons = TConditionalIconSetRule_Create(4, u"");
  icons->Get_FormatDef()->IconSet = TCondFmtIconSet::Set3Arrows;
  icons->Get_FormatDef()->Values().Add(TConditionalFormatValueObject::Create(true, TCfvoType::Percent, u"=33"));
  icons->Get_FormatDef()->Values().Add(TConditionalFormatValueObject::Create(false, TCfvoType::Percentile, u"=67"));
  icons->Get_FormatDef()->Reverse = true;
  const std::vector<IConditionalFormatRuleRef> rules = {
      Bold(TConditionalExpressionRule_Create(1, true, u"=AND(A1>1,$B$2<>\"x\")")),
      Bold(TConditionalCellIsRule_Create(5, false, TConditionType::Between, u"=1", u"=Sheet1!$C$3*2")),
      scale,
      bar,
      icons,
      Bold(TConditionalTopNRule_Create(6, true, 10, true, true)),
      TConditionalUniqueValuesRule_Create(7, false),
      Bold(TConditionalDuplicateValuesRule_Create(8, true)),
      Bold(TConditionalContainsTextRule_Create(9, false, u"abc")),
      TConditionalNotContainsTextRule_Create(10, true, u"=A1"),
      TConditionalBeginsWithTextRule_Create(11, false, u"x y"),
      TConditionalEndsWithTextRule_Create(12, false, u""),
      TConditionalContainsBlanksRule_Create(13, false),
      TConditionalNotContainsBlanksRule_Create(14, false),
      TConditionalContainsErrorsRule_Create(15, false),
      TConditionalNotContainsErrorsRule_Create(16, false),
      Bold(TConditionalTimePeriodRule_Create(17, false, TTimePeriod::LastWeek)),
      TConditionalAboveAverageRule_Create(18, true, true, true, 2),
  };
  ASSERT_EQ(rules.size(), 18u);
  for (const auto& rule : rules) {
    SCOPED_TRACE(rule->ClassName());
    const IConditionalFormatRuleRef back = RoundTrip(*rule);
    EXPECT_EQ(typeid(*back), typeid(*rule));
    EXPECT_TRUE(back->Equals(rule.get()));
    EXPECT_EQ(back->GetHashCode(), rule->GetHashCode());
  }
  // Colour scales, data bars and icon sets lose the stop flag; a top-10 rule keeps it.
  scale->Set_StopIfTrue(true);
  EXPECT_FALSE(RoundTrip(*scale)->Get_StopIfTrue());
  EXPECT_TRUE(RoundTrip(*rules[5])->Get_StopIfTrue());
}

TEST_F(ConditionalFormatRules, EqualFormatsShareOneDifferentialFormat) {
  const int32_t before = lists.Dxfs->Count();
  auto a = TConditionalFormatRuleDXF::FromPublicRule(Bold(TConditionalUniqueValuesRule_Create(1, false)).get(), ctx, lists);
  auto b = TConditionalFormatRuleDXF::FromPublicRule(
      Bold(TConditionalExpressionRule_Create(2, true, u"=A1")).get(), ctx, lists);
  EXPECT_EQ(a->DxfId, b->DxfId);
  EXPECT_EQ(lists.Dxfs->Count(), before + 1);
  auto red = Bold(TConditionalUniqueValuesRule_Create(1, false));
  red->Get_FormatDef()->Fill.FgColor = TExcelColor::FromArgb(0xFF0000);
  auto c = TConditionalFormatRuleDXF::FromPublicRule(red.get(), ctx, lists);
  EXPECT_NE(c->DxfId, a->DxfId);
  EXPECT_EQ(lists.Dxfs->Count(), before + 2);
  // Colour scales carry no differential format.
  EXPECT_EQ(TConditionalFormatRuleDXF::FromPublicRule(TConditionalColorScaleRule_Create(1, u"").get(), ctx, lists)->DxfId,
            -1);
  EXPECT_TRUE(a->HasNumericBlock(*lists.Dxfs));
  TZozFormat format = TZozFormat::Create();
  a->ModifyFormatDXF(lists, format);
  EXPECT_EQ(format.Format, u"0.0%");
  EXPECT_EQ(TConditionalFormatRuleDXF::GetApplyFontStyle(true, true, true), 31);
  EXPECT_EQ(TConditionalFormatRuleDXF::GetApplyFontStyle(false, true, false), 4);
}

TEST_F(ConditionalFormatRules, BadPublicRulesAreRefusedBeforeAnythingChanges) {
  const int32_t before = lists.Dxfs->Count();
  auto wrongKind = Bold(TConditionalCellIsRule_Create(1, false, TConditionType::Equal, u"=1", u""));
  wrongKind->Set_Kind(TConditionalFormatKind::TopN);
  for (const IConditionalFormatRule* rule : {static_cast<const IConditionalFormatRule*>(wrongKind.get()),
                                             static_cast<const IConditionalFormatRule*>(nullptr)}) {
    try {
      TConditionalFormatRuleDXF::FromPublicRule(rule, ctx, lists);
      ADD_FAILURE() << "accepted";
    } catch (const EDedoDivException& e) {
      EXPECT_EQ(e.Message(), u"Invalid conditional format record.");
    }
  }
  EXPECT_EQ(lists.Dxfs->Count(), before);
}

TEST_F(ConditionalFormatRules, TextRulesAndTheExtensionList) {
  auto abc = TConditionalFormatRuleDXF::FromPublicRule(TConditionalContainsTextRule_Create(1, false, u"abc").get(), ctx, lists);
  EXPECT_FALSE(abc->RuleNeeds2010());
  EXPECT_EQ(abc->Formula1TextOrString(ctx, 0, 0, false), u"abc");
  auto ref = TConditionalFormatRuleDXF::FromPublicRule(TConditionalContainsTextRule_Create(1, false, u"=A1").get(), ctx, lists);
  EXPECT_TRUE(ref->RuleNeeds2010());
  EXPECT_EQ(ref->Formula1TextOrString(ctx, 0, 0, false), u"=A1");
  // A string read from xlsx that begins with "=".
  auto eq = TConditionalFormatRuleDXF::CreateText(ctx, TConditionalFormatKind::BeginsWith, u"", -1, 1, false, u"=x", 0,
                                                  0, true, true);
  EXPECT_TRUE(eq->RuleNeeds2010());
  EXPECT_TRUE(eq->NeedsToBeSaved(true));
  EXPECT_FALSE(eq->NeedsToBeSaved(false));

  auto iconRule = [&](TCondFmtIconSet set, bool custom) {
    auto r = TConditionalIconSetRule_Create(1, u"");
    r->Get_FormatDef()->IconSet = set;
    if (custom) r->Get_FormatDef()->CustomIcons.push_back({TCondFmtIconSet::Set3Flags, 0});
    return TConditionalFormatRuleDXF::FromPublicRule(r.get(), ctx, lists);
  };
  EXPECT_TRUE(iconRule(TCondFmtIconSet::Set3Stars, false)->RuleNeeds2010());
  EXPECT_TRUE(iconRule(TCondFmtIconSet::Set3Arrows, true)->RuleNeeds2010());
  EXPECT_FALSE(iconRule(TCondFmtIconSet::Set3Arrows, false)->RuleNeeds2010());

  auto bar = TConditionalDataBarRule_Create(1, u"");
  auto plainBar = TConditionalFormatRuleDXF::FromPublicRule(bar.get(), ctx, lists);
  EXPECT_TRUE(plainBar->NeedsToBeSaved(false));
  EXPECT_TRUE(plainBar->NeedsToBeSaved(true));
  bar->Get_FormatDef()->Set_MaxLengthValue(TConditionalFormatValueObject::Create(false, TCfvoType::Formula, u"=[1]Sheet1!$A$1"));
  auto linkedBar = TConditionalFormatRuleDXF::FromPublicRule(bar.get(), ctx, lists);
  EXPECT_FALSE(linkedBar->NeedsToBeSaved(false));
  EXPECT_TRUE(linkedBar->NeedsToBeSaved(true));
  EXPECT_TRUE(plainBar->NeedsToBeCopied());
  EXPECT_FALSE(abc->NeedsToBeCopied());
}

TEST_F(ConditionalFormatRules, FormulasAPeerWroteReadFromTheTopLeftCellAndPrintBack) {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/cond_fmt_rule_formulas_openpyxl.txt");
  ASSERT_TRUE(in) << "fixture missing";
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
    ASSERT_NE(t2, std::string::npos) << line;
    const std::string sqref = line.substr(t1 + 1, t2 - t1 - 1);
    const UString formula = U(line.substr(t2 + 1));
    const std::string first = sqref.substr(0, sqref.find_first_of(": "));
    const TXlsCellRange top = TXlsCellRange::Create(U(first));
    SCOPED_TRACE(line);
    const int32_t row = top.Top - 1, col = top.Left - 1;
    auto rule = TConditionalFormatRuleDXF::CreateExpression(ctx, u"", -1, 1, false, formula, u"", row, col, true);
    EXPECT_EQ(rule->Formula1Text(ctx, row, col, true), formula);
    EXPECT_EQ(rule->Formula1Text(ctx, row, col, false), u"=" + formula);
    ++count;
  }
  EXPECT_EQ(count, 20);
}

TEST_F(ConditionalFormatRules, RelativeReferencesReBasedToTheRangesFirstCell) {
  // A rule of the 2010 extension on B5:C9 is read from A1; its references then move by -4 rows, -1 column.
  auto rule = TConditionalFormatRuleDXF::CreateExpression(ctx, u"", -1, 1, false, u"A1>$H$1", u"", 0, 0, true);
  rule->ArrangeRelativeRefs(-4, -1);
  EXPECT_EQ(rule->Formula1Text(ctx, 4, 1, true), u"A1>$H$1");
  EXPECT_EQ(rule->Formula1Text(ctx, 6, 2, true), u"B3>$H$1");
}

TEST_F(ConditionalFormatRules, OrderTwinAndCopies) {
  TConditionalFormatRuleDXF three(TConditionalFormatKind::Expression, u"", -1, 3, false);
  TConditionalFormatRuleDXF one(TConditionalFormatKind::Expression, u"", -1, 1, false);
  TDedoDivObject other;
  EXPECT_GT(three.CompareTo(&one), 0);
  EXPECT_LT(one.CompareTo(&three), 0);
  EXPECT_EQ(three.CompareTo(&other), -1);

  auto mainBar = TConditionalFormatRuleDXF::FromPublicRule(TConditionalDataBarRule_Create(1, u"").get(), ctx, lists);
  auto twinBar = TConditionalFormatRuleDXF::FromPublicRule(TConditionalDataBarRule_Create(1, u"").get(), ctx, lists);
  twinBar->DataBarFormat->AxisPosition = TDataBarAxisPosition::Middle;
  twinBar->DataBarFormat->Colors.FillColor = TExcelColor::FromArgb(0x123456);
  twinBar->DataBarFormat->Colors.AxisColor = TExcelColor::FromArgb(0x654321);
  TConditionalFormatRuleDXF otherKind(TConditionalFormatKind::IconSet, u"", -1, 1, false);
  mainBar->MixWith2010(&otherKind);
  EXPECT_EQ(mainBar->DataBarFormat->AxisPosition, TDataBarAxisPosition::Automatic);
  mainBar->MixWith2010(twinBar.get());
  EXPECT_EQ(mainBar->DataBarFormat->AxisPosition, TDataBarAxisPosition::Middle);
  EXPECT_EQ(mainBar->DataBarFormat->Colors.AxisColor, TExcelColor::FromArgb(0x654321));
  EXPECT_FALSE(mainBar->DataBarFormat->Colors.FillColor == TExcelColor::FromArgb(0x123456));
  EXPECT_EQ(mainBar->DataBarFormat->Values.Count(), 2);
  EXPECT_EQ(twinBar->DataBarFormat->Values.Count(), 0);

  // A copy owns its formulas and definition, and keeps the duplicate set alive after its source is gone.
  auto source = TConditionalFormatRuleDXF::CreateCellIs(ctx, u"{id}", -1, 2, true, TConditionType::Between, u"=A1",
                                                        u"=B2", 0, 0, false);
  source->Duplicates = std::make_shared<const TCondFmtDuplicates>(TCondFmtDuplicates{{1, 2}});
  auto copy = source->Clone(TSheetInfo::EmptyInstance());
  source.reset();
  ASSERT_NE(copy->Duplicates, nullptr);
  EXPECT_EQ(copy->Duplicates->count({1, 2}), 1u);
  EXPECT_EQ(copy->Formula2Text(ctx, 0, 0, false), u"=B2");
  EXPECT_EQ(copy->ID, u"{id}");
  EXPECT_EQ(copy->ConditionType, TConditionType::Between);
}

} }  // namespace
}  // namespace dedodiv
