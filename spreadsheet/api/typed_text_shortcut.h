#pragma once
// What typed text becomes, for the commonest texts of a bulk read, found
// without the number, date and formula readers: a plain decimal number
// ("-12.5": an optional minus, digits, an optional point and digits, under
// settings whose decimal separator is the point) and a text nothing else
// reads (printable ASCII opening with a letter that opens no date, no
// TRUE or FALSE, holding neither the currency sign nor the time
// separator). Both are what DAziZada::ConvertString makes of them, with
// the cell's format kept; every other text answers Unknown and goes to
// ConvertString. Built once under the current format settings, for texts
// read under the same; its rules live beside ConvertString
// (excel_file_text.cpp).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace dedodiv {

using UString = std::u16string;
class DAziZada;
class TSurelyNoDate;

class TTypedTextShortcut {
 public:
  enum class TKind { Unknown, Number, Text };
  // With date patterns given, texts go to ConvertString (the patterns may
  // read words); numbers still take the shortcut.
  explicit TTypedTextShortcut(std::span<const UString> dateFormats);
  ~TTypedTextShortcut();
  TKind Read(std::u16string_view s, double& number) const;

 private:
  bool FNumbers = false;
  bool FTexts = false;
  UString FCurrency, FTrue, FFalse;
  char16_t FTimeSeparator = 0, FFormulaStart = 0, FArrayStart = 0;
  std::unique_ptr<TSurelyNoDate> FNoDate;
};

// The format a typed value keeps when none is given: the cell's own, else
// its column's or its row's.
int32_t TypedValueXF(DAziZada& workbook, int32_t sheet, int32_t row, int32_t col);

// DAziZada::SetCellFromString for text read in bulk, keeping the cell's
// format: what the shortcut types is stored as it is (a number makes no rich
// text), the rest goes to ConvertString.
void SetCellFromTypedText(DAziZada& workbook, int32_t sheet, int32_t row, int32_t col, const UString& text,
                          const TTypedTextShortcut& shortcut, std::span<const UString> dateFormats);

}  // namespace dedodiv
