// Decoding, encoding and colour conversion of pictures.

#include "spreadsheet/render/qt_images.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/render/qt_gif.h"
#include "spreadsheet/render/qt_metafiles.h"
#include "spreadsheet/render/qt_surfaces.h"

namespace dedodiv {

namespace {

// Banker's rounding to int32 with a range check, as picture sizes are taken.
int32_t ToInt32(double v) {
  const double r = ZozMath::Round(v);
  if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
    throw ERangeError(u"Range check error");
  return int32_t(r);
}

int32_t TruncInt32(double v) {
  const double t = std::trunc(v);
  if (!(t >= std::numeric_limits<int32_t>::min() && t <= std::numeric_limits<int32_t>::max()))
    throw ERangeError(u"Range check error");
  return int32_t(t);
}

// Qt keeps resolutions as whole dots per metre; a value that was a whole
// number of dots per inch is given back as that number.
double DpiFromDpm(int dpm) {
  if (dpm <= 0) return 0;
  const double dpi = dpm * 0.0254;
  const double whole = std::round(dpi);
  return std::fabs(dpi - whole) < 0.02 ? whole : dpi;
}
int DpmFromDpi(double dpi) { return dpi > 0 ? int(std::lround(dpi / 0.0254)) : 0; }

[[noreturn]] void RaiseCreatingImage(int32_t width, int32_t height, int32_t pixelFormat) {
  TZozMessages::ThrowException(TZozErr::ErrCreatingImage, {height, width, pixelFormat});
}

// TIFF pictures when Qt has no TIFF decoder installed: libtiff reads them
// from memory into RGBA rows. Its messages are swallowed; a file it cannot
// read is an unknown format, and one larger than the decoding limit raises
// before any pixel memory is taken.
struct TTiffPictureSource {
  std::span<const uint8_t> Data;
  toff_t Pos = 0;
  static tmsize_t Read(thandle_t h, void* buffer, tmsize_t size) {
    auto* s = static_cast<TTiffPictureSource*>(h);
    if (size <= 0 || s->Pos >= s->Data.size()) return 0;
    const tmsize_t n = tmsize_t(std::min<toff_t>(toff_t(size), s->Data.size() - s->Pos));
    std::memcpy(buffer, s->Data.data() + s->Pos, size_t(n));
    s->Pos += toff_t(n);
    return n;
  }
  static tmsize_t Write(thandle_t, void*, tmsize_t) { return -1; }
  static toff_t Seek(thandle_t h, toff_t offset, int whence) {
    auto* s = static_cast<TTiffPictureSource*>(h);
    const int64_t base = whence == SEEK_CUR ? int64_t(s->Pos) : whence == SEEK_END ? int64_t(s->Data.size()) : 0;
    const int64_t target = base + int64_t(offset);
    if (target < 0) return toff_t(-1);
    s->Pos = toff_t(target);
    return s->Pos;
  }
  static int Close(thandle_t) { return 0; }
  static toff_t Size(thandle_t h) { return static_cast<TTiffPictureSource*>(h)->Data.size(); }
  static int Map(thandle_t, void**, toff_t*) { return 0; }
  static void Unmap(thandle_t, void*, toff_t) {}
  static int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }
};

// Refuses a picture whose width and height at 32 bits a pixel pass `limit`
// bytes, or int's range.
void CheckDecodedSize(int64_t width, int64_t height, int64_t limit) {
  if (width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max() ||
      width * height * 4 > limit)
    RaiseCreatingImage(int32_t(std::min<int64_t>(width, INT32_MAX)), int32_t(std::min<int64_t>(height, INT32_MAX)),
                       PixelFormat::ARGB32);
}

QImage DecodeTiffPicture(std::span<const uint8_t> data) {
  TTiffPictureSource source{data};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, &TTiffPictureSource::Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, &TTiffPictureSource::Quiet, nullptr);
  const int64_t limit = MaxDecodedBytes(int64_t(data.size()));
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(limit));
  TIFF* tiff = TIFFClientOpenExt("picture.tif", "rm", &source, &TTiffPictureSource::Read, &TTiffPictureSource::Write,
                                 &TTiffPictureSource::Seek, &TTiffPictureSource::Close, &TTiffPictureSource::Size,
                                 &TTiffPictureSource::Map, &TTiffPictureSource::Unmap, options);
  TIFFOpenOptionsFree(options);
  if (!tiff) return QImage();
  struct TClose {
    TIFF* File;
    ~TClose() { TIFFClose(File); }
  } close{tiff};
  uint32_t width = 0, height = 0;
  if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) ||
      width == 0 || height == 0)
    return QImage();
  CheckDecodedSize(width, height, limit);
  QImage image(int(width), int(height), QImage::Format_RGBA8888);
  if (image.isNull()) RaiseCreatingImage(int32_t(width), int32_t(height), PixelFormat::ARGB32);
  std::vector<uint32_t> raster(size_t(width) * height);
  if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) return QImage();
  for (uint32_t y = 0; y < height; ++y) {
    uchar* line = image.scanLine(int(y));
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t p = raster[size_t(y) * width + x];
      line[4 * x] = uchar(TIFFGetR(p));
      line[4 * x + 1] = uchar(TIFFGetG(p));
      line[4 * x + 2] = uchar(TIFFGetB(p));
      line[4 * x + 3] = uchar(TIFFGetA(p));
    }
  }
  return image;
}

