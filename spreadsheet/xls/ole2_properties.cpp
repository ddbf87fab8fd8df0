#include "spreadsheet/xls/ole2_properties.h"

#include <array>
#include <vector>

#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {

namespace {

[[noreturn]] void Invalid() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

constexpr uint32_t VT_FILETIME = 0x40;

}  // namespace

uint64_t TOle2Properties::FileTimeFromUnix(int64_t seconds) {
  // 1601-01-01 to 1970-01-01.
  constexpr int64_t epochDifference = 11644473600LL;
  return uint64_t(seconds + epochDifference) * 10000000ULL;
}

void TOle2Properties::SetFileTimes(TOle2File& file, uint64_t fileTime, bool setCreated, bool setSaved) {
  const int64_t length = file.Length();
  std::array<uint8_t, 48> header{};
  if (length < int64_t(header.size())) Invalid();
  file.SetPosition(0);
  file.Read(header.data(), int64_t(header.size()));
  if (header[0] != 0xFE || header[1] != 0xFF || header[2] != 0 || header[3] != 0) Invalid();
  if (BitOps::GetCardinal(header, 24) < 1) Invalid();
  const int64_t section = BitOps::GetCardinal(header, 44);
  if (section + 8 > length) Invalid();
  std::array<uint8_t, 8> sectionHeader{};
  file.SetPosition(section);
  file.Read(sectionHeader.data(), 8);
  const int64_t count = BitOps::GetCardinal(sectionHeader, 4);
  // Each property takes 8 bytes of the list: a count the stream cannot
  // hold is refused before anything is read.
  if (count > (length - section - 8) / 8) Invalid();
  std::vector<uint8_t> list(size_t(count * 8));
  file.Read(list.data(), int64_t(list.size()));
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t id = BitOps::GetCardinal(list, int32_t(i * 8));
    const bool wanted = (id == PidCreateTime && setCreated) || (id == PidLastSaveTime && setSaved);
    if (!wanted) continue;
    const int64_t offset = BitOps::GetCardinal(list, int32_t(i * 8 + 4));
    if (offset == 0) continue;
    const int64_t at = section + offset;
    if (at < 0 || at + 12 > length) continue;
    std::array<uint8_t, 4> type{};
    file.SetPosition(at);
    file.Read(type.data(), 4);
    if (BitOps::GetCardinal(type, 0) != VT_FILETIME) continue;
    std::array<uint8_t, 8> value{};
    for (int k = 0; k < 8; ++k) value[size_t(k)] = uint8_t(fileTime >> (8 * k));
    file.SetPosition(at + 4);
    file.OverWrite(value);
  }
}

}  // namespace dedodiv
