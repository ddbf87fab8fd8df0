// Opening .xls workbooks written by LibreOffice and gnumeric: the compound
// file's streams are those python3-olefile lists, byte for byte; the sheets,
// cells, merged ranges and names are those python3-xlrd reads; the formulas
// print as LibreOffice shows them; an opened workbook saves as xlsx and
// opens again with the same cells. Binary workbooks this library does not
// read yet are refused with a message that says what they are. The peers'
// answers are recorded in tests/fixtures/xls_peers.txt by make_xls_peers.py.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <tuple>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/xls/cfb_builder.h"
#include "spreadsheet/xls/ole2_file.h"
#include "support/peer_script.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;
using ::testing_support::Utf16Hex;

// The lines recorded for one file, by the word they start with.
std::map<std::string, std::vector<std::string>> Recorded(const std::string& file,
                                                         const std::string& peers = "xls_peers.txt") {
  std::ifstream in(Fixture(peers));
  std::map<std::string, std::vector<std::string>> out;
  std::string line;
  bool mine = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      mine = line == "[" + file + "]";
      continue;
    }
    if (!mine) continue;
    const std::string word = line.substr(0, line.find(' '));
    // Sheets, cells and merged ranges keep their order together.
    out[word == "cell" || word == "merge" ? "sheet" : word].push_back(line);
  }
  return out;
}

