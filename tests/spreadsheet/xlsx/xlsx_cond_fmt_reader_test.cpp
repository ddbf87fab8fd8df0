// Conditional formats read into the sheet's store: rules dropped for an
// unknown type or a missing time period, the formula children each kind
// takes, icon-set and data-bar defaults, the 2010 block merged by rule id
// (ignoring case, only with the same kind) or added as its own format, and
// its inline differential formats. Read without a workbook, formulas stay
// as their text (the rule's kept formulas), which is what these tests read.

#include "spreadsheet/xlsx/xlsx_cond_fmt_reader.h"

#include <gtest/gtest.h>

#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;
namespace C = TXlsxCondFmtReader;

const char16_t MainNs[] = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string Ns = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const std::string ExtNs =
    " xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\""
    " xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\"";

struct TRead {
  TConditionalFormatDXFList List;
  TDXFRecordList Dxfs;
  // One body element standing in a worksheet.
  void Body(const std::string& element) {
    Doc d("<worksheet" + Ns + ">" + element + "<next/></worksheet>");
    d.R().DefaultNamespace = MainNs;
    d.R().NextTag();
    C::ReadConditionalFormatting(d.R(), List, &Dxfs, TCondFmtContext{});
    EXPECT_EQ(d.R().RecordLocalName(), u"next");
  }
  // The extension element holding a 2010 block.
  void Ext(const std::string& formattings) {
    Doc d("<worksheet" + Ns + ExtNs + "><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\">"
          "<x14:conditionalFormattings>" + formattings + "</x14:conditionalFormattings></ext><next/></worksheet>");
    d.R().DefaultNamespace = MainNs;
    d.R().NextTag();
    C::ReadConditionalFormatting2010(d.R(), List, &Dxfs, TCondFmtContext{});
    EXPECT_EQ(d.R().RecordLocalName(), u"next");
    EXPECT_EQ(d.R().DefaultNamespace, MainNs);
  }
  std::vector<const TConditionalFormatRuleDXF*> Rules() const {
    std::vector<const TConditionalFormatRuleDXF*> out;
    for (int32_t i = 0; i < List.Count(); ++i)
      for (const auto& r : List.Item(i).Rules()) out.push_back(r.get());
    return out;
  }
};

TEST(XlsxCondFmt, RulesOfTheBodyFormReadAgainstTheTopLeftCell) {
  TRead t;
  t.Body("<conditionalFormatting sqref=\"B2:C5 A10\">"
         "<cfRule type=\"expression\" priority=\"3\" dxfId=\"1\" stopIfTrue=\"1\"><formula>B2&gt;0</formula>"
         "<formula>ignored</formula></cfRule>"
         "<cfRule type=\"cellIs\" operator=\"notBetween\" priority=\"1\"><formula>1</formula><formula>2</formula>"
         "<formula>3</formula><other/></cfRule>"
         "<cfRule type=\"containsText\" text=\"a,b\" id=\"X\"><formula>NOT(ISERROR(SEARCH(\"a\",B2)))</formula></cfRule>"
         "<cfRule type=\"top10\" rank=\"5\" percent=\"1\"/>"
         "<cfRule type=\"aboveAverage\" aboveAverage=\"0\" equalAverage=\"1\" stdDev=\"2\"/>"
         "<cfRule type=\"timePeriod\" timePeriod=\"thisMonth\"/>"
         "<cfRule type=\"timePeriod\"/><cfRule type=\"timePeriod\" timePeriod=\"someday\"/>"
         "<cfRule type=\"unheardOf\"><formula>1</formula></cfRule>"
         "</conditionalFormatting>");
  ASSERT_EQ(size_t(t.List.Count()), 1u);
  const auto rules = t.Rules();
  ASSERT_EQ(rules.size(), 6u) << "time periods that are missing or unknown drop their rule, like unknown types";
  const TConditionalFormatRuleDXF& expr = *rules[0];
  EXPECT_EQ(expr.Kind, TConditionalFormatKind::Expression);
  EXPECT_EQ(expr.Priority, 3);
  EXPECT_EQ(expr.DxfId, 1);
  EXPECT_TRUE(expr.StopIfTrue);
  EXPECT_EQ(Utf8(expr.KeptFormula1), "B2>0");
  EXPECT_TRUE(expr.KeptFormula2.empty()) << "an expression keeps its first formula only";
  EXPECT_EQ(t.List.Item(0).AllRange().R1, 1) << "smallest row and smallest column, each on its own";
  EXPECT_EQ(t.List.Item(0).AllRange().C1, 0);
  const TConditionalFormatRuleDXF& cellIs = *rules[1];
  EXPECT_EQ(cellIs.ConditionType, TConditionType::NotBetween);
  EXPECT_EQ(Utf8(cellIs.KeptFormula1 + u"|" + cellIs.KeptFormula2), "1|2");
  const TConditionalFormatRuleDXF& text = *rules[2];
  ASSERT_TRUE(text.Formula1);
  ASSERT_EQ(text.Formula1->Count(), 1);
  auto* literal = dynamic_cast<const TStrDataToken*>(text.Formula1->GetToken(0));
  ASSERT_NE(literal, nullptr) << "the body form takes the text attribute as a text";
  EXPECT_EQ(Utf8(literal->GetData()), "a,b");
  EXPECT_EQ(Utf8(text.ID), "X");
  EXPECT_EQ(rules[3]->Rank, 5);
  EXPECT_TRUE(rules[3]->IsPercent);
  EXPECT_FALSE(rules[3]->IsBottom);
  EXPECT_TRUE(rules[4]->IsBelowAverage);
  EXPECT_TRUE(rules[4]->IncludeAverage);
  EXPECT_EQ(rules[4]->StdDev, 2);
  EXPECT_EQ(rules[5]->TimePeriod, TTimePeriod::ThisMonth);
}

