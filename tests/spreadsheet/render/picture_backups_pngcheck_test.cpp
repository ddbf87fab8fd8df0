// The PNG entries the picture store writes for GIF and TIFF pictures, checked
// by an independent PNG checker (pngcheck): each backup written to a file
// must pass it, and a copy with one byte of its pixel data changed must not.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_path.h"
#include "tests/spreadsheet/render/render_test_support.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/picture_store.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {
namespace {

using render_test::Decode;
using render_test::RgbaHex;

bool PngcheckInstalled() { return std::system("command -v pngcheck >/dev/null 2>&1") == 0; }

// Whether pngcheck accepts the bytes as a PNG file.
bool PngcheckAccepts(const TBytes& png) {
  const std::filesystem::path path = ::testing_support::UniqueTempPath("store_backup", ".png");
  {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }
  const std::string cmd = "pngcheck -q '" + path.string() + "' >/dev/null 2>&1";
  const bool ok = std::system(cmd.c_str()) == 0;
  std::filesystem::remove(path);
  return ok;
}

// A 1x1 GIF of one white pixel.
const TBytes OneWhiteGif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x2C, 0,
                         0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};

// A baseline TIFF: little-endian, one uncompressed strip of 8-bit RGB, 3x2
// pixels: red, green, blue / dark grey-blue, white, black.
const uint8_t TiffPixels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 255, 255, 255, 0, 0, 0};

// What the TIFF shows, made here: Qt may have no TIFF decoder of its own.
QImage TiffPicture() {
  QImage image(3, 2, QImage::Format_RGB32);
  for (int i = 0; i < 6; ++i)
    image.setPixel(i % 3, i / 3, qRgb(TiffPixels[3 * i], TiffPixels[3 * i + 1], TiffPixels[3 * i + 2]));
  return image;
}

TBytes SmallRgbTiff() {
  const auto& pixels = TiffPixels;
  constexpr int entries = 9;
  constexpr uint32_t ifd = 8, bits = ifd + 2 + entries * 12 + 4, data = bits + 6;
  TBytes t{'I', 'I', 42, 0};
  auto u16 = [&](uint32_t v) {
    t.push_back(uint8_t(v));
    t.push_back(uint8_t(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  auto entry = [&](uint32_t tag, uint32_t type, uint32_t count, uint32_t value) {
    u16(tag);
    u16(type);
    u32(count);
    if (type == 3 && count == 1) {
      u16(value);
      u16(0);
    } else {
      u32(value);
    }
  };
  u32(ifd);
  u16(entries);
  entry(256, 3, 1, 3);                   // width
  entry(257, 3, 1, 2);                   // height
  entry(258, 3, 3, bits);                // bits per sample, at `bits`
  entry(259, 3, 1, 1);                   // no compression
  entry(262, 3, 1, 2);                   // RGB
  entry(273, 4, 1, data);                // strip offset
  entry(277, 3, 1, 3);                   // samples per pixel
  entry(278, 3, 1, 2);                   // rows per strip
  entry(279, 4, 1, sizeof pixels);       // strip bytes
  u32(0);
  u16(8);
  u16(8);
  u16(8);
  t.insert(t.end(), std::begin(pixels), std::end(pixels));
  return t;
}

// The body of the entry as the store writes it to a file.
TBytes WrittenBody(TEscherBSERecord& entry) {
  TBreakList breaks(0, {});
  testing_support::TMemoryDataStream out;
  TSaveData saveData;
  entry.SaveToStream(out, saveData, breaks);
  if (int64_t(out.Bytes.size()) != entry.TotalSizeNoSplit() || out.Bytes.size() < 8) return {};
  return TBytes(out.Bytes.begin() + 8, out.Bytes.end());
}

TEST(PictureBackupsPngcheck, GifAndTiffBackupsPassPngcheck) {
  if (!PngcheckInstalled())
    GTEST_SKIP() << "pngcheck is not installed (scripts/install-deps.sh installs it); the PNG backups are not checked";
  struct Case {
    const char* Name;
    TBytes Source;
    TXlsImgType Type;
    QImage Shows;
  };
  const Case cases[] = {{"gif", OneWhiteGif, TXlsImgType::Gif, Decode(OneWhiteGif)},
                        {"tiff", SmallRgbTiff(), TXlsImgType::Tiff, TiffPicture()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const QImage& source = c.Shows;
    ASSERT_FALSE(source.isNull());

    TEscherDwgGroupCache group;
    TEscherDwgCache cache;
    TEscherBStoreRecord store(TEscherRecordHeader(0x2F, Msofbt::BstoreContainer, 0), &group, &cache, nullptr);
    TEscherBSERecord* entry = store.Entry(store.AddEntry(EscherGraphToBSE::Convert(c.Source, c.Type, &group, &cache)));
    entry->AddRef();
    const TBytes body = WrittenBody(*entry);
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(body[0], 6);  // written as a PNG entry

    TMemoryStream stream;
    TXlsImgType type = TXlsImgType::Unknown;
    TEscherBSERecord::SaveGraphicToStream(body, &stream, type);
    ASSERT_EQ(type, TXlsImgType::Png);
    const TBytes png = stream.Data();
    EXPECT_TRUE(PngcheckAccepts(png));
    EXPECT_EQ(RgbaHex(Decode(png)), RgbaHex(source));

    // The checker does look at the data: a changed byte inside the first
    // chunk after the header breaks its checksum.
    TBytes damaged = png;
    ASSERT_GT(damaged.size(), 20u);
    damaged[17] ^= 0x01;
    EXPECT_FALSE(PngcheckAccepts(damaged));

    // In memory the entry keeps the picture as given.
    EXPECT_EQ(entry->GraphicBytes(type), c.Source);
    EXPECT_EQ(type, c.Type);
  }
}

}  // namespace
}  // namespace dedodiv
