// Shifting references in hand-built token lists, printed with the formula
// printer: one column inserted before D and column D deleted, checked against
// what LibreOffice makes of the same workbook (fixture), and the row, copy,
// move, memory-token, anchor, sheet-copy and name-deletion rules.

#include "spreadsheet/records/token_manipulator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/name_tokens.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/struct_ref_token.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/formula/named_range.h"
#include "tests/spreadsheet/formula/fake_workbook.h"
#include "tests/spreadsheet/formula/function_data_lookup.h"
#include "tests/spreadsheet/formula/test_biff8_converter.h"
#include "tests/spreadsheet/recordbase/base_record_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

class TFunc : public TBaseFunctionToken {
 public:
  TFunc(const char16_t* name, int32_t argCount)
      : TBaseFunctionToken(argCount, Ptg::FuncVar,
                           TFunctionParams::Create(testing_support::TestFunctionData(name), nullptr)) {}
  TBaseParsedToken* MemberwiseClone() const override { return const_cast<TFunc*>(this); }
  TFormulaValue Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, TCalcStack) override {
    return TFormulaValue();
  }
};

TFunc& Sum1() {
  static TFunc sum(u"SUM", 1);
  return sum;
}

int32_t MaxRow() { return TZozConsts::Max_Rows(); }
int32_t MaxCol() { return TZozConsts::Max_Columns(); }

TBaseParsedToken* Ref(int32_t row, int32_t col, bool rowAbs = false, bool colAbs = false) {
  return new TRefToken(Ptg::Ref, row, static_cast<int16_t>(col), rowAbs, colAbs);
}
TBaseParsedToken* Area(int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool abs = false) {
  return new TAreaToken(Ptg::Area, r1, r2, static_cast<int16_t>(c1), static_cast<int16_t>(c2), abs, abs, abs, abs);
}
TBaseParsedToken* RefN(int32_t rowOffset, int32_t colOffset) {
  return new TRefNToken(Ptg::RefN, rowOffset, static_cast<int16_t>(colOffset), false, false);
}
std::unique_ptr<TParsedTokenList> List(std::vector<TBaseParsedToken*> tokens) {
  return std::make_unique<TParsedTokenList>(std::move(tokens));
}

// Two sheets over real globals and reference table; prints 3-D references
// and the two names.
class TBook : public IFormulaPrintGlobals {
 public:
  TBook() {
    Globals.InsertSheets(0, 0, u"Sheet", 2);
    Globals.SetSheetName(0, u"Sheet1");
    Globals.SetSheetName(1, u"Sheet2");
    Globals.References->EnsureLocalSupBook(2);
    Sheet1 = Globals.References->AddSheet(2, 0);
    Sheet2 = Globals.References->AddSheet(2, 1);
  }
  int32_t ExternRefsCount() const override { return Globals.References->ExternRefsCount(); }
  void GetSheetsFromExternSheet(int32_t externSheet, int32_t& first, int32_t& last) const override {
    first = Globals.References->ExternRef(externSheet).FirstSheet;
    last = Globals.References->ExternRef(externSheet).LastSheet;
  }
  UString GetSheetName(int32_t externSheet, bool writingXlsx, bool cfs, bool macro) const override {
    const TGlobalsSheetNames names(Globals);
    return Globals.References->GetSheetName(externSheet, &names, writingXlsx, cfs, macro);
  }
  UString GetName(int32_t, int32_t nameIndex, bool) const override {
    if (const auto* list = dynamic_cast<const TNameRecordList*>(Globals.Names.get()))
      if (nameIndex >= 0 && nameIndex < list->Count()) return list->Item(nameIndex).Name;
    return nameIndex == 0 ? u"MyRange" : u"MyCol";
  }
  UString GetNameXPrefix(int32_t, int32_t, bool) const override { return UString(); }
  UString GetBookPrefix(int32_t, bool) const override { return UString(); }
  UString StructRefText(const TStructRefToken&, bool) const override { return UString(); }
  bool GetUserDefinedFunctionName(const UString&, UString&) const override { return false; }

  // Formula text as the xlsx dialect writes it, with the "=" put back.
  std::string Print(TParsedTokenList& list, int32_t row = 0, int32_t col = 0) {
    TWState state;
    const UString text =
        TFormulaConvertInternalToText::AsString(list, row, col, nullptr, this, -1, true, state);
    return "=" + std::string(text.begin(), text.end());
  }

  TWorkbookGlobals Globals{nullptr};
  int32_t Sheet1 = 0;
  int32_t Sheet2 = 0;
};

// The formulas of the fixture, built by hand as the parser would.
std::unique_ptr<TParsedTokenList> Build(const std::string& text, const TBook& book) {
  auto* add = &TAddToken::Instance();
  auto* sum = &Sum1();
  static const std::map<std::string, std::function<std::vector<TBaseParsedToken*>(const TBook&)>> formulas = {
      {"=D1", [](const TBook&) { return std::vector<TBaseParsedToken*>{Ref(0, 3)}; }},
      {"=C1", [](const TBook&) { return std::vector<TBaseParsedToken*>{Ref(0, 2)}; }},
      {"=$D$1", [](const TBook&) { return std::vector<TBaseParsedToken*>{Ref(0, 3, true, true)}; }},
      {"=A1", [](const TBook&) { return std::vector<TBaseParsedToken*>{Ref(0, 0)}; }},
      {"=SUM(A1:C3)", [](const TBook&) { return std::vector<TBaseParsedToken*>{Area(0, 0, 2, 2), &Sum1()}; }},
      {"=SUM(C1:D3)", [](const TBook&) { return std::vector<TBaseParsedToken*>{Area(0, 2, 2, 3), &Sum1()}; }},
      {"=SUM(D1:F3)", [](const TBook&) { return std::vector<TBaseParsedToken*>{Area(0, 3, 2, 5), &Sum1()}; }},
      {"=SUM(D:D)", [](const TBook&) { return std::vector<TBaseParsedToken*>{Area(0, 3, MaxRow(), 3), &Sum1()}; }},
      {"=SUM(C:E)", [](const TBook&) { return std::vector<TBaseParsedToken*>{Area(0, 2, MaxRow(), 4), &Sum1()}; }},
      {"=SUM(1:1)", [](const TBook&) { return std::vector<TBaseParsedToken*>{Area(0, 0, 0, MaxCol()), &Sum1()}; }},
      {"=D$1+$D1",
       [](const TBook&) {
         return std::vector<TBaseParsedToken*>{Ref(0, 3, true, false), Ref(0, 3, false, true), &TAddToken::Instance()};
       }},
      {"=D1+E1",
       [](const TBook&) { return std::vector<TBaseParsedToken*>{Ref(0, 3), Ref(0, 4), &TAddToken::Instance()}; }},
      {"=Sheet2!D1",
       [](const TBook& b) {
         return std::vector<TBaseParsedToken*>{new TRef3dToken(Ptg::Ref3d, b.Sheet2, 0, 3, false, false)};
       }},
      {"=Sheet1!D1",
       [](const TBook& b) {
         return std::vector<TBaseParsedToken*>{new TRef3dToken(Ptg::Ref3d, b.Sheet1, 0, 3, false, false)};
       }},
      {"=SUM(Sheet1!A1:D1)",
       [](const TBook& b) {
         return std::vector<TBaseParsedToken*>{
             new TArea3dToken(Ptg::Area3d, b.Sheet1, 0, 0, 0, 3, false, false, false, false), &Sum1()};
       }},
      {"=Sheet1!$D$1:$D$10",
       [](const TBook& b) {
         return std::vector<TBaseParsedToken*>{
             new TArea3dToken(Ptg::Area3d, b.Sheet1, 0, 9, 3, 3, true, true, true, true)};
       }},
      {"=Sheet1!$C:$C",
       [](const TBook& b) {
         return std::vector<TBaseParsedToken*>{
             new TArea3dToken(Ptg::Area3d, b.Sheet1, 0, MaxRow(), 2, 2, true, true, true, true)};
       }},
  };
  (void)add;
  (void)sum;
  auto it = formulas.find(text);
  if (it == formulas.end()) return nullptr;
  return List(it->second(book));
}

