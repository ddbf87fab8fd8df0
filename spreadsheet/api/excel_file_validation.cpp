// Data validation of the active sheet through the workbook object: rules
// added, cleared and read, and cell values checked against them.
//
// The rules keep their formulas as BIFF8 token bytes. Constants (numbers,
// texts and explicit lists) are stored, read, checked and saved here
// without the BIFF8 formula converter; formulas with references, names or
// functions need that converter and its evaluation, and are refused with a
// message that says so.

#include <algorithm>
#include <cmath>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/model/data_validation.h"
#include "spreadsheet/model/dv_literals.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv {

namespace {

constexpr size_t MaxFormulaLength = 255;

TDvFormula FormulaBytes(const UString& text, bool explicitList) {
  std::optional<TDvFormula> f = DvLiteralFormula(text, explicitList);
  if (!f) RaiseDvFormulaNeedsConverter(text);
  return *f;
}

// The 0-based range with its corners in order, after the 1-based checks.
TXlsCellRange Checked0(const TXlsCellRange& range) {
  TExcelFile::CheckRowAndCol(range.Top, range.Left);
  TExcelFile::CheckRowAndCol(range.Bottom, range.Right);
  TXlsCellRange r = range.Dec();
  r.HasValue = true;
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  return r;
}

bool Compare(TDataValidationConditionType condition, double v, double a, double b) {
  switch (condition) {
    case TDataValidationConditionType::Between:
      return v >= std::min(a, b) && v <= std::max(a, b);
    case TDataValidationConditionType::NotBetween:
      return v < std::min(a, b) || v > std::max(a, b);
    case TDataValidationConditionType::EqualTo:
      return v == a;
    case TDataValidationConditionType::NotEqualTo:
      return v != a;
    case TDataValidationConditionType::GreaterThan:
      return v > a;
    case TDataValidationConditionType::LessThan:
      return v < a;
    case TDataValidationConditionType::GreaterThanOrEqualTo:
      return v >= a;
    case TDataValidationConditionType::LessThanOrEqualTo:
      return v <= a;
  }
  return false;
}

// The constant of a formula the rule needs; refuses any other formula.
TDvLiteral LiteralOrRefuse(const std::optional<TDvFormula>& formula) {
  if (!formula) return TDvLiteral{};
  std::optional<TDvLiteral> literal = DvLiteralOf(*formula);
  if (!literal) RaiseDvFormulaNeedsConverter(UString());
  return *literal;
}

double NumberOf(const TDvLiteral& literal) {
  if (literal.IsNumber) return literal.Number;
  // A quoted number compares as its number; other text as nothing can.
  try {
    return Convert::ToDouble(literal.Text, CultureInfo::InvariantCulture);
  } catch (const EDedoDivException&) {
    return std::nan("");
  }
}

bool Needs2(TDataValidationConditionType c) {
  return c == TDataValidationConditionType::Between || c == TDataValidationConditionType::NotBetween;
}

// Whether a cell value passes one rule.
bool Passes(const TDataValidation& dv, const TCellValue& cell, bool dates1904) {
  if (dv.FValidationType == TDataValidationDataType::AnyValue) return true;
  const TCellValue value = cell.IsFormula() ? TCellValue(cell.AsFormula().FormulaResult()) : cell;
  if (value.IsEmpty() || (value.IsString() && value.AsString().Value().empty())) return dv.FIgnoreEmptyCells;
  switch (dv.FValidationType) {
    case TDataValidationDataType::WholeNumber:
    case TDataValidationDataType::Decimal:
    case TDataValidationDataType::Date:
    case TDataValidationDataType::Time: {
      if (!value.IsNumber() && !value.IsDateTime()) return false;
      const double v = TExcelTypes::ConvertToAllowedObject(value, dates1904).AsNumber();
      if (dv.FValidationType == TDataValidationDataType::WholeNumber && v != std::floor(v)) return false;
      const double a = NumberOf(LiteralOrRefuse(dv.FirstFormula));
      const double b = Needs2(dv.FCondition) ? NumberOf(LiteralOrRefuse(dv.SecondFormula)) : a;
      return Compare(dv.FCondition, v, a, b);
    }
    case TDataValidationDataType::TextLenght: {
      if (value.IsError()) return false;
      const double length = double(ZozConvert::ToString(value).size());
      const double a = NumberOf(LiteralOrRefuse(dv.FirstFormula));
      const double b = Needs2(dv.FCondition) ? NumberOf(LiteralOrRefuse(dv.SecondFormula)) : a;
      return Compare(dv.FCondition, length, a, b);
    }
    case TDataValidationDataType::List: {
      const TDvLiteral list = LiteralOrRefuse(dv.FirstFormula);
      if (value.IsError()) return false;
      const UString text = ZozConvert::ToString(value);
      size_t start = 0;
      for (;;) {
        const size_t end = list.Text.find(u'\0', start);
        const UString item = list.Text.substr(start, end == UString::npos ? UString::npos : end - start);
        if (String_Compare(item, text, StringComparison::CurrentCultureIgnoreCase) == 0) return true;
        if (end == UString::npos) return false;
        start = end + 1;
      }
    }
    case TDataValidationDataType::Custom: {
      const TDvLiteral literal = LiteralOrRefuse(dv.FirstFormula);
      return literal.IsNumber && literal.Number != 0;
    }
    default:
      return true;
  }
}

}  // namespace

