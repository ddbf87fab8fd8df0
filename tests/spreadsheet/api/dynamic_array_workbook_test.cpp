// Workbooks whose formulas spill dynamic arrays, and the end of holding:
// a class list written by xlsxwriter (tests/fixtures/functions/
// make_dynamic_array_workbook.py) gets its reply column and is saved with
// the results a Python oracle computes and without asking its reader to
// recalculate; a workbook calling every function the engine registers has
// nothing to report, and one also calling LINEST reports LINEST alone.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/formula/token_list_builder.h"
#include "spreadsheet/formula/xls_function.h"
#include "spreadsheet/functions/function_registry.h"
#include "spreadsheet/values/unsupported_formula.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

constexpr const char* kPython = "/usr/bin/python3";

std::vector<std::string> OracleLines() {
  std::ifstream in(Fixture("functions/dynamic_arrays_oracle.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST(DynamicArrayWorkbook, SpillsTheOraclesResultsThroughTheReplyColumnAndTheCopy) {
  DAziZada xls;
  xls.Open(U16(Fixture("functions/dynamic_arrays_xlsxwriter.xlsx")));
  // The workbench's write-back: a reply column right of the answers of the
  // Scores sheet, one reply per row.
  xls.Set_ActiveSheet(1);
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 3, 1, 3), 1, 3, 1, TZozInsertMode::ShiftColRight,
                         TRangeCopyMode::None);
  for (int32_t row = 2; row <= 301; ++row)
    xls.SetCellValue(1, row, 3, TCellValue(u"Reply " + U16(std::to_string(row))), -1);
  TTempFolder folder;
  xls.Save(folder.File("class2.xlsx"));
  EXPECT_FALSE(xls.Get_NeedsRecalc());

  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_array_formulas",
                                               ReadBytes(folder.Path / "class2.xlsx"), out));
  const std::vector<std::string> lines = SplitLines(out);
  const std::set<std::string> got(lines.begin(), lines.end());
  // xlsxwriter asked for a full calculation on load; the copy carries the
  // results and does not. (openpyxl reads an absent attribute as true.)
  EXPECT_EQ(ZipMember(folder.Path / "class2.xlsx", "xl/workbook.xml").find("fullCalcOnLoad"), std::string::npos);
  // The formulas are kept as array formulas over their ranges, their
  // references moved with the inserted column.
  for (const char* formula :
       {"array|Report!A1|A1:A300|=_xlfn._xlws.SORT(Scores!D2:D301)",
        "array|Report!C1|C1:C300|=_xlfn.SORTBY(Scores!A2:A301,Scores!D2:D301,-1,Scores!A2:A301,1)",
        "array|Report!E1|E1:E42|=_xlfn.UNIQUE(Scores!A2:A301)",
        "array|Report!G1|G1:I10|=_xlfn.SEQUENCE(10,3,5,2)",
        "array|Report!L1|L1:N3|=_xlfn.TEXTSPLIT(Z1,\",\",\";\",,,\"-\")"})
    EXPECT_EQ(got.count(formula), 1u) << formula;
  int32_t compared = 0;
  for (const std::string& line : OracleLines()) {
    ++compared;
    EXPECT_EQ(got.count(line), 1u) << line;
  }
  EXPECT_GT(compared, 1000);
}

// A call of every function of the table with its least number of arguments,
// all 1; the names the engine does not calculate are those it registers no
// token class for.
struct TEveryFunction {
  std::vector<std::pair<UString, UString>> Formulas;  // name, formula
  std::set<UString> Unregistered;
};

TEveryFunction EveryFunction() {
  RegisterWorksheetFunctions();
  TEveryFunction r;
  for (int32_t index = 0; index < TXlsFunction::IndexFuncCount; ++index) {
    bool found = false;
    const TCellFunctionData* data = TXlsFunction::GetData(index, found);
    if (!found || data == nullptr || data->Get_Name().empty()) continue;
    // The calls the parser builds itself (user functions, LAMBDA, LET,
    // ISOMITTED) need arguments of their own kinds.
    if (index == TXlsFunction::UserDefinedIndex || index == 612 || index == 613 || index == 617) continue;
    UString formula = u"=" + data->Get_Name() + u"(";
    for (int32_t k = 0; k < data->Get_MinArgCount(); ++k) formula += k == 0 ? u"1" : u",1";
    formula += u")";
    r.Formulas.emplace_back(data->Get_Name(), formula);
    if (FunctionTokenFactory::Maker(index) == nullptr) r.Unregistered.insert(data->Get_Name());
  }
  return r;
}

