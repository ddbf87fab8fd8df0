#pragma once
// Cells read from and written to plain text: delimited text (fields split
// by one character, optionally quoted) and fixed-width text (fields cut at
// character counts). The workbook object uses them to open and save text,
// to import and export ranges and for the clipboard's text form.
//
// Reading stores into the workbook's active sheet; encodings belong to the
// reader and writer. What the sheet cannot hold is left out with a trace
// entry: rows past its last, fields right of its last column, the part of a
// field past the characters a cell holds. A quoted field ends at a quote not followed by a
// second quote; characters after it up to the next delimiter or line end
// join the field, as other programs read such text, so nothing is lost.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

using UString = std::u16string;

class DAziZada;
class TDedoDivStreamReader;
class TXmlStreamWriter;

class TextDelim {
 public:
  static void Read(TDedoDivStreamReader& reader, DAziZada& workbook, char16_t delimiter, char16_t quote,
                   int32_t firstRow, int32_t firstCol, std::span<const TColumnImportType> columnFormats,
                   std::span<const UString> dateFormats);
  // A range without value exports rows 1..RowCount and columns 1..ColCount
  // of the active sheet.
  static void Write(TXmlStreamWriter& writer, DAziZada& workbook, char16_t delimiter, const TXlsCellRange& range,
                    bool exportHiddenRowsOrColumns, const UString& newLine);
  // The text holds the delimiter, a double quote, CR or LF.
  static bool ContainsDelims(char16_t delimiter, std::u16string_view text);
  // quote + text with every quote doubled + quote.
  static UString QuotedStr(const UString& text, char16_t quote);
  // One field stored by its column format; false stops the reading.
  static bool StoreField(DAziZada& workbook, int32_t row, int32_t col, const UString& text,
                         TColumnImportType format, std::span<const UString> dateFormats);
};

class TextFixedWidth {
 public:
  static void Read(TDedoDivStreamReader& reader, DAziZada& workbook, std::span<const int32_t> columnWidths,
                   int32_t firstRow, int32_t firstCol, std::span<const TColumnImportType> columnFormats,
                   std::span<const UString> dateFormats);
  static void Write(TXmlStreamWriter& writer, DAziZada& workbook, const TXlsCellRange& range,
                    std::span<const int32_t> columnWidths, int32_t charactersForFirstColumn,
                    bool exportHiddenRowsOrColumns, bool exportTextOutsideCells, const UString& newLine);

  enum class TAlign : uint8_t { Left, Center, Right };
  // Writes the leading filler of a text of textLength in a field of
  // fieldWidth inside a span of spanWidth; the trailing filler count.
  static int32_t TextAlign(TXmlStreamWriter& writer, TAlign align, int32_t textLength, int32_t fieldWidth,
                           int32_t spanWidth);
};

}  // namespace dedodiv
