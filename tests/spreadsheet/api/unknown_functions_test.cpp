// Formulas calling functions the engine does not calculate, against what
// LibreOffice and gnumeric compute for them (tests/fixtures/functions/
// make_unknown_functions.py): a formula without a result gives #NAME?, never
// the 0 an empty result reads as; a formula read with a result keeps it
// through a recalculation, and a verifying recalculation gives #NAME?.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/values/unsupported_formula.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

struct TPeerLine {
  int32_t Row = 0;
  std::string Formula, LibreOffice, Gnumeric;
};

std::vector<TPeerLine> PeerLines() {
  std::ifstream in(Fixture("functions/unknown_functions_peers.txt"));
  std::vector<TPeerLine> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    TPeerLine p;
    size_t a = line.find('|'), b = line.find('|', a + 1), c = line.find('|', b + 1);
    p.Row = std::stoi(line.substr(0, a));
    p.Formula = line.substr(a + 1, b - a - 1);
    p.LibreOffice = line.substr(b + 1, c - b - 1);
    p.Gnumeric = line.substr(c + 1);
    lines.push_back(p);
  }
  return lines;
}

// A result as the peers file writes it: an error text, TRUE/FALSE, or a
// number (compared as a number by the caller).
std::string ResultText(const TSingleFormulaValue& v) {
  if (v.IsError()) return platform::Utf16ToUtf8(TFormulaMessages::ErrString(v.AsError()));
  if (v.IsBoolean()) return v.AsBoolean() ? "TRUE" : "FALSE";
  if (v.IsNumber()) return "n";
  if (v.IsEmpty()) return "(empty)";
  return "(other)";
}

void ExpectResult(DAziZada& xls, int32_t row, const std::string& expected) {
  int32_t xf = -1;
  const TCellValue cell = xls.GetCellValue(1, row, 2, xf);
  ASSERT_TRUE(cell.IsFormula());
  const TSingleFormulaValue v = cell.AsFormula().FormulaResult();
  if (expected[0] == '#' || expected == "TRUE" || expected == "FALSE") {
    EXPECT_EQ(ResultText(v), expected);
  } else {
    ASSERT_TRUE(v.IsNumber()) << ResultText(v);
    EXPECT_DOUBLE_EQ(v.AsNumber(), std::stod(expected));
  }
}

// The functions the engine lacks; every other line the peers agree on.
const std::set<std::string> kLacked = {"FORECAST", "LINEST", "BESSELJ", "ERF"};

bool CallsALackedFunction(const std::string& formula) {
  for (const std::string& name : kLacked)
    if (formula.find(name + "(") != std::string::npos) return true;
  return false;
}

TEST(UnknownFunctions, WithoutStoredResultsTheyGiveTheNameErrorAsThePeersDoForUnknownNames) {
  const std::vector<TPeerLine> lines = PeerLines();
  ASSERT_EQ(lines.size(), 9u);
  DAziZada xls;
  xls.Open(U16(Fixture("functions/unknown_functions_openpyxl.xlsx")));
  xls.Recalc(true);
  for (const TPeerLine& p : lines) {
    SCOPED_TRACE(p.Formula);
    if (CallsALackedFunction(p.Formula)) {
      // The peers calculate these; the engine has no such function.
      ExpectResult(xls, p.Row, "#NAME?");
    } else {
      ASSERT_EQ(p.LibreOffice, p.Gnumeric);
      ExpectResult(xls, p.Row, p.LibreOffice);
    }
  }
  // The reading program can calculate what the engine could not.
  EXPECT_TRUE(xls.Get_NeedsRecalc());
}

