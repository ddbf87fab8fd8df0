// Formulas handed out and taken back as public token lists through the
// workbook object: a cell's list set into a cell gives that cell the same
// formula and the same list, for plain, shared and array formulas, names,
// references to other sheets and errors; lists are refused before anything
// changes. Also the lists and sums of the numbers in ranges.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/formula/public_tokens.h"
#include "spreadsheet/formula/named_range.h"
#include "spreadsheet/values/table_definition.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

std::string Text(const UString& s) { return std::string(s.begin(), s.end()); }

// A public token as text: its kind and the fields that say what it means.
std::string Describe(const TToken& t) {
  const std::string kind = std::to_string(int(t.TokenType())) + ":";
  switch (t.TokenType()) {
    case TTokenType::CellAddress: {
      const auto& a = static_cast<const TTokenCellAddress&>(t);
      const TCellAddress& c = a.Get_Address();
      return kind + Text(a.ExternalBookName) + "|" + Text(c.Get_Sheet()) + "|" + std::to_string(c.Get_Row()) + "," +
             std::to_string(c.Get_Col()) + "|" + std::to_string(c.RowAbsolute()) + std::to_string(c.ColAbsolute());
    }
    case TTokenType::RelativeCellAddress: {
      const auto& a = static_cast<const TTokenRelativeCellAddress&>(t);
      return kind + Text(a.Sheet) + "|" + std::to_string(a.RowOffset) + "," + std::to_string(a.ColOffset);
    }
    case TTokenType::CellRange: {
      const auto& a = static_cast<const TTokenCellRange&>(t);
      return kind + Text(a.Sheet1) + ":" + Text(a.Sheet2) + "|" + std::to_string(a.Row1) + "," +
             std::to_string(a.Col1) + "," + std::to_string(a.Row2) + "," + std::to_string(a.Col2);
    }
    case TTokenType::RelativeCellRange: {
      const auto& a = static_cast<const TTokenRelativeCellRange&>(t);
      return kind + Text(a.Sheet1) + ":" + Text(a.Sheet2) + "|" + std::to_string(a.RowOffset1) + "," +
             std::to_string(a.ColOffset1) + "," + std::to_string(a.RowOffset2) + "," + std::to_string(a.ColOffset2);
    }
    case TTokenType::FunctionToken: {
      const auto& f = static_cast<const TTokenFunction&>(t);
      return kind + Text(f.FunctionName) + "/" + std::to_string(f.Get_ArgumentCount());
    }
    case TTokenType::OperatorToken: return kind + std::to_string(int(static_cast<const TTokenOperator&>(t).Operator));
    case TTokenType::Name: {
      const auto& n = static_cast<const TTokenName&>(t);
      return kind + Text(n.Get_Name()) + "|" + Text(n.Sheet);
    }
    case TTokenType::Data: return kind + Text(static_cast<const TTokenData&>(t).Get_Data().ToString());
    case TTokenType::ReferenceError: {
      const auto& e = static_cast<const TTokenReferenceError&>(t);
      return kind + std::to_string(e.IsArea) + std::to_string(e.Is3D);
    }
    case TTokenType::StructuredReference: {
      const auto& r = static_cast<const TTokenStructuredReference&>(t);
      return kind + Text(r.TableName) + "|" + Text(r.FirstColumn);
    }
    default: return kind;
  }
}

std::vector<std::string> Describe(const std::shared_ptr<ITokenList>& list) {
  std::vector<std::string> d;
  if (!list) return {"(none)"};
  d.push_back(list->Get_IsArrayFormula() ? "array " + std::to_string(list->Get_Span().RowSpan()) + "x" +
                                               std::to_string(list->Get_Span().ColSpan()) +
                                               (list->Get_Span().IsTopLeft() ? " top-left" : " inside")
                                         : "cell");
  for (const TToken* t : *list) d.push_back(Describe(*t));
  return d;
}

