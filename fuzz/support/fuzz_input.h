#pragma once
// Helpers of the fuzz targets: a cursor that takes selector bytes and the
// rest of the input, and the input as library text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_support {

class TFuzzInput {
 public:
  TFuzzInput(const uint8_t* data, size_t size) : FData(data), FSize(data ? size : 0) {}

  // One byte (0 once the input is used up).
  uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  // The bytes not taken yet.
  std::vector<uint8_t> Rest() {
    std::vector<uint8_t> out(FData + FPos, FData + FSize);
    FPos = FSize;
    return out;
  }
  std::string RestText() {
    std::string out(reinterpret_cast<const char*>(FData) + FPos, FSize - FPos);
    FPos = FSize;
    return out;
  }
  // The rest as UTF-16 code units, two bytes each, low byte first.
  std::u16string RestUtf16() {
    std::u16string out;
    for (; FPos + 1 < FSize; FPos += 2) out += static_cast<char16_t>(FData[FPos] | (FData[FPos + 1] << 8));
    FPos = FSize;
    return out;
  }
  // Up to `max` bytes ending at the first NUL, which is skipped.
  std::string Field(size_t max) {
    std::string out;
    while (FPos < FSize && out.size() < max) {
      const char c = static_cast<char>(FData[FPos++]);
      if (c == '\0') break;
      out += c;
    }
    return out;
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

// ASCII and Latin-1 bytes widened to UTF-16, one unit per byte.
inline std::u16string Widen(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (const char c : bytes) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

}  // namespace fuzz_support
