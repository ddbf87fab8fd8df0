// Metafiles: EMF through libemf2svg and QtSvg, WMF through libwmf.

#include "spreadsheet/render/qt_metafiles.h"

#include <QPainter>
#include <QSvgRenderer>
#include <emf2svg.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/crypto.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/render/child_process.h"
#include "spreadsheet/render/qt_runtime.h"
#include "spreadsheet/render/wmf_player.h"

namespace dedodiv {

namespace {

uint32_t U32(std::span<const uint8_t> d, size_t at) {
  return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}
uint16_t U16(std::span<const uint8_t> d, size_t at) { return uint16_t(d[at] | d[at + 1] << 8); }
int32_t I32(std::span<const uint8_t> d, size_t at) { return int32_t(U32(d, at)); }

// The EMF header record: type 1, at least 88 bytes, " EMF" at offset 40.
bool IsEmf(std::span<const uint8_t> d) {
  return d.size() >= 88 && U32(d, 0) == 1 && U32(d, 4) >= 88 && U32(d, 4) <= d.size() &&
         std::memcmp(d.data() + 40, " EMF", 4) == 0;
}

// A WMF: the placeable header's key, or the plain header (type 1 or 2, nine
// words long, version 1 or 3).
bool IsWmf(std::span<const uint8_t> d) {
  if (d.size() >= 22 && U32(d, 0) == 0x9AC6CDD7u) return true;
  return d.size() >= 18 && (U16(d, 0) == 1 || U16(d, 0) == 2) && U16(d, 2) == 9 &&
         (U16(d, 4) == 0x0300 || U16(d, 4) == 0x0100);
}

// An EMF's size at 96 dots per inch: its frame is in hundredths of a
// millimetre; a header without a frame falls back on its bounds in pixels.
QSize EmfSize(std::span<const uint8_t> d) {
  const double frameW = double(I32(d, 32)) - I32(d, 24), frameH = double(I32(d, 36)) - I32(d, 28);
  if (frameW > 0 && frameH > 0)
    return QSize(int(std::min(std::nearbyint(frameW * 96 / 2540), 2e9)),
                 int(std::min(std::nearbyint(frameH * 96 / 2540), 2e9)));
  const double boundsW = double(I32(d, 16)) - I32(d, 8) + 1, boundsH = double(I32(d, 20)) - I32(d, 12) + 1;
  if (boundsW > 0 && boundsH > 0) return QSize(int(std::min(boundsW, 2e9)), int(std::min(boundsH, 2e9)));
  return QSize();
}

// The frame in the coordinates of libemf2svg's drawing, which are the
// reference device's pixels shifted by the bounds' corner; empty when the
// header gives no device size.
QRectF EmfFrameInSvg(std::span<const uint8_t> d) {
  const double deviceW = I32(d, 72), deviceH = I32(d, 76), millimetresW = I32(d, 80), millimetresH = I32(d, 84);
  if (!(deviceW > 0 && deviceH > 0 && millimetresW > 0 && millimetresH > 0)) return QRectF();
  const double sx = deviceW / (millimetresW * 100), sy = deviceH / (millimetresH * 100);
  const QRectF frame(I32(d, 24) * sx - I32(d, 8), I32(d, 28) * sy - I32(d, 12), (double(I32(d, 32)) - I32(d, 24)) * sx,
                     (double(I32(d, 36)) - I32(d, 28)) * sy);
  return frame.isValid() ? frame : QRectF();
}

// libemf2svg runs in a child process, like libwmf (wmf_player.h).
TChildEnd EmfToSvg(std::span<const uint8_t> d, TWorkDeadline deadline, QByteArray& svg) {
  const TChildResult result = RunInChildProcess([&]() -> std::optional<std::vector<uint8_t>> {
    std::vector<char> contents(d.begin(), d.end());
    // Without a name space prefix: libemf2svg closes some elements without it.
    char noPrefix[] = "";
    generatorOptions options{};
    options.nameSpace = noPrefix;
    options.svgDelimiter = true;
    char* out = nullptr;
    size_t length = 0;
    const int done = emf2svg(contents.data(), contents.size(), &out, &length, &options);
    std::optional<std::vector<uint8_t>> text;
    if (done && out != nullptr && length > 0) text.emplace(out, out + length);
    std::free(out);
    return text;
  }, deadline);
  if (result.End == TChildEnd::Done)
    svg = QByteArray(reinterpret_cast<const char*>(result.Bytes.data()), qsizetype(result.Bytes.size()));
  return result.End;
}

using TDigest = std::array<uint8_t, 32>;

TDigest DigestOf(std::span<const uint8_t> data) {
  TDigest digest{};
  platform::ShaHasher sha(256);
  sha.Update(data);
  sha.Final(digest);
  return digest;
}

// The metafiles whose libraries failed or ran out of time in this process,
// by digest; the oldest are forgotten past kRemembered of them.
class TFailedMetafiles {
 public:
  static constexpr size_t kRemembered = 4096;

