// Tables from their table parts (read here as lone documents) and the
// sheet's autofilter:
// defaults, column functions, formulas parsed against the table's top-left
// cell (held as text without a parser or when the parser refuses them),
// kept children, and an autofilter without a range.

#include "spreadsheet/xlsx/xlsx_table_reader.h"

#include <gtest/gtest.h>

#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/xlsx/xlsx_formula_double.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;
namespace T = TXlsxTableReader;

const std::string Ns = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

struct TRead {
  TXlsxTableList Tables;
  TXlsxTableCache Cache;
  explicit TRead(const std::string& part, TXlsxFormulaBuilder* formulas = nullptr) {
    Doc d(part);
    d.R().DefaultNamespace = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    T::ReadOneTable(d.R(), Tables, Cache, 1, TGUID{}, formulas);
  }
};

TEST(XlsxTables, TablesWithTheirDefaultsColumnsAndKeptChildren) {
  TRead t("<table" + Ns +
          " id=\"3\" name=\"T1\" displayName=\"Scores\" ref=\"B2:D9\" totalsRowCount=\"1\" tableType=\"queryTable\" "
          "published=\"1\" dataDxfId=\"4\" connectionId=\"2\">"
          "<autoFilter ref=\"B2:D8\"><filterColumn colId=\"0\"/><sortState ref=\"B3:D8\"/><extLst/></autoFilter>"
          "<sortState ref=\"B3:D8\"><sortCondition ref=\"C3:C8\"/></sortState>"
          "<tableColumns count=\"3\">"
          "<tableColumn id=\"1\" name=\"N\" totalsRowFunction=\"none\" totalsRowLabel=\"Total\"/>"
          "<tableColumn id=\"2\" name=\"S\" totalsRowFunction=\"var\" dataDxfId=\"5\">"
          "<calculatedColumnFormula>C3*2</calculatedColumnFormula>"
          "<totalsRowFormula array=\"1\">SUM(Scores[S])</totalsRowFormula><future/></tableColumn>"
          "<tableColumn id=\"7\" name=\"X\" totalsRowFunction=\"bogus\"><calculatedColumnFormula/>"
          "<xmlColumnPr mapId=\"1\" xpath=\"/a/b\" xmlDataType=\"string\"><extLst/></xmlColumnPr></tableColumn>"
          "<notAColumn/></tableColumns>"
          "<tableStyleInfo name=\"TableStyleLight1\" showRowStripes=\"1\"/><extLst><ext uri=\"{x}\"/></extLst></table>");
  ASSERT_EQ(t.Tables.Count(), 1);
  const TXlsxTable& a = *t.Tables.Item(0);
  EXPECT_EQ(a.Id, 3);
  EXPECT_EQ(Utf8(a.DisplayName), "Scores");
  EXPECT_EQ(a.R1, 1);
  EXPECT_EQ(a.C1, 1);
  EXPECT_EQ(a.R2, 8);
  EXPECT_EQ(a.C2, 3);
  EXPECT_EQ(a.TableType, TTableType::Query);
  EXPECT_EQ(a.HeaderRowCount, 1);
  EXPECT_EQ(a.TotalsRowCount, 1);
  EXPECT_TRUE(a.TotalsRowShown);
  EXPECT_TRUE(a.IsPublished);
  EXPECT_EQ(a.DataDxfId, 4);
  EXPECT_EQ(a.HeaderRowDxfId, -1);
  EXPECT_EQ(a.ConnectionId, 2);
  ASSERT_TRUE(a.AutoFilter);
  EXPECT_EQ(a.AutoFilter->Ref.Bottom, 7);
  ASSERT_TRUE(a.AutoFilter->FutureStorage);
  EXPECT_EQ(a.AutoFilter->FutureStorage->Count(), 3) << "filter criteria and sort state are kept";
  ASSERT_EQ(a.Columns.size(), 3u);
  EXPECT_EQ(a.Columns[0]->TotalsRowFunction, TTableTotalsRowFunction::None);
  EXPECT_EQ(Utf8(a.Columns[0]->TotalsRowLabel), "Total");
  const TXlsxTableColumn& s = *a.Columns[1];
  EXPECT_EQ(s.TotalsRowFunction, TTableTotalsRowFunction::Variance);
  EXPECT_EQ(s.DataDxfId, 5);
  EXPECT_FALSE(s.CalculatedColumnFormula) << "without a parser the text is held";
  ASSERT_TRUE(s.CalculatedColumnFormulaTmp);
  EXPECT_EQ(Utf8(s.CalculatedColumnFormulaTmp->FFormula), "C3*2");
  EXPECT_FALSE(s.CalculatedColumnFormulaTmp->FIsArray);
  ASSERT_TRUE(s.TotalsRowFormulaTmp);
  EXPECT_TRUE(s.TotalsRowFormulaTmp->FIsArray);
  ASSERT_TRUE(s.FutureStorage);
  const TXlsxTableColumn& x = *a.Columns[2];
  EXPECT_EQ(x.Id, 7);
  EXPECT_EQ(x.TotalsRowFunction, TTableTotalsRowFunction::None);
  EXPECT_FALSE(x.CalculatedColumnFormula) << "an empty formula is none";
  EXPECT_FALSE(x.CalculatedColumnFormulaTmp);
  ASSERT_TRUE(x.XmlProps);
  EXPECT_EQ(Utf8(x.XmlProps->XPath), "/a/b");
  ASSERT_TRUE(x.XmlProps->FutureStorage);
  ASSERT_TRUE(a.StyleInfo);
  EXPECT_TRUE(a.StyleInfo->ShowRowStripes);
  EXPECT_FALSE(a.StyleInfo->ShowFirstColumn);
  ASSERT_TRUE(a.FutureStorage);
  EXPECT_EQ(a.FutureStorage->Count(), 1);
  ASSERT_TRUE(a.SortState);
  EXPECT_EQ(a.SortState->Count(), 1) << "the table's own sort state is kept in its place";
  EXPECT_EQ(t.Cache.Find(u"scores"), &a) << "the cache keys tables by display name";
  EXPECT_EQ(Utf8(a.Name), "Scores") << "the name follows the display name";
  EXPECT_EQ(t.Cache.MaxId, 3);
}

