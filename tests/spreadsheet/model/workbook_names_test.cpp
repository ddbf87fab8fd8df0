// The workbook's defined names in the real model: the name list attached to
// the globals, names deleted while names and cells use others by position,
// names following deleted and copied sheets, and names shifting with a
// column inserted or deleted at D as LibreOffice shifts them (fixture).

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/operator_tokens.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/sheet_kind_double.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/records/name_list.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TKindSheet;

TBaseParsedToken* Int(int32_t v) { return new TIntDataToken(TFormulaValue(v)); }
// A token naming the name at the 0-based position.
TBaseParsedToken* NameAt(int32_t position) { return new TNameToken(Ptg::Name, position + 1); }

std::unique_ptr<TParsedTokenList> List(std::vector<TBaseParsedToken*> tokens) {
  return std::make_unique<TParsedTokenList>(std::move(tokens));
}

// Two worksheets "Sheet1" and "Sheet2" with their extern-sheet entries.
struct TNamesBook {
  TWorkbook Book{nullptr};
  int32_t Sheet1 = 0;
  int32_t Sheet2 = 0;

  TNamesBook() {
    TWorkbookGlobals& g = Book.Globals();
    g.EnsureRequiredRecords(true);
    g.InsertSheets(0, 0, u"Sheet", 2);
    g.SetSheetName(0, u"Sheet1");
    g.SetSheetName(1, u"Sheet2");
    for (int32_t i = 0; i < 2; ++i) Book.Sheets().Add(std::make_unique<TKindSheet>(&g, TSheetType::Worksheet));
    g.References->EnsureLocalSupBook(2);
    Sheet1 = g.References->AddSheet(2, 0);
    Sheet2 = g.References->AddSheet(2, 1);
  }

  TNameRecordList& Names() { return Book.Names(); }

  int32_t Add(const UString& text, int32_t scope, std::vector<TBaseParsedToken*> tokens) {
    Names().Add(std::make_unique<TNameRecord>(TNameRecords::NameRecordId, List(std::move(tokens)), 0, text, UString(),
                                              scope, UString(), UString(), UString(), UString(), UString()));
    return Names().Count() - 1;
  }

  // A formula cell holding the tokens.
  TFormulaRecord& Formula(int32_t sheet, int32_t row, int32_t col, std::vector<TBaseParsedToken*> tokens) {
    auto* record = new TFormulaRecord(row, col, TXlsCellRange::Null(), List(std::move(tokens)), nullptr,
                                      TSingleFormulaValue(), 0, false, 0, false);
    TCellList& cells = *Book.Sheets().Item(sheet).Cells;
    cells.AddRow(row);
    cells.AddRecord(TCell::Create(col, 0, record), row);
    return *record;
  }

  // The formula as the xlsx dialect writes it, with the "=" put back.
  std::string Print(TParsedTokenList& tokens) {
    TWorkbookPrintGlobals globals(Book.Globals());
    const UString text = TFormulaConvertInternalToText::AsString(tokens, 0, 0, nullptr, &globals, 255, true, false,
                                                                 false, false, TWState());
    return "=" + std::string(text.begin(), text.end());
  }
  std::string PrintName(const UString& text, int32_t scope = -1) {
    TNameRecord* name = Names().GetName(scope, text);
    return name == nullptr ? "(none)" : Print(*name->FormulaData());
  }
};

TEST(WorkbookNames, TheGlobalsHoldTheNameListOfTheirWorkbook) {
  TNamesBook b;
  EXPECT_EQ(b.Names().Workbook(), &b.Book);
  b.Book.NewFile();
  EXPECT_EQ(b.Book.Names().Workbook(), &b.Book);
  EXPECT_EQ(b.Book.Names().Count(), 0);
}

