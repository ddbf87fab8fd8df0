#include "spreadsheet/model/autofilter_names.h"

#include "spreadsheet/records/name_records.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/name_list.h"

namespace dedodiv {

void TAutoFilterNames::AddName(const TXlsNamedRange& range) {
  if (!range.RangeFormula.empty() || range.SheetIndex < 0 || range.Top < 0 || range.Left < 0) {
    FNames.AddName(range);
    return;
  }
  TReferences& refs = *FGlobals.References;
  const int32_t sheets = FGlobals.Get_SheetCount();
  refs.EnsureLocalSupBook(sheets);
  const int32_t externSheet = refs.AddSheet(sheets, range.SheetIndex);
  TBaseParsedToken* token =
      range.Top == range.Bottom && range.Left == range.Right
          ? static_cast<TBaseParsedToken*>(
                new TRef3dToken(Ptg::Ref3d, externSheet, range.Top, int16_t(range.Left), true, true))
          : new TArea3dToken(Ptg::Area3d, externSheet, range.Top, range.Bottom, int16_t(range.Left),
                             int16_t(range.Right), true, true, true, true);
  auto tokens = std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{token});
  const int32_t existing = FNames.GetNamePos(range.NameSheetIndex, range.Name);
  if (existing >= 0) {
    FNames.Item(existing).SetFormulaData(std::move(tokens));
    return;
  }
  FNames.Add(std::make_unique<TNameRecord>(TNameRecords::NameRecordId, std::move(tokens), range.OptionFlags,
                                           range.Name, UString(), range.NameSheetIndex, UString(), UString(),
                                           UString(), UString(), range.Comment));
}

bool TAutoFilterNames::GetNameArea(int32_t sheet, const UString& name, int32_t& areaSheet, int32_t& row1,
                                   int32_t& col1, int32_t& row2, int32_t& col2) {
  const TNameRecord* record = FNames.GetName(sheet, name);
  if (!record) return false;
  areaSheet = row1 = col1 = row2 = col2 = -1;
  const TParsedTokenList* tokens = record->FormulaData();
  if (tokens != nullptr && tokens->Count() == 1) {
    TBaseParsedToken* token = tokens->GetToken(0);
    int32_t externSheet = -1;
    if (const auto* area = dynamic_cast<const TArea3dToken*>(token)) {
      externSheet = area->Get_ExternSheet();
      row1 = area->Row1, row2 = area->Row2, col1 = area->Col1, col2 = area->Col2;
    } else if (const auto* ref = dynamic_cast<const TRef3dToken*>(token)) {
      externSheet = ref->Get_ExternSheet();
      row1 = row2 = ref->Row, col1 = col2 = ref->Col;
    }
    if (externSheet >= 0) {
      int32_t first = -1, last = -1;
      bool external = false;
      UString book;
      FGlobals.References->GetSheetsFromExternSheet(externSheet, first, last, external, book);
      if (external || first != last) row1 = col1 = row2 = col2 = -1;
      else areaSheet = first;
      return true;
    }
  }
  if (FXls != nullptr) record->CalcRC(FXls, areaSheet, row1, col1, row2, col2);
  return true;
}

std::unique_ptr<TAutoFilterNames> AutoFilterNamesOf(TWorkbookGlobals& globals) {
  auto* names = dynamic_cast<TNameRecordList*>(globals.Names.get());
  if (!names) return nullptr;
  // The globals keep their workbook read-only; reading a name's area only
  // asks it which sheets the name's references stand for.
  return std::make_unique<TAutoFilterNames>(*names, globals, const_cast<TDrawingWorkbook*>(globals.Workbook));
}

TXlsCellRange AutoFilterRangeOf(const TSheet& sheet, int32_t sheetIndex) {
  if (!sheet.FWorkbookGlobals || !sheet.HasAutoFilter()) return TXlsCellRange::Null();
  std::unique_ptr<TAutoFilterNames> names = AutoFilterNamesOf(*sheet.FWorkbookGlobals);
  return names ? sheet.GetAutoFilterRange(*names, sheetIndex) : TXlsCellRange::Null();
}

}  // namespace dedodiv
