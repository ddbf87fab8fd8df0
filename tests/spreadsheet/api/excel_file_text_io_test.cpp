// Delimited and fixed-width text through the workbook object, checked
// against Python's csv module and LibreOffice's CSV import
// (tests/fixtures/make_text_io_peers.py writes their answers): the same
// text reads into the same fields, cells export as the same text, and that
// text imports elsewhere with the same cells. Text after a closing quote
// joins the field, as the others read it, instead of replacing it.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/xml_text_reader.h"
#include "spreadsheet/package/xml_writer.h"

namespace dedodiv {
namespace {

using namespace api_test;

std::u16string Utf16(const std::string& utf8) {
  return TUTF8EncodingNoBom::Instance().GetString(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()));
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 'p' ? '|' : c;
  }
  return out;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> f;
  size_t start = 0;
  for (;;) {
    const size_t bar = line.find('|', start);
    f.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return f;
    start = bar + 1;
  }
}

using TCells = std::map<std::pair<int, int>, std::u16string>;

struct TPeerAnswers {
  std::map<std::string, std::u16string> ReadInputs, Written;
  std::map<std::string, TCells> PythonCells, WriterRows, LibreOffice;
};

const TPeerAnswers& Answers() {
  static const TPeerAnswers answers = [] {
    TPeerAnswers a;
    std::ifstream in(Fixture("text_io_peers.txt"));
    std::string line;
    while (std::getline(in, line)) {
      const std::vector<std::string> f = Fields(line);
      if (f[0] == "read") a.ReadInputs[f[1]] = Utf16(Unescape(f[2]));
      else if (f[0] == "write") a.Written[f[1]] = Utf16(Unescape(f[2]));
      else {
        TCells& cells = f[0] == "cell" ? a.PythonCells[f[1]] : f[0] == "row" ? a.WriterRows[f[1]] : a.LibreOffice[f[1]];
        cells[{std::stoi(f[2]), std::stoi(f[3])}] = Utf16(Unescape(f[4]));
      }
    }
    return a;
  }();
  return answers;
}

std::unique_ptr<TMemoryStream> Utf16Stream(const std::u16string& text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  return TMemoryStream_Create(std::vector<uint8_t>(bytes, bytes + text.size() * 2));
}

// The non-empty text cells of the active sheet.
TCells TextCells(DAziZada& xls) {
  TCells cells;
  for (int32_t r = 1; r <= xls.Get_RowCount(); ++r)
    for (int32_t c = 1; c <= xls.Get_ColCount(); ++c) {
      const TCellValue v = xls.GetCellValue(r, c);
      if (!v.IsEmpty()) cells[{r, c}] = v.ToString().Value();
    }
  return cells;
}

TCells WithoutEmpty(TCells cells) {
  std::erase_if(cells, [](const auto& kv) { return kv.second.empty(); });
  return cells;
}

const std::vector<TColumnImportType> kAllText(10, TColumnImportType::Text);

TCells ImportDelimited(const std::u16string& text, int32_t firstRow = 1, int32_t firstCol = 1) {
  DAziZada xls;
  xls.NewFile(1);
  TUnicodeEncodingNoBom utf16;
  auto stream = Utf16Stream(text);
  TDedoDivStreamReader reader(*stream, TEncoding::Shared(utf16), false);
  xls.Import(reader, firstRow, firstCol, u',', u'"', kAllText);
  return TextCells(xls);
}

TEST(TextIo, DelimitedTextReadsAsPythonsCsvModuleReadsIt) {
  ASSERT_EQ(Answers().ReadInputs.size(), 9u);
  for (const auto& [name, text] : Answers().ReadInputs) {
    SCOPED_TRACE(name);
    // An empty field leaves its cell untouched, so only Python's non-empty
    // fields become cells.
    EXPECT_EQ(ImportDelimited(text), WithoutEmpty(Answers().PythonCells.at(name)));
  }
}

TEST(TextIo, FieldsLandFromTheFirstCellAndEmptyFieldsLeaveCellsAlone) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(3, 4, UString(u"kept"), -1);
  TUnicodeEncodingNoBom utf16;
  auto stream = Utf16Stream(u"a,,b\r\n\"x\"\"\",y");
  TDedoDivStreamReader reader(*stream, TEncoding::Shared(utf16), false);
  xls.Import(reader, 3, 3, u',', u'"', kAllText);
  EXPECT_EQ(TextCells(xls), (TCells{{{3, 3}, u"a"}, {{3, 4}, u"kept"}, {{3, 5}, u"b"}, {{4, 3}, u"x\""},
                                    {{4, 4}, u"y"}}));
}

TEST(TextIo, ColumnFormatsStoreTextSkipOrConvert) {
  const std::vector<TColumnImportType> formats = {TColumnImportType::Text, TColumnImportType::Skip};
  TUnicodeEncodingNoBom utf16;
  {
    DAziZada xls;
    xls.NewFile(1);
    auto stream = Utf16Stream(u"007,x,12");
    TDedoDivStreamReader reader(*stream, TEncoding::Shared(utf16), false);
    xls.Import(reader, 1, 1, u',', u'"', formats);
    EXPECT_EQ(xls.GetCellValue(1, 1).AsString().Value(), u"007");
    EXPECT_TRUE(xls.GetCellValue(1, 2).IsEmpty());
    EXPECT_EQ(xls.GetCellValue(1, 3).AsNumber(), 12);
  }
  {
    // Fixed width: a skipped field takes no column, so the next lands in its place.
    DAziZada xls;
    xls.NewFile(1);
    auto stream = Utf16Stream(u"007x12\r\nab");
    TDedoDivStreamReader reader(*stream, TEncoding::Shared(utf16), false);
    const std::vector<int32_t> widths = {3, 1, 2};
    xls.Import(reader, 1, 1, widths, formats);
    EXPECT_EQ(xls.GetCellValue(1, 1).AsString().Value(), u"007");
    EXPECT_EQ(xls.GetCellValue(1, 2).AsNumber(), 12);
    EXPECT_TRUE(xls.GetCellValue(1, 3).IsEmpty());
    EXPECT_EQ(xls.GetCellValue(2, 1).AsString().Value(), u"ab");
    EXPECT_TRUE(xls.GetCellValue(2, 2).IsEmpty());
  }
}

