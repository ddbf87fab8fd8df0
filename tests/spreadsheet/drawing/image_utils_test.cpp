// Picture utilities against python3-pil's answers: the types of pictures of
// every kind (tests/fixtures/make_image_utils_pil.py), EXIF orientations 1
// to 8, and BMP files made from device-independent bitmaps, which pil must
// open with the source's size and pixels. Edge cases of the signatures, the
// OLE header scan, the core-header form and the conversion to PNG through a
// test-double back-end.

#include "spreadsheet/drawing/image_utils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/graphics_factory.h"
#include "tests/spreadsheet/drawing/null_graphics_factory.h"
#include "spreadsheet/package/zip_test_support.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

const std::string kDir = std::string(MARKVANE_FIXTURES) + "/image_utils/";

TBytes ReadFixture(const std::string& name) {
  std::ifstream in(kDir + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return TBytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::vector<std::string>> PilAnswers(const std::string& kind) {
  std::ifstream in(kDir + "image_utils_pil.txt");
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string w; words >> w;) row.push_back(w);
    if (!row.empty() && row[0] == kind) rows.push_back(row);
  }
  return rows;
}

TEST(ImageUtils, TypesAsPilTellsThem) {
  // pil names both metafile kinds "WMF"; the file names tell them apart.
  const std::map<std::string, TXlsImgType> byFormat = {
      {"PNG", TXlsImgType::Png}, {"JPEG", TXlsImgType::Jpeg}, {"GIF", TXlsImgType::Gif},
      {"TIFF", TXlsImgType::Tiff}, {"BMP", TXlsImgType::Bmp}};
  const auto rows = PilAnswers("type");
  ASSERT_EQ(rows.size(), 9u);
  for (const auto& row : rows) {
    const TBytes data = ReadFixture(row[1]);
    TXlsImgType expected = TXlsImgType::Unknown;
    if (row[2] == "WMF") expected = row[1].ends_with(".emf") ? TXlsImgType::Emf : TXlsImgType::Wmf;
    else expected = byFormat.at(row[2]);
    EXPECT_EQ(TImageUtils::GetImageType(data), expected) << row[1];
    // Behind four bytes of something else, at offset 4.
    TBytes shifted = {1, 2, 3, 4};
    shifted.insert(shifted.end(), data.begin(), data.end());
    EXPECT_EQ(TImageUtils::GetImageType(shifted, 4), expected) << row[1];
  }
}

TEST(ImageUtils, SignatureEdges) {
  const TBytes png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  EXPECT_EQ(TImageUtils::GetImageType(png), TXlsImgType::Unknown);  // the signature alone
  TBytes png9 = png;
  png9.push_back(0);
  EXPECT_EQ(TImageUtils::GetImageType(png9), TXlsImgType::Png);
  // " EMF" at byte 40 needs more than 44 bytes.
  TBytes emf(44, 0);
  emf[40] = ' ', emf[41] = 'E', emf[42] = 'M', emf[43] = 'F';
  EXPECT_EQ(TImageUtils::GetImageType(emf), TXlsImgType::Unknown);
  emf.push_back(0);
  EXPECT_EQ(TImageUtils::GetImageType(emf), TXlsImgType::Emf);
  EXPECT_EQ(TImageUtils::GetImageType(TBytes{}), TXlsImgType::Unknown);
  EXPECT_EQ(TImageUtils::GetImageType(png9, -1), TXlsImgType::Unknown);
  EXPECT_EQ(TImageUtils::GetImageType(png9, 1000), TXlsImgType::Unknown);
}

