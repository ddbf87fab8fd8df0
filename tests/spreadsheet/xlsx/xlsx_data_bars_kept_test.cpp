// Data bars of an xlsx file opened and saved through the workbook object:
// the base form keeps the lengths the file gave it, and the 2010 form keeps
// the colour of an axis the bar does not draw. Each copy is read again by
// the peers' view of its conditional formats (openpyxl for the base form,
// the sheet part's XML for the 2010 block): every line the file gives comes
// back.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

const char kSheetType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

// A sheet of five numbers in A1:A5 with the base-form rule and the 2010
// block given.
std::vector<uint8_t> BarPackage(const std::string& baseRule, const std::string& rules2010) {
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook("<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  std::string cells;
  for (int row = 1; row <= 5; ++row)
    cells += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\"><v>" +
             std::to_string(row - 2) + "</v></c></row>";
  std::string sheet = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") + MainNsText +
                      "\" xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\" "
                      "xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\"><sheetData>" +
                      cells + "</sheetData><conditionalFormatting sqref=\"A1:A5\">" + baseRule +
                      "</conditionalFormatting>";
  if (!rules2010.empty())
    sheet += "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\"><x14:conditionalFormattings>"
             "<x14:conditionalFormatting>" + rules2010 + "<xm:sqref>A1:A5</xm:sqref></x14:conditionalFormatting>"
             "</x14:conditionalFormattings></ext></extLst>";
  p.Parts["xl/worksheets/sheet1.xml"] = {kSheetType, sheet + "</worksheet>"};
  return p.Bytes();
}

std::vector<uint8_t> Resaved(const std::vector<uint8_t>& bytes) {
  DAziZada xls;
  auto in = TMemoryStream_Create(bytes);
  xls.Open(*in, TFileFormats::Xlsx);
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xlsx);
  return out.Data();
}

std::vector<std::string> DumpLines(const std::vector<uint8_t>& bytes) {
  std::string out;
  EXPECT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "cond_formats_dump", bytes, out));
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const char kId[] = "{0C295E9C-3CD1-A54C-BCB3-9EEAFE6F9B46}";

std::string BaseBar(const std::string& attributes, bool twin) {
  return "<cfRule type=\"dataBar\" priority=\"1\"><dataBar" + attributes +
         "><cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"FF638EC6\"/></dataBar>" +
         (twin ? std::string("<extLst><ext uri=\"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}\"><x14:id>") + kId +
                     "</x14:id></ext></extLst>"
               : std::string()) +
         "</cfRule>";
}

std::string Bar2010(const std::string& attributes, const std::string& colours) {
  return std::string("<x14:cfRule type=\"dataBar\" id=\"") + kId + "\"><x14:dataBar" + attributes +
         "><x14:cfvo type=\"autoMin\"/><x14:cfvo type=\"autoMax\"/>" + colours + "</x14:dataBar></x14:cfRule>";
}

TEST(XlsxDataBarsKept, LengthsAndAxisColourComeBack) {
  const struct {
    const char* What;
    std::string Base, Rules2010;
    const char* Written;  // in the copy's sheet part
  } cases[] = {
      {"base form alone, full lengths", BaseBar(" minLength=\"0\" maxLength=\"100\"", false), "",
       "<dataBar minLength=\"0\" maxLength=\"100\">"},
      {"base form alone, lengths and no values shown", BaseBar(" minLength=\"5\" maxLength=\"95\" showValue=\"0\"", false),
       "", "<dataBar minLength=\"5\" maxLength=\"95\" showValue=\"0\">"},
      {"base form with full lengths and its twin", BaseBar(" minLength=\"0\" maxLength=\"100\"", true),
       Bar2010(" minLength=\"0\" maxLength=\"100\"", "<x14:axisColor rgb=\"FF000000\"/>"),
       "<dataBar minLength=\"0\" maxLength=\"100\">"},
      {"no axis drawn, its colour given", BaseBar("", true),
       Bar2010(" minLength=\"0\" maxLength=\"100\" gradient=\"0\" axisPosition=\"none\"",
               "<x14:negativeFillColor rgb=\"FFFF0000\"/><x14:axisColor rgb=\"FF0000FF\"/>"),
       "<x14:axisColor rgb=\"FF0000FF\"/>"},
      {"middle axis, borders, right to left", BaseBar("", true),
       Bar2010(" minLength=\"3\" maxLength=\"97\" border=\"1\" direction=\"rightToLeft\" "
               "negativeBarBorderColorSameAsPositive=\"0\" axisPosition=\"middle\"",
               "<x14:borderColor rgb=\"FF112233\"/><x14:negativeFillColor rgb=\"FFFF0000\"/>"
               "<x14:negativeBorderColor rgb=\"FF445566\"/><x14:axisColor rgb=\"FF778899\"/>"),
       "<x14:axisColor rgb=\"FF778899\"/>"},
  };
  const bool openpyxl = ::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::vector<uint8_t> file = BarPackage(c.Base, c.Rules2010);
    const std::vector<uint8_t> copy = Resaved(file);
    std::string sheet = ziptest::CheckPackage(copy).at("xl/worksheets/sheet1.xml");
    for (size_t at = sheet.find(" />"); at != std::string::npos; at = sheet.find(" />", at)) sheet.erase(at, 1);
    EXPECT_NE(sheet.find(c.Written), std::string::npos) << sheet;
    if (!openpyxl) continue;
    const std::vector<std::string> before = DumpLines(file), after = DumpLines(copy);
    ASSERT_FALSE(before.empty());
    for (const std::string& line : before)
      EXPECT_NE(std::find(after.begin(), after.end(), line), after.end()) << line << "\nnot in the copy's:\n"
                                                                          << testing::PrintToString(after);
  }
}

} }  // namespace
}  // namespace dedodiv
