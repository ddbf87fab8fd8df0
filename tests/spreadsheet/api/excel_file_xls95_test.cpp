// Excel 5.0/95 workbooks built record by record: the code page a text is
// read in (the workbook's, or the one of its cell font's character set),
// notes becoming comments on their own sheets, the records that refuse a
// file, and the BIFF8 forms of the records the loader rewrites. Files
// written by a peer are in excel_file_xls_test.cpp.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/chart/chart_axis_records.h"
#include "spreadsheet/chart/chart_options.h"
#include "spreadsheet/chart/chart_records.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/excel_chart_interface.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/biff_stream_builder.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/xls/cfb_builder.h"
#include "spreadsheet/xls/xls95_record_loader.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;
using testing_support::Cat;
using testing_support::CellHead;
using testing_support::Word;

TBytes Bof95(uint16_t type) { return Cat({Word(0x0500), Word(type), Word(0x0DBB), Word(0x07CC)}); }

// A FONT of the older layout: 8-bit name in the workbook's code page.
TBytes Font95(uint8_t charSet) {
  TBytes d = Cat({Word(200), Word(0), Word(0x7FFF), Word(400), Word(0)});
  d.push_back(0);        // underline
  d.push_back(0);        // family
  d.push_back(charSet);
  d.push_back(0);
  const std::string name = "Arial";
  d.push_back(uint8_t(name.size()));
  d.insert(d.end(), name.begin(), name.end());
  return d;
}

TBytes Xf95(uint16_t font, bool style) {
  return Cat({Word(font), Word(0), Word(style ? 0xFFF5 : 0x0001), Word(0x20C0), Word(0), Word(0), Word(0),
              Word(0)});
}

TBytes Text8(uint16_t count, const TBytes& bytes, bool wide) {
  return Cat({wide ? Word(count) : TBytes{uint8_t(count)}, bytes});
}

struct TBook95 {
  testing_support::TStream Globals;
  std::vector<testing_support::TStream> Sheets;

  // Globals: BOF, the CODEPAGE (when not 0), two fonts (the second of
  // fontCharSet), 15 style XFs, the cell XF 15 on font 0 and XF 16 on font
  // 1; the sheets' BOUNDSHEETs follow.
  explicit TBook95(uint16_t codePage, uint8_t fontCharSet = 0, const TBytes& firstSheetName = {'S', '1'}) {
    Globals.Rec(0x0809, Bof95(0x0005));
    if (codePage != 0) Globals.Rec(0x0042, Word(codePage));
    Globals.Rec(0x0031, Font95(0));
    Globals.Rec(0x0031, Font95(fontCharSet));
    for (int i = 0; i < 15; ++i) Globals.Rec(0x00E0, Xf95(0, true));
    Globals.Rec(0x00E0, Xf95(0, false));
    Globals.Rec(0x00E0, Xf95(1, false));
    FirstSheetName = firstSheetName;
  }
  // A worksheet, or the section of another kind (0x0020 a chart sheet).
  testing_support::TStream& AddSheet(uint16_t type = 0x0010) {
    Sheets.emplace_back();
    Types.push_back(type);
    Sheets.back().Rec(0x0809, Bof95(type));
    return Sheets.back();
  }
  std::vector<uint8_t> File() const {
    testing_support::TStream all = Globals;
    for (size_t i = 0; i < Sheets.size(); ++i) {
      const TBytes name = i == 0 ? FirstSheetName : TBytes{'S', uint8_t('1' + i)};
      const uint8_t kind = Types[i] == 0x0020 ? 0x02 : 0x00;
      all.Rec(0x0085, Cat({TBytes{0, 0, 0, 0, 0, kind}, Text8(uint16_t(name.size()), name, false)}));
    }
    all.Rec(0x000A);
    for (const auto& s : Sheets) {
      all.Append(s);
      all.Rec(0x000A);
    }
    return cfb_test::OneStream(u"Book", all.Bytes);
  }
  TBytes FirstSheetName;
  std::vector<uint16_t> Types;
};

UString Label(DAziZada& xls, int32_t sheet, int32_t row, int32_t col) {
  int32_t xf = -1;
  return xls.GetCellValue(sheet, row, col, xf).ToString().ToString();
}

