// Whole workbooks written by openpyxl, and the same workbooks saved again by
// LibreOffice, loaded end to end and compared with what openpyxl reads from
// each file (tests/fixtures/make_xlsx_workbooks.py): the sheets with their
// names and states, the date system, the calculation mode, the active tab,
// and every cell's value or formula text. Also an end-to-end load of a
// hand-made package whose defined names and shared strings reach the loader
// before its sheets.

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/formats/theme_record.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/model/windows.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/xlsx/xlsx_formula_double.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

// The readers of a whole load: sheets of the test kind, formulas kept as text.
struct TEndToEnd {
  TTextFormulaBuilder Builder;
  TXlsxReaderEntries Entries() {
    TXlsxReaderEntries entries = DefaultXlsxReaderEntries();
    entries.CreateSheet = [](TSheetType, TWorkbookGlobals& globals) -> std::unique_ptr<TSheet> {
      return std::make_unique<testing_support::TCellsOnlySheet>(&globals);
    };
    entries.Formulas = &Builder;
    return entries;
  }
};

std::vector<std::vector<std::string>> Records(const std::string& name) {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/xlsx_workbooks/" + name + ".txt");
  std::vector<std::vector<std::string>> lines;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) fields.push_back(field);
    lines.push_back(fields);
  }
  return lines;
}

uint16_t StateFlags(const std::string& state) { return state == "hidden" ? 1 : state == "veryHidden" ? 2 : 0; }

void CheckAgainstOpenpyxl(const std::string& name) {
  SCOPED_TRACE(name);
  const std::vector<uint8_t> bytes = ReadFileBytes(std::string(MARKVANE_FIXTURES) + "/xlsx_workbooks/" + name + ".xlsx");
  ASSERT_FALSE(bytes.empty());
  TEndToEnd readers;
  const TXlsxReaderEntries entries = readers.Entries();
  TWorkbook workbook(nullptr);
  EXPECT_FALSE(LoadBytes(bytes, workbook, &entries));
  TWorkbookGlobals& g = workbook.Globals();
  ASSERT_EQ(workbook.Sheets().Count(), g.Get_SheetCount());
  std::vector<std::string> sheetNames;
  int32_t cells = 0;
  for (const auto& f : Records(name)) {
    if (f[0] == "sheet") {
      const int32_t i = static_cast<int32_t>(sheetNames.size());
      sheetNames.push_back(f[1]);
      ASSERT_LT(i, g.Get_SheetCount());
      EXPECT_EQ(Utf8(g.GetSheetName(i)), f[1]);
      EXPECT_EQ(g.SheetOptionFlags(i), StateFlags(f[2])) << f[1];
    } else if (f[0] == "date1904") {
      EXPECT_EQ(g.Dates1904, f[1] == "1");
    } else if (f[0] == "calcmode") {
      const TSheetCalcMode want = f[1] == "manual"        ? TSheetCalcMode::Manual
                                  : f[1] == "autoNoTable" ? TSheetCalcMode::AutomaticExceptTables
                                                          : TSheetCalcMode::Automatic;
      EXPECT_EQ(g.CalcOptions.CalcMode, want);
    } else if (f[0] == "activetab") {
      ASSERT_FALSE(g.Window1.empty());
      EXPECT_EQ(g.Window1[0]->Get_ActiveSheet(), std::stoi(f[1]));
    } else if (f[0] == "cell") {
      ++cells;
      int32_t sheet = -1;
      for (size_t i = 0; i < sheetNames.size(); ++i)
        if (sheetNames[i] == f[1]) sheet = static_cast<int32_t>(i);
      ASSERT_GE(sheet, 0) << f[1];
      const TCellAddress a = TCellAddress::Create(U16(f[2]));
      SCOPED_TRACE(f[1] + "!" + f[2]);
      const TSheet& s = workbook.Sheets().Item(sheet);
      const TCellValue v = s.Cells->GetValue(a.Row() - 1, a.Col() - 1);
      const std::string& type = f[3];
      const std::string& text = f[4];
      if (type == "f") {
        auto* formula = dynamic_cast<TFormulaTextRecord*>(s.Cells->GetCell(a.Row() - 1, a.Col() - 1).Get_AsCell());
        ASSERT_NE(formula, nullptr);
        EXPECT_EQ(Utf8(formula->Text), text);
      } else if (type == "n") {
        double want = 0;
        std::from_chars(text.data(), text.data() + text.size(), want);
        EXPECT_EQ(v.AsNumber(), want);
      } else if (type == "b") {
        EXPECT_EQ(v.AsBoolean(), text == "1");
      } else {
        EXPECT_EQ(Utf8(v.ToSimpleString()), text);
      }
    }
  }
  EXPECT_EQ(static_cast<int32_t>(sheetNames.size()), g.Get_SheetCount());
  EXPECT_GT(cells, 0);
}

