#include "spreadsheet/model/autofilter_names.h"

#include "spreadsheet/formula/name_records.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/name_list.h"

namespace dedodiv {

void TAutoFilterNames::AddName(const TXlsNamedRange& range) { FNames.AddName(range); }

bool TAutoFilterNames::GetNameArea(int32_t sheet, const UString& name, int32_t& areaSheet, int32_t& row1,
                                   int32_t& col1, int32_t& row2, int32_t& col2) {
  const TNameRecord* record = FNames.GetName(sheet, name);
  if (!record) return false;
  record->CalcRC(FXls, areaSheet, row1, col1, row2, col2);
  return true;
}

std::unique_ptr<TAutoFilterNames> AutoFilterNamesOf(TWorkbookGlobals& globals) {
  auto* names = dynamic_cast<TNameRecordList*>(globals.Names.get());
  if (!names) return nullptr;
  // The globals keep their workbook read-only; reading a name's area only
  // asks it which sheets the name's references stand for.
  return std::make_unique<TAutoFilterNames>(*names, const_cast<TCoreExcelFile*>(globals.Workbook));
}

TXlsCellRange AutoFilterRangeOf(const TSheet& sheet, int32_t sheetIndex) {
  if (!sheet.FWorkbookGlobals || !sheet.HasAutoFilter()) return TXlsCellRange::Null();
  std::unique_ptr<TAutoFilterNames> names = AutoFilterNamesOf(*sheet.FWorkbookGlobals);
  return names ? sheet.GetAutoFilterRange(*names, sheetIndex) : TXlsCellRange::Null();
}

}  // namespace dedodiv