int32_t BitsOf(int32_t pixelFormat) { return (pixelFormat >> 8) & 0xFF; }

QImage::Format QtFormat(int32_t pixelFormat) {
  switch (pixelFormat) {
    case PixelFormat::Indexed1: return QImage::Format_Mono;
    case PixelFormat::Indexed4:
    case PixelFormat::Indexed8: return QImage::Format_Indexed8;
    case PixelFormat::GrayScale16: return QImage::Format_Grayscale16;
    case PixelFormat::RGB555: return QImage::Format_RGB555;
    case PixelFormat::RGB565: return QImage::Format_RGB16;
    case PixelFormat::ARGB1555: return QImage::Format_ARGB32;
    case PixelFormat::RGB24:
    case PixelFormat::RGB32: return QImage::Format_RGB32;
    case PixelFormat::ARGB32: return QImage::Format_ARGB32;
    case PixelFormat::PARGB32: return QImage::Format_ARGB32_Premultiplied;
    case PixelFormat::RGB48: return QImage::Format_RGBX64;
    case PixelFormat::ARGB64: return QImage::Format_RGBA64;
    case PixelFormat::PARGB64: return QImage::Format_RGBA64_Premultiplied;
    default: return QImage::Format_Invalid;
  }
}

int32_t PixelFormatOf(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return PixelFormat::Indexed1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8: return PixelFormat::Indexed8;
    case QImage::Format_Grayscale16: return PixelFormat::GrayScale16;
    case QImage::Format_RGB555: return PixelFormat::RGB555;
    case QImage::Format_RGB16: return PixelFormat::RGB565;
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBX8888: return PixelFormat::RGB24;
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888_Premultiplied: return PixelFormat::PARGB32;
    case QImage::Format_RGBX64: return PixelFormat::RGB48;
    case QImage::Format_RGBA64: return PixelFormat::ARGB64;
    case QImage::Format_RGBA64_Premultiplied: return PixelFormat::PARGB64;
    default: return PixelFormat::ARGB32;
  }
}

TXlsImgType RawFormatOf(const QByteArray& format) {
  const QByteArray f = format.toLower();
  if (f == "png") return TXlsImgType::Png;
  if (f == "jpeg" || f == "jpg") return TXlsImgType::Jpeg;
  if (f == "bmp" || f == "dib") return TXlsImgType::Bmp;
  if (f == "gif") return TXlsImgType::Gif;
  if (f == "tif" || f == "tiff") return TXlsImgType::Tiff;
  return TXlsImgType::Unknown;
}

