// Rows, cells and strings written into sheetData and string holders: which
// row attributes appear, cell references and formats, dates by format,
// rich runs with their spans, whitespace marks. Written documents pass
// xmllint.

#include "spreadsheet/xlsx/xlsx_cell_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <vector>

#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/records/row_records.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/values/fake_font_workbook.h"
#include "spreadsheet/xlsx/xlsx_shared_string.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

// Cells that free their records when the test ends.
struct Cells {
  std::vector<TCell> List;
  ~Cells() {
    for (const TCell& c : List) c.FreeRec();
  }
  void Add(TCell c) { List.push_back(c); }
};

std::string Row(const TRowRecord* row, std::span<const TCell> cells, int32_t rowIndex = 0, int32_t defHeight = 255,
                std::span<const bool> hasDate = {}) {
  Fragment f;
  TXlsxCellWriter::WriteRow(f.W(), row, defHeight, cells, nullptr, rowIndex, false, hasDate, false);
  return f.Inner();
}

TEST(XlsxCellWriter, RowAttributes) {
  EXPECT_EQ(Row(nullptr, {}), "") << "no row record, no row";
  TRowRecord plain(255, true);
  EXPECT_EQ(Row(&plain, {}), "<row r=\"1\" />");
  TRowRecord tall(0, false);
  tall.FHeight = 9000;
  EXPECT_EQ(Row(&tall, {}, 4), "<row r=\"5\" ht=\"409.5\" customHeight=\"1\" />");
  TRowRecord lower(200, true);
  EXPECT_EQ(Row(&lower, {}), "<row r=\"1\" ht=\"10\" />");
  TRowRecord all(7, true, 300, true, true, true, 3, true, true, true);
  EXPECT_EQ(Row(&all, {}, 1048575),
            "<row r=\"1048576\" s=\"7\" customFormat=\"1\" ht=\"15\" customHeight=\"1\" collapsed=\"1\" hidden=\"1\" "
            "outlineLevel=\"3\" ph=\"1\" thickTop=\"1\" thickBot=\"1\" />");
}

TEST(XlsxCellWriter, CellsWithReferencesFormatsAndValues) {
  Cells cells;
  cells.Add(TCell::Create(0, 0, std::make_unique<TNumberRecord>(1.5)));
  cells.Add(TCell::Create(27, 3, std::make_unique<TNumberRecord>(45000.25)));
  cells.Add(TCell::Create(28, 0, std::make_unique<TNumberRecord>(45000)));
  cells.Add(TCell::Create(29, 4, std::make_unique<TBoolErrRecord>(true)));
  cells.Add(TCell::Create(30, 0, std::make_unique<TBoolErrRecord>(TZozFormulaErrorValue::ErrDiv0)));
  cells.Add(TCell::CreateBlank(701, 2));
  cells.Add(TCell::CreateBlank(16383, 0));
  // Format 3 shows dates; format 0 never does, whatever the table says.
  const bool hasDate[] = {true, false, false, true};
  TRowRecord row(255, true);
  EXPECT_EQ(Row(&row, cells.List, 0, 255, hasDate),
            "<row r=\"1\"><c r=\"A1\"><v>1.5</v></c><c r=\"AB1\" s=\"3\" t=\"d\"><v>2023-03-15T06:00:00.000</v></c>"
            "<c r=\"AC1\"><v>45000</v></c><c r=\"AD1\" s=\"4\" t=\"b\"><v>1</v></c>"
            "<c r=\"AE1\" t=\"e\"><v>#DIV/0!</v></c><c r=\"ZZ1\" s=\"2\" /><c r=\"XFD1\" /></row>");
}

