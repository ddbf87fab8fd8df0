// A table whose header cell holds a number where the file named the column
// (some writers leave a table's first row as data) saves as it was read,
// while a header set to another value without text still refuses the save.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/zip_reader.h"
#include "spreadsheet/package/zip_test_support.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

const std::string MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string PkgRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";

std::string Rels(const std::string& id, const std::string& target, const std::string& type) {
  return "<Relationships xmlns=\"" + PkgRelNs + "\"><Relationship Id=\"" + id + "\" Type=\"" + RelNs + "/" + type +
         "\" Target=\"" + target + "\"/></Relationships>";
}

// One sheet with a table over A1:B3 whose second header cell is the number
// 7 while the table part names that column "Column2"; or the cell and the
// name given, with a defined name "Total" of the definition given.
std::vector<uint8_t> BookWithNumberHeader(const std::string& header = "<c r=\"B1\"><v>7</v></c>",
                                          const std::string& columnName = "Column2",
                                          const std::string& total = "", const std::string& ref = "A1:B3") {
  std::vector<ziptest::RawEntry> raw;
  auto add = [&](const std::string& name, const std::string& text) { raw.emplace_back(name, text, 8); };
  const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
  add("[Content_Types].xml",
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + ct + "sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + ct + "worksheet+xml\"/>"
      "<Override PartName=\"/xl/tables/table1.xml\" ContentType=\"" + ct + "table+xml\"/></Types>");
  add("_rels/.rels", Rels("rId1", "xl/workbook.xml", "officeDocument"));
  add("xl/workbook.xml", "<workbook xmlns=\"" + MainNs + "\" xmlns:r=\"" + RelNs +
                             "\"><sheets><sheet name=\"Items\" sheetId=\"1\" r:id=\"rId1\"/></sheets>" +
                             (total.empty() ? std::string()
                                            : "<definedNames><definedName name=\"Total\">" + total +
                                                  "</definedName></definedNames>") +
                             "</workbook>");
  add("xl/_rels/workbook.xml.rels", Rels("rId1", "worksheets/sheet1.xml", "worksheet"));
  add("xl/worksheets/sheet1.xml",
      "<worksheet xmlns=\"" + MainNs + "\" xmlns:r=\"" + RelNs + "\"><sheetData>"
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>item 0</t></is></c>" + header + "</row>"
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>item 1</t></is></c><c r=\"B2\"><v>8</v></c></row>"
      "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>item 2</t></is></c><c r=\"B3\"><v>9</v></c></row>"
      "</sheetData><tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts></worksheet>");
  add("xl/worksheets/_rels/sheet1.xml.rels", Rels("rId1", "../tables/table1.xml", "table"));
  add("xl/tables/table1.xml",
      "<table xmlns=\"" + MainNs + "\" id=\"1\" name=\"Items\" displayName=\"Items\" ref=\"" + ref + "\" "
      "headerRowCount=\"1\"><tableColumns count=\"2\"><tableColumn id=\"1\" name=\"item 0\"/>"
      "<tableColumn id=\"2\" name=\"" + columnName + "\"/></tableColumns></table>");
  return ziptest::BuildRawZip(raw);
}

std::string Member(const std::vector<uint8_t>& bytes, const std::string& name) {
  TZippyReader zip(false);
  zip.Open(TMemoryStream_Create(bytes));
  for (int32_t i = 0; i < zip.FileList().Count(); ++i) {
    const TZipFileInfo& info = zip.FileList().ItemsByIndex(i);
    if (std::string(info.FileName.begin(), info.FileName.end()) != name) continue;
    std::unique_ptr<TStream> stream = zip.GetFile(info);
    std::string data;
    char buffer[4096];
    for (int64_t n; (n = stream->Read(buffer, sizeof buffer)) > 0;) data.append(buffer, size_t(n));
    return data;
  }
  return {};
}