uint8_t ToByte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return uint8_t(std::lround(v * 255.0f));
}

TColorMatrix Identity() {
  TColorMatrix m{};
  for (int i = 0; i < 5; ++i) m[size_t(i * 5 + i)] = 1;
  return m;
}

void WriteBytes(TStream& stream, const QByteArray& bytes) { stream.WriteAll(bytes.constData(), bytes.size()); }

QByteArray Encode(const QImage& image, const char* format) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (!writer.write(image)) Check(TGdipStatus::GenericError);
  return out;
}

std::unique_ptr<TGdipUIImage> ApplyToCopy(const QImage& source, const TImageAdjustments& adjustments,
                                          int32_t pixelFormat) {
  QImage argb = source.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
    for (int x = 0; x < argb.width(); ++x) line[x] = TGdipUIImage::Apply(adjustments, line[x]);
  }
  if (pixelFormat == PixelFormat::PARGB32) argb = argb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return std::make_unique<TGdipUIImage>(std::move(argb), pixelFormat);
}

}  // namespace

int64_t MaxDecodedBytes(int64_t pictureBytes) {
  if (pictureBytes >= kMaxImageBytes / kDecodedBytesPerByte) return kMaxImageBytes;
  return std::max(kMinDecodedBytesLimit, pictureBytes * kDecodedBytesPerByte);
}

// --- Image attributes ---

void TGdipUIImageAttributes::DoMakeTransparent(double opacity) { TGdipUIImage::MakeTransparent(FAtts, opacity); }

void TGdipUIImageAttributes::DoColorImage(TUIColor bgColor, TUIColor fgColor) {
  TGdipUIImage::ColorImage(FAtts, bgColor, fgColor);
}

// --- Matrices ---

TColorMatrix TGdipUIImage::BiLevelMatrix() {
  TColorMatrix m{};
  m[0] = m[6] = m[12] = 100000;
  m[18] = 1;
  m[20] = m[21] = m[22] = float(100000 * -0.5);
  m[24] = 1;
  return m;
}

TColorMatrix TGdipUIImage::GrayMatrix() {
  TColorMatrix m{};
  for (int j = 0; j < 3; ++j) {
    m[size_t(j)] = 0.3f;
    m[size_t(5 + j)] = 0.59f;
    m[size_t(10 + j)] = 0.11f;
  }
  m[18] = 1;
  m[24] = 1;
  return m;
}

TColorMatrix TGdipUIImage::AdjustMatrix(int32_t brightness, int32_t contrast) {
  const double c = contrast / 65536.0;
  const double b = brightness / 32768.0;
  const double t = c * (b - 1) / 2 + (b + 1) / 2;
  TColorMatrix m{};
  m[0] = m[6] = m[12] = float(c);
  m[18] = 1;
  m[20] = m[21] = m[22] = float(t);
  m[24] = 1;
  return m;
}

TColorMatrix TGdipUIImage::RecolorMatrix(TUIColor c1, TUIColor c2) {
  auto part = [](uint8_t v) { return v / 255.0; };
  TColorMatrix m{};
  m[0] = float(part(c2.Get_R()) - part(c1.Get_R()));
  m[6] = float(part(c2.Get_G()) - part(c1.Get_G()));
  m[12] = float(part(c2.Get_B()) - part(c1.Get_B()));
  m[18] = float(part(c2.Get_A()) - part(c1.Get_A()));
  m[20] = float(part(c1.Get_R()));
  m[21] = float(part(c1.Get_G()));
  m[22] = float(part(c1.Get_B()));
  m[23] = float(part(c1.Get_A()));
  m[24] = 1;
  return m;
}

void TGdipUIImage::AdjustImage(std::unique_ptr<TImageAdjustments>& attributes, int32_t brightness,
                               int32_t contrast) {
  if (!attributes) attributes = std::make_unique<TImageAdjustments>();
  attributes->Matrix = ColorMatrixCreate(AdjustMatrix(brightness, contrast));
}

