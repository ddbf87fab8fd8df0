// The model's answers to what the records ask of their workbook
// (records/record_workbook.h).

#include "spreadsheet/model/record_workbook.h"

#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/name_list.h"

namespace dedodiv {

namespace {

class TModelRecordWorkbook final : public IRecordWorkbook {
 public:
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