TEST(ImageUtils, OleHeaderIsCutOff) {
  const TBytes png = ReadFixture("picture.png");
  // Stored length 20: the search starts at byte 19.
  TBytes wrapped = {0x15, 0x1C, 20, 0};
  wrapped.resize(19, 0xAA);
  wrapped.insert(wrapped.end(), png.begin(), png.end());
  EXPECT_EQ(TImageUtils::StripOLEHeader(wrapped), png);
  // Some bytes later still found.
  TBytes later = {0x15, 0x1C, 10, 0};
  later.resize(30, 0xAA);
  later.insert(later.end(), png.begin(), png.end());
  EXPECT_EQ(TImageUtils::StripOLEHeader(later), png);
  // A stored length of 0 is no header; nothing found leaves the data; short data too.
  TBytes zero = {0x15, 0x1C, 0, 0};
  zero.insert(zero.end(), png.begin(), png.end());
  EXPECT_EQ(TImageUtils::StripOLEHeader(zero), zero);
  const TBytes nothing = {0x15, 0x1C, 2, 0, 9, 9, 9};
  EXPECT_EQ(TImageUtils::StripOLEHeader(nothing), nothing);
  const TBytes huge = {0x15, 0x1C, 0xFF, 0xFF, 1};
  EXPECT_EQ(TImageUtils::StripOLEHeader(huge), huge);
  EXPECT_EQ(TImageUtils::StripOLEHeader(TBytes{0x15, 0x1C}), (TBytes{0x15, 0x1C}));
}

TEST(ImageUtils, ExifOrientationsAsPilReadsThem) {
  const auto rows = PilAnswers("exif");
  ASSERT_EQ(rows.size(), 8u);
  for (const auto& row : rows) {
    const int32_t exif = std::stoi(row[2]);
    EXPECT_EQ(TImageUtils::GetJPEGOrientation(ReadFixture(row[1])), TImageUtils::JpegOrientationFromInt(exif))
        << row[1];
  }
  EXPECT_EQ(TImageUtils::JpegOrientationFromInt(6), TJpegOrientation::Rotate90CW);
  for (int32_t v : {0, 1, 9, -1}) EXPECT_EQ(TImageUtils::JpegOrientationFromInt(v), TJpegOrientation::Normal);
}

// FF D8, then an APP1 segment holding an EXIF header with one IFD entry.
TBytes ExifJpeg(uint16_t type, uint32_t count, uint16_t value, bool bigEndian) {
  auto u16 = [&](TBytes& b, uint16_t v) {
    if (bigEndian) b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
    else b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
  };
  auto u32 = [&](TBytes& b, uint32_t v) {
    if (bigEndian) b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    else b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  };
  TBytes tiff = bigEndian ? TBytes{'M', 'M'} : TBytes{'I', 'I'};
  u16(tiff, 42);
  u32(tiff, 8);
  u16(tiff, 1);
  u16(tiff, 274);
  u16(tiff, type);
  u32(tiff, count);
  u16(tiff, value);
  u16(tiff, 0);
  u32(tiff, 0);
  TBytes jpeg = {0xFF, 0xD8, 0xFF, 0xE1};
  const uint16_t length = uint16_t(2 + 6 + tiff.size());
  jpeg.insert(jpeg.end(), {uint8_t(length >> 8), uint8_t(length), 'E', 'x', 'i', 'f', 0, 0});
  jpeg.insert(jpeg.end(), tiff.begin(), tiff.end());
  jpeg.insert(jpeg.end(), {0xFF, 0xD9});
  return jpeg;
}

TEST(ImageUtils, ExifEdges) {
  EXPECT_EQ(TImageUtils::GetJPEGOrientation(ExifJpeg(3, 1, 6, true)), TJpegOrientation::Rotate90CW);
  EXPECT_EQ(TImageUtils::GetJPEGOrientation(ExifJpeg(3, 1, 8, false)), TJpegOrientation::Rotate270CW);
  EXPECT_EQ(TImageUtils::GetJPEGOrientation(ExifJpeg(4, 1, 6, false)), TJpegOrientation::Normal);  // LONG
  EXPECT_EQ(TImageUtils::GetJPEGOrientation(ExifJpeg(3, 2, 6, false)), TJpegOrientation::Normal);
  // Cut anywhere, the walk stays inside the data.
  const TBytes full = ExifJpeg(3, 1, 6, false);
  for (size_t n = 0; n < full.size(); ++n)
    (void)TImageUtils::GetJPEGOrientation(std::span<const uint8_t>(full.data(), n));
  // A segment before APPn: image data has begun.
  EXPECT_EQ(TImageUtils::GetJPEGOrientation(TBytes{0xFF, 0xD8, 0xFF, 0xDB, 0, 4, 0, 0, 0, 0, 0}),
            TJpegOrientation::Normal);
  // A zero segment length does not hold the walk.
  EXPECT_EQ(TImageUtils::GetJPEGOrientation(TBytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0xFF, 0xE0, 0, 0, 0, 0, 0}),
            TJpegOrientation::Normal);
  EXPECT_EQ(TImageUtils::GetJPEGOrientation(ReadFixture("picture.png")), TJpegOrientation::Normal);
}

