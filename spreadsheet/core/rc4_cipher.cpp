// RC4, written out as the published algorithm gives it.

#include "spreadsheet/core/rc4_cipher.h"

#include <utility>

namespace dedodiv {

void TDedoDivRC4::PrepareKey(const uint8_t* key, int32_t keyLength) {
  for (int32_t i = 0; i < 256; ++i) Permutation[size_t(i)] = uint8_t(i);
  if (keyLength > 0) {
    int32_t j = 0;
    for (int32_t i = 0; i < 256; ++i) {
      j = (j + Permutation[size_t(i)] + key[i % keyLength]) & 0xFF;
      std::swap(Permutation[size_t(i)], Permutation[size_t(j)]);
    }
  }
  x = 0;
  y = 0;
}

int64_t TDedoDivRC4::Encrypt(uint8_t* buffer, int64_t start, int64_t count) {
  for (int64_t k = 0; k < count; ++k) {
    x = (x + 1) & 0xFF;
    y = (y + Permutation[size_t(x)]) & 0xFF;
    std::swap(Permutation[size_t(x)], Permutation[size_t(y)]);
    if (buffer) buffer[start] ^= Permutation[size_t((Permutation[size_t(x)] + Permutation[size_t(y)]) & 0xFF)];
    ++start;
  }
  return start;
}

}  // namespace dedodiv
