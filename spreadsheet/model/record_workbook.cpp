// The model's answers to what the records ask of their workbook
// (records/record_workbook.h).

#include "spreadsheet/model/record_workbook.h"

#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/records/name_list.h"

namespace dedodiv {

namespace {

class TModelRecordWorkbook final : public IRecordWorkbook {
 public:
  TFormulaWorkbook* WorkbookOf(const TCellList& cells) override { return cells.Get_Workbook(); }

  TStyleWorkbook* StyleWorkbookOf(const TCellList& cells) override { return cells.Get_Workbook(); }

  bool Dates1904Of(const TCellList& cells) override { return cells.Dates1904(); }

  TFormulaRecord* FormulaAt(const TCellList& cells, int32_t row, int32_t col) override {
    return cells.FormulaAt(row, col);
  }

  bool HoldsContent(const TCellList& cells, int32_t row, int32_t col) override {
    if (row < 0 || col < 0) return false;
    const TCell cell = cells.GetCell(row, col);
    return cell.Get_HasValue() && !cell.Get_IsBlank();
  }

  std::unique_ptr<IFormulaPrintGlobals> PrintGlobalsOf(const TCellList& cells) override {
    if (cells.Globals() == nullptr) return nullptr;
    return std::make_unique<TWorkbookPrintGlobals>(*cells.Globals());
  }

  const TNameRecordList* NamesOf(const IRecordGlobals& globals) override {
    return dynamic_cast<const TNameRecordList*>(TWorkbookGlobals::Of(&globals)->Names.get());
  }

  TFunctionCache* FunctionCacheOf(const IRecordGlobals& recordGlobals) override {
    const TWorkbookGlobals& globals = *TWorkbookGlobals::Of(&recordGlobals);
    return globals.Workbook ? const_cast<TDrawingWorkbook*>(globals.Workbook)->Get_FunctionCache() : nullptr;
  }

  TNameRecordList* NamesOf(IRecordGlobals& globals) override { return TWorkbookGlobals::Of(&globals)->Names.get(); }
};

}  // namespace

void InstallRecordWorkbook() {
  // Never destroyed: a record may still ask while the process ends.
  static const bool installed = (SetRecordWorkbook(new TModelRecordWorkbook()), true);
  (void)installed;
}

}  // namespace dedodiv
