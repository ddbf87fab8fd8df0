#pragma once
// The decoded picture of the graphics back-end: its size and format, and
// saving it in another format. FromStream and the file-extension lookup live
// here; the rest is the back-end's.

#include <memory>
#include <string>

#include "spreadsheet/core/object_base.h"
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

  // The picture the installed back-end decodes from the stream.
  static std::unique_ptr<TUIImage> FromStream(TStream& stream);
  // The format a file name's extension names (".jpg" and ".jpeg" Jpeg, ".tif"
  // and ".tiff" Tiff, ...); Png for any other extension.
  static TXlsImgType ImageTypeFromExtension(const UString& fileName);
};

}  // namespace dedodiv
