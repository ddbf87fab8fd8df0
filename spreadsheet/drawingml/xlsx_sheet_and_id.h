#pragma once
// The sheet whose drawing is being written with the number the xlsx writer
// gave its drawing part; every writer of a drawing part receives one.

#include <cstdint>

namespace dedodiv {

class TSheet;

struct TSheetAndId {
  TSheet* Sheet = nullptr;  // borrowed
  int32_t SheetId = 0;

  static TSheetAndId Create(TSheet* sheet, int32_t sheetId) { return TSheetAndId{sheet, sheetId}; }
};

}  // namespace dedodiv
