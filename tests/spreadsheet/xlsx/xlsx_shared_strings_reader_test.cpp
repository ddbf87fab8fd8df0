// The shared strings part into the string table: positions kept, equal
// strings sharing one entry, other children of "sst" kept, formatted runs
// with fonts. Inline strings written by openpyxl read as openpyxl reads
// them (tests/fixtures/xlsx_inline_strings_openpyxl.*, recorded by
// tests/fixtures/make_xlsx_inline_strings_openpyxl.py).

#include "spreadsheet/xlsx/xlsx_shared_strings_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "spreadsheet/records/sst.h"
#include "spreadsheet/values/fake_font_workbook.h"
#include "spreadsheet/xlsx/xlsx_shared_string.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

TEST(XlsxSharedStringsReader, PositionsSharingAndKeptChildren) {
  Doc d("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"9\" uniqueCount=\"1\">"
        "<si><t>a</t></si><si><t xml:space=\"preserve\"> b </t></si><si><t>a</t></si><si/>"
        "<si><r><rPr><b/><rFont val=\"Cambria\"/></rPr><t>bold</t></r><r><t> plain</t></r></si>"
        "<extLst><ext uri=\"{k}\"/></extLst></sst>");
  testing::FakeFontWorkbook book;
  book.Fonts = {testing::NamedFont(u"Calibri"), testing::NamedFont(u"Calibri"), testing::NamedFont(u"Calibri"),
                testing::NamedFont(u"Calibri")};
  TSST sst;
  TXlsxSharedStringsReader::ReadSST(d.R(), sst, &book);
  EXPECT_EQ(sst.Count(), 4) << "the second \"a\" shares the first's entry";
  TSSTEntry* first = sst.AttachToSST(0);
  TSSTEntry* third = sst.AttachToSST(2);
  EXPECT_EQ(first, third);
  EXPECT_EQ(Utf8(UString(sst.AttachToSST(1)->Text())), " b ");
  EXPECT_EQ(Utf8(UString(sst.AttachToSST(3)->Text())), "");
  const TCellValue rich = sst.AttachToSST(4)->GetValue(nullptr);
  EXPECT_EQ(Utf8(rich.ToSimpleString()), "bold plain");
  const TExcelString& data = sst.AttachToSST(4)->StringData();
  ASSERT_TRUE(data.HasRichText());
  ASSERT_EQ(data.RichTextFormats().size(), 8u) << "two runs: the plain one is not left bold";
  EXPECT_EQ(data.RichTextFormats()[4], 4) << "the plain run starts at character 4";
  const TZozFont plainFont = book.GetFont(data.RichTextFormats()[6] | (data.RichTextFormats()[7] << 8));
  EXPECT_FALSE(plainFont.FStyle.Contains(TZozFontStyles::Bold));
  ASSERT_TRUE(sst.FutureStorage);
  EXPECT_EQ(sst.FutureStorage->Count(), 1);
  for (int i = 0; i < 5; ++i) sst.AttachToSST(i)->ReleaseRef();
  sst.AttachToSST(0)->ReleaseRef();  // the extra one taken above
  sst.ClearIndexData();
}

// The strings are read one after another into one reused record: none may
// take the text or the runs of the one before.
TEST(XlsxSharedStringsReader, NoStringKeepsTheTextOrRunsOfTheOneBefore) {
  Doc d("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><r><rPr><b/></rPr><t>bold, past the short-string room</t></r><r><t> plain</t></r></si>"
        "<si><t>x</t></si><si/><si><r><t>run without properties</t></r></si></sst>");
  testing::FakeFontWorkbook book;
  book.Fonts = {testing::NamedFont(u"Calibri"), testing::NamedFont(u"Calibri"), testing::NamedFont(u"Calibri"),
                testing::NamedFont(u"Calibri")};
  TSST sst;
  TXlsxSharedStringsReader::ReadSST(d.R(), sst, &book);
  ASSERT_EQ(sst.Count(), 4);
  TSSTEntry* rich = sst.AttachToSST(0);
  EXPECT_TRUE(rich->StringData().HasRichText());
  rich->ReleaseRef();
  const struct {
    int Index;
    const char* Text;
  } plain[] = {{1, "x"}, {2, ""}, {3, "run without properties"}};
  for (const auto& c : plain) {
    TSSTEntry* entry = sst.AttachToSST(c.Index);
    EXPECT_EQ(Utf8(UString(entry->Text())), c.Text) << c.Index;
    EXPECT_FALSE(entry->StringData().HasRichText()) << c.Index;
    entry->ReleaseRef();
  }
  sst.ClearIndexData();
}

TEST(XlsxSharedStringsReader, OtherRootsAndEmptyParts) {
  Doc d("<other><si><t>no</t></si></other>");
  TSST sst;
  TXlsxSharedStringsReader::ReadSST(d.R(), sst, nullptr);
  EXPECT_EQ(sst.Count(), 0);
  Doc e("<sst/>");
  TXlsxSharedStringsReader::ReadSST(e.R(), sst, nullptr);
  EXPECT_EQ(sst.Count(), 0);
}

// The ASCII JSON string of one line of the fixture.
std::u16string JsonString(const std::string& line) {
  std::u16string out;
  for (size_t i = 1; i + 1 < line.size(); ++i) {
    if (line[i] != '\\') {
      out += char16_t(line[i]);
      continue;
    }
    const char c = line[++i];
    switch (c) {
      case 'n': out += u'\n'; break;
      case 't': out += u'\t'; break;
      case 'r': out += u'\r'; break;
      case 'u': out += char16_t(std::stoi(line.substr(i + 1, 4), nullptr, 16)); i += 4; break;
      default: out += char16_t(c); break;
    }
  }
  return out;
}

TEST(XlsxSharedStringsReader, InlineStringsReadAsOpenpyxlReadsThem) {
  std::ifstream xmlIn(std::string(MARKVANE_FIXTURES) + "/xlsx_inline_strings_openpyxl.xml", std::ios::binary);
  std::ifstream txtIn(std::string(MARKVANE_FIXTURES) + "/xlsx_inline_strings_openpyxl.txt");
  ASSERT_TRUE(xmlIn && txtIn);
  std::ostringstream xml;
  xml << xmlIn.rdbuf();
  std::vector<std::u16string> expected;
  for (std::string line; std::getline(txtIn, line);) expected.push_back(JsonString(line));

  std::vector<std::u16string> read;
  Doc d(xml.str());
  TOpenXmlReader& r = d.R();
  // Every "is" of the part, wherever it stands.
  std::function<void()> walk = [&] {
    if (r.RecordLocalName() == u"is") {
      read.push_back(TxSSTRecord::LoadRichStringFromXml(r, nullptr).Value());
      return;
    }
    ReadXlsxChildren(r, walk);
  };
  walk();
  EXPECT_EQ(read, expected);
}

} }  // namespace
}  // namespace dedodiv
