#pragma once
// A record stream that only counts what a writer would write: the size pass
// of a section runs its writer into it, so the size told before a save is
// always the size written.

#include <cstdint>

#include "spreadsheet/recordbase/data_stream.h"

namespace dedodiv {

class TCountingStream : public IDataStream {
 public:
  int64_t Count = 0;
  void WriteHeader(uint16_t, uint16_t) override { Count += 4; }
  void Write16(uint16_t) override { Count += 2; }
  void Write32(uint32_t) override { Count += 4; }
  void Write(const uint8_t*, size_t count) override { Count += int64_t(count); }
  void WriteRaw(const uint8_t*, size_t count) override { Count += int64_t(count); }
  int64_t Position() const override { return Count; }
};

}  // namespace dedodiv
