// Workbooks recalculated together through a workspace, and the repeatable
// save.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/workspace.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/values/unsupported_formula.h"
#include "tests/spreadsheet/api/excel_file_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::Fixture;
using api_test::MessageOf;
using api_test::U16;

double FormulaNumber(const TCellValue& v) {
  EXPECT_TRUE(v.IsFormula());
  return v.IsFormula() ? v.AsFormula().FormulaResult().AsNumber() : -1;
}

TCellValue Formula(const char16_t* text) { return TCellValue(TFormula::Create(text)); }

// The book that reads: A1 = [Prices.xlsx]Sheet1!A1 * 2.
void MakeReader(DAziZada& xls) {
  xls.NewFile(1);
  xls.SetCellValue(1, 1, Formula(u"=[Prices.xlsx]Sheet1!A1*2"), -1);
}

// The book that is read: A1 = B1 + 1.
void MakePrices(DAziZada& xls, double b1) {
  xls.NewFile(1);
  xls.SetCellValue(1, 2, TCellValue::Create(b1), -1);
  xls.SetCellValue(1, 1, Formula(u"=B1+1"), -1);
}

TEST(Workspace, AWorkbookReadsAnotherMemberThroughAnExternalReference) {
  DAziZada reader, prices;
  MakeReader(reader);
  MakePrices(prices, 20);
  TWorkspace workspace;
  workspace.Add(u"Reader.xlsx", &reader);
  workspace.Add(u"Prices.xlsx", &prices);
  EXPECT_EQ(workspace.Count(), 2);
  EXPECT_EQ(workspace.Get_Item(u"prices.XLSX"), &prices);
  EXPECT_EQ(workspace.Get_Item(u"Other.xlsx"), nullptr);

  reader.Recalc();
  EXPECT_EQ(FormulaNumber(reader.GetCellValue(1, 1)), 42);
  // A change in the book read is seen by the reader in the next pass, and
  // the pass leaves every member settled.
  prices.SetCellValue(1, 2, TCellValue::Create(30.0), -1);
  prices.Recalc(false);
  EXPECT_EQ(FormulaNumber(reader.GetCellValue(1, 1)), 62);
  EXPECT_FALSE(reader.Get_NeedsRecalc());
  EXPECT_FALSE(prices.Get_NeedsRecalc());
  EXPECT_FALSE(reader.Get_Recalculating());
  EXPECT_FALSE(prices.Get_Recalculating());
  EXPECT_EQ(reader.RecalcAndVerify()->Count(), 0);
}

TEST(Workspace, AFileThatIsNotAMemberIsLoadedOnDemand) {
  DAziZada reader;
  MakeReader(reader);
  std::unique_ptr<DAziZada> loaded;
  std::vector<std::u16string> asked;
  TWorkspace workspace;
  workspace.Set_LoadLinkedFile([&](TLoadLinkedFileEventArgs& e) {
    asked.push_back(e.FileName());
    loaded = std::make_unique<DAziZada>();
    MakePrices(*loaded, 4);
    e.Xls = loaded.get();
  });
  workspace.Add(u"Reader.xlsx", &reader);
  workspace.Recalc(true);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(workspace.Count(), 2);
  EXPECT_EQ(workspace.Get_Item(asked[0]), loaded.get());
  EXPECT_EQ(FormulaNumber(reader.GetCellValue(1, 1)), 10);
  EXPECT_FALSE(loaded->Get_Recalculating());
  // Loaded once: the next pass finds it among the members.
  workspace.Recalc(true);
  EXPECT_EQ(asked.size(), 1u);
}

// Outside a pass too: an expression evaluated on demand loads the file, and
// the loaded workbook is not left marked as recalculating.
TEST(Workspace, AnExpressionLoadsALinkedFileOutsideAPass) {
  DAziZada reader;
  reader.NewFile(1);
  std::unique_ptr<DAziZada> loaded;
  TWorkspace workspace;
  workspace.Set_LoadLinkedFile([&](TLoadLinkedFileEventArgs& e) {
    loaded = std::make_unique<DAziZada>();
    MakePrices(*loaded, 6);
    loaded->Recalc();
    e.Xls = loaded.get();
  });
  workspace.Add(u"Reader.xlsx", &reader);
  const TCellValue v = reader.RecalcExpression(u"=[Prices.xlsx]Sheet1!A1+1", true);
  ASSERT_TRUE(v.IsNumber());
  EXPECT_EQ(v.AsNumber(), 8);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(workspace.Count(), 2);
  EXPECT_FALSE(loaded->Get_Recalculating());
  EXPECT_FALSE(reader.Get_Recalculating());
}