TEST(XlsxCondFmt, EmptyOrRulelessElementsAddNoFormat) {
  TRead t;
  t.Body("<conditionalFormatting sqref=\"A1\"/>");
  t.Body("<conditionalFormatting sqref=\"A1\"><cfRule type=\"nothing\"/><cfRule/></conditionalFormatting>");
  EXPECT_EQ(t.List.Count(), 0);
  EXPECT_THROW(t.Body("<conditionalFormatting sqref=\"A1\"><cfRule type=\"colorScale\"><colorScale>"
                      "<cfvo type=\"middle\"/></colorScale></cfRule></conditionalFormatting>"),
               EDedoDivException)
      << "a cfvo type that is no word is an invalid file";
}

TEST(XlsxCondFmt, ScalesBarsAndIconSets) {
  TRead t;
  t.Body("<conditionalFormatting sqref=\"C3:C9\">"
         "<cfRule type=\"colorScale\"><colorScale><cfvo type=\"min\"/><cfvo type=\"percentile\" val=\"50\" gte=\"0\"/>"
         "<cfvo type=\"max\"/><color rgb=\"FFFF0000\"/><color theme=\"4\"/><color rgb=\"FF00FF00\"/></colorScale>"
         "</cfRule>"
         "<cfRule type=\"dataBar\" id=\"{attr}\"><dataBar><cfvo type=\"min\"/><cfvo type=\"max\"/>"
         "<color rgb=\"FF638EC6\"/></dataBar></cfRule>"
         "<cfRule type=\"iconSet\"><iconSet><cfvo type=\"percent\" val=\"0\"/><cfvo type=\"formula\" val=\"$A$1\"/>"
         "</iconSet></cfRule></conditionalFormatting>");
  const auto rules = t.Rules();
  ASSERT_EQ(rules.size(), 3u);
  const auto& scale = rules[0]->ColorScaleFormat->ValuesAndColors;
  ASSERT_EQ(scale.Values.Count(), 3);
  EXPECT_EQ(scale.Values.Get_Item(1)->VoType, TCfvoType::Percentile);
  EXPECT_FALSE(scale.Values.Get_Item(1)->GreaterThanOrEqual);
  EXPECT_EQ(Utf8(scale.Values.Get_Item(1)->KeptValue), "50");
  ASSERT_EQ(scale.Colors.Count(), 3);
  EXPECT_EQ(scale.Colors.Get_Item(1).Get_ColorType(), TColorType::Theme);
  const auto& bar = *rules[1]->DataBarFormat;
  EXPECT_EQ(bar.MinLength, 10);
  EXPECT_EQ(bar.MaxLength, 90);
  EXPECT_TRUE(bar.ShowValues && bar.IsGradient);
  EXPECT_FALSE(bar.HasBorders);
  EXPECT_EQ(bar.AxisPosition, TDataBarAxisPosition::None) << "the body form has no axis";
  EXPECT_EQ(bar.Colors.FillColor.Get_RGB() & 0xFFFFFF, 0x638EC6);
  EXPECT_TRUE(rules[1]->ID.empty()) << "a body data bar takes its id from its extension list only";
  const auto& icons = *rules[2]->IconSetFormat;
  EXPECT_EQ(icons.IconSet, TCondFmtIconSet::Set3TrafficLights1) << "no iconSet attribute";
  EXPECT_TRUE(icons.ShowValues);
  EXPECT_FALSE(icons.Reverse);
  EXPECT_EQ(icons.Values.Get_Item(1)->VoType, TCfvoType::Formula);
  EXPECT_EQ(Utf8(icons.Values.Get_Item(1)->KeptValue), "$A$1");
}