void DAziZada::ClearDataValidation() {
  CheckConnected();
  ActiveSheetObject().DataValidation->Clear();
}

void DAziZada::ClearDataValidation(const TXlsCellRange& range) {
  CheckConnected();
  ActiveSheetObject().DataValidation->ClearRange(Checked0(range), true);
}

void DAziZada::AddDataValidation(const TXlsCellRange& range, const TDataValidationInfo& validationInfo) {
  CheckConnected();
  const TXlsCellRange r = Checked0(range);
  const TDataValidationInfo& info = validationInfo;
  if (info.FFirstFormula.size() > MaxFormulaLength)
    XlsMessages::ThrowException(TXlsErr::ErrDataValidationFmla1TooLong, {info.FFirstFormula});
  if (info.FSecondFormula.size() > MaxFormulaLength)
    XlsMessages::ThrowException(TXlsErr::ErrDataValidationFmla2TooLong, {info.FSecondFormula});
  auto dv = std::make_unique<TDataValidation>();
  dv->FValidationType = info.FValidationType;
  dv->FCondition = info.FCondition;
  dv->FIgnoreEmptyCells = info.FIgnoreEmptyCells;
  dv->FInCellDropDown = info.FInCellDropDown;
  dv->FExplicitList = info.FExplicitList && info.FValidationType == TDataValidationDataType::List;
  dv->FShowErrorBox = info.FShowErrorBox;
  dv->FErrorBoxCaption = info.FErrorBoxCaption;
  dv->FErrorBoxText = info.FErrorBoxText;
  dv->FShowInputBox = info.FShowInputBox;
  dv->FInputBoxCaption = info.FInputBoxCaption;
  dv->FInputBoxText = info.FInputBoxText;
  dv->FErrorIcon = info.FErrorIcon;
  dv->FImeMode = info.FImeMode;
  if (!info.FFirstFormula.empty()) dv->FirstFormula = FormulaBytes(info.FFirstFormula, dv->FExplicitList);
  if (!info.FSecondFormula.empty()) dv->SecondFormula = FormulaBytes(info.FSecondFormula, false);
  dv->CheckNullFormulas();
  ActiveSheetObject().DataValidation->AddRange(r, std::move(dv), true);
}

TDataValidationInfo DAziZada::GetDataValidation(int32_t row, int32_t col, TXlsCellRange& dvRange) const {
  CheckConnected();
  CheckRowAndCol(row, col);
  TWorkbookPrintGlobals printGlobals(FWorkbook->Globals());
  TWState wState;
  wState.FormulaReferenceStyle = Get_OptionsR1C1() ? TReferenceStyle::R1C1 : TReferenceStyle::A1;
  return ActiveSheetObject().DataValidation->GetDataValidation(
      row - 1, col - 1, dvRange, dynamic_cast<const TNameRecordList*>(FWorkbook->Globals().Names.get()), &printGlobals,
      true, wState);
}

void DAziZada::CheckDataValidationIndex(int32_t index) const {
  CheckRange(index, 1, Get_DataValidationCount(), TZozParam::DataValidationIndex);
}

