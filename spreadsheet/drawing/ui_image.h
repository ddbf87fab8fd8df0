#pragma once
// The decoded picture of the graphics back-end: its size and format, and
// saving it in another format. FromStream and the file-extension lookup live
// here; the rest is the back-end's.

#include <memory>
#include <string>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/drawing/ui_graphics.h"
#include "spreadsheet/values/xls_img_type.h"

namespace dedodiv {

class TStream;
using UString = std::u16string;

class TUIImage : public TDedoDivObject {
 public:
  virtual double Get_Width() const = 0;
  virtual double Get_Height() const = 0;
  virtual double Get_WidthInPoints() const = 0;
  virtual double Get_HeightInPoints() const = 0;
  virtual TXlsImgType Get_RawFormat() const = 0;
  virtual bool Get_IsMetafile() const = 0;
  virtual bool Get_Is8bitGrayscale() const = 0;
  // Encodes the picture in the given format, or in the nearest one the
  // back-end can write; returns the format written.
  virtual TXlsImgType Save(TStream& stream, TXlsImgType imageType) = 0;
  virtual TXlsImgType Save(const UString& fileName, TXlsImgType imageType) = 0;
  // The part of the picture in the source rectangle with the given
  // transparent colour, brightness, contrast, gamma and shadow applied.
  virtual std::unique_ptr<TUIImage> GetImageWithAtts(const TUIRectangle& srcRect, int64_t transparentColor,
                                                     int32_t brightness, int32_t contrast, int32_t gamma,
                                                     TUIColor shadowColor, bool changedParams) = 0;
  virtual std::unique_ptr<TUIImage> GetTextureBitmap(TUIImageAttributes* attributes) = 0;
  virtual std::unique_ptr<TUIImage> ConvertToBWDither() = 0;
  virtual std::unique_ptr<TUIImage> ConvertToBiLevel() = 0;
  virtual std::unique_ptr<TUIImage> ConvertToGrayscale() = 0;
  virtual std::unique_ptr<TUIImage> ConvertTo256Colors() = 0;
  virtual void ToNativeImage(double x, double y, intptr_t nativeImageHandle, double scale) = 0;
  virtual std::unique_ptr<TUIImage> RasterMetafile(const TUIRectangle& coords) = 0;
  // Starts a multi-page file of the export type in the stream.
  virtual std::unique_ptr<TUIMultiPageSaver> SaveStart(TStream& outStream, TImageExportType exportType,
                                                      int32_t paramCount) = 0;

  // The picture the installed back-end decodes from the stream.
  static std::unique_ptr<TUIImage> FromStream(TStream& stream);
  // The format a file name's extension names (".jpg" and ".jpeg" Jpeg, ".tif"
  // and ".tiff" Tiff, ...); Png for any other extension.
  static TXlsImgType ImageTypeFromExtension(const UString& fileName);
};

}  // namespace dedodiv
