#pragma once
// The per-cell step of formatting under an apply mask, shared by the masked
// block of cells and by row and column formats given as a description.

#include <cstdint>

namespace dedodiv {

class DAziZada;
class TSheet;
struct TZozFormat;
struct TZozApplyFormat;

// Kept across the cells of one call: the index the last cell had (-2: none
// yet), what replaced it and whether the mask changed it.
struct TFormatCellCache {
  int32_t LastXF = -2;
  int32_t NewXF = -1;
  bool Changed = false;
};

// The index the 0-based cell has: its own, else its formatted row's, else
// its column's, else -1.
int32_t PresentFormat(TSheet& sheet, int32_t row, int32_t col);

// Applies the mask's members of newFormat to the 0-based cell, creating it
// only when its format changes. A run of cells with the same present index
// computes the new index once.
void FormatOneCell(DAziZada& book, TSheet& sheet, int32_t row, int32_t col, const TZozFormat& newFormat,
                   const TZozApplyFormat& apply, TFormatCellCache& cache);

}  // namespace dedodiv