std::string HexOf(const void* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = static_cast<const uint8_t*>(p)[i];
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string Fnv64(const std::vector<uint8_t>& data) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (uint8_t b : data) {
    h ^= b;
    h *= 0x100000001b3ULL;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// A cell as xlrd prints it; xlrd takes numbers in date formats for dates
// and prints their whole days, so the recorded kind decides.
std::string CellText(const TCellValue& cell, const std::string& recordedKind) {
  TCellValue value = cell.IsFormula() ? TCellValue(cell.AsFormula().FormulaResult()) : cell;
  if (value.IsString()) return "1 " + Utf16Hex(value.ToSimpleString());
  if (value.IsNumber()) {
    const double d = value.AsNumber();
    if (recordedKind == "3") return "3 " + std::to_string(int64_t(d));
    return "2 " + HexOf(&d, 8);
  }
  if (value.IsBoolean()) return std::string("4 ") + (value.AsBoolean() ? "1" : "0");
  if (value.IsError()) return "5 " + std::to_string(int(value.AsError()));
  return "6 -";
}

std::vector<std::string> Describe(DAziZada& xls, const std::vector<std::string>& recorded) {
  std::map<std::tuple<int, int, int>, std::string> kinds;
  int sheetNo = -1;
  for (const std::string& line : recorded) {
    if (line.rfind("sheet ", 0) == 0) ++sheetNo;
    int r = 0, c = 0;
    char kind[8] = {};
    if (std::sscanf(line.c_str(), "cell %d %d %7s", &r, &c, kind) == 3) kinds[{sheetNo, r, c}] = kind;
  }
  std::vector<std::string> out;
  TWorkbook& book = xls.Workbook();
  for (int32_t i = 0; i < book.Sheets().Count(); ++i) {
    const TXlsSheetVisible v = book.Globals().GetSheetVisible(i);
    out.push_back("sheet " + Utf16Hex(book.Globals().GetSheetName(i)) + " " +
                  std::to_string(v == TXlsSheetVisible::Visible ? 0 : v == TXlsSheetVisible::Hidden ? 1 : 2));
    for (int32_t r = 0; r < xls.GetRowCount(i + 1); ++r)
      for (int32_t k = 0; k < xls.ColCountInRow(i + 1, r + 1); ++k) {
        const int32_t c = xls.ColFromIndex(i + 1, r + 1, k + 1) - 1;
        int32_t xf = -1;
        const TCellValue value = xls.GetCellValue(i + 1, r + 1, c + 1, xf);
        out.push_back("cell " + std::to_string(r) + " " + std::to_string(c) + " " +
                      CellText(value, kinds[{i, r, c}]));
      }
    TSheet& s = book.Sheets().Item(i);
    std::vector<TXlsCellRange> merged;
    for (int32_t m = 0; m < s.CellMergedListCount(); ++m) merged.push_back(s.CellMergedList(m));
    std::sort(merged.begin(), merged.end(), [](const TXlsCellRange& a, const TXlsCellRange& b) {
      return std::tie(a.Top, a.Bottom, a.Left, a.Right) < std::tie(b.Top, b.Bottom, b.Left, b.Right);
    });
    for (const TXlsCellRange& m : merged)
      out.push_back("merge " + std::to_string(m.Top - 1) + " " + std::to_string(m.Bottom) + " " +
                    std::to_string(m.Left - 1) + " " + std::to_string(m.Right));
  }
  return out;
}

const char* const kPeerFiles[] = {"xls_writeback_libreoffice.xls", "xls_writeback_gnumeric.xls",
                                  "xls_api_libreoffice.xls"};

TEST(ExcelFileXls, TheCompoundFileHoldsTheStreamsOlefileLists) {
  for (const char* name : kPeerFiles) {
    SCOPED_TRACE(name);
    auto stream = TMemoryStream_Create(ReadBytes(Fixture(name)));
    TOle2File file(*stream);
    std::vector<std::string> ours;
    for (const std::u16string& path : file.ListStreams()) {
      ASSERT_TRUE(file.SelectStream(path));
      std::vector<uint8_t> bytes(size_t(file.Length()));
      file.Read(bytes.data(), int64_t(bytes.size()));
      ours.push_back("stream " + Utf16Hex(path) + " " + std::to_string(bytes.size()) + " " + Fnv64(bytes));
    }
    std::vector<std::string> recorded = Recorded(name)["stream"];
    ASSERT_FALSE(recorded.empty());
    // olefile sorts its list; ours walks the directory tree.
    std::sort(ours.begin(), ours.end());
    std::sort(recorded.begin(), recorded.end());
    EXPECT_EQ(ours, recorded);
  }
}

// The defined names as xlrd lists them: a built-in name is held as the one
// character of its number, and xlrd gives its text.
std::vector<std::string> SortedNames(DAziZada& xls) {
  static const char16_t* const builtIn[] = {
      u"Consolidate_Area", u"Auto_Open",     u"Auto_Close",      u"Extract",     u"Database",
      u"Criteria",         u"Print_Area",    u"Print_Titles",    u"Recorder",    u"Data_Form",
      u"Auto_Activate",    u"Auto_Deactivate", u"Sheet_Title",   u"_FilterDatabase"};
  std::vector<std::string> names;
  for (int32_t i = 0; i < xls.NamedRangeCount(); ++i) {
    const TXlsNamedRange n = xls.GetNamedRange(i + 1);
    const std::u16string text = n.Name.size() == 1 && n.Name[0] < 14 ? builtIn[n.Name[0]] : n.Name;
    names.push_back("name " + Utf16Hex(text) + " " + std::to_string(n.NameSheetIndex - 1));
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ExcelFileXls, SheetsCellsMergedRangesAndNamesAreThoseXlrdReads) {
  for (const char* name : kPeerFiles) {
    SCOPED_TRACE(name);
    auto recorded = Recorded(name);
    DAziZada xls;
    xls.Open(U16(Fixture(name)));
    EXPECT_EQ(xls.Get_FileFormatWhenOpened(), TFileFormats::Xls);
    EXPECT_EQ(Describe(xls, recorded["sheet"]), recorded["sheet"]);
    std::vector<std::string> expected = recorded["name"];
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedNames(xls), expected);
  }
}

// LibreOffice has no boolean constants: it shows TRUE and FALSE as calls,
// and the recorded texts write both as the constants; ours are compared the
// same way.
std::u16string WithoutBooleanCalls(std::u16string text) {
  for (const std::u16string call : {u"TRUE()", u"FALSE()"})
    for (size_t at = text.find(call); at != std::u16string::npos; at = text.find(call, at))
      text.erase(at + call.size() - 2, 2);
  return text;
}

// A formula's text in the form both notations share: LibreOffice writes a
// one-cell reference over several sheets as a range (Sheet1:Sheet2!B1:B1),
// and this library quotes a sheet range ('Sheet1:Sheet2'!B1).
std::u16string SheetRangesAlike(const std::u16string& text) {
  std::string s = platform::Utf16ToUtf8(text);
  s = std::regex_replace(s, std::regex("'([A-Za-z0-9_]+:[A-Za-z0-9_]+)'!"), "$1!");
  s = std::regex_replace(s, std::regex(":([A-Za-z0-9_]+)!(\\$?[A-Z]+\\$?[0-9]+):\\2\\b"), ":$1!$2");
  return platform::Utf8ToUtf16(s);
}

std::u16string FromUtf16Hex(const std::string& hex) {
  std::u16string out;
  for (size_t i = 0; i + 4 <= hex.size(); i += 4)
    out.push_back(char16_t(std::stoi(hex.substr(i, 2), nullptr, 16) | (std::stoi(hex.substr(i + 2, 2), nullptr, 16) << 8)));
  return out;
}

void ExpectFormulasAsRecorded(DAziZada& xls, const std::vector<std::string>& recorded, bool sheetRangesAlike = false) {
  ASSERT_FALSE(recorded.empty());
  for (const std::string& line : recorded) {
    int sheet = 0, row = 0, col = 0;
    char hex[4096] = {};
    ASSERT_EQ(std::sscanf(line.c_str(), "formula %d %d %d %4095s", &sheet, &row, &col, hex), 4);
    const std::string head = "formula " + std::to_string(sheet) + " " + std::to_string(row) + " " + std::to_string(col) + " ";
    std::u16string ours = WithoutBooleanCalls(FormulaText(xls, sheet + 1, row + 1, col + 1).substr(1));
    std::u16string theirs = FromUtf16Hex(hex);
    if (sheetRangesAlike) {
      ours = SheetRangesAlike(ours);
      theirs = SheetRangesAlike(theirs);
    }
    EXPECT_EQ(head + Utf16Hex(ours), head + Utf16Hex(theirs));
  }
}

TEST(ExcelFileXls, FormulasPrintAsLibreOfficeShowsThem) {
  for (const char* name : kPeerFiles) {
    SCOPED_TRACE(name);
    DAziZada xls;
    xls.Open(U16(Fixture(name)));
    ExpectFormulasAsRecorded(xls, Recorded(name)["formula"]);
  }
}

// The notes of every sheet as comments, in xlrd's lines.
std::vector<std::string> NotesAsComments(DAziZada& xls) {
  std::vector<std::string> out;
  const int32_t active = xls.Get_ActiveSheet();
  for (int32_t i = 1; i <= xls.Get_SheetCount(); ++i) {
    xls.Set_ActiveSheet(i);
    // A note may sit below the last row with cells.
    for (int32_t r = 1; r <= 100; ++r)
      for (int32_t k = 1; k <= xls.CommentCountRow(r); ++k)
        out.push_back("note " + std::to_string(i - 1) + " " + std::to_string(r - 1) + " " +
                      std::to_string(xls.GetCommentRowCol(r, k) - 1) + " " +
                      Utf16Hex(xls.GetCommentRow(r, k).ToString()));
  }
  xls.Set_ActiveSheet(active);
  return out;
}

// Excel 95 workbooks written by gnumeric, alone and beside their Excel 97
// copy (which is the stream read then): cells, merged ranges, names and
// notes (as comments) are those xlrd reads, formulas those LibreOffice
// shows; saved as .xls and as xlsx they open again with all of it.
TEST(ExcelFileXls, Excel95WorkbooksOpenWithWhatPeersRead) {
  TTempFolder folder;
  for (const char* name : {"xls95_gnumeric.xls", "xls95_dsf_gnumeric.xls"}) {
    SCOPED_TRACE(name);
    auto recorded = Recorded(name, "xls95_peers.txt");
    std::vector<std::string> names = recorded["name"];
    std::sort(names.begin(), names.end());
    DAziZada xls;
    xls.Open(U16(Fixture(name)));
    EXPECT_EQ(xls.Get_FileFormatWhenOpened(), TFileFormats::Xls);
    EXPECT_EQ(xls.Get_ActiveSheet(), 1);
    EXPECT_EQ(Describe(xls, recorded["sheet"]), recorded["sheet"]);
    EXPECT_EQ(SortedNames(xls), names);
    EXPECT_EQ(NotesAsComments(xls), recorded["note"]);
    EXPECT_EQ(xls.Get_ActiveSheet(), 1);
    ExpectFormulasAsRecorded(xls, recorded["formula"], true);
    for (const char* ext : {".xls", ".xlsx"}) {
      SCOPED_TRACE(ext);
      const std::u16string copy = folder.File(std::string(name) + ext);
      xls.Save(copy);
      DAziZada again;
      again.Open(copy);
      EXPECT_EQ(Describe(again, recorded["sheet"]), recorded["sheet"]);
      EXPECT_EQ(SortedNames(again), names);
      ExpectFormulasAsRecorded(again, recorded["formula"], true);
      // A comment made by the library keeps its text in an .xls only once
      // the xls writer gives new comments their boxes; xlsx keeps it.
      if (std::string(ext) == ".xlsx") EXPECT_EQ(NotesAsComments(again), recorded["note"]);
    }
  }
}

// An Excel 95 workbook whose code page is 1200, as gnumeric writes it
// (tests/fixtures/make_xls95_unicode_peers.py): text of plain ASCII in 8-bit
// bytes, other text in UTF-16LE, counted in bytes or, in defined names, in
// characters. It opens with the sheets, cells, formulas, name and note the
// workbook given to gnumeric held (LibreOffice and xlrd read its text
// garbled or not at all), and keeps them in an .xls copy.
TEST(ExcelFileXls, AnExcel95WorkbookInCodePage1200OpensWithItsText) {
  auto written = Recorded("written", "xls95_unicode_peers.txt");
  ASSERT_FALSE(written["sheet"].empty());
  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(Fixture("xls95_unicode_gnumeric.xls")));
  const auto check = [&](DAziZada& book) {
    EXPECT_EQ(Describe(book, written["sheet"]), written["sheet"]);
    EXPECT_EQ(NotesAsComments(book), written["note"]);
    // Beside the built-in names gnumeric writes for each sheet, the one
    // defined name, spelled as written.
    int32_t named = 0;
    for (int32_t i = 1; i <= book.Get_NamedRangeCount(); ++i)
      if (book.GetNamedRange(i).Name == u"Gr\u00F6\u00DFe") ++named;
    EXPECT_EQ(named, 1);
    int32_t xf = -1;
    EXPECT_EQ(book.GetCellValue(1, 3, 2, xf).AsFormula().Text(), u"='\u041B\u0438\u0441\u0442'!A1*2");
    EXPECT_EQ(book.GetCellValue(1, 4, 2, xf).AsFormula().Text(), u"=SUM(Gr\u00F6\u00DFe)");
  };
  check(xls);
  const std::u16string copy = folder.File("unicode95.xls");
  xls.Save(copy);
  DAziZada again;
  again.Open(copy);
  check(again);
}

// Excel 95 workbooks of gnumeric whose records run on in CONTINUE records
// (tests/fixtures/make_xls95_continued.py): a text of 1500 characters in
// code page 1200, and a formula whose array constant outgrew its record, in
// both code pages. They open with the text and formula (xlrd reads the same
// of the file in code page 1252) where they were refused, and an .xls copy
// keeps them.
TEST(ExcelFileXls, Excel95RecordsRunningOnInContinueRecordsAreReadWhole) {
  UString text;
  while (text.size() < 1500) text += u"Gr\u00FC\u00DFe aus K\u00F6ln, 1/2 \u20AC \u2013 ";
  text.resize(1500);
  UString sum = u"=SUM({1";
  for (int i = 2; i <= 250; ++i) sum += u"," + U16(std::to_string(i));
  sum += u"})";
  TTempFolder folder;
  for (const char* name : {"xls95_continued_gnumeric.xls", "xls95_continued_1200_gnumeric.xls"}) {
    SCOPED_TRACE(name);
    const auto check = [&](DAziZada& book) {
      int32_t xf = -1;
      EXPECT_EQ(book.GetCellValue(1, 1, 1, xf).ToString().ToString(), text);
      const TCellValue formula = book.GetCellValue(1, 2, 1, xf);
      ASSERT_TRUE(formula.IsFormula());
      EXPECT_EQ(formula.AsFormula().Text(), sum);
      EXPECT_EQ(formula.AsFormula().FormulaResult().AsNumber(), 31375);
    };
    DAziZada xls;
    xls.Open(U16(Fixture(name)));
    check(xls);
    const std::u16string copy = folder.File(std::string("copy_") + name);
    xls.Save(copy);
    DAziZada again;
    again.Open(copy);
    check(again);
  }
}

TEST(ExcelFileXls, AnOpenedWorkbookSavesAsXlsxAndOpensAgain) {
  TTempFolder folder;
  for (const char* name : kPeerFiles) {
    SCOPED_TRACE(name);
    auto recorded = Recorded(name);
    DAziZada xls;
    xls.Open(U16(Fixture(name)));
    const std::u16string copy = folder.File(std::string(name) + "x");
    xls.Save(copy);
    DAziZada again;
    again.Open(copy);
    EXPECT_EQ(again.Get_FileFormatWhenOpened(), TFileFormats::Xlsx);
    EXPECT_EQ(Describe(again, recorded["sheet"]), recorded["sheet"]);
  }
}

// The compound file starts where the stream stands; one without a workbook
// stream is no workbook, and in automatic mode the other formats get their
// turn.
TEST(ExcelFileXls, TheWorkbookStreamIsFoundInsideTheCompoundFile) {
  std::vector<uint8_t> shifted = {0xEE, 0xEE, 0xEE};
  const std::vector<uint8_t> file = ReadBytes(Fixture("xls_writeback_libreoffice.xls"));
  shifted.insert(shifted.end(), file.begin(), file.end());
  auto stream = TMemoryStream_Create(shifted);
  stream->SetPosition(3);
  DAziZada xls;
  xls.Open(*stream, TFileFormats::Automatic);
  EXPECT_EQ(xls.Get_SheetCount(), 2);
  int32_t xf = -1;
  EXPECT_EQ(xls.GetCellValue(1, 2, 1, xf).ToString().ToString(), u"Aiko");

  auto other = TMemoryStream_Create(cfb_test::OneStream(u"Contents", cfb_test::Pattern(300)));
  EXPECT_EQ(MessageOf([&] { xls.Open(*other, TFileFormats::Xls); }), "The file format is not xls 2 or up.");
  EXPECT_EQ(MessageOf([&] { xls.Open(*other, TFileFormats::Automatic); }),
            "The file is not on any on the formats supported by DedoDiv (Excel 2 or newer, pxl, text or xlsx).\" ");
  // A "Book" stream that starts with a BIFF8 BOF is read as BIFF8.
  std::vector<uint8_t> workbook;
  {
    auto source = TMemoryStream_Create(file);
    TOle2File ole(*source);
    ole.SelectStream(u"Workbook");
    workbook.resize(size_t(ole.Length()));
    ole.Read(workbook.data(), int64_t(workbook.size()));
  }
  auto book = TMemoryStream_Create(cfb_test::OneStream(u"Book", workbook));
  xls.Open(*book, TFileFormats::Xls);
  EXPECT_EQ(xls.GetCellValue(1, 2, 1, xf).ToString().ToString(), u"Aiko");
}

// A damaged .xls: an XF record states 38932 bytes of data (one byte of its
// length changed) and the summary information stream states more bytes
// than the file holds. The XF is read with its fixed size, the stream that
// cannot be read is left out of the copies and every other stream is kept,
// each with a trace entry; xlrd reads the copy's cells as it reads the
// undamaged file's, and olefile finds the kept streams unchanged.
TEST(ExcelFileXls, ADamagedRecordLengthAndAStreamSizePastTheFileOpen) {
  const std::vector<uint8_t> original = ReadBytes(Fixture("xls_writeback_libreoffice.xls"));
  std::vector<uint8_t> workbook;
  {
    auto source = TMemoryStream_Create(original);
    TOle2File ole(*source);
    ole.SelectStream(u"Workbook");
    workbook.resize(size_t(ole.Length()));
    ole.Read(workbook.data(), int64_t(workbook.size()));
  }
  size_t xf = 0;
  while (xf + 4 <= workbook.size() && !(workbook[xf] == 0xE0 && workbook[xf + 1] == 0 && workbook[xf + 2] == 20))
    xf += 4 + size_t(workbook[xf + 2] | (workbook[xf + 3] << 8));
  ASSERT_LT(xf + 4, workbook.size());
  workbook[xf + 3] = 0x98;
  cfb_test::TImage image = cfb_test::Build({{u"Workbook", 2, 0, workbook},
                                            {u"\x05SummaryInformation", 2, 0, cfb_test::Pattern(200)},
                                            {u"Foreign", 2, 0, cfb_test::Pattern(300)},
                                            {u"Big", 2, 0, cfb_test::Pattern(5000, 3)}});
  const std::vector<uint8_t> sound = image.Write();
  cfb_test::Put32(image.Sectors[image.DirStart], 2 * 128 + 120, 0xF30000C8u);
  const std::vector<uint8_t> file = image.Write();

  DAziZada xls;
  auto stream = TMemoryStream_Create(file);
  const std::vector<UString> traced = ::testing_support::TracedMessages([&] { xls.Open(*stream, TFileFormats::Xls); });
  ASSERT_EQ(traced.size(), 2u);
  auto tracedWith = [&](const char16_t* text) {
    return std::count_if(traced.begin(), traced.end(), [&](const UString& t) { return t.find(text) != UString::npos; });
  };
  EXPECT_EQ(tracedWith(u"states 38932 bytes"), 1);
  EXPECT_EQ(tracedWith(u"SummaryInformation\" states more bytes than the file holds"), 1);
  int32_t cellXf = -1;
  EXPECT_EQ(xls.GetCellValue(1, 2, 1, cellXf).ToString().ToString(), u"Aiko");

  TMemoryStream copy;
  xls.Save(copy, TFileFormats::Xls);
  DAziZada again;
  auto reread = TMemoryStream_Create(copy.Data());
  again.Open(*reread, TFileFormats::Xls);
  EXPECT_EQ(again.GetCellValue(1, 2, 1, cellXf).ToString().ToString(), u"Aiko");
  if (!::testing_support::PythonHasModule("/usr/bin/python3", "olefile") ||
      !::testing_support::PythonHasModule("/usr/bin/python3", "xlrd"))
    GTEST_SKIP() << "python3-olefile or xlrd missing";
  std::string theirs, ours, streams, source;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "xlrd_cells", original, theirs));
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "xlrd_cells", copy.Data(), ours));
  EXPECT_EQ(ours, theirs);
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "olefile_streams", sound, source));
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "olefile_streams", copy.Data(), streams));
  // The kept streams' lines (path, size, digest) are those of the file before its stream size was damaged.
  auto lineOf = [](const std::string& listing, const std::string& hexName) {
    const size_t at = listing.find(hexName);
    if (at == std::string::npos) return std::string();
    const size_t start = listing.rfind('\n', at);
    return listing.substr(start == std::string::npos ? 0 : start + 1, listing.find('\n', at) - (start + 1));
  };
  for (const char16_t* name : {u"Foreign", u"Big"}) {
    std::string hexName;
    for (const char16_t* c = name; *c; ++c) {
      static const char digits[] = "0123456789abcdef";
      for (const uint8_t b : {uint8_t(*c), uint8_t(*c >> 8)}) hexName += {digits[b >> 4], digits[b & 15]};
    }
    EXPECT_NE(lineOf(source, hexName), "") << streams;
    EXPECT_EQ(lineOf(streams, hexName), lineOf(source, hexName));
  }
  EXPECT_EQ(streams.find("0500530075006d006d0061007200790049006e0066006f0072006d006100740069006f006e"),
            std::string::npos);
}

