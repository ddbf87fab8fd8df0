// Workbooks opened with the Qt back-end installed: default column widths from
// the measured default font, as LibreOffice sizes them, and pictures that
// become PNG on load with the pixels PIL reads from the originals.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/excel_metrics.h"
#include "spreadsheet/render/child_process.h"
#include "tests/spreadsheet/render/render_test_support.h"

namespace dedodiv {
namespace {

using namespace render_test;

// The pixels a column of `width` (1/256 of a digit) takes, the digit being
// `digit` pixels wide, as the file format counts them.
int32_t ColumnPixels(int32_t width, int32_t digit) {
  return int32_t(std::trunc((width + std::trunc(128.0 / digit)) / 256.0 * digit));
}

// The content type [Content_Types].xml gives a part: its Override, else the
// Default of its extension.
std::string ContentTypeOf(const std::string& types, const std::string& part) {
  auto attribute = [&](size_t element, const std::string& name) {
    const size_t at = types.find(name + "=\"", element);
    const size_t end = types.find('>', element);
    if (at == std::string::npos || at > end) return std::string();
    const size_t start = at + name.size() + 2;
    return types.substr(start, types.find('"', start) - start);
  };
  for (size_t at = types.find("<Override"); at != std::string::npos; at = types.find("<Override", at + 1))
    if (attribute(at, "PartName") == "/" + part) return attribute(at, "ContentType");
  const std::string extension = part.substr(part.rfind('.') + 1);
  for (size_t at = types.find("<Default"); at != std::string::npos; at = types.find("<Default", at + 1))
    if (attribute(at, "Extension") == extension) return attribute(at, "ContentType");
  return std::string();
}

// tests/fixtures/render/col_widths_libreoffice.txt: only the default columns
// (A, F to H) are sized the same way by both programs.
TEST(RenderWorkbooks, DefaultColumnsAsLibreOfficeSizesThem) {
  std::ifstream in(Fixture("render/col_widths_libreoffice.txt"));
  ASSERT_TRUE(in);
  std::map<std::string, std::map<int, int>> expected;
  std::string file;
  int col = 0, pixels = 0;
  while (in >> file >> col >> pixels) expected[file][col] = pixels;
  ASSERT_EQ(expected.size(), 3u);
  const std::map<std::string, int> digits{
      {"col_widths_calibri.xlsx", 7}, {"col_widths_carlito.xlsx", 7}, {"col_widths_dejavu.xlsx", 9}};
  for (const auto& [name, columns] : expected) {
    DAziZada xls;
    xls.Open(platform::Utf8ToUtf16(Fixture("render/" + name)));
    const int32_t digit = int32_t(TExcelMetrics::Font0WidthOf(xls.GetDefaultFont(), 100));
    EXPECT_EQ(digit, digits.at(name)) << name;
    for (int c : {1, 6, 7, 8})
      EXPECT_NEAR(ColumnPixels(xls.GetColWidth(c), digit), columns.at(c), 1) << name << " column " << c;
    // The given widths are the file's, whatever the font: 20 digits and padding.
    EXPECT_EQ(xls.GetColWidth(2), 20 * 256) << name;
  }
}

TEST(RenderWorkbooks, PicturesBecomePngOnLoad) {
  std::ifstream in(Fixture("render/pictures_pil.txt"));
  ASSERT_TRUE(in);
  struct TExpected {
    std::string Format;
    int Width, Height;
    std::string Rgba;
  };
  std::map<std::string, TExpected> pil;
  std::string line;
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string part, format, width, height, rgba;
    std::getline(fields, part, '\t');
    std::getline(fields, format, '\t');
    std::getline(fields, width, '\t');
    std::getline(fields, height, '\t');
    std::getline(fields, rgba);
    pil[part] = TExpected{format, std::stoi(width), std::stoi(height), rgba};
  }
  ASSERT_EQ(pil.size(), 4u);

