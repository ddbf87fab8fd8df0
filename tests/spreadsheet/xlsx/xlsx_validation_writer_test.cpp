// Data validations as the sheet part writes them: the attribute and
// default rules of each rule, texts cut to their limits, explicit lists,
// the 2010 form for rules that refer to other sheets (only there), and a
// round trip of xlsxwriter-made rules, also as LibreOffice saved them, that
// openpyxl reads back as it read the originals (tests/fixtures/
// xlsx_validations*.*, recorded by tests/fixtures/make_xlsx_validations.py).
// Formula tokens here are the formula's own text, turned back by the
// writer's text hook.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/data_validation.h"
#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/xlsx/xlsx_save_support.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"
#include "spreadsheet/xlsx/xlsx_validation_reader.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

TDvFormula TextTokens(const UString& text) {
  TDvFormula f;
  for (char16_t c : text) {
    f.Tokens.push_back(uint8_t(c));
    f.Tokens.push_back(uint8_t(c >> 8));
  }
  return f;
}

UString TextOf(const TDvFormula& f) {
  UString s;
  for (size_t i = 0; i + 1 < f.Tokens.size(); i += 2) s += char16_t(f.Tokens[i] | (f.Tokens[i + 1] << 8));
  return s;
}

struct Book {
  TWorkbook W{nullptr};
  explicit Book() {
    W.Globals().EnsureRequiredRecords(true);
    W.Globals().InsertSheets(0, 0, u"Sheet", 2);
    for (int32_t i = 0; i < 2; ++i) W.Sheets().Add(std::make_unique<testing_support::TCellsOnlySheet>(&W.Globals()));
  }
  TDataValidationList& List() { return *W.Sheets().Item(0).DataValidation; }

  // A package with the workbook, styles and both sheet parts (checked by
  // zipfile and xmllint); its bytes, and the first sheet part's body after
  // its cells.
  std::vector<uint8_t> Save(std::string& body) {
    TMemoryStream out;
    {
      TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
      TXlsxRecordWriter writer(w, nullptr, W, nullptr, false);
      writer.DvFormulaText = [](const TDvFormula& f, const TCellAddress&) { return TextOf(f); };
      writer.WriteWorkbook(false, false);
      WriteSheetParts(w, writer, W);
      writer.WriteStyles();
      w.Finish();
    }
    std::map<std::string, std::string> parts = ziptest::CheckPackage(out.Data());
    const std::string xml = std::regex_replace(parts["xl/worksheets/sheet1.xml"], std::regex(" />"), "/>");
    const size_t at = xml.find("<sheetData/>");
    body = at == std::string::npos ? xml : xml.substr(at + 12);
    // Without the page setup every sheet writes that was never printed.
    const std::string neverPrinted = "<pageSetup usePrinterDefaults=\"0\"/><headerFooter alignWithMargins=\"0\"/>";
    if (const size_t page = body.find(neverPrinted); page != std::string::npos) body.erase(page, neverPrinted.size());
    return out.Data();
  }
  std::string Body() {
    std::string body;
    Save(body);
    return body;
  }
};

std::unique_ptr<TDataValidation> Rule(TDataValidationDataType type, const UString& first, const UString& second = {}) {
  auto dv = std::make_unique<TDataValidation>();
  dv->FValidationType = type;
  dv->FErrorIcon = TDataValidationIcon::Stop;
  dv->FInCellDropDown = true;
  if (!first.empty()) dv->FirstFormula = TextTokens(first);
  if (!second.empty()) dv->SecondFormula = TextTokens(second);
  return dv;
}

TXlsCellRange Cells(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return TXlsCellRange::Create(top, left, bottom, right);
}

TEST(XlsxValidationWriter, RulesWriteOnlyWhatDiffersFromTheDefaults) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<TDataValidation>()> make;
    std::string expected;
  };
  const UString prompt300(300, u'p'), error300(300, u'e');
  const std::vector<Case> cases = {
      {"explicit list",
       [] {
         auto dv = Rule(TDataValidationDataType::List, UString(u"=\"Yes\0No\0Maybe\"", 15));
         dv->FExplicitList = true;
         return dv;
       },
       "<dataValidation type=\"list\" "
       "sqref=\"B2:B4\"><formula1>&quot;Yes,No,Maybe&quot;</formula1>"
       "</dataValidation>"},
      {"whole number between", [] { return Rule(TDataValidationDataType::WholeNumber, u"1", u"10"); },
       "<dataValidation type=\"whole\" "
       "sqref=\"B2:B4\"><formula1>1</formula1><formula2>10</formula2>"
       "</dataValidation>"},
      {"hidden drop-down, leading equals sign",
       [] {
         auto dv = Rule(TDataValidationDataType::List, u"=A1");
         dv->FInCellDropDown = false;
         return dv;
       },
       "<dataValidation type=\"list\" showDropDown=\"1\" "
       "sqref=\"B2:B4\"><formula1>A1</formula1></dataValidation>"},
      {"texts cut to their limits",
       [&] {
         auto dv = Rule(TDataValidationDataType::AnyValue, {});
         dv->FInputBoxText = prompt300;
         dv->FErrorBoxText = error300;
         dv->FErrorBoxCaption = UString(40, u't');
         return dv;
       },
       "<dataValidation errorTitle=\"" + std::string(32, 't') + "\" error=\"" + std::string(225, 'e') + "\" prompt=\"" +
           std::string(255, 'p') + "\" sqref=\"B2:B4\"/>"},
      {"every enumeration and flag",
       [] {
         auto dv = Rule(TDataValidationDataType::TextLenght, u"=5");
         dv->FCondition = TDataValidationConditionType::GreaterThanOrEqualTo;
         dv->FErrorIcon = TDataValidationIcon::Warning;
         dv->FImeMode = TDataValidationImeMode::FullKatakana;
         dv->FIgnoreEmptyCells = dv->FShowInputBox = dv->FShowErrorBox = true;
         return dv;
       },
       "<dataValidation type=\"textLength\" errorStyle=\"warning\" "
       "imeMode=\"fullKatakana\" "
       "operator=\"greaterThanOrEqual\" allowBlank=\"1\" "
       "showInputMessage=\"1\" showErrorMessage=\"1\" "
       "sqref=\"B2:B4\"><formula1>5</formula1></dataValidation>"},
  };
  for (const Case& c : cases) {
    Book b;
    b.List().AddRange(Cells(1, 1, 3, 1), c.make(), false);
    EXPECT_EQ(b.Body(), "<dataValidations count=\"1\">" + c.expected + "</dataValidations></worksheet>") << c.what;
  }
}

