// Delimited and fixed-width text read into and written from the active
// sheet of a workbook object.
//
// The delimited reader is a state machine over the decoded characters that
// takes each field's characters in runs of the decoder's buffer; fields
// grow without limit. In virtual mode both readers
// hand their fields to the workbook's cell-read event and keep nothing.
// The writers walk the range column by column and write each cell's
// displayed text; the delimited writer finds the text of plain cells under
// the General format straight from the cell store and hands its lines to
// the text writer in blocks.

#include "spreadsheet/api/text_delim.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <typeinfo>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/typed_text_shortcut.h"
#include "spreadsheet/apivalues/number_format.h"
#include "spreadsheet/core/string_format.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/package/xml_text_reader.h"
#include "spreadsheet/package/xml_writer.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/rich_string.h"
#include "spreadsheet/values/value_text.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

namespace {

TColumnImportType FormatOf(std::span<const TColumnImportType> formats, int32_t index) {
  return index >= 0 && size_t(index) < formats.size() ? formats[size_t(index)] : TColumnImportType::General;
}

// The range a writer exports: the given one, or the used range of the
// active sheet.
TXlsCellRange ExportRange(DAziZada& workbook, const TXlsCellRange& range) {
  if (range.HasValue) return range;
  return TXlsCellRange::Create(1, 1, workbook.Get_RowCount(), workbook.Get_ColCount());
}

UString ShownText(DAziZada& workbook, int32_t row, int32_t col) {
  TUIColor color;
  return workbook.GetStringFromCell(workbook.Get_ActiveSheet(), row, col, color, false).Value();
}

// The shown text of the commonest cells of an export, found without the
// number-format renderer: under the General format (or none) a text shows
// itself and a number its General form, as GetStringFromCell renders them;
// a missing or blank cell shows nothing. Every other cell answers false.
class TShownTextShortcut {
 public:
  explicit TShownTextShortcut(DAziZada& workbook)
      : FCells(*workbook.Workbook().Sheets().Item(workbook.Get_ActiveSheet() - 1).Cells),
        FGlobals(workbook.Workbook().Globals()),
        FDecimalSeparator(TDedoDivFormatSettings::Current().Get_Format().DecimalSeparator) {}

  // Moves to the cell of (1-based) row and column; the cells of the row are
  // then read in increasing column order. The renderer may change the store,
  // so the writer seeks again after it ran.
  void Seek(int32_t row, int32_t col) {
    FRow = FCells.CellsAt(row - 1);
    FIndex = 0;
    if (FRow) FRow->Find(col - 1, FIndex);
  }

  // The shown text of the cell in column col of the row sought, at or right
  // of the last one read. text is a view into the cell store, into the
  // shortcut or into buffer.
  bool Read(int32_t col, UString& buffer, std::u16string_view& text) {
    TCell cell;
    if (FRow) {
      const std::span<const TCell> cells = FRow->Items();
      while (size_t(FIndex) < cells.size() && cells[size_t(FIndex)].Get_Col() < col - 1) ++FIndex;
      if (size_t(FIndex) < cells.size() && cells[size_t(FIndex)].Get_Col() == col - 1) cell = cells[size_t(FIndex)];
    }
    if (!cell.IsInline()) {
      const TBaseRowColRecord* record = cell.Get_AsRecord();
      // A text cell is its string's entry: told by its type alone, without
      // a cast or a virtual call.
      if (record && typeid(*record) == typeid(TSSTEntry)) {
        if (!IsGeneral(cell.Get_XF())) return false;
        text = static_cast<const TSSTEntry*>(record)->Text();
        return true;
      }
      if (!record || cell.Get_IsBlank()) {
        text = {};
        return true;
      }
    }
    double number;
    if (!IsGeneral(cell.Get_XF()) || !cell.TryGetNumber(number)) return false;
    // The commonest numbers are written into the shortcut's own buffer.
    if (std::isfinite(number) && !ZozUtils::IsSubnormal(number)) {
      if (const size_t length = ShortGeneralNumberText(number, FDecimalSeparator, FNumber)) {
        text = std::u16string_view(FNumber.data(), length);
        return true;
      }
    }
    buffer = FormatGeneralNumber(number, TGeneralDigits::Create());
    text = buffer;
    return true;
  }

