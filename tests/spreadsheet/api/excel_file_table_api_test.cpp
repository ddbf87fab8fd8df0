// Excel tables, page headers and footers changed through the workbook
// object, saved as xlsx and read back by openpyxl and LibreOffice
// (tests/fixtures/make_api_extras_peers.py records what they read), and the
// split of header texts into sections, where "&&" is an escaped ampersand
// and never starts a section code.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "spreadsheet/api/api_extras_book.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/formula/named_range.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

std::vector<std::string> PeerLines(const std::string& prefix) {
  std::ifstream in(Fixture("api_extras_peers.txt"));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
  return lines;
}

TEST(TableApi, TablesAddedChangedRenamedAndDeletedReadBackInOpenpyxlAndLibreOffice) {
  TTempFolder folder;
  {
    DAziZada xls;
    extras_test::BuildTablesBook(xls);
    EXPECT_EQ(xls.Get_TableCountInSheet(), 1);
    EXPECT_FALSE(xls.HasTable(u"Temp"));
    xls.Save(folder.File("tables.xlsx"));
  }
  DAziZada copy;
  copy.Open(folder.File("tables.xlsx"));
  ASSERT_EQ(copy.Get_TableCountInSheet(), 1);
  const TTableDefinition marks = copy.GetTable(1);
  EXPECT_EQ(marks.Get_Name(), u"Marks");
  EXPECT_EQ(marks.Get_Range(), TXlsCellRange::Create(2, 2, 6, 4));
  EXPECT_EQ(marks.Get_Style(), TTableStyle::Create(u"TableStyleLight9", false, true, false, true));
  EXPECT_EQ(FormulaText(copy, 1, 2, 6), u"=SUM(Marks[Q1])");
  EXPECT_EQ(FormulaNumber(copy, 1, 2, 6), 60);

  EXPECT_EQ(PeerLines("openpyxl|table|"),
            std::vector<std::string>{"Marks|B2:D6|1|1|TableStyleLight9|1|1|Name,Q1,Q2|Total,sum,average"});
  EXPECT_EQ(PeerLines("openpyxl|formula|"), std::vector<std::string>{"=SUM(Marks[Q1])"});
  EXPECT_EQ(PeerLines("libreoffice|"), (std::vector<std::string>{"load|ok", "F2|60"}));
}

TEST(TableApi, LookupsAndRefusalsByName) {
  DAziZada xls;
  extras_test::BuildTablesBook(xls);
  EXPECT_EQ(xls.GetTable(u"Nothing", false), nullptr);
  EXPECT_EQ(MessageOf([&] { xls.DeleteTable(u"Nothing"); }), "Table \"Nothing\" doesn't exist.");
  EXPECT_EQ(MessageOf([&] { xls.RenameTable(u"Nothing", u"X"); }), "Table \"Nothing\" doesn't exist.");
  TTableDefinition missing = TTableDefinition::Create();
  missing.Set_Name(u"Nothing");
  EXPECT_EQ(MessageOf([&] { xls.SetTable(missing); }), "Table \"Nothing\" doesn't exist.");
  EXPECT_EQ(MessageOf([&] { xls.GetTable(2); }), "Invalid value for parameter \"Index\": 2 is not on the range 1 - 1");

  const std::unique_ptr<TTableDefinition> at = xls.GetTableAtCell(1, 4, 3);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->Get_Name(), u"Marks");
  EXPECT_EQ(xls.GetTableAtCell(1, 7, 3), nullptr);

  // Renaming to the same text changes nothing; a rename that changes case
  // renames the references too.
  EXPECT_EQ(xls.RenameTable(u"Marks", u"Marks"), u"Marks");
  EXPECT_EQ(FormulaText(xls, 1, 2, 6), u"=SUM(Marks[Q1])");
  EXPECT_EQ(xls.RenameTable(u"Marks", u"MARKS"), u"MARKS");
  EXPECT_EQ(FormulaText(xls, 1, 2, 6), u"=SUM(MARKS[Q1])");

  // A name taken by a defined name gives way to the next free one.
  xls.SetNamedRange(TXlsNamedRange::Create(u"Sales", 0, 0, u"=Sheet1!$A$1"));
  xls.SetCellValue(10, 2, UString(u"h"), -1);
  TTableDefinition sales = TTableDefinition::Create();
  sales.Set_Name(u"Sales");
  sales.Set_Range(TXlsCellRange::Create(10, 2, 12, 2));
  sales.Set_HasHeaderRow(true);
  xls.AddTable(sales);
  EXPECT_TRUE(xls.HasTable(u"Sales1"));
  EXPECT_EQ(xls.Get_TableCountInSheet(), 2);
  xls.DeleteAllTablesInSheet();
  EXPECT_EQ(xls.Get_TableCountInSheet(), 0);
  EXPECT_FALSE(xls.HasTable(u"MARKS"));
}

