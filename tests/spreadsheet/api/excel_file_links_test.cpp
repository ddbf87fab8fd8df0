// The links of a workbook through the workbook object: the other workbooks
// its formulas read, numbered past the workbook's own entry wherever that
// stands in the reference table; a link pointed at another file is what the
// saved package and openpyxl show, and what reading the copy gives back.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/excel_chart_interface.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/workbook.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

// Two sheets; A1 reads another book, A2 the second sheet (which brings the
// workbook's own entry in after the first book), A3 a third book.
void NewLinkedBook(DAziZada& xls) {
  xls.NewFile(2);
  xls.SetCellValue(1, 1, Formula(u"=[rates.xlsx]Sheet1!A1"), -1);
  xls.SetCellValue(2, 1, Formula(u"=Sheet2!A1"), -1);
  xls.SetCellValue(3, 1, Formula(u"='C:\\data\\[prices.xlsx]Q1'!B2"), -1);
}

TEST(ExcelFileLinks, LinksSkipTheWorkbooksOwnEntryWhereverItStands) {
  DAziZada xls;
  NewLinkedBook(xls);
  const TReferences& refs = *xls.Workbook().Globals().References;
  ASSERT_EQ(refs.Supbooks().Count(), 3);
  // The own entry lies between the two books: link 2 is the entry after it.
  ASSERT_EQ(refs.LocalSupBook(), 1);
  EXPECT_EQ(xls.LinkCount(), 2);
  EXPECT_EQ(xls.GetLink(1), u"rates.xlsx");
  EXPECT_EQ(xls.GetLink(2), u"C:\\data\\prices.xlsx");

  // Without an entry of its own the table holds the two books only.
  DAziZada other;
  other.NewFile(1);
  other.SetCellValue(1, 1, Formula(u"=[rates.xlsx]Sheet1!A1+[b.xlsx]S!A1"), -1);
  ASSERT_LT(other.Workbook().Globals().References->LocalSupBook(), 0);
  EXPECT_EQ(other.LinkCount(), 2);
  EXPECT_EQ(other.GetLink(2), u"b.xlsx");
}

TEST(ExcelFileLinks, BadIndexesAndNamesChangeNothing) {
  DAziZada fresh;
  EXPECT_EQ(MessageOf([&] { fresh.GetLink(1); }), "There is no open file.");
  DAziZada none;
  none.NewFile(1);
  EXPECT_EQ(MessageOf([&] { none.SetLink(1, u"a.xlsx"); }),
            "Invalid value for parameter \"Index\": 1 There are no elements in the list.");

  DAziZada xls;
  NewLinkedBook(xls);
  const struct {
    int32_t Index;
    const char16_t* Value;
    const char* Message;
  } cases[] = {
      {0, u"a.xlsx", "Invalid value for parameter \"Index\": 0 is not on the range 1 - 2"},
      {3, u"a.xlsx", "Invalid value for parameter \"Index\": 3 is not on the range 1 - 2"},
      {1, u"", "The string in method \"SetLink\" can't be null or empty\" "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MessageOf([&] { xls.SetLink(c.Index, c.Value); }), c.Message) << c.Index;
    EXPECT_EQ(MessageOf([&] { if (c.Index != 1) xls.GetLink(c.Index); }), c.Index == 1 ? "" : c.Message);
  }
  // The add-in functions' entry counts as a link without a file.
  DAziZada addin;
  NewLinkedBook(addin);
  addin.Workbook().Globals().References->EnsureAddinSupBook();
  ASSERT_EQ(addin.LinkCount(), 3);
  EXPECT_EQ(addin.GetLink(3), u"");
  EXPECT_EQ(MessageOf([&] { addin.SetLink(3, u"a.xlsx"); }),
            "Invalid value for parameter \"Index\": 3 is not a valid value.");

  const UString tooLong = u"C:\\" + UString(300, u'x') + u".xlsx";
  EXPECT_NE(MessageOf([&] { xls.SetLink(1, tooLong); }), "");
  EXPECT_EQ(xls.GetLink(1), u"rates.xlsx");
  EXPECT_EQ(xls.GetLink(2), u"C:\\data\\prices.xlsx");
}

