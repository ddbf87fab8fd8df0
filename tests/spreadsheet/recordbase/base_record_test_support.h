#pragma once
// A record stream that collects what records write, and a Pocket Excel
// stream that does the same, for byte-exact checks.

#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/recordbase/base_record.h"

namespace dedodiv::testing_support {

class TMemoryDataStream : public IDataStream {
 public:
  std::vector<uint8_t> Bytes;
  void WriteHeader(uint16_t id, uint16_t size) override {
    Write16(id);
    Write16(size);
  }
  void Write16(uint16_t v) override {
    Bytes.push_back(static_cast<uint8_t>(v));
    Bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Write32(uint32_t v) override {
    for (int i = 0; i < 4; ++i) Bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Write(const uint8_t* b, size_t n) override { Bytes.insert(Bytes.end(), b, b + n); }
  void WriteRaw(const uint8_t* b, size_t n) override { Bytes.insert(Bytes.end(), b, b + n); }
};

class TMemoryPxlStream : public TPxlStream {
 public:
  std::vector<uint8_t> Bytes;
  void WriteByte(uint8_t v) override { Bytes.push_back(v); }
  void Write16(uint16_t v) override {
    Bytes.push_back(static_cast<uint8_t>(v));
    Bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Write(const uint8_t* b, size_t n) override { Bytes.insert(Bytes.end(), b, b + n); }
  void WriteString8(const std::u16string& text) override {
    Bytes.push_back(static_cast<uint8_t>(text.size()));
    for (char16_t c : text) Bytes.push_back(static_cast<uint8_t>(c));
  }
};

// What a record writes to a record stream.
inline std::vector<uint8_t> SavedBytes(TBaseRecord& record, TSaveData saveData = {}) {
  TMemoryDataStream stream;
  record.SaveToStream(stream, saveData, 0);
  return stream.Bytes;
}

// Record bytes (header and data) as a record stream holds them.
inline std::vector<uint8_t> RecordBytes(uint16_t id, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> r = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                            static_cast<uint8_t>(data.size()), static_cast<uint8_t>(data.size() >> 8)};
  r.insert(r.end(), data.begin(), data.end());
  return r;
}

}  // namespace dedodiv::testing_support
