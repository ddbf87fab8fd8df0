// Reading Pocket Excel files. No other program here writes the format, so
// the files are built byte by byte from the format's record table, and
// workbooks this library saves as .pxl are read back.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/workbook_row_col_size.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/excel_metrics.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/xls/pxl_record_loader.h"
#include "tests/spreadsheet/api/excel_file_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::XlsErrorOf;

// A Pocket Excel file written record by record.
struct TPxlBytes {
  std::vector<uint8_t> B;
  bool Wide = true;  // version 2.0 texts

  TPxlBytes& Byte(int v) {
    B.push_back(uint8_t(v));
    return *this;
  }
  TPxlBytes& Word(int v) { return Byte(v & 0xFF).Byte((v >> 8) & 0xFF); }
  TPxlBytes& Chars(const std::u16string& s) {
    for (char16_t c : s) Wide ? Word(c) : Byte(c);
    return *this;
  }
  TPxlBytes& Double(double d) {
    uint8_t b[8];
    std::memcpy(b, &d, 8);
    for (uint8_t x : b) Byte(x);
    return *this;
  }
  TPxlBytes& Bof(int version, int type) { return Byte(9).Word(version).Word(type); }
  TPxlBytes& Eof() { return Byte(10); }
  TPxlBytes& Sheet(const std::u16string& name) { return Byte(133).Byte(0).Byte(int(name.size())).Chars(name); }
  TPxlBytes& Font(const std::u16string& name) {
    Byte(49).Word(200).Word(0).Byte(0x80).Byte(0).Word(400).Word(0).Byte(0).Byte(0).Byte(0).Byte(0);
    return Byte(int(name.size())).Chars(name);
  }
  // v20: font, number format, 4 unused, protection, alignment, lines,
  // 0x00FF, fill, four border colours, 2 unused.
  TPxlBytes& Xf(int format, int fill, int align = 0x10, int lines = 0) {
    Byte(224).Word(0).Word(format).Word(-1).Word(-1).Word(2).Byte(align).Byte(lines).Word(0xFF).Word(fill);
    return Byte(0x80).Byte(0x80).Byte(0x80).Byte(0x80).Word(0);
  }
  TPxlBytes& Number(int row, int col, int xf, double d) { return Byte(3).Word(row).Byte(col).Word(xf).Double(d); }
  TPxlBytes& Label(int row, int col, int xf, const std::u16string& s) {
    return Byte(4).Word(row).Byte(col).Word(xf).Word(int(s.size())).Chars(s);
  }
  TPxlBytes& Formula(int row, int col, double result, const std::vector<uint8_t>& tokens) {
    Byte(6).Word(row).Byte(col).Word(0).Double(result);
    return FormulaTail(tokens);
  }
  // A formula whose result is a text, which a STRING record then gives.
  TPxlBytes& TextFormula(int row, int col, const std::vector<uint8_t>& tokens, const std::u16string& result) {
    Byte(6).Word(row).Byte(col).Word(0).Word(0).Word(0).Word(0).Word(0xFFFF);
    return FormulaTail(tokens).Byte(7).Word(int(result.size())).Chars(result);
  }
  TPxlBytes& FormulaTail(const std::vector<uint8_t>& tokens) {
    Byte(0).Word(int(tokens.size()));
    B.insert(B.end(), tokens.begin(), tokens.end());
    return *this;
  }
  // Version 2.0: options word, name length, formula length, sheet word.
  TPxlBytes& Name(const std::u16string& name, int sheet, const std::vector<uint8_t>& tokens) {
    Byte(24).Word(0).Byte(int(name.size())).Word(int(tokens.size())).Word(sheet).Chars(name);
    B.insert(B.end(), tokens.begin(), tokens.end());
    return *this;
  }
  TPxlBytes& Format(const std::u16string& text) { return Byte(30).Byte(int(text.size())).Chars(text); }
};

// The globals of a version 2.0 file with one font, one sheet and the XFs
// given.
TPxlBytes Globals20(const std::vector<std::u16string>& sheets = {u"Data"}) {
  TPxlBytes p;
  p.Bof(271, 5).Font(u"Tahoma").Xf(0, 255);
  for (const std::u16string& s : sheets) p.Sheet(s);
  return p;
}

