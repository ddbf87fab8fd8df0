// Text in cells through the workbook object: typed text read as what it
// means (a formula, a number with its percent, currency or exponent form, a
// boolean, a date or time, or text) with a number format that shows it as
// typed, and cells rendered as the text their number format displays.

#include <algorithm>
#include <charconv>
#include <memory>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/typed_text_shortcut.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/surely_no_date.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/apivalues/number_format.h"
#include "spreadsheet/values/rich_string.h"
#include "spreadsheet/values/text_to_value.h"

namespace dedodiv {

namespace {

int32_t CountOf(const UString& s, char16_t c, int32_t most) {
  if (c == 0) return 0;
  return std::min<int32_t>(int32_t(std::count(s.begin(), s.end(), c)), most);
}

UString Upper(const UString& s) { return String_ToUpperInvariant(s); }

// The currency format that shows a typed amount the way the locale writes it.
UString CurrencyFormat(const TFormatSettingsRecord& fmt, bool withDecimals) {
  UString n = u"###,###";
  if (withDecimals && fmt.CurrencyDecimals > 0) n += u"." + UString(fmt.CurrencyDecimals, u'0');
  const UString& c = fmt.CurrencyString;
  const UString sp = u"\\ ";
  UString positive;
  switch (fmt.CurrencyFormat) {
    case 1: positive = n + c; break;
    case 2: positive = c + sp + n; break;
    case 3: positive = n + sp + c; break;
    default: positive = c + n; break;
  }
  const UString red = u";[Red]";
  switch (fmt.NegCurrFormat) {
    case 1: return positive + red + u"-" + c + n;
    case 2: return positive + red + c + u"-" + n;
    case 3: return positive + red + c + n + u"-";
    case 4: return positive + u"_)" + red + u"\\(" + n + c + u"\\)";
    case 5: return positive + red + u"-" + n + c;
    case 6: return positive + red + n + u"-" + c;
    case 7: return positive + red + n + c + u"-";
    case 8: return positive + red + u"-" + n + sp + c;
    case 9: return positive + red + u"-" + c + sp + n;
    case 10: return positive + red + n + sp + c + u"-";
    case 11: return positive + red + c + sp + n + u"-";
    case 12: return positive + red + c + sp + u"-" + n;
    case 13: return positive + red + n + u"-" + sp + c;
    case 14: return positive + u"_)" + red + u"\\(" + c + sp + n + u"\\)";
    case 15: return positive + u"_)" + red + u"\\(" + n + sp + c + u"\\)";
    default: return positive + u"_)" + red + u"\\(" + c + n + u"\\)";
  }
}

}  // namespace

// --- Formats a typed value asks for ---

int32_t DAziZada::CalcInternalFormatId(const UString& value) {
  const TFormatSettingsRecord& fmt = TDedoDivFormatSettings::Current().Get_Format();
  const UString am = Upper(fmt.TimeAMString.empty() ? UString(u"AM") : fmt.TimeAMString);
  const UString pm = Upper(fmt.TimePMString.empty() ? UString(u"PM") : fmt.TimePMString);
  int32_t dates = CountOf(value, fmt.DateSeparator, 3);
  if (dates == 0) dates = CountOf(value, u'-', 3);
  const int32_t times = CountOf(value, fmt.TimeSeparator, 3);
  const UString upper = Upper(value);
  const auto ampm = [&] {
    const size_t a = am.empty() ? UString::npos : upper.find(am, 1);
    const size_t p = pm.empty() ? UString::npos : upper.find(pm, 1);
    return a != UString::npos || p != UString::npos;
  };
  if (dates >= 2) return times >= 1 ? 22 : 14;
  if (dates == 1) return times >= 1 ? 22 : 17;
  if (times >= 2) return ampm() ? 19 : 21;
  if (times == 1) return ampm() ? 18 : 20;
  return 22;
}

UString DAziZada::NumberFormatOfXF(int32_t xf) const {
  const TWorkbookGlobals& g = FWorkbook->Globals();
  if (xf < 0 || xf >= g.CellXF->Count()) xf = 0;
  if (g.CellXF->Count() == 0) return UString();
  return g.Formats->Format((*g.CellXF)[xf]->NumberFormat);
}

int32_t DAziZada::ChangeCellFormat(int32_t xf, const UString& formatString, bool wrapText) {
  TWorkbookGlobals& g = FWorkbook->Globals();
  if (xf < 0 || xf >= g.CellXF->Count()) xf = 0;
  const TXFRecord& current = *(*g.CellXF)[xf];
  const bool changeFormat = !formatString.empty() && g.Formats->Format(current.NumberFormat) != formatString;
  const bool changeWrap = wrapText && !current.FAlignment.WrapText;
  if (!changeFormat && !changeWrap) return xf;
  std::unique_ptr<TXFRecord> changed = current.Clone();
  if (changeFormat) changed->NumberFormat = g.Formats->AddFormat(formatString);
  if (changeWrap) changed->FAlignment.WrapText = true;
  changed->InvalidateCachedHashCode();
  int32_t existing = -1;
  if (g.CellXF->FindFormat(*changed, existing)) return existing;
  return g.CellXF->Add(std::move(changed));
}

UString DAziZada::TryGetExactDate(double serial, const UString& typed, const UString& format) const {
  if (typed.empty()) return format;
  TNumberFormatWorkbook book;
  book.OptionsDates1904 = Get_OptionsDates1904();
  const UString shown = TZozNumberFormat::FormatValue(TCellValue(serial), format, &book);
  return shown == typed ? format : UString();
}

// --- Typed text to a value ---

TCellValue DAziZada::ConvertString(const TRichString& value, int32_t& xf, std::span<const UString> dateFormats) {
  const UString& s = value.Value();
  if (s.empty()) return TCellValue();

  const char16_t start = TFormulaMessages::TokenChar(TFormulaToken::fmStartFormula);
  const char16_t openArray = TFormulaMessages::TokenChar(TFormulaToken::fmOpenArray);
  if (s.size() > 1 && (s.front() == start || s.front() == openArray)) {
    try {
      TFormulaConvertTextToInternal parser(this, FActiveSheet, true, s, true);
      parser.Parse();
      if (!parser.HasErrors()) return TCellValue(TFormula::Create(s));
    } catch (const EDedoDivException&) {
      // Not a formula after all: read as the other kinds below.
    }
  }

  const TFormatSettingsRecord& fmt = TDedoDivFormatSettings::Current().Get_Format();
  double number = 0;
  TNumberFormat signs;
  if (ConvertToNumber(s, fmt, number, signs)) {
    const bool hasDecimals = fmt.DecimalSeparator != 0 && s.find(fmt.DecimalSeparator) != UString::npos;
    if (signs.HasExp) xf = ChangeCellFormat(xf, TFormatRecordList::XlsBuiltInFormats(11), false);
    else if (signs.HasPercent) xf = ChangeCellFormat(xf, TFormatRecordList::XlsBuiltInFormats(hasDecimals ? 10 : 9), false);
    else if (signs.HasCurrency) xf = ChangeCellFormat(xf, CurrencyFormat(fmt, hasDecimals), false);
    return TCellValue(number);
  }

  // A whole number and a fraction ("3 1/4"), before the date reading takes it
  // for a day and month; shown as a fraction with as many denominator digits
  // as were typed (up to two).
  if (ConvertMixedFraction(s, number)) {
    const size_t slash = s.rfind(u'/');
    size_t digits = 0;
    while (slash + 1 + digits < s.size() && s[slash + 1 + digits] >= u'0' && s[slash + 1 + digits] <= u'9')
      ++digits;
    xf = ChangeCellFormat(xf, TFormatRecordList::XlsBuiltInFormats(digits <= 1 ? 12 : 13), false);
    return TCellValue(number);
  }

  if (String_Equals(s, TFormulaMessages::TokenString(TFormulaToken::fmTrue), StringComparison::OrdinalIgnoreCase))
    return TCellValue(true);
  if (String_Equals(s, TFormulaMessages::TokenString(TFormulaToken::fmFalse), StringComparison::OrdinalIgnoreCase))
    return TCellValue(false);

  // No patterns given: the date reader's free reading of the current settings.
  double dateTime = 0;
  const bool isDate = dateFormats.empty() ? ConvertDateToNumber(s, Get_OptionsDates1904(), dateTime)
                                          : ConvertDateToNumber(s, dateFormats, Get_OptionsDates1904(), dateTime);
  // 29 February 1900, the day the 1900 system counts, has no date-time: it
  // is kept as its serial, 60, under the date format.
  double serial = 0;
  const bool isLeapDay = !isDate && !Get_OptionsDates1904() && ConvertLeapDayOf1900(s, dateFormats, serial);
  if (isDate || isLeapDay) {
    if (isDate) serial = TZozDateTime::ToOADate(dateTime, Get_OptionsDates1904());
    UString format = TryGetExactDate(serial, s, NumberFormatOfXF(xf));
    if (format.empty()) format = TFormatRecordList::XlsBuiltInFormats(CalcInternalFormatId(s));
    xf = ChangeCellFormat(xf, format, false);
    return isDate ? TCellValue::CreateDateTime(dateTime) : TCellValue(serial);
  }

  // A line break (a carriage return alone is none) shows only in a wrapping cell.
  UString noCr = s;
  noCr.erase(std::remove(noCr.begin(), noCr.end(), u'\r'), noCr.end());
  if (noCr.find(u'\n') != UString::npos) xf = ChangeCellFormat(xf, UString(), true);
  return TCellValue(value);
}

void DAziZada::SetCellFromString(int32_t sheet, int32_t row, int32_t col, const TRichString& value, int32_t xf,
                                 std::span<const UString> dateFormats) {
  CheckConnected();
  CheckRowAndCol(row, col);
  CheckSheet(sheet);
  if (xf < 0) xf = TypedValueXF(*this, sheet, row, col);
  const TCellValue converted = ConvertString(value, xf, dateFormats);
  SetCellValue(sheet, row, col, converted, xf);
}

int32_t TypedValueXF(DAziZada& workbook, int32_t sheet, int32_t row, int32_t col) {
  const int32_t own = workbook.GetCellFormat(sheet, row, col);
  return own >= 0 ? own : workbook.Workbook().Sheets().Item(sheet - 1).Cells->CalcFormatForCell(row - 1, col - 1);
}

void SetCellFromTypedText(DAziZada& workbook, int32_t sheet, int32_t row, int32_t col, const UString& text,
                          const TTypedTextShortcut& shortcut, std::span<const UString> dateFormats) {
  // Checks the workbook, sheet and cell before anything is stored.
  const int32_t xf = TypedValueXF(workbook, sheet, row, col);
  double number = 0;
  const TTypedTextShortcut::TKind kind = shortcut.Read(text, number);
  // What the shortcut types goes straight to the cell store: a number needs
  // no value object, a text no copy before the shared strings keep it. A
  // text longer than a cell holds takes the checked road and is refused.
  if (kind == TTypedTextShortcut::TKind::Number ||
      (kind == TTypedTextShortcut::TKind::Text && text.size() <= size_t(TSST::MaxStringLength))) {
    TCellList& cells = *workbook.Workbook().Sheets().Item(sheet - 1).Cells;
    if (kind == TTypedTextShortcut::TKind::Number)
      cells.SetValue(row - 1, col - 1, number, xf);
    else
      cells.SetText(row - 1, col - 1, text, xf);
    workbook.Set_NeedsRecalc(true);
    return;
  }
  if (kind == TTypedTextShortcut::TKind::Text) {
    workbook.SetCellValue(sheet, row, col, text, xf);
    return;
  }
  workbook.SetCellFromString(sheet, row, col, TRichString(text), xf, dateFormats);
}

// --- The shortcut for the commonest typed texts ---

namespace {

bool IsAsciiLetterChar(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigitChar(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsPlainNumberChar(char16_t c) { return c == u'-' || c == u'.' || IsAsciiDigitChar(c); }

// The text equals the token as ConvertString compares them. Between an
// ASCII text and an ASCII token folding changes only the letters' case.
bool IsToken(std::u16string_view s, const UString& token) {
  if (s.size() != token.size()) return false;
  const auto ascii = [](std::u16string_view t) {
    return std::all_of(t.begin(), t.end(), [](char16_t c) { return c < 0x80; });
  };
  if (!ascii(s) || !ascii(token)) return String_Equals(s, token, StringComparison::OrdinalIgnoreCase);
  const auto small = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c | 0x20) : c; };
  for (size_t i = 0; i < s.size(); ++i)
    if (small(s[i]) != small(token[i])) return false;
  return true;
}

}  // namespace

TTypedTextShortcut::TTypedTextShortcut(std::span<const UString> dateFormats) {
  const TDedoDivFormatSettings& settings = TDedoDivFormatSettings::Current();
  const TFormatSettingsRecord& fmt = settings.Get_Format();
  FCurrency = fmt.CurrencyString;
  FTrue = TFormulaMessages::TokenString(TFormulaToken::fmTrue);
  FFalse = TFormulaMessages::TokenString(TFormulaToken::fmFalse);
  FTimeSeparator = fmt.TimeSeparator;
  FFormulaStart = TFormulaMessages::TokenChar(TFormulaToken::fmStartFormula);
  FArrayStart = TFormulaMessages::TokenChar(TFormulaToken::fmOpenArray);
  // A number's characters must mean nothing else: no group separator, no
  // currency sign and no formula start among them.
  const bool currencyOfNumberChars =
      !FCurrency.empty() && std::all_of(FCurrency.begin(), FCurrency.end(), IsPlainNumberChar);
  FNumbers = fmt.DecimalSeparator == u'.' && !IsPlainNumberChar(fmt.ThousandSeparator) && !currencyOfNumberChars &&
             !IsPlainNumberChar(FFormulaStart) && !IsPlainNumberChar(FArrayStart);
  // A text opening with a letter is no number while no letter is the
  // decimal separator, and no formula while none opens one.
  FTexts = dateFormats.empty() && !IsAsciiLetterChar(fmt.DecimalSeparator) && !IsAsciiLetterChar(FFormulaStart) &&
           !IsAsciiLetterChar(FArrayStart);
  if (FTexts) FNoDate = std::make_unique<TSurelyNoDate>(settings);
}

TTypedTextShortcut::~TTypedTextShortcut() = default;

TTypedTextShortcut::TKind TTypedTextShortcut::Read(std::u16string_view s, double& number) const {
  if (s.empty()) return TKind::Unknown;
  const char16_t first = s[0];
  if (first == u'-' || IsAsciiDigitChar(first)) {
    if (!FNumbers) return TKind::Unknown;
    size_t i = first == u'-' ? 1 : 0;
    const size_t whole = i;
    while (i < s.size() && IsAsciiDigitChar(s[i])) ++i;
    if (i == whole) return TKind::Unknown;
    if (i < s.size() && s[i] == u'.') {
      const size_t fraction = ++i;
      while (i < s.size() && IsAsciiDigitChar(s[i])) ++i;
      if (i == fraction) return TKind::Unknown;
    }
    char ascii[64];
    if (i != s.size() || s.size() > sizeof ascii) return TKind::Unknown;
    for (size_t k = 0; k < s.size(); ++k) ascii[k] = static_cast<char>(s[k]);
    const auto [end, ec] = std::from_chars(ascii, ascii + s.size(), number);
    if (ec != std::errc() || end != ascii + s.size()) return TKind::Unknown;
    return TKind::Number;
  }
  if (!FTexts || !IsAsciiLetterChar(first)) return TKind::Unknown;
  for (const char16_t c : s)
    if (c < u' ' || c > u'~' || c == FTimeSeparator) return TKind::Unknown;
  if (!FCurrency.empty() && s.find(FCurrency) != std::u16string_view::npos) return TKind::Unknown;
  if (IsToken(s, FTrue) || IsToken(s, FFalse)) return TKind::Unknown;
  if (!FNoDate->Test(s)) return TKind::Unknown;
  return TKind::Text;
}

void DAziZada::SetCellFromString(int32_t row, int32_t col, const TRichString& value, int32_t xf) {
  SetCellFromString(FActiveSheet, row, col, value, xf, {});
}

// --- One cell copied ---

void DAziZada::CopyCell(DAziZada* sourceWorkbook, int32_t sourceSheet, int32_t destSheet, int32_t sourceRow,
                        int32_t sourceCol, int32_t destRow, int32_t destCol, TRangeCopyMode copyMode) {
  CheckConnected();
  CheckRowAndCol(sourceRow, sourceCol);
  CheckRowAndCol(destRow, destCol);
  if (!sourceWorkbook) return;
  // Sheets outside either workbook are refused before anything changes.
  sourceWorkbook->CheckSheet(sourceSheet);
  CheckSheet(destSheet);
  TSheet& source = sourceWorkbook->SheetObject(sourceSheet);
  TSheet& dest = SheetObject(destSheet);
  dest.Cells->CopyCell(sourceSheet - 1, destSheet - 1, *source.Cells, sourceRow - 1, sourceCol - 1, destRow - 1,
                       destCol - 1, copyMode, &source, &dest);
  FNeedsRecalc = true;
  ForgetRecalcPlan();
}

// --- A cell as displayed text ---

TRichString DAziZada::GetStringFromCell(int32_t sheet, int32_t row, int32_t col, TUIColor& color,
                                        bool ignorePrintErrors) {
  CheckConnected();
  CheckRowAndCol(row, col);
  int32_t xf = -1;
  const TCellValue value = GetCellValue(sheet, row, col, xf);
  TNumberFormatWorkbook book;
  book.OptionsDates1904 = Get_OptionsDates1904();
  book.Palette = this;
  return TZozNumberFormat::FormatValue(value, NumberFormatOfXF(xf), &book, color, ignorePrintErrors);
}

TRichString DAziZada::GetStringFromCell(int32_t row, int32_t col) {
  TUIColor color;
  return GetStringFromCell(FActiveSheet, row, col, color, false);
}

}  // namespace dedodiv
