// Picture conversions that need the graphics back-end: GIF pictures of the
// picture store written as PNG entries, and sheet backgrounds converted
// between picture files and the bitmap form of xls files.

#include <gtest/gtest.h>

#include "tests/spreadsheet/render/render_test_support.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/picture_store.h"
#include "spreadsheet/records/bg_pic_record.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {
namespace {

using render_test::Decode;
using render_test::Encode;
using render_test::RgbaHex;

QImage Sample() {
  QImage image(3, 2, QImage::Format_RGB32);
  const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(10, 20, 30), qRgb(255, 255, 255),
                          qRgb(0, 0, 0)};
  for (int i = 0; i < 6; ++i) image.setPixel(i % 3, i / 3, colours[i]);
  return image;
}

// A 1x1 GIF of one white pixel.
const TBytes Gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x2C, 0, 0, 0, 0,
                 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};

TEST(PictureConversions, GifEntriesAreWrittenAsPng) {
  ASSERT_FALSE(Decode(Gif).isNull());
  TEscherDwgGroupCache group;
  TEscherDwgCache cache;
  TEscherBStoreRecord store(TEscherRecordHeader(0x2F, Msofbt::BstoreContainer, 0), &group, &cache, nullptr);
  const int32_t index = store.AddEntry(EscherGraphToBSE::Convert(Gif, TXlsImgType::Gif, &group, &cache));
  TEscherBSERecord* entry = store.Entry(index);
  entry->AddRef();
  TBreakList breaks(0, {});
  testing_support::TMemoryDataStream out;
  TSaveData saveData;
  entry->SaveToStream(out, saveData, breaks);
  const TBytes& written = out.Bytes;
  ASSERT_EQ(int64_t(written.size()), entry->TotalSizeNoSplit());
  const TBytes body(written.begin() + 8, written.end());
  EXPECT_EQ(body[0], 6);  // a PNG entry
  EXPECT_EQ(byte_fields::GetCardinal(body, 24), 1u);
  TMemoryStream png;
  TXlsImgType type = TXlsImgType::Unknown;
  TEscherBSERecord::SaveGraphicToStream(body, &png, type);
  EXPECT_EQ(type, TXlsImgType::Png);
  EXPECT_EQ(RgbaHex(Decode(png.Data())), RgbaHex(Decode(Gif)));
  // In memory the entry still holds the GIF.
  EXPECT_EQ(entry->GraphicBytes(type), Gif);
  EXPECT_EQ(type, TXlsImgType::Gif);
}

TEST(PictureConversions, BackgroundsBetweenPicturesAndBitmaps) {
  const QImage sample = Sample();
  const TBytes png = Encode(sample, "PNG");
  TBgPicRecord fromPng(TXlsImgType::Png, png);
  const TBytes bitmap = fromPng.ToBitmap();
  ASSERT_GT(bitmap.size(), 20u);
  EXPECT_EQ(byte_fields::GetCardinal(bitmap, 8), 12u);  // a core header
  EXPECT_EQ(RgbaHex(Decode(TImageUtils::DibToBmp(bitmap, 8))), RgbaHex(sample));
  // The package gets the PNG as given.
  TXlsImgType type = TXlsImgType::Unknown;
  EXPECT_EQ(fromPng.GetXlsxData(type), png);

  // A bitmap read from an xls file goes to a package as PNG.
  std::unique_ptr<TContinueRecord> none;
  TBgPicRecord loaded(TBgPicRecord::RecordId, bitmap, none.get());
  const TBytes forPackage = loaded.GetXlsxData(type);
  EXPECT_EQ(type, TXlsImgType::Png);
  EXPECT_EQ(RgbaHex(Decode(forPackage)), RgbaHex(sample));
  EXPECT_EQ(loaded.ToBitmap(), bitmap);
}

}  // namespace
}  // namespace dedodiv
