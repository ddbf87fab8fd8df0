#pragma once
// Helpers of the render suites: fixture paths, the members of a zip file,
// pictures decoded to plain RGBA rows for comparing pixels, and pictures of
// the back-end loaded from and saved to bytes, and a short time for the
// metafile libraries.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/zip_reader.h"
#include "spreadsheet/render/child_process.h"
#include "spreadsheet/render/qt_images.h"

namespace dedodiv::render_test {

inline std::string Fixture(const std::string& name) { return std::string(MARKVANE_FIXTURES) + "/" + name; }

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Every member of a zip archive: name -> bytes.
inline std::map<std::string, std::vector<uint8_t>> Members(const std::vector<uint8_t>& archive) {
  TZippyReader zip(false);
  zip.Open(TMemoryStream_Create(archive));
  std::map<std::string, std::vector<uint8_t>> members;
  for (int32_t i = 0; i < zip.FileList().Count(); ++i) {
    const TZipFileInfo& info = zip.FileList().ItemsByIndex(i);
    std::unique_ptr<TStream> stream = zip.GetFile(info);
    std::vector<uint8_t> data;
    uint8_t buffer[4096];
    for (int64_t n; (n = stream->Read(buffer, sizeof buffer)) > 0;) data.insert(data.end(), buffer, buffer + n);
    members[std::string(info.FileName.begin(), info.FileName.end())] = std::move(data);
  }
  return members;
}

inline QByteArray ToQ(const std::vector<uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

inline std::vector<uint8_t> FromQ(const QByteArray& bytes) {
  return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()),
                              reinterpret_cast<const uint8_t*>(bytes.constData()) + bytes.size());
}

// The picture as Qt's decoder reads it; a null image when it cannot.
inline QImage Decode(const std::vector<uint8_t>& bytes) {
  QImage image;
  image.loadFromData(ToQ(bytes));
  return image;
}

inline std::vector<uint8_t> Encode(const QImage& image, const char* format) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, format).write(image);
  return FromQ(out);
}

// Row by row, R G B A a pixel, as hex.
inline std::string RgbaHex(const QImage& image) {
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (int y = 0; y < rgba.height(); ++y) {
    const uint8_t* line = rgba.constScanLine(y);
    for (int x = 0; x < rgba.width() * 4; ++x) {
      hex += digits[line[x] >> 4];
      hex += digits[line[x] & 15];
    }
  }
  return hex;
}

// The back-end's picture decoded from the bytes.
inline std::unique_ptr<TGdipUIImage> Load(const std::vector<uint8_t>& bytes) {
  auto stream = TMemoryStream_Create(bytes);
  return std::make_unique<TGdipUIImage>(*stream);
}

// The picture saved as the type.
inline std::vector<uint8_t> Saved(TUIImage& image, TXlsImgType type) {
  TMemoryStream out;
  image.Save(out, type);
  return out.Data();
}

// The time the metafile work of one picture may take, while it lives.
class TPictureWorkTime {
 public:
  explicit TPictureWorkTime(std::chrono::milliseconds time) { SetUntrustedWorkTimeForTests(time); }
  ~TPictureWorkTime() { SetUntrustedWorkTimeForTests(std::chrono::milliseconds(0)); }
  TPictureWorkTime(const TPictureWorkTime&) = delete;
  TPictureWorkTime& operator=(const TPictureWorkTime&) = delete;
};

}  // namespace dedodiv::render_test
