// The copy context. CopyDXF is the one operation that changes a workbook:
// it appends a differential format to the destination when no equal one is
// there.

#include "spreadsheet/records/sheet_info.h"

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/style_store.h"

namespace dedodiv {

TSheetInfo::TSheetInfo(int32_t insSheet, int32_t sourceFormulaSheet, int32_t destFormulaSheet,
                       IRecordGlobals* sourceGlobals, IRecordGlobals* destGlobals, TSheet* sourceSheet,
                       TSheet* destSheet, bool semiAbsoluteMode)
    : InsSheet(insSheet), SourceFormulaSheet(sourceFormulaSheet), DestFormulaSheet(destFormulaSheet),
      SourceSheet(sourceSheet), DestSheet(destSheet), SourceGlobals(sourceGlobals), DestGlobals(destGlobals),
      SemiAbsoluteMode(semiAbsoluteMode) {}

namespace {
TSheet* SheetAt(std::span<TSheet* const> sheets, int32_t index) {
  if (sheets.empty() || index < 0) return nullptr;
  if (size_t(index) >= sheets.size()) throw ERangeError(u"Range check error");
  return sheets[size_t(index)];
}
}  // namespace

TSheetInfo::TSheetInfo(int32_t insSheet, int32_t sourceFormulaSheet, int32_t destFormulaSheet,
                       IRecordGlobals* sourceGlobals, IRecordGlobals* destGlobals,
                       std::span<TSheet* const> sourceSheets, std::span<TSheet* const> destSheets,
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
  TDXFRecordList* sourceDxf = SourceGlobals->StyleLists().DXF.get();
  TDXFRecordList* destDxf = DestGlobals->StyleLists().DXF.get();
  if (!sourceDxf || !destDxf) return index;
  auto copy = TBaseRecord::Clone(sourceDxf->Item(index), this);
  std::unique_ptr<TDXFRecord> dxf(static_cast<TDXFRecord*>(copy.release()));
  bool existed = false;
  return destDxf->AddIfNotExists(dxf, existed);
}

}  // namespace dedodiv
