#include "spreadsheet/render/qt_printing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <functional>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/drawing/graphics_factory.h"
#include "tests/spreadsheet/render/render_samples.h"

namespace dedodiv {
namespace {

UString MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"";
}

// An adapter that reports a device without a resolution.
class NoResolutionPrinter : public TImagePrinter {
 public:
  NoResolutionPrinter() : TImagePrinter(QPageSize(QPageSize::A4), 72) {}
  int32_t GetDeviceCaps(TPrinterCap cap) override {
    return cap == TPrinterCap::LogPixelsY ? 0 : TImagePrinter::GetDeviceCaps(cap);
  }
};

TEST(QtPrinting, SizesFollowTheOrientationAskedFor) {
  TGdipUIPrinter printer(-1);
  printer.SetAbstractPrinter(std::make_unique<TImagePrinter>(QPageSize(QPageSize::Letter), 100));
  const TUIRectangle portrait = printer.PagePhysicalSize();
  EXPECT_NEAR(portrait.FWidth, 850, 1);
  EXPECT_NEAR(portrait.FHeight, 1100, 1);
  printer.SetLandscape(true);
  EXPECT_FALSE(printer.GetLandscape()) << "the printer's orientation has not changed yet";
  const TUIRectangle turned = printer.PagePhysicalSize();
  EXPECT_EQ(turned.FWidth, portrait.FHeight);
  EXPECT_EQ(turned.FHeight, portrait.FWidth);
  printer.BeginDoc();
  EXPECT_TRUE(printer.GetLandscape());
  EXPECT_NEAR(printer.PagePrintableSize().FWidth, 1100, 1);
  printer.EndDoc();

  printer.SetAbstractPrinter(std::make_unique<NoResolutionPrinter>());
  const TUIRectangle none = printer.PagePhysicalSize();
  EXPECT_EQ(none.FWidth, 0);
  EXPECT_EQ(none.FHeight, 0);
  EXPECT_EQ(printer.PagePrintableSize().FWidth, 0);
}

TEST(QtPrinting, JobStatesAndMessages) {
  TGdipUIPrinter printer(-1);
  printer.SetAbstractPrinter(std::make_unique<TImagePrinter>(QPageSize(QPageSize::A5), 50));
  EXPECT_EQ(MessageOf([&] { printer.NewPage(); }), u"Trying to create new page without calling BeginPrint");
  printer.SetTitle(u"Job");
  EXPECT_EQ(printer.GetTitle(), u"Job");
  printer.BeginDoc();
  std::shared_ptr<IZozGraphics> first = printer.Canvas();
  printer.NewPage();
  std::unique_ptr<TUISolidBrush> red = TUISolidBrush::CreateNew(TUIColor::FromArgb(255, 0, 0));
  // A finished page's canvas has given its surface back.
  EXPECT_EQ(MessageOf([&] { first->FillRectangle(red.get(), 0, 0, 100, 100); }),
            u"Error in GDI+: 2 (Invalid Parameter)");
  printer.EndDoc();
  const auto& pages = dynamic_cast<TImagePrinter&>(printer.Get_Printer()).Pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].pixel(10, 10), qRgb(255, 255, 255));
}

// Finds the red pixels' bounding box (right and bottom exclusive).
QRect RedBox(const QImage& page) {
  int x0 = page.width(), y0 = page.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QRgb p = page.pixel(x, y);
      if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60)
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// Pages drawn on a bitmap and stretched over the page: an 8 x 11 inch page at
// 60 dots per inch is 480 x 660 pixels.
TEST(QtPrinting, PagesThroughABitmap) {
  const QPageSize page(QSizeF(8, 11), QPageSize::Inch);
  struct Case {
    int32_t Dpi;
    QSize Bitmap;
  };
  // 15 dpi is a quarter of the page's pixels; 0 takes the printer's own;
  // finer than the printer is capped at the page; at least 100 x 100.
  for (const Case c : {Case{15, {120, 165}}, Case{0, {480, 660}}, Case{1000, {480, 660}}, Case{1, {100, 100}}}) {
    TGdipUIPrinter printer(c.Dpi);
    printer.SetAbstractPrinter(std::make_unique<TImagePrinter>(page, 60));
    printer.BeginDoc();
    EXPECT_EQ(printer.Get_Bitmap().size(), c.Bitmap) << c.Dpi;
    printer.EndDoc();
    EXPECT_TRUE(printer.Get_Bitmap().isNull());
  }

  // A red two-by-one-inch box one inch in lands where it would directly,
  // on the first page and on a turned second page.
  TGdipUIPrinter printer(15);
  printer.SetAbstractPrinter(std::make_unique<TImagePrinter>(page, 60));
  std::unique_ptr<TUISolidBrush> red = TUISolidBrush::CreateNew(TUIColor::FromArgb(255, 0, 0));
  printer.BeginDoc();
  printer.Canvas()->FillRectangle(red.get(), 72, 72, 144, 72);
  printer.SetLandscape(true);
  printer.NewPage();
  EXPECT_EQ(printer.Get_Bitmap().size(), QSize(165, 120));
  printer.Canvas()->FillRectangle(red.get(), 72, 72, 144, 72);
  printer.EndDoc();
  const auto& pages = dynamic_cast<TImagePrinter&>(printer.Get_Printer()).Pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].size(), QSize(480, 660));
  EXPECT_EQ(pages[1].size(), QSize(660, 480));
  for (const QImage& image : pages) {
    EXPECT_EQ(RedBox(image), QRect(60, 60, 120, 60));
    EXPECT_EQ(image.pixel(300, 300), qRgb(255, 255, 255));
  }
}

