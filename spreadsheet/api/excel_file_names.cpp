// Defined names through the workbook object: reading a name as a
// TXlsNamedRange (1-based sheets, rows and columns), finding it by position,
// by text and by sheet, adding, redefining and deleting names, and which
// names formulas use.

#include <algorithm>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv {

int32_t DAziZada::Get_NamedRangeCount() const {
  CheckConnected();
  return FWorkbook->Names().Count();
}

INameRecordList& DAziZada::GetNameRecordList() const {
  CheckConnected();
  return FWorkbook->Names();
}

TXlsNamedRange DAziZada::GetNamedRangeDef(const TNameRecord& name) const {
  int32_t sheet = -1, row1 = -1, col1 = -1, row2 = -1, col2 = -1;
  name.CalcRC(const_cast<DAziZada*>(this), sheet, row1, col1, row2, col2);
  UString formula;
  if (name.FormulaData()) {
    TWorkbookPrintGlobals printGlobals(FWorkbook->Globals());
    TWState state;
    state.FormulaReferenceStyle = Get_FormulaReferenceStyle();
    formula = TFormulaConvertInternalToText::AsString(*name.FormulaData(), 0, 0, nullptr, &printGlobals, -1, false,
                                                      false, false, true, state);
  }
  return TXlsNamedRange::Create(name.Name, name.RangeSheet + 1, sheet + 1, row1 + 1, col1 + 1, row2 + 1, col2 + 1,
                                name.OptionFlags, formula, name.Comment);
}

TXlsNamedRange DAziZada::GetNamedRange(int32_t index) const {
  CheckConnected();
  CheckRange(index, 1, FWorkbook->Names().Count(), TZozParam::NamedRangeIndex);
  return GetNamedRangeDef(FWorkbook->Names().Item(index - 1));
}

TXlsNamedRange DAziZada::GetNamedRange(const UString& name, int32_t refersToSheetIndex) const {
  CheckConnected();
  TNameRecordList& names = FWorkbook->Names();
  // The workbook's name first, then those local to sheets in sheet order.
  std::vector<const TNameRecord*> found;
  names.Process(name, [&](int32_t pos) {
    found.push_back(&names.Item(pos));
    return false;
  });
  std::stable_sort(found.begin(), found.end(),
                   [](const TNameRecord* a, const TNameRecord* b) { return a->RangeSheet < b->RangeSheet; });
  for (const TNameRecord* r : found) {
    if (refersToSheetIndex > 0 && r->RefersToSheet(const_cast<DAziZada*>(this)) != refersToSheetIndex - 1) continue;
    return GetNamedRangeDef(*r);
  }
  return TXlsNamedRange::Null();
}

TXlsNamedRange DAziZada::GetNamedRange(const UString& name, int32_t refersToSheetIndex,
                                       int32_t localSheetIndex) const {
  CheckConnected();
  TNameRecordList& names = FWorkbook->Names();
  const int32_t pos = names.GetNamePos(localSheetIndex > 0 ? localSheetIndex - 1 : -1, name);
  if (pos < 0) return TXlsNamedRange::Null();
  const TNameRecord& r = names.Item(pos);
  if (refersToSheetIndex > 0 && r.RefersToSheet(const_cast<DAziZada*>(this)) != refersToSheetIndex - 1)
    return TXlsNamedRange::Null();
  return GetNamedRangeDef(r);
}

TXlsNamedRange DAziZada::NamedRangeToStore(const TXlsNamedRange& rangeData) const {
  // A name local to a sheet the workbook does not have, or a range outside
  // the sheets, would be written into the file as it stands: refused here.
  CheckRange(rangeData.NameSheetIndex, 0, Get_SheetCount(), TZozParam::SheetIndex);
  const bool hasBounds = rangeData.SheetIndex > 0 || rangeData.Top > 0 || rangeData.Left > 0 ||
                         rangeData.Bottom > 0 || rangeData.Right > 0;
  const bool noFormula = std::all_of(rangeData.RangeFormula.begin(), rangeData.RangeFormula.end(),
                                     [](char16_t c) { return c <= u' '; });
  if (noFormula && hasBounds) {
    CheckRange(rangeData.SheetIndex, 1, Get_SheetCount(), TZozParam::SheetIndex);
    CheckRowAndCol(rangeData.Top, rangeData.Left);
    CheckRowAndCol(rangeData.Bottom, rangeData.Right);
  }
  TXlsNamedRange r = rangeData.Dec();
  r.SheetIndex = rangeData.SheetIndex - 1;
  r.NameSheetIndex = rangeData.NameSheetIndex - 1;
  return r;
}

int32_t DAziZada::SetNamedRange(const TXlsNamedRange& rangeData) {
  CheckConnected();
  const TXlsNamedRange r = NamedRangeToStore(rangeData);
  const int32_t position = FWorkbook->Names().AddName(r);
  Set_NeedsRecalc(true);
  return position + 1;
}

void DAziZada::SetNamedRange(int32_t index, const TXlsNamedRange& rangeData) {
  CheckConnected();
  const TXlsNamedRange r = NamedRangeToStore(rangeData);
  FWorkbook->Names().ReplaceName(index - 1, r);
  Set_NeedsRecalc(true);
}

void DAziZada::DeleteNamedRange(int32_t index) {
  CheckConnected();
  FWorkbook->Names().DeleteName(index - 1);
  Set_NeedsRecalc(true);
}

std::vector<bool> DAziZada::GetUsedNamedRanges() const {
  CheckConnected();
  std::unique_ptr<TDeletedRanges> used = FWorkbook->FindUnreferencedRanges(-1, 0);
  std::vector<bool> result(size_t(FWorkbook->Names().Count()));
  for (size_t i = 0; i < result.size(); ++i) result[i] = used->Referenced(int32_t(i));
  return result;
}

}  // namespace dedodiv