TEST(ExcelFileXls95, TextIsReadInTheCodePageOfTheWorkbookOrOfTheCellsFont) {
  struct Case {
    const char* What;
    uint16_t CodePage;
    uint8_t FontCharSet;
    uint16_t Xf;
    TBytes Bytes;
    UString Text;
  };
  const Case cases[] = {
      {"1251", 1251, 0, 15, {0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2}, u"Привет"},
      {"0x8000 is Mac Roman", 0x8000, 0, 15, {0x8A, 0x9A}, u"äö"},
      {"0x8001 is 1252", 0x8001, 0, 15, {0x80, 0xE9}, u"€é"},
      {"367 is ASCII", 367, 0, 15, {'A', 'b'}, u"Ab"},
      {"none is 1252", 0, 0, 15, {0x80}, u"€"},
      {"a Japanese font's text is 932", 1252, 128, 16, {0x93, 0xFA, 0x96, 0x7B}, u"日本"},
      {"a Cyrillic font's text is 1251", 1252, 204, 16, {0xC4, 0xE0}, u"Да"},
      {"an XF not read yet leaves the workbook's", 1251, 128, 40, {0xC4, 0xE0}, u"Да"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TBook95 book(c.CodePage, c.FontCharSet);
    book.AddSheet()
        .Rec(0x0204, Cat({CellHead(0, 0, c.Xf), Text8(uint16_t(c.Bytes.size()), c.Bytes, true)}))
        // A rich string reads its text the same way and keeps its runs.
        .Rec(0x00D6, Cat({CellHead(1, 0, c.Xf), Text8(uint16_t(c.Bytes.size()), c.Bytes, true), TBytes{1, 1, 0}}));
    auto stream = TMemoryStream_Create(book.File());
    DAziZada xls;
    xls.Open(*stream, TFileFormats::Automatic);
    EXPECT_EQ(Label(xls, 1, 1, 1), c.Text);
    EXPECT_EQ(Label(xls, 1, 2, 1), c.Text);
  }
  // Sheet names are in the workbook's code page.
  TBook95 book(1251, 0, {0xCB, 0xE8, 0xF1, 0xF2});
  book.AddSheet();
  auto stream = TMemoryStream_Create(book.File());
  DAziZada xls;
  xls.Open(*stream, TFileFormats::Xls);
  EXPECT_EQ(xls.Get_SheetName(), u"Лист");
}

TEST(ExcelFileXls95, NotesBecomeCommentsOnTheirOwnSheets) {
  TBook95 book(1252);
  // A note before any sheet belongs to none.
  book.Globals.Rec(0x001C, Cat({CellHead(0, 0, 4), {'l', 'o', 's', 't'}}));
  book.AddSheet()
      .Rec(0x0203, Cat({CellHead(0, 0, 15), TBytes(8, 0)}))
      .Rec(0x001C, Cat({CellHead(2, 1, 6), {'f', 'i', 'r', 's', 't', 0xE9}}))
      // A long note goes on in records with row 0xFFFF.
      .Rec(0x001C, Cat({Word(0xFFFF), Word(0), Word(3), {' ', 'o', 'n'}}));
  book.AddSheet().Rec(0x001C, Cat({CellHead(0, 3, 6), {'s', 'e', 'c', 'o', 'n', 'd'}}));
  // The second sheet is the one the file opens on.
  book.Globals.Rec(0x003D, Cat({Word(0), Word(0), Word(0x4000), Word(0x3000), Word(0x38), Word(1), Word(0),
                               Word(1), Word(0x258)}));
  auto stream = TMemoryStream_Create(book.File());
  DAziZada xls;
  xls.Open(*stream, TFileFormats::Xls);
  EXPECT_EQ(xls.Get_ActiveSheet(), 2);
  EXPECT_EQ(xls.GetComment(1, 4).ToString(), u"second");
  xls.Set_ActiveSheet(1);
  EXPECT_EQ(xls.GetComment(3, 2).ToString(), u"firsté on");
  EXPECT_EQ(xls.GetComment(1, 1).ToString(), u"");
  EXPECT_EQ(xls.GetCommentAuthor(3, 2), u"");
}

TEST(ExcelFileXls95, RecordsThatRefuseTheFile) {
  struct Case {
    const char* What;
    uint16_t Id;
    TBytes Data;
    std::string Message;
  };
  const Case cases[] = {
      {"encrypted", 0x002F, {0, 0, 0, 0}, "This encryption method is not currently supported by DedoDiv."},
      {"a code page this platform does not know", 0x0042, Word(12345), "Error reading Excel records. File invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TBook95 book(0);
    book.Globals.Rec(c.Id, c.Data);
    book.AddSheet();
    auto stream = TMemoryStream_Create(book.File());
    DAziZada xls;
    EXPECT_EQ(MessageOf([&] { xls.Open(*stream, TFileFormats::Automatic); }), c.Message);
  }
}

// A sheet's BOF of fewer than four bytes names no kind of section: the file
// is refused, in virtual mode too, before the record is rewritten.
TEST(ExcelFileXls95, ASheetBofTooShortRefusesTheFile) {
  for (const TBytes& bof : {TBytes{}, TBytes{0x00, 0x05}, TBytes{0x00, 0x05, 0x10}}) {
    SCOPED_TRACE(bof.size());
    TBook95 book(0);
    book.Sheets.emplace_back().Rec(0x0809, bof);
    book.Types.push_back(0x0010);
    for (const bool virtualMode : {false, true}) {
      auto stream = TMemoryStream_Create(book.File());
      DAziZada xls;
      xls.Set_VirtualMode(virtualMode);
      EXPECT_EQ(MessageOf([&] { xls.Open(*stream, TFileFormats::Automatic); }),
                "Error reading Excel records. File invalid");
    }
  }
}

// An Excel 5.0 chart sheet over the cells of the sheet before it: a bar
// chart of one series with a literal title in the workbook's code page, a
// chart title turned upwards and two axes. The records BIFF8 made longer
// have their older lengths. With repeatedBof the chart sheet opens with
// two BOF records, as gnumeric writes its chart sheets.
TBook95 ChartBook95(bool repeatedBof = false) {
  TBook95 book(1252);
  testing_support::TStream& data = book.AddSheet();
  const char* const labels[] = {"a", "b", "c"};
  for (uint16_t row = 0; row < 3; ++row) {
    data.Rec(0x0204, Cat({CellHead(row, 0, 15), Text8(1, {uint8_t(labels[row][0])}, true)}));
    TBytes number(8, 0);
    const double value = 3 + 2 * row;
    std::memcpy(number.data(), &value, 8);
    data.Rec(0x0203, Cat({CellHead(row, 1, 15), number}));
  }
  // A 3-D area of the first sheet in the older token layout.
  const auto area = [](uint8_t col) {
    return Cat({{0x3B}, Word(0xFFFF), TBytes(8, 0), Word(0), Word(0), Word(0), Word(2), {col, col}});
  };
  const auto ai = [](uint8_t id, uint8_t type, const TBytes& tokens) {
    return Cat({{id, type}, Word(0), Word(0), Word(uint16_t(tokens.size())), tokens});
  };
  const auto text = [](const TBytes& bytes) { return Cat({Word(0), {uint8_t(bytes.size())}, bytes}); };
  const TBytes begin, end;
  TBytes tick = Cat({{2, 0, 3, 1}, Word(0), Word(0), TBytes(16, 0), Word(0x0004 | 0x0003)});
  testing_support::TStream& chart = book.AddSheet(0x0020);
  if (repeatedBof) chart.Rec(0x0809, Bof95(0x0020));
  chart.Rec(0x1001, Word(0))
      .Rec(0x1002, Cat({Word(0), Word(0), Word(0), Word(0), Word(0), Word(0x0200), Word(0), Word(0x0150)}))
      .Rec(0x1033)
      .Rec(0x1044, Word(0x000A))
      .Rec(0x1003, Cat({Word(3), Word(1), Word(3), Word(3)}))
      .Rec(0x1033)
      .Rec(0x1051, ai(0, 1, {}))
      .Rec(0x100D, text({'C', 'a', 'f', 0xE9}))
      .Rec(0x1051, ai(1, 2, area(1)))
      .Rec(0x1051, ai(2, 2, area(0)))
      .Rec(0x1051, ai(3, 1, {}))
      .Rec(0x1006, Cat({Word(0xFFFF), Word(0), Word(0), Word(0)}))
      .Rec(0x1033)
      .Rec(0x1007, Cat({{0x00, 0x00, 0xFF, 0}, Word(0), Word(0), Word(0)}))
      .Rec(0x100A, Cat({{0xFF, 0x00, 0x00, 0}, {0xFF, 0xFF, 0xFF, 0}, Word(1), Word(0)}))
      .Rec(0x1009, Cat({{0, 0, 0, 0}, {0, 0, 0, 0}, Word(2), Word(0)}))
      .Rec(0x1034)
      .Rec(0x1045, Word(0))
      .Rec(0x1034)
      .Rec(0x1025, Cat({{2, 2}, Word(1), {0, 0, 0, 0}, TBytes(16, 0), Word(0x0200 | 0x0080)}))
      .Rec(0x1033)
      .Rec(0x1051, ai(0, 1, {}))
      .Rec(0x100D, text({'T', 'o', 'p'}))
      .Rec(0x1027, Cat({Word(1), Word(0), Word(0)}))
      .Rec(0x1034)
      .Rec(0x1041, Cat({Word(0), TBytes(16, 0)}))
      .Rec(0x1033)
      .Rec(0x101D, Cat({Word(0), TBytes(16, 0)}))
      .Rec(0x1033)
      .Rec(0x1020, Cat({Word(1), Word(1), Word(1), Word(1)}))
      .Rec(0x101E, tick)
      .Rec(0x1034)
      .Rec(0x101D, Cat({Word(1), TBytes(16, 0)}))
      .Rec(0x1033)
      .Rec(0x101F, Cat({TBytes(40, 0), Word(0x011F)}))
      .Rec(0x101E, tick)
      .Rec(0x1034)
      .Rec(0x1014, Cat({TBytes(16, 0), Word(0), Word(0)}))
      .Rec(0x1033)
      .Rec(0x1017, Cat({Word(0), Word(150), Word(0)}))
      .Rec(0x1034)
      .Rec(0x1034)
      .Rec(0x1034)
      // The values the chart showed, kept in the older cell records.
      .Rec(0x0203, Cat({CellHead(0, 0, 1), TBytes(8, 0)}));
  return book;
}

// The records of a chart's tree with an id, in file order.
void FindChartRecords(const TChartRecordList& list, uint16_t id, std::vector<const TChartBaseRecord*>& found) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    const auto* record = dynamic_cast<const TChartBaseRecord*>(list.Item(i));
    if (!record) continue;
    if (record->Id == id) found.push_back(record);
    if (record->Children()) FindChartRecords(*record->Children(), id, found);
  }
}

