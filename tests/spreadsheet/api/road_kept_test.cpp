// What a copy in the other format keeps that it once lost without a word
// (tests/fixtures/make_road_kept.py): the automatic title of an .xlsx chart
// of one series, the system background of a fill and a near-black font in
// an .xls copy as readers of the palette alone see them, the header picture
// of a chart sheet, and numbers an .xlsx cannot hold named in the trace.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/chart/chart_text_options.h"
#include "spreadsheet/chart/excel_chart_interface.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/drawing_text_value.h"
#include "spreadsheet/values/xls_img_type.h"
#include "support/peer_script.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

std::string Peers() {
  std::ifstream in(Fixture("road_kept/peers.txt"));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The messages traced while the workbook is saved into copy.
std::vector<std::string> SaveTraced(DAziZada& xls, TMemoryStream& copy, TFileFormats format) {
  std::vector<std::string> traced;
  ::testing_support::TTraceCapture capture(
      [&](TDedoDivErrorInfo& info) { traced.push_back(platform::Utf16ToUtf8(info.Get_Message())); });
  xls.Save(copy, format);
  capture.Stop();
  return traced;
}


// A title as its definition (a reference), a bar and the text it shows;
// "|" for none.
std::string TitleOf(IExcelChart& chart) {
  const IDataLabel label = chart.GetTitle();
  if (!label) return "|";
  std::string text;
  for (const TDrawingValue& value : label->Get_LabelValues())
    text += platform::Utf16ToUtf8(value.GetIsDrawingRichString() ? value.GetDrawingRichString().ToString()
                                                                 : value.GetCellValue().ToSimpleString());
  return platform::Utf16ToUtf8(label->Get_LabelDefinition()) + "|" + text;
}

// A chart of one series with no title shows the series' name; LibreOffice
// shows it from the .xlsx, and the .xls copy holds it as a title linked to
// the name's cell with the name's text beside the link (LibreOffice shows
// "Points" from the copy too). A deleted title, and a chart of two series,
// stay without one.
TEST(RoadKept, TheAutomaticTitleOfAChartOfOneSeriesReachesTheXlsCopy) {
  const std::string peers = Peers();
  ASSERT_NE(peers.find("auto_title.xlsx\tlibreoffice title\tPoints\n"
                       "auto_title.xlsx\tlibreoffice title\t-\n"
                       "auto_title.xlsx\tlibreoffice title\t-\n"),
            std::string::npos);
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("road_kept/auto_title.xlsx")));
  TMemoryStream copy;
  const std::vector<std::string> traced = SaveTraced(xlsx, copy, TFileFormats::Xls);
  EXPECT_TRUE(traced.empty()) << ::testing::PrintToString(traced);
  DAziZada xls;
  copy.Seek(0, TSeekOrigin::soBeginning);
  xls.Open(copy, TFileFormats::Xls);
  xls.Set_ActiveSheetByName(u"Data");
  ASSERT_EQ(xls.Get_ObjectCount(), 3);
  std::vector<std::string> titles;
  for (int32_t object = 1; object <= 3; ++object) {
    const std::shared_ptr<IExcelChart> chart = xls.GetChart(object, UString());
    ASSERT_TRUE(chart);
    titles.push_back(TitleOf(*chart));
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"=Data!$B$1|Points", "|", "|"}));
}

// Readers that know no extended format (xlrd, older programs) draw a cell
// from the palette alone: the system background stays the system
// background, and a near-black font and a dark blue one get palette entries
// of their own, as LibreOffice's .xls gives them.
TEST(RoadKept, FillBackgroundAndFontColoursReachTheXlsCopyThroughThePalette) {
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  const std::string peers = Peers();
  ASSERT_NE(peers.find("A2\t64\t65\t63\t1F1F1F"), std::string::npos);
  ASSERT_NE(peers.find("A3\t64\t65\t56\t1F3864"), std::string::npos);
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("road_kept/colors.xlsx")));
  TMemoryStream copy;
  xlsx.Save(copy, TFileFormats::Xls);
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "xlrd_cell_colours", copy.Data(), out));
  const std::vector<std::string> lines = SplitLines(out);
  ASSERT_EQ(lines.size(), 3u) << out;
  // sheet row column pattern pattern-colour background-colour font-colour rgb
  EXPECT_EQ(lines[0], "0 0 0 1 13 65 8 000000");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 6), "1f1f1f") << lines[1];
  EXPECT_EQ(lines[2].substr(lines[2].size() - 6), "1f3864") << lines[2];
  // The workbook's own palette is as it was.
  EXPECT_EQ(xlsx.GetColorPalette(1).ToArgb(), TUIColor::FromArgb(0, 0, 0).ToArgb());
}