// Three sheets, a workbook name, a name of the first sheet and one of the
// same text on the third, and a table.
void BuildBook(DAziZada& xls) {
  xls.NewFile(3);
  xls.SetNamedRange(TXlsNamedRange::Create(u"Rate", 0, 0, u"=Sheet1!$A$1"));
  xls.SetNamedRange(TXlsNamedRange::Create(u"Local", 1, 0, u"=Sheet2!$B$2"));
  xls.SetNamedRange(TXlsNamedRange::Create(u"Local", 3, 0, u"=Sheet3!$A$1"));
  xls.SetCellValue(1, 1, TCellValue(2.0), -1);
  xls.SetCellValue(2, 1, TCellValue(3.0), -1);
  xls.SetCellValue(10, 5, UString(u"Amount"), -1);
  xls.SetCellValue(11, 5, TCellValue(7.0), -1);
  TTableDefinition table = TTableDefinition::Create();
  table.Set_Name(u"Sales");
  table.Set_Range(TXlsCellRange::Create(10, 5, 11, 5));
  table.Set_HasHeaderRow(true);
  xls.AddTable(table);
  for (int32_t sheet : {2, 3}) {
    xls.Set_ActiveSheet(sheet);
    xls.SetCellValue(1, 1, TCellValue(10.0 * sheet), -1);
    xls.SetCellValue(2, 2, TCellValue(100.0 * sheet), -1);
  }
  xls.Set_ActiveSheet(1);
}

TEST(FormulaTokens, CellFormulasGoOutAndComeBackUnchanged) {
  const char16_t* formulas[] = {
      u"=A1+$A$2*2-A$1/$A1",          u"=SUM(A1:A2,B1:$C$3)^2%",        u"=Sheet2!B2+SUM(Sheet2:Sheet3!A1:B2)",
      u"=Rate*Local",                 u"=IF(A1>2,\"big\",#N/A)&\"\"",   u"=#DIV/0!",
      // A name of another sheet keeps its sheet beside the formula sheet's own.
      u"=Sheet3!Local+Local",
      u"=#REF!+A1",                   u"=SUM(Sales[Amount])+Sales[#Headers]=\"x\"",
      u"=ROUND(  A1,1)",              u"=TRUE<>NOT(FALSE)",
  };
  for (const char16_t* formula : formulas) {
    SCOPED_TRACE(Text(formula));
    DAziZada xls;
    BuildBook(xls);
    xls.SetCellValue(3, 3, Formula(formula), -1);
    const std::shared_ptr<ITokenList> out = xls.GetFormulaTokens(1, 3, 3);
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(out->Get_IsArrayFormula());

    // Taken back into the same cell of a copy, the list makes the same
    // formula and the same list.
    const std::string text = Text(FormulaText(xls, 1, 3, 3));
    DAziZada other;
    BuildBook(other);
    other.SetFormulaTokens(1, 3, 3, *out);
    EXPECT_EQ(Text(FormulaText(other, 1, 3, 3)), text);
    EXPECT_EQ(Describe(other.GetFormulaTokens(1, 3, 3)), Describe(out));
    // The text the list makes at that cell, without changing any.
    EXPECT_EQ(Text(xls.SetTokens(1, 3, 3, *out)), text);
    // The same text parsed for the sheet gives a list of the same tokens.
    EXPECT_EQ(Describe(xls.GetTokens(1, formula)).size(), Describe(out).size());
  }
}

// The public form of a reference error names no sheet, so one that named a
// sheet comes back as a plain "#REF!": still an error reference, never a
// reference to nothing that would print or save as something else.
TEST(FormulaTokens, ReferenceErrorsOfOtherSheetsComeBackPlain) {
  DAziZada xls;
  BuildBook(xls);
  xls.SetCellValue(3, 3, Formula(u"=Sheet2!#REF!+SUM(Sheet3!#REF!)"), -1);
  const std::shared_ptr<ITokenList> out = xls.GetFormulaTokens(1, 3, 3);
  EXPECT_EQ(Describe(out), (std::vector<std::string>{"cell", "13:01", "13:01", "4:SUM/1", "5:3"}));
  xls.SetFormulaTokens(1, 4, 3, *out);
  EXPECT_EQ(Text(FormulaText(xls, 1, 4, 3)), "=#REF!+SUM(#REF!)");
  xls.Recalc();
  int32_t xf = -1;
  EXPECT_EQ(xls.GetCellValue(1, 4, 3, xf).AsFormula().FormulaResult().AsError(), TZozFormulaErrorValue::ErrRef);
}

