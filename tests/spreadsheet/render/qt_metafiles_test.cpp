// Metafile pictures and GIF files of the Qt back-end, held against what the
// peers make of the same pictures: LibreOffice's own rasters of metafiles it
// and Excel wrote (tests/fixtures/make_metafiles_libreoffice.py), and
// python3-pil reading our GIF files and raster copies (tests/peers).

#include "spreadsheet/render/qt_metafiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/render/child_process.h"
#include "spreadsheet/render/qt_images.h"
#include "tests/spreadsheet/render/render_test_support.h"
#include "tests/support/peer_script.h"

namespace dedodiv {
namespace {

using namespace render_test;

const std::string kPython = "/usr/bin/python3";

bool HasPil() { return ::testing_support::PythonHasModule(kPython, "PIL"); }

UString MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"(nothing raised)";
}

std::vector<uint8_t> Metafile(const std::string& name) { return ReadBytes(Fixture("metafiles/" + name)); }

// A peer's answer: its first line's words, then the words of the lines after.
struct TPeerPicture {
  std::vector<std::string> Head;
  std::vector<uint32_t> Pixels;  // 0xRRGGBBAA
};

TPeerPicture ParsePicture(const std::string& text) {
  TPeerPicture out;
  std::istringstream lines(text);
  std::string line;
  if (std::getline(lines, line)) {
    std::istringstream words(line);
    for (std::string w; words >> w;) out.Head.push_back(w);
  }
  for (std::string w; lines >> w;) out.Pixels.push_back(uint32_t(std::strtoul(w.c_str(), nullptr, 16)));
  return out;
}

TPeerPicture RunPil(const std::string& script, const std::vector<uint8_t>& bytes) {
  std::string text;
  EXPECT_TRUE(::testing_support::RunPeerScript(kPython, script, bytes, text));
  return ParsePicture(text);
}

// What make_metafiles_libreoffice.py recorded for a picture: LibreOffice's
// raster of it, its size and grid.
TPeerPicture Recorded(const std::string& name) {
  std::ifstream in(Fixture("metafiles/metafiles_libreoffice.txt"));
  TPeerPicture out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key, file, w, h;
    words >> key >> file >> w >> h;
    if (key != "grid" || file != name) continue;
    out.Head = {"PNG", w, h};
    for (int row = 0; row < 8 && std::getline(in, line); ++row) {
      std::istringstream cells(line);
      for (std::string c; cells >> c;) out.Pixels.push_back(uint32_t(std::strtoul(c.c_str(), nullptr, 16)));
    }
  }
  return out;
}

// Grid cells whose colours differ by more than the tolerance in a channel;
// two clear cells agree whatever their colour. `report` gets each of them.
int Mismatches(const std::vector<uint32_t>& ours, const std::vector<uint32_t>& theirs, int tolerance,
               std::string* report = nullptr) {
  int n = 0;
  for (size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i) {
    const uint32_t a = ours[i], b = theirs[i];
    if ((a & 0xFF) == 0 && (b & 0xFF) == 0) continue;
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) {
        ++n;
        if (report) {
          char line[80];
          std::snprintf(line, sizeof line, "cell %zu,%zu: ours %08x, LibreOffice's %08x\n", i % 16, i / 16, a, b);
          *report += line;
        }
        break;
      }
  }
  return n;
}

