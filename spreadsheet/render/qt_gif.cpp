// GIF encoding: the palette, and the file through giflib.

#include "spreadsheet/render/qt_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "spreadsheet/render/qt_runtime.h"

namespace dedodiv {

namespace {

int AppendBytes(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

// The pixels as palette indexes, with the palette; `transparent` is the
// index of the see-through colour, -1 when no pixel is.
struct TIndexedPicture {
  std::vector<GifByteType> Pixels;
  std::vector<GifColorType> Palette;
  int Transparent = -1;
};

TIndexedPicture ToPalette(const QImage& argb) {
  TIndexedPicture out;
  const int w = argb.width(), h = argb.height();
  bool clear = false;
  std::unordered_map<uint32_t, GifByteType> exact;
  bool fits = true;
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      if (qAlpha(line[x]) < 128) {
        clear = true;
        continue;
      }
      if (!fits) continue;
      const uint32_t rgb = line[x] & 0xFFFFFFu;
      if (exact.count(rgb) != 0) continue;
      if (exact.size() >= 256) {
        fits = false;
        continue;
      }
      exact.emplace(rgb, GifByteType(exact.size()));
    }
  }
  // The see-through colour needs an entry of its own.
  if (fits && clear && exact.size() == 256) fits = false;
  if (fits) {
    out.Palette.resize(exact.size());
    for (const auto& [rgb, index] : exact)
      out.Palette[index] = GifColorType{GifByteType(rgb >> 16), GifByteType(rgb >> 8), GifByteType(rgb)};
  } else {
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) out.Palette.push_back({GifByteType(r * 51), GifByteType(g * 51), GifByteType(b * 51)});
  }
  if (clear) {
    out.Transparent = int(out.Palette.size());
    out.Palette.push_back({0, 0, 0});
  }
  out.Pixels.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    GifByteType* row = out.Pixels.data() + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x) {
      const QRgb p = line[x];
      if (qAlpha(p) < 128)
        row[x] = GifByteType(out.Transparent);
      else if (fits)
        row[x] = exact.at(p & 0xFFFFFFu);
      else
        row[x] = GifByteType((qRed(p) + 25) / 51 * 36 + (qGreen(p) + 25) / 51 * 6 + (qBlue(p) + 25) / 51);
    }
  }
  return out;
}

}  // namespace

QImage ToGifPalette(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  if (argb.isNull()) Check(TGdipStatus::OutOfMemory);
  const TIndexedPicture picture = ToPalette(argb);
  QImage indexed(argb.size(), QImage::Format_Indexed8);
  if (indexed.isNull()) Check(TGdipStatus::OutOfMemory);
  QList<QRgb> table;
  for (const GifColorType& c : picture.Palette) table.push_back(qRgb(c.Red, c.Green, c.Blue));
  if (picture.Transparent >= 0) table[picture.Transparent] = qRgba(0, 0, 0, 0);
  indexed.setColorTable(table);
  for (int y = 0; y < argb.height(); ++y)
    std::copy_n(picture.Pixels.data() + size_t(y) * size_t(argb.width()), argb.width(), indexed.scanLine(y));
  indexed.setDotsPerMeterX(image.dotsPerMeterX());
  indexed.setDotsPerMeterY(image.dotsPerMeterY());
  return indexed;
}

QByteArray EncodeGif(const QImage& image) {
  if (image.width() > 65535 || image.height() > 65535) Check(TGdipStatus::ValueOverflow);
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  if (argb.isNull()) Check(TGdipStatus::OutOfMemory);
  const TIndexedPicture picture = ToPalette(argb);
  // The colour table's size is a power of two, at least 2.
  int bits = 1;
  while ((1 << bits) < int(picture.Palette.size())) ++bits;
  std::vector<GifColorType> table(size_t(1) << bits, GifColorType{0, 0, 0});
  std::copy(picture.Palette.begin(), picture.Palette.end(), table.begin());

  QByteArray out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, &AppendBytes, &error);
  if (gif == nullptr) Check(TGdipStatus::OutOfMemory);
  ColorMapObject* map = GifMakeMapObject(int(table.size()), table.data());
  bool ok = map != nullptr;
  if (ok) {
    EGifSetGifVersion(gif, true);
    ok = EGifPutScreenDesc(gif, argb.width(), argb.height(), bits, 0, map) == GIF_OK;
  }
  if (ok && picture.Transparent >= 0) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.DelayTime = 0;
    control.TransparentColor = picture.Transparent;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
  }
  if (ok) ok = EGifPutImageDesc(gif, 0, 0, argb.width(), argb.height(), false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < argb.height(); ++y)
    ok = EGifPutLine(gif, const_cast<GifByteType*>(picture.Pixels.data()) + size_t(y) * size_t(argb.width()),
                     argb.width()) == GIF_OK;
  if (map != nullptr) GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (!ok) Check(TGdipStatus::GenericError);
  return out;
}

}  // namespace dedodiv