TEST(UnknownFunctions, StoredResultsAreKeptUntilAVerifyingRecalculation) {
  const std::vector<TPeerLine> lines = PeerLines();
  DAziZada xls;
  xls.Open(U16(Fixture("functions/unknown_functions_libreoffice.xlsx")));
  xls.Recalc(true);
  for (const TPeerLine& p : lines) {
    SCOPED_TRACE(p.Formula);
    ExpectResult(xls, p.Row, p.LibreOffice);
  }
  EXPECT_TRUE(xls.Get_NeedsRecalc());
  const std::unique_ptr<TUnsupportedFormulaList> missing = xls.RecalcAndVerify();
  std::set<std::string> reported;
  // LibreOffice writes a name it does not know in lower case.
  for (int32_t i = 0; i < missing->Count(); ++i) {
    std::string name = platform::Utf16ToUtf8(missing->Item(i).FunctionName());
    for (char& ch : name)
      if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    reported.insert(name);
  }
  EXPECT_EQ(reported, (std::set<std::string>{"FORECAST", "LINEST", "BESSELJ", "ERF", "NOSUCHFUNCTION"}));
  for (const TPeerLine& p : lines) {
    SCOPED_TRACE(p.Formula);
    ExpectResult(xls, p.Row, CallsALackedFunction(p.Formula) ? "#NAME?" : p.LibreOffice);
  }
}

TEST(UnknownFunctions, AFormulaEnteredThroughTheApiGivesTheNameErrorAtOnce) {
  DAziZada xls;
  xls.NewFile(1);
  xls.Set_AllowEnteringUnknownFunctionsAndNames(true);
  for (int32_t row = 1; row <= 4; ++row) {
    xls.SetCellValue(1, row, 1, static_cast<double>(row), -1);
    xls.SetCellValue(1, row, 3, static_cast<double>(2 * row + 1), -1);
  }
  struct TCase {
    const char16_t* Formula;
    const char* Expected;
  };
  const TCase cases[] = {
      {u"=FORECAST(5,C1:C4,A1:A4)", "#NAME?"},
      {u"=INDEX(LINEST(C1:C4,A1:A4),1)", "#NAME?"},
      {u"=BESSELJ(1.5,1)", "#NAME?"},
      {u"=ERF(0.5)*2", "#NAME?"},
      {u"=NOSUCHFUNCTION(1)", "#NAME?"},
      {u"=IFERROR(FORECAST(5,C1:C4,A1:A4),-1)", "-1"},
      {u"=ISERROR(ERF(0.5))", "TRUE"},
  };
  int32_t row = 0;
  for (const TCase& c : cases) xls.SetCellValue(1, ++row, 2, Formula(c.Formula), -1);
  // The first recalculation calculates them (nothing was read to keep), the
  // next keeps what the first gave; the workbook still owes a recalculation
  // that a reading program can make.
  for (int pass = 0; pass < 2; ++pass) {
    xls.Recalc(true);
    row = 0;
    for (const TCase& c : cases) {
      SCOPED_TRACE(platform::Utf16ToUtf8(c.Formula));
      ExpectResult(xls, ++row, c.Expected);
    }
    EXPECT_TRUE(xls.Get_NeedsRecalc());
  }
}

// Without AllowEnteringUnknownFunctionsAndNames a formula entered through
// the API may call only functions the library's table knows: BESSELJ and
// ERF (add-in functions no program registered here) are refused with
// "Function not found" and the cell keeps what it held; FORECAST and
// LINEST, which the table holds without an evaluator, go in and give
// #NAME?.
TEST(UnknownFunctions, EnteringAFunctionTheTableLacksIsRefusedUnlessAllowed) {
  DAziZada xls;
  xls.NewFile(1);
  for (int32_t row = 1; row <= 4; ++row) {
    xls.SetCellValue(1, row, 1, static_cast<double>(row), -1);
    xls.SetCellValue(1, row, 3, static_cast<double>(2 * row + 1), -1);
  }
  xls.SetCellValue(1, 1, 2, 7.0, -1);
  EXPECT_EQ(MessageOf([&] { xls.SetCellValue(1, 1, 2, Formula(u"=BESSELJ(1.5,1)"), -1); }),
            "Function not found: \"BESSELJ\" on formula \"=BESSELJ(1.5,1)\"");
  EXPECT_EQ(MessageOf([&] { xls.SetCellValue(1, 1, 2, Formula(u"=ERF(0.5)*2"), -1); }).rfind(
                "Function not found: \"ERF\"", 0),
            0u);
  int32_t xf = -1;
  EXPECT_EQ(xls.GetCellValue(1, 1, 2, xf).AsNumber(), 7.0);
  xls.SetCellValue(1, 2, 2, Formula(u"=FORECAST(5,C1:C4,A1:A4)"), -1);
  xls.Recalc(true);
  ExpectResult(xls, 2, "#NAME?");
}

} }  // namespace
}  // namespace dedodiv