TEST(ExcelFileXls95, AChartSheetReadsThroughTheChartInterfaceAndIsSavedAsOne) {
  auto stream = TMemoryStream_Create(ChartBook95().File());
  DAziZada xls;
  xls.Open(*stream, TFileFormats::Xls);
  ASSERT_EQ(xls.Get_SheetCount(), 2);
  // A chart sheet opened with two BOF records (gnumeric's) reads the same,
  // where the second one was taken for a substream and the file refused.
  auto repeated = TMemoryStream_Create(ChartBook95(true).File());
  DAziZada twice;
  twice.Open(*repeated, TFileFormats::Xls);
  ASSERT_EQ(twice.Get_SheetCount(), 2);
  const auto check = [](DAziZada& book) {
    book.Set_ActiveSheet(2);
    ASSERT_EQ(book.Get_SheetType(), TSheetType::Chart);
    std::shared_ptr<IExcelChart> chart = book.GetChart(1, u"");
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->Get_SeriesCount(), 1);
    IChartSeries s = chart->GetSeries(1, true, true, true);
    EXPECT_EQ(s->Get_DataDefinition(), u"='S1'!$B$1:$B$3");
    EXPECT_EQ(s->Get_CategoriesDefinition(), u"='S1'!$A$1:$A$3");
    EXPECT_EQ(s->Get_TitleValue().ToSimpleString(), u"Café");
    const std::vector<TCellValue> values = s->Get_DataValues();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].AsNumber(), 3);
    EXPECT_EQ(values[2].AsNumber(), 7);
    const std::vector<TCellValue> categories = s->Get_CategoriesValues();
    ASSERT_EQ(categories.size(), 3u);
    EXPECT_EQ(categories[1].ToSimpleString(), u"b");
    const std::vector<IChartOptions> groups = chart->Get_ChartOptions();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->Get_ChartType(), TChartType::Bar);
    EXPECT_EQ(chart->GetChartAxis().size(), 1u);
  };
  check(xls);
  check(twice);

  // The records that grew in BIFF8 have their BIFF8 length, with the added
  // fields taken from the older ones.
  const auto& model = static_cast<TZozChart&>(DAziZada::GetWorkbook(&xls)->Sheets().Item(1));
  struct Layout {
    const char* What;
    uint16_t Id;
    int32_t Size;
    int32_t Pos;
    int32_t Word;
  };
  const Layout layouts[] = {
      {"a series has no bubble sizes", 0x1003, 12, 8, 1},
      {"a blue line", 0x1007, 12, 10, 0x0C},
      {"a red area on white", 0x100A, 16, 12, 0x0A},
      {"the area's white", 0x100A, 16, 14, 0x09},
      {"a marker of 5 points", 0x1009, 20, 16, 100},
      {"a title turned up", 0x1025, 32, 30, 90},
      {"tick labels stacked", 0x101E, 30, 28, 255},
      {"empty cells leave gaps", 0x1044, 4, 2, 0},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.What);
    std::vector<const TChartBaseRecord*> found;
    FindChartRecords(model.Chart->ChartRecords, l.Id, found);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0]->DataSize(), l.Size);
    EXPECT_EQ(found[0]->FieldWord(l.Pos), l.Word);
  }
  std::vector<const TChartBaseRecord*> texts;
  FindChartRecords(model.Chart->ChartRecords, 0x100D, texts);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1]->Data, Cat({Word(0), {3, 0}, {'T', 'o', 'p'}}));

  // The copy is a BIFF8 workbook with the chart sheet in it.
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xls);
  auto saved = TMemoryStream_Create(out.Data());
  DAziZada again;
  again.Open(*saved, TFileFormats::Xls);
  ASSERT_EQ(again.Get_SheetCount(), 2);
  check(again);
}

