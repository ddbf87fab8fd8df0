// Hyperlinks through the workbook object: numbering from 1, ranges grown
// over merged cells, the document's hyperlink base on every link handed
// out, the visit of the links of a range, and links added, changed, moved
// and deleted here as openpyxl reads them from the saved file.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/model/workbook.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const std::string kPython = "/usr/bin/python3";

TXlsCellRange R(const char16_t* ref) { return TXlsCellRange::Create(UString(ref)); }

THyperLink Url(const UString& url, const UString& description = UString(), const UString& hint = UString()) {
  return THyperLink::Create(THyperLinkType::URL, url, description, UString(), UString(), hint);
}

// A new one-sheet workbook with A1:C3, F1:F3 and H2:I2 merged.
void NewMergedBook(DAziZada& xls) {
  xls.NewFile(1);
  TSheet& sheet = xls.Workbook().Sheets().Item(0);
  sheet.MergeCells(0, 0, 2, 2, false);
  sheet.MergeCells(0, 5, 2, 5, false);
  sheet.MergeCells(1, 7, 1, 8, false);
}

TEST(ExcelFileHyperlinks, RangesGrowOverTheMergedAreasOfTheirCorners) {
  DAziZada xls;
  NewMergedBook(xls);
  struct TCase {
    const char16_t* Given;
    const char16_t* Stored;
  } cases[] = {
      {u"B2", u"A1:C3"},     // one cell inside a merged area: the whole area
      {u"F2:H2", u"F1:I3"},  // corners in two merged areas: both areas
      {u"H2:F2", u"F1:I3"},  // corners in any order
      {u"D5:E6", u"D5:E6"},  // nothing merged
      // Only the corners count: the merged area inside D1:J9 is not looked at.
      {u"D1:J9", u"D1:J9"},
      {u"B2:D4", u"A1:D4"},
  };
  for (const TCase& c : cases) {
    xls.AddHyperLink(R(c.Given), Url(u"https://example.org/"));
    EXPECT_EQ(xls.GetHyperLinkCellRange(xls.Get_HyperLinkCount()).CellRef(), c.Stored)
        << xls.Get_HyperLinkCount();
  }
  const TXlsCellRange zeroBased = xls.ExpandAndDecRange(R(u"B2"));
  EXPECT_EQ((std::vector<int32_t>{zeroBased.Top, zeroBased.Left, zeroBased.Bottom, zeroBased.Right}),
            (std::vector<int32_t>{0, 0, 2, 2}));
  // Moving a link grows its new range the same way.
  xls.SetHyperLinkCellRange(4, R(u"B2"));
  EXPECT_EQ(xls.GetHyperLinkCellRange(4).CellRef(), u"A1:C3");
}

TEST(ExcelFileHyperlinks, LinksCarryTheDocumentsHyperlinkBase) {
  DAziZada xls;
  xls.NewFile(1);
  xls.AddHyperLink(R(u"A1"), Url(u"marks/class3.html", u"Marks", u"Open the marks"));
  THyperLink link = xls.GetHyperLink(1);
  EXPECT_EQ(link.FBaseUrl, u"");
  EXPECT_EQ(link.FText, u"marks/class3.html");
  EXPECT_EQ(link.FDescription, u"Marks");
  EXPECT_EQ(link.FHint, u"Open the marks");
  xls.SetStandardProperty(TPropertyId::LinksBase, u"https://school.example/");
  link = xls.GetHyperLink(1);
  EXPECT_EQ(link.FBaseUrl, u"https://school.example/");
  EXPECT_EQ(link.Get_FullUrl(), u"https://school.example/marks/class3.html");

  // A workbook read from a file answers with the base its properties hold.
  DAziZada opened;
  opened.Open(U16(Fixture("xlsx_doc_props.xlsm")));
  opened.AddHyperLink(R(u"B1"), Url(u"a.html"));
  EXPECT_EQ(opened.GetHyperLink(1).FBaseUrl, u"https://school.example/");
}

TEST(ExcelFileHyperlinks, LoopVisitsTheLinksOfARange) {
  DAziZada xls;
  xls.NewFile(1);
  xls.AddHyperLink(R(u"B2:C3"), Url(u"https://example.org/inside"));
  xls.AddHyperLink(R(u"C3:E5"), Url(u"https://example.org/sticks-out"));
  xls.AddHyperLink(R(u"H8"), Url(u"https://example.org/away"));
  xls.SetStandardProperty(TPropertyId::LinksBase, u"https://base.example/");
  for (bool fullyInside : {true, false}) {
    std::vector<std::string> seen;
    xls.LoopHyperLinks(R(u"A1:D4"), fullyInside, [&](const THyperLink& link, const TXlsCellRange& range) {
      EXPECT_EQ(link.FBaseUrl, u"https://base.example/");
      const UString text = link.FText + u" " + range.CellRef();
      seen.emplace_back(text.begin(), text.end());
    });
    std::vector<std::string> expected{"https://example.org/inside B2:C3"};
    if (!fullyInside) expected.push_back("https://example.org/sticks-out C3:E5");
    EXPECT_EQ(seen, expected) << fullyInside;
  }
  // The action may change the list: every link is visited once.
  int32_t visits = 0;
  xls.LoopHyperLinks(R(u"A1:Z99"), false, [&](const THyperLink&, const TXlsCellRange&) {
    ++visits;
    xls.DeleteHyperLink(1);
  });
  EXPECT_EQ(visits, 3);
  EXPECT_EQ(xls.Get_HyperLinkCount(), 0);
}

