// Workbooks written by openpyxl and LibreOffice and a workbook with a custom
// theme, read by our reader, saved, and read again: every value, formula
// text, cell format, merged range, column, view and the theme come back. A
// second save of what was read back writes the same parts as the first, so
// nothing the writer wrote was lost or changed on the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/model/merged_cells.h"
#include "spreadsheet/model/windows.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/records/sheet_view_records.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

std::vector<uint8_t> SaveBook(TBookWithFile& book) {
  TMemoryStream out;
  {
    TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxRecordWriter writer(w, &book.File, book.Workbook, nullptr, false);
    writer.Save(false, false);
    w.Finish();
  }
  return out.Data();
}

std::string CellText(const TCellValue& v) {
  if (v.IsFormula()) return "=" + Utf8(v.AsFormula().Text()) + " -> " + Utf8(v.ToSimpleString());
  return Utf8(v.ToSimpleString());
}

void ExpectSameSheets(TWorkbook& a, TWorkbook& b) {
  TWorkbookGlobals& ga = a.Globals();
  TWorkbookGlobals& gb = b.Globals();
  ASSERT_EQ(gb.Get_SheetCount(), ga.Get_SheetCount());
  EXPECT_EQ(gb.Dates1904, ga.Dates1904);
  ASSERT_EQ(gb.CellXF->Count(), ga.CellXF->Count());
  for (int32_t i = 0; i < ga.CellXF->Count(); ++i) {
    const TXFRecord& xa = *(*ga.CellXF)[i];
    const TXFRecord& xb = *(*gb.CellXF)[i];
    EXPECT_TRUE(xa.Equals(xb)) << "cell format " << i;
    EXPECT_EQ(Utf8(gb.Formats->Format(xb.NumberFormat)), Utf8(ga.Formats->Format(xa.NumberFormat))) << i;
  }
  ASSERT_EQ(gb.Fonts->Count(), ga.Fonts->Count());
  for (int32_t i = 0; i < ga.Fonts->Count(); ++i)
    EXPECT_TRUE((*ga.Fonts)[i]->Equals((*gb.Fonts)[i])) << "font " << i;
  for (int32_t s = 0; s < ga.Get_SheetCount(); ++s) {
    SCOPED_TRACE(Utf8(ga.GetSheetName(s)));
    EXPECT_EQ(Utf8(gb.GetSheetName(s)), Utf8(ga.GetSheetName(s)));
    EXPECT_EQ(gb.SheetOptionFlags(s), ga.SheetOptionFlags(s));
    const TSheet& sa = a.Sheets().Item(s);
    const TSheet& sb = b.Sheets().Item(s);
    int32_t cells = 0;
    ASSERT_EQ(sb.Cells->Count(), sa.Cells->Count());
    for (int32_t row = 0; row < sa.Cells->Count(); ++row) {
      const TCellAndRowRecordList* ra = sa.Cells->CellsAt(row);
      if (ra == nullptr) continue;
      for (int32_t i = 0; i < ra->Count(); ++i) {
        const int32_t col = ra->Item(i).Get_Col();
        SCOPED_TRACE(Utf8(TCellAddress::Create(row + 1, col + 1).Get_CellRef()));
        ++cells;
        EXPECT_EQ(CellText(sb.Cells->GetValue(row, col)), CellText(sa.Cells->GetValue(row, col)));
        EXPECT_EQ(sb.Cells->GetCell(row, col).Get_XF(), sa.Cells->GetCell(row, col).Get_XF());
      }
    }
    EXPECT_GT(cells, 0);
    ASSERT_EQ(sb.CellMergedListCount(), sa.CellMergedListCount());
    for (int32_t i = 0; i < sa.CellMergedListCount(); ++i)
      EXPECT_EQ(Utf8(TOpenXmlWriter::GetOneWriteRangeAtt(sb.CellMergedList(i), true)),
                Utf8(TOpenXmlWriter::GetOneWriteRangeAtt(sa.CellMergedList(i), true)));
    ASSERT_EQ(sb.Columns->Count(), sa.Columns->Count());
    for (int32_t i = 0; i < sa.Columns->Count(); ++i) {
      const TColInfo* ca = sa.Columns->ColumnAtPos(i);
      const TColInfo* cb = sb.Columns->ColumnAtPos(i);
      ASSERT_EQ(cb == nullptr, ca == nullptr);
      if (ca == nullptr) continue;
      EXPECT_EQ(cb->FirstCol, ca->FirstCol);
      EXPECT_EQ(cb->LastCol, ca->LastCol);
      EXPECT_EQ(cb->Width(), ca->Width());
      EXPECT_EQ(cb->XF, ca->XF);
    }
    ASSERT_EQ(sb.Windows->Window.size(), sa.Windows->Window.size());
    for (size_t w = 0; w < sa.Windows->Window.size(); ++w) {
      const TWindow& wa = *sa.Windows->Window[w];
      const TWindow& wb = *sb.Windows->Window[w];
      EXPECT_EQ(wb.Window2->Get_Flags(), wa.Window2->Get_Flags());
      EXPECT_EQ(wb.Window2->FirstRow, wa.Window2->FirstRow);
      EXPECT_EQ(wb.Window2->FirstCol, wa.Window2->FirstCol);
      ASSERT_EQ(wb.Pane == nullptr, wa.Pane == nullptr);
      if (wa.Pane) {
        EXPECT_EQ(wb.Pane->RowSplit, wa.Pane->RowSplit);
        EXPECT_EQ(wb.Pane->ColSplit, wa.Pane->ColSplit);
        EXPECT_EQ(wb.Pane->ActivePane, wa.Pane->ActivePane);
      }
      ASSERT_EQ(wb.Selection == nullptr, wa.Selection == nullptr);
      if (wa.Selection) {
        for (int32_t pos = 0; pos < 4; ++pos)
          EXPECT_EQ(Utf8(wb.Selection->GetActiveCellBase1(pos).Get_CellRef()),
                    Utf8(wa.Selection->GetActiveCellBase1(pos).Get_CellRef()));
      }
    }
  }
}

