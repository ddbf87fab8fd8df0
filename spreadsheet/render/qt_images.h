#pragma once
// Pictures of the Qt back-end: decoding from a stream (checked against a
// size cap before any pixel memory is taken), the pixel format and raw format
// the decoded picture reports, saving as PNG, JPEG, GIF or BMP (a picture of 32
// bits or more as a 24-bit BMP blended on white), and colour conversions through
// 5 x 5 colour matrices applied pixel by pixel.
//
// A metafile (WMF, EMF) keeps its drawing (qt_metafiles.h): its pixels are
// the drawing at its own size, and its raster copies are drawn afresh at the
// size asked for. Metafiles are not written: saving as EMF or WMF raises
// "Invalid image format.".

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "spreadsheet/drawing/ui_image.h"
#include "spreadsheet/render/qt_runtime.h"

namespace dedodiv {

class TMetafile;
class TStream;

// The pixel formats, numbered as the library's messages and callers know them.
namespace PixelFormat {
constexpr int32_t Indexed1 = 196865, Indexed4 = 197634, Indexed8 = 198659, GrayScale16 = 1052676,
                  RGB555 = 135173, RGB565 = 135174, ARGB1555 = 397319, RGB24 = 137224, RGB32 = 139273,
                  ARGB32 = 2498570, PARGB32 = 925707, RGB48 = 1060876, ARGB64 = 3424269, PARGB64 = 1851406;
}

// The most bytes a picture may take decoded (32 bits a pixel); larger ones
// raise ErrCreatingImage before any pixel memory is taken.
constexpr int64_t kMaxImageBytes = int64_t(256) * 1024 * 1024;
// A picture's decoded size is bounded by its own size too, so that a few
// bytes whose header promises a huge bitmap cost no more than a few bytes
// should: at most kDecodedBytesPerByte bytes decoded per byte of the file
// (no picture format compresses real pixels further), and never less than
// kMinDecodedBytesLimit, which any small picture fits in.
constexpr int64_t kDecodedBytesPerByte = 4096;
constexpr int64_t kMinDecodedBytesLimit = int64_t(16) * 1024 * 1024;
// The most bytes a picture of `pictureBytes` bytes may take decoded.
int64_t MaxDecodedBytes(int64_t pictureBytes);

// What an image-attributes object does to the pixels drawn through it.
struct TImageAdjustments {
  std::optional<TColorMatrix> Matrix;
  std::optional<uint32_t> ColorKey;  // 0xRRGGBB made transparent
  std::optional<float> Gamma;
};

class TGdipUIImageAttributes : public TUIImageAttributes {
 public:
  void DoMakeTransparent(double opacity) override;
  void DoColorImage(TUIColor bgColor, TUIColor fgColor) override;
  const TImageAdjustments& Handle() const { return FAtts; }
  TImageAdjustments& Handle() { return FAtts; }

 private:
  TImageAdjustments FAtts;
};

class TGdipUIImage : public TUIImage {
 public:
  // Over a picture made in memory: raw format Unknown, no bytes to reload.
  TGdipUIImage(QImage image, int32_t pixelFormat);
  // Decodes the whole content of the stream (from its start); the stream is
  // left at its end. Raises ErrCreatingImage for a picture beyond
  // MaxDecodedBytes of its size and the status UnknownImageFormat for bytes
  // no decoder reads.
  explicit TGdipUIImage(TStream& stream);
  explicit TGdipUIImage(const QByteArray& bytes);

