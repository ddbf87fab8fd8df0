#pragma once
// A value shown as text under a spreadsheet number-format code, with the
// colour the code names, whether it showed a date or a time, how many percent
// signs scaled it and where its fill and spacing characters stand.
//
// The core works on plain inputs (TFormatInput: a number, a date-time, text,
// a Boolean or an error code); the cell-value entry points live in
// number_format_value.h. Condition numbers are read in a base culture (the
// invariant one unless the caller gives another); the output uses the current
// format settings, replaced inside a section by a locale tag. Each call parses
// the code afresh and keeps nothing, apart from the process-wide
// CultureCreating handler and a cache of the locale data built for tags.

#include <cstdint>
#include <functional>
#include <string>

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/ui_color.h"
#include "spreadsheet/values/adaptative_formats.h"

namespace dedodiv {

using UString = std::u16string;
class TStyleWorkbook;
class TCellValue;
class TRichString;

// Significant digits of General: Digits (10 when 0) below 10^Digits, BigDigits
// (11 when 0) below 10^BigDigits, 6 above.
struct TGeneralDigits {
  int32_t FDigits = 0;
  int32_t FBigDigits = 0;

  static TGeneralDigits Create() { return TGeneralDigits(); }
  static TGeneralDigits Create(int32_t digits, int32_t bigDigits) { return TGeneralDigits{digits, bigDigits}; }
  int32_t Digits() const { return FDigits == 0 ? 10 : FDigits; }
  int32_t BigDigits() const { return FBigDigits == 0 ? 11 : FBigDigits; }
};

enum class TPrintErrors : uint8_t { AsDisplayed = 0, AsBlanks = 1, AsDashes = 2, AsNA = 3 };

enum class TLocalDateTime : uint8_t { None = 0, LongDate = 1, LongTime = 2 };

// What a rendering reads of its workbook: the date system, how errors print,
// whether zeros are hidden and the palette behind [ColorN].
struct TNumberFormatWorkbook {
  bool OptionsDates1904 = false;
  TPrintErrors PrintErrors = TPrintErrors::AsDisplayed;
  bool HideZeroValues = false;
  const TStyleWorkbook* Palette = nullptr;  // none: [ColorN] names no colour
};

enum class TFormatValueKind : uint8_t { Empty, Number, DateTime, Text, Boolean, Error };

// One value to render. A DateTime is a date-time (days from 1899-12-30), not
// a serial number; Text is the value's simple string for text values and,
// when not empty, the text "@" writes for numbers.
struct TFormatInput {
  TFormatValueKind Kind = TFormatValueKind::Empty;
  double Number = 0;
  UString Text;
  bool HasRuns = false;  // a text value with font runs
  bool Boolean = false;
  int32_t ErrorCode = 0;

  static TFormatInput FromNumber(double v) { return {TFormatValueKind::Number, v, {}, false, false, 0}; }
  static TFormatInput FromDateTime(double d) { return {TFormatValueKind::DateTime, d, {}, false, false, 0}; }
  static TFormatInput FromText(UString s, bool hasRuns = false) {
    return {TFormatValueKind::Text, 0, std::move(s), hasRuns, false, 0};
  }
  static TFormatInput FromBoolean(bool b) { return {TFormatValueKind::Boolean, 0, {}, false, b, 0}; }
  static TFormatInput FromError(int32_t code) { return {TFormatValueKind::Error, 0, {}, false, false, code}; }
};

// Everything a rendering reports beside its text. Color keeps the value it
// came in with when the section names no colour.
struct TFormatOutputs {
  TUIColor Color = TUIColor::Empty();
  bool HasDate = false;
  bool HasTime = false;
  int32_t PercentCount = 0;
  TAdaptativeFormats AdaptativeFormats;
  // A text value with runs came back unchanged; its runs stay valid.
  bool KeptRuns = false;
};

// Handed to the CultureCreating handler, which may replace Culture.
class TCultureCreatingEventArgs : public TDedoDivObject {
 public:
  TCultureCreatingEventArgs(int32_t languageCode, UString languageName, TFormatSettingsRecord culture)
      : FLanguageCode(languageCode), FLanguageName(std::move(languageName)), FCulture(std::move(culture)) {}
  int32_t LanguageCode() const { return FLanguageCode; }
  const UString& LanguageName() const { return FLanguageName; }
  const TFormatSettingsRecord& Culture() const { return FCulture; }
  void Set_Culture(TFormatSettingsRecord culture) { FCulture = std::move(culture); }
  const char* ClassName() const noexcept override { return "TCultureCreatingEventArgs"; }

