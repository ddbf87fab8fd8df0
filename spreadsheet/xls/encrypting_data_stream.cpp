// Enciphering the record bodies of a workbook saved with a password.

#include "spreadsheet/xls/encrypting_data_stream.h"

#include "spreadsheet/records/encryption_engines.h"

namespace dedodiv {

bool TEncryptingDataStream::StaysPlain(uint16_t id) {
  switch (id) {
    case 0x0809:  // BOF
    case 0x002F:  // FILEPASS
    case 0x00E1:  // INTERFACEHDR
    case 0x0194:  // USREXCL
    case 0x0195:  // FILELOCK
    case 0x0196:  // RRDINFO
    case 0x0138:  // RRDHEAD
      return true;
    default:
      return false;
  }
}

void TEncryptingDataStream::WriteHeader(uint16_t id, uint16_t size) {
  FTarget.WriteHeader(id, size);
  FRecordLen = size;
  FPlain = StaysPlain(id);
}

void TEncryptingDataStream::Write16(uint16_t value) {
  const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
  Write(bytes, 2);
}

void TEncryptingDataStream::Write32(uint32_t value) {
  const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  Write(bytes, 4);
}

void TEncryptingDataStream::WriteByte(uint8_t value) { Write(&value, 1); }

void TEncryptingDataStream::Write(const uint8_t* bytes, size_t count) {
  if (count == 0) return;
  if (FPlain) {
    FTarget.WriteRaw(bytes, count);
    return;
  }
  FBuffer.assign(bytes, bytes + count);
  FEngine.Encode(FBuffer.data(), FTarget.Position(), int32_t(count), FRecordLen);
  FTarget.WriteRaw(FBuffer.data(), count);
}

void TEncryptingDataStream::WriteRaw(const uint8_t* bytes, size_t count) { FTarget.WriteRaw(bytes, count); }

}  // namespace dedodiv