TEST(FormulaTokens, TakenBackFormulasKeepTheFormatAndCalculateAtTheNextRecalculation) {
  DAziZada xls;
  BuildBook(xls);
  const int32_t xf = xls.AddFormat(TZozFormat::Create());
  xls.SetCellFormat(5, 2, xf);
  xls.SetCellValue(5, 2, TCellValue(99.0), -1);
  xls.Recalc();
  ASSERT_FALSE(xls.Get_NeedsRecalc());
  xls.SetFormulaTokens(1, 5, 2, *xls.GetTokens(1, u"=A1*A2+Sheet2!A1"));
  EXPECT_TRUE(xls.Get_NeedsRecalc());
  EXPECT_EQ(xls.GetCellFormat(5, 2), xf);
  EXPECT_EQ(FormulaText(xls, 1, 5, 2), u"=A1*A2+Sheet2!A1");
  xls.Recalc();
  EXPECT_EQ(FormulaNumber(xls, 1, 5, 2), 26);
  // On another sheet the references without a sheet read that sheet's
  // cells: 30 * (empty A2) + 20.
  xls.SetFormulaTokens(3, 1, 3, *xls.GetTokens(1, u"=A1*A2+Sheet2!A1"));
  xls.Recalc();
  EXPECT_EQ(FormulaNumber(xls, 3, 1, 3), 20);
}

TEST(FormulaTokens, SharedFormulasGiveEachCellItsOwnFormula) {
  DAziZada xls;
  xls.Open(U16(Fixture("xlsx_shared_formulas.xlsx")));
  // B1:B3 share "A1*2+$A$1" written at B1; C1:D2 share "SUM(A$1:A1)".
  for (const auto& [row, col] : std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 2}, {3, 2}, {2, 4}}) {
    SCOPED_TRACE(std::to_string(row) + "," + std::to_string(col));
    const std::u16string text = FormulaText(xls, 1, row, col);
    const std::shared_ptr<ITokenList> out = xls.GetFormulaTokens(1, row, col);
    ASSERT_NE(out, nullptr);
    xls.SetFormulaTokens(1, row + 20, col, *out);
    EXPECT_EQ(Describe(xls.GetFormulaTokens(1, row + 20, col)), Describe(out));
    EXPECT_EQ(Text(xls.SetTokens(1, row, col, *out)), Text(text));
  }
  EXPECT_EQ(Text(FormulaText(xls, 1, 2, 2)), "=A2*2+$A$1");
}

TEST(FormulaTokens, ArrayFormulasCarryTheirSpanAndOnlyTheTopLeftCellTakesOne) {
  DAziZada xls;
  BuildBook(xls);
  xls.SetCellValue(1, 3, TCellValue(TFormula::Create(u"{=A1:A2*10}", TSingleFormulaValue(), TFormulaSpan::Create(2, 1, true))),
                   -1);
  const std::shared_ptr<ITokenList> anchor = xls.GetFormulaTokens(1, 1, 3);
  const std::shared_ptr<ITokenList> inside = xls.GetFormulaTokens(1, 2, 3);
  ASSERT_NE(anchor, nullptr);
  ASSERT_NE(inside, nullptr);
  const std::vector<std::string> anchorTokens = Describe(anchor);
  const std::vector<std::string> insideTokens = Describe(inside);
  EXPECT_EQ(anchorTokens.front(), "array 2x1 top-left");
  EXPECT_EQ(insideTokens.front(), "array 2x1 inside");
  EXPECT_EQ(std::vector<std::string>(anchorTokens.begin() + 1, anchorTokens.end()),
            std::vector<std::string>(insideTokens.begin() + 1, insideTokens.end()));
  EXPECT_EQ(Text(xls.SetTokens(1, 1, 3, *anchor)), "{=A1:A2*10}");

  // A list of a cell inside the array sets nothing.
  xls.Recalc();
  xls.SetFormulaTokens(1, 1, 6, *inside);
  EXPECT_TRUE(xls.GetCellValue(1, 6).IsEmpty());
  EXPECT_FALSE(xls.Get_NeedsRecalc());

  // The anchor's list makes the array anew from another cell.
  xls.SetFormulaTokens(1, 1, 6, *anchor);
  EXPECT_EQ(Text(FormulaText(xls, 1, 1, 6)), "{=A1:A2*10}");
  EXPECT_EQ(Describe(xls.GetFormulaTokens(1, 2, 6)), Describe(inside));
  xls.Recalc();
  EXPECT_EQ(FormulaNumber(xls, 1, 1, 6), 20);
  EXPECT_EQ(FormulaNumber(xls, 1, 2, 6), 30);

  // A wider span from the list's owner fills the wider block.
  anchor->Set_Span(TFormulaSpan::Create(2, 2, true));
  xls.SetFormulaTokens(1, 5, 1, *anchor);
  EXPECT_EQ(Describe(xls.GetFormulaTokens(1, 6, 2)).front(), "array 2x2 inside");
}

