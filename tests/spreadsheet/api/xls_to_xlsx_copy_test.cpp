// What an .xls file holds reaches its xlsx copy in a form readers take:
// values the package's types spell their own way, link items that formulas
// must quote, colours the palette does not change, charts drawn in three
// dimensions, embedded objects whatever their DDE flag says, Mac pictures
// with their own bytes and type (fixtures made
// by tests/fixtures/make_xls_to_xlsx_oddities.py, and a corpus file of
// embedded documents). Each copy is read back by the library itself,
// without a trace entry about a part it could not read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/crypto.h"
#include "platform/utf.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/excel_chart_interface.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/values/excel_color.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

std::string OddFixture(const std::string& name) { return Fixture("xls_to_xlsx_oddities/" + name); }

// The trace entries of saving the workbook to the stream in the format and
// of opening that copy again (into reread).
std::vector<std::string> CopyAndReread(DAziZada& xls, TFileFormats format, DAziZada& reread) {
  std::vector<std::string> traced;
  ::testing_support::TTraceCapture capture(
      [&](TDedoDivErrorInfo& info) { traced.push_back(platform::Utf16ToUtf8(info.Get_Message())); });
  TMemoryStream copy;
  xls.Save(copy, format);
  copy.Seek(0, TSeekOrigin::soBeginning);
  reread.Open(copy, format);
  return traced;
}

// Error bars of a fixed value that is no number keep it: the copy spells it
// as the package's number type does, and the chart part reads back.
TEST(XlsToXlsxCopy, ErrorBarsOfAFixedValueThatIsNoNumberReadBack) {
  DAziZada xls, reread;
  xls.Open(U16(OddFixture("error_bar_nan.xls")));
  for (const std::string& message : CopyAndReread(xls, TFileFormats::Xlsx, reread))
    EXPECT_EQ(message.find("could not be read"), std::string::npos) << message;
  reread.Set_ActiveSheet(1);
  ASSERT_EQ(reread.Get_ObjectCount(), 1);
  const std::shared_ptr<IExcelChart> chart = reread.GetChart(1, UString());
  ASSERT_TRUE(chart);
  const IChartSeries series = chart->GetSeries(1, false, false, true);
  ASSERT_TRUE(series);
  const TChartErrorBars* bars = series->Get_VerticalErrorBars();
  ASSERT_TRUE(bars);
  EXPECT_EQ(bars->FErrorType, TChartErrorBarErrorType::FixedValue);
  EXPECT_TRUE(std::isnan(bars->FNumValue));
}