// Records of the older layout the loader rewrites in BIFF8 form.
TEST(ExcelFileXls95, RewrittenRecordsTakeTheirBiff8Layout) {
  // Three breaks: the count comes from the length, and a column break runs
  // down every row.
  const TBytes breaks = Cat({Word(7), Word(4), Word(9), Word(20)});
  EXPECT_EQ(TXls95RecordLoader::PageBreaksToBiff8(breaks, true),
            Cat({Word(3), Word(4), Word(0), Word(0xFFFF), Word(9), Word(0), Word(0xFFFF), Word(20), Word(0),
                 Word(0xFFFF)}));
  EXPECT_EQ(TXls95RecordLoader::PageBreaksToBiff8(breaks, false).size(), 20u);
  EXPECT_EQ(byte_fields::GetWord(TXls95RecordLoader::PageBreaksToBiff8(breaks, false), 6), 0x00FF);

  // A rich string: runs of two bytes become runs of two words.
  const TBytes rich = Cat({CellHead(1, 2, 3), Word(2), {'a', 'b'}, {2, 0, 5, 1, 6}});
  const TEncodingPtr cp1252 = TXls95RecordLoader::EncodingOfCodePage(1252);
  EXPECT_EQ(TXls95RecordLoader::RStringToBiff8(rich, cp1252.get()),
            Cat({CellHead(1, 2, 3), Word(2), {0}, {'a', 'b'}, Word(2), Word(0), Word(5), Word(1), Word(6)}));
  // Runs that the record does not hold.
  EXPECT_THROW(TXls95RecordLoader::RStringToBiff8(Cat({CellHead(1, 2, 3), Word(2), {'a', 'b'}, {2, 0}}), cp1252.get()),
               EDedoDivException);

  const TBytes window = TXls95RecordLoader::Window2ToBiff8(Cat({Word(0x06B6), Word(5), Word(2), Word(0), Word(0)}));
  EXPECT_EQ(window.size(), 18u);
  EXPECT_EQ(byte_fields::GetWord(window, 0), 0x06B6);
  EXPECT_EQ(byte_fields::GetWord(window, 2), 5);
  EXPECT_EQ(byte_fields::GetWord(window, 4), 2);
  EXPECT_EQ(byte_fields::GetWord(window, 6), 0x40);
}

} }  // namespace
}  // namespace dedodiv
