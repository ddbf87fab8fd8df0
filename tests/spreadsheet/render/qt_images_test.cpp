#include "spreadsheet/render/qt_images.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/drawing/graphics_factory.h"
#include "tests/spreadsheet/render/render_test_support.h"

namespace dedodiv {
namespace {

using namespace render_test;

UString MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"(nothing raised)";
}

std::map<std::string, std::vector<uint8_t>> FixturePictures() {
  std::map<std::string, std::vector<uint8_t>> media;
  for (auto& [name, data] : Members(ReadBytes(Fixture("render/pictures.xlsx"))))
    if (name.rfind("xl/media/", 0) == 0) media[name] = data;
  return media;
}

TEST(QtImages, DecodedFormatsAndPixelFormats) {
  auto media = FixturePictures();
  ASSERT_EQ(media.size(), 4u);
  struct {
    const char* Part;
    TXlsImgType Raw;
    int32_t PixelFormat;
    int Width, Height;
  } cases[] = {
      {"xl/media/image1.bmp", TXlsImgType::Bmp, PixelFormat::RGB32, 6, 5},
      {"xl/media/image2.bmp", TXlsImgType::Bmp, PixelFormat::RGB24, 5, 4},
      {"xl/media/image3.png", TXlsImgType::Png, PixelFormat::RGB24, 4, 3},
      {"xl/media/image4.bmp", TXlsImgType::Unknown, PixelFormat::RGB24, 7, 2},  // a PPM
  };
  for (const auto& c : cases) {
    auto image = Load(media.at(c.Part));
    EXPECT_EQ(image->Get_RawFormat(), c.Raw) << c.Part;
    EXPECT_EQ(image->Get_PixelFormat(), c.PixelFormat) << c.Part;
    EXPECT_EQ(image->Get_Width(), c.Width) << c.Part;
    EXPECT_EQ(image->Get_Height(), c.Height) << c.Part;
    EXPECT_FALSE(image->Get_IsMetafile());
  }
}

// A PNG of 8-bit RGBA pixels with the given header size and compressed data.
std::vector<uint8_t> Png(uint32_t width, uint32_t height, const std::vector<uint8_t>& idat) {
  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&](const char* type, std::vector<uint8_t> data) {
    const uint32_t n = uint32_t(data.size());
    for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(n >> s));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    const uint32_t crc = uint32_t(crc32(0, typed.data(), uInt(typed.size())));
    for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(crc >> s));
  };
  std::vector<uint8_t> header;
  for (uint32_t v : {width, height})
    for (int s = 24; s >= 0; s -= 8) header.push_back(uint8_t(v >> s));
  header.insert(header.end(), {8, 6, 0, 0, 0});
  chunk("IHDR", header);
  chunk("IDAT", idat);
  chunk("IEND", {});
  return png;
}

TEST(QtImages, RefusedPictures) {
  EXPECT_EQ(MessageOf([&] { Load({1, 2, 3, 4, 5, 6, 7, 8}); }), u"Error in GDI+: 13 (Unknown Image Format)");
  EXPECT_EQ(MessageOf([&] { Load({}); }), u"Error in GDI+: 13 (Unknown Image Format)");
  // Headers that promise more pixels than the cap, or than their few bytes
  // can stand for, are refused before any pixel memory is taken.
  EXPECT_EQ(MessageOf([&] { Load(Png(100000, 100000, {0x78, 0x9C, 0x03, 0, 0, 0, 0, 1})); }),
            u"Error trying to create an empty image of dimensions 100000 x 100000 and PixelFormat \"2498570\". "
            u"Probably out of memory.");
  // 32 bytes of bitmap header: 1535 x 32257 pixels at 32 bits.
  const std::vector<uint8_t> bmp{0x42, 0x4d, 0xae, 0x00, 0x00, 0x00, 0x00, 0x49, 0x46, 0x7a, 0x36,
                                 0x00, 0x00, 0x00, 0xd3, 0xfa, 0xff, 0x00, 0xff, 0x05, 0x01, 0x7e,
                                 0x01, 0x00, 0x20, 0x00, 0x00, 0x00, 0xb7, 0x01, 0x3f, 0x01};
  EXPECT_EQ(MessageOf([&] { Load(bmp); }),
            u"Error trying to create an empty image of dimensions 32257 x 1535 and PixelFormat \"2498570\". "
            u"Probably out of memory.");
  // A blank 2400 x 2400 picture (22 MB decoded) squeezed into a few
  // kilobytes is within the bound its size gives.
  std::vector<uint8_t> raw(size_t(2400) * (1 + 2400 * 4), 0);
  uLongf packed = compressBound(uLong(raw.size()));
  std::vector<uint8_t> idat(packed);
  ASSERT_EQ(compress2(idat.data(), &packed, raw.data(), uLong(raw.size()), 9), Z_OK);
  idat.resize(packed);
  const std::vector<uint8_t> blank = Png(2400, 2400, idat);
  ASSERT_GT(int64_t(2400) * 2400 * 4, kMinDecodedBytesLimit);
  ASSERT_LT(int64_t(2400) * 2400 * 4, MaxDecodedBytes(int64_t(blank.size())));
  EXPECT_EQ(Load(blank)->Get_Width(), 2400);
}

