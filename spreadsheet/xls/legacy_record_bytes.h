#pragma once
// Byte helpers the loaders of the older formats share while they rewrite a
// record in its BIFF8 layout: 16-bit values written little-endian at a
// place or at the end, and the check that a record is long enough for the
// fixed fields read from it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spreadsheet/core/messages.h"

namespace dedodiv::legacy_bytes {

inline void PutWord(std::vector<uint8_t>& out, size_t at, int32_t value) {
  out.at(at) = uint8_t(value & 0xFF);
  out.at(at + 1) = uint8_t((value >> 8) & 0xFF);
}

inline void AppendWord(std::vector<uint8_t>& out, int32_t value) {
  out.push_back(uint8_t(value & 0xFF));
  out.push_back(uint8_t((value >> 8) & 0xFF));
}

// A record shorter than size is refused with ErrExcelInvalid.
inline void Need(const std::vector<uint8_t>& data, size_t size) {
  if (data.size() < size) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
}

}  // namespace dedodiv::legacy_bytes
