#pragma once
// The printer's side of the fake workbook: sheets through its extern-sheet
// table, the names a test lists, and a sheet without arrays or tables.

#include <vector>

#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/values/cell_address.h"
#include "tests/spreadsheet/formula/fake_workbook.h"

namespace dedodiv::testing_support {

// The printer's view of the fake workbook: sheets through its extern-sheet
// table and the names this test defined.
class TFakePrintGlobals : public IFormulaPrintGlobals {
 public:
  explicit TFakePrintGlobals(testing_support::TFakeWorkbook& book) : Book(book) {}
  testing_support::TFakeWorkbook& Book;
  std::vector<UString> Names;

  int32_t ExternRefsCount() const override { return 100; }
  void GetSheetsFromExternSheet(int32_t externSheet, int32_t& first, int32_t& last) const override {
    bool external = false;
    UString book, s1, s2;
    Book.GetSheetsFromExternSheet(externSheet, external, book, s1, s2);
    first = Book.GetSheetIndex(s1, false) - 1;
    last = Book.GetSheetIndex(s2, false) - 1;
  }
  UString GetSheetName(int32_t externSheet, bool, bool, bool) const override {
    bool external = false;
    UString book, s1, s2;
    Book.GetSheetsFromExternSheet(externSheet, external, book, s1, s2);
    const UString span = s1 == s2 ? s1 : s1 + u":" + s2;
    return TCellAddress::QuoteSheet(span) + u"!";
  }
  UString GetName(int32_t, int32_t nameIndex, bool) const override {
    return nameIndex >= 0 && static_cast<size_t>(nameIndex) < Names.size() ? Names[size_t(nameIndex)] : u"?";
  }
  UString GetNameXPrefix(int32_t, int32_t, bool) const override { return UString(); }
  UString GetBookPrefix(int32_t, bool) const override { return UString(); }
  UString StructRefText(const TStructRefToken&, bool) const override { return UString(); }
  bool GetUserDefinedFunctionName(const UString&, UString&) const override { return false; }
};

// A sheet without arrays or tables; R1C1 text is printed only for a sheet.
class TPlainCells : public IFormulaPrintCells {
 public:
  explicit TPlainCells(IFormulaPrintGlobals* globals) : Globals(globals) {}
  IFormulaPrintGlobals* Globals;
  IFormulaPrintGlobals* PrintGlobals() const override { return Globals; }
  TParsedTokenList* ArrayFormula(int32_t, int32_t) const override { return nullptr; }
  bool TableFormula(int32_t, int32_t, TTableFormulaInputs&) const override { return false; }
};

}  // namespace dedodiv::testing_support
