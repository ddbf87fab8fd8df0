#pragma once
// A sheet of any kind, which the .xls writer writes in the worksheet record
// order, for tests that need a whole section before the sheet kinds exist;
// and a
// formula cell that points at one cell of a sheet and follows insertions,
// deletions and moves there the way a formula's reference does.

#include <memory>

#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/formula_copy_arrange.h"
#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv::testing_support {

class TKindSheet : public TSheet {
 public:
  TKindSheet(TWorkbookGlobals* globals, TSheetType type, bool international = false)
      : TSheet(globals, type == TSheetType::Macro), FType(type), FInternational(international) {
    sBOF = TBOFRecord::CreateEmptyWorksheet(type);
    sEOF = std::make_unique<TEOFRecord>();
    SheetGlobals->Guts = std::make_unique<TGutsRecord>();
    SheetGlobals->DefRowHeight = std::make_unique<TDefaultRowHeightRecord>();
    Columns->AllowStandardWidth = type != TSheetType::Dialog;
    Windows->Window[0]->EnsureRequiredRecords(false);
  }
  TSheetType SheetType() const override { return FType; }
  bool Get_International() const override { return FInternational; }
  std::unique_ptr<TSheet> CreateSheet(TWorkbookGlobals* globals) const override {
    return std::make_unique<TKindSheet>(globals, FType, FInternational);
  }

 private:
  TSheetType FType;
  bool FInternational;
};

// A formula of sheet Sheet holding one reference to (Row, Col) of sheet
// RefSheet; a reference whose cell is deleted becomes invalid (Row -1).
class TRefFormula : public TFormulaDouble, public IArrangeInsertRange {
 public:
  TRefFormula(int32_t refSheet, int32_t row, int32_t col) : TFormulaDouble(u"ref"), RefSheet(refSheet), Row(row), Col(col) {}
  int32_t RefSheet, Row, Col;

  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                          TSheetInfo* sheetInfo) override {
    if (!sheetInfo || sheetInfo->InsSheet != RefSheet || Row < 0) return;
    if (colCount != 0 && range.HasRow(Row)) Shift(Col, range.Left, colCount * range.ColCount());
    if (rowCount != 0 && range.HasCol(Col)) Shift(Row, range.Top, rowCount * range.RowCount());
  }
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo* sheetInfo) override {
    if (!sheetInfo || sheetInfo->InsSheet != RefSheet || !range.Contains(Row, Col)) return;
    Row += newRow - range.Top;
    Col += newCol - range.Left;
  }
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override {
    return std::make_unique<TRefFormula>(RefSheet, Row, Col);
  }

 private:
  void Shift(int32_t& line, int32_t at, int32_t by) {
    if (line < at) return;
    if (by < 0 && line < at - by) {
      Row = Col = -1;
      return;
    }
    line += by;
  }
};

}  // namespace dedodiv::testing_support