TEST(XlsxLoaderPeer, OpenpyxlWorkbooks) {
  CheckAgainstOpenpyxl("openpyxl_answers");
  CheckAgainstOpenpyxl("openpyxl_1904");
}

TEST(XlsxLoaderPeer, LibreOfficeWorkbooks) {
  CheckAgainstOpenpyxl("libreoffice_answers");
  CheckAgainstOpenpyxl("libreoffice_1904");
}

TEST(XlsxLoader, NamesAndSharedStringsAreReadBeforeTheSheets) {
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook(
      "<sheets><sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>"
      "</sheets><definedNames><definedName name=\"Total\">One!$A$1:$A$2</definedName>"
      "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">Two!$A$1</definedName></definedNames>");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.WorkbookRels["rId2"] = {"worksheet", "worksheets/sheet2.xml"};
  p.WorkbookRels["rId3"] = {"sharedStrings", "sharedStrings.xml"};
  const std::string sheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
  const std::string open = std::string("<worksheet xmlns=\"") + MainNsText + "\"><sheetData>";
  p.Parts["xl/worksheets/sheet1.xml"] = {sheetType, open + "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c>"
                                                    "<c r=\"B1\"><f>A1&amp;\"!\"</f><v>0</v></c></row></sheetData></worksheet>"};
  p.Parts["xl/worksheets/sheet2.xml"] = {sheetType, open + "<row r=\"3\"><c r=\"C3\" t=\"s\"><v>0</v></c></row>"
                                                    "</sheetData></worksheet>"};
  p.Parts["xl/sharedStrings.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml",
      std::string("<sst xmlns=\"") + MainNsText + "\"><si><t>zero</t></si><si><t>one</t></si></sst>"};

  TEndToEnd readers;
  TXlsxReaderEntries entries = readers.Entries();
  std::vector<UString> texts;
  entries.ParseName = [&](const UString& text, const UString&, bool) {
    texts.push_back(text);
    return std::unique_ptr<TParsedTokenList>();
  };
  TWorkbook workbook(nullptr);
  LoadBytes(p.Bytes(), workbook, &entries);
  EXPECT_EQ(texts, (std::vector<UString>{u"=One!$A$1:$A$2", u"=Two!$A$1"}));
  ASSERT_EQ(workbook.Sheets().Count(), 2);
  EXPECT_EQ(workbook.Sheets().Item(0).Cells->GetValue(0, 0).ToSimpleString(), u"one");
  EXPECT_EQ(workbook.Sheets().Item(1).Cells->GetValue(2, 2).ToSimpleString(), u"zero");
  auto* formula = dynamic_cast<TFormulaTextRecord*>(workbook.Sheets().Item(0).Cells->GetCell(0, 1).Get_AsCell());
  ASSERT_NE(formula, nullptr);
  EXPECT_EQ(formula->Text, u"=A1&\"!\"");

  // The names are in the model, in file order, the built-in one by its code.
  ASSERT_EQ(workbook.Names().Count(), 2);
  EXPECT_EQ(workbook.Names().Item(0).Name, u"Total");
  EXPECT_EQ(workbook.Names().Item(1).Name, UString(1, char16_t(6)));
  EXPECT_EQ(workbook.Names().Item(1).RangeSheet, 1);

  // Without the model's sheet kinds no sheet can be made: a clear refusal.
  TWorkbook bare(nullptr);
  TXlsxReaderEntries none = DefaultXlsxReaderEntries();
  EXPECT_THROW(LoadBytes(p.Bytes(), bare, &none), EDedoDivException);
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// Without entries of its own the loader reads sheets into the real sheet
// kinds and the workbook's own theme into the theme record.
TEST(XlsxLoader, DefaultReadersGiveRealSheetsAndTheWorkbooksTheme) {
  const std::vector<uint8_t> bytes = ReadFileBytes(std::string(MARKVANE_FIXTURES) + "/theme_custom.xlsx");
  ASSERT_FALSE(bytes.empty());
  TWorkbook workbook(nullptr);
  xlsx_test::LoadBytes(bytes, workbook);
  ASSERT_GE(workbook.Sheets().Count(), 1);
  EXPECT_EQ(workbook.Sheets().Item(0).SheetType(), TSheetType::Worksheet);
  ASSERT_TRUE(workbook.Globals().ThemeRecord);
  ASSERT_TRUE(workbook.Globals().ThemeRecord->Theme);
  EXPECT_EQ(xlsx_test::Utf8(workbook.Globals().ThemeRecord->Theme->Get_Name()), "Grading Theme");
}

// With the formula parser over the workbook object, every name gets its
// tokens; one that does not parse stands for #REF!, and a lower-case
// "_xlnm." text is an ordinary name.
TEST(XlsxLoader, NameFormulasAreParsedIntoTheModel) {
  xlsx_test::TMiniPackage p;
  p.WorkbookXml = xlsx_test::TMiniPackage::Workbook(
      "<sheets><sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/></sheets><definedNames>"
      "<definedName name=\"Cells\">One!$A$1:$B$2</definedName>"
      "<definedName name=\"Twice\">Cells*2</definedName>"
      "<definedName name=\"Broken\">SUM(1</definedName>"
      "<definedName name=\"_xlnm.print_area\" localSheetId=\"0\">One!$A$1</definedName>"
      "</definedNames>");
  xlsx_test::TSheetDouble sheets;
  const TXlsxReaderEntries entries = sheets.Entries();
  TWorkbook workbook(nullptr);
  xlsx_test::TParsingWorkbookFile file(workbook);
  xlsx_test::LoadBytes(p.Bytes(), workbook, &entries, false, &file);
  TNameRecordList& names = workbook.Names();
  ASSERT_EQ(names.Count(), 4);
  TWorkbookPrintGlobals globals(workbook.Globals());
  const auto text = [&](int32_t i) {
    return xlsx_test::Utf8(TFormulaConvertInternalToText::AsString(*names.Item(i).FormulaData(), 0, 0, nullptr,
                                                                   &globals, 255, true, false, false, true, TWState()));
  };
  EXPECT_EQ(text(0), "One!$A$1:$B$2");
  EXPECT_EQ(text(1), "Cells*2");
  EXPECT_EQ(text(2), "#REF!");
  EXPECT_EQ(names.Item(3).Name, u"_xlnm.print_area");
  EXPECT_EQ(names.Item(3).OptionFlags & 0x20, 0);
}

// The end of an xlsx load fixes the sheets as a binary load does: a row
// that holds nothing loses its record, and each sheet gets a view per
// workbook window even where its part has fewer.
TEST(XlsxLoader, EndOfTheLoadDropsEmptyRowsAndGivesEverySheetItsWindows) {
  xlsx_test::TMiniPackage p;
  p.WorkbookXml = xlsx_test::TMiniPackage::Workbook(
      "<bookViews><workbookView/><workbookView/></bookViews>"
      "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.Parts["xl/worksheets/sheet1.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
      std::string("<worksheet xmlns=\"") + xlsx_test::MainNsText +
          "\"><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetData>"
          "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row><row r=\"5\"/><row r=\"7\" ht=\"30\" customHeight=\"1\"/>"
          "</sheetData></worksheet>"};
  TWorkbook workbook(nullptr);
  xlsx_test::LoadBytes(p.Bytes(), workbook);
  ASSERT_EQ(workbook.Sheets().Count(), 1);
  const TSheet& s = workbook.Sheets().Item(0);
  EXPECT_TRUE(s.Cells->HasRow(1));
  EXPECT_FALSE(s.Cells->HasRow(4));
  EXPECT_TRUE(s.Cells->HasRow(6));
  EXPECT_EQ(s.Windows->Window.size(), 2u);
}

} }  // namespace
}  // namespace dedodiv