int32_t ColOf(const std::string& cell) {
  int32_t col = 0;
  for (char ch : cell) {
    if (ch < 'A' || ch > 'Z') break;
    col = col * 26 + (ch - 'A' + 1);
  }
  return col - 1;
}

int32_t RowOf(const std::string& cell) {
  size_t i = 0;
  while (i < cell.size() && cell[i] >= 'A' && cell[i] <= 'Z') ++i;
  return std::stoi(cell.substr(i)) - 1;
}

TEST(TokenManipulatorPeerTest, ColumnInsertedOrDeletedAtDMatchesLibreOffice) {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/shift_columns_libreoffice.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int32_t checked = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string part; std::getline(fields, part, '\t');) f.push_back(part);
    ASSERT_EQ(f.size(), 6u) << line;
    const bool insert = f[0] == "insert";
    const bool isName = f[2] == "name";
    TBook book;
    auto tokens = Build(f[4], book);
    ASSERT_NE(tokens, nullptr) << "no tokens for " << f[4];
    const int32_t formulaSheet = isName ? -1 : (f[1] == "Sheet1" ? 0 : 1);
    TSheetInfo info(0, formulaSheet, formulaSheet, &book.Globals, &book.Globals, nullptr, nullptr, false);
    const int32_t row = isName ? -1 : RowOf(f[2]);
    const int32_t col = isName ? -1 : ColOf(f[2]);
    TFormulaBounds bounds;
    TTokenManipulator::ArrangeInsertAndCopyRange(*tokens, TXlsCellRange::Create(0, 3, MaxRow(), 3), row, col, 0,
                                                 insert ? 1 : -1, 0, 0, info, true, &bounds);
    const int32_t printRow = isName ? 0 : RowOf(f[3]);
    const int32_t printCol = isName ? 0 : ColOf(f[3]);
    // A 3-D reference into deleted cells keeps its sheet in our text
    // ("Sheet1!#REF!"); LibreOffice writes the bare error. Both are #REF!.
    std::string printed = book.Print(*tokens, printRow, printCol);
    for (size_t at; (at = printed.find("Sheet1!#REF!")) != std::string::npos;) printed.erase(at, 7);
    EXPECT_EQ(printed, f[5]) << line;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

struct TShiftCase {
  const char* Name;
  std::function<TBaseParsedToken*()> Make;
  std::string Expected;
};

// Rows 5:6 (R = rows 4..5 counted from 0, all columns), from cell H1.
TEST(TokenManipulatorTest, InsertingAndDeletingRows) {
  const TXlsCellRange rows = TXlsCellRange::Create(4, 0, 5, MaxCol());
  const TShiftCase inserted[] = {
      {"below", [] { return Ref(9, 0); }, "=A14"},
      {"above", [] { return Ref(2, 0); }, "=A3"},
      {"spanning", [] { return Area(0, 0, 9, 0); }, "=A1:A14"},
      {"starting at the row", [] { return Area(4, 0, 4, 0); }, "=A9:A9"},
      {"whole column", [] { return Area(0, 0, MaxRow(), 0); }, "=A:A"},
      {"pushed off the sheet", [] { return Ref(MaxRow() - 1, 0); }, "=#REF!"},
  };
  const TShiftCase deleted[] = {
      {"first deleted", [] { return Ref(4, 0); }, "=#REF!"},
      {"second deleted", [] { return Ref(5, 0); }, "=#REF!"},
      {"below", [] { return Ref(9, 0); }, "=A8"},
      {"spanning", [] { return Area(0, 0, 9, 0); }, "=A1:A8"},
      {"inside", [] { return Area(4, 0, 5, 0); }, "=#REF!"},
      {"whole column", [] { return Area(0, 0, MaxRow(), 0); }, "=A:A"},
      {"whole column from below", [] { return Area(7, 0, MaxRow(), 0); }, "=A6:A1048576"},
  };
  for (int pass = 0; pass < 2; ++pass) {
    const auto& cases = pass == 0 ? std::vector<TShiftCase>(std::begin(inserted), std::end(inserted))
                                  : std::vector<TShiftCase>(std::begin(deleted), std::end(deleted));
    for (const TShiftCase& c : cases) {
      TBook book;
      TSheetInfo info(0, 0, 0, &book.Globals, &book.Globals, nullptr, nullptr, false);
      auto tokens = List({c.Make()});
      TTokenManipulator::ArrangeInsertAndCopyRange(*tokens, rows, 0, 7, pass == 0 ? 2 : -1, 0, 0, 0, info, true,
                                                   nullptr);
      EXPECT_EQ(book.Print(*tokens), c.Expected) << (pass == 0 ? "insert " : "delete ") << c.Name;
    }
  }
}

TEST(TokenManipulatorTest, RowsInsertedInSomeColumnsMoveOnlyWhatLiesWithinThem) {
  const TXlsCellRange ab = TXlsCellRange::Create(4, 0, 5, 1);
  const TShiftCase cases[] = {
      {"column C", [] { return Ref(9, 2); }, "=C10"},
      {"column B", [] { return Ref(9, 1); }, "=B12"},
      {"area over A:C", [] { return Area(4, 0, 9, 2); }, "=A5:C10"},
  };
  for (const TShiftCase& c : cases) {
    TBook book;
    TSheetInfo info(0, 0, 0, &book.Globals, &book.Globals, nullptr, nullptr, false);
    auto tokens = List({c.Make()});
    TTokenManipulator::ArrangeInsertAndCopyRange(*tokens, ab, 0, 7, 1, 0, 0, 0, info, true, nullptr);
    EXPECT_EQ(book.Print(*tokens), c.Expected) << c.Name;
  }
}

