// Excel 2.x to 4.0 worksheet files built record by record: what opens and
// what is refused, cells of BIFF2 with their XF taken from the attribute
// byte, fonts, formats, formulas, names and notes; and the XF and font
// layouts of those versions rewritten in the Excel 5.0 layout.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/biff_stream_builder.h"
#include "spreadsheet/xls/xls2_4_record_loader.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;
using testing_support::Cat;
using testing_support::Word;

TBytes Attr(uint8_t xf) { return {xf, 0, 0}; }
TBytes Cell2(uint16_t row, uint16_t col, uint8_t xf) { return Cat({Word(row), Word(col), Attr(xf)}); }
TBytes Str8(const std::string& s) { return Cat({{uint8_t(s.size())}, TBytes(s.begin(), s.end())}); }
TBytes Double(double d) {
  TBytes b(8);
  std::memcpy(b.data(), &d, 8);
  return b;
}

// A BIFF2 worksheet: font, formats, two XFs (the second with format 1),
// cells of each kind, a formula, a built-in name and a note.
std::vector<uint8_t> Biff2Sheet() {
  testing_support::TStream st;
  st.Rec(0x0009, Cat({Word(2), Word(0x0010)}))
      .Rec(0x0031, Cat({Word(200), Word(0x0001), Str8("Arial")}))  // bold
      .Rec(0x0045, Word(10))                                        // red
      .Rec(0x001E, Str8("General"))
      .Rec(0x001E, Str8("0.00"))
      .Rec(0x0043, {0, 0, 0x00, 0x00})
      .Rec(0x0043, {0, 0, 0x01, 0x78})  // format 1, borders on all four sides
      // Columns C to E: XF 1, none, XF 1.
      .Rec(0x0020, Cat({Word(2), Word(5), Attr(1), Attr(0), Attr(1)}))
      .Rec(0x0018, Cat({TBytes{0, 0, 0, 10, 7}, TBytes{'P', 'r', 'i', 'n', 't', '_', 'A', 'r', 'e', 'a'},
                        TBytes{0x25, 0, 0, 1, 0, 0, 1}}))  // $A$1:$B$2 as an area of BIFF2
      .Rec(0x0003, Cat({Cell2(0, 0, 1), Double(1.5)}))
      .Rec(0x0002, Cat({Cell2(0, 1, 0), Word(7)}))
      .Rec(0x0004, Cat({Cell2(0, 2, 0), Str8("caf\xE9")}))
      .Rec(0x0005, Cat({Cell2(0, 3, 0), TBytes{1, 0}}))
      // =A1*2 with its result 3
      .Rec(0x0006, Cat({Cell2(0, 4, 0), Double(3), TBytes{0}, TBytes{8}, TBytes{0x44, 0x00, 0xC0, 0x00},
                        TBytes{0x1E, 2, 0}, TBytes{0x05}}))
      .Rec(0x001C, Cat({Word(1), Word(1), Word(4), TBytes{'n', 'o', 't', 'e'}}))
      .Rec(0x000A);
  return st.Bytes;
}