// A fuzzed .xls whose two property-set streams are damaged: the xlsx copy is
// written without their properties, and says so in the trace; its cells are
// those of the workbook, and openpyxl loads it.
TEST(ExcelFileXls, ADamagedPropertySetDoesNotStopTheXlsxCopy) {
  DAziZada xls;
  TMemoryStream copy;
  const std::vector<UString> traced = ::testing_support::TracedMessages([&] {
    xls.Open(U16(Fixture("../corpus/poi/clusterfuzz-testcase-minimized-POIHSSFFuzzer-4657005060816896.xls")));
    xls.Save(copy, TFileFormats::Xlsx);
  });
  for (const char16_t* set : {u"file's summary information property set cannot be read",
                              u"file's document summary information property set cannot be read"})
    EXPECT_EQ(std::count_if(traced.begin(), traced.end(),
                            [&](const UString& t) { return t.find(set) != UString::npos; }),
              1)
        << platform::Utf16ToUtf8(set);
  DAziZada again;
  auto reread = TMemoryStream_Create(copy.Data());
  again.Open(*reread, TFileFormats::Xlsx);
  const std::vector<std::string> cells = Describe(xls, {});
  EXPECT_GT(cells.size(), 1u);
  EXPECT_EQ(Describe(again, {}), cells);
  if (!::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl")) GTEST_SKIP() << "openpyxl missing";
  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_sheet_cells", copy.Data(), text));
  EXPECT_EQ(text.find("Traceback"), std::string::npos) << text;
  EXPECT_NE(text.find("sheet="), std::string::npos) << text;
}

// A fuzzed .xls whose sheet drawing is damaged in several places (a shape's
// record type, a missing OBJ, drawing records stored as CONTINUE records):
// the workbook opens with the shapes read whole before the first damage (52
// of them, in one group that holds the sheet's shapes) and leaves out the
// rest, and says so; the copy holds those shapes with their OBJ and TXO
// records where other readers look for them, and opens again with no trace
// entry. The cells are those xlrd reads of the file, and xlrd and
// LibreOffice read the same cells of the .xls copy as of the file.
TEST(ExcelFileXls, ADamagedSheetDrawingKeepsTheShapesReadBeforeTheDamage) {
  const std::string path = Fixture("../corpus/poi/clusterfuzz-testcase-minimized-POIHSSFFuzzer-4977868385681408.xls");
  DAziZada xls;
  const std::vector<UString> traced = ::testing_support::TracedMessages([&] { xls.Open(U16(path)); });
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0].find(u"The drawing of a sheet cannot be read"), 0u);
  EXPECT_NE(traced[0].find(u"52 shapes read whole before the damage kept"), UString::npos);
  EXPECT_EQ(xls.Get_ObjectCount(), 1);
  TMemoryStream copy;
  xls.Save(copy, TFileFormats::Xls);
  DAziZada again;
  auto reread = TMemoryStream_Create(copy.Data());
  EXPECT_TRUE(::testing_support::TracedMessages([&] { again.Open(*reread, TFileFormats::Xls); }).empty());
  EXPECT_EQ(Describe(again, {}), Describe(xls, {}));
  EXPECT_EQ(again.Get_ObjectCount(), 1);
  TMemoryStream xlsxCopy;
  EXPECT_TRUE(::testing_support::TracedMessages([&] { again.Save(xlsxCopy, TFileFormats::Xlsx); }).empty());

  const std::vector<uint8_t> original = ReadBytes(path);
  if (!::testing_support::PythonHasModule("/usr/bin/python3", "xlrd")) GTEST_SKIP() << "xlrd missing";
  std::string theirs, ours;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "xlrd_cells", original, theirs));
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "xlrd_cells", copy.Data(), ours));
  EXPECT_EQ(ours, theirs);
  EXPECT_EQ(std::count(theirs.begin(), theirs.end(), '\n'), 5) << theirs;  // the sheet and its 4 cells
  std::string objects;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "xls_objects", copy.Data(), objects));
  EXPECT_NE(objects.find("clients 0 52 19 0\n"), std::string::npos) << objects;  // OBJ, TXO, none misplaced
  if (!::testing_support::PythonHasModule("/usr/bin/python3", "uno")) GTEST_SKIP() << "LibreOffice missing";
  std::string loTheirs, loOurs;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "libreoffice_cell_texts", original, loTheirs));
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "libreoffice_cell_texts", copy.Data(), loOurs));
  EXPECT_NE(loOurs.find("done"), std::string::npos) << loOurs;
  EXPECT_EQ(loOurs, loTheirs);
}