TEST(TokenManipulatorTest, CopyingHonoursAbsoluteAndSemiAbsoluteModes) {
  struct Case {
    bool AllowedAbsolute;
    bool Semi;
    std::string Expected;
  };
  const Case cases[] = {{true, false, "=A2+$B$1"}, {false, false, "=A2+$B$2"}, {true, true, "=A2+$B$2"}};
  for (const Case& c : cases) {
    TBook book;
    // The copied block A1:B1, copied one row down; the formula is in another sheet's cell.
    TSheetInfo info(0, 1, 0, &book.Globals, &book.Globals, nullptr, nullptr, c.Semi);
    auto tokens = List({Ref(0, 0), Ref(0, 1, true, true), &TAddToken::Instance()});
    TTokenManipulator::ArrangeInsertAndCopyRange(*tokens, TXlsCellRange::Create(0, 0, 0, 1), 0, 2, 0, 0, 1, 0, info,
                                                 c.AllowedAbsolute, nullptr);
    EXPECT_EQ(book.Print(*tokens), c.Expected) << c.AllowedAbsolute << c.Semi;
  }
  TBook book;
  TSheetInfo info(0, 1, 0, &book.Globals, &book.Globals, nullptr, nullptr, false);
  auto up = List({Ref(0, 0)});
  TTokenManipulator::ArrangeInsertAndCopyRange(*up, TXlsCellRange::Create(1, 0, 1, 0), 1, 2, 0, 0, -1, 0, info, true,
                                               nullptr);
  EXPECT_EQ(book.Print(*up), "=#REF!");
}

TEST(TokenManipulatorTest, MovingABlockCarriesWhatIsInsideAndCutsWhatItCovers) {
  const TShiftCase cases[] = {
      {"inside", [] { return Ref(0, 0); }, "=D4"},
      {"overwritten", [] { return Ref(4, 4); }, "=#REF!"},
      {"partly inside", [] { return Area(0, 0, 2, 2); }, "=A1:C3"},
      {"wholly inside", [] { return Area(0, 0, 1, 1); }, "=D4:E5"},
      {"elsewhere", [] { return Ref(9, 9); }, "=J10"},
  };
  for (const TShiftCase& c : cases) {
    TBook book;
    TSheetInfo info(0, 0, 0, &book.Globals, &book.Globals, nullptr, nullptr, false);
    auto tokens = List({c.Make()});
    TTokenManipulator::ArrangeMoveRange(*tokens, TXlsCellRange::Create(0, 0, 1, 1), 20, 20, 3, 3, info, nullptr);
    EXPECT_EQ(book.Print(*tokens), c.Expected) << c.Name;
  }
}

// A relative-offset reference from K10 to A5 (offsets -5, -10).
TEST(TokenManipulatorTest, RelativeOffsetReferencesIntoDeletedRowsBecomeRefErrors) {
  struct Case {
    int32_t Top, Bottom, Count;
    std::string Expected;
  };
  const Case cases[] = {
      {4, 4, -1, "=#REF!"},     // the referenced row goes
      {1, 2, -1, "=A3"},        // rows above both: the formula moves with the cell
      {6, 6, -1, "=A5"},        // between them: only the formula moves, the offset shrinks
      {6, 6, 1, "=A5"},         // inserted between them
      {0, 0, 1, "=A6"},         // inserted above both
  };
  for (const Case& c : cases) {
    TBook book;
    TSheetInfo info(0, 0, 0, &book.Globals, &book.Globals, nullptr, nullptr, false);
    auto tokens = List({RefN(-5, -10)});
    TTokenManipulator::ArrangeInsertAndCopyRange(*tokens, TXlsCellRange::Create(c.Top, 0, c.Bottom, MaxCol()), 9,
                                                 10, c.Count, 0, 0, 0, info, true, nullptr);
    const int32_t movedRow = 9 + (c.Top <= 9 ? c.Count * (c.Bottom - c.Top + 1) : 0);
    EXPECT_EQ(book.Print(*tokens, movedRow, 10), c.Expected) << c.Top << ".." << c.Bottom << " x" << c.Count;
  }
}

// A relative-offset area from K10 to A5:A7 (row offsets -5..-3, column
// offset -10), with rows or columns deleted: judged by the cells it points
// at, as a relative-offset reference and a plain area are.
TEST(TokenManipulatorTest, RelativeOffsetAreasAreCutByDeletedRowsAndColumns) {
  struct Case {
    const char* Name;
    TXlsCellRange Range;
    int32_t Rows, Cols;
    int32_t FormulaRow, FormulaCol;  // where K10 stands afterwards
    std::string Expected;
  };
  const int32_t last = MaxRow(), lastCol = MaxCol();
  const Case cases[] = {
      {"rows 5 to 7 go", TXlsCellRange::Create(4, 0, 6, lastCol), -1, 0, 6, 10, "=#REF!"},
      {"row 6 goes", TXlsCellRange::Create(5, 0, 5, lastCol), -1, 0, 8, 10, "=A5:A6"},
      {"rows 2 and 3 go", TXlsCellRange::Create(1, 0, 2, lastCol), -1, 0, 7, 10, "=A3:A5"},
      {"row 9 goes", TXlsCellRange::Create(8, 0, 8, lastCol), -1, 0, 8, 10, "=A5:A7"},
      {"rows 4 to 6 go", TXlsCellRange::Create(3, 0, 5, lastCol), -1, 0, 6, 10, "=A4:A4"},
      {"column A goes", TXlsCellRange::Create(0, 0, last, 0), 0, -1, 9, 9, "=#REF!"},
      {"column B goes", TXlsCellRange::Create(0, 1, last, 1), 0, -1, 9, 9, "=A5:A7"},
      {"row 12 goes", TXlsCellRange::Create(11, 0, 11, lastCol), -1, 0, 9, 10, "=A5:A7"},
  };
  for (const Case& c : cases) {
    TBook book;
    TSheetInfo info(0, 0, 0, &book.Globals, &book.Globals, nullptr, nullptr, false);
    auto tokens = List({new TAreaNToken(Ptg::AreaN, -5, -3, -10, -10, false, false, false, false)});
    TTokenManipulator::ArrangeInsertAndCopyRange(*tokens, c.Range, 9, 10, c.Rows, c.Cols, 0, 0, info, true, nullptr);
    EXPECT_EQ(book.Print(*tokens, c.FormulaRow, c.FormulaCol), c.Expected) << c.Name;
  }
}