const std::string BodyBar =
    "<conditionalFormatting sqref=\"E1:E5\"><cfRule type=\"dataBar\" priority=\"5\"><dataBar><cfvo type=\"num\" "
    "val=\"1\"/><cfvo type=\"max\"/><color rgb=\"FF638EC6\"/></dataBar><extLst><ext xmlns:x14=\"http://schemas."
    "microsoft.com/office/spreadsheetml/2009/9/main\" uri=\"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}\"><x14:id>"
    "{AB-cd}</x14:id></ext></extLst></cfRule></conditionalFormatting>";

TEST(XlsxCondFmt, A2010RuleMergesIntoTheBodyRuleWithItsId) {
  TRead t;
  t.Body(BodyBar);
  t.Body("<conditionalFormatting sqref=\"F1:F5\"><cfRule type=\"iconSet\" priority=\"6\" id=\"{IC}\"><iconSet "
         "iconSet=\"3Arrows\" reverse=\"1\"><cfvo type=\"percent\" val=\"0\"/></iconSet></cfRule>"
         "</conditionalFormatting>");
  ASSERT_EQ(t.Rules()[0]->ID, u"{AB-cd}");
  t.Ext(
      "<x14:conditionalFormatting><x14:cfRule type=\"dataBar\" id=\"{ab-CD}\"><x14:dataBar minLength=\"0\" "
      "maxLength=\"100\" border=\"1\" gradient=\"0\" direction=\"rightToLeft\" axisPosition=\"middle\" "
      "negativeBarColorSameAsPositive=\"1\"><x14:cfvo type=\"autoMin\"/><x14:cfvo type=\"autoMax\"/>"
      "<x14:borderColor rgb=\"FF112233\"/><x14:negativeFillColor rgb=\"FFFF0000\"/><x14:axisColor rgb=\"FF000000\"/>"
      "</x14:dataBar></x14:cfRule><xm:sqref>E1:E5</xm:sqref></x14:conditionalFormatting>"
      "<x14:conditionalFormatting><x14:cfRule type=\"dataBar\" id=\"{IC}\"><x14:dataBar/></x14:cfRule>"
      "<x14:cfRule type=\"iconSet\" id=\"{ic}\"><x14:iconSet iconSet=\"5Boxes\" custom=\"1\"><x14:cfvo type=\"num\">"
      "<xm:f>0</xm:f></x14:cfvo><x14:cfIcon iconSet=\"NoIcons\" iconId=\"0\"/><x14:cfIcon iconSet=\"3Flags\" "
      "iconId=\"2\"/></x14:iconSet></x14:cfRule><xm:sqref>F1:F5</xm:sqref></x14:conditionalFormatting>");
  ASSERT_EQ(size_t(t.List.Count()), 2u) << "every 2010 rule found its twin";
  const auto rules = t.Rules();
  const TConditionalFormatRuleDXF& bar = *rules[0];
  EXPECT_EQ(bar.Priority, 5) << "the body rule keeps its own priority";
  const auto& d = *bar.DataBarFormat;
  EXPECT_EQ(d.MinLength, 0);
  EXPECT_EQ(d.MaxLength, 100);
  EXPECT_TRUE(d.HasBorders);
  EXPECT_FALSE(d.IsGradient);
  EXPECT_EQ(d.Direction, TDataBarDirection::RightToLeft);
  EXPECT_EQ(d.AxisPosition, TDataBarAxisPosition::Middle);
  EXPECT_TRUE(d.IsNegativeBarColorSameAsPositive);
  EXPECT_EQ(d.Colors.BorderColor.Get_RGB() & 0xFFFFFF, 0x112233);
  EXPECT_EQ(d.Colors.NegativeFillColor.Get_RGB() & 0xFFFFFF, 0xFF0000);
  EXPECT_EQ(d.Colors.FillColor.Get_RGB() & 0xFFFFFF, 0x638EC6) << "the body rule keeps its fill colour";
  ASSERT_EQ(d.Values.Count(), 2);
  EXPECT_EQ(d.Values.Get_Item(0)->VoType, TCfvoType::AutoMin) << "the 2010 values take the place of the body's";
  const auto& icons = *rules[1]->IconSetFormat;
  EXPECT_EQ(icons.IconSet, TCondFmtIconSet::Set5Boxes);
  EXPECT_TRUE(icons.Reverse) << "reverse stays the body's";
  ASSERT_EQ(icons.CustomIcons.size(), 2u);
  EXPECT_EQ(icons.CustomIcons[0].FIconSet, TCondFmtIconSet::None);
  EXPECT_EQ(icons.CustomIcons[1].FIconSet, TCondFmtIconSet::Set3Flags);
  EXPECT_EQ(icons.CustomIcons[1].FIconNumber, 2);
  EXPECT_EQ(icons.Values.Count(), 1);
}