// The three-page job on images, held against what pdfinfo and pdftoppm
// read from the same job printed to PDF (render_samples_peers.txt).
TEST(QtPrinting, ThreePagesWithOrientationChanges) {
  const render_test::SamplePeers peers = render_test::ReadSamplePeers();
  ASSERT_EQ(peers.Count("pages job.pdf"), 1u);
  EXPECT_EQ(peers.Ints("pages job.pdf")[0], 3);

  TGdipUIPrinter printer(-1);
  printer.SetAbstractPrinter(std::make_unique<TImagePrinter>(QPageSize(QPageSize::A4), 72));
  std::vector<bool> landscape;
  auto& images = dynamic_cast<TImagePrinter&>(printer.Get_Printer());
  images.OnPage = [&](const QImage& page) { landscape.push_back(page.width() > page.height()); };
  render_test::PrintSample(printer);
  EXPECT_EQ(landscape, (std::vector<bool>{false, true, false}));
  ASSERT_EQ(images.Pages().size(), 3u);
  const QRect expected[] = {QRect(72, 72, 144, 72), QRect(144, 72, 144, 72), QRect(72, 144, 144, 72)};
  for (int page = 1; page <= 3; ++page) {
    const QImage& image = images.Pages()[size_t(page - 1)];
    const std::vector<double> size = peers.Numbers("pagesize job.pdf " + std::to_string(page));
    ASSERT_EQ(size.size(), 2u);
    EXPECT_NEAR(image.width(), size[0], 1) << page;
    EXPECT_NEAR(image.height(), size[1], 1) << page;
    const std::vector<int> box = peers.Ints("redbox job.pdf " + std::to_string(page));
    ASSERT_EQ(box.size(), 4u);
    const QRect ours = RedBox(image);
    EXPECT_EQ(ours, expected[page - 1]) << page;
    EXPECT_NEAR(ours.left(), box[0], 1) << page;
    EXPECT_NEAR(ours.top(), box[1], 1) << page;
    EXPECT_NEAR(ours.right() + 1, box[2], 1) << page;
    EXPECT_NEAR(ours.bottom() + 1, box[3], 1) << page;
  }
  const std::vector<double> first = peers.Numbers("pagesize job.pdf 1");
  const std::vector<double> second = peers.Numbers("pagesize job.pdf 2");
  EXPECT_EQ(first[0], second[1]);
  EXPECT_EQ(first[1], second[0]);
}

TEST(QtPrinting, PdfJobOnTheToolkitPrinter) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("job.pdf");
  QPrinter pdf(QPrinter::HighResolution);
  pdf.setOutputFormat(QPrinter::PdfFormat);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  pdf.setOutputFileName(path);
  TGdipUIPrinter printer(-1);
  printer.SetAbstractPrinter(std::make_unique<TToolkitPrinter>(pdf));
  const TUIRectangle physical = printer.PagePhysicalSize();
  EXPECT_NEAR(physical.FWidth, 595 / 72.0 * 100, 0.5);  // A4 is 595 points wide
  render_test::PrintSample(printer);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 3)
      << "three page objects";

  // The same job through a bitmap of 72 dots per inch: each page is one picture.
  const QString throughBitmap = dir.filePath("bitmap.pdf");
  pdf.setOutputFileName(throughBitmap);
  TGdipUIPrinter coarse(72);
  coarse.SetAbstractPrinter(std::make_unique<TToolkitPrinter>(pdf));
  render_test::PrintSample(coarse);
  QFile coarseFile(throughBitmap);
  ASSERT_TRUE(coarseFile.open(QIODevice::ReadOnly));
  const QByteArray coarseBytes = coarseFile.readAll();
  EXPECT_TRUE(coarseBytes.startsWith("%PDF"));
  EXPECT_EQ(coarseBytes.count("/Subtype /Image"), 3);

  TToolkitPrinter idle(pdf);
  EXPECT_EQ(MessageOf([&] { idle.NextPage(TUIPrinterOrientation::Portrait); }),
            u"Trying to create new page without calling BeginPrint");
  EXPECT_EQ(idle.Handle(), nullptr);
}

}  // namespace
}  // namespace dedodiv