// Relative offsets from K10 of Sheet1 to Sheet2!A5 and Sheet2!A5:B7 (a
// formula whose tokens came as offsets): edits of Sheet1 move the formula,
// never the cells of Sheet2 it points at.
TEST(TokenManipulatorTest, RelativeOffsetsToAnotherSheetStayWhileTheFormulaMoves) {
  struct Case {
    const char* Name;
    std::function<void(TParsedTokenList&, TSheetInfo&)> Edit;
    int32_t FormulaRow, FormulaCol;  // where K10 stands afterwards
  };
  const int32_t last = MaxRow(), lastCol = MaxCol();
  const auto insert = [](TXlsCellRange range, int32_t rows, int32_t cols) {
    return [=](TParsedTokenList& tokens, TSheetInfo& info) {
      TTokenManipulator::ArrangeInsertAndCopyRange(tokens, range, 9, 10, rows, cols, 0, 0, info, true, nullptr);
    };
  };
  const Case cases[] = {
      {"rows 2 to 4 go", insert(TXlsCellRange::Create(1, 0, 3, lastCol), -1, 0), 6, 10},
      {"two rows inserted above", insert(TXlsCellRange::Create(0, 0, 0, lastCol), 2, 0), 11, 10},
      {"a column inserted before B", insert(TXlsCellRange::Create(0, 1, last, 1), 0, 1), 9, 11},
      {"column A goes", insert(TXlsCellRange::Create(0, 0, last, 0), 0, -1), 9, 9},
      {"rows below the formula go", insert(TXlsCellRange::Create(11, 0, 12, lastCol), -1, 0), 9, 10},
      {"cells shifted down beside the formula", insert(TXlsCellRange::Create(0, 0, 0, 5), 1, 0), 9, 10},
      {"K10 moved to M20",
       [](TParsedTokenList& tokens, TSheetInfo& info) {
         TTokenManipulator::ArrangeMoveRange(tokens, TXlsCellRange::Create(9, 10, 9, 10), 9, 10, 19, 12, info, nullptr);
       },
       19, 12},
  };
  for (const Case& c : cases) {
    TBook book;
    TSheetInfo info(0, 0, 0, &book.Globals, &book.Globals, nullptr, nullptr, false);
    auto tokens = List({new TRef3dNToken(Ptg::Ref3d, book.Sheet2, -5, -10, false, false),
                        new TArea3dNToken(Ptg::Area3d, book.Sheet2, -5, -3, -10, -9, false, false, false, false),
                        &Sum1(), &TAddToken::Instance(), new TRef3dNToken(Ptg::Ref3d, book.Sheet2, 3, -10, true, false),
                        &TAddToken::Instance()});
    c.Edit(*tokens, info);
    EXPECT_EQ(book.Print(*tokens, c.FormulaRow, c.FormulaCol), "=Sheet2!A5+SUM(Sheet2!A5:B7)+Sheet2!A$4") << c.Name;
  }
}

// Whole columns are all the rows there are, whole rows all the columns:
// lines inserted at the first row or column leave them whole, as lines
// inserted further on do, while an area short of the sheet's edge moves.
TEST(TokenManipulatorTest, WholeColumnsAndRowsStayWholeWhenLinesGoInAtTheStart) {
  const int32_t last = MaxRow(), lastCol = MaxCol();
  const TShiftCase rowsAtTheTop[] = {
      {"D:D", [] { return Area(0, 3, MaxRow(), 3); }, "=D:D"},
      {"the whole sheet", [] { return Area(0, 0, MaxRow(), MaxCol()); }, "=1:1048576"},
      {"Sheet1!$C:$C",
       [] { return new TArea3dToken(Ptg::Area3d, 0, 0, MaxRow(), 2, 2, true, true, true, true); }, "=Sheet1!$C:$C"},
      {"D1:D10", [] { return Area(0, 3, 9, 3); }, "=D3:D12"},
      {"1:1", [] { return Area(0, 0, 0, MaxCol()); }, "=3:3"},
  };
  for (const TShiftCase& c : rowsAtTheTop) {
    TBook book;
    TSheetInfo info(0, 0, 0, &book.Globals, &book.Globals, nullptr, nullptr, false);
    auto tokens = List({c.Make()});
    TTokenManipulator::ArrangeInsertAndCopyRange(*tokens, TXlsCellRange::Create(0, 0, 1, lastCol), 30, 30, 1, 0, 0, 0,
                                                 info, true, nullptr);
    EXPECT_EQ(book.Print(*tokens), c.Expected) << "two rows at the top, " << c.Name;
  }
  const TShiftCase columnsAtTheLeft[] = {
      {"1:1", [] { return Area(0, 0, 0, MaxCol()); }, "=1:1"},
      {"the whole sheet", [] { return Area(0, 0, MaxRow(), MaxCol()); }, "=1:1048576"},
      {"A1:C1", [] { return Area(0, 0, 0, 2); }, "=B1:D1"},
      {"D:D", [] { return Area(0, 3, MaxRow(), 3); }, "=E:E"},
  };
  for (const TShiftCase& c : columnsAtTheLeft) {
    TBook book;
    TSheetInfo info(0, 0, 0, &book.Globals, &book.Globals, nullptr, nullptr, false);
    auto tokens = List({c.Make()});
    TTokenManipulator::ArrangeInsertAndCopyRange(*tokens, TXlsCellRange::Create(0, 0, last, 0), 30, 30, 0, 1, 0, 0,
                                                 info, true, nullptr);
    EXPECT_EQ(book.Print(*tokens), c.Expected) << "a column at the left, " << c.Name;
  }
}

TEST(TokenManipulatorTest, MemoryTokensDisappearAndBoundsCoverTheReferences) {
  TBook book;
  TSheetInfo info(0, 0, 0, &book.Globals, &book.Globals, nullptr, nullptr, false);
  auto tokens = List({new TMemAreaToken(Ptg::MemArea, {}, 2), Ref(2, 1), Area(5, 3, 8, 4), &TUnionToken::Instance(),
                      new TRef3dToken(Ptg::Ref3d, book.Sheet2, 0, 0, false, false), &TAddToken::Instance()});
  TFormulaBounds bounds;
  TTokenManipulator::ArrangeInsertAndCopyRange(*tokens, TXlsCellRange::Create(0, 10, MaxRow(), 10), 0, 0, 0, 1, 0, 0,
                                               info, true, &bounds);
  EXPECT_EQ(tokens->Count(), 5);
  EXPECT_EQ(book.Print(*tokens), "=B3,D6:E9+Sheet2!A1");
  EXPECT_EQ(bounds.Row1, 0);
  EXPECT_EQ(bounds.Row2, 8);
  EXPECT_EQ(bounds.Col1, 0);
  EXPECT_EQ(bounds.Col2, 4);
  EXPECT_EQ(bounds.Sheet1, 1);
  EXPECT_EQ(bounds.Sheet2, 1);
}

TEST(TokenManipulatorTest, ArrayAnchorsMoveAndRefuseToLoseTheirCells) {
  TBook book;
  TSheetInfo info(0, 0, 0, &book.Globals, &book.Globals, nullptr, nullptr, false);
  auto moved = List({new TExp_Token(6, 2)});
  TFormulaBounds bounds;
  TTokenManipulator::ArrangeInsertAndCopyRange(*moved, TXlsCellRange::Create(4, 0, 5, MaxCol()), 7, 2, 1, 0, 0, 0,
                                               info, true, &bounds);
  EXPECT_EQ(static_cast<TExp_Token*>(moved->GetToken(0))->Row, 8);
  EXPECT_EQ(bounds.Sheet1, -2);  // never skipped
  // The anchor at row 5 is deleted while the formula's own cell, row 8, stays.
  auto cut = List({new TExp_Token(4, 2)});
  EXPECT_THROW(TTokenManipulator::ArrangeInsertAndCopyRange(*cut, TXlsCellRange::Create(4, 0, 5, MaxCol()), 7, 2,
                                                            -1, 0, 0, 0, info, true, nullptr),
               EDedoDivException);
}

TEST(TokenManipulatorTest, ASheetCopyPointsReferencesToTheCopiedSheetAlone) {
  TBook book;
  book.Globals.InsertSheets(2, 0, u"Sheet", 1);
  // Sheet1 (0) copied to the new sheet 2.
  TSheetInfo info(2, 0, 2, &book.Globals, &book.Globals, nullptr, nullptr, false);
  auto tokens = List({new TRef3dToken(Ptg::Ref3d, book.Sheet1, 0, 0, false, false),
                      new TRef3dToken(Ptg::Ref3d, book.Sheet2, 0, 0, false, false), &TAddToken::Instance()});
  TTokenManipulator::ArrangeInsertSheets(*tokens, info);
  EXPECT_EQ(book.Globals.References->GetJustOneSheet(tokens->GetToken(0)->ExternSheet()), 2);
  EXPECT_EQ(tokens->GetToken(1)->ExternSheet(), book.Sheet2);
}

