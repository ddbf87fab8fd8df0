// A workbook whose validations, conditional formats and allow-edit ranges
// name deleted cells ("#REF!", in the body and in the 2010 blocks; tests/
// fixtures/make_deleted_ranges.py) opens as LibreOffice opens it: what names
// only deleted cells is left out, the deleted piece of a list of ranges is
// dropped, each with a trace entry, and the rest of the workbook reads and
// saves as usual.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/condfmt/conditional_formats.h"
#include "spreadsheet/records/protected_range.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

std::string RangesText(const std::vector<TXlsCellRange>& ranges) {
  std::string out;
  for (const TXlsCellRange& r : ranges) out += (out.empty() ? "" : " ") + platform::Utf16ToUtf8(r.Get_CellRef());
  return out;
}

// What the sheet "Marks" holds, in the terms of the peers' file: the
// cells, the validations' cells, the formats' cells and the allow-edit
// ranges' titles.
struct TSheetContent {
  std::string Cells, Validations, Formats, Protected;
};

TSheetContent ContentOf(DAziZada& xls) {
  xls.Set_ActiveSheetByName(u"Marks");
  TSheetContent c;
  for (int32_t row = 1; row <= 4; ++row) {
    int32_t xf = -1;
    const TCellValue a = xls.GetCellValue(row, 1, xf), b = xls.GetCellValue(row, 2, xf);
    c.Cells += (row > 1 ? " " : "") + std::to_string(int(a.IsNumber() ? a.AsNumber() : -1)) + "," +
               (b.IsString() ? platform::Utf16ToUtf8(b.AsString().Value()) : "?");
  }
  for (int32_t i = 1; i <= xls.Get_DataValidationCount(); ++i)
    c.Validations += (i > 1 ? "|" : "") + RangesText(xls.GetDataValidationRanges(i));
  for (int32_t i = 1; i <= xls.Get_ConditionalFormatCount(); ++i)
    c.Formats += (i > 1 ? "|" : "") + RangesText(xls.GetConditionalFormat(i).Ranges);
  for (int32_t i = 1; i <= xls.GetProtectedRangeCount(); ++i)
    c.Protected += (i > 1 ? "|" : "") + platform::Utf16ToUtf8(xls.GetProtectedRange(i).Name);
  return c;
}

void ExpectLiveContent(const TSheetContent& c) {
  // LibreOffice's cells and validations (deleted_ranges/peers.txt); of the
  // formats it keeps the one of deleted cells only with no cells at all.
  EXPECT_EQ(c.Cells, "10,k1 20,k2 30,k3 40,k4");
  EXPECT_EQ(c.Validations, "C1:C2|E1|F1:F3");
  EXPECT_EQ(c.Formats, "A1:A4|B1:B4");
  EXPECT_EQ(c.Protected, "Kept");
}

TEST(DeletedRanges, OpenWithoutWhatNamesOnlyDeletedCellsAndSayWhatWasLeftOut) {
  std::string peers;
  {
    std::ifstream in(Fixture("deleted_ranges/peers.txt"));
    peers.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_NE(peers.find("libreoffice\tcells\t10,k1 20,k2 30,k3 40,k4"), std::string::npos);
  ASSERT_NE(peers.find("libreoffice\tvalidation\tof:cell-content-is-in-list(\"a\";\"b\")\tC1 C2"), std::string::npos);

  DAziZada xls;
  const std::vector<std::u16string> traced =
      ::testing_support::TracedMessages([&] { xls.Open(U16(Fixture("deleted_ranges/deleted_ranges.xlsx"))); });
  ExpectLiveContent(ContentOf(xls));
  auto count = [&](std::u16string_view what) {
    return std::count_if(traced.begin(), traced.end(),
                         [&](const std::u16string& m) { return m.find(what) != std::u16string::npos; });
  };
  EXPECT_EQ(count(u"A data validation over deleted cells (\"#REF!\") was left out."), 2);
  EXPECT_EQ(count(u"The deleted cells (\"#REF!\") of a data validation were left out"), 1);
  EXPECT_EQ(count(u"A conditional format over deleted cells (\"#REF!\") was left out."), 2);
  EXPECT_EQ(count(u"The deleted cells (\"#REF!\") of a conditional format were left out"), 1);
  EXPECT_EQ(count(u"An allow-edit range over deleted cells (\"#REF!\") was left out."), 1);
}

TEST(DeletedRanges, TheCopyKeepsTheLiveRangesAndNamesNoDeletedCells) {
  TTempFolder folder;
  {
    DAziZada xls;
    xls.Open(U16(Fixture("deleted_ranges/deleted_ranges.xlsx")));
    xls.Save(folder.File("copy.xlsx"));
  }
  const std::string sheet = ZipMember(folder.Path / "copy.xlsx", "xl/worksheets/sheet1.xml");
  ASSERT_FALSE(sheet.empty());
  EXPECT_EQ(sheet.find("#REF!"), std::string::npos);
  DAziZada copy;
  copy.Open(folder.File("copy.xlsx"));
  ExpectLiveContent(ContentOf(copy));
}

} }  // namespace
}  // namespace dedodiv
