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

TFormulaRecordBuilder SetFormulaRecordBuilder(TFormulaRecordBuilder builder) {
  TFormulaRecordBuilder previous = std::move(Builder());
  Builder() = std::move(builder);
  return previous;
}

TCellRecord* CreateFormulaRecord(IRecordCells& cells, int32_t row, int32_t col, const TFormula& formula) {
  if (!Builder()) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  return Builder()(cells, row, col, formula);
}

}  // namespace dedodiv