// The formulas a sheet's drawings carry as read (chart series, text links)
// follow a rename as the cells' formulas do, and print back at a save.
TEST(TableApi, RenamesReachTheFormulasOfKeptDrawings) {
  DAziZada xls;
  extras_test::BuildTablesBook(xls);
  TSheet& sheet = xls.Workbook().Sheets().Item(0);
  sheet.KeptDrawings = std::make_unique<TKeptDrawingList>();
  auto drawing = std::make_unique<TKeptDrawing>();
  drawing->Formulas.resize(2);
  for (const char16_t* text : {u"=SUM(Marks[Q1])", u"=Marks[[#Headers],[Q1]]"}) {
    TFormulaConvertTextToInternal parser(&xls, 1, true, text, true);
    parser.Parse();
    drawing->Formulas[1].push_back(TKeptPartFormula{parser.GetTokens(), text});
  }
  drawing->Formulas[1].push_back(TKeptPartFormula{nullptr, u"kept as text"});
  sheet.KeptDrawings->Items.push_back(std::move(drawing));

  xls.RenameTable(u"Marks", u"Grades");
  TWorkbookPrintGlobals globals(xls.Workbook().Globals());
  std::vector<std::u16string> printed;
  for (const TKeptPartFormula& f : sheet.KeptDrawings->Items[0]->Formulas[1])
    printed.push_back(
        f.Tokens ? TFormulaConvertInternalToText::AsString(*f.Tokens, 0, 0, nullptr, &globals, -1, false, TWState())
                 : f.Printed);
  EXPECT_EQ(printed, (std::vector<std::u16string>{u"=SUM(Grades[Q1])", u"=Grades[[#Headers],[Q1]]", u"kept as text"}));
}

// Structured references hold the definition the workbook hands out while an
// evaluation they lead to asks for the same table again: what they hold must
// stay readable, whether the table is unchanged or has grown in between.
TEST(TableApi, ADefinitionHandedOutStaysReadableWhenTheTableIsAskedForAgain) {
  DAziZada xls;
  extras_test::BuildTablesBook(xls);
  const ITableDefinition* withHeaders = xls.GetTable(u"Marks", false);
  const ITableDefinition* plain = xls.GetTable(u"Marks", true);
  ASSERT_NE(withHeaders, nullptr);
  ASSERT_NE(plain, nullptr);
  // Unchanged, the same definitions come back: a value typed into a data
  // cell leaves the table as it was.
  xls.SetCellValue(3, 3, TCellValue(99.0), -1);
  EXPECT_EQ(xls.GetTable(u"MARKS", true), plain);
  EXPECT_EQ(xls.GetTable(u"Marks", false), withHeaders);

  // A text typed into a header cell renames its column: the definitions
  // asked for after it name the column so, those held before still read.
  const int32_t q1 = plain->ColumnFromName(u"Q1", &xls, 1).Id;
  ASSERT_NE(q1, -1);
  xls.SetCellValue(2, 3, UString(u"Score"), -1);
  for (const bool noHeaderRead : {true, false}) {
    const ITableDefinition* renamed = xls.GetTable(u"Marks", noHeaderRead);
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->ColumnFromName(u"score", &xls, 1).Id, q1);
    EXPECT_EQ(renamed->ColumnFromName(u"Q1", &xls, 1).Id, -1);
  }
  EXPECT_EQ(plain->ColumnFromName(u"Q1", &xls, 1).Id, q1);
  EXPECT_EQ(withHeaders->ColumnFromName(u"score", &xls, 1).Id, q1);
  plain = xls.GetTable(u"Marks", true);
  withHeaders = xls.GetTable(u"Marks", false);

  // A row inserted inside the table grows it; the definitions asked for
  // after it follow, those held before still read as they were.
  xls.InsertAndCopyRange(TXlsCellRange::Create(4, 1, 4, 1), 4, 1, 1, TZozInsertMode::ShiftRowDown,
                         TRangeCopyMode::None);
  for (const bool noHeaderRead : {true, false}) {
    const ITableDefinition* grown = xls.GetTable(u"Marks", noHeaderRead);
    const ITableDefinition* held = noHeaderRead ? plain : withHeaders;
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, held);
    EXPECT_EQ(grown->Get_Range(), TXlsCellRange::Create(2, 2, 7, 4));
    EXPECT_EQ(held->Get_Range(), TXlsCellRange::Create(2, 2, 6, 4));
    EXPECT_EQ(held->ColumnFromPos(1).Id, grown->ColumnFromPos(1).Id);
    EXPECT_EQ(xls.GetTable(u"Marks", noHeaderRead), grown);
  }
}