void TGdipUIImage::MakeImageGray(std::unique_ptr<TImageAdjustments>& attributes, TUIColor color) {
  if (!attributes) attributes = std::make_unique<TImageAdjustments>();
  TColorMatrix m{};
  m[18] = float(color.Get_A() / 255.0);
  m[20] = float(color.Get_R() / 255.0);
  m[21] = float(color.Get_G() / 255.0);
  m[22] = float(color.Get_B() / 255.0);
  m[24] = 1;
  attributes->Matrix = m;
}

void TGdipUIImage::MakeTransparent(TImageAdjustments& attributes, double alpha) {
  TColorMatrix m = Identity();
  m[18] = float(alpha);
  attributes.Matrix = m;
}

void TGdipUIImage::ColorImage(TImageAdjustments& attributes, TUIColor color1, TUIColor color2) {
  attributes.Matrix = RecolorMatrix(color1, color2);
}

QRgb TGdipUIImage::Apply(const TImageAdjustments& adj, QRgb pixel) {
  if (adj.ColorKey && (pixel & 0xFFFFFFu) == *adj.ColorKey) return 0;
  float in[5] = {qRed(pixel) / 255.0f, qGreen(pixel) / 255.0f, qBlue(pixel) / 255.0f, qAlpha(pixel) / 255.0f, 1};
  float out[4] = {in[0], in[1], in[2], in[3]};
  if (adj.Matrix) {
    const TColorMatrix& m = *adj.Matrix;
    for (int j = 0; j < 4; ++j) {
      float v = 0;
      for (int i = 0; i < 5; ++i) v += in[i] * m[size_t(i * 5 + j)];
      out[j] = v;
    }
  }
  if (adj.Gamma && *adj.Gamma > 0)
    for (int j = 0; j < 3; ++j) out[j] = out[j] > 0 ? std::pow(std::min(out[j], 1.0f), *adj.Gamma) : 0;
  return qRgba(ToByte(out[0]), ToByte(out[1]), ToByte(out[2]), ToByte(out[3]));
}

// --- The image ---

TGdipUIImage::TGdipUIImage(QImage image, int32_t pixelFormat)
    : FImage(std::move(image)), FPixelFormat(pixelFormat) {}

TGdipUIImage::TGdipUIImage(TStream& stream) {
  stream.SetPosition(0);
  const int64_t size = stream.Size();
  if (size < 0 || size > std::numeric_limits<int32_t>::max()) Check(TGdipStatus::OutOfMemory);
  QByteArray bytes(qsizetype(size), Qt::Uninitialized);
  if (size > 0) stream.ReadAll(bytes.data(), size);
  Decode(bytes);
}

TGdipUIImage::TGdipUIImage(const QByteArray& bytes) { Decode(bytes); }

