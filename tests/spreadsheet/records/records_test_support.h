#pragma once
// Helpers for the record tests: a record stream that knows its position and
// tells enciphered from raw writes, raw records with CONTINUE chains, and a
// check for the library's error codes.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/recordbase/base_record_test_support.h"

namespace dedodiv::testing_support {

// Collects the bytes and remembers which ranges were written raw.
class TPositionStream : public TMemoryDataStream {
 public:
  std::vector<std::pair<size_t, size_t>> RawRanges;  // offset, count
  int64_t Position() const override { return static_cast<int64_t>(Bytes.size()); }
  void WriteRaw(const uint8_t* b, size_t n) override {
    RawRanges.emplace_back(Bytes.size(), n);
    Write(b, n);
  }
};

// A raw record whose data is parts[0] and whose CONTINUE chain holds the rest.
inline std::unique_ptr<TxBaseRecord> ChainOf(uint16_t id, std::vector<TBytes> parts) {
  std::unique_ptr<TContinueRecord> chain;
  for (size_t i = parts.size(); i-- > 1;) {
    auto part = std::make_unique<TContinueRecord>(Xlr::CONTINUE, parts[i]);
    part->ContinueRec = std::move(chain);
    chain = std::move(part);
  }
  return std::make_unique<TxBaseRecord>(id, parts[0], chain);
}

// Splits the bytes a record stream holds into (id, data) pairs.
inline std::vector<std::pair<uint16_t, TBytes>> SplitRecords(const std::vector<uint8_t>& bytes) {
  std::vector<std::pair<uint16_t, TBytes>> out;
  size_t p = 0;
  while (p + 4 <= bytes.size()) {
    uint16_t id = uint16_t(bytes[p] | (bytes[p + 1] << 8));
    size_t n = size_t(bytes[p + 2] | (bytes[p + 3] << 8));
    EXPECT_LE(p + 4 + n, bytes.size());
    out.emplace_back(id, TBytes(bytes.begin() + p + 4, bytes.begin() + std::min(bytes.size(), p + 4 + n)));
    p += 4 + n;
  }
  EXPECT_EQ(p, bytes.size());
  return out;
}

// Written records read back as a loader hands them over: every record with
// the CONTINUE records that follow it chained behind it.
inline std::vector<std::unique_ptr<TxBaseRecord>> ChainedRecords(const std::vector<uint8_t>& bytes) {
  std::vector<std::unique_ptr<TxBaseRecord>> out;
  for (auto& [id, data] : SplitRecords(bytes)) {
    if (id == Xlr::CONTINUE && !out.empty()) {
      TxBaseRecord* last = out.back().get();
      while (last->ContinueRec) last = last->ContinueRec.get();
      last->AddContinue(std::make_unique<TContinueRecord>(id, data));
    } else {
      out.push_back(std::make_unique<TxBaseRecord>(id, data));
    }
  }
  return out;
}

inline TXlsErr XlsErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDedoDivZizAduzuviException& e) {
    return e.ErrorCode();
  }
  ADD_FAILURE() << "no EDedoDivZizAduzuviException raised";
  return TXlsErr::ErrInternal;
}

}  // namespace dedodiv::testing_support