TEST(Workspace, AMissingFileIsAnErrorValueNotAFailure) {
  DAziZada reader;
  MakeReader(reader);
  TWorkspace workspace;
  workspace.Add(u"Reader.xlsx", &reader);
  workspace.Set_LoadLinkedFile([](TLoadLinkedFileEventArgs&) {});
  reader.Recalc();
  const TCellValue v = reader.GetCellValue(1, 1);
  ASSERT_TRUE(v.IsFormula());
  EXPECT_TRUE(v.AsFormula().FormulaResult().IsError());
}

TEST(Workspace, MembersAreUnique) {
  DAziZada a, b;
  a.NewFile(1);
  b.NewFile(1);
  TWorkspace workspace;
  workspace.Add(u"A.xlsx", &a);
  const std::string duplicated =
      "Cannot add ExcelFile \"{0}\" to the Workspace, because the workspace already contains a reference to it. "
      "ExcelFile references in a workspace must be unique.";
  const auto message = [&](const std::string& name) {
    std::string m = duplicated;
    return m.replace(m.find("{0}"), 3, name);
  };
  EXPECT_EQ(MessageOf([&] { workspace.Add(u"A2.xlsx", &a); }), message("A2.xlsx"));
  EXPECT_EQ(MessageOf([&] { workspace.Add(u"a.XLSX", &b); }), message("a.XLSX"));
  TWorkspace other;
  EXPECT_EQ(MessageOf([&] { other.Add(u"B.xlsx", &a); }), message("B.xlsx"));
  EXPECT_EQ(workspace.Count(), 1);
  EXPECT_EQ(a.Get_Workspace(), &workspace);
}

// A verification runs over every member with one report list; a Manual
// member is left alone by a pass nobody forced, and keeps owing it.
TEST(Workspace, VerificationCoversEveryMemberAndManualMembersWait) {
  DAziZada reader, prices;
  reader.Set_RecalcMode(TRecalcMode::Manual);
  MakeReader(reader);
  MakePrices(prices, 1);
  prices.SetCellValue(2, 1, Formula(u"=SUM(A1:B1)"), -1);
  TWorkspace workspace;
  workspace.Add(u"Reader.xlsx", &reader);
  workspace.Add(u"Prices.xlsx", &prices);
  reader.Recalc();
  const std::unique_ptr<TUnsupportedFormulaList> report = prices.RecalcAndVerify();
  // A function the engine cannot calculate yet is reported; one it can is not.
  const TSingleFormulaValue sum = prices.GetCellValue(2, 1).AsFormula().FormulaResult();
  const bool sumIsCalculated = !sum.IsError();
  EXPECT_EQ(report->Count(), sumIsCalculated ? 0 : 1);
  if (sumIsCalculated) {
    EXPECT_EQ(sum.AsNumber(), 3);
  }
  EXPECT_FALSE(prices.Get_Recalculating());
  EXPECT_FALSE(reader.Get_DoingRecalcVerify());
  EXPECT_FALSE(prices.Get_DoingRecalcVerify());

  reader.Set_NeedsRecalc(true);
  prices.SetCellValue(1, 2, TCellValue::Create(9.0), -1);
  workspace.Recalc(false);
  EXPECT_EQ(FormulaNumber(reader.GetCellValue(1, 1)), 4);
  EXPECT_TRUE(reader.Get_NeedsRecalc());
  // A formula the engine cannot calculate keeps its result and its book
  // keeps owing the recalculation.
  EXPECT_EQ(prices.Get_NeedsRecalc(), !sumIsCalculated);
  workspace.Recalc(true);
  EXPECT_EQ(FormulaNumber(reader.GetCellValue(1, 1)), 20);
  EXPECT_FALSE(reader.Get_NeedsRecalc());
}