  DAziZada xls;
  xls.Open(platform::Utf8ToUtf16(Fixture("render/pictures.xlsx")));
  TMemoryStream saved;
  xls.Save(saved, TFileFormats::Xlsx);
  const auto members = Members(saved.Data());
  const std::string types(members.at("[Content_Types].xml").begin(), members.at("[Content_Types].xml").end());
  const auto original = Members(ReadBytes(Fixture("render/pictures.xlsx")));
  // The copy names and numbers its pictures itself: each is known by what
  // it shows.
  std::set<std::string> found;
  for (const auto& [name, data] : members) {
    if (name.rfind("xl/media/", 0) != 0) continue;
    const QImage image = Decode(data);
    ASSERT_FALSE(image.isNull()) << name;
    std::string read;
    for (const auto& [part, want] : pil)
      if (image.width() == want.Width && image.height() == want.Height && RgbaHex(image) == want.Rgba) read = part;
    ASSERT_FALSE(read.empty()) << name << " shows none of the pictures read";
    EXPECT_TRUE(found.insert(read).second) << read << " twice";
    const TExpected& want = pil.at(read);
    const bool converted = read == "xl/media/image1.bmp" || read == "xl/media/image4.bmp";  // 32 bits, PPM
    const bool png = data.size() > 4 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
    EXPECT_EQ(png, converted || want.Format == "PNG") << name;
    EXPECT_EQ(ContentTypeOf(types, name), converted ? "image/png" : want.Format == "PNG" ? "image/png" : "image/bmp")
        << name;
    // What was not converted is written back byte for byte.
    if (!converted) EXPECT_EQ(data, original.at(read)) << name;
  }
  EXPECT_EQ(found.size(), 4u);
}

// A picture the back-end cannot decode is no reason to refuse the workbook:
// it is kept as read and the trace says so.
TEST(RenderWorkbooks, UndecodablePicturesAreKept) {
  std::vector<UString> traced;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& info) {
    if (info.Get_Error() == TDedoDivError::RenderCorruptImage) traced.push_back(info.Get_Message());
  });
  DAziZada xls;
  xls.Open(platform::Utf8ToUtf16(Fixture("render/pictures_undecodable.xlsx")));
  TDedoDivTrace::Set_OnError({});
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find(u"image4.bmp"), UString::npos);
  TMemoryStream saved;
  xls.Save(saved, TFileFormats::Xlsx);
  const auto members = Members(saved.Data());
  const std::string junk = "not a picture at all";
  EXPECT_EQ(members.at("xl/media/image4.bmp"), std::vector<uint8_t>(junk.begin(), junk.end()));
  EXPECT_EQ(Decode(members.at("xl/media/image1.bmp")).format() != QImage::Format_Invalid, true);
}

// A picture whose metafile runs out of time costs its workbook's load one
// child, once: it is kept as read with the reason traced, saves back byte for
// byte, and a second workbook holding it starts no child for it.
TEST(RenderWorkbooks, APictureOutOfTimeIsKeptAndReachesAChildOnce) {
  using namespace std::chrono_literals;
  const TPictureWorkTime time(250ms);
  std::vector<UString> traced;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& info) {
    if (info.Get_Error() == TDedoDivError::RenderCorruptImage) traced.push_back(info.Get_Message());
  });
  const std::string path = Fixture("render/pictures_slow_metafile.xlsx");
  const int64_t before = ChildProcessesStarted();
  DAziZada xls;
  xls.Open(platform::Utf8ToUtf16(path));
  EXPECT_EQ(ChildProcessesStarted(), before + 1);
  DAziZada again;
  again.Open(platform::Utf8ToUtf16(path));
  TDedoDivTrace::Set_OnError({});
  EXPECT_EQ(ChildProcessesStarted(), before + 1);
  ASSERT_EQ(traced.size(), 2u);
  for (const UString& message : traced)
    EXPECT_EQ(message, u"The picture \"../media/image4.bmp\" is kept as read: The metafile took too long to draw.");
  const std::vector<uint8_t> original = Members(ReadBytes(path)).at("xl/media/image4.bmp");
  // The copy names its pictures itself.
  for (DAziZada* workbook : {&xls, &again}) {
    TMemoryStream saved;
    workbook->Save(saved, TFileFormats::Xlsx);
    int kept = 0;
    for (const auto& [name, data] : Members(saved.Data()))
      if (name.rfind("xl/media/", 0) == 0 && data == original) ++kept;
    EXPECT_EQ(kept, 1);
  }
}

}  // namespace
}  // namespace dedodiv
