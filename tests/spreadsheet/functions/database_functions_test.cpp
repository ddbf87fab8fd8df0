// The database functions over a small table: fields by name and number,
// criteria rows combined with AND and OR, formula conditions under a header
// that names no field, constants there, and each function's fold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/spreadsheet/functions/function_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TFunctionBook;
using E = TZozFormulaErrorValue;

struct TCase {
  const char16_t* Formula;
  const char* Expected;
};

class DatabaseFunctions : public ::testing::Test {
 protected:
  DatabaseFunctions() {
    auto& x = Book.Xls;
    // A1:C7: Name, Group, Amount; ann a 50, bob b 150, cid a 200, dan b "x", eve a #N/A? no: eve a 120, fay c 80.
    const char16_t* names[] = {u"Name", u"ann", u"bob", u"cid", u"dan", u"eve", u"fay"};
    const char16_t* groups[] = {u"Group", u"a", u"b", u"a", u"b", u"a", u"c"};
    for (int32_t r = 1; r <= 7; ++r) {
      x.SetCell(1, r, 1, UString(names[r - 1]));
      x.SetCell(1, r, 2, UString(groups[r - 1]));
    }
    x.SetCell(1, 1, 3, UString(u"Amount"));
    x.SetCell(1, 2, 3, 50.0);
    x.SetCell(1, 3, 3, 150.0);
    x.SetCell(1, 4, 3, 200.0);
    x.SetCell(1, 5, 3, UString(u"x"));
    x.SetCell(1, 6, 3, 120.0);
    x.SetCell(1, 7, 3, 80.0);
    // E1:E2 group a; F1:F2 amount > 100 (header in another case).
    x.SetCell(1, 1, 5, UString(u"group"));
    x.SetCell(1, 2, 5, UString(u"a"));
    x.SetCell(1, 1, 6, UString(u"AMOUNT"));
    x.SetCell(1, 2, 6, UString(u">100"));
    // E4:E6 Group with rows a and c (OR); G1:G2 an empty condition row.
    x.SetCell(1, 4, 5, UString(u"Group"));
    x.SetCell(1, 5, 5, UString(u"a"));
    x.SetCell(1, 6, 5, UString(u"c"));
    x.SetCell(1, 1, 7, UString(u"Group"));
    // H1:H2 a formula condition under a header that names no field.
    x.SetCell(1, 1, 8, UString(u"big"));
    Book.Row = 2;
    Book.Col = 8;
    Book.SetFormula(1, 2, 8, u"=C2>100");
    Book.Xls.FormulaTexts[{1, 2, 8}] = u"=C2>100";
    // I1:I2 the constant FALSE under such a header; J1:J2 the constant TRUE.
    x.SetCell(1, 1, 9, UString(u"no"));
    x.SetCell(1, 2, 9, false);
    x.SetCell(1, 1, 10, UString(u"yes"));
    x.SetCell(1, 2, 10, true);
    // K1:K2 one record by name.
    x.SetCell(1, 1, 11, UString(u"Name"));
    x.SetCell(1, 2, 11, UString(u"cid"));
    Book.Row = 100;
    Book.Col = 26;
  }

  void Check(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Utf8(c.Formula));
      EXPECT_EQ(Book.Text(c.Formula), c.Expected);
    }
  }

  TFunctionBook Book;
};

TEST_F(DatabaseFunctions, FieldsCriteriaAndFolds) {
  Check({
      {u"=DSUM(A1:C7,\"amount\",E1:E2)", "370"},
      {u"=DSUM(A1:C7,3,E1:F2)", "320"},
      {u"=DSUM(A1:C7,3.9,E1:F2)", "320"},
      {u"=DSUM(A1:C7,0,E1:E2)", "#VALUE!"},
      {u"=DSUM(A1:C7,4,E1:E2)", "#VALUE!"},
      {u"=DSUM(A1:C7,\"nosuch\",E1:E2)", "#VALUE!"},
      {u"=DSUM(A1:C7,3,E4:E6)", "450"},
      {u"=DSUM(A1:C7,3,G1:G2)", "600"},
      {u"=DSUM(A1:C7,3,E1:F1)", "#VALUE!"},
      {u"=DSUM(A1:C1,3,E1:E2)", "#VALUE!"},
      {u"=DSUM(A1:C7,3,H1:H2)", "470"},
      {u"=DSUM(A1:C7,3,I1:I2)", "0"},
      {u"=DSUM(A1:C7,3,J1:J2)", "600"},
      {u"=DCOUNT(A1:C7,3,G1:G2)", "5"},
      {u"=DCOUNTA(A1:C7,3,G1:G2)", "6"},
      {u"=DAVERAGE(A1:C7,3,E1:E2)", "123.33333333333333"},
      {u"=DAVERAGE(A1:C7,3,I1:I2)", "#DIV/0!"},
      {u"=DMIN(A1:C7,3,E1:E2)", "50"},
      {u"=DMAX(A1:C7,3,E1:E2)", "200"},
      {u"=DMIN(A1:C7,2,E1:E2)", "0"},
      {u"=DPRODUCT(A1:C7,3,E4:E6)", "96000000"},
      {u"=DPRODUCT(A1:C7,3,I1:I2)", "0"},
      {u"=DGET(A1:C7,3,K1:K2)", "200"},
      {u"=DGET(A1:C7,3,E1:E2)", "#NUM!"},
      {u"=DGET(A1:C7,3,I1:I2)", "#VALUE!"},
      {u"=DVAR(A1:C7,3,E1:F2)", "3200"},
      {u"=DVARP(A1:C7,3,E1:F2)", "1600"},
      {u"=DSTDEVP(A1:C7,3,E1:F2)", "40"},
      {u"=DVAR(A1:C7,3,K1:K2)", "#DIV/0!"},
      {u"=DVARP(A1:C7,3,K1:K2)", "0"},
      {u"=1+DSUM(A1:C7,#N/A,E1:E2)", "#N/A"},
      {u"=1+DSUM(A1:C7,3,1)", "#VALUE!"},
  });
}