TEST(ImageUtils, DibToBmpOpensInPilWithTheSourcePixels) {
  const std::string python = ziptest::Python();
  if (!::testing_support::PythonHasModule(python, "PIL")) GTEST_SKIP() << "python3-pil missing";
  const auto rows = PilAnswers("dib");
  ASSERT_EQ(rows.size(), 4u);
  for (const auto& row : rows) {
    const TBytes dib = ReadFixture(row[1]);
    const TBytes bmp = TImageUtils::DibToBmp(dib, 0);
    ASSERT_EQ(bmp.size(), dib.size() + 14);
    std::string out;
    ASSERT_TRUE(::testing_support::RunPeerScript(python, "pil_image", bmp, out));
    EXPECT_EQ(out, "BMP " + row[2] + " " + row[3] + " " + row[4] + "\n") << row[1];
    // Behind the 8-byte picture header of a sheet background.
    TBytes record = {1, 2, 3, 4, 5, 6, 7, 8};
    record.insert(record.end(), dib.begin(), dib.end());
    EXPECT_EQ(TImageUtils::DibToBmp(record, 8), bmp) << row[1];
  }
  // The pixel offsets: 8-bit with a full table 14 + 40 + 1024, 24-bit 54.
  const TBytes eight = TImageUtils::DibToBmp(ReadFixture("dib8_zero.dib"), 0);
  EXPECT_EQ(eight[10] | eight[11] << 8, 1078);
  const TBytes twentyFour = TImageUtils::DibToBmp(ReadFixture("dib24.dib"), 0);
  EXPECT_EQ(twentyFour[10] | twentyFour[11] << 8, 54);
  // A header cut short is refused.
  EXPECT_THROW(TImageUtils::DibToBmp(TBytes{40, 0, 0, 0, 1}, 0), EDedoDivException);
  EXPECT_THROW(TImageUtils::DibToBmp(TBytes(20, 0), 0), EDedoDivException);
}

TEST(ImageUtils, CoreHeaderFormAndBitDepth) {
  const TBytes bmp = ReadFixture("picture.bmp");
  EXPECT_EQ(TImageUtils::CalcBitsPerPixel(bmp, 14), 24);
  EXPECT_FALSE(TImageUtils::Is32BitBitmap(bmp, 0));
  TMemoryStream out;
  ASSERT_TRUE(TImageUtils::BmpToDibCoreHeader(bmp, out));
  const TBytes dib = out.Data();
  ASSERT_EQ(dib.size(), bmp.size() - 14 - 40 + 12);
  EXPECT_EQ(dib[0], 12);
  EXPECT_EQ(dib[4] | dib[5] << 8, 5);  // width
  EXPECT_EQ(dib[6] | dib[7] << 8, 3);  // height
  EXPECT_EQ(TImageUtils::CalcBitsPerPixel(dib, 0), 24);
  // The core form made into a BMP again opens with the same pixels.
  const std::string python = ziptest::Python();
  if (::testing_support::PythonHasModule(python, "PIL")) {
    std::string original, again;
    ASSERT_TRUE(::testing_support::RunPeerScript(python, "pil_image", bmp, original));
    ASSERT_TRUE(::testing_support::RunPeerScript(python, "pil_image", TImageUtils::DibToBmp(dib, 0), again));
    EXPECT_EQ(again, original);
  }
  // Too wide for a core header: false and nothing written.
  TBytes wide = bmp;
  wide[18] = 0xFF, wide[19] = 0x7F;
  TMemoryStream none;
  EXPECT_FALSE(TImageUtils::BmpToDibCoreHeader(wide, none));
  EXPECT_EQ(none.Size(), 0);
  TBytes shortHeader = bmp;
  shortHeader[14] = 11;
  EXPECT_FALSE(TImageUtils::BmpToDibCoreHeader(shortHeader, none));
  EXPECT_FALSE(TImageUtils::BmpToDibCoreHeader(TBytes{'B', 'M'}, none));
  EXPECT_EQ(none.Size(), 0);
}

