// The public conditional-format model: validation with its messages,
// equality and hash codes, deep copies, and the definitions' own checks.

#include "spreadsheet/condfmt/conditional_formats.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TXlsCellRange R(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return TXlsCellRange::Create(top, left, bottom, right);
}

std::shared_ptr<TConditionalColorScaleRule> ScaleWith(int values, int colors) {
  auto r = TConditionalColorScaleRule_Create(1, u"");
  for (int i = 0; i < values; ++i)
    r->Get_FormatDef()->ValuesAndColors().Values().Add(TConditionalFormatValueObject::Create(false, TCfvoType::Min, u""));
  for (int i = 0; i < colors; ++i) r->Get_FormatDef()->ValuesAndColors().Colors().Add(TExcelColor::FromArgb(0xFF0000));
  return r;
}

std::shared_ptr<TConditionalIconSetRule> IconsWith(TCondFmtIconSet set, int values) {
  auto r = TConditionalIconSetRule_Create(1, u"");
  r->Get_FormatDef()->IconSet = set;
  for (int i = 0; i < values; ++i)
    r->Get_FormatDef()->Values().Add(TConditionalFormatValueObject::Create(true, TCfvoType::Percent, u"=33"));
  return r;
}

struct ExcelVersionGuard {
  TExcelVersion saved = TZozConsts::Get_ExcelVersion();
  explicit ExcelVersionGuard(TExcelVersion v) { TZozConsts::Set_ExcelVersion(v); }
  ~ExcelVersionGuard() { TZozConsts::Set_ExcelVersion(saved); }
};

