// Data validation of the active sheet through the workbook object: rules
// added, cleared and read, and cell values checked against them.
//
// The rules keep their formulas as BIFF8 token bytes, written relative to
// the top-left cell of the rule's cells; constants (numbers, texts and
// explicit lists) are read straight from the bytes. Any other formula is
// worked out by the formula engine at the cell being checked: its relative
// references move with that cell, a list over cells offers their values,
// and formulas the rule reads are calculated on demand as RecalcExpression
// does when a recalculation is pending.

#include <algorithm>
#include <cmath>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/formula_errors.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/data_validation.h"
#include "spreadsheet/model/dv_literals.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/formula/biff8_formula_conversion.h"

namespace dedodiv {

namespace {

constexpr size_t MaxFormulaLength = 255;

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
    // The limits are taken as given: with the first above the second,
    // no value lies between them.
    case TDataValidationConditionType::Between:
      return a <= v && v <= b;
    case TDataValidationConditionType::NotBetween:
      return !(a <= v && v <= b);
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

bool Needs2(TDataValidationConditionType c) {
  return c == TDataValidationConditionType::Between || c == TDataValidationConditionType::NotBetween;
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

// A worked-out limit as a number; an error or a text that is no number
// gives NaN, which no comparison passes.
double NumberOf(const TFormulaValue& value) {
  const TFormulaValue single = value.IsArray() ? TFormulaValue(value.GetItems(0, 0)) : value;
  if (single.IsError()) return std::nan("");
  double number = 0;
  return single.TryToDouble(number, false) ? number : std::nan("");
}

bool IsBlank(const TCellValue& value) {
  return value.IsEmpty() || (value.IsString() && value.AsString().Value().empty());
}

// Whether the value matches one cell of a list's range: numbers (dates
// included) by their number, anything else by its text, ignoring case.
bool SameItem(const TCellValue& value, const TCellValue& item, bool dates1904) {
  if (IsBlank(item) || item.IsError()) return false;
  const bool valueIsNumber = value.IsNumber() || value.IsDateTime();
  const bool itemIsNumber = item.IsNumber() || item.IsDateTime();
  if (valueIsNumber && itemIsNumber)
    return TExcelTypes::ConvertToAllowedObject(value, dates1904).AsNumber() ==
           TExcelTypes::ConvertToAllowedObject(item, dates1904).AsNumber();
  return String_Compare(ZozConvert::ToString(item), ZozConvert::ToString(value),
                        StringComparison::CurrentCultureIgnoreCase) == 0;
}

// One formula of a rule, ready to be worked out at any cell the rule holds.
// A constant is kept as it is; any other formula as tokens whose relative
// references are offsets from the rule's top-left cell.
class TDvOperand {
 public:
  TDvOperand(DAziZada& xls, const TWorkbookGlobals& globals, int32_t sheet, const std::optional<TDvFormula>& formula,
             int32_t baseRow, int32_t baseCol)
      : FXls(xls), FSheet(sheet) {
    if (!formula) return;
    FLiteral = DvLiteralOf(*formula);
    if (FLiteral) return;
    const TNameRecordList* names = dynamic_cast<const TNameRecordList*>(globals.Names.get());
    bool hasSubtotal = false, hasAggregate = false;
    std::unique_ptr<TParsedTokenList> stored =
        Biff8FormulaConverter().ParseRPN(names, -1, -1, formula->Tokens, 0, int32_t(formula->Tokens.size()), false,
                                         hasSubtotal, hasAggregate, false, nullptr);
    if (!stored) return;
    // The bytes hold references as written at the top-left cell; read back
    // as text there and parsed again, the relative ones become offsets that
    // follow the cell being checked.
    TWorkbookPrintGlobals printGlobals(globals);
    TWState wState;
    wState.FormulaReferenceStyle = xls.Get_FormulaReferenceStyle();
    // A formula that does not come back (a rule read from a file with what
    // this workbook cannot parse) is worked out as #N/A, as a recalculation
    // would store it.
    try {
      const UString text = TFormulaConvertInternalToText::AsString(*stored, baseRow, baseCol, nullptr, &printGlobals,
                                                                   -1, false, true, false, false, wState);
      TFormulaConvertTextToInternal parser(&xls, sheet, false, text, true, true);
      parser.SetReadingCFsOrDVs();
      parser.SetStartForRelativeRefs(baseRow, baseCol);
      parser.Parse();
      FTokens = parser.GetTokens();
    } catch (const EDedoDivException&) {
      FTokens.reset();
    }
  }

  bool IsLiteral() const { return FLiteral.has_value(); }
  const TDvLiteral& Literal() const { return *FLiteral; }

  // The formula's value at the 0-based cell; a failure of the engine comes
  // out as the error a recalculation would store.
  TFormulaValue Value(int32_t row, int32_t col) {
    if (FLiteral)
      return FLiteral->IsNumber ? TFormulaValue(FLiteral->Number) : TFormulaValue(FLiteral->Text);
    return Evaluate(row, col, false);
  }

  // The formula at the 0-based cell as the engine leaves a reference: the
  // cells it names, or its value when it names none.
  TFormulaValue Reference(int32_t row, int32_t col) { return Evaluate(row, col, true); }

 private:
  TFormulaValue Evaluate(int32_t row, int32_t col, bool asReference) {
    if (!FTokens) return TFormulaValue(TZozFormulaErrorValue::ErrNA);
    TWorkbookInfo info(&FXls, FSheet, row, col, 0, 0, 0, 0, false);
    TCalcState calcState;
    try {
      return asReference ? FTokens->EvaluateAllRef(info, calcState, TCalcStack::Create())
                         : FTokens->EvaluateAll(info, &TErr2Aggregate::Instance(), calcState, TCalcStack::Create());
    } catch (const EMathError&) {
      return TFormulaValue(TZozFormulaErrorValue::ErrNum);
    } catch (const EDedoDivException&) {
      return TFormulaValue(TZozFormulaErrorValue::ErrNA);
    } catch (const Exception&) {
      return TFormulaValue(TZozFormulaErrorValue::ErrNA);
    }
  }

  DAziZada& FXls;
  int32_t FSheet;
  std::optional<TDvLiteral> FLiteral;
  std::unique_ptr<TParsedTokenList> FTokens;
};

// The checks of one rule of a sheet (1-based) against cells it holds.
class TDvRuleCheck {
 public:
  TDvRuleCheck(DAziZada& xls, const TWorkbookGlobals& globals, int32_t sheet, const TDataValidation& dv)
      : FXls(xls),
        FDv(dv),
        FDates1904(xls.Get_OptionsDates1904()),
        FFirst(xls, globals, sheet, dv.FirstFormula, BaseRow(dv), BaseCol(dv)),
        FSecond(xls, globals, sheet, Needs2(dv.FCondition) ? dv.SecondFormula : std::nullopt, BaseRow(dv),
                BaseCol(dv)) {}

  // Whether the value of the 0-based cell passes the rule.
  bool Passes(const TCellValue& cell, int32_t row, int32_t col) {
    if (FDv.FValidationType == TDataValidationDataType::AnyValue) return true;
    const TCellValue value = cell.IsFormula() ? TCellValue(cell.AsFormula().FormulaResult()) : cell;
    // A blank cell passes when the rule ignores blanks; otherwise it is
    // checked as the empty value it is (the number 0, the empty text).
    if (IsBlank(value) && FDv.FIgnoreEmptyCells) return true;
    switch (FDv.FValidationType) {
      case TDataValidationDataType::WholeNumber:
      case TDataValidationDataType::Decimal:
      case TDataValidationDataType::Date:
      case TDataValidationDataType::Time: {
        if (!value.IsEmpty() && !value.IsNumber() && !value.IsDateTime()) return false;
        const double v = value.IsEmpty() ? 0 : TExcelTypes::ConvertToAllowedObject(value, FDates1904).AsNumber();
        if (FDv.FValidationType == TDataValidationDataType::WholeNumber && v != std::floor(v)) return false;
        return WithinLimits(v, row, col);
      }
      case TDataValidationDataType::TextLenght:
        return WithinLimits(double(ZozConvert::ToString(value).size()), row, col);
      case TDataValidationDataType::List:
        return !value.IsError() && InList(value, row, col);
      case TDataValidationDataType::Custom: {
        const TFormulaValue result = FFirst.Value(row, col);
        const TFormulaValue single = result.IsArray() ? TFormulaValue(result.GetItems(0, 0)) : result;
        bool passes = false;
        return TBaseParsedToken::ExtToBool(single, passes) && passes;
      }
      default:
        return true;
    }
  }

 private:
  // The cell the stored formulas are written at, as everywhere else.
  static int32_t BaseRow(const TDataValidation& dv) { return dv.Ranges().empty() ? 0 : dv.BaseCell().Row(); }
  static int32_t BaseCol(const TDataValidation& dv) { return dv.Ranges().empty() ? 0 : dv.BaseCell().Col(); }

  double Limit(TDvOperand& operand, int32_t row, int32_t col) {
    return operand.IsLiteral() ? NumberOf(operand.Literal()) : NumberOf(operand.Value(row, col));
  }

  bool WithinLimits(double v, int32_t row, int32_t col) {
    const double a = Limit(FFirst, row, col);
    const double b = Needs2(FDv.FCondition) ? Limit(FSecond, row, col) : a;
    return Compare(FDv.FCondition, v, a, b);
  }

  bool InList(const TCellValue& value, int32_t row, int32_t col) {
    if (FFirst.IsLiteral()) {
      const TDvLiteral& list = FFirst.Literal();
      if (list.IsNumber) return SameItem(value, TCellValue(list.Number), FDates1904);
      // The items of a list written in the rule match the cell's text
      // exactly, case included.
      const UString text = ZozConvert::ToString(value);
      size_t start = 0;
      for (;;) {
        const size_t end = list.Text.find(u'\0', start);
        const UString item = list.Text.substr(start, end == UString::npos ? UString::npos : end - start);
        if (!item.empty() && item == text) return true;
        if (end == UString::npos) return false;
        start = end + 1;
      }
    }
    const TFormulaValue listed = FFirst.Reference(row, col);
    if (listed.IsCellAddress() || listed.IsCellRange()) {
      std::vector<TAddress> corners = listed.IsCellAddress() ? listed.AsCellAddress() : listed.AsCellRange();
      if (corners.size() == 1) corners.push_back(corners[0]);
      for (size_t i = 0; i + 1 < corners.size(); i += 2)
        if (InCells(value, corners[i], corners[i + 1])) return true;
      return false;
    }
    if (listed.IsArray()) {
      for (int32_t r = 0; r < listed.GetLength(0); ++r)
        for (int32_t c = 0; c < listed.GetLength(1); ++c)
          if (SameItem(value, TCellValue(listed.GetItems(r, c)), FDates1904)) return true;
      return false;
    }
    return SameItem(value, TCellValue(listed.AsSingleValue()), FDates1904);
  }

  // Whether one of the cells between the two corners (1-based) holds the
  // value; the cells below the last stored row are all blank.
  bool InCells(const TCellValue& value, const TAddress& a, const TAddress& b) {
    TFormulaWorkbook& book = BookOf(a) != nullptr ? *BookOf(a) : FXls;
    if (a.Sheet < 1 || a.Sheet > book.Get_SheetCount()) return false;
    const int32_t bottom = std::min(std::max(a.Row, b.Row), book.GetRowCount(a.Sheet));
    TCalcState calcState;
    for (int32_t r = std::max(1, std::min(a.Row, b.Row)); r <= bottom; ++r)
      for (int32_t c = std::max(1, std::min(a.Col, b.Col)); c <= std::max(a.Col, b.Col); ++c) {
        TCellValue item = book.GetCellValueAndRecalc(a.Sheet, r, c, -1, calcState, TCalcStack::Create());
        if (item.IsFormula()) item = TCellValue(item.AsFormula().FormulaResult());
        if (SameItem(value, item, FDates1904)) return true;
      }
    return false;
  }

  DAziZada& FXls;
  const TDataValidation& FDv;
  bool FDates1904;
  TDvOperand FFirst;
  TDvOperand FSecond;
};

}  // namespace

void DAziZada::ClearDataValidation() {
  CheckConnected();
  ActiveSheetObject().DataValidation->Clear();
}

void DAziZada::ClearDataValidation(const TXlsCellRange& range) {
  CheckConnected();
  ActiveSheetObject().DataValidation->ClearRange(
      Checked0(range), true, dynamic_cast<const TNameRecordList*>(FWorkbook->Globals().Names.get()));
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
  // Formulas are read as written at the top-left cell of the range.
  const TNameRecordList* names = dynamic_cast<const TNameRecordList*>(FWorkbook->Globals().Names.get());
  const auto bytes = [&](const UString& text, bool explicitList) {
    return DvFormulaFromText(this, names, FActiveSheet, text, explicitList, r.Top, r.Left, false);
  };
  if (!info.FFirstFormula.empty()) dv->FirstFormula = bytes(info.FFirstFormula, dv->FExplicitList);
  if (!info.FSecondFormula.empty()) dv->SecondFormula = bytes(info.FSecondFormula, false);
  dv->CheckNullFormulas();
  ActiveSheetObject().DataValidation->AddRange(r, std::move(dv), true, names);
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

void DAziZada::PrepareDataValidationChecks() {
  // The formulas rules read are calculated again as they are read.
  if (PendingRecalc()) {
    CleanFlags();
    HoldFormulasTheEngineCannotCalculate();
  }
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
    if (index >= 0) {
      PrepareDataValidationChecks();
      TDvRuleCheck check(*this, FWorkbook->Globals(), FActiveSheet, *list.Item(index));
      passed = check.Passes(GetCellValue(row, col), row - 1, col - 1);
    } else {
      passed = true;
    }
    result = passed ? -1 : index + 1;
  } catch (...) {
    SetCellValue(row, col, kept, -1);
    throw;
  }
  if (!setIfValid || !passed) SetCellValue(row, col, kept, -1);
  return result;
}

void DAziZada::CollectDataValidationErrors(int32_t sheet, int32_t ruleIndex, int32_t maxErrors,
                                           std::vector<TCellAddress>& errors) {
  const TSheet& s = SheetObject(sheet);
  const TDataValidation& dv = *s.DataValidation->Item(ruleIndex);
  const UString sheetName = FWorkbook->Globals().GetSheetName(sheet - 1);
  TDvRuleCheck check(*this, FWorkbook->Globals(), sheet, dv);
  for (const TXlsCellRange& r : dv.Ranges())
    for (int32_t row = r.Top; row <= r.Bottom; ++row)
      for (int32_t col = r.Left; col <= r.Right; ++col) {
        if (maxErrors > 0 && int32_t(errors.size()) >= maxErrors) return;
        int32_t xf = -1;
        const TCellValue v = GetCellValue(sheet, row + 1, col + 1, xf);
        if (!check.Passes(v, row, col))
          errors.push_back(TCellAddress::Create(sheetName, row + 1, col + 1, false, false));
      }
}

std::vector<TCellAddress> DAziZada::CheckDataValidation(int32_t index, int32_t maxErrors) {
  CheckConnected();
  CheckDataValidationIndex(index);
  PrepareDataValidationChecks();
  std::vector<TCellAddress> errors;
  CollectDataValidationErrors(FActiveSheet, index - 1, maxErrors, errors);
  return errors;
}

std::vector<TCellAddress> DAziZada::CheckDataValidationsInSheet(int32_t sheet, int32_t maxErrors) {
  CheckConnected();
  CheckSheet(sheet);
  PrepareDataValidationChecks();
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
  PrepareDataValidationChecks();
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