// The parts with what may differ between saves of the same model taken
// out: the shared strings come in the table's own order, so the sheets get
// each string's text in place of its index and the strings part is sorted;
// kept fragments may declare their namespaces in another order, so every
// XML part is compared in its canonical form.
std::map<std::string, std::string> Comparable(const std::map<std::string, std::string>& parts) {
  std::vector<std::string> strings;
  const auto sst = parts.find("xl/sharedStrings.xml");
  if (sst != parts.end()) {
    const std::regex si("<si>.*?</si>");
    for (auto it = std::sregex_iterator(sst->second.begin(), sst->second.end(), si); it != std::sregex_iterator(); ++it)
      strings.push_back(it->str());
  }
  ziptest::TempDir dir;
  std::map<std::string, std::string> result;
  for (const auto& [name, text] : parts) {
    std::string part = text;
    if (name == "xl/sharedStrings.xml") {
      std::vector<std::string> sorted = strings;
      std::sort(sorted.begin(), sorted.end());
      part = "<sst>";
      for (const std::string& s : sorted) part += s;
      part += "</sst>";
    } else if (name.starts_with("xl/worksheets/sheet")) {
      const std::regex index("t=\"s\"><v>(\\d+)</v>");
      std::string replaced;
      auto last = part.cbegin();
      for (auto it = std::sregex_iterator(part.begin(), part.end(), index); it != std::sregex_iterator(); ++it) {
        replaced.append(last, part.cbegin() + it->position());
        replaced += "t=\"s\"><v>" + strings.at(std::stoul((*it)[1])) + "</v>";
        last = part.cbegin() + it->position() + it->length();
      }
      part = replaced.append(last, part.cend());
    } else if (name == "docProps/core.xml") {
      // A save stamps the time it was made.
      part = std::regex_replace(part, std::regex("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ"), "TIME");
    }
    if (name.ends_with(".xml") || name.ends_with(".rels")) {
      const std::string file = dir.File("part.xml");
      ziptest::WriteFile(file, std::vector<uint8_t>(part.begin(), part.end()));
      const ziptest::ToolResult c14n = ziptest::RunTool("xmllint --c14n '" + file + "'");
      EXPECT_EQ(c14n.Status, 0) << name << ": " << c14n.Output;
      part = c14n.Output;
    }
    result[name] = part;
  }
  return result;
}

