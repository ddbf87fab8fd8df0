// Strings read from "si" and "is" elements: text pieces joined in order,
// font runs kept, runs without properties ending the run before them, and
// phonetic parts and other children dropped.

#include "spreadsheet/xlsx/xlsx_shared_string.h"

#include <gtest/gtest.h>

#include "spreadsheet/values/fake_font_workbook.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

std::string RunsOf(const TxSSTRecord& rec) {
  std::string out;
  for (const TRTFRun& r : rec.RTFRuns) {
    if (!out.empty()) out += ",";
    out += std::to_string(r.FirstChar) + ":" + Utf8(r.Font.FName);
    if (r.Font.FStyle.Contains(TZozFontStyles::Bold)) out += "+b";
  }
  return out;
}

TEST(XlsxSharedString, TextAndRuns) {
  struct Case {
    const char* xml;
    const char* text;
    const char* runs;
  };
  const Case cases[] = {
      {"<si/>", "", ""},
      {"<si></si>", "", ""},
      {"<si><t>plain</t></si>", "plain", ""},
      {"<si><t xml:space=\"preserve\">  two  </t></si>", "  two  ", ""},
      {"<si><t>a</t><t>b</t></si>", "ab", ""},
      // Pieces longer than a short string's inline room: the first one is
      // taken over and the next ones join it.
      {"<si><t>a first piece</t><t> and a second one</t><t/><t>, end</t></si>",
       "a first piece and a second one, end", ""},
      {"<si><t>a leading plain text</t><r><rPr><rFont val=\"Arial\"/></rPr><t>then a run</t></r></si>",
       "a leading plain textthen a run", "20:Arial"},
      {"<si><r><rPr><b/><rFont val=\"Arial\"/></rPr><t>A</t></r>"
       "<r><rPr><rFont val=\"Cambria\"/></rPr><t>BC</t><t>D</t></r></si>",
       "ABCD", "0:Arial+b,1:Cambria"},
      // A plain run before any formatted one keeps the cell's font: no run.
      {"<si><r><t>x</t></r><r><rPr><rFont val=\"Arial\"/></rPr><t>y</t></r></si>", "xy", "1:Arial"},
      // The last run has a font but no text: dropped.
      {"<si><r><rPr><rFont val=\"Arial\"/></rPr><t>A</t></r><r><rPr><b/><rFont val=\"X\"/></rPr></r></si>", "A",
       "0:Arial"},
      // Phonetic runs and properties are lost with their text.
      {"<si><t>kanji</t><rPh sb=\"0\" eb=\"1\"><t>kana</t></rPh><phoneticPr fontId=\"1\"/></si>", "kanji", ""},
      {"<is><t>inline</t><extLst><ext uri=\"{x}\"><t>no</t></ext></extLst></is>", "inline", ""},
  };
  for (const Case& c : cases) {
    Doc d(std::string("<w>") + c.xml + "<after/></w>");
    ASSERT_TRUE(d.R().NextTag());
    const auto rec = TxSSTRecord::LoadFromXml(d.R(), nullptr);
    EXPECT_EQ(Utf8(rec->Text), c.text) << c.xml;
    EXPECT_EQ(RunsOf(*rec), c.runs) << c.xml;
    EXPECT_EQ(Utf8(d.R().RecordLocalName()), "after") << c.xml;
  }
}

TEST(XlsxSharedString, APlainRunAfterAFormattedOneIsNotShownInItsFont) {
  testing::FakeFontWorkbook book;
  book.Fonts.push_back(testing::NamedFont(u"Calibri"));
  Doc d("<si><r><rPr><b/><rFont val=\"Arial\"/></rPr><t>A</t></r><r><t>B</t></r><r><t>C</t></r>"
        "<r><rPr><rFont val=\"Arial\"/></rPr><t>D</t></r></si>");
  const TRichString s = TxSSTRecord::LoadRichStringFromXml(d.R(), &book);
  EXPECT_EQ(Utf8(s.Value()), "ABCD");
  ASSERT_EQ(s.Get_RTFRunCount(), 3);
  EXPECT_EQ(s.GetRuns()[1].FirstChar, 1);
  EXPECT_EQ(Utf8(s.GetRuns()[1].Font.FName), "Calibri") << "the workbook's default font";
  EXPECT_FALSE(s.GetRuns()[1].Font.FStyle.Contains(TZozFontStyles::Bold));
  EXPECT_EQ(s.GetRuns()[2].FirstChar, 3);

  // Without a workbook the library's default font stands in.
  Doc e("<si><r><rPr><b/><rFont val=\"X\"/></rPr><t>A</t></r><r><t>B</t></r></si>");
  const auto rec = TxSSTRecord::LoadFromXml(e.R(), nullptr);
  EXPECT_EQ(RunsOf(*rec), "0:X+b,1:Arial");
}

TEST(XlsxSharedString, ClonesAndBadXml) {
  Doc d("<si><r><rPr><rFont val=\"A\"/></rPr><t>t</t></r></si>");
  const auto rec = TxSSTRecord::LoadFromXml(d.R(), nullptr);
  const auto copy = rec->MemberwiseClone();
  const auto& c = dynamic_cast<const TxSSTRecord&>(*copy);
  EXPECT_EQ(c.Text, rec->Text);
  EXPECT_EQ(RunsOf(c), RunsOf(*rec));
  EXPECT_EQ(c.Get_GetId(), 0);

  Doc bad("<si><t>unfinished</t><r><t>x</t>");
  EXPECT_ANY_THROW(TxSSTRecord::LoadFromXml(bad.R(), nullptr));
}

} }  // namespace
}  // namespace dedodiv
