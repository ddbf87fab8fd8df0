// zlib header and trailer around zlib's raw deflate and inflate.

#include "spreadsheet/package/compressor.h"

#include <zlib.h>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/zoz_consts.h"

namespace dedodiv {

namespace {

constexpr uint32_t AdlerBase = 65521;
constexpr int64_t AdlerBlock = 5552;
constexpr size_t InflateBuffer = 4192;

[[noreturn]] void ThrowZlib(int code) {
  switch (code) {
    case Z_ERRNO: throw EZDecompressionError(u"file error");
    case Z_STREAM_ERROR: throw EZDecompressionError(u"stream error");
    case Z_DATA_ERROR: throw EZDecompressionError(u"data error");
    case Z_MEM_ERROR: throw EZDecompressionError(u"insufficient memory");
    case Z_BUF_ERROR: throw EZDecompressionError(u"buffer error");
    case Z_VERSION_ERROR: throw EZDecompressionError(u"incompatible version");
    default: throw EZDecompressionError(u"stream error");
  }
}

int Check(int code) {
  if (code < 0) ThrowZlib(code);
  return code;
}

// Runs a zlib step until the stream ends, appending what each call gives
// through a buffer of the given size.
template <size_t BufferSize, class Step>
void Pump(z_stream& z, TStream& output, Step&& step) {
  uint8_t buffer[BufferSize];
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    z.next_out = buffer;
    z.avail_out = BufferSize;
    result = Check(step());
    StreamWriteAll(output, buffer, int64_t(BufferSize - z.avail_out));
  }
}

// Ends a zlib stream however the work on it ends.
struct TInflateGuard {
  z_stream* Z;
  ~TInflateGuard() { inflateEnd(Z); }
};
struct TDeflateGuard {
  z_stream* Z;
  ~TDeflateGuard() { deflateEnd(Z); }
};

}  // namespace

uint32_t TCompressor::Adler32(uint32_t adler, const uint8_t* data, int64_t start, int64_t count) {
  if (data == nullptr) return 1;
  uint32_t low = adler & 0xFFFF;
  uint32_t high = adler >> 16;
  const uint8_t* p = data + start;
  while (count > 0) {
    const int64_t block = count < AdlerBlock ? count : AdlerBlock;
    for (int64_t i = 0; i < block; ++i) {
      low += p[i];
      high += low;
    }
    low %= AdlerBase;
    high %= AdlerBase;
    p += block;
    count -= block;
  }
  return (high << 16) | low;
}

void TCompressor::WriteAdler32(TStream& stream, uint32_t value) {
  const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  StreamWriteAll(stream, bytes, 4);
}

void TCompressor::WriteAdler32(const std::vector<uint8_t>& data, int32_t offset, TStream& stream) {
  const int64_t count = data.empty() ? 0 : int64_t(data.size()) - offset;
  WriteAdler32(stream, Adler32(1, data.data(), offset, count));
}

void TCompressor::Deflate(const std::vector<uint8_t>& InputData, int32_t offset, TStream& output) const {
  if (!InputData.empty() && (offset < 0 || size_t(offset) > InputData.size()))
    throw ERangeError(u"Range check error");
  StreamWriteAll(output, Header, 2);
  z_stream z{};
  if (deflateInit2(&z, TZozConsts::PdfPngCompressionLevelZLib(), Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    throw EZDecompressionError(u"insufficient memory");
  TDeflateGuard guard{&z};
  const size_t from = InputData.empty() ? 0 : size_t(offset);
  z.next_in = const_cast<Bytef*>(InputData.data() + from);
  z.avail_in = uInt(InputData.size() - from);
  Pump<16384>(z, output, [&] { return deflate(&z, Z_FINISH); });
  WriteAdler32(InputData, int32_t(from), output);
}

void TCompressor::Inflate(const std::vector<uint8_t>& data, int32_t offset, TStream& output) const {
  if (offset < 0 || int64_t(data.size()) - offset < 6) throw ERangeError(u"Range check error");
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw EZDecompressionError(u"insufficient memory");
  TInflateGuard guard{&z};
  z.next_in = const_cast<Bytef*>(data.data() + offset + 2);
  z.avail_in = uInt(data.size() - size_t(offset) - 6);
  Pump<InflateBuffer>(z, output, [&] { return inflate(&z, Z_NO_FLUSH); });
}

}  // namespace dedodiv
