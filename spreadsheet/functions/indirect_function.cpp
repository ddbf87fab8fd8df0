// INDIRECT: reference text read at calculation time.

#include <memory>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/functions/reference_functions.h"
#include "spreadsheet/functions/text_functions.h"
#include "spreadsheet/formula/cell_address_helper.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }

// A rectangle a name or a table stands for (1-based), found or not.
struct TNamedArea {
  bool Found = false;
  Err Error = NoErrorValue;
  int32_t Sheet = 0;
  int32_t Top = 0;
  int32_t Left = 0;
  int32_t Bottom = 0;
  int32_t Right = 0;
};

// Splits "Sheet!Name" at the last "!": a sheet of the workbook, or another
// open workbook (whose own names are then searched).
bool SplitSheet(TFormulaWorkbook*& xls, const UString& text, int32_t& sheet, UString& name, bool& sheetGiven) {
  sheetGiven = false;
  const size_t bang = text.rfind(u'!');
  if (bang == UString::npos) {
    name = text;
    return true;
  }
  const UString sheetText = TCellAddressHelper::UnQuote(text.substr(0, bang));
  name = text.substr(bang + 1);
  const int32_t index = xls->GetSheetIndex(sheetText, false);
  if (index >= 1) {
    sheet = index;
    sheetGiven = true;
    return true;
  }
  TFormulaWorkbook* other = xls->GetSupportingFile(sheetText);
  if (other == nullptr) return false;
  xls = other;
  sheet = 0;
  return true;
}

// "Table[Spec]": the table's area as its structured reference gives it.
TNamedArea GetTable(const TWorkbookInfo& info, TFormulaWorkbook* xls, const UString& name, const UString& wholeText) {
  TNamedArea r;
  if (wholeText.empty()) return r;
  UString table = name, spec;
  const size_t open = name.find(u'[');
  if (open != UString::npos) {
    table = name.substr(0, open);
    spec = name.size() > open + 1 ? name.substr(open + 1, name.size() - open - 2) : UString();
  }
  if (!xls->HasTable(table)) return r;
  const std::unique_ptr<TStructRefToken> token =
      std::make_unique<TStructRefToken>(xls, -1, table, spec, wholeText, 0, false);
  std::unique_ptr<TWorkbookInfo> inBook = info.ShallowClone();
  if (xls != info.Xls) inBook->SetXls(xls);
  TCalcState state;
  TParsedTokenList empty;
  const TFormulaValue v = token->EvaluateRef(empty, *inBook, state, TCalcStack::Create());
  if (v.IsError()) {
    r.Error = v.AsError();
    return r;
  }
  TAddressArray areas;
  if (TBaseParsedToken::GetRange(v, areas, Err::ErrRef) != NoErrorValue || TAddressList::Count(areas) != 1) return r;
  r.Found = true;
  r.Sheet = areas[0].Sheet;
  r.Top = areas[0].Row;
  r.Left = areas[0].Col;
  r.Bottom = areas[1].Row;
  r.Right = areas[1].Col;
  return r;
}

// A defined name (of the sheet given or the formula's sheet, else of the
// workbook) or a table.
TNamedArea FindNamedRangeOrTable(const TWorkbookInfo& info, TFormulaWorkbook*& xls, const UString& text) {
  UString fileName, rest;
  TCellAddressHelper::SplitFileName(text, fileName, rest);
  if (!fileName.empty()) {
    xls = xls->GetSupportingFile(fileName);
    if (xls == nullptr) return TNamedArea();
  }
  int32_t sheet = info.SheetIndexBase1;
  UString name;
  bool sheetGiven = false;
  if (!SplitSheet(xls, rest, sheet, name, sheetGiven)) return TNamedArea();
  TXlsNamedRange range = xls->GetNamedRange(name, -1, sheet);
  if (range.IsNull() && !sheetGiven && sheet != 0) range = xls->GetNamedRange(name, -1, 0);
  if (!range.IsNull()) {
    TNamedArea r;
    r.Found = true;
    r.Sheet = range.SheetIndex;
    r.Top = range.Top;
    r.Left = range.Left;
    r.Bottom = range.Bottom;
    r.Right = range.Right;
    return r;
  }
  return GetTable(info, xls, name, text);
}

}  // namespace

