// Shifting references in hand-built token lists, printed with the formula
// printer: one column inserted before D and column D deleted, checked against
// what LibreOffice makes of the same workbook (fixture), and the row, copy,
// move, memory-token, anchor, sheet-copy and name-deletion rules.

#include "spreadsheet/formula/token_manipulator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/formula_records.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/name_tokens.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/struct_ref_token.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/sheet_info.h"
#include "spreadsheet/formula/name_records.h"
#include "spreadsheet/values/named_range.h"
#include "tests/spreadsheet/formula/fake_workbook.h"
#include "tests/spreadsheet/formula/function_data_lookup.h"

namespace dedodiv {
namespace {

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
  UString GetName(int32_t, int32_t nameIndex, bool) const override { return nameIndex == 0 ? u"MyRange" : u"MyCol"; }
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

}  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace {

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

}  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace {

class TNameListBook : public INameListWorkbook {
 public:
  testing_support::TFakeWorkbook Book{{u"Sheet1", u"Sheet2", u"Sheet3"}};
  TCoreExcelFile* Xls() override { return &Book; }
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

}  // namespace
}  // namespace dedodiv
