#pragma once
// The cell reader's formulas made for real: formula text goes through the
// formula parser in its xlsx mode (A1 references, structured references
// kept for when the tables are read), and records are FORMULA records, with
// shared tokens moved to each cell of a group on the 2007 grid.
//
// The builder borrows the workbook and the pending structured references;
// both must outlive the load.

#include <cstdint>
#include <functional>

#include "spreadsheet/formula/struct_ref_token.h"
#include "spreadsheet/xlsx/xlsx_cell_reader.h"

namespace dedodiv {

class TFormulaWorkbook;

class TXlsxFormulaRecordBuilder : public TXlsxFormulaBuilder {
 public:
  // `xls` must have a function cache (the parser's shared tokens);
  // `structRefs` may be null.
  TXlsxFormulaRecordBuilder(TFormulaWorkbook* xls, bool dates1904, TPendingStructRefList* structRefs)
      : FXls(xls), FDates1904(dates1904), FStructRefs(structRefs) {}

  // Whether the 1-based sheet is a macro sheet; none: no sheet is.
  std::function<bool(int32_t sheet)> IsMacroSheet;

  std::unique_ptr<TParsedTokenList> Parse(int32_t sheet, int32_t row, int32_t col, const UString& text,
                                          bool relative) override;
  std::unique_ptr<TCellRecord> CreateFormula(int32_t row, int32_t col, const TXlsCellRange& arrayRange,
                                             std::unique_ptr<TParsedTokenList> tokens,
                                             std::unique_ptr<TParsedTokenList> arrayTokens, int32_t options,
                                             int32_t arrayOptions, bool bx) override;
  void MixShared(TCellRecord& formula, const TParsedTokenList* sharedTokens, int32_t row, int32_t col) override;
  void SetTableRecord(TCellRecord& formula, const TTableRecord& table) override;
  void SetFormulaValue(TCellRecord& formula, const TSingleFormulaValue& value) override;
  std::unique_ptr<TCellRecord> CopyForRange(const TCellRecord& topLeft, int32_t row, int32_t col) override;
  bool IsFormula(const TCellRecord& record) const override;

 private:
  TFormulaWorkbook* FXls;
  bool FDates1904;
  TPendingStructRefList* FStructRefs;
};

}  // namespace dedodiv
