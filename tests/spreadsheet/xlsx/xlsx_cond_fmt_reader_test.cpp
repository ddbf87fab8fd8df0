// Conditional formats: the base cell of 2007 rules, rules dropped for an
// unknown type or a missing time period, the formula children each kind
// takes, icon-set and data-bar defaults, the 2010 block merged by rule id
// (ignoring case, only with the same kind) or added as its own format, its
// inline differential formats, the id index gone after the block, and the
// elements kept whole for the save.

#include "spreadsheet/xlsx/xlsx_cond_fmt_reader.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv {
namespace {

using namespace xlsx_test;
namespace C = TXlsxCondFmtReader;

const char16_t MainNs[] = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string Ns = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const std::string ExtNs =
    " xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\""
    " xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\"";

struct TRead {
  TXlsxCondFmtList List;
  TDXFRecordList Dxfs;
  // One body element standing in a worksheet.
  void Body(const std::string& element) {
    Doc d("<worksheet" + Ns + ">" + element + "<next/></worksheet>");
    d.R().DefaultNamespace = MainNs;
    d.R().NextTag();
    C::ReadConditionalFormatting(d.R(), List, &Dxfs);
    EXPECT_EQ(d.R().RecordLocalName(), u"next");
  }
  // The extension element holding a 2010 block.
  void Ext(const std::string& formattings) {
    Doc d("<worksheet" + Ns + ExtNs + "><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\">"
          "<x14:conditionalFormattings>" + formattings + "</x14:conditionalFormattings></ext><next/></worksheet>");
    d.R().DefaultNamespace = MainNs;
    d.R().NextTag();
    C::ReadConditionalFormatting2010(d.R(), List, &Dxfs);
    EXPECT_EQ(d.R().RecordLocalName(), u"next");
    EXPECT_EQ(d.R().DefaultNamespace, MainNs);
  }
  std::vector<const TXlsxCfRule*> Rules() const {
    std::vector<const TXlsxCfRule*> out;
    for (const auto& f : List.Formats)
      for (const auto& r : f->Rules) out.push_back(r.get());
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
  ASSERT_EQ(t.List.Formats.size(), 1u);
  const auto rules = t.Rules();
  ASSERT_EQ(rules.size(), 6u) << "time periods that are missing or unknown drop their rule, like unknown types";
  const TXlsxCfRule& expr = *rules[0];
  EXPECT_EQ(expr.Kind, TConditionalFormatKind::Expression);
  EXPECT_EQ(expr.Priority, 3);
  EXPECT_EQ(expr.DxfId, 1);
  EXPECT_TRUE(expr.StopIfTrue);
  EXPECT_EQ(Utf8(expr.Formula1.Text), "B2>0");
  EXPECT_TRUE(expr.Formula2.IsEmpty()) << "an expression keeps its first formula only";
  EXPECT_EQ(expr.Formula1.BaseRow, 1) << "smallest row and smallest column, each on its own";
  EXPECT_EQ(expr.Formula1.BaseCol, 0);
  const TXlsxCfRule& cellIs = *rules[1];
  EXPECT_EQ(cellIs.ConditionType, TConditionType::NotBetween);
  EXPECT_EQ(Utf8(cellIs.Formula1.Text + u"|" + cellIs.Formula2.Text), "1|2");
  const TXlsxCfRule& text = *rules[2];
  EXPECT_EQ(Utf8(text.Formula1.Text), "a,b") << "the body form takes the text attribute";
  EXPECT_TRUE(text.Formula1IsLiteral);
  EXPECT_EQ(Utf8(text.ID), "X");
  EXPECT_EQ(rules[3]->Rank, 5);
  EXPECT_TRUE(rules[3]->IsPercent);
  EXPECT_FALSE(rules[3]->IsBottom);
  EXPECT_TRUE(rules[4]->IsBelowAverage);
  EXPECT_TRUE(rules[4]->IncludeAverage);
  EXPECT_EQ(rules[4]->StdDev, 2);
  EXPECT_EQ(rules[5]->TimePeriod, TTimePeriod::ThisMonth);
  ASSERT_TRUE(t.List.FutureStorage);
  EXPECT_EQ(t.List.FutureStorage->Count(), 1) << "the element is kept whole";
}

TEST(XlsxCondFmt, EmptyOrRulelessElementsAddNoFormat) {
  TRead t;
  t.Body("<conditionalFormatting sqref=\"A1\"/>");
  t.Body("<conditionalFormatting sqref=\"A1\"><cfRule type=\"nothing\"/><cfRule/></conditionalFormatting>");
  EXPECT_TRUE(t.List.Formats.empty());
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
  const TXlsxColorScale& scale = *rules[0]->ColorScale;
  ASSERT_EQ(scale.Values.size(), 3u);
  EXPECT_EQ(scale.Values[1].VoType, TCfvoType::Percentile);
  EXPECT_FALSE(scale.Values[1].GreaterThanOrEqual);
  EXPECT_EQ(Utf8(scale.Values[1].Value.Text), "50");
  EXPECT_EQ(scale.Values[1].Value.BaseRow, 2);
  ASSERT_EQ(scale.Colors.size(), 3u);
  EXPECT_EQ(scale.Colors[1].Get_ColorType(), TColorType::Theme);
  const TXlsxDataBar& bar = *rules[1]->DataBar;
  EXPECT_EQ(bar.MinLength, 10);
  EXPECT_EQ(bar.MaxLength, 90);
  EXPECT_TRUE(bar.ShowValues && bar.IsGradient);
  EXPECT_FALSE(bar.HasBorders);
  EXPECT_EQ(bar.AxisPosition, TDataBarAxisPosition::None) << "the body form has no axis";
  EXPECT_EQ(bar.FillColor.Get_RGB() & 0xFFFFFF, 0x638EC6);
  EXPECT_TRUE(rules[1]->ID.empty()) << "a body data bar takes its id from its extension list only";
  const TXlsxIconSet& icons = *rules[2]->IconSet;
  EXPECT_EQ(icons.IconSet, TCondFmtIconSet::Set3TrafficLights1) << "no iconSet attribute";
  EXPECT_TRUE(icons.ShowValues);
  EXPECT_FALSE(icons.Reverse);
  EXPECT_EQ(icons.Values[1].VoType, TCfvoType::Formula);
  EXPECT_EQ(Utf8(icons.Values[1].Value.Text), "$A$1");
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
  ASSERT_EQ(t.List.Formats.size(), 2u) << "every 2010 rule found its twin";
  const auto rules = t.Rules();
  const TXlsxCfRule& bar = *rules[0];
  EXPECT_EQ(bar.Priority, 5) << "the body rule keeps its own priority";
  const TXlsxDataBar& d = *bar.DataBar;
  EXPECT_EQ(d.MinLength, 0);
  EXPECT_EQ(d.MaxLength, 100);
  EXPECT_TRUE(d.HasBorders);
  EXPECT_FALSE(d.IsGradient);
  EXPECT_EQ(d.Direction, TDataBarDirection::RightToLeft);
  EXPECT_EQ(d.AxisPosition, TDataBarAxisPosition::Middle);
  EXPECT_TRUE(d.IsNegativeBarColorSameAsPositive);
  EXPECT_EQ(d.BorderColor.Get_RGB() & 0xFFFFFF, 0x112233);
  EXPECT_EQ(d.NegativeFillColor.Get_RGB() & 0xFFFFFF, 0xFF0000);
  EXPECT_EQ(d.FillColor.Get_RGB() & 0xFFFFFF, 0x638EC6) << "the body rule keeps its fill colour";
  ASSERT_EQ(d.Values.size(), 2u);
  EXPECT_EQ(d.Values[0].VoType, TCfvoType::AutoMin) << "the 2010 values take the place of the body's";
  const TXlsxIconSet& icons = *rules[1]->IconSet;
  EXPECT_EQ(icons.IconSet, TCondFmtIconSet::Set5Boxes);
  EXPECT_TRUE(icons.Reverse) << "reverse stays the body's";
  ASSERT_EQ(icons.CustomIcons.size(), 2u);
  EXPECT_EQ(icons.CustomIcons[0].IconSet, TCondFmtIconSet::None);
  EXPECT_EQ(icons.CustomIcons[1].IconSet, TCondFmtIconSet::Set3Flags);
  EXPECT_EQ(icons.CustomIcons[1].IconNumber, 2);
  EXPECT_EQ(icons.Values.size(), 1u);
  EXPECT_TRUE(t.List.RulesByID.empty()) << "the id index lives for one block";
  ASSERT_EQ(t.List.FutureStorage->Count(), 3);
  EXPECT_EQ(Utf8(t.List.FutureStorage->Item(2).ExtUri()), "{78C0D931-6437-407d-A8EE-F0AAD7539E65}");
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
  ASSERT_EQ(t.List.Formats.size(), 2u);
  const TXlsxCondFmt& added = *t.List.Formats[1];
  ASSERT_EQ(added.Ranges.size(), 2u);
  ASSERT_EQ(added.Rules.size(), 3u);
  const TXlsxCfRule& icons = *added.Rules[0];
  EXPECT_EQ(icons.IconSet->IconSet, TCondFmtIconSet::Set3Stars);
  EXPECT_EQ(icons.IconSet->Values[0].Value.BaseRow, 2) << "read against the top-left cell of xm:sqref";
  EXPECT_EQ(icons.IconSet->Values[0].Value.BaseCol, 2);
  const TXlsxCfRule& text = *added.Rules[1];
  EXPECT_EQ(Utf8(text.Formula1.Text), "\"ok\"") << "the 2010 form takes its text from the second formula";
  EXPECT_FALSE(text.Formula1IsLiteral);
  EXPECT_EQ(text.DxfId, 0);
  EXPECT_EQ(added.Rules[2]->DxfId, 0) << "an equal inline format is found, not added again";
  EXPECT_EQ(t.Dxfs.Count(), 1);
}

TEST(XlsxCondFmt, A2010RuleOfAnotherKindLeavesTheBodyRuleAlone) {
  TRead t;
  t.Body(BodyBar);
  t.Ext("<x14:conditionalFormatting><x14:cfRule type=\"iconSet\" id=\"{AB-CD}\"><x14:iconSet iconSet=\"3Stars\"/>"
        "</x14:cfRule><xm:sqref>E1:E5</xm:sqref></x14:conditionalFormatting>");
  ASSERT_EQ(t.List.Formats.size(), 1u) << "the 2010 twin is dropped";
  EXPECT_EQ(t.Rules()[0]->DataBar->Values[0].VoType, TCfvoType::Num);

  // An exception inside the block still ends the id index and restores the namespace.
  TRead u;
  u.Body(BodyBar);
  Doc d("<worksheet" + Ns + ExtNs + "><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\"><x14:conditionalFormattings>"
        "<x14:conditionalFormatting><x14:cfRule type=\"expression\" priority=\"x\"/></x14:conditionalFormatting>"
        "</x14:conditionalFormattings></ext></worksheet>");
  d.R().DefaultNamespace = MainNs;
  d.R().NextTag();
  EXPECT_THROW(C::ReadConditionalFormatting2010(d.R(), u.List, nullptr), EDedoDivException);
  EXPECT_TRUE(u.List.RulesByID.empty());
  EXPECT_EQ(d.R().DefaultNamespace, MainNs);
}

}  // namespace
}  // namespace dedodiv