  static TFailedMetafiles& Get() {
    static TFailedMetafiles failed;
    return failed;
  }
  std::optional<TChildEnd> Find(const TDigest& digest) {
    std::lock_guard<std::mutex> lock(FMutex);
    const auto it = FEnds.find(digest);
    if (it == FEnds.end()) return std::nullopt;
    return it->second;
  }
  void Remember(const TDigest& digest, TChildEnd end) {
    std::lock_guard<std::mutex> lock(FMutex);
    if (!FEnds.emplace(digest, end).second) return;
    FOrder.push_back(digest);
    if (FOrder.size() > kRemembered) {
      FEnds.erase(FOrder.front());
      FOrder.pop_front();
    }
  }

 private:
  std::mutex FMutex;
  std::map<TDigest, TChildEnd> FEnds;
  std::deque<TDigest> FOrder;
};

// Returns for a child that did its work; raises for one that did not: a
// timeout as such, anything else as a picture that cannot be read. A failure
// or timeout is remembered first; a child that could not be started says
// nothing of the picture.
void CheckChild(const TDigest& digest, TChildEnd end) {
  if (end == TChildEnd::Done) return;
  if (end == TChildEnd::Failed || end == TChildEnd::TimedOut) TFailedMetafiles::Get().Remember(digest, end);
  if (end == TChildEnd::TimedOut) throw EGeneralException(u"The metafile took too long to draw.");
  Check(TGdipStatus::UnknownImageFormat);
}

// Raises at once for a metafile remembered as failed.
void CheckNotFailedBefore(const TDigest& digest) {
  if (const std::optional<TChildEnd> end = TFailedMetafiles::Get().Find(digest)) CheckChild(digest, *end);
}

QImage PngToImage(const std::vector<uint8_t>& png, int32_t width, int32_t height) {
  QImage image;
  if (!image.loadFromData(png.data(), qsizetype(png.size()), "PNG") || image.size() != QSize(width, height))
    Check(TGdipStatus::OutOfMemory);
  return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

TXlsImgType TMetafile::KindOf(std::span<const uint8_t> data) {
  if (IsEmf(data)) return TXlsImgType::Emf;
  if (IsWmf(data)) return TXlsImgType::Wmf;
  return TXlsImgType::Unknown;
}

std::shared_ptr<const TMetafile> TMetafile::Read(std::span<const uint8_t> data, TXlsImgType kind,
                                                 int64_t maxPixels, QImage& drawn) {
  drawn = QImage();
  auto picture = std::make_shared<TMetafile>();
  picture->FKind = kind;
  picture->FDigest = DigestOf(data);
  CheckNotFailedBefore(picture->FDigest);
  const TWorkDeadline deadline = UntrustedWorkDeadline();
  if (kind == TXlsImgType::Emf && IsEmf(data)) {
    picture->FSize = EmfSize(data);
    CheckChild(picture->FDigest, EmfToSvg(data, deadline, picture->FSvg));
    picture->FFrame = EmfFrameInSvg(data);
    // A drawing QtSvg cannot read fails as the child's work would have.
    if (picture->FSvg.isEmpty() || !QSvgRenderer(picture->FSvg).isValid())
      CheckChild(picture->FDigest, TChildEnd::Failed);
  } else if (kind == TXlsImgType::Wmf && IsWmf(data)) {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> png;
    CheckChild(picture->FDigest, TWmfPlayer::Open(data, maxPixels, deadline, w, h, png));
    picture->FSize = QSize(w, h);
    picture->FBytes = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    if (!png.empty()) drawn = PngToImage(png, w, h);
    return picture;
  }
  if (picture->FSize.isEmpty()) Check(TGdipStatus::UnknownImageFormat);
  if (int64_t(picture->FSize.width()) * picture->FSize.height() <= maxPixels)
    drawn = picture->Render(picture->FSize.width(), picture->FSize.height());
  return picture;
}

QImage TMetafile::Render(int32_t width, int32_t height) const {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (FKind == TXlsImgType::Wmf) {
    CheckNotFailedBefore(FDigest);
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(FBytes.constData()), size_t(FBytes.size()));
    std::vector<uint8_t> png;
    CheckChild(FDigest, TWmfPlayer::Play(data, width, height, UntrustedWorkDeadline(), png));
    return PngToImage(png, width, height);
  }
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) Check(TGdipStatus::OutOfMemory);
  image.fill(Qt::transparent);
  {
    QSvgRenderer svg(FSvg);
    // The frame fills the picture, as in the system's own player.
    if (FFrame.isValid()) svg.setViewBox(FFrame);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    svg.render(&painter, QRectF(0, 0, width, height));
  }
  return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace dedodiv
