#pragma once
// The RC4 stream cipher of the RC4 workbook encryption, as the published
// algorithm gives it (the crypto provider does not offer RC4).

#include <array>
#include <cstdint>

#include "spreadsheet/core/object_base.h"

namespace dedodiv {

class TDedoDivRC4 : public TDedoDivObject {
 public:
  // The RC4 key schedule over the first keyLength bytes of key (1 to 256).
  void PrepareKey(const uint8_t* key, int32_t keyLength);
  // XORs count keystream bytes into buffer from start on; with no buffer it
  // only advances the keystream. Returns start + count.
  int64_t Encrypt(uint8_t* buffer, int64_t start, int64_t count);
  const char* ClassName() const noexcept override { return "TDedoDivRC4"; }

 private:
  std::array<uint8_t, 256> Permutation{};
  int32_t x = 0;
  int32_t y = 0;
};

}  // namespace dedodiv
