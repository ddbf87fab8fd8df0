#pragma once
// The drawings the render suites and tests/tools/render_samples.cpp share:
// what the tool writes for tests/fixtures/make_render_samples_peers.py is
// what the suites draw again and hold against the peers' recorded answers.

#include <QImage>
#include <QString>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/graphics_factory.h"
#include "spreadsheet/render/geometry.h"
#include "spreadsheet/render/qt_images.h"
#include "spreadsheet/render/qt_printing.h"
#include "spreadsheet/render/qt_surfaces.h"
#include "spreadsheet/render/zoz_graphics.h"

namespace dedodiv::render_test {

inline TUIColor Rgb(int r, int g, int b) { return TUIColor::FromArgb(r, g, b); }

// A 20 x 20 picture: yellow with a magenta top-left quarter.
inline std::unique_ptr<TGdipUIImage> SamplePicture() {
  QImage image(20, 20, QImage::Format_ARGB32);
  image.fill(qRgb(255, 255, 0));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) image.setPixel(x, y, qRgb(255, 0, 255));
  return std::make_unique<TGdipUIImage>(image, PixelFormat::ARGB32);
}

// On a 200 x 100 bitmap at 72 dots per inch (a point is a pixel), without
// smoothing or background: a red rectangle at (10, 10) of 40 x 30; a green
// ellipse in (60, 10, 50 x 40); a blue line of width 2 along y = 80 from
// x = 60 to 190 with a triangle at each end; the picture stretched over
// (120, 0, 40 x 40) but clipped to (130, 10, 20 x 20).
inline std::unique_ptr<TUIImage> DrawCanvasSample() {
  std::unique_ptr<TUIGraphicsCreator> creator = GraphicsFactory().CreateGraphicsCreator(
      72, TSmoothingMode::None, false, TInterpolationMode::NearestNeighbor, TUIColor::Empty(), 200, 100);
  std::shared_ptr<IZozGraphics> canvas = dynamic_cast<TGdipUIGraphicsCreator&>(*creator).GetCanvas();
  std::unique_ptr<TUISolidBrush> red = TUISolidBrush::CreateNew(Rgb(255, 0, 0));
  std::unique_ptr<TUISolidBrush> green = TUISolidBrush::CreateNew(Rgb(0, 160, 0));
  canvas->FillRectangle(red.get(), TUIRectangle{10, 10, 40, 30});
  canvas->DrawAndFillBeziers(nullptr, green.get(), BezierUtil::GetOval(60, 10, 25, 20), true);
  std::unique_ptr<TUIPen> blue = TUIPen::CreateNew(Rgb(0, 0, 255), 2);
  blue->Set_HeadArrow(TLineArrow{TArrowStyle::Normal, TArrowLen::Medium, TArrowWidth::Medium});
  blue->Set_TailArrow(TLineArrow{TArrowStyle::Normal, TArrowLen::Medium, TArrowWidth::Medium});
  canvas->DrawLine(blue.get(), 60, 80, 190, 80);
  std::unique_ptr<TGdipUIImage> picture = SamplePicture();
  canvas->SaveState();
  canvas->SetClipReplace(TUIRectangle{130, 10, 20, 20});
  canvas->DrawImage(*picture, TUIRectangle{120, 0, 40, 40}, TUIRectangle{0, 0, 20, 20}, -1, 0, 65536, 0,
                    TUIColor::Empty(), nullptr, nullptr);
  canvas->RestoreState();
  canvas.reset();
  return creator->UnlockImage();
}

