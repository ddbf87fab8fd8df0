// Drawing surfaces, the bitmap with a canvas, and multi-page TIFF files.

#include "spreadsheet/render/qt_surfaces.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/render/qt_brushes.h"
#include "spreadsheet/render/qt_images.h"
#include "spreadsheet/render/qt_runtime.h"

namespace dedodiv {

namespace {

QImage& PaintableImage(TUIImage& image) {
  auto* native = dynamic_cast<TGdipUIImage*>(&image);
  if (native == nullptr) throw EDedoDivException(u"Invalid class typecast");
  return native->MutableHandle();
}

}  // namespace

// --- Surface ---

TGdipUIGraphics::TGdipUIGraphics(std::unique_ptr<TNativeGraphics> graphics) : FGraphics(std::move(graphics)) {
  if (!FGraphics) Check(TGdipStatus::InvalidParameter);
}

TGdipUIGraphics::TGdipUIGraphics(QImage& target, float scale) {
  if (target.isNull()) Check(TGdipStatus::InvalidParameter);
  FGraphics = std::make_unique<TNativeGraphics>(target);
  SetScale(scale);
}

TGdipUIGraphics::TGdipUIGraphics(TUIImage& image)
    : FGraphics(std::make_unique<TNativeGraphics>(PaintableImage(image))) {}

TGdipUIGraphics::~TGdipUIGraphics() = default;

void TGdipUIGraphics::SetScale(float scale) {
  FGraphics->SetWorldTransform(QTransform::fromScale(scale, scale) * FGraphics->WorldTransform());
}

void TGdipUIGraphics::Clear(TUIColor color) {
  if (!FGraphics->Active()) return;
  QPainter& painter = FGraphics->Painter();
  painter.save();
  painter.resetTransform();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const QPaintDevice* device = painter.device();
  painter.fillRect(QRect(0, 0, device->width(), device->height()), QColor::fromRgba(QRgb(uint32_t(color.ToArgb()))));
  painter.restore();
}

void TGdipUIGraphics::PushPageUnitAndSetPoints() {
  OriginalPageUnits = FGraphics->Get_PageUnit();
  FGraphics->SetPageUnit(TGdipUnit::Point);
}

void TGdipUIGraphics::RestorePageUnit() { FGraphics->SetPageUnit(OriginalPageUnits); }

void TGdipUIGraphics::SetMode(TInterpolationMode interpolation, TSmoothingMode smoothing) {
  FGraphics->SetInterpolationMode(interpolation);
  FGraphics->SetSmoothingMode(smoothing);
  if (smoothing != TSmoothingMode::None) FGraphics->SetTextRenderingHint(TTextRenderingHint::AntiAliasGridFit);
}

// --- Bitmap with a canvas ---

TGdipUIGraphicsCreator::TGdipUIGraphicsCreator(double resolution, TSmoothingMode smoothing, bool antiAliasText,
                                               TInterpolationMode interpolation, TUIColor background, int32_t width,
                                               int32_t height) {
  bmp = TGdipBitmapConstructor::CreateBitmap(width, height, PixelFormat::ARGB32, resolution, resolution);
  ImageGraphics = std::make_unique<TGdipUIGraphics>(std::make_unique<TNativeGraphics>(bmp->MutableHandle()));
  TNativeGraphics& graphics = *ImageGraphics->Handle();
  if (!background.IsEmpty()) {
    TGdipUISolidBrush brush(background);
    graphics.Painter().fillRect(QRectF(0, 0, double(width) + 1, double(height) + 1), brush.Handle());
  }
  graphics.SetSmoothingMode(smoothing);
  graphics.SetInterpolationMode(interpolation);
  if (antiAliasText) graphics.SetTextRenderingHint(TTextRenderingHint::AntiAliasGridFit);
  graphics.SetPageUnit(TGdipUnit::Point);
}

TGdipUIGraphicsCreator::~TGdipUIGraphicsCreator() {
  ImageGraphics.reset();
  bmp.reset();
}

TSmoothingMode TGdipUIGraphicsCreator::Get_SmoothingMode() const {
  return ImageGraphics->Handle()->Get_SmoothingMode();
}

void TGdipUIGraphicsCreator::Set_SmoothingMode(TSmoothingMode value) {
  ImageGraphics->Handle()->SetSmoothingMode(value);
}

std::shared_ptr<IZozGraphics> TGdipUIGraphicsCreator::GetCanvas() {
  return std::make_shared<GdiPlusGraphics>(ImageGraphics->Handle(), false);
}

std::unique_ptr<TUIImage> TGdipUIGraphicsCreator::UnlockImage() {
  if (!bmp) Check(TGdipStatus::WrongState);
  ImageGraphics->Handle()->End();
  return std::move(bmp);
}

// --- Multi-page TIFF ---

// The TIFF file in memory, with the procedures through which libtiff reads,
// writes and seeks in it.
struct TGdipUIMultiPageParameters::TTiffFile {
  std::vector<uint8_t> Data;
  uint64_t Pos = 0;
  TIFF* Tiff = nullptr;