// The formulas keep reading the entry, now of the other file; the package
// written names that file, and so do openpyxl and our reader.
TEST(ExcelFileLinks, ALinkSetIsWhatTheSavedCopyNames) {
  TTempFolder folder;
  DAziZada xls;
  NewLinkedBook(xls);
  xls.SetLink(2, u"D:\\archive\\prices 2023.xlsx");
  xls.SetLink(1, u"rates-old.xlsx");
  EXPECT_EQ(xls.GetLink(2), u"D:\\archive\\prices 2023.xlsx");
  EXPECT_EQ(FormulaText(xls, 1, 3, 1), u"='D:\\archive\\[prices 2023.xlsx]Q1'!B2");
  EXPECT_EQ(FormulaText(xls, 1, 1, 1), u"='[rates-old.xlsx]Sheet1'!A1");

  const std::u16string file = folder.File("linked.xlsx");
  xls.Save(file);
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_external_links",
                                               ReadBytes(folder.Path / "linked.xlsx"), out));
  EXPECT_EQ(out, "link|rates-old.xlsx|Sheet1\nlink|file:///D:\\archive\\prices%202023.xlsx|Q1\n");

  DAziZada again;
  again.Open(file);
  EXPECT_EQ(again.LinkCount(), 2);
  EXPECT_EQ(again.GetLink(1), u"rates-old.xlsx");
  EXPECT_EQ(again.GetLink(2), u"D:\\archive\\prices 2023.xlsx");
  EXPECT_EQ(FormulaText(again, 1, 3, 1), u"='D:\\archive\\[prices 2023.xlsx]Q1'!B2");
}

// LibreOffice's package names the other book in formulas by its link
// number, "[1]Data!A1": the formulas read the linked book, no book named "1"
// appears, and a link pointed elsewhere is what openpyxl reads in the copy.
TEST(ExcelFileLinks, APeersLinksAreReadAsLinksAndWrittenBack) {
  std::ifstream recorded(Fixture("xlsx_links_libreoffice.txt"));
  ASSERT_TRUE(recorded);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(recorded, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "link|rates.xlsx|Data");
  EXPECT_EQ(lines[1], "cell|A1|=[1]Data!A1");

  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(Fixture("xlsx_links_libreoffice.xlsx")));
  ASSERT_EQ(xls.LinkCount(), 1);
  EXPECT_EQ(xls.GetLink(1), u"rates.xlsx");
  EXPECT_EQ(FormulaText(xls, 1, 1, 1), u"=[rates.xlsx]Data!A1");
  EXPECT_EQ(FormulaText(xls, 1, 2, 1), u"=[rates.xlsx]Data!B2*2");

  xls.SetLink(1, u"rates 2024.xlsx");
  xls.Save(folder.File("relinked.xlsx"));
  const std::vector<uint8_t> bytes = ReadBytes(folder.Path / "relinked.xlsx");
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_external_links", bytes, out));
  EXPECT_EQ(out, "link|rates%202024.xlsx|Data\n");
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_sheet_cells", bytes, out));
  for (const char* cell : {"A1|f|=[1]Data!A1", "A2|f|=[1]Data!B2*2", "A3|f|=A1+1"})
    EXPECT_NE(out.find(cell), std::string::npos) << cell << "\n" << out;
}