void OpenPxl(DAziZada& xls, const std::vector<uint8_t>& bytes) {
  auto stream = TMemoryStream_Create(bytes);
  xls.Open(*stream, TFileFormats::Pxl);
}

TEST(PocketExcelLoad, TheHeaderTellsAPocketExcelWorkbook) {
  struct TCase {
    std::vector<uint8_t> Bytes;
    bool Expected;
  };
  const TCase cases[] = {
      {{9, 9, 0, 5, 0}, true},       {{9, 14, 1, 5, 0}, true},       {{9, 15, 1, 5, 0, 7}, true},
      {{9, 9, 0, 5}, false},         {{8, 9, 0, 5, 0}, false},       {{9, 10, 0, 5, 0}, false},
      {{9, 9, 0, 16, 0}, false},     {{0x09, 0x08, 16, 0, 0}, false},
  };
  for (const TCase& c : cases) EXPECT_EQ(TPxlRecordLoader::CheckHeader(c.Bytes), c.Expected);
}

// Version 1.0: 8-bit texts, row heights and column widths in pixels, and
// cell formats placed after those of the workbook the file is read into.
TEST(PocketExcelLoad, AVersion10FileOpensWithItsCellsRowsAndColumns) {
  TPxlBytes p;
  p.Wide = false;
  p.Bof(9, 5).Font(u"Arial");
  // v10 XF: font, 2 unused, number format, ..., alignment at 12, lines at
  // 13, fill at 14.
  auto xf10 = [&](int format) {
    p.Byte(224).Word(0).Word(0).Word(format).Word(0).Word(0).Word(2).Byte(0x12).Byte(0x05).Word(2).Word(0).Word(0);
    p.Word(0);
  };
  xf10(1);
  // Formats of the file's own are numbered from 233 on.
  p.Format(u"0.000").Format(u"#,##0.0").Format(u"0.0%");
  xf10(235);
  p.Sheet(u"First").Eof();
  p.Bof(9, 0x10);
  p.Byte(8).Word(2).Word(20).Word(0).Word(0);             // row 3: 20 pixels
  p.Byte(125).Word(4).Word(30 | 0x4000).Word(0);          // column E: 30 pixels, hidden
  p.Label(0, 0, 0, u"abc").Number(2, 1, 1, 2.5).Eof();

  DAziZada xls;
  xls.NewFile(1);
  const int32_t before = xls.Workbook().Globals().CellXF->Count();
  OpenPxl(xls, p.B);
  EXPECT_EQ(xls.Get_SheetName(), u"First");
  EXPECT_EQ(xls.GetCellValue(1, 1).AsString().Value(), u"abc");
  EXPECT_EQ(xls.GetCellValue(3, 2).AsNumber(), 2.5);
  int32_t xf = -1;
  xls.GetCellValue(1, 1, xf);
  EXPECT_EQ(xf, before) << "the file's XF 0 follows the formats of the new workbook";
  const TZozFormat format = xls.GetFormat(xf);
  EXPECT_EQ(format.Format, u"0.00") << "number format 1 of the format's own table";
  EXPECT_EQ(format.FillPattern.Pattern, TZozPatternStyle::Solid);
  EXPECT_NE(format.Borders.Top.FStyle, TZozBorderStyle::None);
  EXPECT_NE(format.Borders.Bottom.FStyle, TZozBorderStyle::None);
  EXPECT_EQ(format.Borders.Left.FStyle, TZozBorderStyle::None);
  EXPECT_EQ(xls.GetRowHeight(3), 300);
  EXPECT_TRUE(xls.GetColHidden(5));
  EXPECT_EQ(xls.GetCellVisibleFormatDef(3, 2).Format, u"0.0%");
}

