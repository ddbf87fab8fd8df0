#pragma once
// zlib streams (RFC 1950) around raw deflate data: the two header bytes,
// the compressed data and the Adler-32 checksum, as the binary format
// stores compressed metafile pictures. Deflating and inflating are zlib's.
//
// Inflating reads the data after the header up to the trailer, which is not
// compared; damaged data raises EZDecompressionError with zlib's message,
// and data that ends before its deflate stream does ends with "buffer
// error" rather than a loop.

#include <cstdint>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

class TStream;

class EZDecompressionError : public EDedoDivException {
 public:
  using EDedoDivException::EDedoDivException;
  const char* ClassName() const noexcept override { return "EZDecompressionError"; }
};

class TCompressor {
 public:
  // Deflate with a 32 KiB window, default level, no preset dictionary.
  static constexpr uint8_t Header[2] = {0x78, 0x9C};

  // Appends a whole zlib stream of InputData[offset..] to the output, at the
  // library's compression level.
  void Deflate(const std::vector<uint8_t>& InputData, int32_t offset, TStream& output) const;
  // Appends what the zlib stream at data[offset..] holds to the output.
  void Inflate(const std::vector<uint8_t>& data, int32_t offset, TStream& output) const;
  // The Adler-32 checksum continued from `adler` over count bytes from
  // start; 1 for no data.
  static uint32_t Adler32(uint32_t adler, const uint8_t* data, int64_t start, int64_t count);
  // The checksum of data[offset..] (started at 1), most significant byte first.
  static void WriteAdler32(const std::vector<uint8_t>& data, int32_t offset, TStream& stream);
  static void WriteAdler32(TStream& stream, uint32_t value);
};

}  // namespace dedodiv