 private:
  // The number format of the XF as the workbook object reads it.
  bool IsGeneral(int32_t xf) {
    const TXFRecordList& xfs = *FGlobals.CellXF;
    if (xfs.Count() == 0) return true;
    if (xf < 0 || xf >= xfs.Count()) xf = 0;
    if (size_t(xf) >= FGeneral.size()) FGeneral.resize(size_t(xfs.Count()), -1);
    int8_t& known = FGeneral[size_t(xf)];
    if (known < 0) {
      const UString format = FGlobals.Formats->Format(xfs[xf]->NumberFormat);
      known = format.empty() || format == u"General" ? 1 : 0;
    }
    return known == 1;
  }

  const TCellList& FCells;
  const TWorkbookGlobals& FGlobals;
  const char16_t FDecimalSeparator;
  const TCellAndRowRecordList* FRow = nullptr;
  int32_t FIndex = 0;
  std::array<char16_t, 24> FNumber;
  // Per XF: -1 not looked at yet, 1 General, 0 another format.
  std::vector<int8_t> FGeneral;
};

}  // namespace

// --- Storing fields ----------------------------------------------------------------

namespace {

// Where the readers put their fields: the active sheet, or in virtual mode
// the workbook's cell-read event, one call per field, until the
// application's handler empties the sheet it asks for next.
class TFieldStore {
 public:
  TFieldStore(DAziZada& workbook, std::span<const UString> dateFormats)
      : FWorkbook(workbook), FDateFormats(dateFormats), FVirtual(workbook.Get_VirtualMode()), FShortcut(dateFormats) {}

  // False when the application's start handler asks for another sheet than
  // the one the text goes to, or for none.
  bool Start() {
    if (!FVirtual) return true;
    FSheetName = FWorkbook.Get_SheetName();
    FSheetNames = std::make_shared<std::vector<UString>>(1, FSheetName);
    TVirtualCellStartReadingEventArgs start(FWorkbook);
    start.Set_NextSheet(FSheetName);
    FWorkbook.OnVirtualCellStartReading(FWorkbook, start);
    return start.NextSheet() == FSheetName;
  }

  // False when reading is to stop. What a sheet cannot hold is left out
  // and traced, as other programs open such text: the reading stops at the
  // first row past the sheet's last, fields right of its last column are
  // dropped and a field longer than a cell holds is cut.
  bool Store(int32_t row, int32_t col, const UString& given, TColumnImportType format) {
    if (format == TColumnImportType::Skip) return true;
    // A start before the sheet's first cell is the caller's error.
    if (row < 1 || col < 1) TExcelFile::CheckRowAndCol(row, col);
    if (row > TZozConsts::MaxRowCount()) {
      Trace(StringFormatInvariant(u"The text has more rows than a sheet holds; what follows row {0} was not read.",
                                  {int64_t(TZozConsts::MaxRowCount())}));
      return false;
    }
    if (col > TZozConsts::MaxColCount()) {
      if (!FColumnsDropped)
        Trace(StringFormatInvariant(u"Row {0} of the text has more fields than a sheet has columns; the fields after "
                                    u"column {1} were not read.",
                                    {int64_t(row), int64_t(TZozConsts::MaxColCount())}));
      FColumnsDropped = true;
      return true;
    }
    const UString* text = &given;
    UString cut;
    if (given.size() > size_t(TSST::MaxStringLength)) {
      int32_t length = TSST::MaxStringLength;
      CharUtils::SameOrLess(given, 0, length);
      cut = given.substr(0, size_t(length));
      text = &cut;
      Trace(StringFormatInvariant(u"The field for cell {0} has {1} characters; it was cut to the {2} a cell holds.",
                                  {TCellAddress::Create(row, col).Get_CellRef(), int64_t(given.size()),
                                   int64_t(length)}));
    }
    if (FVirtual) return StoreVirtual(row, col, *text, format);
    if (format == TColumnImportType::General) {
      SetCellFromTypedText(FWorkbook, FWorkbook.Get_ActiveSheet(), row, col, *text, FShortcut, FDateFormats);
      return true;
    }
    return TextDelim::StoreField(FWorkbook, row, col, *text, format, FDateFormats);
  }