// Version 2.0: UTF-16 texts, a formula with its text result, a name of the
// workbook and one whose characters need 16 bits.
TEST(PocketExcelLoad, AVersion20FileOpensWithFormulasAndNames) {
  TPxlBytes p = Globals20({u"Eins", u"Zwei"});
  // =$A$1 as a workbook name, with the sheet's own range in version 2.0's
  // one-byte columns: tRef, row word, column byte.
  p.Name(u"Wert", 0xFFFF, {0x24, 0x00, 0x00, 0x00});
  p.Name(u"\u0416\u0438\u0442\u044C", 2, {0x24, 0x01, 0x00, 0x00});
  p.Eof();
  p.Bof(271, 0x10).Label(0, 0, 0, u"\u00e4\u20ac").Number(1, 0, 0, 3).Eof();
  // =A2*2 with its result 6, then "=B1" whose result is a text.
  p.Bof(271, 0x10).Formula(0, 0, 6.0, {0x44, 0x01, 0xC0, 0x00, 0x1E, 0x02, 0x00, 0x05});
  p.TextFormula(1, 0, {0x44, 0x00, 0xC0, 0x01}, u"hi").Eof();

  DAziZada xls;
  OpenPxl(xls, p.B);
  ASSERT_EQ(xls.Get_SheetCount(), 2);
  xls.Set_ActiveSheet(1);
  EXPECT_EQ(xls.GetCellValue(1, 1).AsString().Value(), u"\u00e4\u20ac");
  xls.Set_ActiveSheet(2);
  EXPECT_EQ(api_test::FormulaText(xls, 2, 1, 1), u"=A2*2");
  EXPECT_EQ(api_test::FormulaNumber(xls, 2, 1, 1), 6.0);
  int32_t xf = -1;
  const TCellValue text = xls.GetCellValue(2, 2, 1, xf);
  ASSERT_TRUE(text.IsFormula());
  EXPECT_EQ(text.AsFormula().Text(), u"=B1");
  EXPECT_EQ(text.AsFormula().FormulaResult().AsString(), u"hi");
  ASSERT_EQ(xls.NamedRangeCount(), 2);
  EXPECT_EQ(xls.GetNamedRange(1).Name, u"Wert");
  EXPECT_EQ(xls.GetNamedRange(1).NameSheetIndex, 0) << "a workbook name";
  EXPECT_EQ(xls.GetNamedRange(2).Name, u"\u0416\u0438\u0442\u044C");
  EXPECT_EQ(xls.GetNamedRange(2).NameSheetIndex, 2);
}

// The reader is told the new workbook's cell formats and default font
// before that workbook is built: they must be what NewFile builds. The
// formulas read go into the function cache the workbook then keeps, also
// in an object that held a workbook of formulas before.
TEST(PocketExcelLoad, TheWorkbookTheFileGoesIntoIsKnownBeforeItIsBuilt) {
  DAziZada xls;
  xls.NewFile(1);
  EXPECT_EQ(xls.Workbook().Globals().CellXF->Count(), TPxlRecordLoader::NewWorkbookXFCount);
  TWorkbookRowColSize sizes(xls);
  EXPECT_EQ(TExcelMetrics::ColMult(sizes), TPxlRecordLoader::NewWorkbookColMult());

  xls.SetCellValue(1, 1, api_test::Formula(u"=SUM(1,2)"), -1);
  TPxlBytes p = Globals20();
  p.Eof();
  // =SUM(A2) in B1, with its result 3: tFuncVarV with one argument.
  p.Bof(271, 0x10).Number(1, 0, 0, 3).Formula(0, 1, 3.0, {0x44, 0x01, 0xC0, 0x00, 0x42, 0x01, 0x04, 0x00}).Eof();
  OpenPxl(xls, p.B);
  EXPECT_EQ(api_test::FormulaText(xls, 1, 1, 2), u"=SUM(A2)");
  xls.SetCellValue(2, 1, 5.0, -1);
  xls.Recalc();
  EXPECT_EQ(api_test::FormulaNumber(xls, 1, 1, 2), 5.0);
}