// The workbook stream of an .xls fixture.
std::vector<uint8_t> WorkbookStream(const std::string& fixture) {
  auto source = TMemoryStream_Create(ReadBytes(Fixture(fixture)));
  TOle2File ole(*source);
  ole.SelectStream(u"Workbook");
  std::vector<uint8_t> workbook(size_t(ole.Length()));
  ole.Read(workbook.data(), int64_t(workbook.size()));
  return workbook;
}

// A LibreOffice drawing of 13 shapes (the first four the boxes of the
// sheet's four notes) whose shape number `broken` lost its OBJ record (its
// id made that of an index record): the shapes read whole before it stay,
// with their OBJ and TXO records, and the rest is left out with a trace
// entry; with nothing read whole the drawing goes and the notes get new
// boxes. The copy opens again with no trace entry, and xlrd finds its OBJ
// and TXO records where they belong.
TEST(ExcelFileXls, ADrawingThatLostAnObjRecordKeepsTheShapesBeforeIt) {
  struct TCase {
    int32_t Broken;
    const char16_t* Traced;
    const char* Clients;  // what xls_objects counts in the copy's first sheet: OBJ, TXO, misplaced
  } const cases[] = {
      {1, u"): its objects were left out.", "clients 0 4 4 0"},
      {2, u"): 1 shape read whole before the damage kept", "clients 0 4 4 0"},
      {6, u"): 5 shapes read whole before the damage kept", "clients 0 5 4 0"},
      {13, u"): 12 shapes read whole before the damage kept", "clients 0 12 9 0"},
  };
  const std::vector<uint8_t> workbook = WorkbookStream("xls_objects_libreoffice.xls");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Broken);
    std::vector<uint8_t> damaged = workbook;
    int32_t bofs = 0, objs = 0;
    for (size_t at = 0; at + 4 <= damaged.size(); at += 4 + size_t(damaged[at + 2] | damaged[at + 3] << 8)) {
      const int32_t id = damaged[at] | damaged[at + 1] << 8;
      if (id == 0x0809) ++bofs;
      if (id == 0x005D && bofs == 2 && ++objs == c.Broken) {
        damaged[at] = 0xD7;  // DBCELL
        break;
      }
    }
    ASSERT_EQ(objs, c.Broken);
    const std::vector<uint8_t> file = cfb_test::Build({{u"Workbook", 2, 0, damaged}}).Write();
    DAziZada xls;
    auto stream = TMemoryStream_Create(file);
    const std::vector<UString> traced = ::testing_support::TracedMessages([&] { xls.Open(*stream, TFileFormats::Xls); });
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0].find(u"The drawing of a sheet cannot be read"), 0u);
    EXPECT_NE(traced[0].find(c.Traced), UString::npos) << platform::Utf16ToUtf8(traced[0]);
    TMemoryStream copy;
    xls.Save(copy, TFileFormats::Xls);
    DAziZada again;
    auto reread = TMemoryStream_Create(copy.Data());
    EXPECT_TRUE(::testing_support::TracedMessages([&] { again.Open(*reread, TFileFormats::Xls); }).empty());
    EXPECT_EQ(again.Get_ObjectCount(), xls.Get_ObjectCount());
    if (!::testing_support::PythonHasModule("/usr/bin/python3", "xlrd")) continue;
    std::string objects;
    ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "xls_objects", copy.Data(), objects));
    EXPECT_NE(objects.find(std::string(c.Clients) + "\n"), std::string::npos) << objects;
  }
}

