#pragma once
// A value that is either a cell value or drawing rich text, as chart labels
// and linked shape texts hold them. Only the field the type names means
// anything; asking for the other raises.

#include <cstdint>
#include <span>
#include <vector>

#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

enum class TDrawingValueType : int32_t { Empty = 0, CellValue = 1, DrawingRichString = 2 };

class TDrawingValue {
 public:
  TDrawingValue() = default;

  static TDrawingValue Create(const TCellValue& value);
  static TDrawingValue Create(const TDrawingRichString& value);
  // A cell value holding the rich string.
  static TDrawingValue Create(const TRichString& value);

  TDrawingValueType Get_DrawingValueType() const { return FDrawingValueType; }
  bool GetIsCellValue() const { return FDrawingValueType == TDrawingValueType::CellValue; }
  bool GetIsDrawingRichString() const { return FDrawingValueType == TDrawingValueType::DrawingRichString; }
  // Raise EDedoDivCoreException when the value holds the other kind.
  const TCellValue& GetCellValue() const;
  const TDrawingRichString& GetDrawingRichString() const;
  // Raises "The TCellValue contains a {0} and it can't be automatically
  // converted to {1}" with the names of the held and the expected type.
  void CheckValueType(TDrawingValueType expected) const;

  // One CellValue entry per cell value, in order.
  static std::vector<TDrawingValue> CellValueArrayToDrawingValueArray(std::span<const TCellValue> values);

 private:
  TDrawingValueType FDrawingValueType = TDrawingValueType::Empty;
  TCellValue FCellValue;
  TDrawingRichString FDrawingRichString;
};

}  // namespace dedodiv