class TNames : public IDeletedRangesNames {
 public:
  TParsedTokenList* NameFormula(int32_t index) override {
    auto it = Formulas.find(index);
    return it == Formulas.end() ? nullptr : it->second.get();
  }
  int32_t GlobalNamePos(const UString&) override { return -1; }
  bool TableExists(const UString& name) override { return name == u"Live"; }
  bool IsLocalExternSheet(int32_t) override { return true; }
  std::map<int32_t, std::unique_ptr<TParsedTokenList>> Formulas;
};

TEST(TokenManipulatorTest, NameDeletionMarksUsedNamesAndRenumbersTheRest) {
  TNames names;
  // Name 0 uses name 2, which uses name 3; name 1 is unused and goes.
  names.Formulas[0] = List({new TNameToken(Ptg::Name, 3)});
  names.Formulas[2] = List({new TNameToken(Ptg::Name, 4)});
  TDeletedRanges deleted(5);
  auto formula = List({new TNameToken(Ptg::Name, 1), new TStructRefToken(-1, u"Gone", TStructRefArgs{}),
                       new TStructRefToken(-1, u"Live", TStructRefArgs{}), &TAddToken::Instance(),
                       &TAddToken::Instance()});
  TTokenManipulator::UpdateDeletedRanges(*formula, deleted, names);
  EXPECT_TRUE(deleted.Referenced(0));
  EXPECT_FALSE(deleted.Referenced(1));
  EXPECT_TRUE(deleted.Referenced(2));
  EXPECT_TRUE(deleted.Referenced(3));
  EXPECT_EQ(formula->GetToken(1)->GetBaseId(), Ptg::RefErr);
  EXPECT_EQ(formula->GetToken(2)->GetBaseId(), Ptg::StructRef);

  deleted.AddNameForDelete(1);
  deleted.Update = true;
  auto user = List({new TNameToken(Ptg::Name, 4)});
  TTokenManipulator::UpdateDeletedRanges(*user, deleted, names);
  EXPECT_EQ(static_cast<TNameToken*>(user->GetToken(0))->NameIndex, 3);
  auto stale = List({new TNameToken(Ptg::Name, 2)});
  EXPECT_THROW(TTokenManipulator::UpdateDeletedRanges(*stale, deleted, names), EDedoDivException);
}