TEST(QtMetafiles, RasterCopiesMatchLibreOffice) {
  if (!HasPil()) GTEST_SKIP() << "python3-pil missing";
  struct Case {
    const char* Name;
    TXlsImgType Kind;
    int Width, Height;  // at 96 dots per inch
    int Tolerance, Allowed;
  };
  // LibreOffice's drawing is flat colour: the cells agree but for a few on an
  // edge, which each renderer places a pixel apart. Excel's chart has thin
  // lines, small text and bar sides the two renderers shade differently, so a
  // few of its cells differ.
  const Case cases[] = {{"drawing.emf", TXlsImgType::Emf, 303, 152, 8, 8},
                        {"drawing.wmf", TXlsImgType::Wmf, 302, 151, 8, 8},
                        {"chart.emf", TXlsImgType::Emf, 323, 213, 24, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPeerPicture peers = Recorded(c.Name);
    ASSERT_EQ(peers.Pixels.size(), 128u);
    std::unique_ptr<TGdipUIImage> image = Load(Metafile(c.Name));
    EXPECT_TRUE(image->Get_IsMetafile());
    EXPECT_EQ(image->Get_RawFormat(), c.Kind);
    EXPECT_EQ(image->Get_Width(), c.Width);
    EXPECT_EQ(image->Get_Height(), c.Height);
    // The size LibreOffice gives the picture; 96 pixels an inch.
    EXPECT_NEAR(image->Get_Width(), std::stoi(peers.Head[1]), 1);
    EXPECT_NEAR(image->Get_Height(), std::stoi(peers.Head[2]), 1);
    EXPECT_DOUBLE_EQ(image->Get_WidthInPoints(), c.Width * 0.75);

    // The raster copy is drawn afresh at twice the size, not scaled up.
    std::unique_ptr<TUIImage> raster =
        image->RasterMetafile(TUIRectangle::Create(0, 0, image->Get_Width(), image->Get_Height()));
    EXPECT_FALSE(raster->Get_IsMetafile());
    const TPeerPicture ours = RunPil("pil_raster_grid", Saved(*raster, TXlsImgType::Png));
    ASSERT_EQ(ours.Head, (std::vector<std::string>{"PNG", std::to_string(2 * c.Width),
                                                    std::to_string(2 * c.Height)}));
    std::string report;
    EXPECT_LE(Mismatches(ours.Pixels, peers.Pixels, c.Tolerance, &report), c.Allowed) << report;
    // So does the picture at its own size.
    const TPeerPicture own = RunPil("pil_raster_grid", Saved(*image, TXlsImgType::Png));
    report.clear();
    EXPECT_LE(Mismatches(own.Pixels, peers.Pixels, c.Tolerance, &report), c.Allowed) << report;
  }
}

TEST(QtMetafiles, MetafilesAsPicturesOfTheLibrary) {
  std::unique_ptr<TGdipUIImage> emf = Load(Metafile("drawing.emf"));
  // Copies reread the metafile; saving writes its pixels, never a metafile.
  std::unique_ptr<TGdipUIImage> clone = emf->Clone();
  EXPECT_TRUE(clone->Get_IsMetafile());
  EXPECT_EQ(RgbaHex(clone->Handle()), RgbaHex(emf->Handle()));
  EXPECT_EQ(Saved(*emf, TXlsImgType::Bmp)[28], 24);
  for (TXlsImgType refused : {TXlsImgType::Emf, TXlsImgType::Wmf})
    EXPECT_EQ(MessageOf([&] { Saved(*emf, refused); }), u"Invalid image format.");
  // A crop goes through the pixels: the red box starts 15 pixels in.
  auto crop = emf->GetImageWithAtts(TUIRectangle::Create(15, 15, 10, 10), -1, 0, 65536, 0, TUIColor::Empty(), false);
  EXPECT_EQ(static_cast<TGdipUIImage&>(*crop).Handle().pixel(5, 5), qRgb(0xD0, 0x20, 0x20));
  // Painting on the pixels leaves a picture, not the metafile.
  emf->MutableHandle().fill(Qt::black);
  EXPECT_FALSE(emf->Get_IsMetafile());

  // A WMF without its placeable header reads at 1,440 units per inch.
  std::vector<uint8_t> wmf = Metafile("drawing.wmf");
  const std::vector<uint8_t> plain(wmf.begin() + 22, wmf.end());
  std::unique_ptr<TGdipUIImage> bare = Load(plain);
  EXPECT_EQ(bare->Get_RawFormat(), TXlsImgType::Wmf);
  EXPECT_NEAR(bare->Get_Width(), 8013 * 96 / 1440.0, 2);
}

TEST(QtMetafiles, BrokenMetafiles) {
  const UString unknown = u"Error in GDI+: 13 (Unknown Image Format)";
  // A placeable header with nothing behind it; an EMF header cut short.
  const std::vector<uint8_t> wmf{0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(MessageOf([&] { Load(wmf); }), unknown);
  std::vector<uint8_t> emf = Metafile("drawing.emf");
  EXPECT_EQ(MessageOf([&] { Load(std::vector<uint8_t>(emf.begin(), emf.begin() + 100)); }), unknown);
  // A frame of 20 km is refused before any pixel memory is taken.
  std::vector<uint8_t> wide = emf;
  const uint32_t right = 2000000000u;
  for (int i = 0; i < 4; ++i) wide[32 + size_t(i)] = uint8_t(right >> (8 * i));
  EXPECT_EQ(MessageOf([&] { Load(wide); }),
            u"Error trying to create an empty image of dimensions 152 x 75590551 and PixelFormat \"2498570\". "
            u"Probably out of memory.");
  // Records cut off halfway.
  emf.resize(emf.size() / 2);
  EXPECT_EQ(MessageOf([&] { Load(emf); }), unknown);
}

// A metafile its libraries failed on, or ran out of time over, reaches a
// child once in the process: reading it again, whole or through the
// library's conversion, raises the same error at once. One that reads well
// takes one child each time (measured and drawn in the same one).
TEST(QtMetafiles, AMetafileThatFailedNeverReachesAChildAgain) {
  using namespace std::chrono_literals;
  const std::vector<uint8_t> drawing = Metafile("drawing.wmf");
  // The placeable header's bounds and units per inch (offsets 10, 12 and
  // 14): 11,520 x 5,760 pixels, just under the size cap, which libwmf takes
  // seconds to draw.
  std::vector<uint8_t> huge = drawing;
  for (const auto& [at, value] : {std::pair{10, 30000}, {12, 15000}, {14, 250}}) {
    huge[size_t(at)] = uint8_t(value & 0xFF);
    huge[size_t(at) + 1] = uint8_t(value >> 8);
  }
  // The header and the first records, cut off inside the records.
  const std::vector<uint8_t> cut(drawing.begin(), drawing.begin() + 140);
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    UString Message;  // empty when it reads
    int64_t ChildrenEachTime;
    std::chrono::milliseconds Time;  // 0 for the time of a real picture
  };
  const TCase cases[] = {
      {"out of time", huge, u"The metafile took too long to draw.", 0, 250ms},
      {"cut off", cut, u"Error in GDI+: 13 (Unknown Image Format)", 0, 0ms},
      {"reads", drawing, u"", 1, 0ms},
  };
  // The picture reads at its size, or raises the case's error.
  auto read = [](const TCase& c) {
    if (c.Message.empty())
      EXPECT_EQ(Load(c.Bytes)->Handle().size(), QSize(302, 151)) << c.Name;
    else
      EXPECT_EQ(MessageOf([&] { Load(c.Bytes); }), c.Message) << c.Name;
  };
  for (const TCase& c : cases) {
    const TPictureWorkTime time(c.Time);
    const int64_t before = ChildProcessesStarted();
    read(c);
    EXPECT_EQ(ChildProcessesStarted(), before + 1) << c.Name;
    read(c);
    read(c);
    TBytes converted = c.Bytes;
    TXlsImgType type = TXlsImgType::Unknown;
    if (c.Message.empty()) {
      converted = TImageUtils::ImgConvert(converted, type);
      EXPECT_EQ(type, TXlsImgType::Png) << c.Name;
    } else {
      EXPECT_EQ(MessageOf([&] { TImageUtils::ImgConvert(converted, type); }), c.Message) << c.Name;
    }
    EXPECT_EQ(ChildProcessesStarted(), before + 1 + 3 * c.ChildrenEachTime) << c.Name;
  }
}

TEST(QtMetafiles, GifFilesReadByPil) {
  if (!HasPil()) GTEST_SKIP() << "python3-pil missing";
  // Few colours are kept exactly; a pixel less than half opaque is the
  // transparent colour, one more than half opaque is written opaque.
  QImage few(3, 2, QImage::Format_ARGB32);
  few.setPixel(0, 0, qRgba(255, 0, 0, 255));
  few.setPixel(1, 0, qRgba(0, 128, 255, 255));
  few.setPixel(2, 0, qRgba(9, 9, 9, 0));
  few.setPixel(0, 1, qRgba(250, 240, 10, 200));
  few.setPixel(1, 1, qRgba(1, 2, 3, 100));
  few.setPixel(2, 1, qRgba(255, 0, 0, 255));
  TGdipUIImage picture(few, PixelFormat::ARGB32);
  const std::vector<uint8_t> gif = Saved(picture, TXlsImgType::Gif);
  const TPeerPicture read = RunPil("pil_pixels", gif);
  EXPECT_EQ(read.Head, (std::vector<std::string>{"GIF", "3", "2", "P"}));
  EXPECT_EQ(read.Pixels, (std::vector<uint32_t>{0xFF0000FF, 0x0080FFFF, 0x00000000, 0xFAF00AFF, 0x00000000,
                                                0xFF0000FF}));
  // The 256-colour copy is that GIF read again.
  std::unique_ptr<TUIImage> reduced = picture.ConvertTo256Colors();
  EXPECT_EQ(reduced->Get_RawFormat(), TXlsImgType::Gif);
  EXPECT_TRUE(reduced->Get_Is8bitGrayscale());
  EXPECT_EQ(RgbaHex(static_cast<TGdipUIImage&>(*reduced).Handle()), RgbaHex(Decode(gif)));

  // More than 256 colours go onto the colour cube, each channel to the
  // nearest multiple of 51.
  QImage many(32, 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) many.setPixel(x, y, qRgb(x * 8, y * 16, 255 - x * 8));
  TGdipUIImage manyPicture(many, PixelFormat::RGB24);
  const TPeerPicture cube = RunPil("pil_pixels", Saved(manyPicture, TXlsImgType::Gif));
  EXPECT_EQ(cube.Head, (std::vector<std::string>{"GIF", "32", "16", "P"}));
  ASSERT_EQ(cube.Pixels.size(), 512u);
  auto near51 = [](int v) { return uint32_t((v + 25) / 51 * 51); };
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      const uint32_t expected = near51(x * 8) << 24 | near51(y * 16) << 16 | near51(255 - x * 8) << 8 | 0xFF;
      ASSERT_EQ(cube.Pixels[size_t(y * 32 + x)], expected) << x << "," << y;
    }
}

}  // namespace
}  // namespace dedodiv
