// Print and protection records of .xls sheets, and the format extension
// records of the globals, in an .xls copy as python3-olefile and xlrd read
// it: records that hold only what a new sheet holds (a sheet not protected,
// no password, an empty page-break list, the default header and footer
// flags, a validation list or reference table with no entry) come back as
// they were read, in their substream; extension records
// whose checksum names other XFs than the file's are carried as read; manual
// page breaks move with the rows and columns inserted and deleted before them,
// and those past the format's last column go back as read; fonts keep their
// palette colour beside the colour of a format extension, and named styles
// their STYLEEX records.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "support/peer_script.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const std::string kPython = "/usr/bin/python3";

// The peer's lines, sorted: "<substream> <kind> <record id> <body>".
std::vector<std::string> PeerLines(const std::string& script, const std::vector<uint8_t>& bytes) {
  std::string text;
  EXPECT_TRUE(::testing_support::RunPeerScript(kPython, script, bytes, text));
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

bool IsFormatExtension(const std::string& line) {
  return line.find(" 087c ") != std::string::npos || line.find(" 087d ") != std::string::npos;
}

std::vector<std::string> Without(std::vector<std::string> lines, bool (*drop)(const std::string&)) {
  lines.erase(std::remove_if(lines.begin(), lines.end(), drop), lines.end());
  return lines;
}

size_t CountOf(const std::vector<std::string>& lines, const std::string& id) {
  return size_t(std::count_if(lines.begin(), lines.end(),
                              [&](const std::string& l) { return l.find(" " + id + " ") != std::string::npos; }));
}

std::vector<uint8_t> SavedAsXls(DAziZada& xls) {
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xls);
  return out.Data();
}

TEST(XlsSheetSettingsRecords, RecordsHoldingTheDefaultsComeBackAsRead) {
  if (!::testing_support::PythonHasModule(kPython, "olefile")) GTEST_SKIP() << "python3 with olefile not available";
  struct {
    const char* file;
    const char* what;
    bool keepsFormatExtensions;  // the extension records are carried as read, not made anew from the formats
  } const cases[] = {
      {"xls_print_protect_libreoffice.xls", "PROTECT 1 with PASSWORD 0, PROTECT 0 in an embedded chart", false},
      {"../corpus/poi/45322.xls", "empty HORIZONTALPAGEBREAKS and VERTICALPAGEBREAKS, PROTECT 0", false},
      {"../corpus/poi/47920.xls", "HEADERFOOTER with the default flags", false},
      {"../corpus/poi/52527.xls", "PROTECT 0 and HEADERFOOTER in an embedded chart", false},
      {"../corpus/poi/49931.xls", "HEADERFOOTER of custom views, seven views sharing one id", false},
      {"../corpus/poi/45538_classic_Header.xls", "HEADERFOOTER of embedded charts, XFEXT for another set of XFs",
       true},
      {"../corpus/poi/26100.xls", "DVAL with no DV record", false},
      {"../corpus/poi/MissingBits.xls", "EXTERNSHEET with no entry", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.what);
    const std::vector<uint8_t> original = ReadBytes(Fixture(c.file));
    ASSERT_FALSE(original.empty());
    DAziZada xls;
    auto in = TMemoryStream_Create(original);
    xls.Open(*in, TFileFormats::Xls);
    const std::vector<std::string> before = PeerLines("olefile_record_bodies", original);
    const std::vector<std::string> after = PeerLines("olefile_record_bodies", SavedAsXls(xls));
    ASSERT_FALSE(before.empty());
    if (c.keepsFormatExtensions) {
      EXPECT_GT(CountOf(before, "087d"), 0u);
      EXPECT_EQ(after, before);
    } else {
      // Extension records that were read into the formats are written from them, with their own layout.
      EXPECT_EQ(Without(after, IsFormatExtension), Without(before, IsFormatExtension));
    }
  }
}

