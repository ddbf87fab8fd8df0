// A shape property record read from untrusted bytes: the first byte pair is
// the entry count, the rest the body. A picture store of two pictures is
// there for picture entries to point at. Whatever loads writes a body of the
// size its header says, and that body reads back to the same table and
// writes the same bytes again; every colour, fill, line, gradient and shadow
// the table describes can be asked for. Malformed bodies are the library's
// error.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "support/fuzz_input.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const int32_t count = (in.Byte() | (in.Byte() << 8)) & 0xFFF;
  const std::vector<uint8_t> body = in.Rest();
  TEscherDwgGroupCache group;
  TEscherDwgCache cache;
  TEscherBStoreRecord store(TEscherRecordHeader(0x2F, Msofbt::BstoreContainer, 0), &group, &cache, nullptr);
  for (uint8_t b : {1, 2})
    store.AddEntry(EscherGraphToBSE::Convert({0x89, 'P', 'N', 'G', b}, TXlsImgType::Png, &group, &cache));
  store.FixBSEPositions();
  std::unique_ptr<TEscherOPTRecord> record;
  try {
    record = std::make_unique<TEscherOPTRecord>(TEscherRecordHeader((count << 4) | 3, Msofbt::OPT, int64_t(body.size())),
                                                body, &group, &cache, nullptr);
  } catch (const EDedoDivException&) {
    return 0;
  }
  const TBytes written = record->GetBiff8Data();
  if (int64_t(written.size()) != record->TotalDataSize || !record->Loaded()) std::abort();
  auto again = std::make_unique<TEscherOPTRecord>(
      TEscherRecordHeader(record->Pre, Msofbt::OPT, int64_t(written.size())), written, &group, &cache, nullptr);
  if (again->GetBiff8Data() != written || again->Records().size() != record->Records().size()) std::abort();
  (void)record->ShapeOptions();
  for (int32_t id : {385, 387, 448, 450, 513, 514, 647}) (void)record->ColorFromLong(id, 0, 0.5, nullptr, true, 0);
  for (int32_t fillType = 0; fillType <= 9; ++fillType) {
    try {
      (void)record->GetGradientBrush(nullptr, TFillType(fillType), std::nullopt);
      record->SetIntProperty(384, fillType, std::nullopt);
      (void)record->GetFillColor(nullptr, true, true);
    } catch (const EDedoDivException&) {
      // Picture fills are not read here.
    }
  }
  for (bool force : {false, true}) {
    (void)record->GetLine(nullptr, force, !force, false, 0, force);
    (void)record->GetLine(nullptr, force, true, true, force ? 2 : 1, true);
  }
  (void)record->HasShadow();
  (void)record->GetShadowColor(nullptr);
  (void)record->GetShadowDistance();
  (void)record->GetShadowDirection();
  record.reset();
  again.reset();
  return 0;
}
