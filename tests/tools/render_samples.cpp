// Writes the render samples that tests/fixtures/make_render_samples_peers.py
// hands to pdfinfo, pdftoppm and python3-pil: render_samples <directory>
// gives canvas.png, job.pdf, fax.tif, fax4.tif and pages.tif there.

#include <cstdio>
#include <fstream>
#include <string>

#include "spreadsheet/render/qt_graphics_factory.h"
#include "spreadsheet/render/qt_printing.h"
#include "tests/spreadsheet/render/render_samples.h"

#include <QPrinter>

using namespace dedodiv;

namespace {

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_samples <directory>\n");
    return 2;
  }
  const std::string dir = argv[1];
  InitDedoDivGraphics();
  {
    TMemoryStream png;
    render_test::DrawCanvasSample()->Save(png, TXlsImgType::Png);
    Write(dir + "/canvas.png", png.Data());
    TToolkitPrinter::Printer().setOutputFileName(QString::fromStdString(dir + "/job.pdf"));
    std::unique_ptr<TUIPrinter> printer = GraphicsFactory().CreatePrinter(-1);
    render_test::PrintSample(dynamic_cast<TGdipUIPrinter&>(*printer));
    Write(dir + "/fax.tif", render_test::SaveSampleTiff(TImageExportType::Fax));
    Write(dir + "/fax4.tif", render_test::SaveSampleTiff(TImageExportType::Fax4));
    Write(dir + "/pages.tif", render_test::SaveSampleTiff(TImageExportType::Tiff));
  }
  ShutdownDedoDivGraphics();
  return 0;
}
