// The registration point of the formula-record builder.

#include "spreadsheet/records/formula_record_factory.h"

#include "spreadsheet/core/messages.h"

namespace dedodiv {

namespace {
TFormulaRecordBuilder& Builder() {
  static TFormulaRecordBuilder builder;
  return builder;
}
}  // namespace

void SetFormulaRecordBuilder(TFormulaRecordBuilder builder) { Builder() = std::move(builder); }

TCellRecord* CreateFormulaRecord(TCellList& cells, int32_t row, int32_t col, const TFormula& formula) {
  if (!Builder()) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  return Builder()(cells, row, col, formula);
}

}  // namespace dedodiv