TFormulaValue TIndirectToken::EvaluateOneRef(TWorkbookInfo& info, bool a1, const TFormulaValue& value) {
  if (value.IsError()) return value;
  const TFormulaValue one = ConvertToAllowedObject(UnPackToFirstElement(value), info.Dates1904);
  if (one.IsError()) return one;
  const UString text = FunctionValueText(one);
  if (info.Xls == nullptr) return Error(Err::ErrRef);
  try {
    TFormulaWorkbook* xls = info.Xls;
    UString fileName;
    int32_t sheet1 = 0, sheet2 = 0, row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    const bool parsed = TCellAddressHelper::TryParseAddress(
        info.Xls, text, info.SheetIndexBase1, xls, fileName, sheet1, sheet2, row1, col1, row2, col2,
        a1 ? TReferenceStyle::A1 : TReferenceStyle::R1C1, info.Row + 1 + info.RowOfs, info.Col + 1 + info.ColOfs);
    if (!parsed) {
      xls = info.Xls;
      const TNamedArea area = FindNamedRangeOrTable(info, xls, text);
      if (area.Error != NoErrorValue) return Error(area.Error);
      if (!area.Found || area.Sheet < 1) return Error(Err::ErrRef);
      sheet1 = sheet2 = area.Sheet;
      row1 = area.Top;
      col1 = area.Left;
      row2 = area.Bottom;
      col2 = area.Right;
    }
    if (xls == nullptr) return Error(Err::ErrRef);
    if (!CheckCell(sheet1, row1, col1) || !CheckCell(sheet2, row2, col2)) return Error(Err::ErrRef);
    const TAddress first{xls, UString(), sheet1, row1, col1};
    if (sheet1 == sheet2 && row1 == row2 && col1 == col2) return TFormulaValue(first);
    return TFormulaValue::Create(std::vector<TAddress>{first, TAddress{xls, UString(), sheet2, row2, col2}}, true);
  } catch (const std::exception&) {
    return Error(Err::ErrRef);
  }
}

TFormulaValue TIndirectToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                          TCalcStack calcStack) {
  TZozFormulaErrorValue pending = NoErrorValue;
  bool a1 = true;
  if (FArgCount >= 2) {
    const TFormulaValue v = list.EvaluateToken(info, calcState, calcStack);
    if (v.IsError()) {
      pending = v.AsError();
    } else {
      const TFormulaValue one = ConvertToAllowedObject(UnPackToFirstElement(v), info.Dates1904);
      if (one.IsError())
        pending = one.AsError();
      else if (!ExtToBool(one, a1))
        pending = Err::ErrValue;
    }
  }
  const TFormulaValue text = list.EvaluateToken(info, calcState, calcStack);
  if (text.IsError()) return pending != NoErrorValue ? Error(pending) : text;
  if (info.IsArrayFormula && calcState.AllowIndirectArrays && text.IsArray()) {
    const TFormulaValueArrayRef items = text.AsArray();
    const int32_t rows = items == nullptr ? 0 : static_cast<int32_t>(items->size());
    const int32_t cols = rows == 0 ? 0 : static_cast<int32_t>((*items)[0].size());
    if (rows > 0 && cols > 0) {
      TFormulaValue r = TFormulaValue::Create(rows, cols);
      for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < cols; ++j) {
          const TFormulaValue one = pending != NoErrorValue
                                        ? Error(pending)
                                        : EvaluateOneRef(info, a1, TFormulaValue(GetItem(items, i, j)));
          r.SetItems(i, j, one.IsArray() ? TSingleFormulaValue(Err::ErrRef) : one.AsSingleValue());
        }
      calcState.TAddressResult = true;
      return r;
    }
  }
  if (pending != NoErrorValue) return Error(pending);
  return EvaluateOneRef(info, a1, text);
}

TFormulaValue TIndirectToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                       TCalcState& calcState, TCalcStack calcStack) {
  const TFormulaValue reference = EvaluateRef(list, info, calcState, calcStack);
  if (reference.IsArray()) return reference;
  return CalcOneIndirect(info, aggregate, calcState, calcStack, reference);
}

}  // namespace dedodiv
