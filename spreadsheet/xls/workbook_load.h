#pragma once
// A workbook read from the bytes of a BIFF8 workbook stream (the "Workbook"
// stream of a compound file, without the file around it).

#include <cstdint>
#include <span>

namespace dedodiv {

class TWorkbook;

// Reads the globals and then one section per BOF through the BIFF8 record
// loader, as TWorkbook::LoadFromStream(loader) does: structural faults
// raise ErrExcelInvalid, and what was read stays in the workbook.
void LoadBiff8WorkbookStream(TWorkbook& workbook, std::span<const uint8_t> workbookStream);

}  // namespace dedodiv
