// A page header written by python3-xlsxwriter, read by the workbook object
// and each of its sections turned into HTML: Python's html.parser finds the
// texts and the styles the "&" codes ask for.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/records/page_setup_records.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;
using ::testing_support::Utf16Hex;

const std::string kPython = "/usr/bin/python3";

std::vector<uint8_t> Utf8Bytes(const UString& s) {
  std::vector<uint8_t> out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out.push_back(uint8_t(c));
    } else if (c < 0x800) {
      out.push_back(uint8_t(0xC0 | (c >> 6)));
      out.push_back(uint8_t(0x80 | (c & 63)));
    } else {
      out.push_back(uint8_t(0xE0 | (c >> 12)));
      out.push_back(uint8_t(0x80 | ((c >> 6) & 63)));
      out.push_back(uint8_t(0x80 | (c & 63)));
    }
  }
  return out;
}

TEST(HeaderFooterHtmlPeer, SectionsWrittenByXlsxwriter) {
  if (!::testing_support::PythonHasModule(kPython, "xlsxwriter")) GTEST_SKIP() << "python3-xlsxwriter is missing";
  TTempFolder folder;
  const std::string file = (folder.Path / "header.xlsx").string();
  const std::string script =
      "import xlsxwriter,sys\n"
      "wb=xlsxwriter.Workbook(sys.argv[1]); ws=wb.add_worksheet()\n"
      "ws.set_header('&L&BBold&B plain&C&\"Times New Roman,Italic\"&14&KFF0000Red &P/&N&R&U&Sboth&E')\n"
      "ws.write('A1','x'); wb.close()\n";
  {
    std::ofstream f(folder.Path / "make.py");
    f << script;
  }
  ASSERT_EQ(std::system((kPython + " " + (folder.Path / "make.py").string() + " " + file).c_str()), 0);

  DAziZada xls;
  xls.Open(folder.File("header.xlsx"));
  const UString header = xls.Get_PageHeader();
  // The caller cuts the sections: "&L", "&C" and "&R" start them.
  const size_t c = header.find(u"&C");
  const size_t r = header.find(u"&R");
  ASSERT_EQ(header.substr(0, 2), u"&L");
  ASSERT_NE(c, UString::npos);
  ASSERT_NE(r, UString::npos);
  const UString sections[] = {header.substr(2, c - 2), header.substr(c + 2, r - c - 2), header.substr(r + 2)};
  const char* expected[] = {
      // left
      "font-weight:bold;\t{Bold}\n-\t{ plain}\n",
      // centre
      "font-style:italic;font-size:14pt;color:#FF0000;font-family:\"Times New Roman\";\t{Red 3/9}\n",
      // right
      "text-decoration:underline line-through;\t{both}\n",
  };
  const UString texts[][2] = {{u"Bold", u"\u00a0plain"}, {u"Red\u00a03/9", u""}, {u"both", u""}};
  for (int i = 0; i < 3; ++i) {
    const UString html =
        TPageHeaderFooterRecord::AsHtml(&xls, sections[i], u"", 3, 9, THtmlVersion::Html_401, 0, nullptr, 45000.5);
    std::string out;
    ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "html_parser_spans", Utf8Bytes(html), out));
    std::string want = expected[i];
    // Texts go as UTF-16LE hex; the &nbsp; the escaper writes for end blanks is U+00A0.
    for (const UString& t : texts[i]) {
      const size_t open = want.find('{');
      if (open == std::string::npos) break;
      want.replace(open, want.find('}') - open + 1, Utf16Hex(t));
    }
    EXPECT_EQ(out, want) << i;
  }
}

} }  // namespace
}  // namespace dedodiv