void TGdipUIImage::Decode(const QByteArray& bytes) {
  auto held = std::make_shared<QByteArray>(bytes);
  const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(held->constData()), size_t(held->size()));
  const TXlsImgType sniffed = TImageUtils::GetImageType(data);
  if (const TXlsImgType metafile = TMetafile::KindOf(data); metafile != TXlsImgType::Unknown) {
    DecodeMetafile(data, metafile);
    FBytes = std::move(held);
    return;
  }
  QBuffer buffer(held.get());
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(false);
  const QByteArray format = reader.format();
  if (format.isEmpty() && sniffed == TXlsImgType::Tiff) {
    QImage image = DecodeTiffPicture(data);
    if (image.isNull()) Check(TGdipStatus::UnknownImageFormat);
    FImage = std::move(image);
    FBytes = std::move(held);
    FRawFormat = TXlsImgType::Tiff;
    FPixelFormat = PixelFormatOf(FImage);
    return;
  }
  if (format.isEmpty()) Check(TGdipStatus::UnknownImageFormat);
  // The size the header claims is checked before any pixel memory is taken;
  // Qt's own limit stops a decoder that does not say its size up front.
  const QSize claimed = reader.size();
  if (claimed.isValid()) CheckDecodedSize(claimed.width(), claimed.height(), MaxDecodedBytes(held->size()));
  QImageReader::setAllocationLimit(int(kMaxImageBytes / (1024 * 1024)));
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    if (!claimed.isValid()) Check(TGdipStatus::OutOfMemory);
    Check(TGdipStatus::UnknownImageFormat);
  }
  FImage = std::move(image);
  FBytes = std::move(held);
  FRawFormat = RawFormatOf(format);
  FPixelFormat = PixelFormatOf(FImage);
  if (FRawFormat == TXlsImgType::Bmp) {
    // What the file holds, not what Qt widened it to.
    switch (TImageUtils::CalcBitsPerPixel(data, 14)) {
      case 1: FPixelFormat = PixelFormat::Indexed1; break;
      case 4: FPixelFormat = PixelFormat::Indexed4; break;
      case 8: FPixelFormat = PixelFormat::Indexed8; break;
      case 16: FPixelFormat = PixelFormat::RGB555; break;
      case 24: FPixelFormat = PixelFormat::RGB24; break;
      case 32: FPixelFormat = FImage.hasAlphaChannel() ? PixelFormat::ARGB32 : PixelFormat::RGB32; break;
      default: break;
    }
  }
}

// A metafile keeps its drawing; its pixels are the drawing at its size at
// the library's image resolution, on transparent (EMF) or white (WMF).
void TGdipUIImage::DecodeMetafile(std::span<const uint8_t> data, TXlsImgType kind) {
  QImage drawn;
  std::shared_ptr<const TMetafile> metafile = TMetafile::Read(data, kind, kMaxImageBytes / 4, drawn);
  const QSize size = metafile->Size();
  if (drawn.isNull()) RaiseCreatingImage(size.width(), size.height(), PixelFormat::ARGB32);
  FImage = std::move(drawn);
  const int dpm = DpmFromDpi(TZozConsts::Get_DpiForImages());
  FImage.setDotsPerMeterX(dpm);
  FImage.setDotsPerMeterY(dpm);
  FMetafile = std::move(metafile);
  FRawFormat = kind;
  FPixelFormat = PixelFormat::RGB32;
}

double TGdipUIImage::HorizontalResolution() const { return DpiFromDpm(FImage.dotsPerMeterX()); }
double TGdipUIImage::VerticalResolution() const { return DpiFromDpm(FImage.dotsPerMeterY()); }

double TGdipUIImage::Get_WidthInPoints() const {
  const double d = TZozConsts::Get_DpiForReadingImages();
  if (d != 0) return Get_Width() * 72 / d;
  const double r = HorizontalResolution();
  return r == 0 ? Get_Width() * 72 / 96 : Get_Width() * 72 / r;
}

double TGdipUIImage::Get_HeightInPoints() const {
  const double d = TZozConsts::Get_DpiForReadingImages();
  if (d != 0) return Get_Height() * 72 / d;
  const double r = VerticalResolution();
  return r == 0 ? Get_Height() * 72 / 96 : Get_Height() * 72 / r;
}

bool TGdipUIImage::IsLessThan32(int32_t pixelFormat) {
  switch (pixelFormat) {
    case PixelFormat::Indexed1:
    case PixelFormat::Indexed4:
    case PixelFormat::Indexed8:
    case PixelFormat::GrayScale16:
    case PixelFormat::RGB555:
    case PixelFormat::RGB565:
    case PixelFormat::RGB24: return true;
    default: return false;
  }
}

int32_t TGdipUIImage::ConvertImageDepth(TImageColorDepth depth) {
  switch (depth) {
    case TImageColorDepth::TrueColor: return PixelFormat::RGB24;
    case TImageColorDepth::Color256: return PixelFormat::Indexed8;
    case TImageColorDepth::BlackAndWhite: return PixelFormat::Indexed1;
    default: return PixelFormat::ARGB32;
  }
}