// A chart of a package names workbook names through the book's own number,
// "[0]!graph_names": the copy names them the same way, gains no link and keeps
// the cached points the series were read with; an .xls copy saves and gains
// no link either.
TEST(ExcelFileLinks, TheBooksOwnNumberIsNoLink) {
  if (!::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl")) GTEST_SKIP() << "no python3-openpyxl";
  const std::vector<uint8_t> original = ReadBytes(Fixture("../corpus/poi/dataValidationTableRange.xlsx"));
  std::string asRead;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_chart_refs", original, asRead));
  ASSERT_EQ(asRead.rfind("links 0\n", 0), 0u) << asRead;
  ASSERT_NE(asRead.find("\tval\t[0]!graph_values\t38\t70.5234\n"), std::string::npos) << asRead;

  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(Fixture("../corpus/poi/dataValidationTableRange.xlsx")));
  EXPECT_EQ(xls.LinkCount(), 0);
  xls.Save(folder.File("copy.xlsx"));
  std::string copy;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_chart_refs",
                                               ReadBytes(folder.Path / "copy.xlsx"), copy));
  EXPECT_EQ(copy, asRead);
  xls.Save(folder.File("copy.xls"));

  DAziZada again;
  again.Open(folder.File("copy.xlsx"));
  EXPECT_EQ(again.LinkCount(), 0);

  DAziZada binary;
  binary.Open(folder.File("copy.xls"));
  EXPECT_EQ(binary.LinkCount(), 0);
  binary.Save(folder.File("from_xls.xlsx"));
  std::string fromXls;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_chart_refs",
                                               ReadBytes(folder.Path / "from_xls.xlsx"), fromXls));
  EXPECT_EQ(fromXls.rfind("links 0\n", 0), 0u) << fromXls;
}

// The points of a chart's first series: its categories, then its values, as
// texts.
std::vector<std::string> SeriesPoints(DAziZada& book) {
  book.Set_ActiveSheet(1);
  const std::shared_ptr<IExcelChart> chart = book.GetChart(1, UString());
  if (!chart || chart->Get_SeriesCount() < 1) return {};
  const auto series = chart->GetSeries(1, true, true, false);
  std::vector<std::string> points;
  for (const auto* values : {&series->Get_CategoriesValues(), &series->Get_DataValues()})
    for (const TCellValue& v : *values) points.push_back(platform::Utf16ToUtf8(v.ToString().ToString()));
  return points;
}

// A chart of a package whose series take their points through workbook
// names reached by the book's own number ("[0]!amounts"): an .xls copy's
// series reach the same names (extern names through the workbook's own
// entry, as chart formulas have no plain name), so the library reads the
// same points from both, and LibreOffice finds the names behind the copy's
// series (it found no reference there before).
TEST(ExcelFileLinks, AnXlsCopysSeriesReachTheNamesThroughTheBooksOwnEntry) {
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("xlsx_chart_book_names_openpyxl.xlsx")));
  const std::vector<std::string> points = SeriesPoints(xlsx);
  EXPECT_EQ(points, (std::vector<std::string>{"north", "south", "east", "west", "12.5", "7", "3.25", "20"}));
  TMemoryStream copy;
  xlsx.Save(copy, TFileFormats::Xls);
  DAziZada xls;
  auto reread = TMemoryStream_Create(copy.Data());
  xls.Open(*reread, TFileFormats::Xls);
  EXPECT_EQ(SeriesPoints(xls), points);
  const auto series = xls.GetChart(1, UString())->GetSeries(1, true, false, false);
  EXPECT_EQ(series->Get_DataDefinition(), u"=amounts");
  EXPECT_EQ(series->Get_CategoriesDefinition(), u"=regions");
  EXPECT_EQ(xls.LinkCount(), 0);

  if (!::testing_support::PythonHasModule("/usr/bin/python3", "xlrd")) GTEST_SKIP() << "no python3-xlrd";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "libreoffice_xls_charts", copy.Data(), out));
  EXPECT_NE(out.find("\tser\t0\t\"Amounts\"\t[0]!regions\t[0]!amounts\t"), std::string::npos) << out;
}

} }  // namespace
}  // namespace dedodiv