// The text a formula of the double was parsed from, and the cell it was
// read against.
std::string Parsed(const std::unique_ptr<TTableTotalFormula>& f) {
  if (!f || !f->Tokens || f->Tokens->Count() != 1) return "(none)";
  const auto* s = dynamic_cast<const TStrDataToken*>(f->Tokens->GetToken(0));
  return s ? Utf8(s->Data) : "(other)";
}

TEST(XlsxTables, ColumnFormulasAreParsedAgainstTheTopLeftCellOrHeldWhenRefused) {
  TTextFormulaBuilder parser;
  TRead t("<table" + Ns + " id=\"1\" name=\"T\" displayName=\"T\" ref=\"C4:D9\"><tableColumns count=\"2\">"
          "<tableColumn id=\"1\" name=\"a\"><calculatedColumnFormula>B5*2</calculatedColumnFormula>"
          "<calculatedColumnFormula array=\"1\">=[@b]+1</calculatedColumnFormula>"
          "<totalsRowFormula>SUM(#BAD)</totalsRowFormula></tableColumn>"
          "<tableColumn id=\"2\" name=\"b\"><calculatedColumnFormula/></tableColumn></tableColumns></table>",
          &parser);
  ASSERT_EQ(t.Tables.Count(), 1);
  const TXlsxTableColumn& a = *t.Tables.Item(0)->Columns[0];
  EXPECT_EQ(Parsed(a.CalculatedColumnFormula), "==[@b]+1@C4")
      << "the later element wins; \"=\" goes in front of the text as it stands; read against the top-left cell";
  EXPECT_TRUE(a.CalculatedColumnFormula->IsArray);
  EXPECT_FALSE(a.CalculatedColumnFormulaTmp);
  EXPECT_FALSE(a.TotalsRowFormula) << "a text the parser refuses does not stop the load";
  ASSERT_TRUE(a.TotalsRowFormulaTmp);
  EXPECT_EQ(Utf8(a.TotalsRowFormulaTmp->FFormula), "SUM(#BAD)") << "it is held as read";
  EXPECT_FALSE(t.Tables.Item(0)->Columns[1]->CalculatedColumnFormula);
}

TEST(XlsxTables, AnAutofilterWithoutRangeIsKeptWhole) {
  TRead t("<table" + Ns + " id=\"1\" name=\"A\" ref=\"A1:B2\" headerRowCount=\"0\" totalsRowShown=\"0\">"
          "<autoFilter><filterColumn colId=\"0\"/></autoFilter><tableColumns><tableColumn id=\"1\"/>"
          "</tableColumns></table>");
  ASSERT_EQ(t.Tables.Count(), 1);
  const TXlsxTable& a = *t.Tables.Item(0);
  EXPECT_EQ(a.HeaderRowCount, 0);
  EXPECT_FALSE(a.TotalsRowShown);
  EXPECT_FALSE(a.AutoFilter);
  ASSERT_TRUE(a.KeptAutoFilter) << "the autofilter without a range is kept whole";
  EXPECT_FALSE(a.FutureStorage);
  EXPECT_EQ(a.Columns.size(), 1u) << "its children do not end up among the table's";
}

TEST(XlsxTables, TheSheetAutofilterKeepsEveryChild) {
  TXlsxSheetAutoFilter filter;
  Doc d("<autoFilter" + Ns + " ref=\"A1:D20\"><filterColumn colId=\"1\"><filters><filter val=\"x\"/></filters>"
                             "</filterColumn><sortState ref=\"A2:D20\"/></autoFilter>");
  T::ReadSheetAutoFilter(d.R(), filter);
  EXPECT_EQ(filter.Range.Bottom, 19);
  EXPECT_EQ(filter.Range.Right, 3);
  ASSERT_TRUE(filter.FutureStorage);
  EXPECT_EQ(filter.FutureStorage->Count(), 2);
}

} }  // namespace
}  // namespace dedodiv