TEST(QtImages, BitmapsSavedWithFewerThan32Bits) {
  // A 32-bit picture becomes a 24-bit BMP blended on white.
  QImage argb(3, 1, QImage::Format_ARGB32);
  argb.setPixel(0, 0, qRgba(255, 0, 0, 255));
  argb.setPixel(1, 0, qRgba(0, 0, 255, 0));
  argb.setPixel(2, 0, qRgba(0, 0, 0, 128));
  TGdipUIImage image(argb, PixelFormat::ARGB32);
  const std::vector<uint8_t> bmp = Saved(image, TXlsImgType::Bmp);
  ASSERT_GT(bmp.size(), 30u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[28], 24);
  const QImage back = Decode(bmp);
  EXPECT_EQ(back.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(back.pixel(1, 0), qRgb(255, 255, 255));
  EXPECT_NEAR(qRed(back.pixel(2, 0)), 127, 1);
  // An 8-bit picture is written as it is.
  auto media = FixturePictures();
  QImage indexed = Decode(media.at("xl/media/image2.bmp")).convertToFormat(QImage::Format_Indexed8);
  TGdipUIImage eight(indexed, PixelFormat::Indexed8);
  EXPECT_TRUE(eight.Get_Is8bitGrayscale());
  EXPECT_EQ(Saved(eight, TXlsImgType::Bmp)[28], 8);
  // So is a 24-bit bitmap read from a file.
  auto b24 = Load(media.at("xl/media/image2.bmp"));
  EXPECT_EQ(RgbaHex(Decode(Saved(*b24, TXlsImgType::Bmp))), RgbaHex(Decode(media.at("xl/media/image2.bmp"))));
}

TEST(QtImages, SaveTypes) {
  TGdipUIImage image(QImage(4, 4, QImage::Format_RGB32), PixelFormat::RGB24);
  for (TXlsImgType refused : {TXlsImgType::Pict, TXlsImgType::Svg, TXlsImgType::Unknown, TXlsImgType::Emf,
                              TXlsImgType::Wmf})
    EXPECT_EQ(MessageOf([&] { Saved(image, refused); }), u"Invalid image format.") << int(refused);
  const std::vector<uint8_t> png = Saved(image, TXlsImgType::Png);
  EXPECT_EQ(png[1], 'P');
  const std::vector<uint8_t> jpeg = Saved(image, TXlsImgType::Jpeg);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  // To a file, an unknown type is taken from the extension, in any case.
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "dedodiv_render_save.JPEG";
  EXPECT_EQ(image.Save(path.u16string(), TXlsImgType::Unknown), TXlsImgType::Jpeg);
  const std::vector<uint8_t> written = ReadBytes(path.string());
  std::filesystem::remove(path);
  ASSERT_GT(written.size(), 2u);
  EXPECT_EQ(written[0], 0xFF);
}

TEST(QtImages, SizesInPoints) {
  QImage square(96, 48, QImage::Format_RGB32);
  square.setDotsPerMeterX(3780);  // 96 dpi
  square.setDotsPerMeterY(7559);  // 192 dpi
  TGdipUIImage image(square, PixelFormat::RGB24);
  EXPECT_EQ(image.HorizontalResolution(), 96);
  EXPECT_EQ(image.Get_WidthInPoints(), 72);
  EXPECT_EQ(image.Get_HeightInPoints(), 18);
  auto unknownDpi = TGdipBitmapConstructor::CreateBitmap(96, 10, PixelFormat::ARGB32, 0, 0);
  EXPECT_EQ(unknownDpi->Get_WidthInPoints(), 72);
  TZozConsts::Set_DpiForReadingImages(192);
  EXPECT_EQ(image.Get_WidthInPoints(), 36);
  TZozConsts::Set_DpiForReadingImages(0);
}

TEST(QtImages, NewPicturesFromAPicture) {
  QImage source(20, 10, QImage::Format_ARGB32);
  source.fill(qRgba(10, 20, 30, 255));
  source.setPixel(0, 0, qRgba(200, 100, 50, 255));
  TGdipUIImage image(source, PixelFormat::ARGB32);
  // A crop that starts left of the picture.
  auto cropped = image.GetImageWithAtts(TUIRectangle::Create(-10, 0, 100, 50), -1, 0, 65536, 0, TUIColor::Empty(),
                                        false);
  const QImage& crop = static_cast<TGdipUIImage&>(*cropped).Handle();
  EXPECT_EQ(crop.width(), 100);
  EXPECT_EQ(crop.height(), 50);
  EXPECT_EQ(crop.pixel(10, 0), qRgba(200, 100, 50, 255));
  EXPECT_EQ(qAlpha(crop.pixel(9, 0)), 0);
  EXPECT_EQ(qAlpha(crop.pixel(40, 0)), 0);  // beyond the picture
  // The transparent colour (red in the low byte) and a grey shadow.
  auto keyed = image.GetImageWithAtts(TUIRectangle::Create(0, 0, 20, 10), 0x1E140A, 0, 65536, 0, TUIColor::Empty(),
                                      false);
  EXPECT_EQ(qAlpha(static_cast<TGdipUIImage&>(*keyed).Handle().pixel(5, 5)), 0);
  auto shadow = image.GetImageWithAtts(TUIRectangle::Create(0, 0, 20, 10), -1, 0, 65536, 0,
                                       TUIColor::FromArgb(128, 0, 0, 255), true);
  EXPECT_EQ(static_cast<TGdipUIImage&>(*shadow).Handle().pixel(0, 0), qRgba(0, 0, 255, 128));
  // Metafile-style rasters: doubled below 2000, at least 1 x 1.
  struct {
    double W, H;
    int Width, Height;
  } rasters[] = {{300, 150, 600, 300}, {2000, 100, 2000, 100}, {0, 0, 1, 1}};
  for (const auto& r : rasters) {
    auto raster = image.RasterMetafile(TUIRectangle::Create(0, 0, r.W, r.H));
    EXPECT_EQ(raster->Get_Width(), r.Width);
    EXPECT_EQ(raster->Get_Height(), r.Height);
  }
}

TEST(QtImages, ColorMatrices) {
  QImage pixel(1, 1, QImage::Format_ARGB32);
  pixel.setPixel(0, 0, qRgba(127, 128, 200, 255));
  TGdipUIImage image(pixel, PixelFormat::ARGB32);
  auto bilevel = image.ConvertToBiLevel();
  EXPECT_EQ(static_cast<TGdipUIImage&>(*bilevel).Handle().pixel(0, 0), qRgba(0, 255, 255, 255));
  EXPECT_EQ(static_cast<TGdipUIImage&>(*bilevel).Get_PixelFormat(), PixelFormat::PARGB32);
  auto grey = image.ConvertToGrayscale();
  const QRgb g = static_cast<TGdipUIImage&>(*grey).Handle().pixel(0, 0);
  EXPECT_NEAR(qRed(g), 0.3 * 127 + 0.59 * 128 + 0.11 * 200, 1);
  EXPECT_EQ(qRed(g), qBlue(g));
  // Brightness 0 and contrast 1 leave the colours; brightness 16384 adds a half.
  TColorMatrix identity = TGdipUIImage::AdjustMatrix(0, 65536);
  EXPECT_EQ(identity[0], 1);
  EXPECT_EQ(identity[20], 0);
  TImageAdjustments brighter;
  brighter.Matrix = TGdipUIImage::AdjustMatrix(16384, 65536);
  EXPECT_EQ((*brighter.Matrix)[20], 0.5f);
  const QRgb bright = TGdipUIImage::Apply(brighter, qRgba(0, 64, 255, 255));
  EXPECT_EQ(qRed(bright), 128);
  EXPECT_NEAR(qGreen(bright), 192, 1);
  EXPECT_EQ(qBlue(bright), 255);
  // Recolouring maps black to the first colour and white to the second.
  TGdipUIImageAttributes attributes;
  attributes.DoColorImage(TUIColor::FromArgb(255, 10, 20, 30), TUIColor::FromArgb(255, 200, 100, 50));
  QImage pattern(2, 1, QImage::Format_ARGB32);
  pattern.setPixel(0, 0, qRgb(0, 0, 0));
  pattern.setPixel(1, 0, qRgb(255, 255, 255));
  TGdipUIImage patternImage(pattern, PixelFormat::ARGB32);
  auto recoloured = patternImage.GetTextureBitmap(&attributes);
  EXPECT_EQ(static_cast<TGdipUIImage&>(*recoloured).Handle().pixel(0, 0), qRgba(10, 20, 30, 255));
  EXPECT_EQ(static_cast<TGdipUIImage&>(*recoloured).Handle().pixel(1, 0), qRgba(200, 100, 50, 255));
  attributes.DoMakeTransparent(0.5);
  EXPECT_EQ(qAlpha(TGdipUIImage::Apply(attributes.Handle(), qRgba(1, 2, 3, 200))), 100);
  class TOtherAttributes : public TUIImageAttributes {
   public:
    void DoMakeTransparent(double) override {}
    void DoColorImage(TUIColor, TUIColor) override {}
  } other;
  EXPECT_EQ(MessageOf([&] { patternImage.GetTextureBitmap(&other); }), u"Invalid class typecast");
  EXPECT_EQ(static_cast<TGdipUIImage&>(*patternImage.GetTextureBitmap(nullptr)).Handle().pixel(1, 0),
            qRgb(255, 255, 255));
}

TEST(QtImages, CloneReloadsThePictureBytes) {
  auto media = FixturePictures();
  auto stream = TMemoryStream_Create(media.at("xl/media/image3.png"));
  TGdipUIImage image(*stream);
  EXPECT_EQ(stream->Position(), stream->Size());  // the caller's stream is read to its end
  stream->SetPosition(3);
  std::unique_ptr<TGdipUIImage> clone = image.Clone();
  EXPECT_EQ(clone->Get_RawFormat(), TXlsImgType::Png);
  EXPECT_EQ(RgbaHex(clone->Handle()), RgbaHex(image.Handle()));
  TGdipUIImage made(QImage(2, 2, QImage::Format_ARGB32), PixelFormat::ARGB32);
  EXPECT_EQ(made.Clone()->Get_RawFormat(), TXlsImgType::Unknown);
}

TEST(QtImages, EmptyBitmaps) {
  auto tiny = TGdipBitmapConstructor::CreateBitmap(0, -3, PixelFormat::ARGB32, 96, 96);
  EXPECT_EQ(tiny->Get_Width(), 1);
  EXPECT_EQ(tiny->Get_Height(), 1);
  EXPECT_EQ(MessageOf([] { TGdipBitmapConstructor::CreateBitmap(200000, 100000, PixelFormat::ARGB32, 96, 96); }),
            u"Error trying to create an empty image of dimensions 100000 x 200000 and PixelFormat \"2498570\". "
            u"Probably out of memory.");
  EXPECT_EQ(TGdipUIImage::ConvertImageDepth(TImageColorDepth::TrueColor), PixelFormat::RGB24);
  EXPECT_EQ(TGdipUIImage::ConvertImageDepth(TImageColorDepth::Color256), PixelFormat::Indexed8);
  EXPECT_EQ(TGdipUIImage::ConvertImageDepth(TImageColorDepth::BlackAndWhite), PixelFormat::Indexed1);
  EXPECT_EQ(TGdipUIImage::ConvertImageDepth(TImageColorDepth::TrueColorAlpha), PixelFormat::ARGB32);
  auto bitmap = GraphicsFactory().CreateBitmap(10, 20, TImageColorDepth::BlackAndWhite, 300, 300);
  EXPECT_EQ(static_cast<TGdipUIImage&>(*bitmap).Get_PixelFormat(), PixelFormat::Indexed1);
  EXPECT_EQ(static_cast<TGdipUIImage&>(*bitmap).HorizontalResolution(), 300);
  EXPECT_TRUE(TGdipUIImage::IsLessThan32(PixelFormat::RGB24));
  EXPECT_FALSE(TGdipUIImage::IsLessThan32(PixelFormat::ARGB1555));
  EXPECT_FALSE(TGdipUIImage::IsLessThan32(PixelFormat::RGB32));
}

}  // namespace
}  // namespace dedodiv
