// The canvas and TIFF samples, held against what python3-pil read from the
// same bytes (render_samples_peers.txt, tests/fixtures/make_render_samples_peers.py).

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QImage>

#include "spreadsheet/core/streams.h"
#include "tests/spreadsheet/render/render_samples.h"

namespace dedodiv {
namespace {

std::string Sha256(const std::vector<uint8_t>& bytes) {
  return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

TEST(RenderSamples, CanvasPixelsAsThePeerReadsThem) {
  const render_test::SamplePeers peers = render_test::ReadSamplePeers();
  std::unique_ptr<TUIImage> image = render_test::DrawCanvasSample();
  const QImage& pixels = dynamic_cast<TGdipUIImage&>(*image).Handle();
  ASSERT_EQ(pixels.size(), QSize(200, 100));
  TMemoryStream png;
  image->Save(png, TXlsImgType::Png);
  EXPECT_EQ(Sha256(png.Data()), peers.Words("sha256 canvas.png").at(0)) << "the bytes the peer examined";

  // What each drawing leaves, as the peer reports it.
  struct Probe {
    int x, y;
    QRgb colour;
  };
  const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 160, 0), blue = qRgb(0, 0, 255), yellow = qRgb(255, 255, 0),
             magenta = qRgb(255, 0, 255), none = 0;
  const Probe probes[] = {
      {30, 25, red},     {10, 10, red},      {49, 39, red},      {50, 25, none},  // rectangle (10, 10, 40 x 30)
      {85, 30, green},   {61, 30, green},    {108, 30, green},   {85, 12, green},  // ellipse about (85, 30)
      {125, 5, none},    {130, 10, magenta}, {139, 19, magenta}, {140, 20, yellow},
      {149, 29, yellow}, {150, 30, none},  // the picture clipped to (130, 10, 20 x 20)
      {120, 80, blue},   {100, 80, blue},    {120, 82, none},                      // the line, 2 wide
      {188, 80, blue},   {192, 80, none},                                          // its head ends at 190
      {5, 95, none},     {199, 99, none},
  };
  for (const Probe& p : probes) {
    const std::vector<int> peer =
        peers.Ints("pixel canvas.png " + std::to_string(p.x) + " " + std::to_string(p.y));
    ASSERT_EQ(peer.size(), 4u) << p.x << "," << p.y;
    const QRgb ours = pixels.pixel(p.x, p.y);
    EXPECT_EQ(ours, p.colour) << p.x << "," << p.y;
    EXPECT_EQ(ours, qRgba(peer[0], peer[1], peer[2], peer[3])) << p.x << "," << p.y;
  }
  // The arrow head is wider than the line: a triangle about its tip at (190, 80).
  int headHeight = 0;
  for (int y = 60; y < 100; ++y) headHeight += qBlue(pixels.pixel(184, y)) == 255;
  EXPECT_GT(headHeight, 4);
}

TEST(RenderSamples, MultiPageTiffsAsThePeerReadsThem) {
  const render_test::SamplePeers peers = render_test::ReadSamplePeers();
  struct Case {
    TImageExportType type;
    std::string file, mode, compression;
  };
  for (const Case& c : {Case{TImageExportType::Fax, "fax.tif", "1", "group3"},
                        Case{TImageExportType::Fax4, "fax4.tif", "1", "group4"},
                        Case{TImageExportType::Tiff, "pages.tif", "RGBA", "tiff_lzw"}}) {
    const std::vector<uint8_t> bytes = render_test::SaveSampleTiff(c.type);
    EXPECT_EQ(Sha256(bytes), peers.Words("sha256 " + c.file).at(0)) << c.file;
    EXPECT_EQ(peers.Ints("frames " + c.file), std::vector<int>{3}) << c.file;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(peers.Words("frame " + c.file + " " + std::to_string(i)),
                (std::vector<std::string>{"120", "60", c.mode, c.compression}))
          << c.file << " " << i;
      // Page i holds a bar 10 * (i + 1) pixels wide from (10, 20), 20 high.
      EXPECT_EQ(peers.Ints("ink " + c.file + " " + std::to_string(i)),
                (std::vector<int>{10, 20, 20 + 10 * i, 40}))
          << c.file << " " << i;
    }
  }
}

}  // namespace
}  // namespace dedodiv
