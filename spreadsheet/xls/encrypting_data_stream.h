#pragma once
// The record output of a workbook saved with a password: record headers go
// out plain, record bodies through the engine, each byte with the position
// it lands on and the body length of its record. The records the format
// keeps plain (BOF, FILEPASS, INTERFACEHDR and the shared-workbook ones) and
// the bytes records write with WriteRaw pass unchanged.

#include <cstdint>
#include <vector>

#include "spreadsheet/recordbase/data_stream.h"

namespace dedodiv {

class TEncryptionEngine;

class TEncryptingDataStream : public IDataStream {
 public:
  // Both must outlive this stream.
  TEncryptingDataStream(IDataStream& target, TEncryptionEngine& engine) : FTarget(target), FEngine(engine) {}
  void WriteHeader(uint16_t id, uint16_t size) override;
  void Write16(uint16_t value) override;
  void Write32(uint32_t value) override;
  void Write(const uint8_t* bytes, size_t count) override;
  void WriteRaw(const uint8_t* bytes, size_t count) override;
  void WriteByte(uint8_t value) override;
  int64_t Position() const override { return FTarget.Position(); }

  // Records an encrypted stream keeps plain (BOF, FILEPASS, INTERFACEHDR and
  // the shared-workbook records); the loader deciphers all the others.
  static bool StaysPlain(uint16_t id);

 private:
  IDataStream& FTarget;
  TEncryptionEngine& FEngine;
  int32_t FRecordLen = 0;  // body length of the record being written
  bool FPlain = true;      // the record being written stays plain
  std::vector<uint8_t> FBuffer;
};

}  // namespace dedodiv
