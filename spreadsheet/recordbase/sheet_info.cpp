// The copy context. CopyDXF is the one operation that changes a workbook:
// it appends a differential format to the destination when no equal one is
// there.

#include "spreadsheet/recordbase/sheet_info.h"

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

TSheetInfo::TSheetInfo(int32_t insSheet, int32_t sourceFormulaSheet, int32_t destFormulaSheet,
                       IRecordGlobals* sourceGlobals, IRecordGlobals* destGlobals, IRecordSheet* sourceSheet,
                       IRecordSheet* destSheet, bool semiAbsoluteMode)
    : InsSheet(insSheet), SourceFormulaSheet(sourceFormulaSheet), DestFormulaSheet(destFormulaSheet),
      SourceSheet(sourceSheet), DestSheet(destSheet), SourceGlobals(sourceGlobals), DestGlobals(destGlobals),
      SemiAbsoluteMode(semiAbsoluteMode) {}

namespace {
IRecordSheet* SheetAt(std::span<IRecordSheet* const> sheets, int32_t index) {
  if (sheets.empty() || index < 0) return nullptr;
  if (size_t(index) >= sheets.size()) throw ERangeError(u"Range check error");
  return sheets[size_t(index)];
}
}  // namespace

TSheetInfo::TSheetInfo(int32_t insSheet, int32_t sourceFormulaSheet, int32_t destFormulaSheet,
                       IRecordGlobals* sourceGlobals, IRecordGlobals* destGlobals,
                       std::span<IRecordSheet* const> sourceSheets, std::span<IRecordSheet* const> destSheets,
                       bool semiAbsoluteMode)
    : TSheetInfo(insSheet, sourceFormulaSheet, destFormulaSheet, sourceGlobals, destGlobals,
                 SheetAt(sourceSheets, sourceFormulaSheet), SheetAt(destSheets, destFormulaSheet),
                 semiAbsoluteMode) {}

TSheetInfo& TSheetInfo::EmptyInstance() {
  static TSheetInfo instance;
  return instance;
}

TCopiedGen TSheetInfo::CopiedGen() const { return SourceGlobals ? SourceGlobals->CopyGeneration() : TCopiedGen(); }

void TSheetInfo::IncCopiedGen() {
  if (SourceGlobals) SourceGlobals->CopyGeneration().IncGeneration();
}

TCopiedGen TSheetInfo::PushCopiedGen() {
  TCopiedGen saved = CopiedGen();
  if (SourceGlobals) SourceGlobals->CopyGeneration().Push();
  return saved;
}

void TSheetInfo::PopCopiedGen(const TCopiedGen& saved) {
  if (SourceGlobals) SourceGlobals->CopyGeneration() = saved;
}

int32_t TSheetInfo::CopyDXF(int32_t index) {
  if (index < 0 || !DiffWorkbook() || !SourceGlobals || !DestGlobals) return index;
  return DestGlobals->CopyDxfFrom(*SourceGlobals, index, *this);
}

}  // namespace dedodiv
