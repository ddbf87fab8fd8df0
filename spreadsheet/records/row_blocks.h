#pragma once
// The memory of a sheet's rows. A sheet read from a file makes a row object
// and a cell array for every row, one after the other; taken from the heap
// that is two allocations a row, each with its own header, and a million
// rows spend much of their load in the allocator. Rows appended to a sheet
// are instead built in large blocks: the row object with its cells right
// behind it, placed one after the other.
//
// A block lives while any row built in it lives (its header counts them),
// so a row handed to another sheet keeps its block; the sheet that builds
// holds the block it is filling. Space of a row that goes is not used again
// until its whole block goes. A row whose cells outgrow the room they were
// built with moves them to the heap (TRowCells), as any row does.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <type_traits>

#include "spreadsheet/records/cell_records.h"

namespace dedodiv {

// The blocks a sheet builds its appended rows in.
class TRowBlocks {
 public:
  TRowBlocks() = default;
  ~TRowBlocks();
  TRowBlocks(const TRowBlocks&) = delete;
  TRowBlocks& operator=(const TRowBlocks&) = delete;

  // Room for bytes (a multiple of 8, aligned to 16) in the block being
  // filled, or in a new one when it is full; null for a request larger than
  // a block takes whole rows of. Each piece taken is given back by Release.
  void* Take(size_t bytes);
  // Gives back a piece taken from any sheet's blocks; the last piece of a
  // block that no sheet fills any more frees the block.
  static void Release(void* piece);

  static constexpr size_t BlockSize = size_t(1) << 20;
  // The largest piece a block gives: a row wider than this goes to the heap.
  static constexpr size_t LargestPiece = BlockSize / 16;

 private:
  struct THeader {
    // The pieces of the block still in use, plus one while a sheet fills it.
    std::atomic<int64_t> Live;
  };
  static constexpr size_t HeaderRoom = 64;

  char* FBlock = nullptr;
  size_t FUsed = 0;
};

// The cells of one row in strictly increasing column order: a growable
// array whose storage is its own (heap) or lent by the row's block, which it
// never frees. Growing past lent storage moves the cells to storage of its
// own. The cells' records are their owner's business, not the array's.
class TRowCells {
 public:
  TRowCells() = default;
  ~TRowCells() {
    if (!FLent) ::operator delete(FData);
  }
  TRowCells(const TRowCells&) = delete;
  TRowCells& operator=(const TRowCells&) = delete;

  // Takes storage for capacity cells that outlives the array (the row's
  // block); only an empty array without storage of its own takes it.
  void Lend(TCell* storage, size_t capacity) {
    if (FData || FSize != 0) return;
    FData = storage;
    FCapacity = uint32_t(capacity) & 0x7FFFFFFFu;
    FLent = 1;
  }
  bool IsLent() const { return FLent != 0; }

  size_t size() const { return FSize; }
  size_t capacity() const { return size_t(FCapacity); }
  bool empty() const { return FSize == 0; }
  TCell* data() { return FData; }
  const TCell* data() const { return FData; }
  TCell* begin() { return FData; }
  TCell* end() { return FData + FSize; }
  const TCell* begin() const { return FData; }
  const TCell* end() const { return FData + FSize; }
  TCell& operator[](size_t i) { return FData[i]; }
  const TCell& operator[](size_t i) const { return FData[i]; }
  TCell& back() { return FData[FSize - 1]; }
  operator std::span<const TCell>() const { return {FData, FSize}; }

  // Room for n cells in all: storage of exactly n when there is less.
  void reserve(size_t n) {
    if (n > capacity()) MoveTo(n);
  }
  void push_back(const TCell& cell) { insert(FSize, cell); }
  void insert(size_t index, const TCell& cell) {
    if (FSize == capacity()) MoveTo(FSize == 0 ? 1 : 2 * size_t(FSize));
    std::memmove(FData + index + 1, FData + index, (FSize - index) * sizeof(TCell));
    FData[index] = cell;
    ++FSize;
  }
  void erase(size_t index) {
    std::memmove(FData + index, FData + index + 1, (FSize - index - 1) * sizeof(TCell));
    --FSize;
  }
  void clear() { FSize = 0; }
  // Storage of its own gives back what it holds beyond room cells (at least
  // the cells themselves); lent storage stays as it is.
  void FitTo(size_t room) {
    if (FLent || capacity() <= room) return;
    if (room < FSize) room = FSize;
    if (room == 0) {
      ::operator delete(FData);
      FData = nullptr;
      FCapacity = 0;
      return;
    }
    MoveTo(room);
  }

 private:
  static_assert(std::is_trivially_copyable_v<TCell>);

  void MoveTo(size_t capacity) {
    auto* moved = static_cast<TCell*>(::operator new(capacity * sizeof(TCell)));
    if (FSize != 0) std::memcpy(moved, FData, FSize * sizeof(TCell));
    if (!FLent) ::operator delete(FData);
    FData = moved;
    FCapacity = uint32_t(capacity) & 0x7FFFFFFFu;
    FLent = 0;
  }

  TCell* FData = nullptr;
  uint32_t FSize = 0;
  uint32_t FCapacity : 31 = 0;
  uint32_t FLent : 1 = 0;
};

}  // namespace dedodiv