TEST(PocketExcelLoad, MalformedFilesAreRefusedWithTheLibrarysErrors) {
  struct TCase {
    const char* What;
    std::vector<uint8_t> Bytes;
    TXlsErr Expected;
  };
  auto with = [](auto f) {
    TPxlBytes p = Globals20();
    f(p);
    return p.B;
  };
  const TCase cases[] = {
      {"a record id outside the table", with([](TPxlBytes& p) { p.Byte(2).Word(0).Byte(0).Word(0); }),
       TXlsErr::ErrPxlIsInvalidToken},
      {"an encrypted file", with([](TPxlBytes& p) { p.Byte(47); for (int i = 0; i < 14; ++i) p.Byte(0); }),
       TXlsErr::ErrFileIsPasswordProtected},
      {"a fixed part cut short", with([](TPxlBytes& p) { p.Eof().Bof(271, 0x10).Byte(3).Word(0); }),
       TXlsErr::ErrEofReached},
      {"a text longer than the file", with([](TPxlBytes& p) { p.Eof().Bof(271, 0x10).Label(0, 0, 0, u"x").B.pop_back(); }),
       TXlsErr::ErrEofReached},
      {"a chart sheet", with([](TPxlBytes& p) { p.Eof().Bof(271, 0x20).Eof(); }), TXlsErr::ErrPxlIsInvalid},
      {"a cell among the globals", with([](TPxlBytes& p) { p.Number(0, 0, 0, 1).Eof(); }),
       TXlsErr::ErrPxlIsInvalid},
      {"a workbook without sheets", with([](TPxlBytes& p) { p.B = TPxlBytes().Bof(271, 5).Eof().B; }),
       TXlsErr::ErrExcelInvalid},
      {"fewer sheets than the globals name", with([](TPxlBytes& p) { p.Sheet(u"Two").Eof().Bof(271, 0x10).Eof(); }),
       TXlsErr::ErrExcelInvalid},
  };
  for (const TCase& c : cases) {
    DAziZada xls;
    EXPECT_EQ(XlsErrorOf([&] { OpenPxl(xls, c.Bytes); }), c.Expected) << c.What;
  }
  // A record cut short says how many bytes it lacks: 11 of a number's 13,
  // the last of a text's.
  for (const std::pair<int, int> cut : {std::pair{2, 11}, std::pair{3, 1}}) {
    DAziZada xls;
    const TCase& c = cases[cut.first];
    EXPECT_EQ(api_test::MessageOf([&] { OpenPxl(xls, c.Bytes); }),
              "End of stream reached with " + std::to_string(cut.second) + " bytes left to read")
        << c.What;
  }
  // The message of an encrypted file names it.
  api_test::TTempFolder folder;
  const auto path = folder.Path / "locked.pxl";
  {
    std::vector<uint8_t> b = cases[1].Bytes;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  DAziZada xls;
  EXPECT_NE(api_test::MessageOf([&] { xls.Open(folder.File("locked.pxl"), TFileFormats::Pxl); }).find("locked.pxl"),
            std::string::npos);
  // A stream that is no Pocket Excel file is told apart.
  EXPECT_EQ(XlsErrorOf([&] { OpenPxl(xls, {1, 2, 3, 4, 5, 6}); }), TXlsErr::ErrFileIsNotSupported);
}

TEST(PocketExcelLoad, CellFormatsTakeTheirFillsFromTheFillByte) {
  struct TCase {
    int Fill;
    bool Solid;
    int Color;
  };
  const TCase cases[] = {{255, false, 64}, {0x81, true, 64}, {2, true, 10}, {0x77, true, 127 & (0x77 + 8)}};
  for (const TCase& c : cases) {
    TPxlBytes p;
    p.Xf(0, c.Fill);
    const std::vector<uint8_t> fixed(p.B.begin() + 1, p.B.end());
    const std::vector<uint8_t> xf = TPxlRecordLoader::XFToBiff8(fixed, TPxlVersion::v20);
    const uint32_t fill = xf[14] | (xf[15] << 8) | (xf[16] << 16) | (uint32_t(xf[17]) << 24);
    EXPECT_EQ((fill >> 26) == 1, c.Solid) << c.Fill;
    EXPECT_EQ(xf[18] & 0x7F, c.Color) << c.Fill;
  }
}

// What this library saves as .pxl reads back: values, texts, formulas with
// their results, formats with built-in and own number formats, names
// (with their references to sheets), hidden columns and row heights.
TEST(PocketExcelLoad, AWorkbookSavedAsPocketExcelReadsBack) {
  api_test::TTempFolder folder;
  DAziZada xls;
  xls.NewFile(2);
  xls.SetCellValue(1, 1, TCellValue(4.0), -1);
  xls.SetCellValue(1, 2, TCellValue(UString(u"Antwort \u00fc")), -1);
  xls.SetCellValue(2, 1, api_test::Formula(u"=A1*2+SUM(A1:A1)"), -1);
  xls.SetCellValue(3, 1, TCellValue(true), -1);
  TZozFormat percent = xls.GetFormat(0);
  percent.Format = u"0.00%";
  percent.Font.FName = u"Courier New";
  xls.SetCellFormat(1, 1, xls.AddFormat(percent));
  TZozFormat own = xls.GetFormat(0);
  own.Format = u"0.0000;[Red]-0.0000";
  xls.SetCellFormat(3, 1, xls.AddFormat(own));
  xls.SetRowHeight(5, 600);
  xls.SetColHidden(3, true);
  xls.SetNamedRange(TXlsNamedRange::Create(u"Preis", 0, 0, u"=Sheet1!$A$1"));
  xls.Set_ActiveSheet(2);
  xls.SetCellValue(2, 2, TCellValue(UString(u"zwei")), -1);
  // Cell formulas that reach other sheets.
  xls.SetCellValue(3, 1, api_test::Formula(u"=Sheet1!A1+1"), -1);
  xls.SetCellValue(4, 1, api_test::Formula(u"=SUM(Sheet1:Sheet2!A1)"), -1);
  xls.Recalc();
  xls.Save(folder.File("book.pxl"));

  DAziZada back;
  back.Open(folder.File("book.pxl"));
  ASSERT_EQ(back.Get_SheetCount(), 2);
  back.Set_ActiveSheet(1);
  EXPECT_EQ(back.GetCellValue(1, 1).AsNumber(), 4.0);
  EXPECT_EQ(back.GetCellValue(1, 2).AsString().Value(), u"Antwort \u00fc");
  EXPECT_EQ(api_test::FormulaText(back, 1, 2, 1), u"=A1*2+SUM(A1:A1)");
  EXPECT_EQ(api_test::FormulaNumber(back, 1, 2, 1), 12.0);
  EXPECT_TRUE(back.GetCellValue(3, 1).AsBoolean());
  EXPECT_EQ(back.GetCellVisibleFormatDef(1, 1).Format, u"0.00%");
  EXPECT_EQ(back.GetCellVisibleFormatDef(1, 1).Font.FName, u"Courier New");
  EXPECT_EQ(back.GetCellVisibleFormatDef(3, 1).Format, u"0.0000;[Red]-0.0000");
  EXPECT_EQ(back.GetRowHeight(5), 600);
  EXPECT_TRUE(back.GetColHidden(3));
  ASSERT_EQ(back.NamedRangeCount(), 1);
  EXPECT_EQ(back.GetNamedRange(1).Name, u"Preis");
  EXPECT_EQ(back.GetNamedRange(1).RangeFormula, u"Sheet1!$A$1") << "a name with a 3-D reference";
  back.Set_ActiveSheet(2);
  EXPECT_EQ(back.GetCellValue(2, 2).AsString().Value(), u"zwei");
  EXPECT_EQ(api_test::FormulaText(back, 2, 3, 1), u"=Sheet1!A1+1");
  EXPECT_EQ(api_test::FormulaNumber(back, 2, 3, 1), 5.0);
  EXPECT_EQ(api_test::FormulaText(back, 2, 4, 1), api_test::FormulaText(xls, 2, 4, 1));
  EXPECT_EQ(api_test::FormulaNumber(back, 2, 4, 1), 4.0);
  // It saves as .xls again.
  TMemoryStream out;
  back.Save(out, TFileFormats::Xls);
  EXPECT_GT(out.Size(), 0);
}

} }  // namespace
}  // namespace dedodiv