TEST(ExcelFileXls2_4, ABiff2WorksheetOpensWithItsCellsFormatsFormulasNamesAndNotes) {
  TTempFolder folder;
  const std::vector<uint8_t> bytes = Biff2Sheet();
  const std::u16string file = folder.File("Marks 1990.xls");
  {
    std::ofstream out(std::string(folder.Path / "Marks 1990.xls"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  DAziZada xls;
  xls.Open(file);
  EXPECT_EQ(xls.Get_SheetCount(), 1);
  EXPECT_EQ(xls.Get_SheetName(), u"Marks 1990");
  int32_t xf = -1;
  EXPECT_EQ(xls.GetCellValue(1, 1, xf).AsNumber(), 1.5);
  EXPECT_EQ(xls.GetCellVisibleFormatDef(1, 1).Format, u"0.00");
  const TZozBorders borders = xls.GetCellVisibleFormatDef(1, 1).Borders;
  EXPECT_EQ(borders.Left.FStyle, TZozBorderStyle::Thin);
  EXPECT_EQ(borders.Bottom.FStyle, TZozBorderStyle::Thin);
  EXPECT_TRUE(xls.GetCellVisibleFormatDef(1, 1).Font.FStyle.Contains(TZozFontStyles::Bold));
  EXPECT_EQ(xls.GetCellVisibleFormatDef(1, 2).Format, u"General");
  EXPECT_EQ(xls.GetCellValue(1, 2, xf).AsNumber(), 7);
  // The column defaults: the format of C and E, none of D.
  EXPECT_EQ(xls.GetFormat(xls.GetColFormat(3)).Format, u"0.00");
  EXPECT_EQ(xls.GetFormat(xls.GetColFormat(5)).Format, u"0.00");
  EXPECT_EQ(xls.GetFormat(xls.GetColFormat(4)).Format, u"General");
  EXPECT_EQ(xls.GetCellValue(1, 3, xf).ToString().ToString(), u"café");
  EXPECT_TRUE(xls.GetCellValue(1, 4, xf).AsBoolean());
  EXPECT_EQ(FormulaText(xls, 1, 1, 5), u"=A1*2");
  EXPECT_EQ(xls.GetComment(2, 2).ToString(), u"note");
  ASSERT_EQ(xls.NamedRangeCount(), 1);
  const TXlsNamedRange name = xls.GetNamedRange(1);
  EXPECT_EQ(name.Name, UString(1, char16_t(6)));  // Print_Area, built in
  EXPECT_EQ(name.NameSheetIndex, 1);
  // Saved, it is an .xls of today that opens with the same cells.
  const std::u16string copy = folder.File("copy.xls");
  xls.Save(copy);
  DAziZada again;
  again.Open(copy);
  EXPECT_EQ(again.GetCellValue(1, 3, xf).ToString().ToString(), u"café");
  EXPECT_EQ(FormulaText(again, 1, 1, 5), u"=A1*2");
}

// The lines recorded for one file by make_xls2_4_xlrd.py.
std::vector<std::string> RecordedByXlrd(const std::string& file) {
  std::ifstream in(Fixture("xls2_4_xlrd.txt"));
  std::vector<std::string> out;
  bool mine = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') {
      mine = line == "[" + file + "]";
      continue;
    }
    if (mine) out.push_back(line);
  }
  return out;
}

// Excel 3.0 and 4.0 worksheets: cells and their number formats as xlrd
// reads them; the formula, the note and the file-named sheet besides.
TEST(ExcelFileXls2_4, Biff3AndBiff4WorksheetsHoldWhatXlrdReads) {
  for (const std::string name : {"xls2_4_biff3.xls", "xls2_4_biff4.xls"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> recorded = RecordedByXlrd(name);
    ASSERT_FALSE(recorded.empty());
    DAziZada xls;
    xls.Open(U16(Fixture(name)));
    EXPECT_EQ(xls.Get_SheetName(), U16(name.substr(0, name.size() - 4)));
    for (const std::string& line : recorded) {
      int r = 0, c = 0, kind = 0;
      char text[256] = {};
      int32_t xf = -1;
      if (std::sscanf(line.c_str(), "cell %d %d %d %255s", &r, &c, &kind, text) == 4) {
        const TCellValue v = xls.GetCellValue(r + 1, c + 1, xf);
        const TCellValue value = v.IsFormula() ? TCellValue(v.AsFormula().FormulaResult()) : v;
        std::string ours;
        if (kind == 1) ours = ::testing_support::Utf16Hex(value.ToSimpleString());
        if (kind == 2) {
          const double d = value.AsNumber();
          const uint8_t* b = reinterpret_cast<const uint8_t*>(&d);
          char hex[3];
          for (int i = 0; i < 8; ++i) {
            std::snprintf(hex, sizeof hex, "%02x", b[i]);
            ours += hex;
          }
        }
        if (kind == 4) ours = value.AsBoolean() ? "1" : "0";
        EXPECT_EQ(ours, std::string(text)) << line;
      } else if (std::sscanf(line.c_str(), "format %d %d %255s", &r, &c, text) == 3) {
        EXPECT_EQ(::testing_support::Utf16Hex(xls.GetCellVisibleFormatDef(r + 1, c + 1).Format), std::string(text))
            << line;
      }
    }
    EXPECT_EQ(FormulaText(xls, 1, 3, 2), u"=A2*2+1");
    EXPECT_EQ(xls.GetComment(1, 1).ToString(), u"memo");
  }
}

TEST(ExcelFileXls2_4, OnlyWorksheetBofsOfTheseVersionsAreRecognised) {
  struct Case {
    const char* What;
    TBytes Bytes;
    int32_t Version;
  };
  const Case cases[] = {
      {"BIFF2 worksheet", {0x09, 0x00, 4, 0, 2, 0, 0x10, 0}, 2},
      {"BIFF3 worksheet", {0x09, 0x02, 6, 0, 0, 3, 0x10, 0, 0, 0}, 3},
      {"BIFF4 worksheet", {0x09, 0x04, 6, 0, 0, 4, 0x10, 0, 0, 0}, 4},
      {"seven bytes", {0x09, 0x00, 4, 0, 2, 0, 0x10}, 0},
      {"a BOF of size 5", {0x09, 0x00, 5, 0, 2, 0, 0x10, 0, 0}, 0},
      {"a BOF of size 16", Cat({TBytes{0x09, 0x00, 16, 0, 2, 0, 0x10, 0}, TBytes(12, 0)}), 0},
      {"no BOF id", {0x08, 0x00, 4, 0, 2, 0, 0x10, 0}, 0},
      {"a BIFF4 workbook", {0x09, 0x04, 6, 0, 0, 4, 0x00, 1, 0, 0}, 0},
      {"a chart", {0x09, 0x04, 6, 0, 0, 4, 0x20, 0, 0, 0}, 0},
      {"a bare BIFF8 stream", {0x09, 0x08, 8, 0, 0, 6, 0x10, 0, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(TXls2_4RecordLoader::CheckHeader(c.Bytes), c.Version);
  }
}

TEST(ExcelFileXls2_4, RecordsThatRefuseTheFile) {
  {
    testing_support::TStream st;
    st.Rec(0x0009, Cat({Word(2), Word(0x0010)})).Rec(0x002F, {1, 2, 3, 4}).Rec(0x000A);
    auto stream = TMemoryStream_Create(st.Bytes);
    DAziZada xls;
    EXPECT_EQ(MessageOf([&] { xls.Open(*stream, TFileFormats::Automatic); }),
              "This encryption method is not currently supported by DedoDiv.");
  }
  // A record cut short by the end of the file.
  testing_support::TStream cut;
  cut.Rec(0x0009, Cat({Word(2), Word(0x0010)})).Rec(0x0003, Cell2(0, 0, 0));
  auto stream = TMemoryStream_Create(cut.Bytes);
  DAziZada xls;
  EXPECT_EQ(MessageOf([&] { xls.Open(*stream, TFileFormats::Xls); }), "Error reading Excel records. File invalid");
}

TEST(ExcelFileXls2_4, XfsAndFontsTakeTheExcel5Layout) {
  // BIFF2: all four border bits give thin lines in colour 64; the shaded bit
  // pattern 17; the normal form has neither, nor a number format.
  const TBytes xf2 = {3, 0, 0xC5, 0xFA};
  const TBytes full = TXls2_4RecordLoader::XF2ToBiff5(xf2, false, false);
  EXPECT_EQ(full[0], 3);
  EXPECT_EQ(full[2], 5);
  EXPECT_EQ(byte_fields::GetWord(full, 4), 0x0003);  // locked and hidden
  EXPECT_EQ(full[6], 0x22);
  EXPECT_EQ(byte_fields::GetWord(full, 8), 0x20C0);
  EXPECT_EQ(byte_fields::GetWord(full, 10), 17 | (1 << 6) | (64 << 9));
  EXPECT_EQ(byte_fields::GetWord(full, 12), 1 | (1 << 3) | (1 << 6) | (64 << 9));
  EXPECT_EQ(byte_fields::GetWord(full, 14), 64 | (64 << 7));
  const TBytes normalStyle = TXls2_4RecordLoader::XF2ToBiff5(xf2, true, true);
  EXPECT_EQ(normalStyle[2], 0);
  EXPECT_EQ(byte_fields::GetWord(normalStyle, 4), 0xFFF7);
  EXPECT_EQ(byte_fields::GetWord(normalStyle, 10), 0);

  // BIFF3: pattern colour 24 and background 25 are the window colours.
  const TBytes xf3 = Cat({TBytes{1, 2, 0x01, 0xFC}, Word(0x0010 | 0x0003), Word(1 | (24 << 6) | (25 << 11)),
                          TBytes{0x09, 0, 0, 0}});
  const TBytes biff3 = TXls2_4RecordLoader::XF3ToBiff5(xf3);
  EXPECT_EQ(byte_fields::GetWord(biff3, 8), 64 | (65 << 7));
  EXPECT_EQ(biff3[10] & 0x3F, 1);
  EXPECT_EQ(byte_fields::GetWord(biff3, 12), 1 | (1 << 9));  // top: thin in colour 1
  EXPECT_EQ(byte_fields::GetWord(biff3, 4), 0x0011);
  EXPECT_EQ(biff3[6], 0x23);

  // Fonts: bold and underline from the options, BIFF2 in colour 8.
  const TBytes font2 = TXls2_4RecordLoader::FontToBiff5(Cat({Word(240), Word(0x0005), Str8("Helv")}), true);
  EXPECT_EQ(byte_fields::GetWord(font2, 4), 8);
  EXPECT_EQ(byte_fields::GetWord(font2, 6), 700);
  EXPECT_EQ(font2[10], 1);
  EXPECT_EQ(font2[14], 4);
  const TBytes font3 = TXls2_4RecordLoader::FontToBiff5(Cat({Word(240), Word(0), Word(25), Str8("Helv")}), false);
  EXPECT_EQ(byte_fields::GetWord(font3, 4), 65);
  EXPECT_EQ(byte_fields::GetWord(font3, 6), 400);
}

} }  // namespace
}  // namespace dedodiv