TEST(WorkbookNames, DeletingNamesRenumbersWhatNamesAndCellsUse) {
  TNamesBook b;
  b.Add(u"Unused", -1, {Int(1)});
  b.Add(u"Target", -1, {Int(2)});
  b.Add(u"Alias", -1, {NameAt(1)});        // =Target
  b.Add(u"Spare", -1, {Int(3)});
  b.Add(u"Last", -1, {Int(4)});
  TFormulaRecord& cell = b.Formula(0, 0, 0, {NameAt(2), NameAt(4), &TAddToken::Instance()});  // =Alias+Last
  EXPECT_EQ(b.Print(*cell.GetData()), "=Alias+Last");

  // A name nothing uses goes, and every later reference moves down.
  b.Names().DeleteName(0);
  ASSERT_EQ(b.Names().Count(), 4);
  EXPECT_EQ(b.PrintName(u"Alias"), "=Target");
  EXPECT_EQ(b.Print(*cell.GetData()), "=Alias+Last");
  EXPECT_EQ(dynamic_cast<TNameToken*>(cell.GetData()->GetToken(1))->NameIndex, 4);

  // A name a formula uses (through another name too) stays and loses its definition.
  b.Names().DeleteName(0);  // Target, used by Alias
  ASSERT_EQ(b.Names().Count(), 4);
  EXPECT_EQ(b.Names().Item(0).Name, u"Target");
  EXPECT_FALSE(b.Names().Item(0).HasFormulaData());

  // Clean-up removes only what has no definition and no user.
  b.Add(u"Empty", -1, {});
  b.Names().DeleteName(2);  // Spare: unused
  b.Names().CleanUnusedNames();
  std::vector<UString> left;
  for (int32_t i = 0; i < b.Names().Count(); ++i) left.push_back(b.Names().Item(i).Name);
  EXPECT_EQ(left, (std::vector<UString>{u"Target", u"Alias", u"Last"}));
  EXPECT_EQ(b.Print(*cell.GetData()), "=Alias+Last");
}

TEST(WorkbookNames, CellFormulasPrintTheirNamesAndSheetsFromTheGlobals) {
  TNamesBook b;
  b.Add(u"Rate", -1, {Int(1)});
  b.Add(UString(1, char16_t(6)), 0, {Int(2)});  // the print area of Sheet1
  TFormulaRecord& cell = b.Formula(0, 0, 0, {new TRef3dToken(Ptg::Ref3d, b.Sheet2, 0, 0, false, false), NameAt(0),
                                             &TAddToken::Instance(), NameAt(1), &TAddToken::Instance()});
  const TCellList* cells = b.Book.Sheets().Item(0).Cells.get();
  EXPECT_EQ(cell.GetValue(cells).AsFormula().Text(), u"=Sheet2!A1+Rate+Print_Area");
  // The xlsx dialect names the built-in name by its "_xlnm." text.
  EXPECT_EQ(b.Print(*cell.GetData()), "=Sheet2!A1+Rate+_xlnm.Print_Area");
}

TEST(WorkbookNames, NamesFollowDeletedAndCopiedSheets) {
  TNamesBook b;
  b.Add(u"Rate", -1, {Int(1)});
  b.Add(u"Rate", 1, {new TRef3dToken(Ptg::Ref3d, b.Sheet2, 0, 0, true, true)});  // Sheet2!$A$1
  b.Add(u"Local", 1, {Int(5)});
  b.Add(u"Gone", 0, {Int(6)});
  b.Add(u"OnSheet1", -1, {new TRef3dToken(Ptg::Ref3d, b.Sheet1, 2, 2, true, true)});  // a global name

  // Copying Sheet2 before Sheet1 shifts the scopes and copies its names.
  b.Book.InsertSheets(1, 0, 1, nullptr, nullptr);
  ASSERT_EQ(b.Book.Sheets().Count(), 3);
  EXPECT_EQ(b.PrintName(u"OnSheet1"), "=Sheet1!$C$3");
  EXPECT_EQ(b.Names().GetNamePos(2, u"Local"), 2);
  EXPECT_EQ(b.Names().GetNamePos(1, u"Gone"), 3);
  EXPECT_GE(b.Names().GetNamePos(0, u"Local"), 5);
  EXPECT_GE(b.Names().GetNamePos(0, u"Rate"), 5);
  EXPECT_EQ(b.Names().Count(), 7);

  // Deleting the copy drops the names nothing uses; one a cell uses turns
  // global, made unique beside the global name of the same text.
  const int32_t copiedRate = b.Names().GetNamePos(0, u"Rate");
  b.Formula(1, 0, 0, {NameAt(copiedRate)});
  b.Book.DeleteSheets(0, 1);
  EXPECT_EQ(b.Names().GetNamePos(0, u"Local"), -1);
  EXPECT_EQ(b.Names().GetNamePos(1, u"Local"), 2);
  EXPECT_EQ(b.Names().GetNamePos(0, u"Gone"), 3);
  EXPECT_GE(b.Names().GetNamePos(-1, u"ref?0_Rate"), 0);
  EXPECT_EQ(b.Names().Count(), 6);
}