TEST(EndOfHolding, OnlyFunctionsWithoutATokenClassAreReportedOrHeld) {
  const TEveryFunction every = EveryFunction();
  DAziZada xls;
  xls.NewFile(1);
  int32_t row = 0;
  std::set<UString> written;
  for (const auto& [name, formula] : every.Formulas) {
    try {
      xls.SetCellValue(1, ++row, 1, TCellValue(TFormula::Create(formula)), -1);
      written.insert(name);
    } catch (const EDedoDivException&) {
      --row;  // a name the formula text cannot call
    }
  }
  ASSERT_GT(written.size(), 300u);
  const std::unique_ptr<TUnsupportedFormulaList> missing = xls.RecalcAndVerify();
  std::set<UString> reported;
  for (int32_t i = 0; i < missing->Count(); ++i)
    if (missing->Item(i).ErrorType() == TUnsupportedFormulaErrorType::MissingFunction)
      reported.insert(missing->Item(i).FunctionName());
  std::set<UString> expected;
  for (const UString& name : every.Unregistered)
    if (written.count(name) != 0) expected.insert(name);
  EXPECT_EQ(reported, expected);
  // Among them none of the functions the dynamic-array, lambda and joining
  // families define.
  for (const char16_t* name :
       {u"VSTACK", u"HSTACK", u"TOROW", u"TOCOL", u"WRAPROWS", u"WRAPCOLS", u"TAKE", u"DROP", u"CHOOSEROWS",
        u"CHOOSECOLS", u"EXPAND", u"SEQUENCE", u"RANDARRAY", u"FILTER", u"SORT", u"SORTBY", u"UNIQUE", u"MAKEARRAY",
        u"BYROW", u"BYCOL", u"MAP", u"REDUCE", u"SCAN", u"TEXTJOIN", u"CONCAT", u"TEXTBEFORE", u"TEXTAFTER",
        u"TEXTSPLIT", u"BAHTTEXT"})
    EXPECT_EQ(reported.count(name), 0u) << platform::Utf16ToUtf8(name);
  std::string held;
  for (const UString& name : reported) held += platform::Utf16ToUtf8(name) + " ";
  std::printf("held: %zu functions: %s\n", reported.size(), held.c_str());
}

// A workbook calling the new families saves asking nothing of its reader;
// the same workbook with a LINEST call reports LINEST alone and makes its
// copy ask for the recalculation.
TEST(EndOfHolding, OnlyTheCopyCallingLinestAsksForRecalculation) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  for (bool withLinest : {false, true}) {
    SCOPED_TRACE(withLinest);
    DAziZada xls;
    xls.NewFile(1);
    for (int32_t row = 1; row <= 4; ++row) {
      xls.SetCellValue(1, row, 1, static_cast<double>(row), -1);
      xls.SetCellValue(1, row, 2, static_cast<double>(2 * row + 1), -1);
    }
    const char16_t* formulas[] = {u"=INDEX(SORT(A1:A4,1,-1),1)", u"=TEXTJOIN(\",\",TRUE,UNIQUE(B1:B4))",
                                  u"=SUM(SEQUENCE(3))", u"=ROWS(FILTER(A1:A4,A1:A4>2))",
                                  u"=REDUCE(0,A1:A4,LAMBDA(a,b,a+b))", u"=BAHTTEXT(A1)",
                                  u"=INDEX(LINEST(B1:B4,A1:A4),1)"};
    const int32_t count = withLinest ? 7 : 6;
    for (int32_t i = 0; i < count; ++i)
      xls.SetCellValue(1, i + 1, 4, TCellValue(TFormula::Create(formulas[i])), -1);
    const std::unique_ptr<TUnsupportedFormulaList> missing = xls.RecalcAndVerify();
    ASSERT_EQ(missing->Count(), withLinest ? 1 : 0);
    if (withLinest) {
      EXPECT_EQ(missing->Item(0).FunctionName(), u"LINEST");
    }
    xls.Set_NeedsRecalc(true);
    const std::string name = withLinest ? "linest.xlsx" : "plain.xlsx";
    xls.Save(folder.File(name));
    EXPECT_EQ(xls.Get_NeedsRecalc(), withLinest);
    EXPECT_EQ(FormulaNumber(xls, 1, 1, 4), 4);
    int32_t xf = -1;
    EXPECT_EQ(xls.GetCellValue(1, 2, 4, xf).AsFormula().FormulaResult().ToString(), u"3,5,7,9");
    EXPECT_EQ(FormulaNumber(xls, 1, 5, 4), 10);
    const std::string workbookPart = ZipMember(folder.Path / name, "xl/workbook.xml");
    EXPECT_EQ(workbookPart.find("fullCalcOnLoad=\"1\"") != std::string::npos, withLinest) << workbookPart;
    // openpyxl reads the copy and its cached results.
    std::string out;
    ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_array_formulas", ReadBytes(folder.Path / name), out));
    EXPECT_NE(out.find("!D1|4.0"), std::string::npos) << out;
    EXPECT_NE(out.find("!D2|\"3,5,7,9\""), std::string::npos) << out;
  }
}

} }  // namespace
}  // namespace dedodiv
