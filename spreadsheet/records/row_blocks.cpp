// The blocks rows are built in: aligned to their size, so that a piece
// finds its block's header by masking its address.

#include "spreadsheet/records/row_blocks.h"

namespace dedodiv {

TRowBlocks::~TRowBlocks() {
  if (FBlock) Release(FBlock);
}

void* TRowBlocks::Take(size_t bytes) {
  if (bytes > LargestPiece) return nullptr;
  bytes = (bytes + 15) & ~size_t(15);
  if (!FBlock || FUsed + bytes > BlockSize) {
    char* block = static_cast<char*>(::operator new(BlockSize, std::align_val_t(BlockSize)));
    new (block) THeader{1};
    // The hold on the block being filled passes to the new one.
    if (FBlock) Release(FBlock);
    FBlock = block;
    FUsed = HeaderRoom;
  }
  void* piece = FBlock + FUsed;
  FUsed += bytes;
  reinterpret_cast<THeader*>(FBlock)->Live.fetch_add(1, std::memory_order_relaxed);
  return piece;
}

void TRowBlocks::Release(void* piece) {
  auto* header = reinterpret_cast<THeader*>(reinterpret_cast<uintptr_t>(piece) & ~uintptr_t(BlockSize - 1));
  if (header->Live.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  header->~THeader();
  ::operator delete(static_cast<void*>(header), std::align_val_t(BlockSize));
}

}  // namespace dedodiv