// Inserting a sheet without copying names still moves the names of the
// sheets after it, so a local name stays on its own sheet.
TEST(WorkbookNames, InsertedSheetsMoveTheScopesOfLaterSheets) {
  TNamesBook b;
  b.Add(u"Local", 1, {Int(5)});
  b.Add(u"First", 0, {Int(6)});
  b.Book.InsertSheets(0, 1, 2, nullptr, nullptr, false);
  ASSERT_EQ(b.Book.Sheets().Count(), 4);
  EXPECT_EQ(b.Names().Count(), 2);
  EXPECT_EQ(b.Names().Item(0).RangeSheet, 3);
  EXPECT_EQ(b.Names().Item(1).RangeSheet, 0);
  EXPECT_EQ(b.Names().GetNamePos(3, u"local"), 0);
}

// The names of the LibreOffice fixture, built as the parser builds them.
std::vector<TBaseParsedToken*> FixtureName(const std::string& text, const TNamesBook& b) {
  const int32_t maxRow = TZozConsts::Max_Rows();
  if (text == "=Sheet1!$D$1:$D$10")
    return {new TArea3dToken(Ptg::Area3d, b.Sheet1, 0, 9, 3, 3, true, true, true, true)};
  if (text == "=Sheet1!$C:$C")
    return {new TArea3dToken(Ptg::Area3d, b.Sheet1, 0, maxRow, 2, 2, true, true, true, true)};
  return {};
}

TEST(WorkbookNamesPeer, ColumnInsertedOrDeletedAtDMovesNamesAsLibreOffice) {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/shift_columns_libreoffice.txt");
  ASSERT_TRUE(in.good());
  int32_t checked = 0;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string part; std::getline(fields, part, '\t');) f.push_back(part);
    ASSERT_EQ(f.size(), 6u) << line;
    if (f[2] != "name") continue;
    TNamesBook b;
    std::vector<TBaseParsedToken*> tokens = FixtureName(f[4], b);
    ASSERT_FALSE(tokens.empty()) << f[4];
    const UString name(f[3].begin(), f[3].end());
    b.Add(name, -1, tokens);
    const TXlsCellRange columnD = TXlsCellRange::Create(0, 3, TZozConsts::Max_Rows(), 3);
    if (f[0] == "insert")
      b.Book.InsertAndCopyRange(0, columnD, 0, 3, 0, 1, TRangeCopyMode::None, TZozInsertMode::ShiftColRight, false);
    else
      b.Book.DeleteRange(0, columnD, TZozInsertMode::ShiftColRight, false);
    // A 3-D reference into deleted cells keeps its sheet in our text
    // ("Sheet1!#REF!"); LibreOffice writes the bare error. Both are #REF!.
    std::string printed = b.PrintName(name);
    for (size_t at; (at = printed.find("Sheet1!#REF!")) != std::string::npos;) printed.erase(at, 7);
    EXPECT_EQ(printed, f[5]) << line;
    ++checked;
  }
  EXPECT_EQ(checked, 4);
}

} }  // namespace
}  // namespace dedodiv