TEST(ExcelFileHyperlinks, BadIndexesLinksAndRangesAreRefused) {
  DAziZada closed;
  EXPECT_EQ(MessageOf([&] { closed.GetHyperLink(1); }), "There is no open file.");
  EXPECT_EQ(MessageOf([&] { closed.AddHyperLink(R(u"A1"), Url(u"x")); }), "There is no open file.");
  EXPECT_EQ(MessageOf([&] { closed.LoopHyperLinks(R(u"A1"), false, [](const THyperLink&, const TXlsCellRange&) {}); }),
            "There is no open file.");

  DAziZada xls;
  xls.NewFile(1);
  EXPECT_EQ(MessageOf([&] { xls.GetHyperLink(1); }),
            "Invalid value for parameter \"HyperLinkIndex\": 1 There are no elements in the list.");
  xls.AddHyperLink(R(u"A1"), Url(u"https://example.org/"));
  for (int32_t bad : {0, 2})
    EXPECT_EQ(MessageOf([&] { xls.DeleteHyperLink(bad); }),
              "Invalid value for parameter \"HyperLinkIndex\": " + std::to_string(bad) + " is not on the range 1 - 1");
  EXPECT_NE(MessageOf([&] { xls.SetHyperLinkCellRange(2, R(u"A1")); }), "");
  // A link that leads nowhere would make a file the readers refuse.
  EXPECT_EQ(MessageOf([&] { xls.AddHyperLink(R(u"B1"), THyperLink::Create()); }),
            "There is an invalid hyperlink in the file.");
  EXPECT_NE(MessageOf([&] { xls.SetHyperLink(1, THyperLink::Create(THyperLinkType::CurrentWorkbook, u"", u"Go", u"",
                                                                     u"")); }),
            "");
  // Outside the sheet.
  EXPECT_NE(MessageOf([&] { xls.AddHyperLink(TXlsCellRange::Create(0, 1, 1, 1), Url(u"x")); }), "");
  EXPECT_NE(MessageOf([&] { xls.AddHyperLink(TXlsCellRange::Create(1, 1, 1048577, 1), Url(u"x")); }), "");
  EXPECT_NE(MessageOf([&] { xls.AddHyperLink(TXlsCellRange::Null(), Url(u"x")); }), "");
  EXPECT_EQ(xls.Get_HyperLinkCount(), 1);
  EXPECT_EQ(xls.GetHyperLink(1).FText, u"https://example.org/");
}

TEST(ExcelFileHyperlinks, LinksAddedChangedMovedAndDeletedReadBackByOpenpyxl) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(2);
  xls.SetCellValue(1, 1, UString(u"marks"), -1);
  xls.AddHyperLink(R(u"A1"), Url(u"https://example.org/old", u"old", u"old tip"));
  xls.AddHyperLink(R(u"A2"), Url(u"https://example.org/gone"));
  xls.AddHyperLink(R(u"A3"), Url(u"https://example.org/moved", u"moved"));
  // A link into the workbook given by its text keeps the place as its
  // location.
  xls.AddHyperLink(R(u"A4"), THyperLink::Create(THyperLinkType::CurrentWorkbook, u"#'Sheet2'!B2", u"second sheet",
                                                  u"", u""));
  EXPECT_EQ(xls.GetHyperLink(4).FTextMark, u"'Sheet2'!B2");
  EXPECT_EQ(xls.GetHyperLink(4).Get_FullUrl(), u"#'Sheet2'!B2");
  xls.SetHyperLink(1, Url(u"https://example.org/new?a=1&b=2", u"new", u"new tip"));
  EXPECT_EQ(xls.GetHyperLinkCellRange(1).CellRef(), u"A1");  // the range stays
  xls.SetHyperLinkCellRange(3, R(u"C5"));
  xls.DeleteHyperLink(2);
  ASSERT_EQ(xls.Get_HyperLinkCount(), 3);
  xls.Save(folder.File("links.xlsx"));

  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_print_links", ReadBytes(folder.Path / "links.xlsx"),
                                               out));
  std::set<std::string> links;
  for (const std::string& line : SplitLines(out))
    if (line.rfind("hyperlink\t", 0) == 0) links.insert(line);
  const std::set<std::string> expected{
      "hyperlink\tA1\thttps://example.org/new?a=1&b=2\t-\tnew tip\tnew",
      "hyperlink\tC5\thttps://example.org/moved\t-\t-\tmoved",
      "hyperlink\tA4\t-\t'Sheet2'!B2\t-\tsecond sheet",
  };
  EXPECT_EQ(links, expected) << out;

  // Our own reader gives the same links back.
  DAziZada again;
  again.Open(folder.File("links.xlsx"));
  ASSERT_EQ(again.Get_HyperLinkCount(), 3);
  EXPECT_EQ(again.GetHyperLink(1).FHint, u"new tip");
  EXPECT_EQ(again.GetHyperLink(3).FLinkType, THyperLinkType::CurrentWorkbook);
}

} }  // namespace
}  // namespace dedodiv
