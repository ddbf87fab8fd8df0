// The text before "!" of a formula reference turned into extern-sheet
// entries: file and sheet parts, sheet ranges, sheets that do not exist,
// numbered package links, and the errors with their messages.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

TEST(ExcelFileExtern, FileAndSheetParts) {
  struct TCase {
    const char16_t* Text;
    const char16_t* File;
    const char16_t* Sheets;
  } cases[] = {
      {u"[Book1.xlsx]Sheet1", u"Book1.xlsx", u"Sheet1"},
      {u"Sheet1", u"", u"Sheet1"},
      {u"C:\\data\\[Book1.xlsx]A:B", u"C:\\data\\Book1.xlsx", u"A:B"},
      {u"]Sheet1", u"", u"]Sheet1"},  // "]" first is no file part
  };
  for (const TCase& c : cases) {
    UString file, sheets;
    DAziZada::GetExternalFileLink(nullptr, c.Text, false, file, sheets);
    EXPECT_EQ(file, c.File);
    EXPECT_EQ(sheets, c.Sheets);
  }
  UString first, last;
  DAziZada::SplitSheetNames(u"Sheet1", first, last);
  EXPECT_EQ(first + u"|" + last, u"Sheet1|Sheet1");
  DAziZada::SplitSheetNames(u"Sheet1:Sheet3", first, last);
  EXPECT_EQ(first + u"|" + last, u"Sheet1|Sheet3");
  EXPECT_EQ(MessageOf([&] { DAziZada::SplitSheetNames(u"a:b:c", first, last); }), "Invalid Cell: \"a:b:c\"");
}

TEST(ExcelFileExtern, EntriesOfThisWorkbookAndOthers) {
  DAziZada xls;
  xls.NewFile(3);
  bool isLocal = false;
  int32_t firstSheet = 0;
  auto entry = [&](const char16_t* text, bool allowRange) {
    return xls.GetExternSheetFull(text, allowRange, false, false, false, false, isLocal, firstSheet);
  };
  const int32_t span = entry(u"Sheet1:Sheet3", true);
  EXPECT_TRUE(isLocal);
  EXPECT_EQ(firstSheet, 0);
  bool isExternal = true;
  std::u16string book, s1, s2;
  xls.GetSheetsFromExternSheet(span, isExternal, book, s1, s2);
  EXPECT_FALSE(isExternal);
  EXPECT_EQ(s1 + u":" + s2, u"Sheet1:Sheet3");
  EXPECT_EQ(entry(u"Sheet1:Sheet3", true), span);  // found again, not added

  // A sheet that does not exist is a deleted sheet's entry, not an error.
  entry(u"Nowhere", false);
  EXPECT_EQ(firstSheet, 0xFFFF);
  int32_t first = 0, last = 0;
  xls.GetExternSheetIndexes(u"", first, last, true, true);
  EXPECT_EQ(first, 0xFFFE);

  const int32_t other = entry(u"[other.xlsx]Data", false);
  EXPECT_FALSE(isLocal);
  xls.GetSheetsFromExternSheet(other, isExternal, book, s1, s2);
  EXPECT_TRUE(isExternal);
  EXPECT_EQ(book + u"|" + s1, u"other.xlsx|Data");
  EXPECT_EQ(xls.GetExternSheet(u"other.xlsx", u"Data", u"Data"), other);

  // Link 0 of a package formula is this workbook.
  xls.GetExternSheetFull(u"[0]Sheet2", false, true, false, false, false, isLocal, firstSheet);
  EXPECT_TRUE(isLocal);
  EXPECT_EQ(firstSheet, 1);

  const struct {
    std::function<void()> Call;
    std::string Message;
  } cases[] = {
      {[&] { entry(u"Sheet1:Sheet2", false); }, "Invalid Cell: \"Sheet1:Sheet2\""},
      {[&] { entry(u"Sheet1:Nowhere", true); }, "Sheet does not exist: \"Nowhere\""},
      {[&] { entry(u"[b.xlsx]A:B", false); }, "Invalid Cell: \"A:B\""},
      {[&] { entry(u"[b.xlsx]:B", true); }, "Sheet does not exist: \"\""},
      {[&] { xls.GetExternSheetFull(u"[7]Data", false, true, false, false, false, isLocal, firstSheet); },
       "Invalid Cell: \"[7]Data\""},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageOf(c.Call), c.Message);
}

} }  // namespace
}  // namespace dedodiv
