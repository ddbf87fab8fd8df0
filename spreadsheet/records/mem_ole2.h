#pragma once
// A record output stream over a plain stream: by default a memory stream it
// owns, else the caller's. It never enciphers. Record parts are built in
// memory through it, and a workbook's records are written through it to a
// caller's stream when the workbook is hashed.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/recordbase/data_stream.h"

namespace dedodiv {

class MemOle2 : public IDataStream {
 public:
  MemOle2() : FOwned(std::make_unique<TMemoryStream>()), Ms(FOwned.get()) {}
  // Writes to the caller's stream, which must outlive this object.
  explicit MemOle2(TStream& stream) : Ms(&stream), FStart(stream.Position()) {}

  void WriteHeader(uint16_t id, uint16_t size) override {
    const uint8_t bytes[4] = {uint8_t(id), uint8_t(id >> 8), uint8_t(size), uint8_t(size >> 8)};
    WriteRaw(bytes, 4);
  }
  void Write16(uint16_t value) override {
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    WriteRaw(bytes, 2);
  }
  void Write32(uint32_t value) override {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    WriteRaw(bytes, 4);
  }
  void Write(const uint8_t* bytes, size_t count) override { WriteRaw(bytes, count); }
  void WriteRaw(const uint8_t* bytes, size_t count) override {
    if (count > 0) Ms->WriteAll(bytes, int64_t(count));
  }
  // The bytes written so far.
  int64_t Position() const override { return Ms->Position() - FStart; }
  int64_t Size() const { return Ms->Size() - FStart; }
  // What was written, for a stream of its own.
  std::vector<uint8_t> GetBytes() const { return FOwned ? FOwned->Data() : std::vector<uint8_t>(); }

 private:
  std::unique_ptr<TMemoryStream> FOwned;
  TStream* Ms;
  int64_t FStart = 0;
};

}  // namespace dedodiv
