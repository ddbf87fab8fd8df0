// Formula records of the xlsx cell reader over the parser and the FORMULA
// record. Every record the cell reader hands here was made here, so the
// casts to TFormulaRecord are checked once, in Record().

#include "spreadsheet/xlsx/xlsx_formula_builder.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/records/table_record.h"
#include "spreadsheet/formula/text_to_tokens.h"

namespace dedodiv {

namespace {

TFormulaRecord& Record(TCellRecord& record) {
  auto* f = record.AsFormula();
  if (!f) TZozMessages::ThrowException(TZozErr::ErrInternal);
  return *f;
}

}  // namespace

std::unique_ptr<TParsedTokenList> TXlsxFormulaRecordBuilder::Parse(int32_t sheet, int32_t row, int32_t col,
                                                                   const UString& text, bool relative) {
  TFormulaConvertTextToInternal parser(FXls, sheet, true,
                                       TFormulaMessages::TokenString(TFormulaToken::fmStartFormula) + text, true,
                                       relative);
  parser.SetReadingXlsx(FStructRefs);
  if (IsMacroSheet && IsMacroSheet(sheet)) parser.SetInMacroSheet();
  parser.SetStartForRelativeRefs(row, col);
  parser.Parse();
  return parser.GetTokens();
}

std::unique_ptr<TCellRecord> TXlsxFormulaRecordBuilder::CreateFormula(int32_t row, int32_t col,
                                                                      const TXlsCellRange& arrayRange,
                                                                      std::unique_ptr<TParsedTokenList> tokens,
                                                                      std::unique_ptr<TParsedTokenList> arrayTokens,
                                                                      int32_t options, int32_t arrayOptions, bool bx) {
  if (!tokens) tokens = std::make_unique<TParsedTokenList>();  // MixShared fills it
  return std::make_unique<TFormulaRecord>(row, col, arrayRange, std::move(tokens), std::move(arrayTokens),
                                          TSingleFormulaValue(), uint16_t(options), FDates1904,
                                          uint16_t(arrayOptions), bx);
}

void TXlsxFormulaRecordBuilder::MixShared(TCellRecord& formula, const TParsedTokenList* sharedTokens, int32_t row,
                                          int32_t col) {
  TFormulaRecord& f = Record(formula);
  const TParsedTokenList* tokens = sharedTokens ? sharedTokens : f.GetData();
  if (!tokens) TZozMessages::ThrowException(TZozErr::ErrInternal);
  f.MixShared(*tokens, row, col, TGridSize::Grid2007);
}

void TXlsxFormulaRecordBuilder::SetTableRecord(TCellRecord& formula, const TTableRecord& table) {
  Record(formula).SetTableRecord(std::make_unique<TTableRecord>(table));
}

void TXlsxFormulaRecordBuilder::SetFormulaValue(TCellRecord& formula, const TSingleFormulaValue& value) {
  // A cell that stored no result leaves the record without one.
  if (value.IsEmpty()) return;
  Record(formula).SetFormulaResult(TFormulaValue(value), FDates1904);
}

std::unique_ptr<TCellRecord> TXlsxFormulaRecordBuilder::CopyForRange(const TCellRecord& topLeft, int32_t row,
                                                                     int32_t col) {
  const TFormulaRecord& t = Record(const_cast<TCellRecord&>(topLeft));
  return std::make_unique<TFormulaRecord>(row, col, TXlsCellRange::Null(), t.CloneData(), nullptr,
                                          TSingleFormulaValue(), t.OptionFlags, FDates1904, uint16_t(0), t.bx());
}

bool TXlsxFormulaRecordBuilder::IsFormula(const TCellRecord& record) const {
  return record.AsFormula() != nullptr;
}

}  // namespace dedodiv
