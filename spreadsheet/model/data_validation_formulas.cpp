// The formulas of data validations as token lists: read back as text,
// classified by the file-format kind they need, and moved with the cells
// of the sheet. They are stored as their BIFF8 bytes, so each use goes
// through the registered BIFF8 formula converter.

#include <algorithm>
#include <optional>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/formula/reference_tokens.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/struct_ref_token.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/token_manipulator.h"
#include "spreadsheet/model/data_validation.h"
#include "spreadsheet/sheetparts/range_list.h"
#include "spreadsheet/model/dv_literals.h"
#include "spreadsheet/model/waiting_validations.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/formula/biff8_formula_conversion.h"

namespace dedodiv {

namespace {

std::unique_ptr<TParsedTokenList> ToTokens(const TDvFormula& formula, const TNameRecordList* names) {
  bool hasSubtotal = false, hasAggregate = false;
  return Biff8FormulaConverter().ParseRPN(names, -1, -1, formula.Tokens, 0, int32_t(formula.Tokens.size()), false,
                                          hasSubtotal, hasAggregate, false, nullptr);
}

// The list keeps every token as it is, 3-D references of rules read from
// xlsx included: which tokens a BIFF8 validation record can hold is for the
// writer of that record to decide.
TDvFormula ToBytes(const TParsedTokenList& tokens, const TNameRecordList* names) {
  int32_t formulaLength = 0;
  return TDvFormula{Biff8FormulaConverter().GetTokenData(names, tokens, TFormulaType::Normal, formulaLength)};
}

UString FormulaText(const std::optional<TDvFormula>& formula, const TNameRecordList* names,
                    IFormulaPrintGlobals* printGlobals, int32_t row, int32_t col, const TWState& wState) {
  if (!formula) return UString();
  std::unique_ptr<TParsedTokenList> tokens = ToTokens(*formula, names);
  return TFormulaConvertInternalToText::AsString(*tokens, row, col, nullptr, printGlobals, -1, false, true, false,
                                                 false, wState);
}

// Each formula of each validation worked out by change, then all replaced.
template <class F>
void ChangeFormulas(const std::vector<std::unique_ptr<TDataValidation>>& list, const TNameRecordList* names,
                    F change) {
  if (list.empty()) return;
  std::vector<std::pair<std::optional<TDvFormula>*, TDvFormula>> changed;
  for (const auto& dv : list)
    for (std::optional<TDvFormula>* f : {&dv->FirstFormula, &dv->SecondFormula}) {
      if (!*f) continue;
      std::unique_ptr<TParsedTokenList> tokens = ToTokens(**f, names);
      change(*tokens);
      changed.emplace_back(f, ToBytes(*tokens, names));
    }
  for (auto& [target, bytes] : changed) *target = std::move(bytes);
}

// Moves the relative rows and columns of every cell and area reference by
// the offsets, wrapping round the sheet as relative references do; true
// when some reference had a relative part.
bool ShiftRelativeRefs(TParsedTokenList& tokens, int32_t rows, int32_t cols) {
  const auto row = [&](int32_t& v, bool abs) {
    if (!abs) v = TRefTokens::WrapRow(v + rows, TGridSize::Grid2007);
    return !abs;
  };
  const auto col = [&](int16_t& v, bool abs) {
    if (!abs) v = int16_t(TRefTokens::WrapColumn(v + cols, TGridSize::Grid2007));
    return !abs;
  };
  bool changed = false;
  for (int32_t i = 0; i < tokens.Count(); ++i) {
    TBaseParsedToken* token = tokens.GetToken(i);
    const int32_t base = token->GetBaseId();
    // Offset kinds already follow the checked cell.
    if (auto* ref = dynamic_cast<TRefToken*>(token); ref && !ref->Get_CanHaveRelativeOffsets() &&
                                                     (base == Ptg::Ref || base == Ptg::Ref3d)) {
      changed = row(ref->Row, ref->RowAbs) | col(ref->Col, ref->ColAbs) | changed;
    } else if (auto* area = dynamic_cast<TAreaToken*>(token); area && !area->Get_CanHaveRelativeOffsets() &&
                                                               (base == Ptg::Area || base == Ptg::Area3d)) {
      changed = row(area->Row1, area->RowAbs1) | row(area->Row2, area->RowAbs2) | col(area->Col1, area->ColAbs1) |
                col(area->Col2, area->ColAbs2) | changed;
    }
  }
  return changed;
}

}  // namespace

void TDataValidation::RebaseFormulas(const TNameRecordList* names, int32_t rowOffset, int32_t colOffset) {
  if ((rowOffset == 0 && colOffset == 0) || !HasBiff8FormulaConverter()) return;
  std::optional<TDvFormula> first = FirstFormula, second = SecondFormula;
  for (std::optional<TDvFormula>* f : {&first, &second}) {
    if (!*f || DvLiteralOf(**f)) continue;
    // Bytes without relative references stay as they were read; a formula
    // the converter cannot read cannot be moved and stays too.
    try {
      std::unique_ptr<TParsedTokenList> tokens = ToTokens(**f, names);
      if (tokens && ShiftRelativeRefs(*tokens, rowOffset, colOffset)) *f = ToBytes(*tokens, names);
    } catch (const EDedoDivException&) {
    }
  }
  FirstFormula = std::move(first);
  SecondFormula = std::move(second);
}

void TDataValidation::RebaseFormulas(const TNameRecordList* names, const TCellAddress& from,
                                     const TCellAddress& to) {
  if (from.IsNull() || to.IsNull()) return;
  RebaseFormulas(names, to.Row() - from.Row(), to.Col() - from.Col());
}

TCellAddress TDataValidation::BaseCell() const { return MinCellBase0(FRanges); }

std::unique_ptr<TParsedTokenList> DvFormulaTokens(TDrawingWorkbook* xls, int32_t sheet, const UString& text,
                                                  int32_t baseRow, int32_t baseCol, bool xlsxNotation) {
  const UString start = TFormulaMessages::TokenString(TFormulaToken::fmStartFormula);
  const bool hasStart = text.compare(0, start.size(), start) == 0;
  TFormulaConvertTextToInternal parser(xls, sheet, true, hasStart ? text : start + text, true);
  // Structured references in xlsx notation take their columns once the
  // text is read, as those of a file's cells do.
  TPendingStructRefList structRefs;
  if (xlsxNotation) parser.SetReadingXlsx(&structRefs);
  parser.SetReadingCFsOrDVs();
  parser.SetStartForRelativeRefs(baseRow, baseCol);
  parser.Parse();
  std::unique_ptr<TParsedTokenList> tokens = parser.GetTokens();
  if (!tokens) TZozMessages::ThrowException(TZozErr::ErrInternal);
  for (const TPendingStructRef& pending : structRefs)
    if (TStructRefToken* token = pending.LiveToken()) token->EnsureArgsAfterReadingXlsx(xls, pending);
  return tokens;
}

TDvFormula DvFormulaFromText(TDrawingWorkbook* xls, const TNameRecordList* names, int32_t sheet, const UString& text,
                             bool explicitList, int32_t baseRow, int32_t baseCol, bool xlsxNotation) {
  if (std::optional<TDvFormula> literal = DvLiteralFormula(text, explicitList)) return *literal;
  std::unique_ptr<TParsedTokenList> tokens = DvFormulaTokens(xls, sheet, text, baseRow, baseCol, xlsxNotation);
  for (int32_t i = 0; i < tokens->Count(); ++i)
    if (tokens->GetToken(i)->GetBaseId() < 0)
      TZozMessages::ThrowException(TZozErr::ErrFormulaInvalid, {text});
  return ToBytes(*tokens, names);
}

TDataValidationInfo TDataValidation::GetDataValidationInfo(const TNameRecordList* names,
                                                           IFormulaPrintGlobals* printGlobals, bool relative,
                                                           const TWState& wState) const {
  TDataValidationInfo info = TDataValidationInfo::Empty();
  info.FValidationType = FValidationType;
  info.FCondition = FCondition;
  info.FIgnoreEmptyCells = FIgnoreEmptyCells;
  info.FInCellDropDown = FInCellDropDown;
  info.FExplicitList = FExplicitList;
  info.FShowErrorBox = FShowErrorBox;
  info.FErrorBoxCaption = FErrorBoxCaption;
  info.FErrorBoxText = FErrorBoxText;
  info.FShowInputBox = FShowInputBox;
  info.FInputBoxCaption = FInputBoxCaption;
  info.FInputBoxText = FInputBoxText;
  info.FErrorIcon = FErrorIcon;
  info.FImeMode = FImeMode;
  // Relative formulas are seen from the base cell an xlsx file writes them
  // from (A1 without relative or rectangles).
  int32_t row = 0, col = 0;
  if (relative && !FRanges.empty()) {
    const TCellAddress base = MinCellBase0(FRanges);
    row = base.Row();
    col = base.Col();
  }
  info.FFirstFormula = FormulaText(FirstFormula, names, printGlobals, row, col, wState);
  info.FSecondFormula = FormulaText(SecondFormula, names, printGlobals, row, col, wState);
  return info;
}

bool TDataValidation::IsFromSpecifiedVersion(bool newKind, const TNameRecordList* names) const {
  bool threeD = false;
  // A constant refers to no sheet.
  if (FValidationType == TDataValidationDataType::List && FirstFormula && !DvLiteralOf(*FirstFormula)) {
    std::unique_ptr<TParsedTokenList> tokens = ToTokens(*FirstFormula, names);
    for (int32_t i = tokens->Count() - 1; i >= 0 && !threeD; --i) {
      const TBaseParsedToken* token = tokens->GetToken(i);
      threeD = dynamic_cast<const TRef3dToken*>(token) || dynamic_cast<const TArea3dToken*>(token);
    }
  }
  return threeD ? newKind : !newKind;
}

void TDataValidationList::ArrangeInsertFormulas(const TXlsCellRange& block, int32_t rowCount, int32_t colCount,
                                                TSheetInfo& sheetInfo, const TNameRecordList* names) {
  ChangeFormulas(FList, names, [&](TParsedTokenList& tokens) {
    TTokenManipulator::ArrangeInsertAndCopyRange(tokens, block, -1, -1, rowCount, colCount, 0, 0, sheetInfo, true,
                                                 nullptr);
  });
}

void TDataValidationList::ArrangeMoveFormulas(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                              TSheetInfo& sheetInfo, const TNameRecordList* names) {
  ChangeFormulas(FList, names, [&](TParsedTokenList& tokens) {
    TTokenManipulator::ArrangeMoveRange(tokens, range, -1, -1, newRow, newCol, sheetInfo, nullptr);
  });
}

void TDataValidationList::ArrangeCopySheet(TSheetInfo& sheetInfo, const TNameRecordList* names) {
  ChangeFormulas(FList, names, [&](TParsedTokenList& tokens) { TTokenManipulator::ArrangeInsertSheets(tokens, sheetInfo); });
}

void TDataValidationList::UpdateDeletedRanges(TDeletedRanges& deletedRanges) {
  if (FList.empty() || !HasBiff8FormulaConverter()) return;
  for (const auto& dv : FList)
    for (std::optional<TDvFormula>* f : {&dv->FirstFormula, &dv->SecondFormula}) {
      if (!*f || DvLiteralOf(**f)) continue;
      std::unique_ptr<TParsedTokenList> tokens;
      try {
        tokens = ToTokens(**f, nullptr);
      } catch (const EDedoDivException&) {
        continue;  // bytes the converter cannot read name nothing it can renumber
      }
      if (!tokens) continue;
      bool namesOne = false;
      for (int32_t i = 0; i < tokens->Count() && !namesOne; ++i) {
        const int32_t id = tokens->GetToken(i)->GetBaseId();
        namesOne = id == Ptg::Name || id == Ptg::NameX;
      }
      if (!namesOne) continue;
      TTokenManipulator::UpdateDeletedRanges(*tokens, deletedRanges, deletedRanges.Names());
      if (deletedRanges.Update) **f = ToBytes(*tokens, nullptr);
    }
}

TDataValidationInfo TDataValidationList::GetDataValidation(int32_t index, const TNameRecordList* names,
                                                           IFormulaPrintGlobals* printGlobals, bool relative,
                                                           const TWState& wState) const {
  return Item(index)->GetDataValidationInfo(names, printGlobals, relative, wState);
}

TDataValidationInfo TDataValidationList::GetDataValidation(int32_t row, int32_t col, TXlsCellRange& range,
                                                           const TNameRecordList* names,
                                                           IFormulaPrintGlobals* printGlobals, bool relative,
                                                           const TWState& wState) const {
  const int32_t index = GetDataValidation(row, col, range);
  if (index < 0) return TDataValidationInfo::Empty();
  return Item(index)->GetDataValidationInfo(names, printGlobals, relative, wState);
}

int32_t TDataValidationList::CountVersion(bool newKind, const TNameRecordList* names) const {
  int32_t count = 0;
  for (const auto& dv : FList)
    if (dv->IsFromSpecifiedVersion(newKind, names)) ++count;
  return count;
}

bool TDataValidationList::DvIsFromSpecifiedVersion(int32_t index, bool newKind, const TNameRecordList* names) const {
  return Item(index)->IsFromSpecifiedVersion(newKind, names);
}

// --- Rules waiting with an xlsx sheet ---

namespace {

// Each formula of the rules through change, as tokens read for the
// workbook from the rule's base cell and printed back from its base cell
// after change; a formula that does not read stays as it is.
template <class F>
void ChangeWaitingFormulas(TXlsxValidationTarget& rules, const TWaitingFormulas& formulas, F&& change) {
  if (!formulas.Workbook || !formulas.Print || formulas.Workbook->Get_FunctionCache() == nullptr) return;
  for (TXlsxDataValidation& v : rules.Validations) {
    if (v.Info.FExplicitList) continue;
    for (UString* text : {&v.Info.FFirstFormula, &v.Info.FSecondFormula}) {
      if (text->empty() || DvLiteralFormula(*text, false)) continue;
      try {
        const TCellAddress from = v.Base;
        std::unique_ptr<TParsedTokenList> tokens = DvFormulaTokens(formulas.Workbook, formulas.Sheet, *text,
                                                                   std::max(0, from.Row()), std::max(0, from.Col()));
        const TCellAddress to = change(v, *tokens);
        *text = u"=" + TFormulaConvertInternalToText::AsString(*tokens, std::max(0, to.Row()), std::max(0, to.Col()),
                                                               nullptr, formulas.Print, -1, true, true, false, true,
                                                               TWState{});
      } catch (const EDedoDivException&) {
      }
    }
  }
}

// The rectangles of a rule as the list's rule takes them, changed by
// change; the base cell follows.
template <class F>
void ChangeCells(TXlsxDataValidation& v, F&& change) {
  TDataValidation cells;
  for (const TXlsCellRange& r : v.Ranges) cells.AddRange(r);
  change(cells);
  v.Ranges = cells.Ranges();
  v.Base = MinCellBase0(v.Ranges);
}

void RemoveRulesWithoutCells(TXlsxValidationTarget& rules) {
  std::vector<TXlsxDataValidation>& list = rules.Validations;
  list.erase(std::remove_if(list.begin(), list.end(), [](const TXlsxDataValidation& v) { return v.Ranges.empty(); }),
             list.end());
}

// Where the rule's base cell will be, from the cells it will have.
template <class F>
TCellAddress BaseAfter(const TXlsxDataValidation& v, F&& change) {
  TXlsxDataValidation after = v;
  ChangeCells(after, change);
  return after.Base;
}

}  // namespace

void ShiftWaitingValidations(TXlsxValidationTarget& rules, const TXlsCellRange& block, int32_t rowCount,
                             int32_t colCount, const TWaitingFormulas* formulas) {
  if (rowCount == 0 && colCount == 0) return;
  const auto shift = [&](TDataValidation& cells) { cells.ArrangeInsertRange(block, rowCount, colCount); };
  if (formulas && formulas->SheetInfo)
    ChangeWaitingFormulas(rules, *formulas, [&](const TXlsxDataValidation& v, TParsedTokenList& tokens) {
      // Written at the cell that will be the base, as it stands now, then
      // moved with the cells.
      TCellAddress future;
      try {
        future = DvFutureBaseForShift(v.Ranges, block, rowCount, colCount);
      } catch (const EDedoDivException&) {
        return v.Base;  // The shift itself refuses; nothing moves.
      }
      if (!future.IsNull() && !v.Base.IsNull())
        ShiftRelativeRefs(tokens, future.Row() - v.Base.Row(), future.Col() - v.Base.Col());
      TTokenManipulator::ArrangeInsertAndCopyRange(tokens, block, -1, -1, rowCount, colCount, 0, 0,
                                                   *formulas->SheetInfo, true, nullptr);
      return BaseAfter(v, shift);
    });
  for (TXlsxDataValidation& v : rules.Validations) ChangeCells(v, shift);
  RemoveRulesWithoutCells(rules);
}

void MoveWaitingValidations(TXlsxValidationTarget& rules, const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                            const TWaitingFormulas* formulas) {
  const auto move = [&](TDataValidation& cells) { cells.MoveRange(range, newRow, newCol); };
  if (formulas && formulas->SheetInfo)
    ChangeWaitingFormulas(rules, *formulas, [&](const TXlsxDataValidation& v, TParsedTokenList& tokens) {
      const TCellAddress future = DvFutureBaseForMove(v.Ranges, range, newRow, newCol);
      if (!future.IsNull() && !v.Base.IsNull())
        ShiftRelativeRefs(tokens, future.Row() - v.Base.Row(), future.Col() - v.Base.Col());
      TTokenManipulator::ArrangeMoveRange(tokens, range, -1, -1, newRow, newCol, *formulas->SheetInfo, nullptr);
      return BaseAfter(v, move);
    });
  for (TXlsxDataValidation& v : rules.Validations) ChangeCells(v, move);
  RemoveRulesWithoutCells(rules);
}

void ArrangeWaitingValidationsInsert(TXlsxValidationTarget& rules, const TXlsCellRange& block, int32_t rowCount,
                                     int32_t colCount, const TWaitingFormulas& formulas) {
  if ((rowCount == 0 && colCount == 0) || !formulas.SheetInfo) return;
  ChangeWaitingFormulas(rules, formulas, [&](const TXlsxDataValidation& v, TParsedTokenList& tokens) {
    TTokenManipulator::ArrangeInsertAndCopyRange(tokens, block, -1, -1, rowCount, colCount, 0, 0,
                                                 *formulas.SheetInfo, true, nullptr);
    return v.Base;
  });
}

void ArrangeWaitingValidationsMove(TXlsxValidationTarget& rules, const TXlsCellRange& range, int32_t newRow,
                                   int32_t newCol, const TWaitingFormulas& formulas) {
  if (!formulas.SheetInfo) return;
  ChangeWaitingFormulas(rules, formulas, [&](const TXlsxDataValidation& v, TParsedTokenList& tokens) {
    TTokenManipulator::ArrangeMoveRange(tokens, range, -1, -1, newRow, newCol, *formulas.SheetInfo, nullptr);
    return v.Base;
  });
}

}  // namespace dedodiv
