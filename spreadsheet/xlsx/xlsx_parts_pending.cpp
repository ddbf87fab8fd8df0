// Part writers of the xlsx save that are not written yet. Each writes
// nothing, so a save goes through and leaves out what it stands for; the
// real writers replace these bodies one by one.
//
// Two of them give names rather than write, and already give the real
// names, because the sheet body refers to those parts before they exist:
// GetTableUri and GetLegDrawURI. The table writer counts the tables it
// would write, so that later sheets number theirs right.

#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/xlsx/xlsx_table.h"

namespace dedodiv {

// --- Sheet body ---
void TXlsxRecordWriter::WritePicture(const TSheet&) {}
void TXlsxRecordWriter::WriteOleObjects(TSheet&, std::vector<TControlSaveInfo>&, int32_t&) {}
void TXlsxRecordWriter::WriteControls(TSheet&, std::vector<TControlSaveInfo>&, int32_t&) {}
void TXlsxRecordWriter::WriteTimelines(const TSheet&, int32_t) {}

// --- Related parts of a sheet ---
void TXlsxRecordWriter::WriteDrawingPart(TSheet&, int32_t, const UString&) {}
void TXlsxRecordWriter::WriteFormControlPart(TSheet&, const UString&, const TControlSaveInfo&, int32_t&) {}
// Counts the tables, as the bodies of later sheets number theirs after them.
void TXlsxRecordWriter::WriteTablePartDefs(TSheet&, TXlsxTableList& tables, const UString&, int32_t& tableCounter,
                                           int32_t&) {
  tableCounter += tables.Count();
}
UString TXlsxRecordWriter::GetTableUri(int32_t n) { return u"/xl/tables/table" + IntToString(n) + u".xml"; }
void TXlsxRecordWriter::WriteTimelineParts(TSheet&, const TSheetRelationship&, int32_t&) {}
void TXlsxRecordWriter::WriteQueryTableParts(TSheet&, int32_t, const TSheetRelationship&, int32_t&) {}
void TXlsxRecordWriter::WriteTableSingleCellsParts(TSheet&, const TSheetRelationship&, int32_t&) {}

// --- Workbook-level parts ---
void TXlsxRecordWriter::WriteMedia() {}
void TXlsxRecordWriter::WriteCharts() {}
void TXlsxRecordWriter::WriteWebExtensions() {}

}  // namespace dedodiv