void RoundTrip(const std::string& name) {
  SCOPED_TRACE(name);
  const std::vector<uint8_t> original = ReadFileBytes(std::string(MARKVANE_FIXTURES) + "/" + name + ".xlsx");
  ASSERT_FALSE(original.empty());
  TBookWithFile first;
  first.Load(original, nullptr);
  const std::vector<uint8_t> saved = SaveBook(first);
  TBookWithFile second;
  second.Load(saved, nullptr);
  ExpectSameSheets(first.Workbook, second.Workbook);

  const std::map<std::string, std::string> once = Comparable(ziptest::CheckPackage(saved));
  const std::map<std::string, std::string> twice = Comparable(ziptest::CheckPackage(SaveBook(second)));
  ASSERT_EQ(twice.size(), once.size());
  for (const auto& [part, text] : once) EXPECT_EQ(twice.at(part), text) << part;
}

TEST(XlsxRoundTrip, OpenpyxlWorkbook) { RoundTrip("xlsx_sheet_openpyxl"); }
TEST(XlsxRoundTrip, LibreOfficeWorkbook) { RoundTrip("xlsx_sheet_libreoffice"); }

TEST(XlsxRoundTrip, CustomThemeComesBack) {
  RoundTrip("theme_custom");
  const std::vector<uint8_t> original = ReadFileBytes(std::string(MARKVANE_FIXTURES) + "/theme_custom.xlsx");
  TBookWithFile first;
  first.Load(original, nullptr);
  const std::map<std::string, std::string> saved = ziptest::CheckPackage(SaveBook(first));
  const std::string& theme = saved.at("xl/theme/theme1.xml");
  // The fixture's own theme, not the default one.
  for (const char* own : {"<a:theme name=\"Grading Theme\"", "<a:clrScheme name=\"Grading Colours\">",
                          "<a:srgbClr val=\"1F2A44\"", "<a:fontScheme name=\"Grading Fonts\">"})
    EXPECT_NE(theme.find(own), std::string::npos) << own << "\n" << theme.substr(0, 600);
}

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// openpyxl reads from our copy what it reads from the original: every
// sheet's values, formula texts, merged ranges, panes and column widths, and
// the format of every cell of the first sheet. Two differences are the
// same format said another way: a "general" horizontal alignment is the
// default and not written; and a font that the file gives without name and
// size is read with the library's default font name (Arial) and the size of
// the workbook's first font (11 pt here), which the copy then names.
void OpenpyxlReadsTheSame(const std::string& name) {
  SCOPED_TRACE(name);
  const std::string python = ziptest::Python();
  if (!::testing_support::PythonHasModule(python, "openpyxl")) GTEST_SKIP() << "python3-openpyxl is not installed";
  const std::vector<uint8_t> original = ReadFileBytes(std::string(MARKVANE_FIXTURES) + "/" + name + ".xlsx");
  TBookWithFile book;
  book.Load(original, nullptr);
  const std::vector<uint8_t> saved = SaveBook(book);
  for (const char* script : {"openpyxl_sheet_cells", "openpyxl_cell_styles"}) {
    SCOPED_TRACE(script);
    std::string want, got;
    ASSERT_TRUE(::testing_support::RunPeerScript(python, script, original, want));
    ASSERT_TRUE(::testing_support::RunPeerScript(python, script, saved, got));
    EXPECT_FALSE(want.empty());
    want = ReplaceAll(ReplaceAll(want, "|general|", "|None|"), "|None|None|", "|Arial|11.0|");
    EXPECT_EQ(got, want);
  }
}

TEST(XlsxRoundTrip, OpenpyxlReadsOurCopyOfAnOpenpyxlWorkbookAsTheOriginal) {
  OpenpyxlReadsTheSame("xlsx_sheet_openpyxl");
}
TEST(XlsxRoundTrip, OpenpyxlReadsOurCopyOfALibreOfficeWorkbookAsTheOriginal) {
  OpenpyxlReadsTheSame("xlsx_sheet_libreoffice");
}