TDataValidationInfo DAziZada::GetDataValidationInfo(int32_t index) const {
  CheckConnected();
  CheckDataValidationIndex(index);
  TWorkbookPrintGlobals printGlobals(FWorkbook->Globals());
  TWState wState;
  wState.FormulaReferenceStyle = Get_OptionsR1C1() ? TReferenceStyle::R1C1 : TReferenceStyle::A1;
  return ActiveSheetObject().DataValidation->GetDataValidation(
      index - 1, dynamic_cast<const TNameRecordList*>(FWorkbook->Globals().Names.get()), &printGlobals, true, wState);
}

std::vector<TXlsCellRange> DAziZada::GetDataValidationRanges(int32_t index) const {
  CheckConnected();
  CheckDataValidationIndex(index);
  std::vector<TXlsCellRange> ranges;
  for (const TXlsCellRange& r : ActiveSheetObject().DataValidation->Item(index - 1)->Ranges()) ranges.push_back(r.Inc());
  return ranges;
}

int32_t DAziZada::CheckDataValidation(int32_t row, int32_t col, const TCellValue& value, bool setIfValid) {
  CheckConnected();
  CheckRowAndCol(row, col);
  const TCellValue kept = GetCellValue(row, col);
  int32_t result = -1;
  bool passed = false;
  try {
    SetCellValue(row, col, value, -1);
    TXlsCellRange range;
    const TDataValidationList& list = *ActiveSheetObject().DataValidation;
    const int32_t index = list.GetDataValidation(row - 1, col - 1, range);
    passed = index < 0 || Passes(*list.Item(index), GetCellValue(row, col), Get_OptionsDates1904());
    result = passed ? -1 : index + 1;
  } catch (...) {
    SetCellValue(row, col, kept, -1);
    throw;
  }
  if (!setIfValid || !passed) SetCellValue(row, col, kept, -1);
  return result;
}

void DAziZada::CollectDataValidationErrors(int32_t sheet, int32_t ruleIndex, int32_t maxErrors,
                                           std::vector<TCellAddress>& errors) const {
  const TSheet& s = SheetObject(sheet);
  const TDataValidation& dv = *s.DataValidation->Item(ruleIndex);
  const UString sheetName = FWorkbook->Globals().GetSheetName(sheet - 1);
  const bool dates1904 = Get_OptionsDates1904();
  for (const TXlsCellRange& r : dv.Ranges())
    for (int32_t row = r.Top; row <= r.Bottom; ++row)
      for (int32_t col = r.Left; col <= r.Right; ++col) {
        if (maxErrors > 0 && int32_t(errors.size()) >= maxErrors) return;
        int32_t xf = -1;
        const TCellValue v = const_cast<DAziZada*>(this)->GetCellValue(sheet, row + 1, col + 1, xf);
        if (!Passes(dv, v, dates1904)) errors.push_back(TCellAddress::Create(sheetName, row + 1, col + 1, false, false));
      }
}

std::vector<TCellAddress> DAziZada::CheckDataValidation(int32_t index, int32_t maxErrors) {
  CheckConnected();
  CheckDataValidationIndex(index);
  std::vector<TCellAddress> errors;
  CollectDataValidationErrors(FActiveSheet, index - 1, maxErrors, errors);
  return errors;
}

std::vector<TCellAddress> DAziZada::CheckDataValidationsInSheet(int32_t sheet, int32_t maxErrors) {
  CheckConnected();
  CheckSheet(sheet);
  std::vector<TCellAddress> errors;
  const int32_t count = SheetObject(sheet).DataValidation->Count();
  for (int32_t i = 0; i < count; ++i) {
    CollectDataValidationErrors(sheet, i, maxErrors, errors);
    if (maxErrors > 0 && int32_t(errors.size()) >= maxErrors) break;
  }
  return errors;
}

std::vector<TCellAddress> DAziZada::CheckDataValidationsInWorkbook(int32_t maxErrors) {
  CheckConnected();
  std::vector<TCellAddress> errors;
  for (int32_t sheet = 1; sheet <= Get_SheetCount(); ++sheet) {
    const int32_t count = SheetObject(sheet).DataValidation->Count();
    for (int32_t i = 0; i < count; ++i) {
      CollectDataValidationErrors(sheet, i, maxErrors, errors);
      if (maxErrors > 0 && int32_t(errors.size()) >= maxErrors) return errors;
    }
  }
  return errors;
}

}  // namespace dedodiv
