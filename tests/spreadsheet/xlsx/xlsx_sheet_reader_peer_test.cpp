// Sheets written by openpyxl and by LibreOffice, and shared-formula groups,
// read as openpyxl reads them: every cell's value, format index and formula
// text, the group a shared formula was written at, merged cells, hyperlinks
// and sheet protection (tests/fixtures/xlsx_sheet_*.xlsx and
// xlsx_shared_formulas.xlsx with their .txt answers, recorded by
// tests/fixtures/make_xlsx_sheets_peers.py).

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <sstream>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/hyperlinks.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/records/protection_records.h"
#include "spreadsheet/values/hyperlink.h"
#include "spreadsheet/formula/fake_workbook.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/xlsx/xlsx_formula_builder.h"
#include "spreadsheet/xlsx/xlsx_shared_strings_reader.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_sheet_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

std::vector<std::vector<std::string>> Answers(const std::string& name) {
  return RecordedAnswers(std::string(MARKVANE_FIXTURES) + "/" + name + ".txt");
}

double Number(const std::string& s) {
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// Reads the first sheet of the fixture into `s` the way the loader does:
// shared strings first, then the sheet part by its relationship id.
void ReadFirstSheet(const std::string& name, SheetRead& s, TXlsxFormulaBuilder* builder = nullptr) {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/" + name + ".xlsx", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  auto stream = TMemoryStream_Create(bytes);
  bool strict = false;
  TOpenXmlReader r(*stream, false, U16(name), {}, false, true, strict);
  bool macro = false, tmpl = false;
  r.SelectWorkbook(macro, tmpl);
  UString relId;
  while (relId.empty() && r.NextTag())
    if (!r.AtEndElement() && r.RecordLocalName() == u"sheet") relId = r.GetRelationship(u"id");
  ASSERT_FALSE(relId.empty());
  r.SelectSST();
  TXlsxSharedStringsReader::ReadSST(r, *s.Globals.SST, nullptr);

  TXlsxSheetReadOptions o = s.Options();
  if (builder) o.Cells.Formulas = builder;
  o.AddSheet = [&](TSheetType kind, int32_t& number) -> TSheet& {
    EXPECT_EQ(kind, TSheetType::Worksheet);
    number = 1;
    return s.Sheet;
  };
  TXlsxSheetReader reader(r, std::move(o));
  EXPECT_EQ(&reader.ReadSheet(relId, s.Legacy), &s.Sheet);
}

void CheckAgainstOpenpyxl(const std::string& name) {
  SCOPED_TRACE(name);
  SheetRead s;
  ReadFirstSheet(name, s);
  int cells = 0, links = 0;
  for (const auto& f : Answers(name)) {
    if (f[0] == "cell") {
      ++cells;
      const TCellAddress a = TCellAddress::Create(U16(f[1]));
      const int32_t row = a.Row() - 1, col = a.Col() - 1;
      SCOPED_TRACE(f[1]);
      const std::string& type = f[4];
      const std::string& value = f[5];
      const TCell cell = s.Cell(row, col);
      EXPECT_EQ(cell.Get_XF(), std::stoi(f[3]));
      TFormulaTextRecord* formula = s.Formula(row, col);
      if (type == "f") {
        ASSERT_NE(formula, nullptr);
        if (f.size() > 7) {
          // openpyxl's text is the group's text moved from where it was
          // written to this cell; moving is the formula layer's work, so
          // what the reader must get right is the text and the cell.
          EXPECT_EQ(Utf8(formula->Origin), f[6]) << "the cell the group was written at";
          EXPECT_EQ(Utf8(formula->Text), f[7]);
          EXPECT_TRUE(formula->Shared) << "masters and later cells alike are moved as shared formulas";
        } else {
          EXPECT_EQ(Utf8(formula->ArrayText.empty() ? formula->Text : formula->ArrayText), value);
        }
      } else if (formula) {
        // A cell of an array range: a formula pointing at the top-left cell,
        // with the file's value cached.
        EXPECT_FALSE(formula->PointsAt.empty());
        ASSERT_TRUE(formula->Cached);
        EXPECT_EQ(formula->Cached->AsNumber(), Number(value));
      } else if (value == "None") {
        EXPECT_TRUE(cell.Get_IsBlank());
      } else if (type == "n") {
        EXPECT_EQ(s.Value(row, col).AsNumber(), Number(value));
      } else if (type == "d") {
        // openpyxl gives a date-time of whole microseconds.
        EXPECT_NEAR(s.Value(row, col).AsNumber(), Number(value), 1e-10);
      } else if (type == "b") {
        EXPECT_EQ(s.Value(row, col).AsBoolean(), value == "1");
      } else {  // "s" and "e"
        EXPECT_EQ(Utf8(s.Value(row, col).ToSimpleString()), value);
      }
    } else if (f[0] == "merged") {
      const TXlsCellRange want = TXlsCellRange::Create(U16(f[1])).Dec();
      const TXlsCellRange got = s.Sheet.CellMergedBounds(want.Top, want.Left);
      EXPECT_EQ(got.Bottom, want.Bottom) << f[1];
      EXPECT_EQ(got.Right, want.Right) << f[1];
    } else if (f[0] == "link") {
      ++links;
      const TCellAddress a = TCellAddress::Create(U16(f[1]));
      bool found = false;
      for (int32_t i = 0; i < s.Sheet.HLinks->Count(); ++i) {
        const THLinkRecord& rec = *s.Sheet.HLinks->Item(i);
        if (rec.GetCellRange().Top != a.Row() - 1 || rec.GetCellRange().Left != a.Col() - 1) continue;
        found = true;
        const THyperLink link = rec.GetProperties(u"");
        EXPECT_EQ(Utf8(link.FText), f[2]) << f[1];
        EXPECT_EQ(Utf8(link.FTextMark), f[3]) << f[1];
        EXPECT_EQ(Utf8(link.FHint), f[4]) << f[1];
        EXPECT_EQ(Utf8(link.FDescription), f[5]) << f[1];
        const THyperLinkType want = f[2].empty()                       ? THyperLinkType::CurrentWorkbook
                                    : f[2].find("://") != std::string::npos ? THyperLinkType::URL
                                                                      : THyperLinkType::LocalFile;
        EXPECT_EQ(link.FLinkType, want) << f[1];
      }
      EXPECT_TRUE(found) << f[1];
    } else if (f[0] == "protection") {
      ASSERT_TRUE(s.Sheet.SheetProtection->Password);
      EXPECT_EQ(s.Sheet.SheetProtection->Password->GetHash(), std::stoi(f[1], nullptr, 16));
      const TSheetProtectionOptions o = s.Sheet.SheetProtection->GetSheetProtectionOptions();
      EXPECT_TRUE(o.Contents);
      EXPECT_EQ(o.CellFormatting, f[2] == "0");
      EXPECT_EQ(o.InsertRows, f[3] == "0");
      EXPECT_EQ(o.DeleteRows, f[4] == "0");
      EXPECT_EQ(o.SelectLockedCells, f[5] == "0");
    }
  }
  EXPECT_GT(cells, 10);
  EXPECT_EQ(links, s.Sheet.HLinks->Count());
}

TEST(XlsxSheetReaderPeers, OpenpyxlSheetReadsAsOpenpyxlReadsIt) { CheckAgainstOpenpyxl("xlsx_sheet_openpyxl"); }

TEST(XlsxSheetReaderPeers, LibreOfficeSheetReadsAsOpenpyxlReadsIt) { CheckAgainstOpenpyxl("xlsx_sheet_libreoffice"); }

TEST(XlsxSheetReaderPeers, SharedFormulasExpandAsOpenpyxlTranslatesThem) {
  CheckAgainstOpenpyxl("xlsx_shared_formulas");
}

// With the formula parser and FORMULA records: every formula prints back as
// openpyxl reads it, shared ones moved to their cells.
void CheckFormulaTexts(const std::string& name) {
  SCOPED_TRACE(name);
  testing_support::TFakeWorkbook book;
  SheetRead s;
  TPendingStructRefList structRefs;
  TXlsxFormulaRecordBuilder builder(&book, false, &structRefs);
  ReadFirstSheet(name, s, &builder);
  int formulas = 0;
  for (const auto& f : Answers(name)) {
    if (f[0] != "cell" || f[4] != "f") continue;
    ++formulas;
    const TCellAddress a = TCellAddress::Create(U16(f[1]));
    const TCell cell = s.Cell(a.Row() - 1, a.Col() - 1);
    auto* record = dynamic_cast<TFormulaRecord*>(cell.Get_AsCell());
    ASSERT_NE(record, nullptr) << f[1];
    const TCellValue v = record->GetValue(s.Sheet.Cells.get());
    ASSERT_TRUE(v.IsFormula()) << f[1];
    std::string text = Utf8(v.AsFormula().Text());
    if (!v.AsFormula().Span.IsOneCell()) text = text.substr(1, text.size() - 2);  // an array shows in braces
    EXPECT_EQ(text, f[5]) << f[1];
  }
  EXPECT_GT(formulas, 2);
  if (name == "xlsx_sheet_libreoffice") {
    // H1:H2 is an array: H2 holds it too, with the file's value cached.
    const TCellValue h2 = s.Value(1, 7);
    ASSERT_TRUE(h2.IsFormula());
    EXPECT_EQ(Utf8(h2.AsFormula().Text()), "{=A1:A2*10}");
    EXPECT_FALSE(h2.AsFormula().Span.IsTopLeft());
    EXPECT_EQ(h2.AsFormula().FormulaResult().AsNumber(), 420);
  }
}

TEST(XlsxSheetReaderPeers, FormulaTextsPrintBackAsOpenpyxlReadsThem) {
  CheckFormulaTexts("xlsx_shared_formulas");
  CheckFormulaTexts("xlsx_sheet_libreoffice");
}

} }  // namespace
}  // namespace dedodiv