TEST(XlsxTableHeaders, AHeaderWithoutTextTheFileHadSavesWhileItHoldsThatValue) {
  const std::vector<uint8_t> book = BookWithNumberHeader();
  struct TCase {
    const char* What;
    std::function<void(DAziZada&)> Change;
    const char* Error;       // empty: saved
    const char* ColumnName;  // of the second column in the copy
  };
  const std::vector<TCase> cases = {
      {"unchanged", [](DAziZada&) {}, "", "Column2"},
      {"another cell changed", [](DAziZada& x) { x.SetCellValue(3, 2, 10.0, -1); }, "", "Column2"},
      {"the header set to another number", [](DAziZada& x) { x.SetCellValue(1, 2, 5.0, -1); },
       "The value at cell \"B1\" must be a string. Table headers can't have formulas or numbers or be empty.", ""},
      {"the header set to text", [](DAziZada& x) { x.SetCellValue(1, 2, UString(u"Price"), -1); }, "", "Price"},
  };
  for (const TCase& c : cases) {
    DAziZada xls;
    TMemoryStream in;
    StreamWriteAll(in, book.data(), int64_t(book.size()));
    in.Seek(0, TSeekOrigin::soBeginning);
    xls.Open(in, TFileFormats::Xlsx);
    c.Change(xls);
    TMemoryStream out;
    std::string error;
    try {
      xls.Save(out, TFileFormats::Xlsx);
    } catch (const EDedoDivException& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.Error) << c.What;
    if (!error.empty()) continue;
    const std::vector<uint8_t> copy = out.Data();
    const std::string table = Member(copy, "xl/tables/table1.xml");
    EXPECT_NE(table.find(std::string("name=\"") + c.ColumnName + "\""), std::string::npos) << c.What << ": " << table;
    if (std::string(c.What) == "unchanged") {
      // The header cell is still a number in the copy, and a reader not the
      // library's takes the table as it took the original's.
      EXPECT_NE(Member(copy, "xl/worksheets/sheet1.xml").find("<c r=\"B1\"><v>7</v>"), std::string::npos)
          << Member(copy, "xl/worksheets/sheet1.xml");
      if (!::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl")) continue;
      std::string seen, before;
      ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_tables", copy, seen));
      ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_tables", book, before));
      EXPECT_EQ(seen, before);
      EXPECT_NE(seen.find("Column2"), std::string::npos) << seen;
    }
  }
}

// A header cell whose text is not the name the table part gives its
// column ("Price" beside "Amount"), with a defined name that calls the
// column by the part's name: the copy names the column as the file did and
// keeps the cell's text, so the name's formula still finds its column (the
// copy's save renamed the column after the cell, and the copy was refused,
// its name naming a column it no longer had). A header set to another text
// names the column after it, as before.
TEST(XlsxTableHeaders, AHeaderTextOtherThanTheColumnsNameKeepsTheNameWhileItHoldsThatText) {
  const std::vector<uint8_t> book =
      BookWithNumberHeader("<c r=\"B1\" t=\"inlineStr\"><is><t>Price</t></is></c>", "Amount", "SUM(Items[Amount])");
  for (const bool changed : {false, true}) {
    DAziZada xls;
    TMemoryStream in;
    StreamWriteAll(in, book.data(), int64_t(book.size()));
    in.Seek(0, TSeekOrigin::soBeginning);
    xls.Open(in, TFileFormats::Xlsx);
    if (changed) xls.SetCellValue(1, 2, UString(u"Cost"), -1);
    TMemoryStream out;
    xls.Save(out, TFileFormats::Xlsx);
    const std::vector<uint8_t> copy = out.Data();
    const std::string table = Member(copy, "xl/tables/table1.xml");
    EXPECT_NE(table.find(changed ? "name=\"Cost\"" : "name=\"Amount\""), std::string::npos) << table;
    if (changed) continue;
    DAziZada reopened;
    TMemoryStream again;
    StreamWriteAll(again, copy.data(), int64_t(copy.size()));
    again.Seek(0, TSeekOrigin::soBeginning);
    reopened.Open(again, TFileFormats::Xlsx);
    int32_t xf = -1;
    EXPECT_EQ(reopened.GetCellValue(1, 1, 2, xf), TCellValue(UString(u"Price")));
    ASSERT_EQ(reopened.Get_NamedRangeCount(), 1);
    EXPECT_EQ(reopened.GetNamedRange(1).RangeFormula, u"SUM(Items[Amount])");
  }
}

// A part listing two columns over a range of one (a damaged ref): the save
// refused it, and a row inserted through it dropped the column past the
// range, which the formulas still named, so the copy was refused. The file
// is refused at open with the same message.
TEST(XlsxTableHeaders, APartOfOtherColumnsThanItsRangeIsRefusedAtOpen) {
  const std::vector<uint8_t> book =
      BookWithNumberHeader("<c r=\"B1\" t=\"inlineStr\"><is><t>Amount</t></is></c>", "Amount", "", "A1:A3");
  DAziZada xls;
  TMemoryStream in;
  StreamWriteAll(in, book.data(), int64_t(book.size()));
  in.Seek(0, TSeekOrigin::soBeginning);
  std::string error;
  try {
    xls.Open(in, TFileFormats::Xlsx);
  } catch (const EDedoDivException& e) {
    error = e.what();
  }
  EXPECT_EQ(error,
            "The number of columns for table \"Items\" is different from the number of columns in the table range.");
}

}  // namespace MARKVANE_UNITY_ID
}  // namespace
}  // namespace dedodiv