TEST(XlsxValidationWriter, TextsAreNotCutInsideASurrogatePair) {
  UString text(254, u'a');
  text += u"\U0001F600";
  EXPECT_EQ(TXlsxRecordWriter::TruncStr(text, 255), UString(254, u'a'));
  EXPECT_EQ(TXlsxRecordWriter::TruncStr(u"short", 255), u"short");
}

TEST(XlsxValidationWriter, RulesReferringToOtherSheetsGoToTheExtensionOnly) {
  Book b;
  b.List().AddRange(Cells(0, 0, 0, 0), Rule(TDataValidationDataType::List, u"=Sheet2!$A$1:$A$3"), false);
  const std::string body = b.Body();
  EXPECT_EQ(body,
            "<extLst><ext "
            "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/"
            "main\" "
            "uri=\"{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}\">"
            "<x14:dataValidations "
            "xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\" "
            "count=\"1\">"
            "<x14:dataValidation "
            "type=\"list\"><x14:formula1><xm:f>Sheet2!$A$1:$A$3</xm:f></x14:formula1>"
            "<xm:sqref>A1</xm:sqref></x14:dataValidation></x14:dataValidations></ext>"
            "</extLst></worksheet>");

  // With a rule of each form, each goes to its own place, and the reader
  // takes both back.
  b.List().AddRange(Cells(4, 2, 4, 2), Rule(TDataValidationDataType::List, u"=\"a!b\""), false);
  const std::string both = b.Body();
  EXPECT_NE(both.find("<dataValidations count=\"1\"><dataValidation "
                      "type=\"list\" sqref=\"C5\">"),
            std::string::npos)
      << both;
  EXPECT_NE(both.find("<x14:dataValidations"), std::string::npos) << both;
  Doc d(
      "<worksheet "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
      both.substr(both.find("<extLst><ext ") + 8, both.find("</ext>") + 6 - both.find("<extLst><ext ") - 8) +
      "</worksheet>");
  d.R().NextTag();
  TXlsxValidationTarget target;
  TXlsxValidationReader::ReadDataValidations2010(d.R(), target);
  ASSERT_EQ(target.Validations.size(), 1u);
  EXPECT_EQ(target.Validations[0].Info.FFirstFormula, u"=Sheet2!$A$1:$A$3");
}

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The rules as xlsxwriter wrote them, as LibreOffice wrote them again
// (with every default written out), and equal rules a file keeps apart
// (neighbouring cells, formulas equal as seen from each rule's cell, two
// neighbouring ranges of one rule).
TEST(XlsxValidationWriter, OpenpyxlReadsTheWrittenRulesAsItReadTheOriginal) {
  if (!::testing_support::PythonHasModule(ziptest::Python(), "openpyxl")) GTEST_SKIP() << "no openpyxl";
  for (const std::string name : {"xlsx_validations", "xlsx_validations_libreoffice", "xlsx_validations_apart"}) {
    SCOPED_TRACE(name);
    const std::string element = Fixture(name + ".xml");
    ASSERT_FALSE(element.empty());
    Book b;
    Doc d(element.substr(0, element.find('>')) +
          " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"" + element.substr(element.find('>')));
    d.R().DefaultNamespace = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    TXlsxValidationTarget target;
    target.List = &b.List();
    TXlsxValidationReader::ReadDataValidations(d.R(), target, false);
    TXlsxValidationReader::ApplyValidations(target.Validations, b.List(),
                                            [](const UString& text, const TCellAddress&) { return TextTokens(text); });
    std::string body;
    const std::vector<uint8_t> bytes = b.Save(body);
    std::string output;
    ASSERT_TRUE(::testing_support::RunPeerScript(ziptest::Python(), "openpyxl_validations", bytes, output));
    EXPECT_EQ(std::regex_replace(output, std::regex("^Sheet1\\|", std::regex::multiline), "Answers|"),
              Fixture(name + ".txt"));
  }
}

} }  // namespace
}  // namespace dedodiv
