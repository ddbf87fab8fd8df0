// The cell-value entry points of number-format rendering: a TCellValue
// becomes the plain input of the core (a formula its cached result), and the
// text comes back as a rich string without runs, or as the string value
// itself, runs included, when the format keeps them.

#include <cmath>

#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/apivalues/number_format.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

namespace {

TFormatInput InputOf(const TCellValue& cell) {
  switch (cell.ValueType()) {
    case TCellValueType::Empty: return TFormatInput();
    case TCellValueType::Number: return TFormatInput::FromNumber(cell.AsNumber());
    case TCellValueType::DateTime: {
      TFormatInput in = TFormatInput::FromDateTime(cell.AsDateTime());
      in.Text = cell.ToSimpleString();  // what the empty format shows
      return in;
    }
    case TCellValueType::StringValue: {
      const TRichString& s = cell.AsString();
      return TFormatInput::FromText(s.Get_Value(), s.RTFRunCount() > 0);
    }
    case TCellValueType::Boolean: return TFormatInput::FromBoolean(cell.AsBoolean());
    case TCellValueType::Error: return TFormatInput::FromError(static_cast<int32_t>(cell.AsError()));
    case TCellValueType::Formula: return InputOf(TCellValue(cell.AsFormula().FormulaResult()));
  }
  // A kind outside the enumeration shows its simple string.
  return TFormatInput::FromText(cell.ToSimpleString());
}

}  // namespace

TRichString TZozNumberFormat::FormatValue(const TFormatSettingsRecord& culture, const TCellValue& value,
                                          const UString& format, const TNumberFormatWorkbook* workbook,
                                          TUIColor& color, TGeneralDigits digitsForGeneral, bool& hasDate,
                                          bool& hasTime, int32_t& percentCount,
                                          TAdaptativeFormats& adaptativeFormats, bool hideZeroValues,
                                          const UString& negativeDates, bool ignorePrintErrors) {
  const TFormatInput input = InputOf(value);
  TFormatOutputs o;
  o.Color = color;
  UString text = FormatValue(culture, input, format, workbook, digitsForGeneral, hideZeroValues, negativeDates,
                             ignorePrintErrors, o);
  color = o.Color;
  hasDate = o.HasDate;
  hasTime = o.HasTime;
  percentCount = o.PercentCount;
  adaptativeFormats = std::move(o.AdaptativeFormats);
  if (o.KeptRuns) {
    return value.IsFormula() ? TCellValue(value.AsFormula().FormulaResult()).ToString() : value.AsString();
  }
  return TRichString(std::move(text));
}

TRichString TZozNumberFormat::FormatValue(const TCellValue& value, const UString& format,
                                          const TNumberFormatWorkbook* workbook, TUIColor& color,
                                          bool hideZeroValues, const UString& negativeDates) {
  bool hasDate = false, hasTime = false;
  int32_t percentCount = 0;
  TAdaptativeFormats af;
  return FormatValue(TDedoDivFormatSettings::Invariant().Get_Format(), value, format, workbook, color,
                     TGeneralDigits::Create(), hasDate, hasTime, percentCount, af, hideZeroValues, negativeDates,
                     false);
}

TRichString TZozNumberFormat::FormatValue(const TCellValue& value, const UString& format,
                                          const TNumberFormatWorkbook* workbook, TUIColor& color,
                                          TGeneralDigits digitsForGeneral, bool& hasDate, bool& hasTime,
                                          int32_t& percentCount, TAdaptativeFormats& adaptativeFormats,
                                          bool hideZeroValues, bool ignorePrintErrors) {
  return FormatValue(TDedoDivFormatSettings::Invariant().Get_Format(), value, format, workbook, color,
                     digitsForGeneral, hasDate, hasTime, percentCount, adaptativeFormats, hideZeroValues,
                     DefaultNegativeDates(), ignorePrintErrors);
}

TRichString TZozNumberFormat::FormatValue(const TCellValue& value, const UString& format,
                                          const TNumberFormatWorkbook* workbook, TUIColor& color,
                                          TGeneralDigits digitsForGeneral, bool hideZeroValues,
                                          bool ignorePrintErrors) {
  bool hasDate = false, hasTime = false;
  int32_t percentCount = 0;
  TAdaptativeFormats af;
  return FormatValue(value, format, workbook, color, digitsForGeneral, hasDate, hasTime, percentCount, af,
                     hideZeroValues, ignorePrintErrors);
}

TRichString TZozNumberFormat::FormatValue(const TCellValue& value, const UString& format,
                                          const TNumberFormatWorkbook* workbook, TUIColor& color,
                                          bool ignorePrintErrors) {
  bool hasDate = false, hasTime = false;
  int32_t percentCount = 0;
  TAdaptativeFormats af;
  return FormatValue(value, format, workbook, color, TGeneralDigits::Create(), hasDate, hasTime, percentCount, af,
                     workbook != nullptr && workbook->HideZeroValues, ignorePrintErrors);
}

TRichString TZozNumberFormat::FormatValue(const TCellValue& value, const UString& format,
                                          const TNumberFormatWorkbook* workbook, TUIColor& color, bool& hasDate,
                                          bool& hasTime, int32_t& percentCount,
                                          TAdaptativeFormats& adaptativeFormats) {
  return FormatValue(value, format, workbook, color, TGeneralDigits::Create(), hasDate, hasTime, percentCount,
                     adaptativeFormats, workbook != nullptr && workbook->HideZeroValues, false);
}

TRichString TZozNumberFormat::FormatValue(const TCellValue& value, const UString& format,
                                          const TNumberFormatWorkbook* workbook, TUIColor& color, bool& hasDate,
                                          bool& hasTime, TAdaptativeFormats& adaptativeFormats) {
  int32_t percentCount = 0;
  return FormatValue(value, format, workbook, color, hasDate, hasTime, percentCount, adaptativeFormats);
}

TRichString TZozNumberFormat::FormatValue(const TCellValue& value, const UString& format,
                                          const TNumberFormatWorkbook* workbook, TUIColor& color, bool& hasDate,
                                          bool& hasTime) {
  TAdaptativeFormats af;
  return FormatValue(value, format, workbook, color, hasDate, hasTime, af);
}

TRichString TZozNumberFormat::FormatValue(const TCellValue& value, const UString& format,
                                          const TNumberFormatWorkbook* workbook, TUIColor& color) {
  bool hasDate = false, hasTime = false;
  return FormatValue(value, format, workbook, color, hasDate, hasTime);
}

UString TZozNumberFormat::FormatValue(const TCellValue& value, const UString& format,
                                      const TNumberFormatWorkbook* workbook) {
  TUIColor color = TUIColor::Empty();
  return FormatValue(value, format, workbook, color).ToString();
}

}  // namespace dedodiv