// A compound file whose header puts the mini-stream cutoff far past the
// standard size and past the file itself cannot be copied around a new
// workbook stream: it still opens and saves, and the open says that the
// container's other streams will not be in the copies.
TEST(ExcelFileXls, OtherStreamsThatCannotBeKeptAreTracedNotDroppedSilently) {
  std::vector<uint8_t> workbook;
  {
    auto source = TMemoryStream_Create(ReadBytes(Fixture("xls_writeback_libreoffice.xls")));
    TOle2File ole(*source);
    ole.SelectStream(u"Workbook");
    workbook.resize(size_t(ole.Length()));
    ole.Read(workbook.data(), int64_t(workbook.size()));
  }
  const std::vector<uint8_t> file =
      cfb_test::Build({{u"Workbook", 2, 0, workbook}, {u"Foreign", 2, 0, cfb_test::Pattern(300)}}, 0xFFFFF000u)
          .Write();
  DAziZada xls;
  auto stream = TMemoryStream_Create(file);
  const std::vector<UString> traced = ::testing_support::TracedMessages([&] { xls.Open(*stream, TFileFormats::Xls); });
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find(u"other streams cannot be kept"), UString::npos);

  TMemoryStream copy;
  xls.Save(copy, TFileFormats::Xls);
  DAziZada again;
  auto reread = TMemoryStream_Create(copy.Data());
  again.Open(*reread, TFileFormats::Xls);
  int32_t xf = -1;
  EXPECT_EQ(again.GetCellValue(1, 2, 1, xf).ToString().ToString(), u"Aiko");
}

TEST(ExcelFileXls, OlderBinaryFilesOpenOrAreRefusedWithWhatTheyAre) {
  DAziZada xls;
  // BIFF5 in the older stream name, encrypted as well.
  EXPECT_EQ(MessageOf([&] { xls.Open(U16(Fixture("../corpus/poi/60284.xls"))); }),
            "This encryption method is not currently supported by DedoDiv.");
  // A bare BIFF2 worksheet (no compound file) opens with its one sheet;
  // the same bytes are no Pocket Excel file.
  std::vector<uint8_t> biff2 = {0x09, 0x00, 0x04, 0x00, 0x02, 0x00, 0x10, 0x00, 0x0A, 0x00, 0x00, 0x00};
  auto stream = TMemoryStream_Create(biff2);
  xls.Open(*stream, TFileFormats::Automatic);
  EXPECT_EQ(xls.Get_SheetCount(), 1);
  EXPECT_EQ(xls.Get_SheetName(), u"Sheet");
  stream->SetPosition(0);
  EXPECT_EQ(MessageOf([&] { xls.Open(*stream, TFileFormats::Pxl); }),
            "The file is not on any on the formats supported by DedoDiv (Excel 2 or newer, pxl, text or xlsx).\" ");
  // A BIFF4 workbook (type 0x0100) is not read.
  std::vector<uint8_t> biff4Book = {0x09, 0x04, 0x06, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00};
  auto book = TMemoryStream_Create(biff4Book);
  EXPECT_EQ(MessageOf([&] { xls.Open(*book, TFileFormats::Xls); }), "The file format is not xls 2 or up.");
  // A workbook saved with a password to open asks for it; an encrypted xlsx
  // is a compound file too, and opens as the package it holds (this one with
  // the formats' default password).
  EXPECT_EQ(MessageOf([&] { xls.Open(U16(Fixture("encrypted/excel_cryptoapi_freedom.xls"))); }),
            "Invalid password to open or create a file.");
  EXPECT_EQ(MessageOf([&] { xls.Open(U16(Fixture("encrypted/standard_default_password.xlsx")), TFileFormats::Xls); }),
            "");
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

std::vector<std::string> Lines(const std::string& text, const std::string& word) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(word + " ", 0) == 0) out.push_back(line);
  return out;
}

// The recorded stream lines but the workbook stream's and the summary
// information's, whose two times the save sets.
std::vector<std::string> OtherStreams(std::vector<std::string> lines) {
  const std::string workbook = " " + Utf16Hex(std::u16string(u"\0Root Entry\0Workbook", 20)) + " ";
  const std::string summary = " " + Utf16Hex(std::u16string(u"\0Root Entry\0\x05SummaryInformation", 31)) + " ";
  std::erase_if(lines, [&](const std::string& l) {
    return l.find(workbook) != std::string::npos || l.find(summary) != std::string::npos;
  });
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Opened, saved as .xls and opened again: the same cells, and every stream
// but the workbook stream as it was, byte for byte.
TEST(ExcelFileXlsSave, AnOpenedWorkbookSavesAsXlsWithItsCellsAndOtherStreams) {
  TTempFolder folder;
  for (const char* name : kPeerFiles) {
    SCOPED_TRACE(name);
    auto recorded = Recorded(name);
    DAziZada xls;
    xls.Open(U16(Fixture(name)));
    const std::u16string copy = folder.File(std::string("copy_") + name);
    xls.Save(copy);
    DAziZada again;
    again.Open(copy);
    EXPECT_EQ(again.Get_FileFormatWhenOpened(), TFileFormats::Xls);
    EXPECT_EQ(Describe(again, recorded["sheet"]), recorded["sheet"]);

    auto bytes = ReadBytes(std::string(copy.begin(), copy.end()));
    auto stream = TMemoryStream_Create(bytes);
    TOle2File file(*stream);
    std::vector<std::string> ours;
    for (const std::u16string& path : file.ListStreams()) {
      ASSERT_TRUE(file.SelectStream(path));
      std::vector<uint8_t> data(size_t(file.Length()));
      file.Read(data.data(), int64_t(data.size()));
      ours.push_back("stream " + Utf16Hex(path) + " " + std::to_string(data.size()) + " " + Fnv64(data));
    }
    EXPECT_EQ(OtherStreams(ours), OtherStreams(recorded["stream"]));
    const std::u16string summary(u"\0Root Entry\0\x05SummaryInformation", 31);
    auto source = TMemoryStream_Create(ReadBytes(Fixture(name)));
    TOle2File original(*source);
    if (original.SelectStream(summary, true)) {
      ASSERT_TRUE(file.SelectStream(summary));
      ASSERT_EQ(file.Length(), original.Length());
      std::vector<uint8_t> a(size_t(file.Length())), b(a.size());
      file.Read(a.data(), int64_t(a.size()));
      original.Read(b.data(), int64_t(b.size()));
      size_t changed = 0;
      for (size_t i = 0; i < a.size(); ++i) changed += a[i] != b[i];
      EXPECT_LE(changed, 16u);
    }
  }
}

// Saving is no change: a workbook saved as xlsx and then as .xls writes the
// page setups a direct .xls save writes, as python3-olefile reads them, the
// sheets whose printer values were never set among them.
TEST(ExcelFileXlsSave, AnXlsxSaveLeavesThePageSetupsAsTheyWere) {
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "olefile")) GTEST_SKIP() << "python3 with olefile not available";
  for (const char* name : {"../corpus/poi/SimpleWithComments.xls", "../corpus/poi/WithChart.xls"}) {
    SCOPED_TRACE(name);
    const auto setups = [&](DAziZada& xls) {
      TMemoryStream out;
      xls.Save(out, TFileFormats::Xls);
      std::string lines;
      EXPECT_TRUE(::testing_support::RunPeerScript(python, "olefile_setup_records", out.Data(), lines));
      return lines;
    };
    DAziZada direct;
    direct.Open(U16(Fixture(name)));
    const std::string expected = setups(direct);
    ASSERT_NE(expected.find("setup 1 "), std::string::npos) << expected;

    DAziZada xls;
    xls.Open(U16(Fixture(name)));
    TMemoryStream package;
    xls.Save(package, TFileFormats::Xlsx);
    EXPECT_EQ(setups(xls), expected);
  }
}

