#pragma once
// BIFF8 formula bytes rewritten in the older layout that Pocket Excel files
// keep (the BIFF5 token layout, with BIFF8 short strings).
//
// Operands shrink or grow (cell references lose a byte, names gain ten),
// so the jumps of optimised IF, CHOOSE and GOTO and the memory tokens are
// left out: they only speed up calculation. What the older layout cannot
// hold makes the conversion fail with the id of the token: array
// constants, pointers to shared and table formulas, rows past 16383 (whole
// columns too), and 3-D references, whose sheets this converter cannot
// look up.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace dedodiv {

using TBytes = std::vector<uint8_t>;

// The id byte of the token a conversion stopped at.
struct TFormulaErrorValue {
  int32_t Token = 0;
};

class TBiff5FormulaConverter {
 public:
  // Converts the formulaLength token bytes at the start of data (the extra
  // data behind them, memory-area lists only, is consumed); nothing on
  // success. Bytes that end inside a token raise ERangeError.
  std::optional<TFormulaErrorValue> LoadBiff8(std::span<const uint8_t> data, int32_t formulaLength);

  // The converted formula; its extra data is always empty, as array
  // constants are refused.
  const TBytes& Converted() const { return FConverted; }
  int32_t Size() const { return static_cast<int32_t>(FConverted.size()); }
  int32_t ExtraSize() const { return 0; }

 private:
  TBytes FConverted;
};

}  // namespace dedodiv