// A DDE item whose name holds commas is quoted in the formulas of the copy,
// which then read back to the same items; a plain item stays bare.
TEST(XlsToXlsxCopy, DdeItemsWithCommasAreQuotedInFormulas) {
  DAziZada xls, reread;
  xls.Open(U16(OddFixture("dde_items.xls")));
  for (const std::string& message : CopyAndReread(xls, TFileFormats::Xlsx, reread))
    ADD_FAILURE() << message;
  const auto endsWith = [](const std::u16string& text, const std::u16string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  for (DAziZada* book : {&xls, &reread}) {
    EXPECT_TRUE(endsWith(FormulaText(*book, 1, 1, 1), u"!'R1C1,R2C2'")) << platform::Utf16ToUtf8(FormulaText(*book, 1, 1, 1));
    EXPECT_TRUE(endsWith(FormulaText(*book, 1, 1, 2), u"!R3C3")) << platform::Utf16ToUtf8(FormulaText(*book, 1, 1, 2));
  }
}

// Font colours 0 to 7 of an .xls are fixed colours: the palette entries 8 to
// 15, which the file made light grey, change neither the workbook's colour
// of the text nor that of its xlsx copy.
TEST(XlsToXlsxCopy, FixedFontColoursStayFixedWhateverThePalette) {
  DAziZada xls, reread;
  xls.Open(U16(OddFixture("font_fixed_colors.xls")));
  CopyAndReread(xls, TFileFormats::Xlsx, reread);
  const uint32_t expected[] = {0xFF000000, 0xFFFF0000, 0xFF0000FF};
  for (int32_t row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    for (DAziZada* book : {&xls, &reread}) {
      const TZozFont font = book->GetFormat(book->GetCellFormat(1, row, 1)).Font;
      EXPECT_EQ(uint32_t(font.FColor.ToColor(book).ToArgb()), expected[row - 1]);
    }
  }
  // The palette's own entries are kept as they are.
  EXPECT_EQ(uint32_t(reread.GetColorPalette(1).ToArgb()), 0xFFC0C0C0u);
}

// The names of the members of a zip package, as Python's zipfile lists
// them, one a line (empty when Python is missing).
std::string ZipNames(const std::filesystem::path& file) {
  std::string out;
  const std::string cmd = "/usr/bin/python3 -c 'import sys, zipfile; "
                          "print(\"\\n\".join(zipfile.ZipFile(sys.argv[1]).namelist()))' '" +
                          file.string() + "'";
  if (FILE* pipe = popen(cmd.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// A pie and a clustered column chart the records draw in three dimensions
// keep their kinds in the copy, viewed as the records view them; nothing
// of the charts is traced.
TEST(XlsToXlsxCopy, ThreeDimensionalPiesAndBarsStaySo) {
  DAziZada xls;
  xls.Open(U16(OddFixture("solid_charts.xls")));
  TTempFolder folder;
  std::vector<std::string> traced;
  {
    ::testing_support::TTraceCapture capture(
        [&](TDedoDivErrorInfo& info) { traced.push_back(platform::Utf16ToUtf8(info.Get_Message())); });
    xls.Save(folder.File("copy.xlsx"), TFileFormats::Xlsx);
  }
  for (const std::string& message : traced) ADD_FAILURE() << message;
  const std::filesystem::path copy = folder.Path / "copy.xlsx";
  std::string parts;
  for (const char* name : {"xl/charts/chart1.xml", "xl/charts/chart2.xml"}) parts += ZipMember(copy, name);
  if (parts.empty()) GTEST_SKIP() << "python3 not available";
  EXPECT_NE(parts.find("<c:pie3DChart>"), std::string::npos);
  EXPECT_NE(parts.find("<c:bar3DChart>"), std::string::npos);
  EXPECT_EQ(parts.find("<c:pieChart>"), std::string::npos);
  EXPECT_EQ(parts.find("<c:barChart>"), std::string::npos);
  EXPECT_NE(parts.find("<c:rotY val=\"20\" />"), std::string::npos) << "the columns' rotation";
  EXPECT_NE(parts.find("<c:rotX val=\"15\" />"), std::string::npos);

  DAziZada reread;
  std::vector<std::string> again;
  {
    ::testing_support::TTraceCapture capture(
        [&](TDedoDivErrorInfo& info) { again.push_back(platform::Utf16ToUtf8(info.Get_Message())); });
    reread.Open(folder.File("copy.xlsx"));
  }
  for (const std::string& message : again) ADD_FAILURE() << message;
}

// An embedded document whose object carries the DDE flag (set here on the
// first of the two Word documents of an Excel file) is embedded in the copy
// with its data, as the other one is.
TEST(XlsToXlsxCopy, EmbeddedObjectsWithTheDdeFlagKeepTheirData) {
  std::vector<uint8_t> bytes = ReadBytes(Fixture("../corpus/poi/WithEmbeddedObjects.xls"));
  // The picture options of the object's OBJ record: fAutoPict and fIcon.
  const uint8_t options[] = {0x08, 0x00, 0x02, 0x00, 0x09, 0x00};
  const auto at = std::search(bytes.begin(), bytes.end(), std::begin(options), std::end(options));
  ASSERT_NE(at, bytes.end());
  ASSERT_EQ(std::search(at + 1, bytes.end(), std::begin(options), std::end(options)), bytes.end());
  at[4] |= 0x02;
  TTempFolder folder;
  {
    std::ofstream out(folder.Path / "dde.xls", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  DAziZada xls;
  xls.Open(folder.File("dde.xls"));
  xls.Save(folder.File("copy.xlsx"), TFileFormats::Xlsx);
  const std::string names = ZipNames(folder.Path / "copy.xlsx");
  if (names.empty()) GTEST_SKIP() << "python3 not available";
  EXPECT_NE(names.find("xl/embeddings/oleObject1.bin"), std::string::npos) << names;
  EXPECT_NE(names.find("xl/embeddings/oleObject2.bin"), std::string::npos) << names;

  DAziZada reread;
  reread.Open(folder.File("copy.xlsx"));
  TMemoryStream back;
  reread.Save(back, TFileFormats::Xls);
  DAziZada again;
  back.Seek(0, TSeekOrigin::soBeginning);
  again.Open(back, TFileFormats::Xls);
  again.Set_ActiveSheet(1);
  EXPECT_EQ(again.Get_ObjectCount(), xls.Get_ObjectCount());
}

// A Mac PICT picture of the store goes to the copy as a PICT part of its
// own bytes (inflated from the record, as python3's zlib read them for the
// fixture script), not as a metafile of other bytes.
TEST(XlsToXlsxCopy, PictPicturesKeepTheirBytesAndType) {
  DAziZada xls;
  xls.Open(U16(OddFixture("pict_picture.xls")));
  TTempFolder folder;
  xls.Save(folder.File("copy.xlsx"), TFileFormats::Xlsx);
  const std::filesystem::path copy = folder.Path / "copy.xlsx";
  const std::string names = ZipNames(copy);
  if (names.empty()) GTEST_SKIP() << "python3 not available";
  EXPECT_EQ(names.find(".wmf"), std::string::npos) << names;
  ASSERT_NE(names.find("xl/media/image1.pic"), std::string::npos) << names;
  EXPECT_NE(ZipMember(copy, "[Content_Types].xml").find("image/pict"), std::string::npos);

  const std::filesystem::path picture = folder.Path / "image1.pic";
  const std::string cmd = "/usr/bin/python3 -c 'import sys, zipfile; open(sys.argv[3], \"wb\").write("
                          "zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))' '" +
                          copy.string() + "' xl/media/image1.pic '" + picture.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::vector<uint8_t> bytes = ReadBytes(picture);
  platform::ShaHasher sha(256);
  sha.Update(bytes);
  std::string digest;
  for (const uint8_t b : sha.Final()) {
    static const char hex[] = "0123456789abcdef";
    digest += hex[b >> 4];
    digest += hex[b & 15];
  }
  std::ifstream answers(OddFixture("pict_picture.txt"));
  size_t length = 0;
  std::string expected;
  answers >> length >> expected;
  EXPECT_EQ(bytes.size(), length);
  EXPECT_EQ(digest, expected);
}

}  // namespace MARKVANE_UNITY_ID
}  // namespace
}  // namespace dedodiv