// The extension records of 45538_classic_Header.xls were written for 238 XFs,
// the file holds 237: they are not read into the formats. A format that needs
// extension records of its own (a theme colour) makes the save write those,
// with one checksum record for the XFs saved, and leave the file's out with a
// trace entry; re-read, the cell keeps its theme colour.
TEST(XlsSheetSettingsRecords, UnappliedFormatExtensionsGiveWayToTheSavedFormatsOwn) {
  if (!::testing_support::PythonHasModule(kPython, "olefile")) GTEST_SKIP() << "python3 with olefile not available";
  const std::vector<uint8_t> original = ReadBytes(Fixture("../corpus/poi/45538_classic_Header.xls"));
  DAziZada xls;
  auto in = TMemoryStream_Create(original);
  xls.Open(*in, TFileFormats::Xls);
  xls.Set_ActiveSheet(1);
  TZozFormat themed = xls.GetFormat(0);
  themed.Font.FColor = TExcelColor::FromTheme(TThemeColor::Accent2, -0.25);
  xls.SetCellFormat(1, 1, xls.AddFormat(themed));

  std::vector<std::u16string> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) {
    if (e.Get_Message().find(u"format extension records") != std::u16string::npos) traced.push_back(e.Get_Message());
  });
  const std::vector<uint8_t> copy = SavedAsXls(xls);
  capture.Stop();
  EXPECT_EQ(traced.size(), 1u);

  const std::vector<std::string> lines = PeerLines("olefile_record_bodies", copy);
  EXPECT_EQ(CountOf(lines, "087c"), 1u);
  for (const std::string& line : PeerLines("olefile_record_bodies", original))
    if (IsFormatExtension(line)) EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 0) << line;

  DAziZada back;
  auto again = TMemoryStream_Create(copy);
  back.Open(*again, TFileFormats::Xls);
  back.Set_ActiveSheet(1);
  const TExcelColor color = back.GetFormat(back.GetCellFormat(1, 1)).Font.FColor;
  EXPECT_EQ(color.Get_ColorType(), TColorType::Theme);
  EXPECT_EQ(color.Get_Theme(), TThemeColor::Accent2);
  EXPECT_NEAR(color.Get_Tint(), -0.25, 1e-4);
}

// Two rows inserted above the first break and column A deleted: xlrd reads
// the copy's breaks above rows 6 and 10 (0-based 5 and 9) and left of column B.
TEST(XlsSheetSettingsRecords, PageBreaksMoveWithInsertedRowsAndDeletedColumns) {
  if (!::testing_support::PythonHasModule(kPython, "xlrd")) GTEST_SKIP() << "python3 with xlrd not available";
  const std::vector<uint8_t> original = ReadBytes(Fixture("xls_print_protect_libreoffice.xls"));
  ASSERT_EQ(PeerLines("xlrd_page_breaks", original),
            (std::vector<std::string>{"1 hbreak 3 0 255", "1 hbreak 7 0 255", "1 vbreak 2 0 65535"}));
  DAziZada xls;
  auto in = TMemoryStream_Create(original);
  xls.Open(*in, TFileFormats::Xls);
  xls.Set_ActiveSheet(2);
  xls.InsertAndCopyRange(TXlsCellRange::Create(2, 1, 3, 1), 2, 1, 1, TZozInsertMode::ShiftRowDown,
                         TRangeCopyMode::None);
  xls.DeleteRange(TXlsCellRange::Create(1, 1, 1, 1), TZozInsertMode::ShiftColRight);
  EXPECT_EQ(PeerLines("xlrd_page_breaks", SavedAsXls(xls)),
            (std::vector<std::string>{"1 hbreak 5 0 255", "1 hbreak 9 0 255", "1 vbreak 1 0 65535"}));
}