TEST(TableApi, CustomTableStylesAreCountedFromOne) {
  DAziZada xls;
  xls.NewFile(1);
  EXPECT_EQ(xls.Get_CustomTableStyleCount(), 0);
  EXPECT_EQ(MessageOf([&] { xls.GetCustomTableStyle(1); }),
            "Invalid value for parameter \"Index\": 1 There are no elements in the list.");
  EXPECT_FALSE(xls.HasCustomTableStyle(u"Mine"));
  EXPECT_EQ(xls.GetCustomTableStyle(u"Mine"), nullptr);
}

struct THeaderCase {
  const char16_t* Text;
  const char16_t* Left;
  const char16_t* Center;
  const char16_t* Right;
};

TEST(PageHeaders, TextsSplitIntoTheirThreeSections) {
  const THeaderCase cases[] = {
      {u"Page &P", u"", u"Page &P", u""},
      {u"&La&Cb&Rc", u"a", u"b", u"c"},
      {u"&Rc&La", u"a", u"", u"c"},
      {u"&L", u"", u"", u""},
      {u"&lower", u"", u"&lower", u""},
      {u"word&Cmore", u"", u"word&Cmore", u""},
      {u"&Lleft &C", u"left ", u"", u""},
      // An escaped ampersand before L, C or R is text, not a section code.
      {u"&LQ&&R&CX&&L", u"Q&&R", u"X&&L", u""},
      {u"&&Lnot left", u"", u"&&Lnot left", u""},
      {u"&CA &&& B&RR", u"", u"A &&& B", u"R"},
  };
  for (const THeaderCase& c : cases) {
    SCOPED_TRACE(std::string(c.Text, c.Text + std::char_traits<char16_t>::length(c.Text)));
    UString left, center, right;
    DAziZada::FillPageHeaderOrFooter(c.Text, left, center, right);
    EXPECT_EQ(left, c.Left);
    EXPECT_EQ(center, c.Center);
    EXPECT_EQ(right, c.Right);
  }
}

TEST(PageHeaders, HeadersFootersAndMarginsReadBackInOpenpyxl) {
  DAziZada xls;
  extras_test::BuildTablesBook(xls);
  EXPECT_EQ(xls.GetPageHeaderAndFooter().FDefaultHeader, extras_test::kHeader);
  EXPECT_EQ(xls.GetPrintMargins(), TXlsMargins::Create(0.5, 0.75, 0.6, 0.8, 0.25, 0.3));
  UString left, center, right;
  DAziZada::FillPageHeaderOrFooter(extras_test::kHeader, left, center, right);
  EXPECT_EQ(PeerLines("openpyxl|header|"), std::vector<std::string>{"Left side|Scores && marks|Page &P"});
  EXPECT_EQ(left + u"|" + center + u"|" + right, u"Left side|Scores && marks|Page &P");
  EXPECT_EQ(PeerLines("openpyxl|footer|"), std::vector<std::string>{"|Printed &D|"});
  EXPECT_EQ(PeerLines("openpyxl|margins|"), std::vector<std::string>{"0.5|0.6|0.75|0.8|0.25|0.3"});
  EXPECT_EQ(xls.GetPageHeaderOrFooterAsHtml(UString(), u"<img>", 1, 1, THtmlVersion::Html_5, 65001, nullptr),
            UString());
}

} }  // namespace
}  // namespace dedodiv