 private:
  int32_t FLanguageCode;
  UString FLanguageName;
  TFormatSettingsRecord FCulture;
};

using TCultureCreatingEvent = std::function<void(TCultureCreatingEventArgs&)>;

class TZozNumberFormat {
 public:
  // The text of unmatched sections and invalid dates: 19 "#".
  static const UString& DefaultNegativeDates();

  // The core: `value` under `format`. `baseCulture` reads the condition
  // numbers; `workbook` may be null. `outputs` is reset except its Color.
  static UString FormatValue(const TFormatSettingsRecord& baseCulture, const TFormatInput& value,
                             const UString& format, const TNumberFormatWorkbook* workbook, TGeneralDigits digits,
                             bool hideZeroValues, const UString& negativeDates, bool ignorePrintErrors,
                             TFormatOutputs& outputs);
  // Invariant base culture, default digits, the workbook's HideZeroValues,
  // errors as the workbook prints them, the default NegativeDates text.
  static UString FormatValue(const TFormatInput& value, const UString& format, const TNumberFormatWorkbook* workbook,
                             TFormatOutputs& outputs);
  static UString FormatValue(const TFormatInput& value, const UString& format,
                             const TNumberFormatWorkbook* workbook = nullptr);

  // A cell value under a format (number_format_value.cpp). A formula shows
  // its cached result; a string with runs under a format without a text
  // section (or with the text section "@") comes back unchanged, runs
  // included, and leaves the colour alone. The short forms fill the rest with
  // defaults: the invariant base culture, default General digits, the
  // workbook's HideZeroValues and print-errors mode, the 19 "#" of
  // DefaultNegativeDates.
  static UString FormatValue(const TCellValue& value, const UString& format, const TNumberFormatWorkbook* workbook);
  static TRichString FormatValue(const TCellValue& value, const UString& format, const TNumberFormatWorkbook* workbook,
                                 TUIColor& color);
  static TRichString FormatValue(const TCellValue& value, const UString& format, const TNumberFormatWorkbook* workbook,
                                 TUIColor& color, bool& hasDate, bool& hasTime);
  static TRichString FormatValue(const TCellValue& value, const UString& format, const TNumberFormatWorkbook* workbook,
                                 TUIColor& color, bool& hasDate, bool& hasTime, TAdaptativeFormats& adaptativeFormats);
  static TRichString FormatValue(const TCellValue& value, const UString& format, const TNumberFormatWorkbook* workbook,
                                 TUIColor& color, bool& hasDate, bool& hasTime, int32_t& percentCount,
                                 TAdaptativeFormats& adaptativeFormats);
  static TRichString FormatValue(const TCellValue& value, const UString& format, const TNumberFormatWorkbook* workbook,
                                 TUIColor& color, bool ignorePrintErrors);
  static TRichString FormatValue(const TCellValue& value, const UString& format, const TNumberFormatWorkbook* workbook,
                                 TUIColor& color, TGeneralDigits digitsForGeneral, bool hideZeroValues,
                                 bool ignorePrintErrors);
  static TRichString FormatValue(const TCellValue& value, const UString& format, const TNumberFormatWorkbook* workbook,
                                 TUIColor& color, TGeneralDigits digitsForGeneral, bool& hasDate, bool& hasTime,
                                 int32_t& percentCount, TAdaptativeFormats& adaptativeFormats, bool hideZeroValues,
                                 bool ignorePrintErrors);
  static TRichString FormatValue(const TCellValue& value, const UString& format, const TNumberFormatWorkbook* workbook,
                                 TUIColor& color, bool hideZeroValues, const UString& negativeDates);
  static TRichString FormatValue(const TFormatSettingsRecord& culture, const TCellValue& value, const UString& format,
                                 const TNumberFormatWorkbook* workbook, TUIColor& color,
                                 TGeneralDigits digitsForGeneral, bool& hasDate, bool& hasTime,
                                 int32_t& percentCount, TAdaptativeFormats& adaptativeFormats, bool hideZeroValues,
                                 const UString& negativeDates, bool ignorePrintErrors);

  // The format shows a date or a time (rendering 0 without a workbook).
  static bool HasDateOrTime(const UString& format);

  // The culture name of the language part of a Windows LCID, or empty.
  static UString GetLocaleNameFromLCID(int32_t lcid);
  // ASCII digits replaced by those of a native digit system (0 to 39; the
  // entries without digits leave the text unchanged).
  static UString ConvertNumber(const UString& text, int32_t numberSystem);

  // Process-wide; unset by default.
  static void Set_CultureCreating(TCultureCreatingEvent handler);
  static TCultureCreatingEvent Get_CultureCreating();
};

// General of a number under the current settings, as the empty format shows it.
UString FormatGeneralNumber(double value, TGeneralDigits digits);

}  // namespace dedodiv