// Criteria over the rest of the sheet: the rows below its data are empty,
// and an empty row selects every record, however many of them there are.
TEST_F(DatabaseFunctions, CriteriaPastTheSheetsDataReadAsOneEmptyRow) {
  Check({
      {u"=DCOUNT(A1:C7,3,K1:K2)", "1"},
      {u"=DCOUNT(A1:C7,3,K1:K1048576)", "5"},
      {u"=DCOUNT(A1:C7,3,K1:XFD1048576)", "5"},
      {u"=DGET(A1:C7,3,K1:K1048576)", "#NUM!"},
      {u"=DSUM(A1:C7,3,E1:E3)", "600"},
      {u"=DSUM(A1:C7,3,K7:K1048576)", "600"},
      {u"=DSUM(A1:C7,3,I1:I1048576)", "600"},
  });
}

// How the spreadsheet program reads criteria and what DGET gets
// (DGet.xls of the corpus holds each): a bare text matches the texts that
// begin with it, a text after an operator is never a Boolean, a criteria
// header that is an error is #VALUE!, a formula condition may name a field
// by its header, and DGET passes over the empty fields of selected records.
TEST_F(DatabaseFunctions, CriteriaAndDGetAsTheSpreadsheetProgramReadsThem) {
  auto& x = Book.Xls;
  const auto pair = [&x](int32_t col, const char16_t* header, const TCellValue& value) {
    x.SetCell(1, 1, col, UString(header));
    x.SetCell(1, 2, col, value);
  };
  pair(12, u"Name", UString(u"c"));     // L
  pair(13, u"Name", UString(u"=c"));    // M
  pair(14, u"Group", UString(u""));     // N
  pair(18, u"Flag", UString(u"=TRUE"));  // R
  pair(19, u"Flag", TCellValue(true));   // S
  pair(20, u"Flag", UString(u"FALSE"));  // T
  x.SetCell(1, 1, 21, TCellValue(E::ErrNA));  // U1:U2: an error header
  x.SetCell(1, 2, 21, UString(u"a"));
  // P1:Q3 Key and Flag: k1 TRUE, k2 FALSE.
  pair(16, u"Key", UString(u"k1"));
  pair(17, u"Flag", TCellValue(true));
  x.SetCell(1, 3, 16, UString(u"k2"));
  x.SetCell(1, 3, 17, TCellValue(false));
  // AA1:AB4 Id and Val: p (empty), p "Text", q (empty); AC and AD select p and q.
  const char16_t* ids[] = {u"Id", u"p", u"p", u"q"};
  for (int32_t r = 1; r <= 4; ++r) x.SetCell(1, r, 27, UString(ids[r - 1]));
  x.SetCell(1, 1, 28, UString(u"Val"));
  x.SetCell(1, 3, 28, UString(u"Text"));
  pair(29, u"Id", UString(u"=p"));
  pair(30, u"Id", UString(u"=q"));
  // AE1:AE2 a condition naming the field Amount by its header.
  x.SetCell(1, 1, 31, UString(u"calc"));
  Book.Row = 2;
  Book.Col = 31;
  // The cell shows #NAME? (amount is no defined name); the condition reads its text.
  Book.SetFormula(1, 2, 31, u"=#NAME?");
  x.FormulaTexts[{1, 2, 31}] = u"=amount>100";
  Book.Row = 100;
  Book.Col = 26;
  Check({
      {u"=DGET(A1:C7,3,L1:L2)", "200"},
      {u"=DGET(A1:C7,3,M1:M2)", "#VALUE!"},
      {u"=DCOUNTA(A1:C7,1,N1:N2)", "6"},
      {u"=DGET(P1:Q3,1,R1:R2)", "#VALUE!"},
      {u"=DGET(P1:Q3,1,S1:S2)", "\"k1\""},
      {u"=DGET(P1:Q3,1,T1:T2)", "#VALUE!"},
      {u"=DSUM(A1:C7,3,U1:U2)", "#VALUE!"},
      {u"=DGET(AA1:AB4,2,AC1:AC2)", "\"Text\""},
      {u"=DGET(AA1:AB4,2,AD1:AD2)", "#VALUE!"},
      {u"=DSUM(A1:C7,3,AE1:AE2)", "470"},
  });
}

} }  // namespace
}  // namespace dedodiv
