#include "spreadsheet/objects/shape_records.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/objects/drawing_group.h"

namespace dedodiv {

TEscherSpgrContainerRecord::TEscherSpgrContainerRecord(const TEscherRecordHeader& header,
                                                       TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                                       TEscherContainerRecord* parent)
    : TEscherContainerRecord(header, g, d, parent) {
  auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache);
  if (cache && !cache->Patriarch) cache->Patriarch = this;
}

TEscherSpgrContainerRecord::~TEscherSpgrContainerRecord() {
  FContainedRecords.Clear();
  auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache);
  if (cache && cache->Patriarch == this) cache->Patriarch = nullptr;
}

TEscherSolverContainerRecord::TEscherSolverContainerRecord(const TEscherRecordHeader& header,
                                                           TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                                           TEscherContainerRecord* parent)
    : TEscherContainerRecord(header, g, d, parent) {
  auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache);
  if (!cache) return;
  if (cache->Solver) XlsMessages::ThrowException(TXlsErr::ErrSolverDuplicated);
  cache->Solver = this;
}

TEscherSolverContainerRecord::~TEscherSolverContainerRecord() {
  FContainedRecords.Clear();
  auto* cache = dynamic_cast<TEscherDwgCache*>(DwgCache);
  if (cache && cache->Solver == this) cache->Solver = nullptr;
}

uint32_t TEscherSpRecord::ShapeId() const { return Data.size() >= 4 ? byte_fields::GetCardinal(Data, 0) : 0; }
uint32_t TEscherSpRecord::Flags() const { return Data.size() >= 8 ? byte_fields::GetCardinal(Data, 4) : 0; }
void TEscherSpRecord::SetShapeId(uint32_t value) { byte_fields::SetCardinal(Data, 0, value); }
void TEscherSpRecord::SetFlags(uint32_t value) { byte_fields::SetCardinal(Data, 4, value); }

std::unique_ptr<TEscherSplitMenuRecord> TEscherSplitMenuRecord::CreateDefault(TCoreEscherDwgGroupCache* g,
                                                                              TCoreEscherDwgCache* d,
                                                                              TEscherContainerRecord* parent) {
  TBytes body{0x0D, 0x00, 0x00, 0x08, 0x0C, 0x00, 0x00, 0x08, 0x17, 0x00, 0x00, 0x08, 0xF7, 0x00, 0x00, 0x10};
  return std::make_unique<TEscherSplitMenuRecord>(TEscherRecordHeader(4 << 4, Msofbt::SplitMenuColors, 16),
                                                  std::move(body), g, d, parent);
}

}  // namespace dedodiv
