// Part writers of the xlsx save that are not written yet. Each writes
// nothing, so a save goes through and leaves out what it stands for; the
// real writers replace these bodies one by one.

#include "spreadsheet/xlsx/xlsx_record_writer.h"

#include "spreadsheet/drawingml/xlsx_drawing_writer.h"

namespace dedodiv {

// --- Workbook-level parts ---
// The pictures of drawings kept as read go with their drawings, and the
// store's pictures with the first drawing of the model that names them
// (xlsx_kept_drawings_io.cpp): no media part is left for this step.
void TXlsxRecordWriter::WriteMedia() {}
// The chart parts the model's drawings named, and the parts of their web
// extensions.
void TXlsxRecordWriter::WriteCharts() {
  if (FDrawingWriter) FDrawingWriter->WriteCharts(nullptr);
}
void TXlsxRecordWriter::WriteWebExtensions() {
  if (FDrawingWriter) FDrawingWriter->WritePendingWebExtensions();
}

}  // namespace dedodiv