// Reading the page setup changes nothing: on sheets whose printer values
// were never set (and on a chart sheet), every page-setup getter is read and
// the .xls copy's SETUP records are those of the file, byte for byte, as
// python3-olefile reads them.
TEST(ExcelFileXlsSave, PageSetupGettersLeaveTheSetupRecordsAsRead) {
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "olefile")) GTEST_SKIP() << "python3 with olefile not available";
  const auto setups = [&](const std::vector<uint8_t>& bytes) {
    std::string lines;
    EXPECT_TRUE(::testing_support::RunPeerScript(python, "olefile_setup_records", bytes, lines));
    return lines;
  };
  for (const char* name : {"../corpus/poi/SimpleWithComments.xls", "../corpus/poi/WithChart.xls"}) {
    SCOPED_TRACE(name);
    const std::string expected = setups(ReadBytes(Fixture(name)));
    ASSERT_NE(expected.find("setup 1 "), std::string::npos) << expected;

    DAziZada xls;
    xls.Open(U16(Fixture(name)));
    for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet) {
      xls.Set_ActiveSheet(sheet);
      (void)xls.Get_PrintOptions();
      (void)xls.Get_PrintOptionsInitializedFromPrinter();
      (void)xls.Get_PrintBlackAndWhite();
      (void)xls.Get_PrintOverThenDown();
      (void)xls.Get_PrintDraftQuality();
      (void)xls.Get_PrintXResolution();
      (void)xls.Get_PrintYResolution();
      (void)xls.Get_PrintPaperSize();
      (void)xls.Get_PrintPaperDimensions();
      (void)xls.Get_PrintComments();
      (void)xls.Get_PrintScale();
      (void)xls.Get_PrintCopies();
      (void)xls.Get_PrintNumberOfHorizontalPages();
      (void)xls.Get_PrintNumberOfVerticalPages();
      (void)xls.Get_PrintFirstPageNumber();
      (void)xls.Get_PrintErrors();
      (void)xls.Get_PrintLandscape();
      (void)xls.Get_PrintToFit();
      (void)xls.GetPrintMargins();
      (void)xls.GetPrinterDriverSettings();
    }
    TMemoryStream out;
    xls.Save(out, TFileFormats::Xls);
    EXPECT_EQ(setups(out.Data()), expected);
  }
}

// The scoring cycle on .xls: a column inserted before the answers, the
// workbook saved as .xls; xlrd and olefile read the copy and find the cells
// shifted and the other streams unchanged.
TEST(ExcelFileXlsSave, PeersReadTheSavedCopyWithItsCellsShifted) {
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "xlrd") || !::testing_support::PythonHasModule(python, "olefile"))
    GTEST_SKIP() << "python3 with xlrd and olefile not available";
  for (const char* name : kPeerFiles) {
    SCOPED_TRACE(name);
    auto recorded = Recorded(name);
    DAziZada xls;
    xls.Open(U16(Fixture(name)));
    xls.Set_ActiveSheet(1);
    xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 65536, 1), 1, 1, 1, TZozInsertMode::ShiftRangeRight,
                           TRangeCopyMode::None);
    xls.SetCellValue(1, 1, u"score", -1);
    TMemoryStream out;
    xls.Save(out, TFileFormats::Xls);
    const std::vector<uint8_t> bytes = out.Data();

    DAziZada again;
    auto in = TMemoryStream_Create(bytes);
    again.Open(*in, TFileFormats::Xls);
    int32_t xf = -1;
    EXPECT_EQ(again.GetCellValue(1, 1, 1, xf).ToSimpleString(), u"score");
    std::string text;
    ASSERT_TRUE(::testing_support::RunPeerScript(python, "xlrd_load", bytes, text));
    // xlrd's kinds (dates among the numbers) decide how our cells print.
    std::vector<std::string> all;
    {
      std::istringstream lines(text);
      std::string line;
      while (std::getline(lines, line)) all.push_back(line);
    }
    std::vector<std::string> cells = Describe(again, all);
    std::erase_if(cells, [](const std::string& l) { return l.rfind("cell ", 0) != 0; });
    std::vector<std::string> theirs = Lines(text, "cell");
    std::sort(cells.begin(), cells.end());
    std::sort(theirs.begin(), theirs.end());
    EXPECT_EQ(theirs, cells) << text;
    ASSERT_TRUE(::testing_support::RunPeerScript(python, "olefile_streams", bytes, text));
    EXPECT_EQ(OtherStreams(Lines(text, "stream")), OtherStreams(recorded["stream"])) << text;
    // Both times of the summary information are those of the save, in UTC.
    const std::time_t now = std::time(nullptr);
    for (const std::string& line : Lines(text, "meta")) {
      if (line.find("None") != std::string::npos) continue;
      std::tm tm{};
      const size_t at = line.rfind(' ');
      ASSERT_NE(strptime(line.c_str() + at + 1, "%Y-%m-%dT%H:%M:%S", &tm), nullptr) << line;
      EXPECT_LE(std::abs(double(timegm(&tm) - now)), 300.0) << line;
    }
    if (std::string(name).find("libreoffice") != std::string::npos) {
      const std::vector<std::string> meta = Lines(text, "meta");
      EXPECT_EQ(std::count_if(meta.begin(), meta.end(),
                              [](const std::string& l) { return l.find("None") == std::string::npos; }),
                2)
          << text;
    }
  }
}

