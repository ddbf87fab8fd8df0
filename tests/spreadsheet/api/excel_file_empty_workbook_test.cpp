// The empty workbooks a new workbook starts from, one per Excel version
// (resources/empty_files/EmptyFiles.zip): each member opens in this library
// as python3-olefile and python3-xlrd read it (their answers recorded in
// tests/fixtures/empty_files_peers.txt by make_empty_files_peers.py), the
// format picks the member, and NewFile(count, format) starts from it.

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

// The recorded lines of one member, in order.
std::vector<std::string> Recorded(const std::string& member) {
  std::ifstream in(Fixture("empty_files_peers.txt"));
  std::vector<std::string> out;
  std::string line;
  bool mine = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      mine = line == "[" + member + "]";
      continue;
    }
    if (mine) out.push_back(line);
  }
  return out;
}

std::string Narrow(const UString& s) { return std::string(s.begin(), s.end()); }

// The FONT, XF and STYLE records of the workbook globals, counted on the
// records themselves; fonts as the indexes they take (index 4 is never
// given, so a fifth record is font 5).
std::string RecordCounts(TMemoryStream& stream) {
  stream.SetPosition(0);
  TOle2File file(stream);
  file.SelectStream(u"Workbook");
  std::vector<uint8_t> bytes(size_t(file.Length()));
  file.Read(bytes.data(), int64_t(bytes.size()));
  int fonts = 0, xfs = 0, styles = 0;
  for (size_t at = 0; at + 4 <= bytes.size();) {
    const uint32_t id = bytes[at] | uint32_t(bytes[at + 1]) << 8;
    const size_t length = bytes[at + 2] | size_t(bytes[at + 3]) << 8;
    fonts += id == 0x0031;
    xfs += id == 0x00E0;
    styles += id == 0x0293;
    at += 4 + length;
    if (id == 0x000A) break;  // the end of the globals
  }
  if (fonts > 4) ++fonts;
  return "fonts " + std::to_string(fonts) + " xfs " + std::to_string(xfs) + " styles " + std::to_string(styles);
}

struct TEmptyCase {
  TExcelFileFormat Format;
  const char* Member;
};

const TEmptyCase kCases[] = {
    {TExcelFileFormat::v2003, "EmptyWorkbook.xls"},     {TExcelFileFormat::v2007, "EmptyWorkbook2007.xls"},
    {TExcelFileFormat::v2010, "EmptyWorkbook2010.xls"}, {TExcelFileFormat::v2013, "EmptyWorkbook2013.xls"},
    {TExcelFileFormat::v2016, "EmptyWorkbook2016.xls"}, {TExcelFileFormat::v2019, "EmptyWorkbook2019.xls"},
    {TExcelFileFormat::v2021, "EmptyWorkbook2019.xls"}, {TExcelFileFormat::v2023, "EmptyWorkbook2023.xls"},
    {TExcelFileFormat(42), "EmptyWorkbook.xls"},
};