// Numbers of a cell are written from a buffer on the stack where their
// shortest form has at most 15 digits; the text must be the one the part
// writer gives any number (15 digits when they read back, else 17), at every
// magnitude, across the bounds of the short road and for the numbers whose
// 15-digit text reads back as another number.
TEST(XlsxCellWriter, NumbersTakeThePartWritersTextAtEveryMagnitude) {
  std::vector<double> values = {0.1 + 0.2, 0.1 + 0.7, 1.0 / 3, 2.0 / 3, 0.001, 0.0010000000000000002,
                                0.0009999999999999998, 1e14, 99999999999999.98, 1e14 + 0.5, 12345678901234.5,
                                123456789012345.6, 2147483647.0, 2147483647.5, -2147483648.0, -2147483648.5,
                                2147483648.0, 4503599627370497.0, 9007199254740993.0, 1e-5, 1.5e-300, 1e300,
                                0.5, 712.343, 194095.48, 0.1826, -0.0};
  // Mantissas of 1 to 17 digits over every decade from 1E-6 to 1E16, with
  // their neighbouring doubles.
  const double mantissas[] = {1.0, 1.5, 9.99, 1.2345678, 1.23456789012345, 9.99999999999999, 1.234567890123456,
                              1.2345678901234567, 9.999999999999999};
  for (const double mantissa : mantissas)
    for (int decade = -6; decade <= 16; ++decade) {
      const double v = mantissa * std::pow(10.0, decade);
      values.insert(values.end(), {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300)});
    }
  for (size_t i = 0, count = values.size(); i < count; ++i) values.push_back(-values[i]);
  // Held by NUMBER records, and in the cell entries as RK numbers or
  // doubles, which are written as plain markup.
  Cells records, entries;
  std::string expected;
  for (size_t i = 0; i < values.size(); ++i) {
    records.Add(TCell::Create(int32_t(i), 0, std::make_unique<TNumberRecord>(values[i])));
    entries.Add(TCell::CreateNumber(int32_t(i), 0, values[i]));
    Fragment f;
    f.W().WriteElement(u"v", values[i]);
    expected += f.Inner();
  }
  TRowRecord row(255, true);
  for (const Cells* cells : {&records, &entries}) {
    const std::string written = Row(&row, cells->List);
    std::string texts;
    for (size_t at = written.find("<v>"); at != std::string::npos; at = written.find("<v>", at + 1))
      texts += written.substr(at, written.find("</v>", at) + 4 - at);
    EXPECT_EQ(texts, expected) << (cells == &records ? "records" : "entries");
  }
}

// Numbers held in the cell entries, written as plain markup, come out as
// the same numbers held by NUMBER records, which the value writers write:
// with and without a format, under a format that shows dates (in the date
// range and outside it), subnormal, not finite (#NUM!, with its trace).
TEST(XlsxCellWriter, NumbersInTheCellEntriesAreWrittenAsNumberRecordsAre) {
  const double subnormal = std::numeric_limits<double>::denorm_min() * 3;
  const struct {
    int32_t Xf;
    double Value;
  } cases[] = {{0, 1.5},      {3, 45000.25}, {3, -1.5},     {2, 7},         {0, -0.0},     {1, 1e300},
               {0, 0.1 + 0.2}, {2, subnormal}, {0, -subnormal}, {0, HUGE_VAL}, {3, 3e6},     {65535, 12}};
  const bool hasDate[] = {false, false, false, true};
  for (const auto& c : cases) {
    Cells record, entry;
    record.Add(TCell::Create(5, c.Xf, std::make_unique<TNumberRecord>(c.Value)));
    entry.Add(TCell::CreateNumber(5, c.Xf, c.Value));
    TRowRecord row(255, true);
    EXPECT_EQ(Row(&row, entry.List, 6, 255, hasDate), Row(&row, record.List, 6, 255, hasDate))
        << "xf " << c.Xf << ", " << c.Value;
  }
}

TEST(XlsxCellWriter, SharedStringCellsWriteTheirIndex) {
  TSSTEntry entry(nullptr, u"text", {}, false);
  entry.PosInTable = 4000000000u;
  TCell cell = TCell::Create(1, 0, &entry);
  Fragment f;
  TXlsxCellWriter::WriteCell(f.W(), 9, cell, nullptr, false, {}, false);
  EXPECT_EQ(f.Inner(), "<c r=\"B10\" t=\"s\"><v>4000000000</v></c>");
}

