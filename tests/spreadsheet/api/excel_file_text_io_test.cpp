// Delimited and fixed-width text through the workbook object, checked
// against Python's csv module and LibreOffice's CSV import
// (tests/fixtures/make_text_io_peers.py writes their answers): the same
// text reads into the same fields, cells export as the same text, and that
// text imports elsewhere with the same cells. Text after a closing quote
// joins the field, as the others read it, instead of replacing it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/api/text_delim.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/package/xml_text_reader.h"
#include "spreadsheet/package/xml_writer.h"
#include "spreadsheet/values/value_text.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

std::u16string Utf16(const std::string& utf8) {
  return TUTF8EncodingNoBom::Instance().GetString(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8(const std::u16string& text) {
  const std::vector<uint8_t> bytes = TUTF8EncodingNoBom::Instance().GetBytes(text);
  return std::string(bytes.begin(), bytes.end());
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c == 'p' ? '|' : c;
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

// The reader takes fields in runs of its decoded buffer: a field, a doubled
// quote, a closing quote or a CR LF split between two buffers reads as it
// does inside one. The filler line shifts the rows by one character a
// time across the first buffer boundaries (UTF-8, 33,536 bytes a buffer).
TEST(TextIo, FieldsSplitBetweenBuffersReadWhole) {
  const int32_t rows = 1800;
  std::string body;
  for (int32_t r = 1; r <= rows; ++r)
    body += "w" + std::to_string(r) + ",\"q\"\"" + std::to_string(r) + "\"x,\"" + std::to_string(r % 7) + "\"\r\n";
  for (int32_t shift = 0; shift < 26; ++shift) {
    SCOPED_TRACE(shift);
    const std::string text = std::string(size_t(shift), 'f') + "\r\n" + body;
    auto stream = TMemoryStream_Create(std::vector<uint8_t>(text.begin(), text.end()));
    DAziZada xls;
    xls.OpenText(*stream, u',', 1, 1, kAllText);
    ASSERT_EQ(xls.Get_RowCount(), rows + 1);
    int32_t wrong = 0;
    for (int32_t r = 1; r <= rows && wrong < 5; ++r) {
      const std::u16string n = Utf16(std::to_string(r));
      const bool same = xls.GetCellValue(r + 1, 1).ToString().Value() == u"w" + n &&
                        xls.GetCellValue(r + 1, 2).ToString().Value() == u"q\"" + n + u"x" &&
                        xls.GetCellValue(r + 1, 3).ToString().Value() == Utf16(std::to_string(r % 7)) &&
                        xls.GetCellValue(r + 1, 4).IsEmpty();
      if (!same) ADD_FAILURE() << "row " << r + 1 << " read wrongly", ++wrong;
    }
  }
}

// A field of a text file is typed as the same text typed into a cell: the
// same kind, value, shown text and number format, whichever road the bulk
// reader takes for it. Quoted fields and fields with blanks are typed from
// the text inside the quotes.
TEST(TextIo, FieldsAreTypedAsTheSameTextTypedIntoACell) {
  const std::vector<std::u16string> fields = {
      u"42", u"-12.5", u"+5", u"-0", u"007", u"0.5", u".5", u"5.", u"1e5", u"-2.5E-3", u"1,000", u"1,000.25",
      u"12%", u"-3.5%", u"$5", u"(5)", u"1 1/2", u"3/15/2024", u"2024-03-15", u"10:30", u"5 PM", u"TRUE", u"false",
      u"tRuE", u"FALSE ", u"TRUEX", u"east", u"west", u"answer 5", u"item-1", u"north", u"March 5", u"march 5",
      u"mAY 1", u"monday", u"pm", u"gmt", u"zulu", u"Zone", u" lead", u"trail ", u"caf\u00e9", u"\u6771\u4eac",
      u"123456789012345678901234567890", u"0.1000000000000000055511151231257827", u"said \"yes\", then, no",
      u"line\nfeed", u"=A1+1", u"'quoted"};
  std::string csv;
  for (size_t i = 0; i < fields.size(); ++i) {
    std::u16string quoted = u"\"";
    for (const char16_t c : fields[i]) quoted += c == u'"' ? u"\"\"" : std::u16string(1, c);
    quoted += u'"';
    // Each field twice: as it is where a bare field can hold it, and quoted.
    const bool bare = fields[i].find_first_of(u",\"\n") == std::u16string::npos;
    csv += Utf8(bare ? fields[i] : quoted) + "," + Utf8(quoted) + "\r\n";
  }
  auto stream = TMemoryStream_Create(std::vector<uint8_t>(csv.begin(), csv.end()));
  DAziZada read;
  read.OpenText(*stream, u',');
  DAziZada typed;
  typed.NewFile(1);
  for (size_t i = 0; i < fields.size(); ++i) {
    const int32_t row = int32_t(i) + 1;
    typed.SetCellFromString(row, 1, TRichString(fields[i]));
    int32_t xfTyped = -1;
    const TCellValue expected = typed.GetCellValue(row, 1, xfTyped);
    for (const int32_t col : {1, 2}) {
      SCOPED_TRACE(Utf8(fields[i]) + (col == 1 ? " (bare)" : " (quoted)"));
      int32_t xfRead = -1;
      const TCellValue got = read.GetCellValue(row, col, xfRead);
      EXPECT_EQ(got.ValueType(), expected.ValueType());
      EXPECT_TRUE(got == expected);
      if (expected.IsNumber()) EXPECT_EQ(std::signbit(got.AsNumber()), std::signbit(expected.AsNumber()));
      EXPECT_EQ(read.GetFormat(xfRead).Format, typed.GetFormat(xfTyped).Format);
      EXPECT_EQ(read.GetStringFromCell(row, col).Value(), typed.GetStringFromCell(row, 1).Value());
    }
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

// A text is quoted when a unit anywhere in it is the delimiter, a quote,
// CR or LF, whatever its length and place: other delimiters' units, blanks
// at either end and non-ASCII units leave it bare.
TEST(TextIo, ExportQuotesATextForAnyUnitThatNeedsItAtAnyPlace) {
  const struct {
    char16_t Delimiter;
    std::u16string_view Quoting, Bare;
  } cases[] = {{u',', u",\"\r\n", u";\t \u00A7\u2C00"},
               {u';', u";\"\r\n", u",\t \u00A7\u3B00"},
               {u'\t', u"\t\"\r\n", u",; \u0909"},
               {u'\u00A7', u"\u00A7\"\r\n", u",;\t \u01A7\uA700"}};
  for (const auto& c : cases) {
    DAziZada xls;
    xls.NewFile(1);
    int32_t row = 0;
    UString expected;
    for (size_t length = 1; length <= 20; ++length) {
      for (size_t at = 0; at < length; ++at) {
        for (const bool quoting : {true, false}) {
          for (const char16_t unit : quoting ? c.Quoting : c.Bare) {
            UString text(length, u'x');
            text[0] = u' ';
            text[length - 1] = u' ';
            text[at] = unit;
            xls.SetCellValue(++row, 1, text, -1);
            xls.SetCellValue(row, 2, TCellValue(2.5), -1);
            UString shown = text;
            if (quoting) {
              shown = u"\"";
              for (const char16_t u : text) shown += u == u'"' ? UString(u"\"\"") : UString(1, u);
              shown += u"\"";
            }
            expected += shown + c.Delimiter + u"2.5\r\n";
          }
        }
      }
    }
    EXPECT_EQ(ExportDelimited(xls, TXlsCellRange::Create(1, 1, row, 2), c.Delimiter), expected) << int(c.Delimiter);
  }
}

// Every cell exports as the text GetStringFromCell shows for it, quoted
// where it needs quotes: numbers and texts under the General format (the
// writer's own road) as much as other values and other formats.
TEST(TextIo, ExportWritesEachCellsShownText) {
  DAziZada xls;
  xls.NewFile(1);
  auto formatted = [&](const UString& format) {
    TZozFormat f = xls.GetFormat(0);
    f.Format = format;
    return xls.AddFormat(f);
  };
  const int32_t twoPlaces = formatted(u"0.00");
  const int32_t red = formatted(u"[Red]General");
  const int32_t date = formatted(u"yyyy-mm-dd");
  const int32_t textSection = formatted(u"0;-0;0;\"<\"@\">\"");
  const struct {
    TCellValue Value;
    int32_t XF;
  } cases[] = {{TCellValue(42.0), -1},
               {TCellValue(-49999.25), -1},
               {TCellValue(0.123), -1},
               {TCellValue(-0.0), -1},
               {TCellValue(1e-5), -1},
               {TCellValue(123456789012.0), -1},
               {TCellValue(99999999999.5), -1},
               {TCellValue(1.0 / 3), -1},
               {TCellValue(5e-324), -1},
               {TCellValue(1e300), -1},
               {TCellValue(UString(u"north")), -1},
               {TCellValue(UString(u"said \"yes\", then, no")), -1},
               {TCellValue(UString(u"\"")), -1},
               {TCellValue(UString(u"two\nlines")), -1},
               {TCellValue(UString(u"caf\u00e9 \u6771")), -1},
               {TCellValue(true), -1},
               {TCellValue(TZozFormulaErrorValue::ErrNA), -1},
               {TCellValue(1.5), twoPlaces},
               {TCellValue(-7.0), red},
               {TCellValue(45000.0), date},
               {TCellValue(UString(u"in")), textSection},
               {TCellValue(3.0), textSection},
               {TCellValue(), twoPlaces}};
  int32_t row = 0;
  for (const auto& c : cases) xls.SetCellValue(++row, 1, c.Value, c.XF);
  xls.SetCellValue(++row, 1, TCellValue(TFormula::Create(u"=A2*2")), -1);
  UString expected;
  for (int32_t r = 1; r <= row; ++r) {
    const UString shown = xls.GetStringFromCell(r, 1).Value();
    expected += TextDelim::ContainsDelims(u',', shown) ? TextDelim::QuotedStr(shown, u'"') : shown;
    expected += u"\r\n";
  }
  EXPECT_EQ(ExportDelimited(xls, TXlsCellRange::Create(1, 1, row, 1), u','), expected);
}

// The writer walks each row's cells in column order: cells missing between
// others, cells left of the range, hidden columns passed over and cells
// the number-format renderer shows (after which the walk finds its place
// again) each keep their own place in the line.
TEST(TextIo, ExportFindsEachCellOfARowInItsColumn) {
  DAziZada xls;
  xls.NewFile(1);
  TZozFormat f = xls.GetFormat(0);
  f.Format = u"0.00";
  const int32_t twoPlaces = xls.AddFormat(f);
  xls.SetCellValue(1, 1, TCellValue(7.0), -1);                 // left of the range
  xls.SetCellValue(1, 3, TCellValue(0.123456789), twoPlaces);  // rendered
  xls.SetCellValue(1, 4, TCellValue(2.5), -1);                 // hidden column
  xls.SetCellValue(1, 5, TCellValue(TFormula::Create(u"=A1*2")), -1);
  xls.SetCellValue(1, 6, UString(u"a,b"), -1);
  xls.SetCellValue(2, 6, TCellValue(1e-300), -1);
  xls.SetCellValue(3, 2, UString(u"first"), -1);
  xls.SetCellValue(3, 3, TCellValue(3.0), twoPlaces);
  xls.SetCellValue(3, 4, UString(u"hidden"), -1);
  xls.SetCellValue(3, 5, TCellValue(0.1 + 0.2), -1);
  xls.SetCellValue(3, 7, UString(u"past the range"), -1);
  xls.SetColHidden(4, true);
  for (const bool withHidden : {true, false}) {
    SCOPED_TRACE(withHidden);
    UString expected;
    for (int32_t r = 1; r <= 3; ++r) {
      bool first = true;
      for (int32_t c = 2; c <= 6; ++c) {
        if (c == 4 && !withHidden) continue;
        if (!first) expected += u';';
        first = false;
        expected += xls.GetStringFromCell(r, c).Value();
      }
      expected += u"\r\n";
    }
    TMemoryStream out;
    {
      TXmlStreamWriter writer(out, TEncoding::Shared(TUTF8EncodingNoBom::Instance()), 8192, false);
      xls.Export(writer, TXlsCellRange::Create(1, 2, 3, 6), u';', withHidden);
      writer.Close();
    }
    EXPECT_EQ(UString(out.Data().begin(), out.Data().end()), expected);
  }
}

// Plain numbers under General take a short road to their text; it has to
// give the shown text at every magnitude and where rounding to ten digits
// changes the digits, the notation or the count of integral digits.
TEST(TextIo, ExportWritesNumbersAsTheirShownTextAtEveryMagnitude) {
  DAziZada xls;
  xls.NewFile(1);
  std::vector<double> values = {1e-4, 9.999999999999999e-5, 1.0000000001e-4, 0.00012345, 9999999999.0,
                                9999999999.5, 9999999999.99999, 1e10, 1e10 - 1e-6, 0.1 + 0.2, 1234567.891,
                                1234567.8912, 0.5, 100, 1e9, 120000, 2.5e-4, 1.25e-3, 0.1, 0.7, 1.0 / 7,
                                4503599627370497.0, 123456789.0, 12345678.9, 1.234567891, 0.000123456789};
  // Mantissas of 1, 9, 10, 11 and 16 digits over every decade from 1E-6 to 1E11.
  for (const double mantissa : {1.0, 1.23456789, 1.234567891, 1.2345678912, 9.999999999, 9.9999999995, 1.234567890123456})
    for (int decade = -6; decade <= 11; ++decade) values.push_back(mantissa * std::pow(10.0, decade));
  int32_t row = 0;
  for (const double v : values) {
    xls.SetCellValue(++row, 1, TCellValue(v), -1);
    xls.SetCellValue(row, 2, TCellValue(-v), -1);
  }
  UString expected;
  for (int32_t r = 1; r <= row; ++r) {
    for (int32_t c = 1; c <= 2; ++c) {
      if (c > 1) expected += u',';
      expected += xls.GetStringFromCell(r, c).Value();
    }
    expected += u"\r\n";
  }
  EXPECT_EQ(ExportDelimited(xls, TXlsCellRange::Create(1, 1, row, 2), u','), expected);
}

// std::to_chars's shortest fixed text of x with its point made separator,
// or "" when its digits, leading zeros left out, number more than ten or
// the text, its sign aside, is longer than General's eleven characters.
std::u16string ExpectedShortText(double x, char16_t separator) {
  char text[400];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed);
  if (ec != std::errc()) return u"?";
  std::u16string out;
  int digits = 0;
  bool leading = true;
  for (const char* p = text; p < end; ++p) {
    if (*p >= '0' && *p <= '9') {
      leading = leading && *p == '0';
      if (!leading) ++digits;
    }
    out += *p == '.' ? separator : char16_t(*p);
  }
  return digits <= 10 && out.size() - (x < 0 ? 1 : 0) <= 11 ? out : u"";
}

std::u16string ShortText(double x, char16_t separator) {
  std::array<char16_t, 24> buffer;
  return std::u16string(buffer.data(), ShortGeneralNumberText(x, separator, buffer));
}

// The short road to a number's General text: for the numbers it answers,
// the fixed-notation text of the shortest digits that read back as the
// number, as std::to_chars writes them; for numbers of more than ten such
// digits or more than eleven characters, no answer, so that the General
// format rounds them.
TEST(TextIo, ShortNumberTextIsTheShortestDigitsOrNothingAtEveryMagnitude) {
  std::vector<double> values = {1e-4, 0.00012, 0.000123456789, 0.0001234567891, 0.1, 0.2, 0.3, 0.1 + 0.2, 0.5,
                                0.7, 1.0 / 3, 1.0 / 7, 2.5e-4, 1.25e-3, 1, 9, 10, 100, 1e9, 120000, 123456789,
                                12345678.9, 1234567.891, 1234567.8912, 1.234567891, 1.2345678912, 9999999999.0,
                                9999999999.5, 9999999999.99999, 999999999.95, 99999.999995, 0.00099999999995,
                                -49999.25, 4503599627370496.0 / 1e7, 1e10 - 1e-6, 1.7976931348623157e9};
  // Neighbours of the boundaries and of short decimals: one unit of the
  // last place away, a short decimal becomes one of 16 or 17 digits.
  for (const double v : {1e-4, 1e10, 0.1, 1.5, 123.25, 1e9, 0.001})
    values.insert(values.end(), {std::nextafter(v, 0.0), std::nextafter(v, 1e300)});
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    // A short decimal m * 10^-p, of one to eleven digits at every place.
    const int digits = 1 + int(random() % 11);
    const int places = int(random() % 15);
    const double m = double(random() % uint64_t(std::pow(10.0, digits)));
    values.push_back(m / std::pow(10.0, places));
    // A double of every bit pattern between 1E-5 and 1E11.
    const uint64_t low = 0x3EE4F8B588E368F1u, high = 0x42374876E8000000u;
    const uint64_t bits = low + random() % (high - low);
    double x;
    std::memcpy(&x, &bits, sizeof x);
    values.push_back(x);
  }
  for (const double v : values) {
    for (const double x : {v, -v}) {
      for (const char16_t separator : {u'.', u','}) {
        const double a = std::fabs(x);
        const std::u16string expected = a == 0                    ? u"0"
                                        : a >= 1e-4 && a < 1e10 ? ExpectedShortText(x, separator)
                                                                : u"";
        ASSERT_EQ(ShortText(x, separator), expected) << std::to_string(x) << " " << int(separator);
      }
    }
  }
  // Zero, either sign, is "0"; what is not finite has no short text.
  EXPECT_EQ(ShortText(0.0, u'.'), u"0");
  EXPECT_EQ(ShortText(-0.0, u'.'), u"0");
  EXPECT_EQ(ShortText(INFINITY, u'.'), u"");
  EXPECT_EQ(ShortText(NAN, u'.'), u"");
}

// The writer hands its lines over in blocks: fields as long as a cell
// holds, quoted or bare, non-ASCII and surrogate pairs at their ends, and
// many short fields on either side of each hand-over come out whole in each
// encoding the writer encodes itself.
TEST(TextIo, ExportOfLongFieldsAndManyLinesKeepsEveryUnit) {
  DAziZada xls;
  xls.NewFile(1);
  const UString pair = u"\U0001F600";
  UString quoting(32767 - pair.size(), u'x'), accented(32767, u'\u00E9'), bare(32767 - pair.size(), u'y');
  for (size_t i = 0; i < quoting.size(); i += 997) quoting[i] = u'"';
  quoting += pair;
  bare = pair + bare;
  accented[16383] = u'\u20AC';
  const UString texts[] = {quoting, accented, bare, u"a,b", u"caf\u00E9", u"\"", u" blank ", u"two\r\nlines"};
  // The long fields in the first line, again after hundreds of short lines
  // and in the last.
  for (const int32_t row : {1, 500, 1000}) {
    int32_t col = 0;
    for (const UString& text : texts) xls.SetCellValue(row, ++col, text, -1);
  }
  for (int32_t row = 2; row < 1000; ++row) {
    if (row == 500) continue;
    xls.SetCellValue(row, 1, TCellValue(row * 1.25), -1);
    xls.SetCellValue(row, 2, texts[3 + size_t(row) % (std::size(texts) - 3)], -1);
    xls.SetCellValue(row, 3, TCellValue(-row / 1e4), -1);
  }
  // A text cell shows its text; the numbers' shown texts are short.
  UString expected;
  for (int32_t r = 1; r <= 1000; ++r) {
    for (int32_t c = 1; c <= 8; ++c) {
      if (c > 1) expected += u',';
      const TCellValue value = xls.GetCellValue(r, c);
      const UString shown = value.IsString() ? value.ToString().Value() : xls.GetStringFromCell(r, c).Value();
      expected += TextDelim::ContainsDelims(u',', shown) ? TextDelim::QuotedStr(shown, u'"') : shown;
    }
    expected += u"\r\n";
  }
  const struct {
    const char* Name;
    const TEncoding& Encoding;
  } cases[] = {{"UTF-8", TUTF8EncodingNoBom::Instance()},
               {"UTF-16", TEncoding::Unicode()},
               {"UTF-16 big-endian", TEncoding::BigEndianUnicode()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream out;
    {
      TXmlStreamWriter writer(out, TEncoding::Shared(c.Encoding), 8192, false);
      xls.Export(writer, TXlsCellRange::Create(1, 1, 1000, 8), u',', true);
      writer.Close();
    }
    EXPECT_TRUE(out.Data() == c.Encoding.GetBytes(expected));
  }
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

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(TextIo, TextOpensInTheEncodingGivenUnlessAByteOrderMarkSaysOtherwise) {
  const TEncodingPtr latin = TEncoding::GetEncoding(u"windows-1252");
  const TEncodingPtr utf8 = TEncoding::Shared(TUTF8EncodingNoBom::Instance());
  // "café;12" in three encodings.
  const std::string cp1252 = "caf\xE9;12\r\n";
  const std::string utf8Bom = "\xEF\xBB\xBF" "caf\xC3\xA9;12\r\n";
  const std::string utf16Bom = std::string("\xFF\xFE", 2) + std::string("c\0a\0f\0\xE9\0;\0001\0002\0", 14);
  struct TCase {
    const char* Name;
    std::string Bytes;
    TEncodingPtr Encoding;
    bool Detect;
    std::u16string First;  // what A1 reads
  } cases[] = {
      {"code page 1252", cp1252, latin, true, u"caf\u00E9"},
      {"no encoding given reads UTF-8", "caf\xC3\xA9;12", nullptr, true, u"caf\u00E9"},
      {"a UTF-8 mark wins over the code page", utf8Bom, latin, true, u"caf\u00E9"},
      {"a UTF-16 mark wins over UTF-8", utf16Bom, utf8, true, u"caf\u00E9"},
      {"marks ignored when told: the mark is text", utf8Bom, latin, false, u"\u00EF\u00BB\u00BF" u"caf\u00C3\u00A9"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    DAziZada xls;
    auto stream = TMemoryStream_Create(Bytes(c.Bytes));
    xls.Open(*stream, TFileFormats::Text, u';', 2, 3, {}, {}, c.Encoding, c.Detect);
    EXPECT_EQ(TextCells(xls), (TCells{{{2, 3}, c.First}, {{2, 4}, u"12"}}));
    EXPECT_TRUE(xls.GetCellValue(2, 4).IsNumber());
  }

  // Column and date formats reach the text open as they reach an import.
  TTempFolder folder;
  {
    std::ofstream f(folder.Path / "in.txt", std::ios::binary);
    f << "007\t12";
  }
  DAziZada xls;
  const std::vector<TColumnImportType> formats = {TColumnImportType::Text};
  xls.Open(folder.File("in.txt"), TFileFormats::Text, u'\t', 1, 1, formats, {}, nullptr, true);
  EXPECT_EQ(xls.GetCellValue(1, 1).AsString().Value(), u"007");
  EXPECT_EQ(xls.GetCellValue(1, 2).AsNumber(), 12);
  EXPECT_EQ(xls.Get_ActiveFileName(), folder.File("in.txt"));
}

TEST(TextIo, TextSavesInTheEncodingGivenAfterItsByteOrderMark) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, UString(u"caf\u00E9"), -1);
  xls.SetCellValue(1, 2, TCellValue(12.0), -1);
  struct TCase {
    const char* Name;
    TEncodingPtr Encoding;
    std::string Bytes;
  } cases[] = {
      {"UTF-8 without mark", nullptr, "caf\xC3\xA9;12\r\n"},
      {"UTF-8 with its mark", TEncoding::Shared(TEncoding::UTF8()), "\xEF\xBB\xBF" "caf\xC3\xA9;12\r\n"},
      {"UTF-16 with its mark", TEncoding::Shared(TEncoding::Unicode()),
       std::string("\xFF\xFE" "c\0a\0f\0\xE9\0;\0" "1\0" "2\0\r\0\n\0", 20)},
      {"code page 1252", TEncoding::GetEncoding(u"windows-1252"), "caf\xE9;12\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream out;
    xls.Save(out, TFileFormats::Text, u';', c.Encoding);
    EXPECT_EQ(out.Data(), Bytes(c.Bytes));
    // And the text opens back into the same cells.
    DAziZada back;
    out.SetPosition(0);
    back.Open(out, TFileFormats::Text, u';', 1, 1, {}, {}, c.Encoding, true);
    EXPECT_EQ(TextCells(back), TextCells(xls));
  }
}

// Text read in virtual mode: every field goes to the cell-read event as the
// sheet would have stored it, and the workbook keeps nothing.
struct TVirtualText {
  DAziZada Xls;
  std::vector<std::string> Seen;
  std::function<void(TVirtualCellReadEventArgs&)> OnCell;
  std::function<void(TVirtualCellStartReadingEventArgs&)> OnStart;
  int32_t Ended = 0;
  TVirtualText() {
    Xls.Set_VirtualMode(true);
    Xls.VirtualCellRead = [this](TExcelFile&, TVirtualCellReadEventArgs& e) {
      const TVirtualCellValue& c = e.Cell();
      const TCellValue& v = c.Value();
      const std::u16string shown = v.IsFormula() ? v.AsFormula().Text() : v.ToSimpleString();
      Seen.push_back(std::to_string(c.Sheet()) + " R" + std::to_string(c.Row()) + "C" + std::to_string(c.Col()) +
                     " " + std::to_string(int(v.ValueType())) + " " + std::string(shown.begin(), shown.end()) +
                     (c.XF() > 0 ? " formatted" : "") + " next " + std::string(e.NextSheet().begin(), e.NextSheet().end()));
      if (OnCell) OnCell(e);
    };
    Xls.VirtualCellStartReading = [this](TExcelFile&, TVirtualCellStartReadingEventArgs& e) {
      if (OnStart) OnStart(e);
    };
    Xls.VirtualCellEndReading = [this](TExcelFile&, TVirtualCellEndReadingEventArgs&) { ++Ended; };
  }
  void Open(const std::string& text) {
    auto stream = TMemoryStream_Create(Bytes(text));
    Xls.Open(*stream, TFileFormats::Text, u',', 1, 2, std::vector<TColumnImportType>{TColumnImportType::General,
                                                                                     TColumnImportType::Text,
                                                                                     TColumnImportType::Skip},
             {}, nullptr, true);
  }
};

TEST(TextIo, VirtualModeHandsEveryFieldToTheEventsAndKeepsNothing) {
  const std::string text = "12,007,skipped,=1+2\r\n25%,\"a,b\"\r\n";
  {
    TVirtualText v;
    v.Open(text);
    EXPECT_EQ(v.Seen, (std::vector<std::string>{
                          "1 R1C2 1 12 next Sheet1",
                          "1 R1C3 3 007 next Sheet1",
                          "1 R1C5 6 =1+2 next Sheet1",
                          "1 R2C2 1 0.25 formatted next Sheet1",
                          "1 R2C3 3 a,b next Sheet1",
                      }));
    EXPECT_EQ(v.Ended, 1);
    EXPECT_EQ(v.Xls.Get_RowCount(), 0);
  }
  {
    // Emptying the next sheet stops the reading after that field.
    TVirtualText v;
    v.OnCell = [&v](TVirtualCellReadEventArgs& e) {
      if (v.Seen.size() == 2) e.Set_NextSheet(u"");
    };
    v.Open(text);
    EXPECT_EQ(v.Seen.size(), 2u);
  }
  {
    // A start handler that asks for another sheet gets nothing.
    TVirtualText v;
    v.OnStart = [](TVirtualCellStartReadingEventArgs& e) { e.Set_NextSheet(u"Other"); };
    v.Open(text);
    EXPECT_TRUE(v.Seen.empty());
    EXPECT_EQ(v.Ended, 1);
  }
  {
    // Fixed-width imports hand their fields over the same way; fields past
    // the sheet are left out as a kept import leaves them out.
    TVirtualText v;
    v.Xls.NewFile(1);
    auto stream = TMemoryStream_Create(Bytes("ab12\r\n"));
    TDedoDivStreamReader reader(*stream, TEncoding::Shared(TUTF8EncodingNoBom::Instance()), true);
    const std::vector<int32_t> widths = {2, 2};
    v.Xls.Import(reader, 3, 1, widths);
    EXPECT_EQ(v.Seen, (std::vector<std::string>{"1 R3C1 3 ab next Sheet1", "1 R3C2 1 12 next Sheet1"}));
    auto far = TMemoryStream_Create(Bytes("x,y"));
    TDedoDivStreamReader farReader(*far, TEncoding::Shared(TUTF8EncodingNoBom::Instance()), true);
    v.Seen.clear();
    v.Xls.Import(farReader, 1, 16384, u',', u'"');
    EXPECT_EQ(v.Seen, (std::vector<std::string>{"1 R1C16384 3 x next Sheet1"}));
  }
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

  xls.SetCellValue(3, 1, UString(u"line\nbreak"), -1);
  xls.Save(folder.File("out.csv"));
  std::ifstream saved(folder.Path / "out.csv", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "name,score\r\n\"Smith, J\",12\r\n\"line\nbreak\",\r\n");
}

// --- Text found by automatic detection (tests/fixtures/make_text_search_peers.py) ---

// The files of the peers' answers, and the cells LibreOffice and gnumeric
// both read from them.
struct TOpenAnswers {
  std::map<std::string, std::string> Inputs;
  std::map<std::string, std::map<std::string, TCells>> Cells;  // peer, file
  std::map<std::string, std::vector<std::string>> Rows, Field;  // peer: the fields after the kind
};

const TOpenAnswers& OpenAnswers() {
  static const TOpenAnswers answers = [] {
    TOpenAnswers a;
    std::ifstream in(Fixture("text_search_peers.txt"));
    std::string line;
    while (std::getline(in, line)) {
      const std::vector<std::string> f = Fields(line);
      if (f[0] == "input") a.Inputs[f[1]] = Unescape(f[2]);
      else if (f[0] == "open") a.Cells[f[1]][f[2]][{std::stoi(f[3]), std::stoi(f[4])}] = Utf16(f[5]);
      else if (f[0] == "rows") a.Rows[f[1]] = {f[2], f[3]};
      else if (f[0] == "field") a.Field[f[1]] = {f[2], f[3]};
    }
    return a;
  }();
  return answers;
}

// Every traced entry of the kind while f runs.
template <class F>
std::vector<std::u16string> TracedWhile(TDedoDivError kind, F&& f) {
  std::vector<std::u16string> traced;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& e) {
    if (e.Get_Error() == kind) traced.push_back(e.Get_Message());
  });
  f();
  TDedoDivTrace::Set_OnError(nullptr);
  return traced;
}

TEST(TextIo, AutomaticDetectionOpensTextFilesAsThePeersDo) {
  ASSERT_EQ(OpenAnswers().Inputs.size(), 2u);
  TTempFolder folder;
  for (const auto& [name, text] : OpenAnswers().Inputs) {
    SCOPED_TRACE(name);
    const TCells& libreoffice = OpenAnswers().Cells.at("libreoffice").at(name);
    ASSERT_EQ(libreoffice, OpenAnswers().Cells.at("gnumeric").at(name));
    std::ofstream(folder.Path / name, std::ios::binary) << text;
    DAziZada xls;
    xls.Open(folder.File(name));
    EXPECT_EQ(xls.Get_SheetCount(), 1);
    EXPECT_EQ(xls.Get_FileFormatWhenOpened(), TFileFormats::Xls);
    EXPECT_EQ(TextCells(xls), libreoffice);
    // Numbers are read as numbers.
    EXPECT_EQ(xls.GetCellValue(2, 3).AsNumber(), 9.5);
  }
  // Bytes that are no text stay refused: a control character other than
  // tab, line ends and form feed.
  std::ofstream(folder.Path / "data.bin", std::ios::binary) << std::string("id\x01\x02\x00name", 9);
  DAziZada xls;
  EXPECT_EQ(MessageOf([&] { xls.Open(folder.File("data.bin")); }),
            "The file is not on any on the formats supported by DedoDiv (Excel 2 or newer, pxl, text or xlsx).\" ");
  // UTF-16 with its byte-order mark is text.
  const std::u16string utf16 = u"\uFEFF" u"a\tb\r\n1\t2";
  auto stream = Utf16Stream(utf16);
  xls.Open(*stream, TFileFormats::Automatic);
  EXPECT_EQ(TextCells(xls), (TCells{{{1, 1}, u"a"}, {{1, 2}, u"b"}, {{2, 1}, u"1"}, {{2, 2}, u"2"}}));
}

// A character the code page cannot hold is written as the code page's
// substitute, byte for byte as LibreOffice writes it (Python's codecs agree,
// tests/fixtures/make_text_save_code_pages.py), and the save says once how
// many were replaced.
TEST(TextIo, CharactersACodePageCannotHoldSaveAsItsSubstituteWithATraceEntry) {
  struct TLine {
    std::u16string Text;
    std::string Bytes;
  };
  std::map<int32_t, std::vector<TLine>> pages;
  std::ifstream in(Fixture("text_save_code_pages.txt"));
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> f = Fields(line);
    if (f[0] != "libreoffice") continue;
    TLine l;
    for (size_t i = 0; i + 4 <= f[2].size(); i += 4) l.Text += char16_t(std::stoi(f[2].substr(i, 4), nullptr, 16));
    for (size_t i = 0; i + 2 <= f[3].size(); i += 2) l.Bytes += char(std::stoi(f[3].substr(i, 2), nullptr, 16));
    // The converter's table of code page 950 lacks the circled digits
    // Windows' table has (U+2460 is C7 E9 there): a substitute here too.
    if (f[1] == "950" && l.Text == u"\u2460") l.Bytes = "?";
    pages[std::stoi(f[1])].push_back(l);
  }
  ASSERT_TRUE(pages.contains(932));
  for (const auto& [codePage, lines] : pages) {
    SCOPED_TRACE(codePage);
    DAziZada xls;
    xls.NewFile(1);
    std::string expected;
    for (size_t i = 0; i < lines.size(); ++i) {
      xls.SetCellValue(int32_t(i) + 1, 1, UString(lines[i].Text), -1);
      expected += lines[i].Bytes + "\r\n";
    }
    const auto encoding = std::make_shared<const TEncoding>(codePage);
    TMemoryStream out;
    const auto traced = TracedWhile(TDedoDivError::XlsxPartNotSaved,
                                    [&] { xls.Save(out, TFileFormats::Text, u',', encoding); });
    const std::vector<uint8_t>& written = out.Data();
    EXPECT_EQ(std::string(written.begin(), written.end()), expected);
    const size_t substituted = std::count(expected.begin(), expected.end(), '?');
    ASSERT_EQ(traced.size(), substituted > 0 ? 1u : 0u);
    if (substituted > 0)
      EXPECT_EQ(traced[0].substr(0, traced[0].find(u' ')), Utf16(std::to_string(substituted)));
  }
}

TEST(TextIo, TextBeyondTheSheetIsCutWithATraceEntryNotRefused) {
  // LibreOffice keeps the rows a sheet holds (gnumeric's sheets hold more)
  // of lines r1 to r1048577. The last three lines, read from the row they
  // stand in, are read the same.
  const std::vector<std::string>& rows = OpenAnswers().Rows.at("libreoffice");
  ASSERT_EQ(rows, (std::vector<std::string>{"1048576", "r1048576"}));
  const std::string text = "r1048575\nr1048576\nr1048577\n";
  DAziZada xls;
  auto stream = TMemoryStream_Create(std::vector<uint8_t>(text.begin(), text.end()));
  const auto traced = TracedWhile(TDedoDivError::RecoveryInvalidCell, [&] {
    xls.Open(*stream, TFileFormats::Automatic, u',', 1048575, 1, {}, {}, nullptr, true);
  });
  EXPECT_EQ(xls.Get_RowCount(), std::stoi(rows[0]));
  EXPECT_EQ(xls.GetCellValue(xls.Get_RowCount(), 1).ToSimpleString(), Utf16(rows[1]));
  EXPECT_EQ(traced, (std::vector<std::u16string>{
                        u"The text has more rows than a sheet holds; what follows row 1048576 was not read."}));

  // Both peers keep a field of 40000 characters whole; a cell here holds
  // 32767, and the rest of the line still reads.
  const std::vector<std::string>& field = OpenAnswers().Field.at("libreoffice");
  ASSERT_EQ(field, OpenAnswers().Field.at("gnumeric"));
  ASSERT_EQ(field, (std::vector<std::string>{"40000", "b"}));
  const std::string line = std::string(40000, 'x') + ",b\n";
  auto longField = TMemoryStream_Create(std::vector<uint8_t>(line.begin(), line.end()));
  const auto cut = TracedWhile(TDedoDivError::RecoveryInvalidCell, [&] { xls.Open(*longField, TFileFormats::Automatic); });
  EXPECT_EQ(xls.GetCellValue(1, 1).ToSimpleString(), std::u16string(32767, u'x'));
  EXPECT_EQ(xls.GetCellValue(1, 2).ToSimpleString(), u"b");
  EXPECT_EQ(cut, (std::vector<std::u16string>{
                     u"The field for cell A1 has 40000 characters; it was cut to the 32767 a cell holds."}));

  // Fields right of the last column are left out, once traced; a start
  // outside the sheet stays the caller's error.
  auto wide = TMemoryStream_Create(Bytes("a,b,c\nd,e,f"));
  const auto columns = TracedWhile(TDedoDivError::RecoveryInvalidCell, [&] {
    xls.Open(*wide, TFileFormats::Text, u',', 1, 16383, {}, {}, nullptr, true);
  });
  EXPECT_EQ(TextCells(xls), (TCells{{{1, 16383}, u"a"}, {{1, 16384}, u"b"}, {{2, 16383}, u"d"}, {{2, 16384}, u"e"}}));
  EXPECT_EQ(columns.size(), 1u);
  wide->SetPosition(0);
  EXPECT_EQ(MessageOf([&] { xls.Open(*wide, TFileFormats::Text, u',', 0, 1, {}, {}, nullptr, true); }),
            "Invalid row index: \"0\"");
}

} }  // namespace
}  // namespace dedodiv