// A page of the print sample: a red 2 x 1 inch rectangle with its corner
// `x`, `y` points from the printable area's corner, and a text below it.
inline void DrawSamplePage(IZozGraphics& canvas, double x, double y, const char16_t* text) {
  std::unique_ptr<TUISolidBrush> red = TUISolidBrush::CreateNew(Rgb(255, 0, 0));
  std::unique_ptr<TUISolidBrush> black = TUISolidBrush::CreateNew(Rgb(0, 0, 0));
  canvas.FillRectangle(red.get(), TUIRectangle{x, y, 144, 72});
  std::unique_ptr<TUIFont> font = TUIFont::CreateNew(u"Liberation Sans", 12, TUIFontStyles());
  double tx = x;
  canvas.DrawString(TTextAndUnicodeInfo::Create(TRichString(text), TZozReadingOrder::Context), *font,
                    TUITextDecoration{}, black.get(), tx, y + 100, false, 0, nullptr);
}

// Three pages: portrait with the rectangle at (72, 72), landscape at
// (144, 72), portrait at (72, 144).
inline void PrintSample(TGdipUIPrinter& printer) {
  printer.SetTitle(u"Three pages");
  printer.SetLandscape(false);
  printer.BeginDoc();
  DrawSamplePage(*printer.Canvas(), 72, 72, u"Page 1");
  printer.SetLandscape(true);
  printer.NewPage();
  DrawSamplePage(*printer.Canvas(), 144, 72, u"Page 2");
  printer.SetLandscape(false);
  printer.NewPage();
  DrawSamplePage(*printer.Canvas(), 72, 144, u"Page 3");
  printer.EndDoc();
}

// Three 120 x 60 pages at 200 dots per inch, page i with a black bar
// 10 * (i + 1) pixels wide on white, saved with the export type.
inline std::vector<uint8_t> SaveSampleTiff(TImageExportType exportType) {
  auto page = [](int i) {
    QImage image(120, 60, QImage::Format_ARGB32);
    image.fill(qRgb(255, 255, 255));
    for (int y = 20; y < 40; ++y)
      for (int x = 10; x < 10 + 10 * (i + 1); ++x) image.setPixel(x, y, qRgb(0, 0, 0));
    image.setDotsPerMeterX(7874);
    image.setDotsPerMeterY(7874);
    return std::make_unique<TGdipUIImage>(image, PixelFormat::ARGB32);
  };
  TMemoryStream stream;
  std::unique_ptr<TGdipUIImage> first = page(0);
  std::unique_ptr<TUIMultiPageSaver> saver = first->SaveStart(stream, exportType, 0);
  for (int i = 1; i < 3; ++i) saver->SaveAdd(*page(i));
  saver->SaveEnd();
  return stream.Data();
}

// The recorded answers of tests/fixtures/render_samples_peers.txt, looked up
// by the words a line starts with.
struct SamplePeers {
  std::vector<std::string> Lines;

  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& line : Lines) n += line.rfind(prefix + " ", 0) == 0;
    return n;
  }
  // The numbers after the prefix on its first line; none when no line has it.
  std::vector<double> Numbers(const std::string& prefix) const {
    std::vector<double> result;
    for (const std::string& line : Lines) {
      if (line.rfind(prefix + " ", 0) != 0) continue;
      std::istringstream in(line.substr(prefix.size() + 1));
      for (std::string word; in >> word;) result.push_back(std::stod(word));
      break;
    }
    return result;
  }
  std::vector<int> Ints(const std::string& prefix) const {
    std::vector<int> result;
    for (double d : Numbers(prefix)) result.push_back(int(d));
    return result;
  }
  // The rest of the prefix's first line as words.
  std::vector<std::string> Words(const std::string& prefix) const {
    std::vector<std::string> result;
    for (const std::string& line : Lines) {
      if (line.rfind(prefix + " ", 0) != 0) continue;
      std::istringstream in(line.substr(prefix.size() + 1));
      for (std::string word; in >> word;) result.push_back(word);
      break;
    }
    return result;
  }
};

#ifdef MARKVANE_FIXTURES
inline SamplePeers ReadSamplePeers() {
  SamplePeers peers;
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/render_samples_peers.txt");
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) peers.Lines.push_back(line);
  return peers;
}
#endif

}  // namespace dedodiv::render_test