TEST(XlsxCellWriter, TextValuesKeepTheirBlanks) {
  // A formula's text result goes out in "v": blanks at its ends or doubled
  // are marked to be kept, as the strings' own texts are.
  struct Case {
    const char16_t* text;
    const char* xml;
  };
  for (const Case& c : {Case{u" ", "<v xml:space=\"preserve\"> </v>"},
                        Case{u" lead", "<v xml:space=\"preserve\"> lead</v>"},
                        Case{u"trail\t", "<v xml:space=\"preserve\">trail\t</v>"},
                        Case{u"a  b", "<v xml:space=\"preserve\">a  b</v>"},
                        Case{u"a b", "<v>a b</v>"}, Case{u"#N/A", "<v>#N/A</v>"}, Case{u"", "<v />"}}) {
    Fragment f;
    TXlsxValueWriter(f.W()).WriteElement(u"v", UString(c.text));
    EXPECT_EQ(f.Inner(), c.xml) << Utf8(c.text);
  }
}

// LABEL and RSTRING records the loader kept as such are written as inline
// strings; a text kept outside the string table for an external reference
// is never a cell of a sheet part, and a cell holding one is refused rather
// than written without its value.
TEST(XlsxCellWriter, KeptLabelsAreInlineStringsAndKeptTextsAreRefused) {
  // Row, column, XF, then the text "ab" in one byte per character.
  const TBytes label = {0, 0, 0, 0, 0, 0, 2, 0, 0, 'a', 'b'};
  TBytes rstring = label;
  rstring.insert(rstring.end(), {0, 0});  // no runs
  Cells cells;
  cells.Add(TCell::Create(0, 0, std::make_unique<TLabelRecord>(label)));
  cells.Add(TCell::Create(1, 0, std::make_unique<TRStringRecord>(rstring)));
  for (const TCell& cell : cells.List) {
    Fragment f;
    TXlsxCellWriter::WriteCell(f.W(), 0, cell, nullptr, false, {}, false);
    EXPECT_EQ(f.Inner(), "<c r=\"" + std::string(cell.Get_Col() == 0 ? "A1" : "B1") +
                             "\" t=\"inlineStr\"><is><t>ab</t></is></c>");
  }

  Cells kept;
  kept.Add(TCell::Create(0, 0, std::make_unique<TxLabelRecord>(u"cached")));
  Fragment f;
  EXPECT_EQ(testing_support::XlsErrorOf([&] {
              TXlsxCellWriter::WriteCell(f.W(), 0, kept.List[0], nullptr, false, {}, false);
            }),
            TXlsErr::ErrInternal);
}

std::string Rich(std::span<const TRTFRun> runs, std::u16string_view text) {
  Fragment f;
  f.W().WriteStartElement(u"si", false);
  TXlsxRichStringWriter::WriteRichText(nullptr, f.W(), runs, text, false);
  f.W().WriteEndElement();
  return f.Inner();
}

TZozFont Bold() {
  TZozFont f = TZozFont::Create();
  f.FStyle.Include(TZozFontStyles::Bold);
  return f;
}

TEST(XlsxRichStringWriter, RunsAndTheirSpans) {
  EXPECT_EQ(Rich({}, u"plain"), "<si><t>plain</t></si>");
  EXPECT_EQ(Rich({}, u""), "<si><t /></si>");
  const std::string rPr = "<rPr><b /><sz val=\"10\" /><color auto=\"1\" /><rFont val=\"Arial\" /></rPr>";
  const TRTFRun late[] = {TRTFRun::Create(3, Bold())};
  EXPECT_EQ(Rich(late, u"abcdef"), "<si><r><t>abc</t></r><r>" + rPr + "<t>def</t></r></si>");
  const TRTFRun same[] = {TRTFRun::Create(0, TZozFont::Create()), TRTFRun::Create(0, Bold())};
  EXPECT_EQ(Rich(same, u"ab"), "<si><r>" + rPr + "<t>ab</t></r></si>");
  const TRTFRun past[] = {TRTFRun::Create(1, Bold()), TRTFRun::Create(99, TZozFont::Create())};
  EXPECT_EQ(Rich(past, u"ab"), "<si><r><t>a</t></r><r>" + rPr + "<t>b</t></r></si>");
}

