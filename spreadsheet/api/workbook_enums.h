#pragma once
// Enumerations of the workbook API.

namespace dedodiv {

// How cells make room when a range is inserted.
enum class TZozInsertMode { NoneDown, NoneRight, ShiftRowDown, ShiftColRight, ShiftRangeDown, ShiftRangeRight };

// What is copied into the inserted cells.
enum class TRangeCopyMode { All, OnlyFormulas, None, OnlyFormulasAndNoObjects, AllIncludingDontMoveAndSizeObjects, Formats };

}  // namespace dedodiv