 private:
  static void Trace(const UString& message) {
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(TDedoDivError::RecoveryInvalidCell, message));
  }

  bool StoreVirtual(int32_t row, int32_t col, const UString& text, TColumnImportType format) {
    int32_t xf = -1;
    TCellValue value(text);
    if (format != TColumnImportType::Text) {
      value = FWorkbook.ConvertString(TRichString(text), xf, FDateFormats);
      // A formula is handed over as the formula it is, as the binary
      // reader hands formulas over; other values as the engine holds them.
      if (!value.IsFormula()) value = TExcelTypes::ConvertToAllowedObject(value, FWorkbook.Get_OptionsDates1904());
    }
    TVirtualCellReadEventArgs e(TVirtualCellValue::Create(FWorkbook.Get_ActiveSheet(), row, col, value, xf),
                                FSheetName, FSheetNames);
    FWorkbook.OnVirtualCellRead(FWorkbook, e);
    return !e.NextSheet().empty();
  }

  DAziZada& FWorkbook;
  std::span<const UString> FDateFormats;
  bool FVirtual;
  UString FSheetName;
  std::shared_ptr<std::vector<UString>> FSheetNames;
  bool FColumnsDropped = false;
  // Types the commonest fields without the parsers.
  TTypedTextShortcut FShortcut;
};

}  // namespace

bool TextDelim::StoreField(DAziZada& workbook, int32_t row, int32_t col, const UString& text,
                           TColumnImportType format, std::span<const UString> dateFormats) {
  switch (format) {
    case TColumnImportType::Skip: break;
    case TColumnImportType::Text: workbook.SetCellValue(row, col, text, -1); break;
    default:
      workbook.SetCellFromString(workbook.Get_ActiveSheet(), row, col, TRichString(text), -1, dateFormats);
      break;
  }
  return true;
}

// --- Delimited text --------------------------------------------------------------

void TextDelim::Read(TDedoDivStreamReader& reader, DAziZada& workbook, char16_t delimiter, char16_t quote,
                     int32_t firstRow, int32_t firstCol, std::span<const TColumnImportType> columnFormats,
                     std::span<const UString> dateFormats) {
  TFieldStore store(workbook, dateFormats);
  if (!store.Start()) return;
  TXmlStreamReader* in = reader.Reader();
  if (!in) return;
  int32_t row = firstRow, col = firstCol;
  UString field;
  // Appends to the field the characters before the first one `stops`
  // takes (or the end of the text), a run of the decoded buffer at a time.
  auto takeRun = [&](auto stops) {
    while (!in->Eof()) {
      const char16_t* from = in->Buffer + in->BuffPos;
      const char16_t* end = in->Buffer + in->BuffLen;
      const char16_t* p = from;
      while (p != end && !stops(*p)) ++p;
      field.append(from, p);
      in->BuffPos += int32_t(p - from);
      if (p != end) return;
    }
  };
  auto endsField = [&](char16_t c) { return c == delimiter || c == u'\r' || c == u'\n'; };
  auto isQuote = [&](char16_t c) { return c == quote; };
  while (!in->Eof()) {
    const char16_t ch = in->Buffer[in->BuffPos];
    if (ch == quote) {
      in->MoveNext();
      field.clear();
      for (;;) {
        takeRun(isQuote);
        if (in->Eof()) break;
        in->MoveNext();
        // A quote not followed by a second one closes the field.
        if (in->Eof() || in->Buffer[in->BuffPos] != quote) break;
        field += quote;
        in->MoveNext();
      }
      // Text after the closing quote belongs to the same field.
      takeRun(endsField);
      if (!store.Store(row, col, field, FormatOf(columnFormats, col - firstCol))) return;
    } else if (ch == delimiter) {
      ++col;
      in->MoveNext();
    } else if (ch == u'\n' || ch == u'\r') {
      in->MoveNext();
      if (ch == u'\r' && !in->Eof() && in->Buffer[in->BuffPos] == u'\n') in->MoveNext();
      ++row;
      col = firstCol;
    } else {
      field.clear();
      takeRun(endsField);
      if (!store.Store(row, col, field, FormatOf(columnFormats, col - firstCol))) return;
    }
  }
}

