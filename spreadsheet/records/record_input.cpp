// A record stream in memory, read forward with every count checked.

#include "spreadsheet/records/record_input.h"

#include <cstring>

#include "spreadsheet/core/messages.h"

namespace dedodiv {

void TMemoryRecordInput::Read(uint8_t* buffer, int64_t count) {
  if (count <= 0) return;
  const int64_t left = int64_t(FBytes.size()) - FPos;
  if (count > left) XlsMessages::ThrowException(TXlsErr::ErrEofReached, {count - left});
  if (buffer) std::memcpy(buffer, FBytes.data() + FPos, size_t(count));
  FPos += count;
}

void TMemoryRecordInput::SeekForward(int64_t position) {
  if (position < FPos) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  Read(nullptr, position - FPos);
}

bool TMemoryRecordInput::PeekAt(int64_t position, uint8_t* buffer, int64_t count) {
  if (position < 0 || count < 0 || position > int64_t(FBytes.size()) - count) return false;
  if (count > 0) std::memcpy(buffer, FBytes.data() + position, size_t(count));
  return true;
}

}  // namespace dedodiv
