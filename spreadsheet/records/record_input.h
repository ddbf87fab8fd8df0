#pragma once
// The bytes a BIFF record loader reads: a stream of the compound file, or a
// record stream held in memory. The loader only moves forward.

#include <cstdint>
#include <span>

namespace dedodiv {

class TRecordInput {
 public:
  virtual ~TRecordInput() = default;
  // Copies the next count bytes to buffer (with no buffer it only skips);
  // bytes past the end raise ErrEofReached and nothing moves.
  virtual void Read(uint8_t* buffer, int64_t count) = 0;
  virtual int64_t Position() const = 0;
  // True when Position() + count is at or past the end.
  virtual bool NextEof(int64_t count) const = 0;
  // Moves forward to an absolute position; backwards raises ErrExcelInvalid.
  virtual void SeekForward(int64_t position) = 0;
  // The stream's length in bytes.
  virtual int64_t Size() const = 0;
  // Copies count bytes from an absolute position without moving; false,
  // with nothing copied, when they run past the end.
  virtual bool PeekAt(int64_t position, uint8_t* buffer, int64_t count) = 0;
};

// A record stream in memory (not copied: it must outlive the input).
class TMemoryRecordInput : public TRecordInput {
 public:
  explicit TMemoryRecordInput(std::span<const uint8_t> bytes) : FBytes(bytes) {}
  void Read(uint8_t* buffer, int64_t count) override;
  int64_t Position() const override { return FPos; }
  bool NextEof(int64_t count) const override { return FPos + count >= int64_t(FBytes.size()); }
  void SeekForward(int64_t position) override;
  int64_t Size() const override { return int64_t(FBytes.size()); }
  bool PeekAt(int64_t position, uint8_t* buffer, int64_t count) override;

 private:
  std::span<const uint8_t> FBytes;
  int64_t FPos = 0;
};

}  // namespace dedodiv