// LibreOffice writes the vertical breaks of its wider sheets past the 256
// columns of the format as they are (columns 300 and 1023 here): the copy
// keeps them, where the save refused the workbook ("Too many columns").
TEST(XlsSheetSettingsRecords, VerticalBreaksPastTheLastColumnGoBackAsRead) {
  if (!::testing_support::PythonHasModule(kPython, "xlrd")) GTEST_SKIP() << "python3 with xlrd not available";
  const std::vector<uint8_t> original = ReadBytes(Fixture("copies_page_breaks_libreoffice.xls"));
  ASSERT_EQ(PeerLines("xlrd_page_breaks", original),
            (std::vector<std::string>{"0 hbreak 2 0 255", "0 vbreak 1023 0 65535", "0 vbreak 3 0 65535",
                                      "0 vbreak 300 0 65535"}));
  DAziZada xls;
  auto in = TMemoryStream_Create(original);
  xls.Open(*in, TFileFormats::Xls);
  const std::vector<uint8_t> copy = SavedAsXls(xls);
  EXPECT_EQ(PeerLines("olefile_record_bodies", copy), PeerLines("olefile_record_bodies", original));
  EXPECT_EQ(PeerLines("xlrd_page_breaks", copy), PeerLines("xlrd_page_breaks", original));

  // A column inserted before B moves them all one column right.
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 2, 1, 2), 1, 2, 1, TZozInsertMode::ShiftColRight,
                         TRangeCopyMode::None);
  EXPECT_EQ(PeerLines("xlrd_page_breaks", SavedAsXls(xls)),
            (std::vector<std::string>{"0 hbreak 2 0 255", "0 vbreak 1024 0 65535", "0 vbreak 301 0 65535",
                                      "0 vbreak 4 0 65535"}));
}

// Workbooks of a 2007-family writer give fonts a finer colour in XFEXT
// records (a theme colour) beside the palette colour of their FONT record.
// The copy writes the palette colour the FONT record was read with (it was
// one derived from the theme colour, red FF0000 coming back FF8080), so
// that xlrd draws every cell in the colour it drew it in before.
TEST(XlsSheetSettingsRecords, FontsKeepTheirPaletteColourBesideAnExtensionColour) {
  if (!::testing_support::PythonHasModule(kPython, "xlrd")) GTEST_SKIP() << "python3 with xlrd not available";
  for (const char* file :
       {"../corpus/poi/SampleSS.xls", "../corpus/poi/54686_fraction_formats.xls", "../corpus/poi/64261.xls"}) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> original = ReadBytes(Fixture(file));
    DAziZada xls;
    auto in = TMemoryStream_Create(original);
    xls.Open(*in, TFileFormats::Xls);
    const std::vector<std::string> before = PeerLines("xlrd_font_colours", original);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(PeerLines("xlrd_font_colours", SavedAsXls(xls)), before);
  }
}

// Built-in styles of a localized writer: those above id 9 are STYLE records
// of their localized name ("20% - Акцент1"), those of ids 0 to 9 STYLE
// records of their id; each STYLEEX record holds the localized name. Every
// style keeps its STYLEEX record in the copy, with the name as read (they
// were left out for all but the styles of English names).
TEST(XlsSheetSettingsRecords, LocalizedBuiltInStylesKeepTheirExtensionRecords) {
  if (!::testing_support::PythonHasModule(kPython, "olefile")) GTEST_SKIP() << "python3 with olefile not available";
  for (const char* file : {"../corpus/poi/empty.xls", "../corpus/poi/BooleanFunctionsTestCaseData.xls"}) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> original = ReadBytes(Fixture(file));
    DAziZada xls;
    auto in = TMemoryStream_Create(original);
    xls.Open(*in, TFileFormats::Xls);
    const std::vector<std::string> before = PeerLines("olefile_styles", original);
    ASSERT_GT(before.size(), 40u);
    EXPECT_EQ(PeerLines("olefile_styles", SavedAsXls(xls)), before);
  }
}

} }  // namespace
}  // namespace dedodiv