TXlsImgType TGdipUIImage::Save(TStream& stream, TXlsImgType imageType) {
  switch (imageType) {
    case TXlsImgType::Bmp: SaveAsBMPNot32(stream); break;
    case TXlsImgType::Png: WriteBytes(stream, Encode(FImage, "png")); break;
    case TXlsImgType::Jpeg: WriteBytes(stream, Encode(FImage, "jpeg")); break;
    case TXlsImgType::Gif: WriteBytes(stream, EncodeGif(FImage)); break;
    case TXlsImgType::Tiff:
      if (!QImageWriter::supportedImageFormats().contains("tiff"))
        TZozMessages::ThrowException(TZozErr::ErrInvalidImageFormat);
      WriteBytes(stream, Encode(FImage, "tiff"));
      break;
    default: TZozMessages::ThrowException(TZozErr::ErrInvalidImageFormat);
  }
  return imageType;
}

TXlsImgType TGdipUIImage::Save(const UString& fileName, TXlsImgType imageType) {
  if (imageType == TXlsImgType::Unknown) imageType = TUIImage::ImageTypeFromExtension(fileName);
  const QString name = QString::fromUtf16(fileName.data(), qsizetype(fileName.size()));
  TFileStream file(name.toStdString(), TFileMode::Create);
  return Save(file, imageType);
}

void TGdipUIImage::SaveAsBMPNot32(TStream& stream) {
  if (IsLessThan32(FPixelFormat)) {
    WriteBytes(stream, Encode(FImage, "bmp"));
    return;
  }
  std::unique_ptr<TGdipUIImage> bitmap =
      TGdipBitmapConstructor::CreateBitmap(TruncInt32(Get_Width()), TruncInt32(Get_Height()), PixelFormat::RGB24,
                                           HorizontalResolution(), VerticalResolution());
  QImage white = bitmap->FImage;
  white.fill(QColor(255, 255, 255, 255));
  {
    QPainter painter(&white);
    painter.drawImage(0, 0, FImage);
  }
  WriteBytes(stream, Encode(white, "bmp"));
}

std::unique_ptr<TUIImage> TGdipUIImage::GetImageWithAtts(const TUIRectangle& srcRect, int64_t transparentColor,
                                                         int32_t brightness, int32_t contrast, int32_t gamma,
                                                         TUIColor shadowColor, bool changedParams) {
  const int32_t x0 = ToInt32(srcRect.FX), y0 = ToInt32(srcRect.FY);
  const int32_t w = ToInt32(srcRect.FWidth), h = ToInt32(srcRect.FHeight);
  std::unique_ptr<TGdipUIImage> result =
      TGdipBitmapConstructor::CreateBitmap(w, h, PixelFormat::ARGB32, HorizontalResolution(), VerticalResolution());
  std::unique_ptr<TImageAdjustments> atts;
  if (transparentColor != -1) {
    atts = std::make_unique<TImageAdjustments>();
    const uint32_t r = uint32_t(transparentColor) & 0xFF, g = uint32_t(transparentColor >> 8) & 0xFF,
                   b = uint32_t(transparentColor >> 16) & 0xFF;
    atts->ColorKey = r << 16 | g << 8 | b;
  }
  if (gamma != 0) {
    if (!atts) atts = std::make_unique<TImageAdjustments>();
    atts->Gamma = float(gamma / 65536.0);
  }
  const int32_t dx = std::max(0, -x0), dy = std::max(0, -y0);
  const int32_t cw = std::min(ToInt32(Get_Width()), w + dx);
  const int32_t ch = std::min(ToInt32(Get_Height()), h + dy);
  if (changedParams) {
    if (!shadowColor.IsEmpty())
      MakeImageGray(atts, shadowColor);
    else
      AdjustImage(atts, brightness, contrast);
  }
  const QImage source = FImage.convertToFormat(QImage::Format_ARGB32);
  QImage& target = result->FImage;
  const int32_t sx0 = std::max(0, x0), sy0 = std::max(0, y0);
  for (int32_t j = 0; j < ch; ++j) {
    const int64_t sy = int64_t(sy0) + j, ty = int64_t(dy) + j;
    if (sy >= source.height() || ty >= target.height()) break;
    const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(int(sy)));
    QRgb* out = reinterpret_cast<QRgb*>(target.scanLine(int(ty)));
    for (int32_t i = 0; i < cw; ++i) {
      const int64_t sx = int64_t(sx0) + i, tx = int64_t(dx) + i;
      if (sx >= source.width() || tx >= target.width()) break;
      out[tx] = atts ? Apply(*atts, in[sx]) : in[sx];
    }
  }
  return result;
}