TEST(XlsxRichStringWriter, WhitespaceIsPreservedOnlyWhereItWouldBeLost) {
  struct Case {
    const char16_t* text;
    bool preserved;
  };
  for (const Case& c : {Case{u" lead", true}, Case{u"trail ", true}, Case{u"two  spaces", true},
                        Case{u"tab\tand\nline", false}, Case{u"one space each", false}}) {
    Fragment f;
    TXlsxRichStringWriter::WriteT(f.W(), c.text);
    EXPECT_EQ(f.Inner().find("xml:space=\"preserve\"") != std::string::npos, c.preserved) << Utf8(c.text);
  }
}

TEST(XlsxRichStringWriter, BiffStringsTakeTheirFontsFromTheWorkbook) {
  testing::FakeFontWorkbook book;
  book.Fonts = {testing::NamedFont(u"Calibri"), testing::NamedFont(u"Cambria")};
  TExcelString plain = TExcelString::Create(TStrLenLength::is16bits, u"ab", false);
  Fragment f;
  TXlsxRichStringWriter::WriteRichOrPlainText(nullptr, f.W(), &book, plain, false);
  EXPECT_EQ(f.Inner(), "<t>ab</t>");
  TExcelString rich = TExcelString::Create(TStrLenLength::is16bits, u"abc", TBytes{1, 0, 1, 0}, false);
  Fragment g;
  TXlsxRichStringWriter::WriteRichOrPlainText(nullptr, g.W(), &book, rich, false);
  EXPECT_EQ(g.Inner(), "<r><t>a</t></r><r><rPr><sz val=\"10\" /><color auto=\"1\" /><rFont val=\"Cambria\" /></rPr>"
                       "<t>bc</t></r>");
}

// A string written and read again gives the same text and runs, and the
// written part is well-formed XML.
TEST(XlsxRichStringWriter, RoundTripThroughTheReaderAndXmllint) {
  TZozFont red = TZozFont::Create();
  red.FName = u"Cambria";
  red.FSize20 = 230;
  red.FColor = TExcelColor::FromArgb(int32_t(0xFFFF0000));
  red.FUnderline = TZozUnderline::Double;
  red.FStyle.Include(TZozFontStyles::Italic);
  red.FStyle.Include(TZozFontStyles::Subscript);
  red.FScheme = TFontScheme::Major;
  const TRTFRun runs[] = {TRTFRun::Create(2, Bold()), TRTFRun::Create(5, red)};
  const std::u16string text = u"ab <cd> & ef ";
  Fragment f;
  f.W().WriteStartElement(u"si", false);
  TXlsxRichStringWriter::WriteRichText(nullptr, f.W(), runs, text, false);
  f.W().WriteEndElement();
  const std::string doc = f.Document();

  Doc d(doc);
  ASSERT_TRUE(d.R().NextTag());
  const auto rec = TxSSTRecord::LoadFromXml(d.R(), nullptr);
  EXPECT_EQ(rec->Text, text);
  ASSERT_EQ(rec->RTFRuns.size(), 2u);
  EXPECT_EQ(rec->RTFRuns[0].FirstChar, 2);
  EXPECT_TRUE(rec->RTFRuns[0].Font == Bold());
  EXPECT_EQ(rec->RTFRuns[1].FirstChar, 5);
  EXPECT_TRUE(rec->RTFRuns[1].Font == red);

  const std::string path = ::testing::TempDir() + "xlsx_rich_string.xml";
  std::ofstream(path, std::ios::binary) << doc;
  EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0) << doc;
  std::remove(path.c_str());
}

} }  // namespace
}  // namespace dedodiv
