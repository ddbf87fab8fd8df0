// Speed of the drawing group: a group of 5,000 pictures (about 20 MB of
// drawing bytes) loaded from MSODRAWINGGROUP and CONTINUE records of at most
// 8224 bytes, written back in such records, and both together; BM_PlainCopy
// copies the same bytes record by record, the floor of the work.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/recordbase/core_base_record_loader.h"
#include "spreadsheet/recordbase/counting_stream.h"

namespace {

using namespace dedodiv;

constexpr int Pictures = 5000;
constexpr int PictureBytes = 4000;

void Put(TBytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

TBytes Atom(int pre, int id, const TBytes& body) {
  TBytes b;
  Put(b, uint32_t(pre), 2);
  Put(b, uint32_t(id), 2);
  Put(b, uint32_t(body.size()), 4);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

const TBytes& GroupBytes() {
  static const TBytes bytes = [] {
    TBytes store;
    for (int i = 0; i < Pictures; ++i) {
      TBytes picture(PictureBytes, uint8_t(i));
      const TBytes blip = Atom(0x6E0, 0xF01E, picture);
      TBytes bse(36, 0);
      bse.insert(bse.end(), blip.begin(), blip.end());
      const TBytes entry = Atom(0x62, 0xF007, bse);
      store.insert(store.end(), entry.begin(), entry.end());
    }
    TBytes dgg;
    for (uint32_t v : {2u, 1u, 0u, 0u}) Put(dgg, v, 4);
    TBytes body = Atom(0, 0xF006, dgg);
    const TBytes bstore = Atom((Pictures << 4) | 0xF, 0xF001, store);
    body.insert(body.end(), bstore.begin(), bstore.end());
    return Atom(0xF, 0xF000, body);
  }();
  return bytes;
}

// The BIFF records of the group, as a loader hands them.
class TRecordsLoader : public TCoreBaseRecordLoader {
 public:
  std::deque<std::unique_ptr<TxBaseRecord>> Queue;
  std::unique_ptr<TxBaseRecord> LoadxBaseRecord() override {
    if (Queue.empty()) return nullptr;
    auto r = std::move(Queue.front());
    Queue.pop_front();
    return r;
  }
};

std::unique_ptr<TxBaseRecord> Records() {
  const TBytes& bytes = GroupBytes();
  std::unique_ptr<TContinueRecord> chain;
  TContinueRecord* last = nullptr;
  for (size_t from = 8224; from < bytes.size(); from += 8224) {
    auto part = std::make_unique<TContinueRecord>(Xlr::CONTINUE,
                                                  TBytes(bytes.begin() + long(from), bytes.begin() + long(std::min(bytes.size(), from + 8224))));
    TContinueRecord* raw = part.get();
    if (last)
      last->AddContinue(std::move(part));
    else
      chain = std::move(part);
    last = raw;
  }
  return std::make_unique<TxBaseRecord>(Xlr::MSODRAWINGGROUP, TBytes(bytes.begin(), bytes.begin() + 8224), chain);
}

void BM_Load(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto first = Records();
    state.ResumeTiming();
    TDrawingGroup group(Xlr::MSODRAWINGGROUP, 0);
    group.LoadFromStream(nullptr, *first, false);
    benchmark::DoNotOptimize(group.Root());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(GroupBytes().size()));
}

void BM_Save(benchmark::State& state) {
  auto first = Records();
  TDrawingGroup group(Xlr::MSODRAWINGGROUP, 0);
  group.LoadFromStream(nullptr, *first, false);
  for (auto _ : state) {
    TCountingStream out;
    TSaveData saveData;
    group.SaveToStream(out, saveData);
    benchmark::DoNotOptimize(out.Count);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(GroupBytes().size()));
}

void BM_PlainCopy(benchmark::State& state) {
  const TBytes& bytes = GroupBytes();
  std::vector<uint8_t> target(bytes.size() + bytes.size() / 8224 * 4 + 8);
  for (auto _ : state) {
    size_t at = 0;
    for (size_t from = 0; from < bytes.size(); from += 8224) {
      const size_t n = std::min<size_t>(8224, bytes.size() - from);
      std::memcpy(target.data() + at + 4, bytes.data() + from, n);
      at += n + 4;
    }
    benchmark::DoNotOptimize(target.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