// A chart sheet's header picture goes into the copy as the HFPicture
// drawing of the chart's substream, where the worksheets' go into theirs.
TEST(RoadKept, TheHeaderPictureOfAChartSheetReachesTheXlsCopy) {
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("road_kept/chart_sheet_header.xlsx")));
  xlsx.Set_ActiveSheetByName(u"Chart");
  TXlsImgType type = TXlsImgType::Unknown;
  std::vector<uint8_t> red;
  {
    TMemoryStream out;
    xlsx.GetHeaderOrFooterImage(THeaderAndFooterKind::Default, THeaderAndFooterPos::HeaderCenter, type, out);
    red = out.Data();
  }
  ASSERT_FALSE(red.empty());
  TMemoryStream copy;
  const std::vector<std::string> traced = SaveTraced(xlsx, copy, TFileFormats::Xls);
  EXPECT_TRUE(traced.empty()) << ::testing::PrintToString(traced);
  DAziZada back;
  copy.Seek(0, TSeekOrigin::soBeginning);
  back.Open(copy, TFileFormats::Xls);
  back.Set_ActiveSheetByName(u"Chart");
  EXPECT_EQ(back.GetPageHeaderAndFooter().Get_DefaultHeader(), u"&CTitle &G");
  TMemoryStream again;
  back.GetHeaderOrFooterImage(THeaderAndFooterKind::Default, THeaderAndFooterPos::HeaderCenter, type, again);
  EXPECT_EQ(again.Data(), red);
  EXPECT_EQ(type, TXlsImgType::Png);

  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "olefile")) GTEST_SKIP() << "python3-olefile not available";
  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "olefile_header_pictures", copy.Data(), text));
  // The chart sheet's substream is the third (after the globals and Data).
  EXPECT_EQ(text.rfind("picture 2 CH png ", 0), 0u) << text;
}

// An .xls number record may hold NaN or infinity, which no .xlsx can: the
// copy holds #NUM! there (as LibreOffice shows both), and the trace names
// each cell.
TEST(RoadKept, NumbersAnXlsxCannotHoldAreNamedInTheTrace) {
  ASSERT_NE(Peers().find("not_finite.xls\txlrd\tA2\tnan\nnot_finite.xls\txlrd\tA3\tinf"), std::string::npos);
  DAziZada xls;
  xls.Open(U16(Fixture("road_kept/not_finite.xls")));
  TMemoryStream copy;
  const std::vector<std::string> traced = SaveTraced(xls, copy, TFileFormats::Xlsx);
  ASSERT_EQ(traced.size(), 2u) << ::testing::PrintToString(traced);
  EXPECT_NE(traced[0].find("cell A2 is not finite"), std::string::npos) << traced[0];
  EXPECT_NE(traced[1].find("cell A3 is not finite"), std::string::npos) << traced[1];
  DAziZada back;
  copy.Seek(0, TSeekOrigin::soBeginning);
  back.Open(copy, TFileFormats::Xlsx);
  int32_t xf = -1;
  EXPECT_DOUBLE_EQ(back.GetCellValue(1, 1, xf).AsNumber(), 1.23456789);
  for (int32_t row : {2, 3}) {
    const TCellValue v = back.GetCellValue(row, 1, xf);
    ASSERT_TRUE(v.IsError()) << row;
    EXPECT_EQ(v.AsError(), TZozFormulaErrorValue::ErrNum);
  }
}

} }  // namespace
}  // namespace dedodiv
