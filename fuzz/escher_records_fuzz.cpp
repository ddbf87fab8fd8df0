// Office Drawing record bytes from untrusted input loaded into a drawing
// group and written back. The first byte chooses the group (MSODRAWINGGROUP
// or HEADERIMG with its prefix) and, with the second, where the bytes are
// cut into BIFF records. Whatever loads writes back drawing bytes in pieces
// of at most 8224 bytes, with as many bytes as its size pass says; read
// again they write the same bytes (property tables come back in their
// canonical form: ids in order, sizes their own). Malformed bytes are the
// library's error, nothing else.

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/recordbase/core_base_record_loader.h"
#include "support/fuzz_input.h"

using namespace dedodiv;
using testing_support::TMemoryDataStream;

namespace {

class TQueueLoader : public TCoreBaseRecordLoader {
 public:
  std::deque<std::unique_ptr<TxBaseRecord>> Queue;
  std::unique_ptr<TxBaseRecord> LoadxBaseRecord() override {
    if (Queue.empty()) return nullptr;
    auto r = std::move(Queue.front());
    Queue.pop_front();
    return r;
  }
};

class TPositionStream : public TMemoryDataStream {
 public:
  int64_t Position() const override { return int64_t(Bytes.size()); }
};

// The group read from the drawing bytes cut into pieces, or none when the
// bytes are no drawing group.
std::unique_ptr<TDrawingGroup> LoadGroup(const std::vector<uint8_t>& bytes, bool header, size_t cut) {
  const uint16_t id = header ? Xlr::HFPICTURE : Xlr::MSODRAWINGGROUP;
  auto group = std::make_unique<TDrawingGroup>(id, header ? 14 : 0);
  TQueueLoader loader;
  std::vector<TBytes> parts;
  for (size_t from = 0; from < bytes.size() || parts.empty(); from += cut) {
    TBytes part = group->ExtraData;
    const size_t to = std::min(bytes.size(), from + cut);
    part.insert(part.end(), bytes.begin() + std::min(from, bytes.size()), bytes.begin() + to);
    parts.push_back(part);
  }
  for (size_t i = 1; i < parts.size(); ++i) loader.Queue.push_back(std::make_unique<TxBaseRecord>(id, parts[i]));
  TxBaseRecord first(id, parts[0]);
  try {
    group->LoadFromStream(&loader, first, false);
  } catch (const EDedoDivException&) {
    return nullptr;
  }
  return group;
}

// The drawing bytes the group writes, checked piece by piece.
TBytes Written(TDrawingGroup& group) {
  TPositionStream out;
  TSaveData saveData;
  const int64_t expected = group.TotalSize();
  group.SaveToStream(out, saveData);
  if (int64_t(out.Bytes.size()) != expected) std::abort();
  TBytes joined;
  size_t p = 0;
  while (p + 4 <= out.Bytes.size()) {
    const size_t n = size_t(out.Bytes[p + 2] | (out.Bytes[p + 3] << 8));
    if (n > 8224 || n < group.ExtraData.size() || p + 4 + n > out.Bytes.size()) std::abort();
    joined.insert(joined.end(), out.Bytes.begin() + long(p + 4 + group.ExtraData.size()), out.Bytes.begin() + long(p + 4 + n));
    p += 4 + n;
  }
  return joined;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const uint8_t kind = in.Byte();
  const size_t cut = size_t(in.Byte()) * 37 + 1;
  const std::vector<uint8_t> bytes = in.Rest();
  const bool header = kind & 1;
  std::unique_ptr<TDrawingGroup> group = LoadGroup(bytes, header, cut);
  if (!group) return 0;
  const TBytes joined = Written(*group);
  group.reset();
  std::unique_ptr<TDrawingGroup> again = LoadGroup(joined, header, cut);
  if (!again || Written(*again) != joined) std::abort();
  return 0;
}