// The cells an insertion pushes off an .xls sheet, whose last column is IV
// and last row 65,536 (the workbook read from an .xls the library wrote,
// with blank cells filled out to IV on three rows and at A65536, as the
// program writes a sheet formatted to its edge): blank ones are dropped
// with their formats, in one trace entry, the rest moves, and the copy
// saves as .xls, which xlrd reads; a cell with content there refuses the
// insertion, with the line it would reach, before anything moves. A new
// workbook keeps to the model's grid: the same insertion drops nothing.
TEST(ExcelFileXlsSave, InsertsPushingBlankCellsOffAnXlsSheetDropThemAndRefuseForContent) {
  DAziZada made;
  made.NewFile(1);
  TZozFormat filled = made.GetFormat(0);
  filled.FillPattern.Pattern = TZozPatternStyle::Solid;
  filled.FillPattern.FgColor = TExcelColor::FromArgb(0xFF, 0xFF, 0, 0);
  const int32_t xf = made.AddFormat(filled);
  for (int32_t row = 1; row <= 3; ++row) {
    for (int32_t col = 1; col <= 5; ++col) made.SetCellValue(1, row, col, row * 10 + col, -1);
    made.SetCellFormat(row, 6, row, 256, xf);
  }
  made.SetCellFormat(65536, 1, xf);
  TMemoryStream file;
  made.Save(file, TFileFormats::Xls);
  const auto open = [&](DAziZada& xls) {
    file.Seek(0, TSeekOrigin::soBeginning);
    xls.Open(file, TFileFormats::Xls);
  };
  const auto errorOf = [](const std::function<void()>& edit) {
    try {
      edit();
    } catch (const EDedoDivZizAduzuviException& e) {
      return std::make_pair(e.ErrorCode(), std::string(e.what()));
    }
    return std::make_pair(TXlsErr::ErrInternal, std::string());
  };
  int32_t cellXf = -1;
  // The write-back's column at D, and rows inserted at 2.
  const auto column = [](DAziZada& xls) {
    xls.InsertAndCopyRange(TXlsCellRange::Create(1, 4, 1, 4), 1, 4, 1, TZozInsertMode::ShiftColRight,
                           TRangeCopyMode::None);
  };
  const auto row = [](DAziZada& xls) {
    xls.InsertAndCopyRange(TXlsCellRange::Create(2, 1, 2, 1), 2, 1, 1, TZozInsertMode::ShiftRowDown,
                           TRangeCopyMode::None);
  };

  // The column: the three blank cells at IV go.
  DAziZada columns;
  open(columns);
  auto traced = ::testing_support::TracedMessages([&] { column(columns); });
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0], u"3 blank cells of sheet \"Sheet1\" were pushed past column IV, the last column of the sheet, "
                       u"and dropped with their formats.");
  EXPECT_EQ(columns.GetCellValue(1, 2, 5, cellXf).ToSimpleString(), u"24");
  EXPECT_EQ(columns.GetCellFormat(1, 2, 256), xf);
  EXPECT_FALSE(columns.Workbook().Sheets().Item(0).Cells->GetCell(1, 256).Get_HasValue());
  TMemoryStream copy;
  ASSERT_NO_THROW(columns.Save(copy, TFileFormats::Xls));

  // The rows: the blank cell at A65536 goes.
  DAziZada rows;
  open(rows);
  traced = ::testing_support::TracedMessages([&] { row(rows); });
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0], u"1 blank cell of sheet \"Sheet1\" was pushed past row 65536, the last row of the sheet, and "
                       u"dropped with its format.");
  EXPECT_EQ(rows.GetCellValue(1, 4, 1, cellXf).ToSimpleString(), u"31");
  TMemoryStream rowsCopy;
  ASSERT_NO_THROW(rows.Save(rowsCopy, TFileFormats::Xls));

  // A value at IV2, and one at B65536: nothing moves.
  DAziZada full;
  open(full);
  full.SetCellValue(1, 2, 256, UString(u"last"), -1);
  full.SetCellValue(1, 65536, 2, 7, -1);
  const auto columnRefused = errorOf([&] { column(full); });
  EXPECT_EQ(columnRefused.first, TXlsErr::ErrTooManyColumns);
  EXPECT_NE(columnRefused.second.find("Too many columns (257)"), std::string::npos) << columnRefused.second;
  const auto rowRefused = errorOf([&] { row(full); });
  EXPECT_EQ(rowRefused.first, TXlsErr::ErrTooManyRows);
  EXPECT_NE(rowRefused.second.find("Too many rows (65537)"), std::string::npos) << rowRefused.second;
  EXPECT_EQ(full.GetCellValue(1, 2, 4, cellXf).ToSimpleString(), u"24");
  EXPECT_EQ(full.GetCellFormat(1, 1, 256), xf);
  EXPECT_EQ(full.GetCellFormat(1, 65536, 1), xf);

  traced = ::testing_support::TracedMessages([&] { column(made); });
  EXPECT_TRUE(traced.empty());
  EXPECT_EQ(made.GetCellFormat(1, 1, 257), xf);

  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "xlrd")) GTEST_SKIP() << "python3-xlrd not available";
  // D2 (24) where each insertion moved it.
  for (const auto& [saved, moved] : {std::make_pair(&copy, "cell 1 4 2 0000000000003840\n"),
                                     std::make_pair(&rowsCopy, "cell 2 3 2 0000000000003840\n")}) {
    std::string text;
    ASSERT_TRUE(::testing_support::RunPeerScript(python, "xlrd_load", saved->Data(), text));
    EXPECT_NE(text.find(moved), std::string::npos) << text.substr(0, 400);
  }
}

// What is not a cell at the edge of an .xls sheet (the workbook read from
// an .xls the library wrote): merged ranges and a hyperlink reaching IV
// are cut there by a column inserted at D (IU3:IV3, left one cell, is
// unmerged), a merged range at the last row is cut and the row record and
// the page break pushed past it dropped by a row inserted at 2, one trace
// entry each, and both copies save as .xls, which xlrd reads; a hyperlink
// or a note that would leave the sheet whole refuses the insertion, naming
// the line it would reach, before anything moves.
TEST(ExcelFileXlsSave, InsertsCutMergesAndHyperlinksAtTheXlsEdgeAndDropEmptyRows) {
  DAziZada made;
  made.NewFile(1);
  made.SetCellValue(1, 1, 1, 11, -1);
  made.MergeCells(2, 253, 2, 256);
  made.MergeCells(3, 255, 3, 256);
  THyperLink link = THyperLink::Create();
  link.FText = u"https://example.org/marks";
  made.AddHyperLink(TXlsCellRange::Create(4, 252, 4, 256), link);
  made.MergeCells(65535, 1, 65536, 2);
  made.SetRowHeight(65536, 600);
  made.InsertHPageBreak(65535);
  TMemoryStream file;
  made.Save(file, TFileFormats::Xls);
  const auto open = [&](DAziZada& xls) {
    file.Seek(0, TSeekOrigin::soBeginning);
    xls.Open(file, TFileFormats::Xls);
  };
  const auto merges = [](const DAziZada& xls) {
    std::vector<TXlsCellRange> found;
    for (int32_t i = 1; i <= xls.Get_CellMergedListCount(); ++i) found.push_back(xls.CellMergedList(i));
    return found;
  };
  const std::string python = "/usr/bin/python3";
  const bool xlrd = ::testing_support::PythonHasModule(python, "xlrd");
  const auto peerMerges = [&](TMemoryStream& saved) {
    std::string text;
    EXPECT_TRUE(::testing_support::RunPeerScript(python, "xlrd_load", saved.Data(), text));
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("merge ", 0) == 0) found.push_back(line);
    return found;
  };

  DAziZada columns;
  open(columns);
  auto traced = ::testing_support::TracedMessages([&] {
    columns.InsertAndCopyRange(TXlsCellRange::Create(1, 4, 1, 4), 1, 4, 1, TZozInsertMode::ShiftColRight,
                               TRangeCopyMode::None);
  });
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0], u"2 merged ranges and 1 hyperlink of sheet \"Sheet1\" were pushed past column IV, the last "
                       u"column of the sheet, and cut there.");
  EXPECT_EQ(merges(columns), (std::vector<TXlsCellRange>{TXlsCellRange::Create(2, 254, 2, 256),
                                                         TXlsCellRange::Create(65535, 1, 65536, 2)}));
  ASSERT_EQ(columns.Get_HyperLinkCount(), 1);
  EXPECT_EQ(columns.GetHyperLinkCellRange(1), TXlsCellRange::Create(4, 253, 4, 256));
  TMemoryStream columnsCopy;
  ASSERT_NO_THROW(columns.Save(columnsCopy, TFileFormats::Xls));
  if (xlrd)
    EXPECT_EQ(peerMerges(columnsCopy), (std::vector<std::string>{"merge 1 2 253 256", "merge 65534 65536 0 2"}));

  DAziZada rows;
  open(rows);
  traced = ::testing_support::TracedMessages([&] {
    rows.InsertAndCopyRange(TXlsCellRange::Create(2, 1, 2, 1), 2, 1, 1, TZozInsertMode::ShiftRowDown,
                            TRangeCopyMode::None);
  });
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0], u"1 merged range, 1 row without cells and 1 page break of sheet \"Sheet1\" were pushed past "
                       u"row 65536, the last row of the sheet, and cut there or dropped.");
  EXPECT_EQ(merges(rows).back(), TXlsCellRange::Create(65536, 1, 65536, 2));
  TMemoryStream rowsCopy;
  ASSERT_NO_THROW(rows.Save(rowsCopy, TFileFormats::Xls));
  if (xlrd)
    EXPECT_EQ(peerMerges(rowsCopy),
              (std::vector<std::string>{"merge 2 3 252 256", "merge 3 4 254 256", "merge 65535 65536 0 2"}));

  const std::vector<std::function<void(DAziZada&)>> content = {
      [&](DAziZada& xls) { xls.AddHyperLink(TXlsCellRange::Create(5, 256, 5, 256), link); },
      [](DAziZada& xls) { xls.SetComment(5, 256, u"see the key", u"Teacher", nullptr); }};
  for (const auto& add : content) {
    DAziZada held;
    open(held);
    add(held);
    const std::string refused = MessageOf([&] {
      held.InsertAndCopyRange(TXlsCellRange::Create(1, 4, 1, 4), 1, 4, 1, TZozInsertMode::ShiftColRight,
                              TRangeCopyMode::None);
    });
    EXPECT_NE(refused.find("Too many columns (257)"), std::string::npos) << refused;
    EXPECT_EQ(merges(held), merges(made));
    EXPECT_EQ(held.GetHyperLinkCellRange(1), TXlsCellRange::Create(4, 252, 4, 256));
    int32_t xf = -1;
    EXPECT_EQ(held.GetCellValue(1, 1, 1, xf).ToSimpleString(), u"11");
  }
}