bool TextDelim::ContainsDelims(char16_t delimiter, std::u16string_view text) {
  for (char16_t c : text)
    if (c == delimiter || c == u'"' || c == u'\r' || c == u'\n') return true;
  return false;
}

UString TextDelim::QuotedStr(const UString& text, char16_t quote) {
  UString out(1, quote);
  for (char16_t c : text) {
    out += c;
    if (c == quote) out += c;
  }
  out += quote;
  return out;
}

namespace {

// The lines of a delimited export, gathered into blocks that go to the
// writer whole instead of a call for each field and delimiter.
class TDelimitedBlock {
 public:
  TDelimitedBlock(TXmlStreamWriter& writer, char16_t delimiter) : FWriter(writer), FDelimiter(delimiter) {
    FUnits.resize(2 * kHandOver);
  }

  void Put(char16_t c) {
    Room(1);
    FUnits[FSize++] = c;
  }
  void Put(std::u16string_view s) {
    Room(s.size());
    std::copy(s.begin(), s.end(), FUnits.begin() + std::ptrdiff_t(FSize));
    FSize += s.size();
  }
  // The text as it is, or in quotes with each quote doubled when a unit of
  // it is the delimiter, a quote, CR or LF. The copy and the test are one
  // pass; only a text that needs quotes is written again.
  void PutField(std::u16string_view text) {
    Room(text.size());
    char16_t* out = FUnits.data() + FSize;
    bool quoted = false;
    for (const char16_t c : text) {
      *out++ = c;
      quoted |= (c == FDelimiter) | (c == u'"') | (c == u'\r') | (c == u'\n');
    }
    if (!quoted) {
      FSize += text.size();
      return;
    }
    Room(2 * text.size() + 2);
    out = FUnits.data() + FSize;
    *out++ = u'"';
    for (const char16_t c : text) {
      *out++ = c;
      if (c == u'"') *out++ = c;
    }
    *out++ = u'"';
    FSize = size_t(out - FUnits.data());
  }
  // Hands the block over once it is large; the last one goes with Finish.
  void EndField() {
    if (FSize >= kHandOver) Finish();
  }
  void Finish() {
    FWriter.Write(std::u16string_view(FUnits.data(), FSize));
    FSize = 0;
  }

 private:
  static constexpr size_t kHandOver = 16384;

  void Room(size_t n) {
    if (FUnits.size() - FSize < n) FUnits.resize(std::max(2 * FUnits.size(), FSize + n));
  }

  TXmlStreamWriter& FWriter;
  const char16_t FDelimiter;
  UString FUnits;
  size_t FSize = 0;
};

}  // namespace