// A back-end whose images save as a fixed "PNG".
class PngBackEnd : public TNullGraphicsFactory {
 public:
  class Image : public TUIImage {
   public:
    double Get_Width() const override { return 1; }
    double Get_Height() const override { return 1; }
    double Get_WidthInPoints() const override { return 1; }
    double Get_HeightInPoints() const override { return 1; }
    TXlsImgType Get_RawFormat() const override { return TXlsImgType::Bmp; }
    bool Get_IsMetafile() const override { return false; }
    bool Get_Is8bitGrayscale() const override { return false; }
    TXlsImgType Save(TStream& stream, TXlsImgType) override {
      StreamWriteAll(stream, "PNG!", 4);
      return TXlsImgType::Png;
    }
    TXlsImgType Save(const UString&, TXlsImgType) override { return TXlsImgType::Png; }
    std::unique_ptr<TUIImage> GetImageWithAtts(const TUIRectangle&, int64_t, int32_t, int32_t, int32_t, TUIColor,
                                               bool) override {
      return nullptr;
    }
    std::unique_ptr<TUIImage> GetTextureBitmap(TUIImageAttributes*) override { return nullptr; }
    std::unique_ptr<TUIImage> ConvertToBWDither() override { return nullptr; }
    std::unique_ptr<TUIImage> ConvertToBiLevel() override { return nullptr; }
    std::unique_ptr<TUIImage> ConvertToGrayscale() override { return nullptr; }
    std::unique_ptr<TUIImage> ConvertTo256Colors() override { return nullptr; }
    void ToNativeImage(double, double, intptr_t, double) override {}
    std::unique_ptr<TUIImage> RasterMetafile(const TUIRectangle&) override { return nullptr; }
    std::unique_ptr<TUIMultiPageSaver> SaveStart(TStream&, TImageExportType, int32_t) override { return nullptr; }
  };
  // Anything that starts with "BM" decodes; the rest does not.
  std::unique_ptr<TUIImage> CreateImage(TStream& stream) override {
    uint8_t head[2] = {};
    if (stream.Read(head, 2) != 2 || head[0] != 'B' || head[1] != 'M') return nullptr;
    return std::make_unique<Image>();
  }
};

TEST(ImageUtils, CheckImgValidConvertsThroughTheBackEnd) {
  struct Installed {
    Installed() { TGraphicsFactory::AssignFactory(std::make_unique<PngBackEnd>()); }
    ~Installed() { TGraphicsFactory::ReleaseFactory(); }
  } installed;
  const TBytes png = ReadFixture("picture.png");
  TBytes data = png;
  TXlsImgType type = TXlsImgType::Png;
  TImageUtils::CheckImgValid(data, type, false);
  EXPECT_EQ(data, png);  // left as it is

  const TBytes bmp = ReadFixture("picture.bmp");
  data = bmp;
  type = TXlsImgType::Bmp;
  TImageUtils::CheckImgValid(data, type, true);  // 24 bits: kept with the 32-bit-only flag
  EXPECT_EQ(type, TXlsImgType::Bmp);
  TImageUtils::CheckImgValid(data, type, false);
  EXPECT_EQ(type, TXlsImgType::Png);
  EXPECT_EQ(data, (TBytes{'P', 'N', 'G', '!'}));

  data = {1, 2, 3};
  type = TXlsImgType::Unknown;
  EXPECT_THROW(TImageUtils::CheckImgValid(data, type, false), EDedoDivException);

  // The format of a file name's extension.
  const std::pair<const char16_t*, TXlsImgType> extensions[] = {
      {u"a.jpg", TXlsImgType::Jpeg}, {u"a.JPEG", TXlsImgType::Jpeg}, {u"b.tif", TXlsImgType::Tiff},
      {u"b.tiff", TXlsImgType::Tiff}, {u"c.emf", TXlsImgType::Emf}, {u"noext", TXlsImgType::Png},
      {u"d.svg", TXlsImgType::Png},  {u"e.gif", TXlsImgType::Gif}};
  for (const auto& [name, expected] : extensions) EXPECT_EQ(TUIImage::ImageTypeFromExtension(name), expected);
}

} }  // namespace
}  // namespace dedodiv
