// Drawing values: a cell value or drawing rich text.

#include "spreadsheet/drawing/drawing_text_value.h"

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/string_format.h"

namespace dedodiv {

namespace {

const char16_t* TypeName(TDrawingValueType type) {
  switch (type) {
    case TDrawingValueType::CellValue: return u"CellValue";
    case TDrawingValueType::DrawingRichString: return u"DrawingRichString";
    case TDrawingValueType::Empty: break;
  }
  return u"Empty";
}

}  // namespace

TDrawingValue TDrawingValue::Create(const TCellValue& value) {
  TDrawingValue v;
  v.FDrawingValueType = TDrawingValueType::CellValue;
  v.FCellValue = value;
  return v;
}

TDrawingValue TDrawingValue::Create(const TDrawingRichString& value) {
  TDrawingValue v;
  v.FDrawingValueType = TDrawingValueType::DrawingRichString;
  v.FDrawingRichString = value;
  return v;
}

TDrawingValue TDrawingValue::Create(const TRichString& value) { return Create(TCellValue(value)); }

void TDrawingValue::CheckValueType(TDrawingValueType expected) const {
  if (FDrawingValueType == expected) return;
  throw EDedoDivCoreException(
      StringFormat(u"The TCellValue contains a {0} and it can't be automatically converted to {1}",
                   {UString(TypeName(FDrawingValueType)), UString(TypeName(expected))}));
}

const TCellValue& TDrawingValue::GetCellValue() const {
  CheckValueType(TDrawingValueType::CellValue);
  return FCellValue;
}

const TDrawingRichString& TDrawingValue::GetDrawingRichString() const {
  CheckValueType(TDrawingValueType::DrawingRichString);
  return FDrawingRichString;
}

std::vector<TDrawingValue> TDrawingValue::CellValueArrayToDrawingValueArray(std::span<const TCellValue> values) {
  std::vector<TDrawingValue> result;
  result.reserve(values.size());
  for (const TCellValue& v : values) result.push_back(Create(v));
  return result;
}

}  // namespace dedodiv