void TextDelim::Write(TXmlStreamWriter& writer, DAziZada& workbook, char16_t delimiter, const TXlsCellRange& given,
                      bool exportHiddenRowsOrColumns, const UString& newLine) {
  const TXlsCellRange range = ExportRange(workbook, given);
  std::vector<int32_t> columns;
  for (int32_t c = range.Left; c <= range.Right; ++c)
    if (exportHiddenRowsOrColumns || !workbook.GetColHidden(c)) columns.push_back(c);
  TShownTextShortcut shortcut(workbook);
  TDelimitedBlock block(writer, delimiter);
  UString buffer;
  for (int32_t r = range.Top; r <= range.Bottom; ++r) {
    if (!exportHiddenRowsOrColumns && workbook.GetRowHidden(r)) continue;
    if (!columns.empty()) shortcut.Seek(r, columns[0]);
    for (size_t k = 0; k < columns.size(); ++k) {
      if (k > 0) block.Put(delimiter);
      std::u16string_view text;
      if (!shortcut.Read(columns[k], buffer, text)) {
        buffer = ShownText(workbook, r, columns[k]);
        text = buffer;
        if (k + 1 < columns.size()) shortcut.Seek(r, columns[k + 1]);
      }
      block.PutField(text);
      block.EndField();
    }
    block.Put(newLine);
  }
  block.Finish();
}

// --- Fixed-width text --------------------------------------------------------------

void TextFixedWidth::Read(TDedoDivStreamReader& reader, DAziZada& workbook, std::span<const int32_t> columnWidths,
                          int32_t firstRow, int32_t firstCol, std::span<const TColumnImportType> columnFormats,
                          std::span<const UString> dateFormats) {
  TFieldStore store(workbook, dateFormats);
  if (!store.Start()) return;
  int32_t row = firstRow - 1;
  while (!reader.GetEndOfStream()) {
    const UString line = reader.ReadLine();
    ++row;
    int32_t col = firstCol;
    size_t pos = 0;
    for (size_t k = 0; k < columnWidths.size() && pos < line.size(); ++k) {
      const size_t width = size_t(std::max(0, columnWidths[k]));
      const UString field = line.substr(pos, std::min(width, line.size() - pos));
      pos += field.size();
      const TColumnImportType format = FormatOf(columnFormats, int32_t(k));
      if (!store.Store(row, col, field, format)) return;
      if (format != TColumnImportType::Skip) ++col;
    }
  }
}

int32_t TextFixedWidth::TextAlign(TXmlStreamWriter& writer, TAlign align, int32_t textLength, int32_t fieldWidth,
                                  int32_t spanWidth) {
  auto spaces = [&](int32_t n) {
    for (int32_t i = 0; i < n; ++i) writer.Write(u' ');
  };
  switch (align) {
    case TAlign::Center: {
      const int32_t half = (spanWidth - textLength) / 2;
      if (half < 0) {
        spaces(fieldWidth - textLength);
        return 0;
      }
      spaces(fieldWidth + half - spanWidth);
      return spanWidth - half - textLength;
    }
    case TAlign::Right: spaces(fieldWidth - textLength); return 0;
    default: return fieldWidth - textLength;
  }
}

namespace {

template <class V>
TextFixedWidth::TAlign GeneralAlignOf(const V& v) {
  if (v.IsEmpty() || v.IsString()) return TextFixedWidth::TAlign::Left;
  if (v.IsBoolean() || v.IsError()) return TextFixedWidth::TAlign::Center;
  return TextFixedWidth::TAlign::Right;
}

// A formula counts by the kind of its result.
TextFixedWidth::TAlign GeneralAlign(const TCellValue& value) {
  return value.IsFormula() ? GeneralAlignOf(value.AsFormula().FormulaResult()) : GeneralAlignOf(value);
}

TextFixedWidth::TAlign DataAlign(const TCellValue& value, const TZozFormat& format) {
  switch (format.HAlignment) {
    case THZozAlignment::general: return GeneralAlign(value);
    case THZozAlignment::center:
    case THZozAlignment::center_across_selection: return TextFixedWidth::TAlign::Center;
    case THZozAlignment::right: return TextFixedWidth::TAlign::Right;
    default: return TextFixedWidth::TAlign::Left;
  }
}

bool IsNumber(const TCellValue& value) {
  if (value.IsFormula()) {
    const auto& v = value.AsFormula().FormulaResult();
    return v.IsNumber() || v.IsDateTime();
  }
  return value.IsNumber() || value.IsDateTime();
}

}  // namespace

