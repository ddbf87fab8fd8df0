// The token base's default operations, token freeing, the resolution of
// external-sheet indexes, the address-list helpers, and the pass-through
// and editing behaviour of the tokens that take no part in calculation.

#include "spreadsheet/formula/parsed_token.h"

#include <typeinfo>

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_list.h"

namespace dedodiv {

TFormulaValue TBaseParsedToken::DoOneArg(TWorkbookInfo&, std::vector<TFormulaValue>&) {
  return TFormulaValue(TZozFormulaErrorValue::ErrNA);
}

TFormulaValue TBaseParsedToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo&, TCalcState&, TCalcStack) {
  return TFormulaValue(TZozFormulaErrorValue::ErrNA);
}

void TBaseParsedToken::RenameTableRef(const UString&, const UString&) {}

bool TBaseParsedToken::IsUDF(TWorkbookInfo&) const { return false; }

TBaseParsedToken* TBaseParsedToken::FullClone(TFunctionCache&) { return MemberwiseClone(); }

TBaseParsedToken* TBaseParsedToken::SetId(int32_t, TFunctionCache&) { return this; }

void TBaseParsedToken::ChangeReturnType(int32_t) {}

bool TBaseParsedToken::Same(const TBaseParsedToken* other) const {
  return other != nullptr && typeid(*other) == typeid(*this);
}

void TBaseParsedToken::FreeToken(TBaseParsedToken* token) {
  if (token != nullptr && !token->IsStatic()) delete token;
}

TZozFormulaErrorValue TBaseParsedToken::ParseExternSheet(TFormulaWorkbook* xls, UString& bookName, int32_t& sheet1,
                                                         int32_t& sheet2) const {
  return ParseExternSheet(xls, ExternSheet(), bookName, sheet1, sheet2);
}

TZozFormulaErrorValue TBaseParsedToken::ParseExternSheet(TFormulaWorkbook* xls, int32_t externSheet,
                                                         UString& bookName, int32_t& sheet1, int32_t& sheet2) {
  bookName.clear();
  if (externSheet == 0xFFFF || externSheet < 0) {
    sheet1 = sheet2 = 0;
    return TZozFormulaErrorValue::ErrNA;
  }
  // Within a recalculation pass an entry is looked up by its names once.
  TRecalcCaches* caches = TRecalcCaches::For(xls);
  if (caches != nullptr && caches->FindExternSheets(xls, externSheet, sheet1, sheet2)) return NoErrorValue;
  bool isExternal = false;
  UString book, firstSheet, lastSheet;
  xls->GetSheetsFromExternSheet(externSheet, isExternal, book, firstSheet, lastSheet);
  TFormulaWorkbook* target = xls;
  if (isExternal) {
    target = xls->GetSupportingFile(book);
    if (target == nullptr) {
      xls->AddUnsupported(TUnsupportedFormulaErrorType::ExternalReference, book);
      sheet1 = sheet2 = -1;
      return TZozFormulaErrorValue::ErrNA;
    }
    bookName = book;
  }
  sheet1 = target->GetSheetIndex(firstSheet, false);
  sheet2 = lastSheet != firstSheet ? target->GetSheetIndex(lastSheet, false) : sheet1;
  if (caches != nullptr && !isExternal) caches->KeepExternSheets(xls, externSheet, sheet1, sheet2);
  return NoErrorValue;
}

bool TAddressList::Has3dRef(const TAddressArray& list) {
  for (size_t i = 0; i + 1 < list.size(); i += 2) {
    const TAddress& a = list[i];
    const TAddress& b = list[i + 1];
    if (a.Xls != b.Xls || a.BookName != b.BookName || a.Sheet != b.Sheet) return true;
  }
  return false;
}

TAddressArray TAddressList::AddAddressRange(const TAddressArray& a, const TAddressArray& b) {
  TAddressArray result;
  result.reserve(a.size() + b.size());
  result.insert(result.end(), a.begin(), a.end());
  result.insert(result.end(), b.begin(), b.end());
  return result;
}

int32_t TOneCellRef::GetHashCode() const { return HashCoder::GetHash(Row, Col); }

// --- Tokens without part in calculation ---

TFormulaValue TIgnoreInCalcToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                           TCalcState& calcState, TCalcStack calcStack) {
  return list.EvaluateToken(info, &aggregate, calcState, calcStack);
}

TFormulaValue TIgnoreInCalcToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                              TCalcStack calcStack) {
  return list.EvaluateTokenRef(info, calcState, calcStack);
}

bool TAttrGotoToken::Same(const TBaseParsedToken* other) const {
  return TBaseParsedToken::Same(other) &&
         static_cast<const TAttrGotoToken*>(other)->PositionOfNextPtg == PositionOfNextPtg;
}

bool TAttrOptChooseToken::Same(const TBaseParsedToken* other) const {
  return TBaseParsedToken::Same(other) &&
         static_cast<const TAttrOptChooseToken*>(other)->PositionOfNextPtg == PositionOfNextPtg;
}

bool TSimpleMemToken::Same(const TBaseParsedToken* other) const {
  if (!TBaseParsedToken::Same(other)) return false;
  auto* mem = static_cast<const TSimpleMemToken*>(other);
  return mem->FId == FId && mem->PositionOfNextPtg == PositionOfNextPtg;
}

bool TExp_Token::Same(const TBaseParsedToken* other) const {
  if (!TBaseParsedToken::Same(other)) return false;
  auto* exp = static_cast<const TExp_Token*>(other);
  return exp->Row == Row && exp->Col == Col;
}

// --- Reference tokens ---

TBaseParsedToken* TBaseRefToken::UnShare(int32_t, int32_t, TGridSize) {
  TZozMessages::ThrowException(TZozErr::ErrInternal);
}

bool TRefToken::Same(const TBaseParsedToken* other) const {
  if (!TBaseParsedToken::Same(other)) return false;
  auto* ref = static_cast<const TRefToken*>(other);
  return ref->FId == FId && ref->Row == Row && ref->Col == Col && ref->RowAbs == RowAbs && ref->ColAbs == ColAbs;
}

}  // namespace dedodiv
