// Rows, cells and strings of worksheet and string parts written through the
// part writer.

#include "spreadsheet/xlsx/xlsx_cell_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>

#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formats/apply_format.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/records/row_records.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/value_text.h"
#include "spreadsheet/values/zoz_utils.h"
#include "spreadsheet/model/cell_metadata.h"
#include "spreadsheet/xlsx/xlsx_cell_values.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"

namespace dedodiv {

namespace {

// Decimal digits of a number, written into a small buffer without allocating.
struct DecimalText {
  char16_t Chars[24];
  size_t Length = 0;
  explicit DecimalText(int64_t value) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    Length = size_t(res.ptr - buf);
    for (size_t i = 0; i < Length; ++i) Chars[i] = char16_t(buf[i]);
  }
  std::u16string_view View() const { return {Chars, Length}; }
};

// The markup of a plain cell built in one buffer, as the part writer would
// write it element by element: <c r="A1" s="3" t="s"><v>12</v></c>, or
// <c r="A1" s="3" /> for a cell without a value.
class TPlainCellMarkup {
 public:
  void Append(std::u16string_view text) {
    std::copy(text.begin(), text.end(), FChars + FLength);
    FLength += text.size();
  }
  std::u16string_view View() const { return {FChars, FLength}; }

 private:
  // The reference, the style, the type and a number of 24 characters at most.
  char16_t FChars[128];
  size_t FLength = 0;
};

// The text of a number's "v" element, from a buffer on the stack, or
// nothing when that needs the part writer's own conversion.
std::u16string_view NumberText(double value, std::array<char16_t, 24>& text) {
  if (value > -2147483648.0 && value < 2147483647.0 && value == static_cast<int64_t>(value)) {
    const DecimalText digits(static_cast<int64_t>(value));
    std::copy(digits.Chars, digits.Chars + digits.Length, text.begin());
    return {text.data(), digits.Length};
  }
  return {text.data(), RoundtripNumberText(value, text)};
}

// The cell's markup when it is a number, a shared string or a cell without
// a value, written as it stands, and true; false for any other cell, which
// the value writers write. The element writers of the part writer cost more
// than the markup of such a cell, which most cells of a workbook are.
bool WritePlainCell(TOpenXmlWriter& w, std::u16string_view ref, const TCell& cell, const TXlsxSaveData& saveData) {
  if (!w.DefaultNamespacePrefix.empty()) return false;
  std::array<char16_t, 24> number;
  std::u16string_view value;
  bool shared = false;
  if (cell.IsRK() || cell.IsNumber()) {
    double d = 0;
    cell.TryGetNumber(d);
    // Numbers that are not finite or subnormal, and dates, have their own
    // forms.
    if (saveData.SaveNumbersAsDates || !std::isfinite(d) || ZozUtils::IsSubnormal(d)) return false;
    value = NumberText(d, number);
    if (value.empty()) return false;
  } else if (const TCellRecord* record = cell.Get_AsCell()) {
    if (record->Get_GetId() == TSSTEntry::RecordId) {
      const DecimalText index(int64_t(static_cast<const TSSTEntry*>(record)->PosInTable));
      std::copy(index.Chars, index.Chars + index.Length, number.begin());
      value = std::u16string_view(number.data(), index.Length);
      shared = true;
    } else if (record->Get_GetId() != TBlankRecord::RecordId) {
      return false;
    }
  } else {
    return false;
  }
  TPlainCellMarkup markup;
  markup.Append(u"<c r=\"");
  markup.Append(ref);
  markup.Append(u"\"");
  if (const int32_t xf = cell.Get_XF(); xf != 0) {
    markup.Append(u" s=\"");
    markup.Append(DecimalText(xf).View());
    markup.Append(u"\"");
  }
  if (value.empty()) {
    markup.Append(u" />");
  } else {
    markup.Append(shared ? u" t=\"s\"><v>" : u"><v>");
    markup.Append(value);
    markup.Append(u"</v></c>");
  }
  w.WriteRaw(markup.View());
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The cell values' writer

void TXlsxValueWriter::WriteAtt(const UString& name, const UString& text) { FWriter.WriteAtt(name, text); }

void TXlsxValueWriter::WriteElement(const UString& name, const UString& text) {
  // The text of a string keeps its blanks at both ends.
  if (name == u"t") {
    TXlsxRichStringWriter::WriteT(FWriter, text);
    return;
  }
  // So does a text value ("v" of a formula's text result): " " is a common
  // result, and a reader that drops white space it is not told to keep
  // reads an empty one.
  FWriter.WriteElement(name, std::u16string_view(text), true);
}

void TXlsxValueWriter::WriteElement(const UString& name, double value) {
  // Whole numbers and numbers of up to 15 significant digits are written
  // from a buffer on the stack, in the text the part writer would give them.
  std::array<char16_t, 24> text;
  if (const std::u16string_view digits = NumberText(value, text); !digits.empty()) {
    FWriter.WriteElement(name, digits, false);
    return;
  }
  FWriter.WriteElement(name, value);
}

void TXlsxValueWriter::WriteElement(const UString& name, int64_t value) {
  FWriter.WriteElement(name, DecimalText(value).View(), false);
}

void TXlsxValueWriter::WriteStartElement(const UString& name) { FWriter.WriteStartElement(name, false); }

void TXlsxValueWriter::WriteEndElement() { FWriter.WriteEndElement(); }

void TXlsxValueWriter::WriteString(const UString& text) { FWriter.WriteString(text, false); }

// ---------------------------------------------------------------------------
// Rows and cells

void TXlsxCellWriter::WriteRow(TOpenXmlWriter& w, const TRowRecord* RowRecord, int32_t DefRowHeight,
                               std::span<const TCell> Cells, const TCellList* CellList, int32_t Row, bool Dates1904,
                               std::span<const bool> FormatHasDate, bool ConvertIndexedColorsToRGB,
                               const TXlsxCellMetadataList* Metadata) {
  if (!RowRecord) return;
  const TRowRecord& row = *RowRecord;
  w.WriteStartElement(u"row");
  w.WriteAtt(u"r", DecimalText(int64_t(Row) + 1).View());
  if (row.Get_XF() != 0) w.WriteAtt(u"s", row.Get_XF());
  if (row.IsFormatted()) w.WriteAtt(u"customFormat", u"1");
  if (row.Get_Height() != DefRowHeight || !row.IsAutoHeight() || row.HasExactHeight())
    w.WriteAtt(u"ht", row.HeightInPoints());
  if (!row.IsAutoHeight()) w.WriteAtt(u"customHeight", u"1");
  if (row.IsCollapsed()) w.WriteAtt(u"collapsed", u"1");
  if (row.IsHidden()) w.WriteAtt(u"hidden", u"1");
  if (row.GetRowOutlineLevel() > 0) w.WriteAtt(u"outlineLevel", row.GetRowOutlineLevel());
  if (row.Phonetic()) w.WriteAtt(u"ph", u"1");
  if (row.ThickTop()) w.WriteAtt(u"thickTop", u"1");
  if (row.ThickBottom()) w.WriteAtt(u"thickBot", u"1");
  WriteCells(w, Row, Cells, CellList, Dates1904, FormatHasDate, ConvertIndexedColorsToRGB, Metadata);
  w.WriteFutureStorage(row.FutureStorage.get());
  w.WriteEndElement();
}

void TXlsxCellWriter::WriteCells(TOpenXmlWriter& w, int32_t Row, std::span<const TCell> CellRecords,
                                 const TCellList* CellList, bool Dates1904, std::span<const bool> FormatHasDate,
                                 bool ConvertIndexedColorsToRGB, const TXlsxCellMetadataList* Metadata) {
  if (Metadata != nullptr && Metadata->Empty()) Metadata = nullptr;
  for (const TCell& cell : CellRecords)
    WriteCell(w, Row, cell, CellList, Dates1904, FormatHasDate, ConvertIndexedColorsToRGB, Metadata);
}

void TXlsxCellWriter::WriteCell(TOpenXmlWriter& w, int32_t Row, const TCell& Cell, const TCellList* CellList,
                                bool Dates1904, std::span<const bool> FormatHasDate, bool ConvertIndexedColorsToRGB,
                                const TXlsxCellMetadataList* Metadata) {
  // The reference: column letters and the 1-based row, built in place.
  static constexpr char16_t Letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  char16_t ref[32];
  size_t n = 0;
  char16_t col[4];
  size_t cn = 0;
  for (int32_t c = Cell.Get_Col() + 1; c > 0 && cn < 4; c = (c - 1) / 26) col[cn++] = Letters[(c - 1) % 26];
  while (cn > 0) ref[n++] = col[--cn];
  const DecimalText rowText(int64_t(Row) + 1);
  for (size_t i = 0; i < rowText.Length; ++i) ref[n++] = rowText.Chars[i];

  const int32_t xf = Cell.Get_XF();
  const TXlsxCellMetadataRef* metadata = Metadata != nullptr ? Metadata->Find(Row, Cell.Get_Col()) : nullptr;
  TXlsxSaveData saveData;
  saveData.Dates1904 = Dates1904;
  saveData.ConvertIndexedColorsToRGB = ConvertIndexedColorsToRGB;
  saveData.SaveNumbersAsDates = xf > 0 && size_t(xf) < FormatHasDate.size() && FormatHasDate[size_t(xf)];
  if (metadata == nullptr && WritePlainCell(w, std::u16string_view(ref, n), Cell, saveData)) return;

  w.WriteStartElement(u"c");
  w.WriteAtt(u"r", std::u16string_view(ref, n));
  if (xf != 0) w.WriteAtt(u"s", xf);
  if (metadata != nullptr) {
    if (metadata->Cm != 0) w.WriteAtt(u"cm", DecimalText(metadata->Cm).View());
    if (metadata->Vm != 0) w.WriteAtt(u"vm", DecimalText(metadata->Vm).View());
  }
  TXlsxValueWriter values(w);
  WriteCellValue(values, Cell, CellList, saveData);
  if (saveData.NotFiniteWritten && TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::XlsxPartNotSaved, u"The number of cell " + UString(ref, n) +
                                             u" is not finite (NaN or infinite), which an .xlsx cannot hold: the "
                                             u"copy holds #NUM! there."));
  w.WriteEndElement();
}

// ---------------------------------------------------------------------------
// Strings

void TXlsxRichStringWriter::WriteT(TOpenXmlWriter& w, std::u16string_view s) { w.WriteElement(u"t", s); }

void TXlsxRichStringWriter::WriteRPr(const TDrawingWorkbook* Xls, TOpenXmlWriter& w, const TZozFont& fnt,
                                     bool ConvertIndexedColorsToRGB) {
  w.WriteStartElement(u"rPr");
  TXlsxFontReaderWriter::WriteFont(Xls, w, fnt, false, TZozApplyFont::Null(), ConvertIndexedColorsToRGB);
  w.WriteEndElement();
}

void TXlsxRichStringWriter::WriteRichText(const TDrawingWorkbook* Xls, TOpenXmlWriter& w,
                                          std::span<const TRTFRun> Runs, std::u16string_view s,
                                          bool ConvertIndexedColorsToRGB) {
  if (Runs.empty()) {
    WriteT(w, s);
    return;
  }
  const int64_t length = int64_t(s.size());
  auto clampPos = [&](int64_t p) { return std::clamp<int64_t>(p, 0, length); };
  const int64_t first = clampPos(Runs[0].FirstChar);
  if (first > 0) {
    w.WriteStartElement(u"r", false);
    WriteT(w, s.substr(0, size_t(first)));
    w.WriteEndElement();
  }
  for (size_t i = 0; i < Runs.size(); ++i) {
    const int64_t from = clampPos(Runs[i].FirstChar);
    const int64_t to = i + 1 < Runs.size() ? clampPos(Runs[i + 1].FirstChar) : length;
    if (to <= from) continue;
    w.WriteStartElement(u"r", false);
    WriteRPr(Xls, w, Runs[i].Font, ConvertIndexedColorsToRGB);
    WriteT(w, s.substr(size_t(from), size_t(to - from)));
    w.WriteEndElement();
  }
}

void TXlsxRichStringWriter::WriteRichText(const TDrawingWorkbook* Xls, TOpenXmlWriter& w,
                                          const TDrawingWorkbook* FontList, const TExcelString& Se,
                                          bool ConvertIndexedColorsToRGB) {
  const TBytes& bytes = Se.RichTextFormats();
  std::vector<TRTFRun> runs;
  runs.reserve(bytes.size() / 4);
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    const int32_t firstChar = bytes[i] | (bytes[i + 1] << 8);
    const int32_t font = bytes[i + 2] | (bytes[i + 3] << 8);
    runs.push_back(TRTFRun::Create(firstChar, FontList ? FontList->GetFont(font) : TZozFont::Create()));
  }
  WriteRichText(Xls, w, runs, Se.Data, ConvertIndexedColorsToRGB);
}

void TXlsxRichStringWriter::WriteRichOrPlainText(const TDrawingWorkbook* Xls, TOpenXmlWriter& w,
                                                 const TDrawingWorkbook* FontList, const TExcelString& Se,
                                                 bool ConvertIndexedColorsToRGB) {
  if (Se.HasRichText())
    WriteRichText(Xls, w, FontList, Se, ConvertIndexedColorsToRGB);
  else
    WriteT(w, Se.Data);
}

void TXlsxRichStringWriter::WriteRichOrPlainText(const TDrawingWorkbook* Xls, TOpenXmlWriter& w,
                                                 const TDrawingWorkbook*, const TRichString& rs,
                                                 bool ConvertIndexedColorsToRGB) {
  WriteRichText(Xls, w, rs.GetRuns(), rs.Value(), ConvertIndexedColorsToRGB);
}

}  // namespace dedodiv