void TextFixedWidth::Write(TXmlStreamWriter& writer, DAziZada& workbook, const TXlsCellRange& given,
                           std::span<const int32_t> columnWidths, int32_t charactersForFirstColumn,
                           bool exportHiddenRowsOrColumns, bool exportTextOutsideCells, const UString& newLine) {
  const TXlsCellRange range = ExportRange(workbook, given);
  auto spaces = [&](int32_t n) {
    for (int32_t i = 0; i < n; ++i) writer.Write(u' ');
  };
  const int32_t firstWidth = workbook.GetColWidth(range.Left);
  for (int32_t r = range.Top; r <= range.Bottom; ++r) {
    if (!exportHiddenRowsOrColumns && workbook.GetRowHidden(r)) continue;
    int32_t owed = 0;
    UString pending;
    TAlign pendingAlign = TAlign::Left;
    bool pendingNumber = false;
    size_t k = 0;
    for (int32_t c = range.Left; c <= range.Right; ++c) {
      if (!exportHiddenRowsOrColumns && workbook.GetColHidden(c)) continue;
      int32_t xf = -1;
      const TCellValue value = workbook.GetCellValue(workbook.Get_ActiveSheet(), r, c, xf);
      UString text = ShownText(workbook, r, c);
      const bool ownText = !text.empty();
      if (!ownText) text = pending;

      int32_t width;
      if (!columnWidths.empty()) {
        if (k >= columnWidths.size()) break;
        width = columnWidths[k];
      } else if (charactersForFirstColumn <= 0) {
        width = int32_t(text.size());
      } else {
        width = firstWidth == 0 ? 0
                                : int32_t(std::lround(double(workbook.GetColWidth(c)) * charactersForFirstColumn /
                                                      double(firstWidth)));
      }
      ++k;
      if (text.empty()) {
        owed += width;
        continue;
      }

      const TXlsCellRange merged = workbook.CellMergedBounds(r, c);
      const bool inMerged = merged.HasValue && (merged.Top != merged.Bottom || merged.Left != merged.Right);
      TAlign align = TAlign::Left;
      bool number = IsNumber(value);
      if (inMerged && c != merged.Left) {
        align = pendingAlign;
        number = pendingNumber;
      } else if (exportTextOutsideCells && ownText && pending.empty()) {
        align = DataAlign(value, workbook.GetCellVisibleFormatDef(r, c));
      }

      if (align == TAlign::Left) {
        spaces(owed);
        owed = 0;
      } else if (inMerged && c < merged.Right) {
        if (c == merged.Left) {
          pending = text;
          pendingAlign = align;
          pendingNumber = number;
        }
        owed += width;
        continue;
      } else {
        width += owed;
        owed = 0;
        if (inMerged && c == merged.Right && !pending.empty()) {
          text = pending;
          pending.clear();
        }
      }
      if (!ownText) pending.clear();

      const int32_t length = int32_t(text.size());
      if (length > width) {
        if (exportTextOutsideCells && align == TAlign::Right) {
          if (number) writer.Write(UString(size_t(std::max(0, width)), u'#'));
          else writer.Write(std::u16string_view(text).substr(text.size() - size_t(std::max(0, width))));
        } else {
          writer.Write(std::u16string_view(text).substr(0, size_t(std::max(0, width))));
          if (exportTextOutsideCells) pending = text.substr(size_t(std::max(0, width)));
        }
      } else {
        int32_t trailing = width - length;
        if (exportTextOutsideCells && pending.empty()) trailing = TextAlign(writer, align, length, width, width);
        writer.Write(text);
        spaces(trailing);
      }
      owed = 0;
    }
    if (exportTextOutsideCells && !pending.empty()) writer.Write(pending);
    writer.Write(newLine);
  }
}

}  // namespace dedodiv
