#pragma once
// Shared pieces of the sheet model tests: a sheet's cell store over its own
// globals and columns, and a formula-cell double that records how it was
// re-based and what cached result it received.

#include <memory>
#include <vector>

#include "spreadsheet/formula/formula_copy_arrange.h"
#include "spreadsheet/records/formula_record_factory.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/model/sheet_globals.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv::testing_support {

struct TSheetCells {
  TWorkbookGlobals Globals{nullptr};
  TSheetGlobals SheetGlobals;
  TColInfoList Columns{&Globals, false};
  TCellList Cells{&Globals, &Columns, &SheetGlobals, false};
};

// A formula cell: remembers every re-basing and its cached result.
class TFormulaDouble : public TCellRecord, public IFormulaCell, public IArrangeCopyRange {
 public:
  struct TArrange {
    int32_t Row, RowOffset, ColOffset;
  };
  explicit TFormulaDouble(UString text) : Text(std::move(text)) {}
  UString Text;
  TCellValue Cached;
  std::vector<TArrange> Arranged;

  bool IsFormula() const override { return true; }
  bool Get_AllowCopyOnOnlyFormula() const override { return true; }
  void SetCachedResult(const TCellValue& value) override { Cached = value; }
  void ArrangeCopyRange(const TXlsCellRange&, int32_t row, int32_t rowOffset, int32_t colOffset,
                        TSheetInfo*) override {
    Arranged.push_back({row, rowOffset, colOffset});
  }
  TCellValue GetValue(const IRecordCells*) const override { return TCellValue(TFormula::Create(Text)); }
  double GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const override {
    kind = TCellValueType::Empty;
    error = NoZozError();
    return 0;
  }
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override { return std::make_unique<TFormulaDouble>(Text); }
  int32_t Get_GetId() const override { return 0x0006; }
  uint8_t GetPxlId() const override { return 6; }
  void SaveToStream(IDataStream&, TSaveData&, int32_t) override {}
};

// Registers a builder of formula doubles for the life of the guard; the
// builder registered before (the workbook object's, once one was made in
// this process) comes back after it.
struct TFormulaBuilderGuard {
  TFormulaBuilderGuard()
      : Previous(SetFormulaRecordBuilder([](IRecordCells&, int32_t, int32_t, const TFormula& f) -> TCellRecord* {
          return new TFormulaDouble(f.Text());
        })) {}
  ~TFormulaBuilderGuard() { SetFormulaRecordBuilder(std::move(Previous)); }
  TFormulaRecordBuilder Previous;
};

// A worksheet with BOF and EOF and no other required record.
class TCellsOnlySheet : public TSheet {
 public:
  explicit TCellsOnlySheet(TWorkbookGlobals* globals) : TSheet(globals, false) {
    sBOF = TBOFRecord::CreateEmptyWorksheet(TSheetType::Worksheet);
    sEOF = std::make_unique<TEOFRecord>();
  }
  TSheetType SheetType() const override { return TSheetType::Worksheet; }
  std::unique_ptr<TSheet> CreateSheet(TWorkbookGlobals* globals) const override {
    return std::make_unique<TCellsOnlySheet>(globals);
  }
};

}  // namespace dedodiv::testing_support