  double Get_Width() const override { return FImage.width(); }
  double Get_Height() const override { return FImage.height(); }
  double Get_WidthInPoints() const override;
  double Get_HeightInPoints() const override;
  TXlsImgType Get_RawFormat() const override { return FRawFormat; }
  bool Get_IsMetafile() const override { return FMetafile != nullptr; }
  bool Get_Is8bitGrayscale() const override { return FPixelFormat == PixelFormat::Indexed8; }
  TXlsImgType Save(TStream& stream, TXlsImgType imageType) override;
  TXlsImgType Save(const UString& fileName, TXlsImgType imageType) override;
  std::unique_ptr<TUIImage> GetImageWithAtts(const TUIRectangle& srcRect, int64_t transparentColor,
                                             int32_t brightness, int32_t contrast, int32_t gamma,
                                             TUIColor shadowColor, bool changedParams) override;
  std::unique_ptr<TUIImage> GetTextureBitmap(TUIImageAttributes* attributes) override;
  std::unique_ptr<TUIImage> ConvertToBWDither() override { return ConvertToBiLevel(); }
  std::unique_ptr<TUIImage> ConvertToBiLevel() override;
  std::unique_ptr<TUIImage> ConvertToGrayscale() override;
  std::unique_ptr<TUIImage> ConvertTo256Colors() override;
  // Draws on the QPainter the handle points at, scaled (see qt_images.cpp).
  void ToNativeImage(double x, double y, intptr_t nativeImageHandle, double scale) override;
  std::unique_ptr<TUIImage> RasterMetafile(const TUIRectangle& coords) override;
  // A multi-page TIFF with this picture as its first page; the integer is
  // not used (Fax and Fax4 bring their compression).
  std::unique_ptr<TUIMultiPageSaver> SaveStart(TStream& outStream, TImageExportType exportType,
                                              int32_t paramCount) override;

  // The picture drawn through the matrix, premultiplied 32-bit at the
  // library's image resolution.
  std::unique_ptr<TGdipUIImage> ConvertImage(const TColorMatrix& matrix) const;
  // An independent copy; reloaded from the picture's bytes when it has them.
  std::unique_ptr<TGdipUIImage> Clone() const;
  // Writes a BMP: the picture itself when it has fewer than 32 bits a pixel,
  // else a 24-bit copy blended on opaque white.
  void SaveAsBMPNot32(TStream& stream);

  const QImage& Handle() const { return FImage; }
  // The pixels to paint on: the picture no longer stands for the bytes (or
  // the metafile drawing) it was decoded from, so copies are made from the
  // pixels.
  QImage& MutableHandle() {
    FBytes.reset();
    FMetafile.reset();
    return FImage;
  }
  int32_t Get_PixelFormat() const { return FPixelFormat; }
  // Dots per inch; 0 when the picture has none.
  double HorizontalResolution() const;
  double VerticalResolution() const;

  static bool IsLessThan32(int32_t pixelFormat);
  static int32_t ConvertImageDepth(TImageColorDepth depth);
  // The matrices of the adjustments; each makes the adjustments when null.
  static void AdjustImage(std::unique_ptr<TImageAdjustments>& attributes, int32_t brightness, int32_t contrast);
  static void MakeImageGray(std::unique_ptr<TImageAdjustments>& attributes, TUIColor color);
  static void MakeTransparent(TImageAdjustments& attributes, double alpha);
  static void ColorImage(TImageAdjustments& attributes, TUIColor color1, TUIColor color2);
  static TColorMatrix BiLevelMatrix();
  static TColorMatrix GrayMatrix();
  static TColorMatrix AdjustMatrix(int32_t brightness, int32_t contrast);
  static TColorMatrix RecolorMatrix(TUIColor color1, TUIColor color2);
  // The pixel drawn through the adjustments (non-premultiplied ARGB).
  static QRgb Apply(const TImageAdjustments& adjustments, QRgb pixel);

 private:
  void Decode(const QByteArray& bytes);
  void DecodeMetafile(std::span<const uint8_t> data, TXlsImgType kind);

  QImage FImage;
  std::shared_ptr<const QByteArray> FBytes;
  std::shared_ptr<const TMetafile> FMetafile;
  TXlsImgType FRawFormat = TXlsImgType::Unknown;
  int32_t FPixelFormat = PixelFormat::ARGB32;
};

// The empty bitmaps every picture-making operation starts from.
struct TGdipBitmapConstructor {
  // A width or height below 1 becomes 1; ErrCreatingImage (height, width,
  // pixel format) when the bitmap cannot be made or is beyond the size cap.
  static std::unique_ptr<TGdipUIImage> CreateBitmap(int32_t width, int32_t height, int32_t pixelFormat,
                                                    double dpiX, double dpiY);
  // 32-bit ARGB at the library's image resolution.
  static std::unique_ptr<TGdipUIImage> CreateBitmap(int32_t width, int32_t height);
  // A 32-bit ARGB copy of the picture.
  static std::unique_ptr<TGdipUIImage> CreateBitmap(const TGdipUIImage& image);
};

}  // namespace dedodiv