// Neither side outlives the other's pointer to it.
TEST(Workspace, AMemberOrTheWorkspaceMayGoFirst) {
  DAziZada kept;
  kept.NewFile(1);
  {
    TWorkspace workspace;
    workspace.Add(u"Kept.xlsx", &kept);
    {
      DAziZada gone;
      gone.NewFile(1);
      workspace.Add(u"Gone.xlsx", &gone);
    }
    EXPECT_EQ(workspace.Count(), 1);
    EXPECT_EQ(workspace.Get_Item(u"Gone.xlsx"), nullptr);
    workspace.Recalc(true);
  }
  EXPECT_EQ(kept.Get_Workspace(), nullptr);
  kept.Recalc();
}

std::vector<uint8_t> HashingBytes(DAziZada& xls) {
  TMemoryStream out;
  xls.SaveForHashing(out);
  return TMemoryStream_ToArray(out);
}

// The same workbook gives the same bytes: saved again a second later, and
// opened a second time from its file.
TEST(ExcelFileSaveForHashing, TheSameWorkbookGivesTheSameBytes) {
  for (const char* fixture : {"workbook_api_xlsxwriter.xlsx", "workbook_api_libreoffice.xlsx"}) {
    SCOPED_TRACE(fixture);
    DAziZada xls, again;
    xls.Open(U16(Fixture(fixture)));
    again.Open(U16(Fixture(fixture)));
    const std::vector<uint8_t> first = HashingBytes(xls);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(HashingBytes(xls), first);
    EXPECT_EQ(HashingBytes(again), first);
    // A change shows in the bytes.
    again.SetCellValue(1, 1, TCellValue::Create(12345.0), -1);
    EXPECT_NE(HashingBytes(again), first);
  }
  DAziZada none;
  TMemoryStream out;
  EXPECT_EQ(MessageOf([&] { none.SaveForHashing(out); }), "There is no open file.");
  EXPECT_EQ(out.Size(), 0);
}

// A new workbook too; the bytes are the header and the workbook's BIFF8
// records, starting with the globals' BOF.
TEST(ExcelFileSaveForHashing, ANewWorkbookTooAndTheBytesAreItsRecords) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, TCellValue::Create(7.0), -1);
  const std::vector<uint8_t> first = HashingBytes(xls);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(HashingBytes(xls), first);
  const std::string text(first.begin(), first.end());
  const std::string header = "DedoDiv Repeatable File Format 1.0";
  EXPECT_EQ(text.substr(0, header.size()), header);
  const size_t records = text.find("*ZOZWORKBOOK*");
  ASSERT_NE(records, std::string::npos);
  const size_t bof = records + 13;
  ASSERT_GT(first.size(), bof + 8);
  EXPECT_EQ(first[bof] | first[bof + 1] << 8, 0x0809);
  EXPECT_EQ(first[bof + 4] | first[bof + 5] << 8, 0x0600);
  // Leaving out the records that change on every save shortens the bytes.
  TMemoryStream out;
  xls.SaveForHashing(out, TExcludedRecordsSet({TExcludedRecords::WriteAccess, TExcludedRecords::Version}));
  EXPECT_LT(out.Size(), int64_t(first.size()));
}

// An .xls opened twice gives the same bytes: the streams it carries are in
// them, but for the property sets whose times change on every save.
TEST(ExcelFileSaveForHashing, AnXlsCarriesItsOtherStreamsIntoTheBytes) {
  const std::vector<uint8_t> file = api_test::ReadBytes(api_test::Fixture("xls_props_libreoffice.xls"));
  DAziZada xls, again;
  auto in = TMemoryStream_Create(file);
  xls.Open(*in, TFileFormats::Xls);
  const std::vector<uint8_t> first = HashingBytes(xls);
  // Saved as .xls (new times) and opened again.
  TMemoryStream saved;
  xls.Save(saved, TFileFormats::Xls);
  saved.SetPosition(0);
  again.Open(saved, TFileFormats::Xls);
  EXPECT_EQ(HashingBytes(again), first);
  const std::string text(first.begin(), first.end());
  EXPECT_NE(text.find(std::string("*ZOZ\0Root Entry\0\x01" "CompObj*", 25)), std::string::npos);
  EXPECT_EQ(text.find("SummaryInformation"), std::string::npos);
}

} }  // namespace
}  // namespace dedodiv