TEST(EmptyWorkbooks, EachOpensAsThePeersReadIt) {
  for (const TEmptyCase& c : kCases) {
    SCOPED_TRACE(c.Member);
    EXPECT_EQ(Narrow(TWorkSheet::EmptyWorkbookName(c.Format)), c.Member);
    const std::vector<std::string> recorded = Recorded(c.Member);
    ASSERT_FALSE(recorded.empty());

    std::unique_ptr<TMemoryStream> stream = TWorkSheet::GetEmptyWorkbook(c.Format);
    EXPECT_EQ(stream->Position(), 0);
    std::vector<std::string> ours;
    {
      TOle2File file(*stream);
      for (const UString& name : file.ListStreams()) {
        file.SelectStream(name);
        // Listed as a path: each component after a U+0000, the root's first.
        const UString last = name.substr(name.rfind(u'\0') + 1);
        ours.push_back("stream " + Narrow(last) + " " + std::to_string(file.Length()));
      }
      // olefile lists the streams by name.
      std::sort(ours.begin(), ours.end());
    }
    stream->SetPosition(0);
    DAziZada xls;
    xls.Open(*stream, TFileFormats::Xls);
    for (int32_t s = 1; s <= xls.Get_SheetCount(); ++s) {
      xls.Set_ActiveSheet(s);
      ours.push_back("sheet " + Narrow(xls.Get_SheetName()));
    }
    xls.Set_ActiveSheet(1);
    const TZozFont font = xls.GetFont(0);
    ours.push_back("font " + Narrow(font.FName) + " " + std::to_string(font.FSize20));
    ours.push_back("rowheight " + std::to_string(xls.Get_DefaultRowHeight()));
    ours.push_back("defcolwidth " + std::to_string(xls.Workbook().Sheets().Item(0).Columns->DefColWidthChars));
    ours.push_back(RecordCounts(*stream));
    EXPECT_EQ(ours, recorded);
  }
}

TEST(EmptyWorkbooks, NewFileStartsFromTheVersionsWorkbook) {
  struct {
    TExcelFileFormat Format;
    int32_t Sheets;
    const char16_t* Font;
    int32_t RowHeight;
  } const cases[] = {
      {TExcelFileFormat::v2003, 1, u"Arial", 255},
      {TExcelFileFormat::v2007, 3, u"Calibri", 300},
      {TExcelFileFormat::v2021, 2, u"Calibri", 285},
      {TExcelFileFormat::v2023, 5, u"Aptos Narrow", 285},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Format));
    DAziZada xls;
    xls.NewFile(c.Sheets, c.Format);
    ASSERT_EQ(xls.Get_SheetCount(), c.Sheets);
    EXPECT_EQ(xls.Get_ActiveSheet(), 1);
    EXPECT_EQ(xls.Get_SheetName(), u"Sheet1");
    EXPECT_EQ(xls.GetFont(0).FName, c.Font);
    EXPECT_EQ(xls.Get_DefaultRowHeight(), c.RowHeight);
    EXPECT_EQ(xls.Get_ActiveFileName(), u"");

    // Cells go in and the workbook survives an .xls round trip.
    xls.Set_ActiveSheet(c.Sheets);
    xls.SetCellValue(1, 1, TCellValue(2.5), -1);
    TMemoryStream saved;
    xls.Save(saved, TFileFormats::Xls);
    saved.SetPosition(0);
    DAziZada back;
    back.Open(saved, TFileFormats::Xls);
    ASSERT_EQ(back.Get_SheetCount(), c.Sheets);
    back.Set_ActiveSheet(c.Sheets);
    EXPECT_EQ(back.GetCellValue(1, 1), TCellValue(2.5));
  }
}

TEST(EmptyWorkbooks, NewFileRefusesSheetCountsOutOfRange) {
  for (int32_t count : {0, -1, 65532}) {
    DAziZada xls;
    EXPECT_THROW(xls.NewFile(count, TExcelFileFormat::v2019), EDedoDivException) << count;
  }
}

TEST(EmptyWorkbooks, SheetsInsertIntoATemplateWorkbook) {
  DAziZada xls;
  xls.NewFile(1, TExcelFileFormat::v2016);
  xls.InsertAndCopySheets(0, 1, 2);
  ASSERT_EQ(xls.Get_SheetCount(), 3);
  xls.Set_ActiveSheet(3);
  EXPECT_EQ(xls.Get_SheetName(), u"Sheet1");
  xls.SetCellValue(2, 2, TCellValue(UString(u"kept")), -1);
  xls.InsertAndCopySheets(3, 4, 1);
  ASSERT_EQ(xls.Get_SheetCount(), 4);
  xls.Set_ActiveSheet(4);
  EXPECT_EQ(xls.GetCellValue(2, 2), TCellValue(UString(u"kept")));
}

} }  // namespace
}  // namespace dedodiv
