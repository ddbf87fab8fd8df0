// MD5 (RFC 1321), written out as the published algorithm gives it.

#include "spreadsheet/core/md5_stream.h"

#include <algorithm>

namespace dedodiv {

namespace {

constexpr uint32_t K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr uint32_t S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

uint32_t Rotl(uint32_t v, uint32_t n) { return (v << n) | (v >> (32 - n)); }

void PutState(std::array<uint8_t, 16>& out, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

void TMd5Stream::Initialize() {
  BlockCount = 0;
  BufCount = 0;
  Buffer.fill(0);
  A = 0x67452301;
  B = 0xEFCDAB89;
  C = 0x98BADCFE;
  D = 0x10325476;
}

void TMd5Stream::AddByte(uint8_t b) {
  Buffer[BufCount / 4] |= uint32_t(b) << (8 * (BufCount % 4));
  if (++BufCount == 64) UpdateDigest();
}

int64_t TMd5Stream::Write(const void* buffer, int64_t count) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  int64_t i = 0;
  // Whole blocks go in a word at a time once the buffer is empty.
  while (i < count && BufCount != 0) AddByte(p[i++]);
  for (; count - i >= 64; i += 64) {
    for (size_t w = 0; w < 16; ++w) {
      const uint8_t* q = p + i + 4 * int64_t(w);
      Buffer[w] = uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24;
    }
    UpdateDigest();
  }
  for (; i < count; ++i) AddByte(p[i]);
  return count < 0 ? 0 : count;
}

void TMd5Stream::UpdateDigest() {
  uint32_t a = A, b = B, c = C, d = D;
  // The four rounds of sixteen steps, each with its function and word order.
  const auto step = [&](uint32_t i, uint32_t f, uint32_t g) {
    const uint32_t t = d;
    d = c;
    c = b;
    b = b + Rotl(a + f + K[i] + Buffer[g], S[i]);
    a = t;
  };
  for (uint32_t i = 0; i < 16; ++i) step(i, (b & c) | (~b & d), i);
  for (uint32_t i = 16; i < 32; ++i) step(i, (d & b) | (~d & c), (5 * i + 1) % 16);
  for (uint32_t i = 32; i < 48; ++i) step(i, b ^ c ^ d, (3 * i + 5) % 16);
  for (uint32_t i = 48; i < 64; ++i) step(i, c ^ (b | ~d), (7 * i) % 16);
  A += a;
  B += b;
  C += c;
  D += d;
  ++BlockCount;
  BufCount = 0;
  Buffer.fill(0);
}

std::array<uint8_t, 16> TMd5Stream::HashFinalEncryption() const {
  std::array<uint8_t, 16> out{};
  PutState(out, 0, A);
  PutState(out, 4, B);
  PutState(out, 8, C);
  PutState(out, 12, D);
  return out;
}

std::array<uint8_t, 16> TMd5Stream::GetDigest() {
  const uint64_t bits = uint64_t(BlockCount) * 512 + uint64_t(BufCount) * 8;
  AddByte(0x80);
  if (BufCount > 56)
    while (BufCount != 0) AddByte(0);
  while (BufCount < 56) AddByte(0);
  for (int i = 0; i < 8; ++i) AddByte(uint8_t(bits >> (8 * i)));
  const std::array<uint8_t, 16> out = HashFinalEncryption();
  Initialize();
  return out;
}

std::array<uint8_t, 16> TMd5Stream::ComputeHashEncryption(std::span<const uint8_t> data) {
  for (uint8_t b : data) AddByte(b);
  return HashFinalEncryption();
}

void TMd5Stream::HashCore(std::span<const uint8_t> data, int64_t start, int64_t count) {
  if (start < 0 || start >= int64_t(data.size()) || count <= 0) return;
  const int64_t end = std::min<int64_t>(int64_t(data.size()), start + count);
  for (int64_t i = start; i < end; ++i) AddByte(data[size_t(i)]);
}

std::array<uint8_t, 16> TMd5Stream::Md5(std::span<const uint8_t> data) {
  TMd5Stream md5;
  for (uint8_t b : data) md5.AddByte(b);
  return md5.GetDigest();
}

}  // namespace dedodiv
