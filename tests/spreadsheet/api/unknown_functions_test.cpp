// Formulas calling functions the engine does not calculate, against what
// LibreOffice and gnumeric compute for them (tests/fixtures/functions/
// make_unknown_functions.py): a formula without a result gives #NAME?, never
// the 0 an empty result reads as; a formula read with a result keeps it
// through a recalculation, and a verifying recalculation gives #NAME?. A
// function newer than the binary format, which an .xls file calls through a
// prefixed name ("_xlfn.SUMIFS"), is no unknown function: it is calculated.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/records/threaded_recalc.h"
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

// Functions newer than the binary format as LibreOffice writes them in an
// .xls file (tests/fixtures/functions/make_later_functions_libreoffice.py),
// in formulas of their own and in shared formulas, rows 1-20: each column
// of a later function (F SUMIFS, H COUNTIFS, J AVERAGEIFS, L IFERROR) beside
// one of the same meaning the format has (G, I, K, M).
constexpr int32_t kLaterColumns[] = {6, 8, 10, 12};

class TThreadCount {
 public:
  explicit TThreadCount(int32_t threads) : FThreads(TThreadedRecalc::Threads()), FGrain(TThreadedRecalc::Grain()) {
    TThreadedRecalc::SetThreads(threads);
    TThreadedRecalc::SetGrain(1);
  }
  ~TThreadCount() {
    TThreadedRecalc::SetThreads(FThreads);
    TThreadedRecalc::SetGrain(FGrain);
  }

 private:
  int32_t FThreads, FGrain;
};

// Changes criteria and a summed number, recalculates on the threads given:
// every later function gives what its twin gives, the sums of the rows whose
// criteria changed move, and a verifying recalculation lists nothing.
void ExpectLaterFunctionsFollowAnEdit(DAziZada& xls, int32_t threads) {
  SCOPED_TRACE("threads " + std::to_string(threads));
  const double before16 = FormulaNumber(xls, 1, 16, 6), before3 = FormulaNumber(xls, 1, 3, 6);
  xls.SetCellValue(1, 16, 3, TCellValue(UString(u"c5")), -1);
  xls.SetCellValue(1, 3, 2, TCellValue(UString(u"b4")), -1);
  xls.SetCellValue(1, 100, 4, 1000.0, -1);
  {
    const TThreadCount set(threads);
    xls.Recalc(true);
  }
  for (int32_t row = 1; row <= 20; ++row)
    for (const int32_t col : kLaterColumns) {
      SCOPED_TRACE(platform::Utf16ToUtf8(FormulaText(xls, 1, row, col)));
      const double twin = col == 12 ? -1 : FormulaNumber(xls, 1, row, col + 1);
      EXPECT_NEAR(FormulaNumber(xls, 1, row, col), twin, 1e-9 * std::abs(twin));
    }
  EXPECT_NE(FormulaNumber(xls, 1, 16, 6), before16);
  EXPECT_NE(FormulaNumber(xls, 1, 3, 6), before3);
  EXPECT_EQ(xls.RecalcAndVerify()->Count(), 0);
  EXPECT_EQ(FormulaNumber(xls, 1, 16, 6), FormulaNumber(xls, 1, 16, 7));
}

TEST(UnknownFunctions, LaterFunctionsInAnXlsFileAreCalculatedAsTheFunctionsTheyName) {
  for (const int32_t threads : {1, 4}) {
    DAziZada xls;
    xls.Open(U16(Fixture("functions/later_functions_libreoffice.xls")), TFileFormats::Automatic);
    EXPECT_EQ(FormulaText(xls, 1, 16, 6), u"=SUMIFS($D$1:$D$300,$B$1:$B$300,B16,$C$1:$C$300,C16)");
    ExpectLaterFunctionsFollowAnEdit(xls, threads);
  }
}

// Our .xls copy stores them as the file did: it opens again with the same
// formulas, which follow an edit too.
TEST(UnknownFunctions, LaterFunctionsKeepTheirMeaningInOurXlsCopy) {
  DAziZada xls;
  xls.Open(U16(Fixture("functions/later_functions_libreoffice.xls")), TFileFormats::Automatic);
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xls);
  out.SetPosition(0);
  DAziZada copy;
  copy.Open(out, TFileFormats::Xls);
  for (int32_t row = 1; row <= 20; ++row)
    for (int32_t col = 6; col <= 13; ++col) EXPECT_EQ(FormulaText(copy, 1, row, col), FormulaText(xls, 1, row, col));
  ExpectLaterFunctionsFollowAnEdit(copy, 4);
}

} }  // namespace
}  // namespace dedodiv