std::unique_ptr<TUIImage> TGdipUIImage::GetTextureBitmap(TUIImageAttributes* attributes) {
  std::unique_ptr<TGdipUIImage> copy = TGdipBitmapConstructor::CreateBitmap(*this);
  copy->FImage.setDotsPerMeterX(FImage.dotsPerMeterX());
  copy->FImage.setDotsPerMeterY(FImage.dotsPerMeterY());
  if (attributes == nullptr) return copy;
  auto* native = dynamic_cast<TGdipUIImageAttributes*>(attributes);
  if (native == nullptr) throw EDedoDivException(u"Invalid class typecast");
  std::unique_ptr<TGdipUIImage> target = ApplyToCopy(copy->FImage, native->Handle(), PixelFormat::ARGB32);
  const int dpm = DpmFromDpi(TZozConsts::Get_DpiForImages());
  target->FImage.setDotsPerMeterX(dpm);
  target->FImage.setDotsPerMeterY(dpm);
  return target;
}

std::unique_ptr<TGdipUIImage> TGdipUIImage::ConvertImage(const TColorMatrix& matrix) const {
  TImageAdjustments adjustments;
  adjustments.Matrix = matrix;
  std::unique_ptr<TGdipUIImage> result = ApplyToCopy(FImage, adjustments, PixelFormat::PARGB32);
  const int dpm = DpmFromDpi(TZozConsts::Get_DpiForImages());
  result->FImage.setDotsPerMeterX(dpm);
  result->FImage.setDotsPerMeterY(dpm);
  return result;
}

std::unique_ptr<TUIImage> TGdipUIImage::ConvertToBiLevel() { return ConvertImage(BiLevelMatrix()); }
std::unique_ptr<TUIImage> TGdipUIImage::ConvertToGrayscale() { return ConvertImage(GrayMatrix()); }

// The picture saved as GIF, which holds at most 256 colours, and read again
// as the palette picture it is.
std::unique_ptr<TUIImage> TGdipUIImage::ConvertTo256Colors() {
  auto gif = std::make_unique<TGdipUIImage>(EncodeGif(FImage));
  gif->FImage = ToGifPalette(gif->FImage);
  gif->FPixelFormat = PixelFormat::Indexed8;
  return gif;
}

