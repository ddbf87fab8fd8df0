// Part writers of the xlsx save that are not written yet. Each writes
// nothing, so a save goes through and leaves out what it stands for; the
// real writers replace these bodies one by one.

#include "spreadsheet/xlsx/xlsx_record_writer.h"

namespace dedodiv {

// --- Sheet body ---
void TXlsxRecordWriter::WriteOleObjects(TSheet&, std::vector<TControlSaveInfo>&, int32_t&) {}
void TXlsxRecordWriter::WriteControls(TSheet&, std::vector<TControlSaveInfo>&, int32_t&) {}
void TXlsxRecordWriter::WriteTimelines(const TSheet&, int32_t) {}

// --- Related parts of a sheet ---
// (The drawing part is written in xlsx_kept_drawings_io.cpp.)
void TXlsxRecordWriter::WriteFormControlPart(TSheet&, const UString&, const TControlSaveInfo&, int32_t&) {}
void TXlsxRecordWriter::WriteTimelineParts(TSheet&, const TSheetRelationship&, int32_t&) {}
void TXlsxRecordWriter::WriteQueryTableParts(TSheet&, int32_t, const TSheetRelationship&, int32_t&) {}

// --- Workbook-level parts ---
// Until drawings are modelled, the pictures and charts a file held are
// written with the drawings that reach them (xlsx_kept_drawings_io.cpp).
void TXlsxRecordWriter::WriteMedia() {}
void TXlsxRecordWriter::WriteCharts() {}
void TXlsxRecordWriter::WriteWebExtensions() {}

}  // namespace dedodiv