// The workbench's write-back: a column goes in before A over the rows of the
// answers, the replies go into it, and the copy is saved. openpyxl reads the
// answers moved one column right, their formulas pointing at the moved
// cells, and the merged ranges below the answers where they were.
TEST(XlsxRoundTrip, InsertedAnswerColumnIsSavedWithTheShiftedSheet) {
  const std::string python = ziptest::Python();
  if (!::testing_support::PythonHasModule(python, "openpyxl")) GTEST_SKIP() << "python3-openpyxl is not installed";
  TBookWithFile book;
  book.Load(ReadFileBytes(std::string(MARKVANE_FIXTURES) + "/xlsx_sheet_libreoffice.xlsx"), nullptr);
  book.Workbook.InsertAndCopyRange(0, TXlsCellRange::Create(0, 0, 6, 0), 0, 0, 0, 1, TRangeCopyMode::None,
                                   TZozInsertMode::ShiftRangeRight, false);
  TCellList& cells = *book.Workbook.Sheets().Item(0).Cells;
  for (int32_t row = 0; row < 7; ++row) cells.SetValue(row, 0, U16("reply " + std::to_string(row + 1)), -1);
  std::string output;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_sheet_cells", SaveBook(book), output));
  EXPECT_EQ(output,
            "sheet=Sheet|A1:I12\n"
            "merged=A10:C11 E10:E12\n"
            "freeze=None\n"
            "protected=True\n"
            "A1|s|reply 1\nB1|n|1.5\nC1|s|text\nD1|f|=TRUE()\nE1|d|2024-02-29 12:30:00\nF1|f|=B1*2\n"
            "G1|f|=#N/A\nH1|s|bold\nI1|f|=B1:B2*10\n"
            "A2|s|reply 2\nB2|n|42\nC2|s|  spaced  \nD2|f|=FALSE()\nF2|f|=SUM(B1:B2)&\"x\"\nI2|n|420\n"
            "A3|s|reply 3\nB3|n|1e+300\nC3|s|text\n"
            "A4|s|reply 4\nB4|n|-0.25\n"
            "A5|s|reply 5\nB5|n|123456789.125\nC5|s|web\n"
            "A6|s|reply 6\nC6|s|inside\n"
            "A7|s|reply 7\nC7|s|file\n");
}

// LibreOffice and gnumeric convert our copies without error and show what
// they show for the originals (tests/fixtures/xlsx_save_peers.txt, recorded
// by make_xlsx_save_peers.py from copies xlsx_resave made), and the
// write-back of the LibreOffice workbook with its answers moved one column
// right behind the replies. One difference is known: openpyxl writes formulas without results, the library reads
// them as 0 and computes nothing while saving, and neither program
// recalculates on load; the workbook object recalculates before it saves.
TEST(XlsxRoundTrip, LibreOfficeAndGnumericConvertOurCopiesAsTheOriginals) {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/xlsx_save_peers.txt");
  ASSERT_TRUE(in);
  // fixture|program -> kind -> CSV lines
  std::map<std::string, std::map<std::string, std::vector<std::string>>> seen;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
      const size_t tab = line.find('\t', start);
      ASSERT_NE(tab, std::string::npos) << line;
      f.push_back(line.substr(start, tab - start));
      start = tab + 1;
    }
    seen[f[0] + "|" + f[1]][f[2]].push_back(line.substr(start));
  }
  const std::map<std::string, std::vector<std::pair<std::string, std::string>>> known = {
      {"xlsx_sheet_openpyxl", {{",3,#N/A,", ",0,#N/A,"}, {",43.5x,", ",0,"}}}};
  EXPECT_EQ(seen.size(), 8u);
  for (auto& [key, kinds] : seen) {
    SCOPED_TRACE(key);
    const std::string name = key.substr(0, key.find('|'));
    EXPECT_EQ(kinds["status"], std::vector<std::string>{"0"});
    std::vector<std::string> want = kinds["original"];
    EXPECT_FALSE(want.empty());
    const auto differences = known.find(name);
    if (differences != known.end())
      for (std::string& row : want)
        for (const auto& [from, to] : differences->second) row = ReplaceAll(row, from, to);
    // The write-back has the replies in a new first column of its seven
    // rows (gnumeric quotes a text with a blank).
    if (name == "writeback")
      for (size_t row = 0; row < want.size(); ++row) {
        const std::string reply = "reply " + std::to_string(row + 1);
        want[row] = (key.ends_with("ssconvert") ? "\"" + reply + "\"" : reply) + "," + want[row];
      }
    EXPECT_EQ(kinds["copy"], want);
  }
}

} }  // namespace
}  // namespace dedodiv
