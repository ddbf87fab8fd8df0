#pragma once
// Metafile pictures of the Qt back-end: an EMF is turned into SVG by
// libemf2svg and drawn by QtSvg (its EMF+ records are not read: pictures that
// carry them carry the plain records too); a WMF, with or without its
// placeable header, is played by libwmf (wmf_player.h). Either is drawn
// stretched over any number of pixels. Both libraries run in a child process
// (child_process.h), so a picture they crash on or hang over is one that
// cannot be read; reading a picture and drawing it at its own size share one
// deadline. A metafile whose libraries failed or ran out of time is
// remembered for the rest of the process (by its bytes' digest) and is never
// handed to them again: reading or drawing it raises at once.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "spreadsheet/values/xls_img_type.h"

namespace dedodiv {

class TMetafile {
 public:
  // Emf or Wmf for bytes whose header is one; Unknown otherwise.
  static TXlsImgType KindOf(std::span<const uint8_t> data);
  // Reads the picture of that kind and, when it has at most `maxPixels`
  // pixels, draws it at its own size into `drawn` as Render does (else
  // `drawn` is left null), all within one deadline. Raises the status
  // UnknownImageFormat when it cannot be read, has no size or cannot be
  // drawn, and "The metafile took too long to draw." when its libraries ran
  // out of time.
  static std::shared_ptr<const TMetafile> Read(std::span<const uint8_t> data, TXlsImgType kind, int64_t maxPixels,
                                               QImage& drawn);

  TXlsImgType Kind() const { return FKind; }
  // The picture's size in pixels at 96 dots per inch (an EMF's frame, a WMF's
  // bounds in its units per inch).
  QSize Size() const { return FSize; }
  // The picture stretched over width x height pixels (each at least 1),
  // 32-bit ARGB; what it leaves unpainted is transparent in an EMF and white
  // in a WMF. The status OutOfMemory when the pixels cannot be had,
  // UnknownImageFormat when libwmf cannot play the picture, and the error of
  // a timeout as Read when it runs out of time (each drawing of a WMF has
  // the time of one picture).
  QImage Render(int32_t width, int32_t height) const;

 private:
  std::array<uint8_t, 32> FDigest{};
  TXlsImgType FKind = TXlsImgType::Unknown;
  QSize FSize;
  QByteArray FSvg;    // EMF
  QRectF FFrame;      // EMF: the part of the SVG drawing the picture shows
  QByteArray FBytes;  // WMF
};

}  // namespace dedodiv