TEST(RangeManipulatorTest, RangesFollowInsertionsDeletionsAndMoves) {
  TXlsCellRange r = TXlsCellRange::Create(5, 1, 9, 2);
  TRangeManipulator::ArrangeInsertRange(r, TXlsCellRange::Create(3, 0, 3, MaxCol()), 2, 0, 0);
  EXPECT_EQ(r.Top, 7);
  EXPECT_EQ(r.Bottom, 11);
  TRangeManipulator::ArrangeInsertRange(r, TXlsCellRange::Create(6, 0, 8, MaxCol()), -1, 0, 0);
  EXPECT_EQ(r.Top, 6);  // the start was deleted: it stops at the first deleted row
  EXPECT_EQ(r.Bottom, 8);
  TXlsCellRange whole = TXlsCellRange::Create(2, 0, MaxRow(), 0);
  TRangeManipulator::ArrangeInsertRange(whole, TXlsCellRange::Create(0, 0, 0, MaxCol()), -1, 0, 0);
  EXPECT_EQ(whole.Top, 1);
  EXPECT_EQ(whole.Bottom, MaxRow());
  TXlsCellRange low = TXlsCellRange::Create(MaxRow(), 0, MaxRow(), 0);
  EXPECT_THROW(TRangeManipulator::ArrangeInsertRange(low, TXlsCellRange::Create(0, 0, 0, MaxCol()), 1, 0, 0),
               EDedoDivException);
  TXlsCellRange inside = TXlsCellRange::Create(1, 1, 2, 2);
  TRangeManipulator::ArrangeMoveRange(inside, TXlsCellRange::Create(0, 0, 3, 3), 10, 20);
  EXPECT_EQ(inside.Top, 11);
  EXPECT_EQ(inside.Left, 21);
  TXlsCellRange partly = TXlsCellRange::Create(1, 1, 5, 5);
  TRangeManipulator::ArrangeMoveRange(partly, TXlsCellRange::Create(0, 0, 3, 3), 10, 20);
  EXPECT_EQ(partly.Top, 1);
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(TokenManipulatorTest, AFormulaCellShiftsItsTokensAndThenItself) {
  TBook book;
  TSheetInfo info(0, 0, 0, &book.Globals, &book.Globals, nullptr, nullptr, false);
  TFormulaRecord record(0, 5, TXlsCellRange::Null(), List({Ref(0, 3), Ref(0, 4), &TAddToken::Instance()}), nullptr,
                        TSingleFormulaValue(), 0, false, 0, false);
  const TXlsCellRange columnD = TXlsCellRange::Create(0, 3, MaxRow(), 3);
  record.ArrangeInsertRange(0, columnD, 0, 1, info);
  EXPECT_EQ(record.Col(), 6);
  EXPECT_EQ(book.Print(*record.GetData(), 0, 6), "=E1+F1");
  // The bounds now say the formula reaches columns E:F of row 1: a row
  // inserted below it is skipped, one above it is not.
  record.ArrangeInsertRange(0, TXlsCellRange::Create(5, 0, 5, MaxCol()), 1, 0, info);
  EXPECT_EQ(book.Print(*record.GetData(), 0, 6), "=E1+F1");
  record.ArrangeInsertRange(0, TXlsCellRange::Create(0, 0, 0, MaxCol()), 1, 0, info);
  EXPECT_EQ(record.Row(), 1);
  EXPECT_EQ(book.Print(*record.GetData(), 1, 6), "=E2+F2");
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

class TNameListBook : public INameListWorkbook {
 public:
  testing_support::TFakeWorkbook Book{{u"Sheet1", u"Sheet2", u"Sheet3"}};
  TDrawingWorkbook* Xls() override { return &Book; }
  bool HasTable(const UString&) const override { return false; }
  void DeleteCountry() override {}
  std::unique_ptr<TDeletedRanges> FindUnreferencedRanges(int32_t, int32_t) override {
    return std::make_unique<TDeletedRanges>(0);
  }
  void UpdateDeletedRanges(int32_t, int32_t, TDeletedRanges&) override {}
};

TEST(TokenManipulatorTest, ASheetCopyPointsNamesToTheCopysOwnNames) {
  TNameListBook nameBook;
  TBook book;
  book.Globals.InsertSheets(2, 0, u"Sheet", 1);
  auto list = std::make_unique<TNameRecordList>(&nameBook);
  TNameRecordList& names = *list;
  auto range = [](const UString& name, int32_t scope) {
    return TXlsNamedRange::Create(name, scope, 0, 0, 0, 0, 0, 0, UString());
  };
  names.AddName(range(u"Rate", 0));    // 1: local to the copied sheet
  names.AddName(range(u"Total", -1));  // 2: global, no local copy
  names.AddName(range(u"Other", 1));   // 3: local to another sheet
  names.AddName(range(u"RATE", 2));    // 4: the copy's own, added by the copy
  names.AddName(range(u"Other", 2));   // 5: not taken, "Other" belongs to Sheet2
  book.Globals.Names = std::move(list);
  TSheetInfo info(2, 0, 2, &book.Globals, &book.Globals, nullptr, nullptr, false);
  auto tokens = List({new TNameToken(Ptg::Name, 1), new TNameToken(Ptg::Name, 2), new TNameToken(Ptg::Name, 3)});
  TTokenManipulator::ArrangeInsertSheets(*tokens, info);
  EXPECT_EQ(static_cast<TNameToken*>(tokens->GetToken(0))->NameIndex, 4);
  EXPECT_EQ(static_cast<TNameToken*>(tokens->GetToken(1))->NameIndex, 2);
  EXPECT_EQ(static_cast<TNameToken*>(tokens->GetToken(2))->NameIndex, 3);
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// A sheet of a TBook holding the tables of the cases below.
std::unique_ptr<TXlsxTable> Table(const UString& name, const UString& original, int32_t top, int32_t left) {
  auto t = std::make_unique<TXlsxTable>();
  t->Name = t->DisplayName = name;
  t->OriginalName = original;
  t->SetRef(TXlsCellRange::Create(top, left, top + 3, left + 2));
  return t;
}

std::string TableOf(TParsedTokenList& list) {
  const UString& t = static_cast<TStructRefToken*>(list.GetToken(0))->Table();
  return std::string(t.begin(), t.end());
}

// Scores lies at A11:C14; copies of it were made at A8 (above), A21
// (below) and on the other sheet at E5.
TEST(TokenManipulatorTest, TableReferencesFollowTheCopyOfTheirTable) {
  TBook book;
  TWorkSheet sheet(&book.Globals);
  TWorkSheet other(&book.Globals);
  sheet.XlsxTables = std::make_unique<TXlsxTableList>();
  sheet.XlsxTables->AddTable(Table(u"Scores", u"", 10, 0));
  sheet.XlsxTables->AddTable(Table(u"Scores2", u"Scores", 20, 0));
  sheet.XlsxTables->AddTable(Table(u"Scores3", u"Scores", 7, 0));
  other.XlsxTables = std::make_unique<TXlsxTableList>();
  other.XlsxTables->AddTable(Table(u"Scores4", u"Scores", 4, 4));
  const TXlsCellRange copied = TXlsCellRange::Create(10, 0, 13, 2);
  struct Case {
    const char* Name;
    TSheet* Dest;
    int32_t RowOffset;
    int32_t ColOffset;
    int32_t ExternSheet;
    std::string Expected;
  };
  const Case cases[] = {
      {"copied ten rows down", &sheet, 10, 0, -1, "Scores2"},
      {"copied three rows up", &sheet, -3, 0, -1, "Scores3"},
      {"copied where no copy of the table is", &sheet, 0, 5, -1, "Scores"},
      {"inserted, not copied", &sheet, 0, 0, -1, "Scores"},
      {"copied to the other sheet", &other, 0, 0, -1, "Scores4"},
      {"a table of another book", &other, 0, 0, 0, "Scores"},
  };
  for (const Case& c : cases) {
    const int32_t destIndex = c.Dest == &sheet ? 0 : 1;
    TSheetInfo info(destIndex, 0, destIndex, &book.Globals, &book.Globals, &sheet, c.Dest, false);
    auto tokens = List({new TStructRefToken(c.ExternSheet, u"Scores", TStructRefArgs{})});
    TTokenManipulator::ArrangeInsertAndCopyRange(*tokens, copied, 12, 4, 0, 0, c.RowOffset, c.ColOffset, info, true,
                                                 nullptr);
    EXPECT_EQ(TableOf(*tokens), c.Expected) << c.Name;
  }
  // A sheet copy: the copy's formulas name the copy's own table.
  TSheetInfo copyInfo(1, 0, 1, &book.Globals, &book.Globals, &sheet, &other, false);
  auto tokens = List({new TStructRefToken(-1, u"Scores", TStructRefArgs{})});
  TTokenManipulator::ArrangeInsertSheets(*tokens, copyInfo);
  EXPECT_EQ(TableOf(*tokens), "Scores4");
  // Moving cells never renames.
  TSheetInfo moveInfo(0, 0, 0, &book.Globals, &book.Globals, &sheet, &sheet, false);
  TTokenManipulator::ArrangeMoveRange(*tokens, copied, 12, 4, 20, 0, moveInfo, nullptr);
  EXPECT_EQ(TableOf(*tokens), "Scores4");
}

// A call of a function that older files know by a prefixed name leaves
// that name in the workbook the formula is arranged for.
TEST(TokenManipulatorTest, FutureFunctionsRegisterTheirNameInTheDestination) {
  TNameListBook nameBook;
  TBook book;
  book.Globals.Names = std::make_unique<TNameRecordList>(&nameBook);
  auto& names = static_cast<TNameRecordList&>(*book.Globals.Names);
  static TFunc iferror(u"IFERROR", 2);
  TSheetInfo info(0, 0, 0, &book.Globals, &book.Globals, nullptr, nullptr, false);
  auto tokens = List({Ref(0, 0), Ref(0, 1), &iferror, Ref(0, 2), &Sum1(), &TAddToken::Instance()});
  TTokenManipulator::ArrangeInsertAndCopyRange(*tokens, TXlsCellRange::Create(5, 0, 5, MaxCol()), 0, 4, 1, 0, 0, 0,
                                               info, true, nullptr);
  ASSERT_EQ(names.Count(), 1);
  EXPECT_TRUE(names.Item(0).Name == u"_xlfn.IFERROR");
  EXPECT_EQ(names.Item(0).RangeSheet, -1);
  // A second walk finds it.
  TTokenManipulator::ArrangeMoveRange(*tokens, TXlsCellRange::Create(9, 9, 9, 9), 0, 4, 20, 20, info, nullptr);
  EXPECT_EQ(names.Count(), 1);

  // A name whose own formula calls one: the names follow the insertion
  // while the walk adds to them.
  TBook other;
  other.Globals.Names = std::make_unique<TNameRecordList>(&nameBook);
  auto& otherNames = static_cast<TNameRecordList&>(*other.Globals.Names);
  static TFunc ifna(u"IFNA", 2);
  otherNames.Add(std::make_unique<TNameRecord>(0x18, List({Ref(9, 0), Ref(9, 1), &ifna}), 0, u"Safe", UString(), -1,
                                               UString(), UString(), UString(), UString(), UString()));
  for (const char16_t* plain : {u"P1", u"P2", u"P3"})  // the list is full: the next name moves it
    otherNames.Add(std::make_unique<TNameRecord>(0x18, List({Ref(9, 2)}), 0, plain, UString(), -1, UString(),
                                                 UString(), UString(), UString(), UString()));
  TSheetInfo otherInfo(0, 0, 0, &other.Globals, &other.Globals, nullptr, nullptr, false);
  otherNames.ArrangeInsertRange(TXlsCellRange::Create(5, 0, 5, MaxCol()), 1, 0, otherInfo);
  ASSERT_EQ(otherNames.Count(), 5);
  EXPECT_TRUE(otherNames.Item(4).Name == u"_xlfn.IFNA");
  EXPECT_EQ(other.Print(*otherNames.Item(3).FormulaData()), "=C11");
  EXPECT_EQ(other.Print(*otherNames.Item(0).FormulaData()), "=_xlfn.IFNA(A11,B11)");
}

// Two workbooks with name lists; the formula is copied from Sheet1 of the
// source to Sheet2 of the destination.
class TwoBooks {
 public:
  TwoBooks() {
    Source.Globals.Names = std::make_unique<TNameRecordList>(&SourceNames);
    Dest.Globals.Names = std::make_unique<TNameRecordList>(&DestNames);
  }
  TNameRecordList& SourceList() { return static_cast<TNameRecordList&>(*Source.Globals.Names); }
  TNameRecordList& DestList() { return static_cast<TNameRecordList&>(*Dest.Globals.Names); }
  static std::unique_ptr<TNameRecord> Name(const UString& text, int32_t sheet, std::unique_ptr<TParsedTokenList> f,
                                           int32_t options = 0) {
    return std::make_unique<TNameRecord>(0x18, std::move(f), options, text, UString(), sheet, UString(), UString(),
                                         UString(), UString(), UString());
  }
  // Copies one name token and gives its new 1-based index.
  int32_t Copy(int32_t nameIndex) {
    TSheetInfo info(1, 0, 1, &Source.Globals, &Dest.Globals, nullptr, nullptr, false);
    auto tokens = List({new TNameToken(Ptg::Name, nameIndex)});
    TTokenManipulator::ArrangeInsertAndCopyRange(*tokens, TXlsCellRange::Create(0, 0, 0, 0), 0, 0, 0, 0, 2, 0, info,
                                                 true, nullptr);
    return static_cast<TNameToken*>(tokens->GetToken(0))->NameIndex;
  }

  TNameListBook SourceNames;
  TNameListBook DestNames;
  TBook Source;
  TBook Dest;
};

TEST(TokenManipulatorTest, NamesCopiedIntoAnotherWorkbookAreFoundOrCopiedThere) {
  TwoBooks b;
  TNameRecordList& src = b.SourceList();
  TNameRecordList& dst = b.DestList();
  src.Add(TwoBooks::Name(u"Rate", -1, List({new TIntDataToken(TFormulaValue(int32_t(5)))})));    // 1
  src.Add(TwoBooks::Name(u"Total", -1, List({new TIntDataToken(TFormulaValue(int32_t(7)))})));   // 2
  src.Add(TwoBooks::Name(u"Loop", 0, List({new TNameToken(Ptg::Name, 3)})));                     // 3: uses itself
  src.Add(TwoBooks::Name(u"Chain", -1, List({new TNameToken(Ptg::Name, 2), Ref(0, 0), &TAddToken::Instance()})));  // 4
  src.Add(TNameRecord::CreateAddin(u"MyAddin", false));                                          // 5
  src.Add(TwoBooks::Name(u"Empty", -1, nullptr));                                                // 6
  dst.Add(TwoBooks::Name(u"Other", -1, nullptr));                                                // 1
  dst.Add(TwoBooks::Name(u"RATE", 1, List({new TIntDataToken(TFormulaValue(int32_t(9)))})));     // 2: local to Sheet2

  // A name of that text local to the destination sheet is taken as it is.
  EXPECT_EQ(b.Copy(1), 2);
  EXPECT_EQ(dst.Count(), 2);

  // Otherwise the name is copied, local to the destination sheet, once.
  EXPECT_EQ(b.Copy(2), 3);
  EXPECT_TRUE(dst.Item(2).Name == u"Total");
  EXPECT_EQ(dst.Item(2).RangeSheet, 1);
  EXPECT_EQ(static_cast<TIntDataToken*>(dst.Item(2).FormulaData()->GetToken(0))->GetData(), 7);
  EXPECT_EQ(b.Copy(2), 3);
  EXPECT_EQ(dst.Count(), 3);

  // A name using itself ends pointing at its own copy.
  EXPECT_EQ(b.Copy(3), 4);
  EXPECT_EQ(static_cast<TNameToken*>(dst.Item(3).FormulaData()->GetToken(0))->NameIndex, 4);

  // The names a copied name uses come along (Total is already there); its
  // references move by the copy offset.
  EXPECT_EQ(b.Copy(4), 5);
  TParsedTokenList& chain = *dst.Item(4).FormulaData();
  EXPECT_EQ(static_cast<TNameToken*>(chain.GetToken(0))->NameIndex, 3);
  EXPECT_EQ(b.Dest.Print(chain), "=Total+A3");

  // Add-in names and names without a formula stay global.
  EXPECT_EQ(b.Copy(5), 6);
  EXPECT_EQ(dst.Item(5).RangeSheet, -1);
  EXPECT_TRUE(dst.Item(5).IsAddin());
  EXPECT_EQ(b.Copy(6), 7);
  EXPECT_EQ(dst.Item(6).RangeSheet, -1);
  EXPECT_EQ(src.Count(), 6);
}

TEST(TokenManipulatorTest, ExternalNamesCopiedIntoAnotherWorkbookAreRegisteredThere) {
  TwoBooks b;
  TReferences& sourceRefs = *b.Source.Globals.References;
  const int32_t externSheet = sourceRefs.AddSheetFromExternalFile(u"rates.xlsx", u"Data", u"Data");
  sourceRefs.EnsureExternName(externSheet, u"First");
  const int32_t second = sourceRefs.EnsureExternName(externSheet, u"Second") + 1;
  TSheetInfo info(1, 0, 1, &b.Source.Globals, &b.Dest.Globals, nullptr, nullptr, false);
  auto tokens = List({new TNameXToken(Ptg::NameX, externSheet, second)});
  TTokenManipulator::ArrangeInsertAndCopyRange(*tokens, TXlsCellRange::Create(0, 0, 0, 0), 0, 0, 0, 0, 0, 0, info,
                                               true, nullptr);
  auto* token = static_cast<TNameXToken*>(tokens->GetToken(0));
  UString bookName;
  int32_t sheetInOtherFile = 0;
  const UString name =
      b.Dest.Globals.References->GetExternName(token->ExternSheet(), token->NameIndex, bookName, sheetInOtherFile);
  EXPECT_TRUE(name == u"SECOND") << std::string(name.begin(), name.end());
  EXPECT_NE(bookName.find(u"rates.xlsx"), UString::npos);
  EXPECT_FALSE(b.Dest.Globals.References->IsLocalSheet(token->ExternSheet()));
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TMemoryDataStream;
using testing_support::TTestBiff8Converter;

// =B3+3 as a cell stores it (B3 relative), with a byte of something else
// on either side.
const std::vector<uint8_t> kFormulaInBody = {0xAA, 0x44, 2, 0, 0x01, 0xC0, 0x1E, 3, 0, 0x03, 0xBB};

TEST(TokenManipulatorBiff8Test, FormulaBytesGoThroughTheRegisteredConverter) {
  TTestBiff8Converter converter;
  TBook book;
  bool hasSubtotal = true;
  bool hasAggregate = true;
  auto tokens = TTokenManipulator::CreateFromBiff8(nullptr, 4, 2, kFormulaInBody, 1, 9, false, nullptr, hasSubtotal,
                                                   hasAggregate);
  EXPECT_EQ(book.Print(*tokens), "=B3+3");
  EXPECT_FALSE(hasSubtotal);
  EXPECT_FALSE(hasAggregate);
  EXPECT_EQ(TTokenManipulator::CreateObjFmlaFromBiff8(nullptr, -1, -1, kFormulaInBody, 1, 0, false, nullptr)->Count(),
            0);

  const std::vector<uint8_t> formula(kFormulaInBody.begin() + 1, kFormulaInBody.end() - 1);
  EXPECT_EQ(TTokenManipulator::TotalSizeWithArray(*tokens, TFormulaType::Normal), 9);
  TMemoryDataStream withLength;
  TTokenManipulator::SaveToStream(nullptr, withLength, TFormulaType::Normal, *tokens, true);
  std::vector<uint8_t> expected = {9, 0};
  expected.insert(expected.end(), formula.begin(), formula.end());
  EXPECT_EQ(withLength.Bytes, expected);
  TMemoryDataStream bare;
  TTokenManipulator::SaveToStream(nullptr, bare, TFormulaType::Normal, *tokens, false);
  EXPECT_EQ(bare.Bytes, formula);

  // Text longer than the binary format holds is refused, naming the formula.
  tokens->TextLength = 1025;
  try {
    TTokenManipulator::SaveToStream(nullptr, bare, TFormulaType::Normal, *tokens, true);
    ADD_FAILURE() << "a formula of 1025 characters was written";
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrFormulaTooLong);
    EXPECT_NE(e.Message().find(u"B3+3"), UString::npos);
  }
  EXPECT_EQ(bare.Bytes, formula) << "nothing written";
  tokens->TextLength = 1024;
  EXPECT_EQ(TTokenManipulator::TotalSizeWithArray(*tokens, TFormulaType::Normal), 9);

  // A stand-in registered inside another puts the outer one back.
  {
    TTestBiff8Converter inner;
    EXPECT_EQ(&Biff8FormulaConverter(), &inner);
  }
  EXPECT_EQ(&Biff8FormulaConverter(), &converter);
}

// An array formula loaded with chain bytes keeps them until it is
// evaluated in the pass the sheet being saved is in.
// Numbers joined by &, as ptgNum and ptgConcat tokens: 9 bytes a number, 1 a join.
std::vector<uint8_t> JoinedNumbers(int32_t count) {
  std::vector<uint8_t> bytes;
  for (int32_t i = 0; i < count; ++i) {
    bytes.push_back(0x1F);
    const double one = 1;
    const auto* p = reinterpret_cast<const uint8_t*>(&one);
    bytes.insert(bytes.end(), p, p + sizeof(one));
    if (i > 0) bytes.push_back(0x08);
  }
  return bytes;
}

// Tokens no record can hold beside a formula's cell, result and flags (8,202
// bytes) are refused by the binary save, whatever is known of the text they
// came from, and a copy of a token list keeps the length of that text: a
// formula of 8,000 characters read from a package and copied by a row
// insert lost it, and its .xls copy held a record our reader refused.
TEST(TokenManipulatorBiff8Test, TokensNoRecordHoldsAreRefusedAndCopiesKeepTheirTextLength) {
  for (const int32_t count : {820, 821}) {  // 8,199 and 8,209 bytes
    SCOPED_TRACE(count);
    const std::vector<uint8_t> bytes = JoinedNumbers(count);
    bool hasSubtotal = false;
    bool hasAggregate = false;
    auto tokens = TTokenManipulator::CreateFromBiff8(nullptr, 0, 0, bytes, 0, int32_t(bytes.size()), false, nullptr,
                                                     hasSubtotal, hasAggregate);
    ASSERT_EQ(tokens->Count(), 2 * count - 1);
    EXPECT_EQ(tokens->TextLength, 0);
    TMemoryDataStream out;
    if (count == 820) {
      TTokenManipulator::SaveToStream(nullptr, out, TFormulaType::Normal, *tokens, true);
      EXPECT_EQ(out.Bytes.size(), bytes.size() + 2);
      continue;
    }
    try {
      TTokenManipulator::SaveToStream(nullptr, out, TFormulaType::Normal, *tokens, true);
      ADD_FAILURE() << "tokens of " << bytes.size() << " bytes were written";
    } catch (const EDedoDivCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), TZozErr::ErrFormulaTooLong);
    }
    EXPECT_TRUE(out.Bytes.empty());
  }
  bool hasSubtotal = false;
  bool hasAggregate = false;
  auto tokens = TTokenManipulator::CreateFromBiff8(nullptr, 4, 2, kFormulaInBody, 1, 9, false, nullptr, hasSubtotal,
                                                   hasAggregate);
  tokens->TextLength = 1025;
  EXPECT_EQ(tokens->Clone(false, nullptr)->TextLength, 1025);
}

TEST(TokenManipulatorBiff8Test, SavedArraysKeepTheirChainUntilRecalculatedInTheSheetsPass) {
  TTestBiff8Converter converter;
  TBook book;
  TWorkSheet sheet(&book.Globals);
  const std::vector<uint8_t> anchorBody = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0,
                                           9, 9, 9, 9, 5, 0, 0x01, 1, 0, 1, 0};
  auto anchor = TFormulaRecord::CreateFromBiff8(nullptr, anchorBody, nullptr);
  const std::vector<uint8_t> arrayBody = {1, 0, 2, 0, 1, 2, 1, 0, 1, 2, 3, 4, 3, 0, 0x1E, 7, 0};
  anchor->SetArrayRecord(TArrayRecord::CreateFromBiff8(nullptr, TArrayRecord::RecordId, arrayBody, nullptr));
  TFormulaCache& cache = sheet.Cells->FormulaCache();
  cache.CleanFlags();
  cache.CleanFlags();  // the sheet is in pass 3
  auto chainSaved = [&]() {
    TSaveData saveData;
    saveData.SavingSheet = &sheet;
    TMemoryDataStream s;
    anchor->SaveToStream(s, saveData, 1);
    // The ARRAY record follows the 21 bytes of the formula's own part.
    return std::vector<uint8_t>(s.Bytes.begin() + 21 + 4 + 8, s.Bytes.begin() + 21 + 4 + 12);
  };
  const std::vector<uint8_t> loaded = {1, 2, 3, 4};
  const std::vector<uint8_t> zeros(4, 0);
  struct Case {
    uint16_t Recalculated;
    const std::vector<uint8_t>& Chain;
  } cases[] = {{0, loaded}, {2, loaded}, {3, zeros}};
  for (const Case& c : cases) {
    anchor->ArrayRecord()->Recalculated = c.Recalculated;
    EXPECT_EQ(chainSaved(), c.Chain) << "evaluated in pass " << c.Recalculated;
  }
}

} }  // namespace
}  // namespace dedodiv