TEST(ConditionalFormatValidation, FirstProblemWithItsMessage) {
  ExcelVersionGuard version(TExcelVersion::v2007);
  const IConditionalFormatRuleRef ok = TConditionalUniqueValuesRule_Create(1, false);
  struct Case {
    TConditionalFormat format;
    TCondFmtError code;
    const char16_t* message;
  } cases[] = {
      {TConditionalFormat::Create({}, {}, false), TCondFmtError::NullRange, u"There are no ranges."},
      {TConditionalFormat::Create({R(1, 1, 1, 1)}, {}, false), TCondFmtError::NullRules, u"There are no rules."},
      {TConditionalFormat::Create({R(1, 1, 1, 1)}, {nullptr}, false), TCondFmtError::NullRules,
       u"There are no rules."},
      {TConditionalFormat::Create({R(0, 1, 1, 1)}, {ok}, false), TCondFmtError::TopLessThan0,
       u"One range has a Top less than 0;"},
      {TConditionalFormat::Create({R(1, 1, 1048577, 1)}, {ok}, false), TCondFmtError::BottomMoreThanMax,
       u"One range has bottom bigger than the maximum rows allowed in a sheet."},
      {TConditionalFormat::Create({R(3, 1, 2, 1)}, {ok}, false), TCondFmtError::BottomLessThanTop,
       u"One range has the top bigger than the bottom."},
      {TConditionalFormat::Create({R(1, 0, 1, 1)}, {ok}, false), TCondFmtError::LeftLessThan0,
       u"One range has a Left less than 0;"},
      {TConditionalFormat::Create({R(1, 1, 1, 16385)}, {ok}, false), TCondFmtError::RightMoreThanMax,
       u"One range has right bigger than the maximum columns allowed in a sheet."},
      {TConditionalFormat::Create({R(1, 3, 1, 2)}, {ok}, false), TCondFmtError::RightLessThanLeft,
       u"One range has the left bigger than the right."},
      {TConditionalFormat::Create({R(1, 1, 1, 1)}, {IconsWith(TCondFmtIconSet::Set4Arrows, 2)}, false),
       TCondFmtError::IconSetMustHaveIconCountLess1Values,
       u"An iconset must have a list of values with a count of the number of icons -1. So if the iconset has 3 "
       u"icons, the values must be 2."},
      {TConditionalFormat::Create({R(1, 1, 1, 1)}, {TConditionalIconSetRule_Create(1, u"")}, false),
       TCondFmtError::IconSetCantBeNone,
       u"You can't specify an iconset of none. An iconset of none can only be used in custom icons."},
      {TConditionalFormat::Create({R(1, 1, 1, 1)}, {ScaleWith(1, 1)}, false),
       TCondFmtError::ColorScalesMustHaveAtLeast2Values, u"A color scale must have at least 2 values."},
      {TConditionalFormat::Create({R(1, 1, 1, 1)}, {ScaleWith(2, 3)}, false),
       TCondFmtError::ColorScalesMustHaveTheSameNumberOfValuesAndColors,
       u"The number of colors in the color scale must be the same as the number of values."},
      // An invalid range is reported before an invalid rule; the last cell of the sheet is valid.
      {TConditionalFormat::Create({R(1048576, 16384, 1048576, 16384), R(2, 2, 1, 2)}, {ScaleWith(0, 0)}, false),
       TCondFmtError::BottomLessThanTop, u"One range has the top bigger than the bottom."},
      // Priorities of 0 and below pass: the store repairs them.
      {TConditionalFormat::Create({R(1048576, 16384, 1048576, 16384)},
                                  {TConditionalExpressionRule_Create(0, false, u"=A1"),
                                   TConditionalTopNRule_Create(-5, true, 10, false, false), ScaleWith(2, 2),
                                   IconsWith(TCondFmtIconSet::Set5Boxes, 4), TConditionalDataBarRule_Create(1, u"")},
                                  false),
       TCondFmtError::NoError, u"No error was found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(c.format.CheckIsValid(), c.code);
    EXPECT_EQ(TZozMessages::GetString(c.code), c.message);
  }
  EXPECT_THROW(TZozMessages::ThrowException(TCondFmtError::NullRules), EDedoDivException);
}

TEST(ConditionalFormatValidation, Excel97LimitsAndIconCounts) {
  {
    ExcelVersionGuard version(TExcelVersion::v97_2003);
    const IConditionalFormatRuleRef ok = TConditionalUniqueValuesRule_Create(1, false);
    EXPECT_EQ(TConditionalFormat::Create({R(1, 1, 65537, 1)}, {ok}, false).CheckIsValid(),
              TCondFmtError::BottomMoreThanMax);
    EXPECT_EQ(TConditionalFormat::Create({R(1, 1, 65536, 257)}, {ok}, false).CheckIsValid(),
              TCondFmtError::RightMoreThanMax);
    EXPECT_EQ(TConditionalFormat::Create({R(1, 1, 65536, 256)}, {ok}, false).CheckIsValid(), TCondFmtError::NoError);
  }
  EXPECT_EQ(IconsWith(TCondFmtIconSet::Set3Stars, 2)->CheckIsValid(), TCondFmtError::NoError);
  EXPECT_EQ(IconsWith(TCondFmtIconSet::Set3Triangles, 2)->CheckIsValid(), TCondFmtError::NoError);
  EXPECT_EQ(IconsWith(TCondFmtIconSet::Set5Boxes, 3)->CheckIsValid(), TCondFmtError::IconSetMustHaveIconCountLess1Values);
  EXPECT_EQ(TConditionalFormatDefIconSet::GetIconCount(TCondFmtIconSet::None), 0);
  EXPECT_EQ(TConditionalFormatDefIconSet::GetIconCount(static_cast<TCondFmtIconSet>(21)), 0);
  EXPECT_EQ(TConditionalFormatDefIconSet::GetIconCount(TCondFmtIconSet::Set4RedToBlack), 4);
  EXPECT_EQ(TConditionalFormatDefIconSet::GetIconCount(TCondFmtIconSet::Set5Quarters), 5);
  // The base rule alone checks the priority.
  TConditionalFormatRule base(TConditionalFormatKind::Expression, 0, false);
  EXPECT_EQ(base.CheckIsValid(), TCondFmtError::PriorityMustBeBiggerThanZero);
}

// Equal rules hash alike; each row names a pair and whether it is equal.
TEST(ConditionalFormatEquality, RulesCompareTheirMembersAndHashAlike) {
  auto fontRule = [](int32_t size, bool applySize) {
    auto r = TConditionalExpressionRule_Create(1, false, u"=A1>0");
    r->Get_FormatDef()->Font.Size20 = size;
    r->Get_FormatDef()->ApplyFont.Set_Size20(applySize);
    return r;
  };
  auto styleRule = [](bool bold) {
    auto r = TConditionalUniqueValuesRule_Create(1, false);
    r->Get_FormatDef()->ApplyFont.Set_Strikeout(true);
    if (bold) r->Get_FormatDef()->Font.Style.Include(TZozFontStyles::Bold);
    return r;
  };
  auto fillRule = [](int32_t rgb) {
    auto r = TConditionalUniqueValuesRule_Create(1, false);
    r->Get_FormatDef()->Fill.Pattern = TZozPatternStyle::Solid;
    r->Get_FormatDef()->Fill.FgColor = TExcelColor::FromArgb(rgb);
    return r;
  };
  auto barRule = [](int32_t rgb, TDataBarAxisPosition axis) {
    auto r = TConditionalDataBarRule_Create(1, u"");
    r->Get_FormatDef()->Colors().FillColor = TExcelColor::FromArgb(rgb);
    r->Get_FormatDef()->AxisPosition = axis;
    r->Get_FormatDef()->Direction = axis == TDataBarAxisPosition::None ? TDataBarDirection::RightToLeft
                                                                        : TDataBarDirection::Context;
    return r;
  };
  auto iconRule = [](bool custom, bool reverse) {
    auto r = IconsWith(TCondFmtIconSet::Set3Arrows, 2);
    if (custom) r->Get_FormatDef()->CustomIcons.push_back({TCondFmtIconSet::Set3Flags, 1});
    r->Get_FormatDef()->Reverse = reverse;
    return r;
  };
  struct Case {
    const char* what;
    IConditionalFormatRuleRef a, b;
    bool equal;
  } cases[] = {
      {"cellIs formulas differ in case", TConditionalCellIsRule_Create(1, false, TConditionType::Between, u"=a1", u"=B2"),
       TConditionalCellIsRule_Create(1, false, TConditionType::Between, u"=A1", u"=b2"), true},
      {"condition type", TConditionalCellIsRule_Create(1, false, TConditionType::Equal, u"=1", u""),
       TConditionalCellIsRule_Create(1, false, TConditionType::NotEqual, u"=1", u""), false},
      {"text differs in case", TConditionalContainsTextRule_Create(1, false, u"abc"),
       TConditionalContainsTextRule_Create(1, false, u"ABC"), false},
      {"text kinds differ", TConditionalContainsTextRule_Create(1, false, u"abc"),
       TConditionalBeginsWithTextRule_Create(1, false, u"abc"), false},
      {"expression vs cellIs", TConditionalExpressionRule_Create(1, false, u"=1"),
       TConditionalCellIsRule_Create(1, false, TConditionType::Equal, u"=1", u""), false},
      {"priority", TConditionalUniqueValuesRule_Create(1, false), TConditionalUniqueValuesRule_Create(2, false), false},
      {"stop flag", TConditionalUniqueValuesRule_Create(1, false), TConditionalUniqueValuesRule_Create(1, true), false},
      {"size not applied", fontRule(200, false), fontRule(240, false), true},
      {"size applied", fontRule(200, true), fontRule(240, true), false},
      {"flags differ", fontRule(200, true), fontRule(200, false), false},
      {"strikeout applied, bold differs", styleRule(true), styleRule(false), false},
      {"fill always compared", fillRule(0xFF0000), fillRule(0x00FF00), false},
      {"bar colours and layout ignored", barRule(0xFF0000, TDataBarAxisPosition::Middle),
       barRule(0x00FF00, TDataBarAxisPosition::None), true},
      {"custom icons ignored", iconRule(true, false), iconRule(false, false), true},
      {"icon reverse", iconRule(false, true), iconRule(false, false), false},
      {"scale formula case", TConditionalColorScaleRule_Create(1, u"=a1"), TConditionalColorScaleRule_Create(1, u"=A1"),
       true},
      {"topN rank", TConditionalTopNRule_Create(1, false, 10, false, true),
       TConditionalTopNRule_Create(1, false, 11, false, true), false},
      {"average stddev", TConditionalAboveAverageRule_Create(1, false, true, false, 1),
       TConditionalAboveAverageRule_Create(1, false, true, false, 2), false},
      {"time period", TConditionalTimePeriodRule_Create(1, false, TTimePeriod::Today),
       TConditionalTimePeriodRule_Create(1, false, TTimePeriod::Today), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a->Equals(c.b.get()), c.equal);
    EXPECT_EQ(c.b->Equals(c.a.get()), c.equal);
    if (c.equal) {
      EXPECT_EQ(c.a->GetHashCode(), c.b->GetHashCode());
    }
  }
}

TEST(ConditionalFormatEquality, ValueObjectsAndMasks) {
  TConditionalFormatValueObject a(true, TCfvoType::Num, u"=10"), b(true, TCfvoType::Num, u"=10");
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  b.Set_Value(u"=1E1");
  EXPECT_FALSE(a.Equals(&b));
  EXPECT_TRUE(TCondFmtApplyFill::Create().IsEmpty());
  EXPECT_EQ(TCondFmtApplyFill::Create(true), TCondFmtApplyFill::Create(true, true, true));
  EXPECT_NE(TCondFmtApplyFill::Create(true, false, false), TCondFmtApplyFill::Create(false, true, false));
  EXPECT_NE(TCondFmtApplyFill::Create(true, false, false).GetHashCode(),
            TCondFmtApplyFill::Create(false, true, false).GetHashCode());
  TConditionalFormatDefStandard def;
  EXPECT_FALSE(def.HasFontBlock());
  EXPECT_FALSE(def.HasBorderBlock());
  EXPECT_FALSE(def.HasNumericFormatBlock());
  // Two value lists with equal contents are equal and hash alike.
  TConditionalFormatValueList l1, l2;
  l1.Add(a.Clone());
  l2.Add(a.Clone());
  l2.Add(nullptr);
  EXPECT_EQ(l2.Count(), 1);
  EXPECT_TRUE(l1.Equals(&l2));
  EXPECT_EQ(l1.GetHashCode(), l2.GetHashCode());
  EXPECT_THROW(l1.Get_Item(1), EArgumentOutOfRangeException);
  TConditionalFormatColorList c1, empty;
  c1.Add(TExcelColor::FromArgb(0x123456));
  c1.CopyFrom(empty);
  EXPECT_EQ(c1.Count(), 0);
  EXPECT_THROW(c1.Get_Item(0), EArgumentOutOfRangeException);
}

TEST(ConditionalFormatClone, CopiesShareNothing) {
  auto std = TConditionalCellIsRule_Create(3, true, TConditionType::Between, u"=1", u"=2");
  std->Get_FormatDef()->ApplyFont.Set_Size20(true);
  std->Get_FormatDef()->Font.Size20 = 200;
  auto stdCopy = std::dynamic_pointer_cast<TConditionalCellIsRule>(std->Clone());
  ASSERT_NE(stdCopy, nullptr);
  EXPECT_TRUE(stdCopy->Equals(std.get()));
  stdCopy->Get_FormatDef()->Font.Size20 = 300;
  stdCopy->Set_Formula2(u"=3");
  EXPECT_EQ(std->Get_FormatDef()->Font.Size20, 200);
  EXPECT_EQ(std->Get_Formula2(), u"=2");

  auto icons = IconsWith(TCondFmtIconSet::Set3Arrows, 2);
  icons->Get_FormatDef()->CustomIcons.push_back({TCondFmtIconSet::Set3Flags, 2});
  auto iconsCopy = std::dynamic_pointer_cast<TConditionalIconSetRule>(icons->Clone());
  ASSERT_NE(iconsCopy, nullptr);
  iconsCopy->Get_FormatDef()->CustomIcons[0] = {TCondFmtIconSet::Set3Signs, 0};
  iconsCopy->Get_FormatDef()->Values().Get_Item(0)->Set_Value(u"=50");
  EXPECT_EQ(icons->Get_FormatDef()->CustomIcons[0].Get_IconSet(), TCondFmtIconSet::Set3Flags);
  EXPECT_EQ(icons->Get_FormatDef()->Values().Get_Item(0)->Get_Value(), u"=33");

  auto bar = TConditionalDataBarRule_Create(1, u"");
  bar->Get_FormatDef()->Set_MinLengthValue(TConditionalFormatValueObject::Create(false, TCfvoType::Num, u"=1"));
  auto barCopy = std::dynamic_pointer_cast<TConditionalDataBarRule>(bar->Clone());
  ASSERT_NE(barCopy, nullptr);
  EXPECT_NE(barCopy->Get_FormatDef()->Get_MinLengthValue(), bar->Get_FormatDef()->Get_MinLengthValue());
  barCopy->Get_FormatDef()->Get_MinLengthValue()->Set_Value(u"=2");
  EXPECT_EQ(bar->Get_FormatDef()->Get_MinLengthValue()->Get_Value(), u"=1");
  EXPECT_FALSE(bar->Get_StopIfTrue());

  auto scale = ScaleWith(2, 2);
  auto scaleCopy = std::dynamic_pointer_cast<TConditionalColorScaleRule>(scale->Clone());
  scaleCopy->Get_FormatDef()->ValuesAndColors().Colors().Add(TExcelColor::FromArgb(1));
  EXPECT_EQ(scale->Get_FormatDef()->ValuesAndColors().Colors().Count(), 2);
}

TEST(ConditionalFormatResults, IconKeptOnlyWhenPresent) {
  const auto icon = TConditionalFormatCustomIconDef::Create(TCondFmtIconSet::Set3Flags, 2);
  EXPECT_EQ(TDrawingConditionalFormatIconSet::Create(false, icon, false).Icon(), TConditionalFormatCustomIconDef{});
  EXPECT_EQ(TDrawingConditionalFormatIconSet::Create(true, icon, true).Icon(), icon);
  auto d = TDrawingConditionalFormat_Create(TDrawingConditionalFormatDataBar::Create(),
                                            TDrawingConditionalFormatIconSet::Create(true, icon, false));
  const auto held = d->IconSet();
  d->SetIconSet(TDrawingConditionalFormatIconSet::Create());
  EXPECT_TRUE(held.HasIcon());
  EXPECT_FALSE(d->IconSet().HasIcon());
}

} }  // namespace
}  // namespace dedodiv