// A bitmap of the picture's size (rounded to even) gets the picture drawn at
// (x, y) in it; the bitmap is then drawn on the painter at its origin, scaled.
void TGdipUIImage::ToNativeImage(double x, double y, intptr_t nativeImageHandle, double scale) {
  if (nativeImageHandle == 0) Check(TGdipStatus::InvalidParameter);
  QPainter& target = *reinterpret_cast<QPainter*>(nativeImageHandle);
  const int w = int(std::nearbyint(Get_Width())), h = int(std::nearbyint(Get_Height()));
  QImage bitmap(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
  if (bitmap.isNull()) Check(TGdipStatus::OutOfMemory);
  bitmap.fill(Qt::transparent);
  {
    QPainter painter(&bitmap);
    painter.drawImage(QRectF(x, y, Get_Width(), Get_Height()), FImage);
  }
  target.drawImage(QRectF(0, 0, bitmap.width() * scale, bitmap.height() * scale), bitmap,
                   QRectF(0, 0, bitmap.width(), bitmap.height()));
}

std::unique_ptr<TUIImage> TGdipUIImage::RasterMetafile(const TUIRectangle& coords) {
  const double dpi = TZozConsts::Get_DpiForImages();
  int32_t w = TruncInt32(coords.FWidth * dpi / 96), h = TruncInt32(coords.FHeight * dpi / 96);
  if (w < 2000 && h < 2000) w *= 2, h *= 2;
  std::unique_ptr<TGdipUIImage> bitmap = TGdipBitmapConstructor::CreateBitmap(w, h);
  if (w > 0 && h > 0) {
    QPainter painter(&bitmap->FImage);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    if (FMetafile)
      painter.drawImage(0, 0, FMetafile->Render(w, h));
    else
      painter.drawImage(QRect(0, 0, w, h), FImage);
  }
  return bitmap;
}

std::unique_ptr<TUIMultiPageSaver> TGdipUIImage::SaveStart(TStream& outStream, TImageExportType exportType,
                                                          int32_t) {
  const int32_t count = exportType == TImageExportType::Fax || exportType == TImageExportType::Fax4 ? 2 : 1;
  return std::make_unique<TGdipUIMultiPageParameters>(outStream, count, exportType, FImage);
}

std::unique_ptr<TGdipUIImage> TGdipUIImage::Clone() const {
  if (FBytes) return std::make_unique<TGdipUIImage>(*FBytes);
  if (FImage.isNull()) return nullptr;
  return std::make_unique<TGdipUIImage>(FImage.copy(), FPixelFormat);
}

// --- Bitmaps ---

std::unique_ptr<TGdipUIImage> TGdipBitmapConstructor::CreateBitmap(int32_t width, int32_t height,
                                                                   int32_t pixelFormat, double dpiX,
                                                                   double dpiY) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  const QImage::Format format = QtFormat(pixelFormat);
  const int64_t bits = std::max<int32_t>(BitsOf(pixelFormat), 32);
  if (format == QImage::Format_Invalid || int64_t(width) * height * bits / 8 > kMaxImageBytes)
    RaiseCreatingImage(width, height, pixelFormat);
  QImage image(width, height, format);
  if (image.isNull()) RaiseCreatingImage(width, height, pixelFormat);
  if (format == QImage::Format_Mono) {
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  } else if (format == QImage::Format_Indexed8) {
    QList<QRgb> grey(256);
    for (int i = 0; i < 256; ++i) grey[i] = qRgb(i, i, i);
    image.setColorTable(grey);
  }
  image.fill(0);
  image.setDotsPerMeterX(DpmFromDpi(dpiX));
  image.setDotsPerMeterY(DpmFromDpi(dpiY));
  return std::make_unique<TGdipUIImage>(std::move(image), pixelFormat);
}

std::unique_ptr<TGdipUIImage> TGdipBitmapConstructor::CreateBitmap(int32_t width, int32_t height) {
  const double dpi = TZozConsts::Get_DpiForImages();
  return CreateBitmap(width, height, PixelFormat::ARGB32, dpi, dpi);
}

std::unique_ptr<TGdipUIImage> TGdipBitmapConstructor::CreateBitmap(const TGdipUIImage& image) {
  std::unique_ptr<TGdipUIImage> bitmap = CreateBitmap(image.Handle().width(), image.Handle().height());
  QImage copy = image.Handle().convertToFormat(QImage::Format_ARGB32);
  copy.setDotsPerMeterX(bitmap->Handle().dotsPerMeterX());
  copy.setDotsPerMeterY(bitmap->Handle().dotsPerMeterY());
  return std::make_unique<TGdipUIImage>(std::move(copy), PixelFormat::ARGB32);
}

}  // namespace dedodiv
