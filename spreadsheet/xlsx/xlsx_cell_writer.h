#pragma once
// Writing the content of worksheet and string parts: one "row" of a
// sheet's sheetData with its "c" elements, and strings as plain text ("t")
// or formatted runs ("r" with "rPr" and "t"). Elements that receive nothing
// are left out through the part writer's deferred start tags.
//
// The sheet model is not reached from here: the caller hands over the row
// record, the sheet's default row height and the row's cells.

#include <cstdint>
#include <span>
#include <string_view>

#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/values/rich_string.h"
#include "spreadsheet/xlsx/xlsx_cell_values.h"

namespace dedodiv {

class TOpenXmlWriter;
class TDrawingWorkbook;
class TCellList;
class TRowRecord;
class TXlsxCellMetadataList;
struct TExcelString;

// The cell values' view of the part writer, inside an open "c": an inline
// string ("is") is written with its "t" child.
class TXlsxValueWriter final : public IXlsxValueWriter {
 public:
  explicit TXlsxValueWriter(TOpenXmlWriter& writer) : FWriter(writer) {}
  void WriteAtt(const UString& name, const UString& text) override;
  void WriteElement(const UString& name, const UString& text) override;
  void WriteElement(const UString& name, double value) override;
  void WriteElement(const UString& name, int64_t value) override;
  void WriteStartElement(const UString& name) override;
  void WriteEndElement() override;
  void WriteString(const UString& text) override;

 private:
  TOpenXmlWriter& FWriter;
};

namespace TXlsxCellWriter {
// `RowRecord` null: the row is not written. `FormatHasDate[xf]` says that
// format xf shows dates (may be empty). `Metadata`, when given, holds the
// cells' indices into the metadata part ("cm", "vm").
void WriteRow(TOpenXmlWriter& DataStream, const TRowRecord* RowRecord, int32_t DefRowHeight,
              std::span<const TCell> Cells, const TCellList* CellList, int32_t Row, bool Dates1904,
              std::span<const bool> FormatHasDate, bool ConvertIndexedColorsToRGB,
              const TXlsxCellMetadataList* Metadata = nullptr);
void WriteCells(TOpenXmlWriter& DataStream, int32_t Row, std::span<const TCell> CellRecords,
                const TCellList* CellList, bool Dates1904, std::span<const bool> FormatHasDate,
                bool ConvertIndexedColorsToRGB, const TXlsxCellMetadataList* Metadata = nullptr);
void WriteCell(TOpenXmlWriter& DataStream, int32_t Row, const TCell& Cell, const TCellList* CellList,
               bool Dates1904, std::span<const bool> FormatHasDate, bool ConvertIndexedColorsToRGB,
               const TXlsxCellMetadataList* Metadata = nullptr);
}  // namespace TXlsxCellWriter

namespace TXlsxRichStringWriter {
void WriteRichOrPlainText(const TDrawingWorkbook* Xls, TOpenXmlWriter& DataStream, const TDrawingWorkbook* FontList,
                          const TExcelString& Se, bool ConvertIndexedColorsToRGB);
void WriteRichOrPlainText(const TDrawingWorkbook* Xls, TOpenXmlWriter& DataStream, const TDrawingWorkbook* FontList,
                          const TRichString& rs, bool ConvertIndexedColorsToRGB);
// The runs of a BIFF8 string: 4 bytes each, first character and font index.
void WriteRichText(const TDrawingWorkbook* Xls, TOpenXmlWriter& DataStream, const TDrawingWorkbook* FontList,
                   const TExcelString& Se, bool ConvertIndexedColorsToRGB);
void WriteRichText(const TDrawingWorkbook* Xls, TOpenXmlWriter& DataStream, std::span<const TRTFRun> Runs,
                   std::u16string_view s, bool ConvertIndexedColorsToRGB);
void WriteT(TOpenXmlWriter& DataStream, std::u16string_view s);
void WriteRPr(const TDrawingWorkbook* Xls, TOpenXmlWriter& DataStream, const TZozFont& fnt,
              bool ConvertIndexedColorsToRGB);
}  // namespace TXlsxRichStringWriter

}  // namespace dedodiv