std::u16string ExportDelimited(DAziZada& xls, const TXlsCellRange& range, char16_t delimiter) {
  TMemoryStream out;
  {
    TUnicodeEncodingNoBom utf16;
    TXmlStreamWriter writer(out, TEncoding::Shared(utf16), 8192, false);
    xls.Export(writer, range, delimiter, true);
    writer.Close();
  }
  const std::vector<uint8_t>& bytes = out.Data();
  return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
}

TEST(TextIo, CellsExportAsPythonsCsvModuleWritesThemAndLibreOfficeReadsThemBack) {
  ASSERT_EQ(Answers().Written.size(), 2u);
  for (const auto& [name, written] : Answers().Written) {
    SCOPED_TRACE(name);
    DAziZada xls;
    xls.NewFile(1);
    int32_t rows = 0, cols = 0;
    for (const auto& [at, text] : Answers().WriterRows.at(name)) {
      xls.SetCellValue(at.first, at.second, UString(text), -1);
      rows = std::max(rows, at.first);
      cols = std::max(cols, at.second);
    }
    EXPECT_EQ(ExportDelimited(xls, TXlsCellRange::Create(1, 1, rows, cols), u','), written);
    // LibreOffice keeps a lone CR inside a field as a line feed.
    TCells ours = TextCells(xls);
    for (auto& [at, text] : ours) std::replace(text.begin(), text.end(), u'\r', u'\n');
    EXPECT_EQ(ours, Answers().LibreOffice.at(name));
  }
}

TEST(TextIo, ExportShowsFormattedValuesAndQuotesOnlyWhatNeedsIt) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, TCellValue(1.5), -1);
  xls.SetCellValue(1, 2, UString(u"a;b"), -1);
  xls.SetCellValue(1, 3, UString(u"a,b"), -1);
  xls.SetCellValue(2, 3, TCellValue(true), -1);
  // Without a range: the used range; every row has one delimiter less than columns.
  EXPECT_EQ(ExportDelimited(xls, TXlsCellRange::Null(), u';'), u"1.5;\"a;b\";a,b\r\n;;TRUE\r\n");
}

TEST(TextIo, FixedWidthExportPadsAndCutsFields) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, UString(u"ab"), -1);
  xls.SetCellValue(1, 2, TCellValue(12345.0), -1);
  xls.SetCellValue(1, 3, UString(u"x"), -1);
  xls.SetCellValue(2, 2, UString(u"y"), -1);
  auto exportFixed = [&](bool outside) {
    TMemoryStream out;
    {
      TUnicodeEncodingNoBom utf16;
      TXmlStreamWriter writer(out, TEncoding::Shared(utf16), 8192, false);
      const std::vector<int32_t> widths = {4, 3, 2};
      xls.Export(writer, TXlsCellRange::Create(1, 1, 2, 3), 0, widths, true, outside);
      writer.Close();
    }
    const std::vector<uint8_t>& bytes = out.Data();
    return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
  };
  // Cut to the field; an empty cell owes its width to the next text, and
  // what is owed at the end of a row is not written.
  EXPECT_EQ(exportFixed(false), u"ab  123x \r\n    y  \r\n");
  // Text outside cells: a right-aligned number too wide shows as #.
  EXPECT_EQ(exportFixed(true), u"ab  ###x \r\n    y  \r\n");
}

TEST(TextIo, TextFilesOpenAsOneSheetAndSaveAsTheUsedRange) {
  TTempFolder folder;
  {
    std::ofstream f(folder.Path / "in.csv", std::ios::binary);
    f << "\xEF\xBB\xBFname,score\r\n\"Smith, J\",12\r\n";
  }
  DAziZada xls;
  xls.Open(folder.File("in.csv"), TFileFormats::Text);
  EXPECT_EQ(xls.Get_SheetCount(), 1);
  EXPECT_EQ(xls.GetCellValue(2, 1).AsString().Value(), u"Smith, J");
  EXPECT_EQ(xls.GetCellValue(2, 2).AsNumber(), 12);
  EXPECT_EQ(xls.Get_FileFormatWhenOpened(), TFileFormats::Xls);
  // Text is never found by itself.
  DAziZada automatic;
  EXPECT_FALSE(MessageOf([&] { automatic.Open(folder.File("in.csv")); }).empty());

  xls.SetCellValue(3, 1, UString(u"line\nbreak"), -1);
  xls.Save(folder.File("out.csv"));
  std::ifstream saved(folder.Path / "out.csv", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "name,score\r\n\"Smith, J\",12\r\n\"line\nbreak\",\r\n");
}

}  // namespace
}  // namespace dedodiv
