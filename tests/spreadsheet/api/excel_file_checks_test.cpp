// The workbook object's shared checks with their messages, its short forms,
// the new comments' font and the virtual-mode events: Open raises the end of
// reading once it has read a workbook, and refuses while virtual mode is on
// (cells cannot be handed over yet) without changing the workbook.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

TEST(ExcelFileChecks, ChecksRaiseTheirMessagesInOrder) {
  DAziZada fresh;
  const TXlsCellRange ok = TXlsCellRange::Create(1, 1, 2, 2);
  EXPECT_EQ(MessageOf([&] { fresh.CheckRanges(std::vector<TXlsCellRange>{ok}); }), "There is no open file.");
  EXPECT_EQ(MessageOf([&] { fresh.CheckWkConnected(); }), "There is no open file.");

  DAziZada xls;
  xls.NewFile();
  EXPECT_EQ(xls.Get_SheetCount(), 3);
  EXPECT_EQ(xls.Get_ActiveSheet(), 1);
  EXPECT_EQ(&xls.CheckWkConnected(), &xls.Workbook());
  const struct {
    std::vector<TXlsCellRange> Ranges;
    const char* Message;
  } cases[] = {
      {{ok, TXlsCellRange::Null()}, "Invalid range: \"nil\". A valid range is for example A1:A2"},
      {{TXlsCellRange::Create(1, 16385, 1, 1)}, "Invalid column index: \"16385\""},
      {{TXlsCellRange::Create(0, 16385, 1, 1)}, "Invalid row index: \"0\""},
      {{TXlsCellRange::Create(1, 1, 1048577, 1)}, "Invalid row index: \"1048577\""},
      {{TXlsCellRange::Create(1, 1, 1, 0)}, "Invalid column index: \"0\""},
      {{ok, TXlsCellRange::Create(1048576, 16384, 1048576, 16384)}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageOf([&] { xls.CheckRanges(c.Ranges); }), c.Message);

  EXPECT_EQ(MessageOf([] { DAziZada::CheckRowAndColBreak(0, 0); }), "");
  EXPECT_EQ(MessageOf([] { DAziZada::CheckRowAndColBreak(-1, 0); }), "Invalid row index: \"-1\"");
  EXPECT_EQ(MessageOf([] { DAziZada::CheckRowAndColBreak(1, 16385); }), "Invalid column index: \"16385\"");
  for (const char16_t* path : {u"\\Group\\Pic", u"@12", u"|3"})
    EXPECT_EQ(MessageOf([&] { DAziZada::CheckRangeObjPath(path, 9, 1, 0, TZozParam::ObjectIndex); }), "");
  EXPECT_EQ(MessageOf([] { DAziZada::CheckRangeObjPath(u"Pic", 5, 1, 0, TZozParam::ImageIndex); }),
            "Invalid value for parameter \"ImageIndex\": 5 There are no elements in the list.");
  EXPECT_EQ(MessageOf([] { DAziZada::CheckRangeObjPath(u"", 0, 1, 3, TZozParam::ActiveSheet); }),
            "Invalid value for parameter \"ActiveSheet\": 0 is not on the range 1 - 3");
}

TEST(ExcelFileChecks, ShortFormsAndHelpers) {
  DAziZada xls;
  xls.NewFile(2);
  EXPECT_EQ(xls.GetSheetIndex(u"Sheet2"), 2);
  EXPECT_NE(MessageOf([&] { xls.GetSheetIndex(u"Nowhere"); }), "");
  xls.SetCellValue(4, 3, 1.0, -1);
  xls.SetCellValue(4, 7, u"g", -1);
  int32_t xf = -1;
  EXPECT_EQ(xls.GetCellValueIndexed(4, 2, xf).AsString(), u"g");
  xls.SetRowHeight(4, 600);
  xls.SetRowHidden(4, true);
  EXPECT_EQ(xls.GetRowHeight(4, true), 0);
  EXPECT_EQ(xls.GetRowHeight(4, false), 600);
  xls.SetRowOutlineLevel(5, 3);
  EXPECT_EQ(xls.GetRowOutlineLevel(5), 3);
  EXPECT_EQ(xls.GetRowOutlineLevel(6), 0);
  EXPECT_EQ(xls.Get_DefaultFormatId(), 0);

  EXPECT_EQ(DAziZada::GetWorkbook(&xls), &xls.Workbook());
  EXPECT_EQ(&DAziZada::EncodingNotNull(nullptr), &TUTF8EncodingNoBom::Instance());
  const TEncoding latin(1252);
  EXPECT_EQ(&DAziZada::EncodingNotNull(&latin), &latin);
  int32_t a = 1, b = 2;
  DAziZada::Swap(a, b);
  EXPECT_EQ(a * 10 + b, 21);

  // A comment given as plain text takes the new comments' font.
  xls.SetComment(2, 2, u"Check the units", u"Reviewer", nullptr);
  const TRichString comment = xls.GetComment(2, 2);
  EXPECT_EQ(comment.ToString(), u"Check the units");
  ASSERT_EQ(comment.RTFRunCount(), 1);
  EXPECT_EQ(comment.RTFRun(0).FirstChar, 0);
  EXPECT_EQ(comment.RTFRun(0).Font.FName, u"Tahoma");
  EXPECT_EQ(comment.RTFRun(0).Font.FSize20, 180);
  EXPECT_EQ(xls.GetCommentAuthor(2, 2), u"Reviewer");
}

TEST(ExcelFileVirtualMode, OpenRaisesTheEndOfReadingAndRefusesVirtualReads) {
  TTempFolder folder;
  {
    DAziZada source;
    source.NewFile(2);
    source.SetCellValue(1, 1, u"kept", -1);
    source.Save(folder.File("book.xlsx"));
    source.Save(folder.File("book.pxl"));
  }
  DAziZada xls;
  std::vector<std::string> seen;
  xls.VirtualCellEndReading = [&](TExcelFile& sender, TVirtualCellEndReadingEventArgs&) {
    seen.push_back(&sender == &xls ? "end " + std::string(xls.Get_ActiveFileName().size() > 0 ? "named" : "unnamed")
                                   : "other");
  };
  xls.Open(folder.File("book.xlsx"));
  EXPECT_EQ(seen, std::vector<std::string>{"end named"});
  EXPECT_NE(MessageOf([&] { xls.Open(folder.File("missing.xlsx")); }), "");
  EXPECT_EQ(seen.size(), 1u);

  DAziZada virt;
  virt.NewFile(1);
  virt.SetCellValue(1, 1, u"before", -1);
  virt.Set_VirtualMode(true);
  EXPECT_TRUE(virt.Get_VirtualMode());
  EXPECT_EQ(MessageOf([&] { virt.Open(folder.File("book.pxl")); }),
            "Reading Pocket Excel files in virtual mode is not supported yet; turn VirtualMode off to open the "
            "file.");
  EXPECT_EQ(virt.GetCellValue(1, 1).AsString(), u"before");
  virt.Set_VirtualMode(false);
  virt.Open(folder.File("book.xlsx"));
  EXPECT_EQ(virt.GetCellValue(1, 1).AsString(), u"kept");
}

// The records a reader hands over: the start record lists the sheets and
// starts at the first; the cell record moves NextSheet on when the cells
// reach another sheet, and tells when the application changed it.
TEST(ExcelFileVirtualMode, EventRecords) {
  DAziZada xls;
  xls.NewFile(3);
  const TVirtualCellStartReadingEventArgs start(xls);
  EXPECT_EQ(start.SheetNames(), (std::vector<UString>{u"Sheet1", u"Sheet2", u"Sheet3"}));
  EXPECT_EQ(start.NextSheet(), u"Sheet1");

  auto names = std::make_shared<std::vector<UString>>(start.SheetNames());
  TVirtualCellReadEventArgs e(TVirtualCellValue(), UString(), names);
  e.SetData(1, 4, 2, TCellValue(7.0), 15, 0);
  EXPECT_EQ(e.NextSheet(), u"Sheet1");
  EXPECT_EQ(e.Cell().Row() * 100 + e.Cell().Col(), 402);
  EXPECT_EQ(e.Cell().XF(), 15);
  e.Set_NextSheet(u"Sheet3");
  EXPECT_TRUE(e.ChangedSheet());
  e.SetData(1, 5, 2, TCellValue(8.0), 15, 0);
  EXPECT_FALSE(e.ChangedSheet());
  EXPECT_EQ(e.NextSheet(), u"Sheet3");
  e.SetData(3, 1, 1, TCellValue(), 0, 2);
  EXPECT_EQ(e.NextSheet(), u"Sheet3");
  e.SetData(4, 1, 1, TCellValue(), 0, 3);
  EXPECT_EQ(e.NextSheet(), u"");

  TVirtualCellReadEventArgs raised;
  int calls = 0;
  xls.OnVirtualCellRead(xls, raised);
  xls.VirtualCellRead = [&](TExcelFile&, TVirtualCellReadEventArgs& args) {
    ++calls;
    args.Set_NextSheet(u"");
  };
  xls.OnVirtualCellRead(xls, raised);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(raised.ChangedSheet());
}

} }  // namespace
}  // namespace dedodiv
