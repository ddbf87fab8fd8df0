#pragma once
// The value part of a cell in a worksheet part: what each kind of cell
// record writes inside the "c" element the row writer opened, through the
// writer interface the part writer's view (xlsx_cell_writer.h) implements.

#include <cstdint>
#include <string>

namespace dedodiv {

using UString = std::u16string;

class TCellList;
class TCellRecord;
struct TCell;

// What a cell's value is written through: the attributes and the element of
// its value part, inside the "c" element the row writer opened. The writer
// formats numbers its own way.
class IXlsxValueWriter {
 public:
  virtual ~IXlsxValueWriter() = default;
  virtual void WriteAtt(const UString& name, const UString& text) = 0;
  virtual void WriteElement(const UString& name, const UString& text) = 0;
  virtual void WriteElement(const UString& name, double value) = 0;
  virtual void WriteElement(const UString& name, int64_t value) = 0;

  // --- Elements with attributes and text (formula cells' "f") ---
  // A writer that cannot write them raises "DedoDiv: Internal Error".
  virtual void WriteStartElement(const UString& name);
  virtual void WriteEndElement();
  virtual void WriteString(const UString& text);
};

// What the xlsx writer asks of a cell value beside the value itself.
struct TXlsxSaveData {
  bool Dates1904 = false;
  bool SaveNumbersAsDates = false;
  bool ConvertIndexedColorsToRGB = false;
  // Set when a number no .xlsx can hold (NaN or infinite, as an .xls
  // record may be) was written as #NUM!, so that the caller can say so.
  mutable bool NotFiniteWritten = false;
};

// The type attribute and the value ("v"), formula ("f") or inline string
// ("is") of the cell: an RK number, a NUMBER, BOOLERR or LABELSST record, a
// LABEL or RSTRING record loaded and kept as such, a formula. A blank
// writes nothing; a record of a kind that is never written raises
// ErrInternal.
void WriteCellValue(IXlsxValueWriter& writer, const TCell& cell, const TCellList* cells,
                    const TXlsxSaveData& saveData);
void WriteCellValue(IXlsxValueWriter& writer, const TCellRecord& record, const TCellList* cells,
                    const TXlsxSaveData& saveData);

}  // namespace dedodiv