  static tmsize_t Read(thandle_t h, void* buf, tmsize_t size) {
    auto* f = static_cast<TTiffFile*>(h);
    if (size <= 0 || f->Pos >= f->Data.size()) return 0;
    const uint64_t n = std::min<uint64_t>(uint64_t(size), f->Data.size() - f->Pos);
    std::memcpy(buf, f->Data.data() + f->Pos, size_t(n));
    f->Pos += n;
    return tmsize_t(n);
  }
  static tmsize_t Write(thandle_t h, void* buf, tmsize_t size) {
    auto* f = static_cast<TTiffFile*>(h);
    if (size <= 0) return 0;
    if (f->Pos + uint64_t(size) > f->Data.size()) f->Data.resize(size_t(f->Pos + uint64_t(size)));
    std::memcpy(f->Data.data() + f->Pos, buf, size_t(size));
    f->Pos += uint64_t(size);
    return size;
  }
  static toff_t Seek(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<TTiffFile*>(h);
    uint64_t base = whence == SEEK_CUR ? f->Pos : whence == SEEK_END ? f->Data.size() : 0;
    f->Pos = base + off;
    return f->Pos;
  }
  static int Close(thandle_t) { return 0; }
  static toff_t Size(thandle_t h) { return static_cast<TTiffFile*>(h)->Data.size(); }
  static int Map(thandle_t, void**, toff_t*) { return 0; }
  static void Unmap(thandle_t, void*, toff_t) {}

  ~TTiffFile() {
    if (Tiff != nullptr) TIFFClose(Tiff);
  }
};

TGdipUIMultiPageParameters::TGdipUIMultiPageParameters(TStream& stream, int32_t paramCount,
                                                       TImageExportType exportType, const QImage& firstPage)
    : FStream(&stream), FFile(std::make_unique<TTiffFile>()) {
  if (paramCount >= 2 && exportType == TImageExportType::Fax) FCompression = 3;
  if (paramCount >= 2 && exportType == TImageExportType::Fax4) FCompression = 4;
  FFile->Tiff = TIFFClientOpen("pages.tif", "w", FFile.get(), &TTiffFile::Read, &TTiffFile::Write,
                               &TTiffFile::Seek, &TTiffFile::Close, &TTiffFile::Size, &TTiffFile::Map,
                               &TTiffFile::Unmap);
  if (FFile->Tiff == nullptr) Check(TGdipStatus::OutOfMemory);
  AddPage(firstPage);
}

TGdipUIMultiPageParameters::~TGdipUIMultiPageParameters() = default;

void TGdipUIMultiPageParameters::AddPage(const QImage& page) {
  if (page.isNull()) Check(TGdipStatus::InvalidParameter);
  TIFF* tif = FFile->Tiff;
  const uint32_t width = uint32_t(page.width()), height = uint32_t(page.height());
  const QImage argb = page.convertToFormat(QImage::Format_ARGB32);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
  TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(FPages), uint16_t(0));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
  const double dpiX = page.dotsPerMeterX() > 0 ? page.dotsPerMeterX() * 0.0254 : 96.0;
  const double dpiY = page.dotsPerMeterY() > 0 ? page.dotsPerMeterY() * 0.0254 : 96.0;
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(dpiX));
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(dpiY));
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
  std::vector<uint8_t> row;
  if (FCompression != 0) {
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISWHITE));
    TIFFSetField(tif, TIFFTAG_FILLORDER, uint16_t(FILLORDER_MSB2LSB));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(FCompression == 3 ? COMPRESSION_CCITTFAX3 : COMPRESSION_CCITTFAX4));
    row.resize((width + 7) / 8);
  } else {
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
    row.resize(size_t(width) * 4);
  }
  for (uint32_t y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(int(y)));
    if (FCompression != 0) {
      std::fill(row.begin(), row.end(), uint8_t(0));
      for (uint32_t x = 0; x < width; ++x) {
        // The pixel laid on white, then its luminance.
        const QRgb p = line[x];
        const int a = qAlpha(p);
        auto onWhite = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
        const int grey = (onWhite(qRed(p)) * 299 + onWhite(qGreen(p)) * 587 + onWhite(qBlue(p)) * 114) / 1000;
        if (grey < 128) row[x / 8] |= uint8_t(0x80 >> (x % 8));
      }
    } else {
      for (uint32_t x = 0; x < width; ++x) {
        row[x * 4] = uint8_t(qRed(line[x]));
        row[x * 4 + 1] = uint8_t(qGreen(line[x]));
        row[x * 4 + 2] = uint8_t(qBlue(line[x]));
        row[x * 4 + 3] = uint8_t(qAlpha(line[x]));
      }
    }
    if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) Check(TGdipStatus::GenericError);
  }
  if (!TIFFWriteDirectory(tif)) Check(TGdipStatus::GenericError);
  ++FPages;
}

void TGdipUIMultiPageParameters::SaveAdd(TDedoDivObject& page) {
  auto* native = dynamic_cast<TGdipUIImage*>(&page);
  if (native == nullptr) throw EDedoDivException(u"Invalid class typecast");
  if (FFile->Tiff == nullptr) Check(TGdipStatus::WrongState);
  AddPage(native->Handle());
}

void TGdipUIMultiPageParameters::SaveEnd() {
  if (FFile->Tiff == nullptr) Check(TGdipStatus::WrongState);
  TIFFClose(FFile->Tiff);
  FFile->Tiff = nullptr;
  FStream->WriteAll(FFile->Data.data(), int64_t(FFile->Data.size()));
}

}  // namespace dedodiv