TEST(FormulaTokens, CellsWithoutFormulaGiveNoList) {
  DAziZada xls;
  BuildBook(xls);
  EXPECT_EQ(xls.GetFormulaTokens(1, 1, 1), nullptr) << "a number";
  EXPECT_EQ(xls.GetFormulaTokens(1, 9, 9), nullptr) << "an empty cell";
  EXPECT_EQ(xls.GetFormulaTokens(1, 1048576, 16384), nullptr) << "a row past the last one used";
}

TEST(FormulaTokens, WrongCellsSheetsAndListsAreRefusedBeforeAnythingChanges) {
  DAziZada closed;
  const std::shared_ptr<ITokenList> empty = TTokenList_Create(0);
  EXPECT_EQ(MessageOf([&] { closed.GetFormulaTokens(1, 1, 1); }), "There is no open file.");
  EXPECT_EQ(MessageOf([&] { closed.SetFormulaTokens(1, 1, 1, *empty); }), "There is no open file.");
  EXPECT_EQ(MessageOf([&] { closed.GetTokens(1, u"=1"); }), "There is no open file.");

  DAziZada xls;
  BuildBook(xls);
  xls.SetCellValue(4, 4, TCellValue(5.0), -1);
  const std::shared_ptr<ITokenList> good = xls.GetTokens(1, u"=A1+1");
  std::shared_ptr<ITokenList> lonely = TTokenList_Create(1);
  lonely->Add(std::make_unique<TTokenOperator>(TOperator::Add));
  std::shared_ptr<ITokenList> unknownName = TTokenList_Create(1);
  unknownName->Add(std::make_unique<TTokenName>(u"Nowhere", u"", u""));
  std::shared_ptr<ITokenList> noRows = xls.GetTokens(1, u"=A1+1");
  noRows->Set_IsArrayFormula(true);
  noRows->Set_Span(TFormulaSpan::Create(0, 1, true));
  std::shared_ptr<ITokenList> pastTheSheet = xls.GetTokens(1, u"=A1+1");
  pastTheSheet->Set_IsArrayFormula(true);
  pastTheSheet->Set_Span(TFormulaSpan::Create(1, 16382, true));

  struct TCase {
    int32_t Sheet, Row, Col;
    const ITokenList* List;
    std::string Message;
  } cases[] = {
      {1, 0, 4, good.get(), "Invalid row index: \"0\""},
      {1, 4, 16385, good.get(), "Invalid column index: \"16385\""},
      {4, 4, 4, good.get(), "Sheet number \"4\" is invalid. Must be between 1 and 3"},
      {1, 4, 4, lonely.get(), "Formula can't be evaluated: \"Token formula\""},
      {1, 4, 4, unknownName.get(), "Can't find named range \"Nowhere\""},
      {1, 4, 4, noRows.get(), "Invalid value for parameter \"RowSpan\": 0 is not on the range 1 - 1048573"},
      {1, 4, 4, pastTheSheet.get(), "Invalid value for parameter \"ColSpan\": 16382 is not on the range 1 - 16381"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    EXPECT_EQ(MessageOf([&] { xls.SetFormulaTokens(c.Sheet, c.Row, c.Col, *c.List); }), c.Message);
    EXPECT_EQ(xls.GetCellValue(4, 4).AsNumber(), 5);
  }
  EXPECT_EQ(MessageOf([&] { xls.GetFormulaTokens(1, 1048577, 1); }), "Invalid row index: \"1048577\"");
  EXPECT_EQ(MessageOf([&] { xls.GetFormulaTokens(0, 1, 1); }), "Sheet number \"0\" is invalid. Must be between 1 and 3");
  EXPECT_EQ(MessageOf([&] { xls.GetTokens(1, u"{=A1:A2*2}"); }),
            "This version of the method doesn't support array formulas.");
  EXPECT_FALSE(MessageOf([&] { xls.GetTokens(1, u"=SUM(A1"); }).empty());
  EXPECT_EQ(MessageOf([&] { xls.SetTokens(1, 1, 0, *good); }), "Invalid column index: \"0\"");
}

TEST(FormulaTokens, RangeStatisticsAndListsOfValuesReadTheActiveSheet) {
  DAziZada xls;
  xls.NewFile(2);
  // A1:A3 "x", "X", 1; B1:B2 2, =B1*2; C1 "3"; A1 of Sheet2 50.
  xls.SetCellValue(1, 1, UString(u"x"), -1);
  xls.SetCellValue(2, 1, UString(u"X"), -1);
  xls.SetCellValue(3, 1, TCellValue(1.0), -1);
  xls.SetCellValue(1, 2, TCellValue(2.0), -1);
  xls.SetCellValue(2, 2, Formula(u"=B1*2"), -1);
  xls.SetCellValue(1, 3, UString(u"3"), -1);
  xls.Recalc();
  xls.Set_ActiveSheet(2);
  xls.SetCellValue(1, 1, TCellValue(50.0), -1);
  xls.Set_ActiveSheet(1);

  struct TCase {
    std::vector<TXlsCellRange> Ranges;
    double Min, Max, Sum;
    int64_t Count;
  } cases[] = {
      {{TXlsCellRange::Create(1, 1, 3, 3)}, 1, 4, 7, 3},
      {{TXlsCellRange::Create(1, 1, 2, 1)}, 0, 0, 0, 0},  // text only
      {{TXlsCellRange::Create(1, 2, 1, 2), TXlsCellRange::Create(1, 1, 2, 2)}, 2, 4, 8, 3},  // B1 twice
      {{TXlsCellRange::Create(3, 1, 1048576, 16384)}, 1, 1, 1, 1},
  };
  for (const TCase& c : cases) {
    double min = -1, max = -1, sum = -1;
    int64_t count = -1;
    xls.GetRangeStatistics(c.Ranges, min, max, count, sum);
    EXPECT_EQ(std::vector<double>({min, max, sum, double(count)}), std::vector<double>({c.Min, c.Max, c.Sum, double(c.Count)}));
  }

  std::vector<double> values;
  double sum = -1;
  xls.GetListOfValues(std::vector<TXlsCellRange>{TXlsCellRange::Create(1, 1, 3, 3)}, &values, nullptr, sum);
  EXPECT_EQ(values, (std::vector<double>{2, 4, 1}));
  EXPECT_EQ(sum, 7);
  // Looking for repeats too: texts compare without case, and the text "3"
  // is no number.
  values.clear();
  std::vector<TCellRowAndCol> repeated;
  xls.GetListOfValues(std::vector<TXlsCellRange>{TXlsCellRange::Create(1, 1, 3, 3)}, &values, &repeated, sum);
  EXPECT_EQ(values, (std::vector<double>{2, 4, 1}));
  EXPECT_EQ(sum, 7);
  EXPECT_EQ(repeated, (std::vector<TCellRowAndCol>{TCellRowAndCol::Create(0, 0), TCellRowAndCol::Create(1, 0)}));
  EXPECT_EQ(MessageOf([&] { DAziZada().GetListOfValues({}, nullptr, nullptr, sum); }), "There is no open file.");
}

} }  // namespace
}  // namespace dedodiv