TEST(XlsxCondFmt, A2010RuleWithoutTwinBecomesItsOwnFormat) {
  TRead t;
  t.Body(BodyBar);
  t.Ext(
      "<x14:conditionalFormatting><x14:cfRule type=\"iconSet\" priority=\"2\" id=\"{none}\"><x14:iconSet "
      "iconSet=\"3Stars\"><x14:cfvo type=\"formula\"><xm:f>C4</xm:f></x14:cfvo></x14:iconSet></x14:cfRule>"
      "<x14:cfRule type=\"containsText\" operator=\"containsText\" text=\"ok\"><xm:f>NOT(ISERROR(SEARCH(\"ok\",C3)))"
      "</xm:f><xm:f>\"ok\"</xm:f><x14:dxf><font><b/></font></x14:dxf></x14:cfRule>"
      "<x14:cfRule type=\"containsText\" text=\"ok\"><x14:dxf><font><b/></font></x14:dxf></x14:cfRule>"
      "<xm:sqref>D3:D9 C4</xm:sqref></x14:conditionalFormatting>");
  ASSERT_EQ(size_t(t.List.Count()), 2u);
  const TConditionalFormatDXF& added = t.List.Item(1);
  ASSERT_EQ(added.Ranges().Count(), 2);
  ASSERT_EQ(added.Rules().size(), 3u);
  const TConditionalFormatRuleDXF& icons = *added.Rules()[0];
  EXPECT_EQ(icons.IconSetFormat->IconSet, TCondFmtIconSet::Set3Stars);
  EXPECT_EQ(added.AllRange().R1, 2) << "read against the top-left cell of xm:sqref";
  EXPECT_EQ(added.AllRange().C1, 2);
  const TConditionalFormatRuleDXF& text = *added.Rules()[1];
  EXPECT_EQ(Utf8(text.KeptFormula1), "\"ok\"") << "the 2010 form takes its text from the second formula";
  EXPECT_TRUE(text.RuleNeeds2010()) << "a formula kept as text goes back where it came from";
  EXPECT_EQ(text.DxfId, 0);
  EXPECT_EQ(added.Rules()[2]->DxfId, 0) << "an equal inline format is found, not added again";
  EXPECT_EQ(t.Dxfs.Count(), 1);
}

TEST(XlsxCondFmt, A2010RuleOfAnotherKindLeavesTheBodyRuleAlone) {
  TRead t;
  t.Body(BodyBar);
  t.Ext("<x14:conditionalFormatting><x14:cfRule type=\"iconSet\" id=\"{AB-CD}\"><x14:iconSet iconSet=\"3Stars\"/>"
        "</x14:cfRule><xm:sqref>E1:E5</xm:sqref></x14:conditionalFormatting>");
  ASSERT_EQ(size_t(t.List.Count()), 1u) << "the 2010 twin is dropped";
  EXPECT_EQ(t.Rules()[0]->DataBarFormat->Values.Get_Item(0)->VoType, TCfvoType::Num);

  // An exception inside the block still ends the id index and restores the namespace.
  TRead u;
  u.Body(BodyBar);
  Doc d("<worksheet" + Ns + ExtNs + "><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\"><x14:conditionalFormattings>"
        "<x14:conditionalFormatting><x14:cfRule type=\"expression\" priority=\"x\"/></x14:conditionalFormatting>"
        "</x14:conditionalFormattings></ext></worksheet>");
  d.R().DefaultNamespace = MainNs;
  d.R().NextTag();
  EXPECT_THROW(C::ReadConditionalFormatting2010(d.R(), u.List, nullptr, TCondFmtContext{}), EDedoDivException);
  // The id index is gone: a later block finds no twin.
  u.Ext("<x14:conditionalFormatting><x14:cfRule type=\"dataBar\" id=\"{AB-CD}\"><x14:dataBar/></x14:cfRule>"
        "<xm:sqref>E1:E5</xm:sqref></x14:conditionalFormatting>");
  EXPECT_EQ(u.List.Count(), 2);
  EXPECT_EQ(d.R().DefaultNamespace, MainNs);
}

} }  // namespace
}  // namespace dedodiv