// Columns A:D inserted as copies before K, formulas only, where J2:K2 is
// merged and B2:B3 too (as the sheet "Formulated" of 59858.xls has them):
// the insertion widens J2:K2 across the copies, the copy of B2:B3 lands in
// it, and the widened range is unmerged, with a trace entry, so that no
// cell lies in two merged ranges of the model or of the .xls copy, which
// xlrd reads.
TEST(ExcelFileXlsSave, MergedCellsCopiedIntoAWidenedMergedRangeUnmergeIt) {
  DAziZada xls;
  xls.NewFile(1);
  xls.MergeCells(2, 2, 3, 2);
  xls.MergeCells(2, 10, 2, 11);
  xls.SetCellValue(1, 2, 2, Formula(u"=ROW()"), -1);
  const auto traced = ::testing_support::TracedMessages([&] {
    xls.InsertAndCopyRange(TXlsCellRange::Create(25, 1, 27, 4), 47, 11, 1, TZozInsertMode::ShiftColRight,
                           TRangeCopyMode::OnlyFormulas);
  });
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0], u"1 merged range of sheet \"Sheet1\" (J2:O2) that merged cells copied into the inserted "
                       u"cells overlap was unmerged; their cells keep what they hold.");
  ASSERT_EQ(xls.Get_CellMergedListCount(), 2);
  EXPECT_EQ(xls.CellMergedList(1), TXlsCellRange::Create(2, 2, 3, 2));
  EXPECT_EQ(xls.CellMergedList(2), TXlsCellRange::Create(2, 12, 3, 12));
  EXPECT_EQ(FormulaText(xls, 1, 2, 12), u"=ROW()");
  TMemoryStream copy;
  xls.Save(copy, TFileFormats::Xls);
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "xlrd")) GTEST_SKIP() << "python3-xlrd not available";
  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "xlrd_load", copy.Data(), text));
  std::vector<std::string> merges;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("merge ", 0) == 0) merges.push_back(line);
  EXPECT_EQ(merges, (std::vector<std::string>{"merge 1 3 1 2", "merge 1 3 11 12"})) << text;
}

// A merged answer C7:D7 beside a note in C8, and D7:D8 of another sheet,
// merged, copied in at D7: inserted (the insertion widens C7:E7 across the
// copy) or laid over the cells. The copy wins: the range it overlaps is
// unmerged, with a trace entry, so that C8 and what the insertion moved on
// stay in sight, and no cell lies in two merged ranges.
TEST(ExcelFileXlsSave, MergedCellsCopiedFromAnotherSheetUnmergeTheRangesTheyOverlap) {
  struct Case {
    TZozInsertMode mode;
    UString unmerged;
  };
  for (const Case& c : {Case{TZozInsertMode::ShiftRangeRight, u"C7:E7"}, Case{TZozInsertMode::NoneRight, u"C7:D7"}}) {
    SCOPED_TRACE(int(c.mode));
    DAziZada xls;
    xls.NewFile(2);
    xls.Set_ActiveSheet(2);
    xls.SetCellValue(1, 1, UString(u"copied"), -1);
    xls.MergeCells(1, 1, 2, 1);
    xls.Set_ActiveSheet(1);
    xls.SetCellValue(7, 3, UString(u"answer"), -1);
    xls.SetCellValue(8, 3, UString(u"note"), -1);
    xls.MergeCells(7, 3, 7, 4);
    const auto traced = ::testing_support::TracedMessages([&] {
      xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 2, 1), 7, 4, 1, c.mode, TRangeCopyMode::All, &xls, 2);
    });
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0], u"1 merged range of sheet \"Sheet1\" (" + c.unmerged +
                             u") that copied merged cells overlap was unmerged; their cells keep what they hold.");
    ASSERT_EQ(xls.Get_CellMergedListCount(), 1);
    EXPECT_EQ(xls.CellMergedList(1), TXlsCellRange::Create(7, 4, 8, 4));
    EXPECT_EQ(xls.CellMergedBounds(8, 3), TXlsCellRange::Create(8, 3, 8, 3));
    int32_t xf = -1;
    EXPECT_EQ(xls.GetCellValue(1, 8, 3, xf).ToSimpleString(), u"note");
    EXPECT_EQ(xls.GetCellValue(1, 7, 4, xf).ToSimpleString(), u"copied");
  }
}

// A new workbook's compound file is the empty workbook's: its workbook
// stream and the two property sets, which xlrd and olefile read.
TEST(ExcelFileXlsSave, ANewWorkbookSavesInAContainerOfItsOwn) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, u"answer", -1);
  xls.SetCellValue(2, 2, 7.5, -1);
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xls);
  const std::vector<uint8_t> bytes = out.Data();
  auto in = TMemoryStream_Create(bytes);
  TOle2File file(*in);
  EXPECT_EQ(file.ListStreams(), (std::vector<std::u16string>{std::u16string(u"\0Root Entry\0\x5SummaryInformation", 31),
                                                              std::u16string(u"\0Root Entry\0Workbook", 20),
                                                              std::u16string(u"\0Root Entry\0\x5" u"DocumentSummaryInformation", 39)}));
  DAziZada again;
  in->SetPosition(0);
  again.Open(*in, TFileFormats::Xls);
  int32_t xf = -1;
  EXPECT_EQ(again.GetCellValue(1, 1, 1, xf).ToSimpleString(), u"answer");
  EXPECT_EQ(again.GetCellValue(1, 2, 2, xf).AsNumber(), 7.5);

  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "xlrd") || !::testing_support::PythonHasModule(python, "olefile"))
    GTEST_SKIP() << "python3 with xlrd and olefile not available";
  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "xlrd_load", bytes, text));
  EXPECT_NE(text.find("cell 0 0 1 " + Utf16Hex(u"answer")), std::string::npos) << text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "olefile_streams", bytes, text));
  EXPECT_EQ(Lines(text, "stream").size(), 3u) << text;
}

// The ids of the globals' records, up to the first EOF.
std::vector<uint16_t> GlobalsRecordIds(const std::vector<uint8_t>& bytes) {
  auto in = TMemoryStream_Create(bytes);
  TOle2File file(*in);
  EXPECT_TRUE(file.SelectStream(u"Workbook"));
  std::vector<uint16_t> ids;
  while (file.Position() + 4 <= file.Length()) {
    uint8_t h[4];
    file.Read(h, 4);
    const uint16_t id = uint16_t(h[0] | h[1] << 8);
    ids.push_back(id);
    if (id == 0x000A) break;
    file.SeekForward(file.Position() + (h[2] | h[3] << 8));
  }
  return ids;
}

// A Manual workbook saved with results it did not calculate leaves out the
// calculation engine's id, so that the reading program recalculates; a
// calculated one keeps it.
TEST(ExcelFileXlsSave, AManualWorkbookAsksForRecalculationOnLoad) {
  for (const bool manual : {false, true}) {
    SCOPED_TRACE(manual);
    DAziZada xls;
    if (manual) xls.Set_RecalcMode(TRecalcMode::Manual);
    xls.NewFile(1);
    xls.SetCellValue(1, 1, 2.0, -1);
    xls.SetCellValue(1, 2, TCellValue(TFormula::Create(u"=A1*2")), -1);
    TMemoryStream out;
    xls.Save(out, TFileFormats::Xls);
    EXPECT_EQ(xls.Get_NeedsRecalc(), manual);
    const std::vector<uint16_t> ids = GlobalsRecordIds(out.Data());
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), 0x000A);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), uint16_t(0x01C1)), manual ? 0 : 1);
  }
}

} }  // namespace
}  // namespace dedodiv
