// Formulas that read what a recalculation cannot reach keep the results
// they were read with, and so do the formulas reading them: a DDE link's
// item, a name of a closed workbook, a function the library does not
// calculate, called directly or through a defined name
// (tests/fixtures/functions/make_kept_results.py). The trace names each
// reason once a sheet.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

// The trace entries of kept results while the object lives.
class TKeptTrace {
 public:
  TKeptTrace() {
    TDedoDivTrace::Set_Enabled(true);
    TDedoDivTrace::Set_OnError([this](TDedoDivErrorInfo& e) {
      if (e.Get_Error() == TDedoDivError::CalcResultKept) Messages.push_back(platform::Utf16ToUtf8(e.Get_Message()));
    });
  }
  ~TKeptTrace() { TDedoDivTrace::Set_OnError(nullptr); }
  bool Names(const std::string& part) const {
    for (const std::string& m : Messages)
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> Messages;
};

void ExpectSavedResults(DAziZada& xls) {
  const double saved[] = {12.5, 25, 0.05, 5, 480, 384, 385, 3, 0.842700792949715};
  for (int32_t row = 1; row <= 9; ++row) {
    SCOPED_TRACE(row);
    EXPECT_NEAR(FormulaNumber(xls, 1, row, 1), saved[row - 1], 1e-12);
  }
  EXPECT_EQ(FormulaNumber(xls, 1, 10, 1), 3);
  int32_t xf = -1;
  EXPECT_EQ(xls.GetCellValue(1, 11, 1, xf).AsFormula().FormulaResult(), TSingleFormulaValue(UString(u"3+i")));
}

TEST(KeptResults, LinksNamesOfClosedBooksAndUncalculatedFunctionsKeepWhatTheFileSaved) {
  DAziZada xls;
  xls.Open(U16(Fixture("functions/kept_results.xlsx")));
  // The .xls copy reaches the same through its SUPBOOK and EXTERNNAME records.
  TMemoryStream copy;
  xls.Save(copy, TFileFormats::Xls);
  const std::vector<uint8_t> bytes = copy.Data();
  DAziZada back;
  std::unique_ptr<TMemoryStream> in = TMemoryStream_Create(bytes);
  back.Open(*in, TFileFormats::Xls);
  for (DAziZada* book : {&xls, &back}) {
    SCOPED_TRACE(book == &xls ? "xlsx" : "xls copy");
    TKeptTrace trace;
    book->Recalc(true);
    ExpectSavedResults(*book);
    EXPECT_TRUE(trace.Names("Links!A1 keep the results they were read with: they read the DDE or OLE link MTX|DATA"))
        << testing::PrintToString(trace.Messages);
    EXPECT_TRUE(trace.Names("Rates.xlsx, which is not open"));
    EXPECT_TRUE(trace.Names("Links!A5 and 1 other formulas keep the results they were read with: they call VDB"));
    EXPECT_TRUE(trace.Names("Links!A9 keep the results they were read with: they call the add-in function ERF"));
    // The reading program is asked to calculate what could not be.
    EXPECT_TRUE(book->Get_NeedsRecalc());
  }
  // A change to a cell a kept formula reads is calculated through it.
  xls.SetCellValue(1, 8, 1, Formula(u"=A7*2"), -1);
  xls.Recalc(true);
  EXPECT_EQ(FormulaNumber(xls, 1, 8, 1), 770);
}

} }  // namespace
}  // namespace dedodiv
