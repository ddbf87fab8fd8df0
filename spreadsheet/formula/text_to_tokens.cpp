// Formula text to tokens: one token per callback of the reader, operand
// classes chosen as the reader asks, whitespace kept as attribute tokens.

#include "spreadsheet/formula/text_to_tokens.h"

#include <cmath>

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/user_defined_function.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/formula/function_token_cache.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/xls_function.h"

namespace dedodiv {

namespace {

// The extern-sheet entry that names taken from macro sheets refer to.
constexpr int32_t MacroSheetRef = 65535;
// Option flags of a name created while reading xlsx, to be defined later.
constexpr int32_t PendingNameFlags = 12;

constexpr int32_t ClassBits = 0x60;

}  // namespace

// ---------------------------------------------------------------- construction

TFormulaConvertTextToInternal::TFormulaConvertTextToInternal(TFormulaWorkbook* aXls, int32_t aWorkingSheet,
                                                             bool aCanModifyXls, const UString& aFormulaText,
                                                             bool aThrowExceptions, bool aRelativeAddress)
    : TFormulaConvertTextToInternal(aXls, aWorkingSheet, aCanModifyXls, aFormulaText, aThrowExceptions,
                                    aRelativeAddress, false, UString(), TFmReturnType::Value, false) {}

TFormulaConvertTextToInternal::TFormulaConvertTextToInternal(TFormulaWorkbook* aXls, int32_t aWorkingSheet,
                                                             bool aCanModifyXls, const UString& aFormulaText,
                                                             bool aThrowExceptions, bool aRelativeAddress,
                                                             bool aForce3D, const UString& aDefault3DExternSheet,
                                                             TFmReturnType returnType, bool aForceAbsolute)
    : TBaseFormulaParser(aCanModifyXls, aFormulaText, returnType, false, aWorkingSheet),
      FormulaText(aFormulaText),
      FThrowExceptions(aThrowExceptions),
      Force3D(aForce3D),
      RelativeAddress(aRelativeAddress),
      Default3DExternSheet(aDefault3DExternSheet),
      FXls(aXls),
      FNames(aXls) {
  ForceAbsolute = aForceAbsolute;
  if (FXls != nullptr) {
    FunctionCache = FXls->Get_FunctionCache();
    FNameTable = &FNames;
    R1C1 = FXls->Get_FormulaReferenceStyle() == TReferenceStyle::R1C1;
  }
  // Function, whitespace and array tokens live in the workbook's cache.
  if (FunctionCache == nullptr) TZozMessages::ThrowException(TZozErr::ErrInternal);
}

TFormulaConvertTextToInternal::~TFormulaConvertTextToInternal() = default;

void TFormulaConvertTextToInternal::SetStartForRelativeRefs(int32_t aRelStartRow, int32_t aRelStartCol) {
  CurrentRow = aRelStartRow;
  CurrentCol = aRelStartCol;
}

void TFormulaConvertTextToInternal::SetReadingXlsx(TPendingStructRefList* aTokens) {
  ReadingXlsx = true;
  R1C1 = false;
  StructRefs = aTokens;
}

// ---------------------------------------------------------------- parsing

void TFormulaConvertTextToInternal::Parse() {
  LastRefOp = -1;
  FHasErrors = false;
  FParsedDataBuilder = std::make_unique<TParsedTokenListBuilder>();
  const size_t pendingBefore = StructRefs != nullptr ? StructRefs->size() : 0;
  const int32_t namesBefore = FXls != nullptr && CanModifyXls ? FXls->Get_DefinedNameCount() : -1;
  try {
    Go();
  } catch (...) {
    // The structured references recorded on the way go with their tokens,
    // and so do the names made for the text (a function newer than the
    // binary format, a name not yet defined).
    if (StructRefs != nullptr && StructRefs->size() > pendingBefore)
      StructRefs->erase(StructRefs->begin() + std::ptrdiff_t(pendingBefore), StructRefs->end());
    if (namesBefore >= 0) FXls->RemoveNamesFrom(namesBefore);
    FParsedDataBuilder.reset();
    throw;
  }
  FParsedData = FParsedDataBuilder->ToParsedTokenList();
  FParsedData->TextLength = static_cast<int32_t>(FormulaText.size());
  FParsedDataBuilder.reset();
}

void TFormulaConvertTextToInternal::Push(TBaseParsedToken* token) {
  // Whitespace recorded before this token goes in front of it. Should that
  // fail, the token is not lost.
  try {
    PopWhiteSpace();
  } catch (...) {
    TBaseParsedToken::FreeToken(token);
    throw;
  }
  AddParsedNoPop(token);
}

void TFormulaConvertTextToInternal::AddParsedNoPop(TBaseParsedToken* token) {
  const int32_t id = token->GetId();
  if (id != Ptg::Paren && id != Ptg::Attr) LastRefOp = FParsedDataBuilder->Count();
  FParsedDataBuilder->Add(token);
}

void TFormulaConvertTextToInternal::DoError(TZozErr err, int32_t argCount) {
  FHasErrors = true;
  if (FThrowExceptions) TZozMessages::ThrowException(err, {FormulaText});
  Push(new TUnsupportedToken(argCount, 0));
}

bool TFormulaConvertTextToInternal::CheckStringLength() const {
  return FXls != nullptr && !FXls->Get_RecoveryMode() &&
         FXls->Get_ErrorActions().Contains(TExcelFileErrorActions::ErrorOnFormulaConstantTooLong);
}

// ---------------------------------------------------------------- constants

void TFormulaConvertTextToInternal::AddParsedUInt16(int32_t w) { Push(new TIntDataToken(w)); }

void TFormulaConvertTextToInternal::AddParsed(double d) {
  if (d >= 0 && d <= 65535 && std::floor(d) == d) return AddParsedUInt16(static_cast<int32_t>(d));
  Push(new TNumDataToken(d));
}

void TFormulaConvertTextToInternal::AddParsed(const UString& s) {
  Push(new TStrDataToken(s, FormulaText, CheckStringLength()));
}

void TFormulaConvertTextToInternal::AddParsed(bool b) { Push(new TBoolDataToken(b)); }

void TFormulaConvertTextToInternal::AddParsed(TZozFormulaErrorValue err) { Push(new TErrDataToken(err)); }

void TFormulaConvertTextToInternal::AddParsedMissingArg() { Push(&TMissingArgDataToken::Instance()); }

void TFormulaConvertTextToInternal::AddParsedArray(const std::vector<std::vector<TSingleFormulaValue>>& arrayData) {
  auto data = std::make_shared<TFormulaValueArray>(arrayData);
  TArrayDataToken* token = FunctionCache->AddArrayToken(
      std::make_unique<TArrayDataToken>(GetRealPtg(Ptg::Array, TFmReturnType::Array), std::move(data)));
  Push(token);
}

// ---------------------------------------------------------------- names

void TFormulaConvertTextToInternal::AddParsedName(int32_t namePos) {
  if (EnteringMacros && FXls != nullptr) return AddParsedExternName(FXls->AddSheetRef(MacroSheetRef), namePos);
  if (NamesThroughTheBook && FXls != nullptr && CanModifyXls)
    return AddParsedExternName(FXls->GetExternSheet(std::u16string(), std::u16string(), std::u16string()), namePos);
  Push(new TNameToken(GetRealPtg(Ptg::Name, TFmReturnType::Ref), namePos + 1));
}

void TFormulaConvertTextToInternal::AddParsedExternName(int32_t externSheet, int32_t externName) {
  Push(new TNameXToken(GetRealPtg(Ptg::NameX, TFmReturnType::Ref), externSheet, externName + 1));
}

void TFormulaConvertTextToInternal::AddParsedExternName(const UString& externSheet, const UString& externName) {
  const UString where = externSheet + u"!" + externName;
  // A sheet followed by nothing ("Sheet1!") names nothing: no name of no
  // text is made for it.
  if (FXls == nullptr || externName.empty()) TZozMessages::ThrowException(TZozErr::ErrInvalidRef2, {where});
  bool isLocal = false;
  int32_t sheet = -1;
  const int32_t es =
      FXls->GetExternSheet(externSheet, false, ReadingXlsx, ReadingCFsOrDVs, InMacroSheet, true, isLocal, sheet);
  if (es < 0) TZozMessages::ThrowException(TZozErr::ErrInvalidRef2, {where});
  int32_t idx;
  if (isLocal) {
    idx = FNames.GetNamedRangeIndex(externName, sheet + 1, true);
    // An xlsx file may use a name before defining it; a parse that may not
    // change the workbook leaves it unknown.
    if (ReadingXlsx && idx < 0 && CanModifyXls) idx = FXls->AddEmptyName(externName, sheet + 1, PendingNameFlags);
  } else {
    idx = CanModifyXls ? FXls->EnsureExternName(es, externName) : -1;
  }
  if (idx < 0) TZozMessages::ThrowException(TZozErr::ErrInvalidRef2, {where});
  AddParsedExternName(es, idx);
}

int32_t TFormulaConvertTextToInternal::TWorkbookNames::GetNamedRangeIndex(const UString& name, int32_t sheet,
                                                                          bool trylocal) const {
  int32_t idx = sheet > 0 ? FXls->FindNamedRange(name, sheet) : -1;
  if (idx < 1 && (trylocal || sheet <= 0)) idx = FXls->FindNamedRange(name, 0);
  return idx < 1 ? -1 : idx - 1;
}

bool TFormulaConvertTextToInternal::AllowEnteringUnknownFunctionsAndNames() const {
  return FXls != nullptr && FXls->Get_AllowEnteringUnknownFunctionsAndNames();
}

bool TFormulaConvertTextToInternal::IsName(const UString& name) const {
  return FXls != nullptr && FNames.GetNamedRangeIndex(name, WorkingSheet, true) >= 0;
}

bool TFormulaConvertTextToInternal::GetUserDefinedFunction(const UString& displayName, UString& internalName,
                                                           bool& isExternal) const {
  const TUserDefinedFunctionContainer* udf =
      FXls != nullptr ? FXls->GetUserDefinedFunctionFromDisplayName(displayName) : nullptr;
  if (udf == nullptr || !udf->UserFunction) return false;
  internalName = udf->UserFunction->InternalName;
  isExternal = udf->Location == TUserDefinedFunctionLocation::External;
  return true;
}

int32_t TFormulaConvertTextToInternal::EnsureAddInInternalName(const UString& name, bool isFuture, bool mayAdd) {
  if (FXls == nullptr) return -1;
  if (!mayAdd) return FNames.GetNamedRangeIndex(name, 0, false);
  int32_t nameIndex = -1;
  FXls->EnsureAddInInternalName(name, isFuture, nameIndex);
  return nameIndex;
}

bool TFormulaConvertTextToInternal::EnsureAddInExternalName(const UString& name, bool mayAdd, int32_t& externSheet,
                                                            int32_t& externName) {
  if (FXls == nullptr || !mayAdd) return false;
  FXls->EnsureAddInExternalName(name, externSheet, externName);
  return true;
}

int32_t TFormulaConvertTextToInternal::AddEmptyName(const UString& name) {
  if (FXls == nullptr) return TBaseFormulaParser::AddEmptyName(name);
  return FXls->AddEmptyName(name, 0, 0);
}

bool TFormulaConvertTextToInternal::HasTable(const UString& name) const {
  return FXls != nullptr && FXls->HasTable(name);
}

UString TFormulaConvertTextToInternal::GetTableName(int32_t sheet, int32_t row, int32_t col) const {
  return FXls != nullptr ? FXls->GetTableName(sheet, row, col) : UString();
}

int32_t TFormulaConvertTextToInternal::GetExternSheetOfTable(const UString& externSheet) {
  if (FXls == nullptr) return -1;
  bool isLocal = false;
  int32_t sheet = -1;
  return FXls->GetExternSheet(externSheet, false, ReadingXlsx, ReadingCFsOrDVs, InMacroSheet, false, isLocal, sheet);
}

// ---------------------------------------------------------------- references

int32_t TFormulaConvertTextToInternal::ExternSheetOf(const UString& externSheet) {
  if (FXls == nullptr) TZozMessages::ThrowException(TZozErr::ErrInvalidRef2, {externSheet});
  // AddSheetRef takes 1-based sheets: 0x10000 is the deleted sheet 0xFFFF.
  if (externSheet == kDeletedSheetText) return FXls->AddSheetRef(0x10000);
  return FXls->GetExternSheet(externSheet, ReadingXlsx, ReadingCFsOrDVs, InMacroSheet);
}

void TFormulaConvertTextToInternal::AddParsedRef(int32_t row, int32_t col, bool rowAbs, bool colAbs) {
  if (Force3D) return AddParsed3dRef(Default3DExternSheet, row, col, rowAbs, colAbs);
  if (RelativeAddress && !(rowAbs && colAbs)) {
    Push(new TRefNToken(GetRealPtg(Ptg::RefN, TFmReturnType::Ref), row - RelStartRow(rowAbs),
                        static_cast<int16_t>(col - RelStartCol(colAbs)), rowAbs, colAbs, TGridSize::Grid2007));
    return;
  }
  Push(new TRefToken(GetRealPtg(Ptg::Ref, TFmReturnType::Ref), row, static_cast<int16_t>(col), rowAbs, colAbs));
}

void TFormulaConvertTextToInternal::AddParsedRefErr() {
  if (Force3D) return AddParsed3dRefErr(UString());
  Push(new TRefToken(GetRealPtg(Ptg::RefErr, TFmReturnType::Ref), 0, 0, false, false));
}

void TFormulaConvertTextToInternal::AddParsedArea(int32_t row1, int32_t row2, int32_t col1, int32_t col2,
                                                  bool rowAbs1, bool rowAbs2, bool colAbs1, bool colAbs2) {
  if (Force3D)
    return AddParsed3dArea(Default3DExternSheet, row1, row2, col1, col2, rowAbs1, rowAbs2, colAbs1, colAbs2);
  if (RelativeAddress && !(rowAbs1 && rowAbs2 && colAbs1 && colAbs2)) {
    Push(new TAreaNToken(GetRealPtg(Ptg::AreaN, TFmReturnType::Ref), row1 - RelStartRow(rowAbs1),
                         row2 - RelStartRow(rowAbs2), static_cast<int16_t>(col1 - RelStartCol(colAbs1)),
                         static_cast<int16_t>(col2 - RelStartCol(colAbs2)), rowAbs1, colAbs1, rowAbs2, colAbs2,
                         TGridSize::Grid2007));
    return;
  }
  Push(new TAreaToken(GetRealPtg(Ptg::Area, TFmReturnType::Ref), row1, row2, static_cast<int16_t>(col1),
                      static_cast<int16_t>(col2), rowAbs1, colAbs1, rowAbs2, colAbs2));
}

void TFormulaConvertTextToInternal::AddParsed3dRef(const UString& externSheet, int32_t row, int32_t col,
                                                   bool rowAbs, bool colAbs) {
  const int32_t es = ExternSheetOf(externSheet);
  const int32_t id = GetRealPtg(Ptg::Ref3d, TFmReturnType::Ref);
  if (RelativeAddress) {
    Push(new TRef3dNToken(id, es, row - RelStartRow(rowAbs), static_cast<int16_t>(col - RelStartCol(colAbs)),
                          rowAbs, colAbs, TGridSize::Grid2007));
    return;
  }
  Push(new TRef3dToken(id, es, row, static_cast<int16_t>(col), rowAbs, colAbs));
}

void TFormulaConvertTextToInternal::AddParsed3dRefErr(const UString& externSheet) {
  const int32_t es = ExternSheetOf(externSheet);
  Push(new TRef3dToken(GetRealPtg(Ptg::Ref3dErr, TFmReturnType::Ref), es, 0, 0, false, false));
}

void TFormulaConvertTextToInternal::AddParsed3dArea(const UString& externSheet, int32_t row1, int32_t row2,
                                                    int32_t col1, int32_t col2, bool rowAbs1, bool rowAbs2,
                                                    bool colAbs1, bool colAbs2) {
  const int32_t es = ExternSheetOf(externSheet);
  const int32_t id = GetRealPtg(Ptg::Area3d, TFmReturnType::Ref);
  if (RelativeAddress) {
    Push(new TArea3dNToken(id, es, row1 - RelStartRow(rowAbs1), row2 - RelStartRow(rowAbs2),
                           static_cast<int16_t>(col1 - RelStartCol(colAbs1)),
                           static_cast<int16_t>(col2 - RelStartCol(colAbs2)), rowAbs1, colAbs1, rowAbs2, colAbs2,
                           TGridSize::Grid2007));
    return;
  }
  Push(new TArea3dToken(id, es, row1, row2, static_cast<int16_t>(col1), static_cast<int16_t>(col2), rowAbs1,
                        colAbs1, rowAbs2, colAbs2));
}

void TFormulaConvertTextToInternal::AddParsedStructRef(int32_t externSheet, const UString& table,
                                                       const UString& args) {
  if (FXls != nullptr && FXls->Get_VirtualMode()) return Push(new TVirtualModeStructRefToken(table, args));
  auto* token = new TStructRefToken(FXls, externSheet, table, args, Get_Fw(), Get_ParsePos(), ReadingXlsx);
  Push(token);
  if (StructRefs != nullptr)
    StructRefs->push_back(TPendingStructRef{token, WorkingSheet, CurrentRow, CurrentCol, args, token->LifeHandle()});
}

// ---------------------------------------------------------------- operators and functions

void TFormulaConvertTextToInternal::AddParsedSpace(uint8_t count, FormulaAttr kind) {
  AddParsedNoPop(FunctionCache->FunctionTokens().GetAttrSpaceToken(kind, count, false));
}

void TFormulaConvertTextToInternal::AddParsedParen() { Push(&TParenToken::Instance()); }

void TFormulaConvertTextToInternal::AddParsedSep(uint8_t b) {
  switch (b) {
    case Ptg::Isect: return Push(&TISectToken::Instance());
    case Ptg::Union: return Push(&TUnionToken::Instance());
    case Ptg::Range: return Push(&TRangeToken::Instance());
    default: return DoError(TZozErr::ErrFormulaInvalid, 2);
  }
}

void TFormulaConvertTextToInternal::AddParsedOp(TOperator op) {
  TBaseParsedToken* token = TParsedTokenListBuilder::GetParsedOp(op);
  if (dynamic_cast<TUnsupportedToken*>(token) != nullptr) {
    TBaseParsedToken::FreeToken(token);
    return DoError(TZozErr::ErrFormulaInvalid, 2);
  }
  Push(token);
}

void TFormulaConvertTextToInternal::AddParsedFunction(const TCellFunctionData& func, uint8_t argCount) {
  TFmReturnType rt = func.Get_ReturnType();
  int32_t id;
  if (func.Get_MinArgCount() == func.Get_MaxArgCount() && !func.FutureInXls) {
    id = GetRealPtg(Ptg::Func, rt);
  } else {
    if (func.Get_Index() == TXlsFunction::UserDefinedIndex && LastIsReference()) rt = TFmReturnType::Ref;
    id = GetRealPtg(Ptg::FuncVar, rt);
  }
  Push(TParsedTokenListBuilder::GetParsedFormula(id, func, argCount, *FunctionCache));
}

void TFormulaConvertTextToInternal::AddParsedLambdaParameterReference(const UString& name) {
  Push(new TLambdaParamReferenceToken(name));
}

void TFormulaConvertTextToInternal::AddParsedLambdaParameterDefinition(const UString& name, bool isOptional) {
  AddParsedNoPop(new TLambdaParamDefinitionToken(name, isOptional));
}

const TCellFunctionData* TFormulaConvertTextToInternal::FuncNameArray(const UString& funcName) {
  return TXlsFunction::GetData(funcName);
}

const TCellFunctionData& TFormulaConvertTextToInternal::UserDefinedCallFunction() {
  return TXlsFunction::GetData(TXlsFunction::UserDefinedIndex);
}

// ---------------------------------------------------------------- operand classes

int32_t TFormulaConvertTextToInternal::GetRealPtg(int32_t ptgBase, TFmReturnType returnType) {
  switch (returnType) {
    case TFmReturnType::Value: return ptgBase + 0x20;
    case TFmReturnType::Array: return ptgBase + 0x40;
    default: return ptgBase;
  }
}

bool TFormulaConvertTextToInternal::GetRefPtg(int32_t aptg, TFmReturnType refMode, int32_t& newPtg) {
  if (aptg < 0) return true;  // structured references and LAMBDA parameters keep their ids
  newPtg = aptg;
  if ((aptg & ClassBits) == 0) return false;
  switch (refMode) {
    case TFmReturnType::Value: newPtg = (aptg & 0x9F) | 0x40; break;
    case TFmReturnType::Ref: newPtg = (aptg & 0x9F) | 0x20; break;
    case TFmReturnType::Array: newPtg = aptg | 0x60; break;
    default: break;
  }
  return false;
}

TFmReturnType TFormulaConvertTextToInternal::GetPtgMode(int32_t aptg) {
  switch (aptg) {
    case Ptg::StructRef:
    case Ptg::VirtualModeStructRef:
    case Ptg::LambdaParamDef: return TFmReturnType::Ref;
    case Ptg::LambdaParamRef:
    case Ptg::LambdaParamRefCaptured: return TFmReturnType::Value;
    default: break;
  }
  if (aptg < 0) return TFmReturnType::Value;
  switch (aptg & ClassBits) {
    case 0x20: return TFmReturnType::Ref;
    case 0x60: return TFmReturnType::Array;
    default: break;
  }
  if (aptg == Ptg::Range || aptg == Ptg::Isect || aptg == Ptg::Union) return TFmReturnType::Ref;
  return TFmReturnType::Value;
}

void TFormulaConvertTextToInternal::SetLastRefOp(int32_t newPtg) {
  TBaseParsedToken* old = FParsedDataBuilder->Item(LastRefOp);
  TBaseParsedToken* changed = old->SetId(newPtg, *FunctionCache);
  if (changed == old) return;
  FParsedDataBuilder->SetItem(LastRefOp, changed);
  TBaseParsedToken::FreeToken(old);
}

void TFormulaConvertTextToInternal::ConvertLastRefValueType(TFmReturnType refMode, const TParseState& parseState,
                                                            bool ignoreArray) {
  if (LastRefOp < 0) {
    const int32_t pos = Get_ParsePos();
    const UString c = pos > 0 && pos <= static_cast<int32_t>(FormulaText.size()) ? FormulaText.substr(pos - 1, 1)
                                                                                 : UString(u" ");
    TZozMessages::ThrowException(TZozErr::ErrUnexpectedChar, {c, pos, FormulaText});
  }
  const int32_t aptg = FParsedDataBuilder->Item(LastRefOp)->GetIdEx();
  const TFmReturnType mode = GetPtgMode(aptg);
  const bool arrayContext = parseState.ForcedArrayClass && parseState.Level > 0;
  TFmReturnType target;
  switch (refMode) {
    case TFmReturnType::Value:
      if (arrayContext) target = TFmReturnType::Array;
      else if (ignoreArray && mode == TFmReturnType::Array) return;
      else target = TFmReturnType::Value;
      break;
    case TFmReturnType::Ref:
      if (!(arrayContext && mode == TFmReturnType::Value)) return;
      target = TFmReturnType::Array;
      break;
    case TFmReturnType::Array: target = TFmReturnType::Array; break;
    default: return;
  }
  int32_t newPtg = aptg;
  if (!GetRefPtg(aptg, target, newPtg)) SetLastRefOp(newPtg);
}

bool TFormulaConvertTextToInternal::IsUserDefinedFunction(const TBaseParsedToken* token) {
  const auto* f = dynamic_cast<const TBaseFunctionToken*>(token);
  return f != nullptr && CalcBaseToken(f->GetId()) == Ptg::FuncVar && f->GetFunctionData() != nullptr &&
         f->GetFunctionData()->Get_Index() == TXlsFunction::UserDefinedIndex;
}

bool TFormulaConvertTextToInternal::LastIsReference() {
  if (LastRefOp < 0) return false;
  TBaseParsedToken* token = FParsedDataBuilder->Item(LastRefOp);
  return IsUserDefinedFunction(token) || GetPtgMode(token->GetIdEx()) == TFmReturnType::Ref;
}

void TFormulaConvertTextToInternal::ConvertLastUDFToReference() {
  // Only a call through a name changes: any other operand (a reference, a
  // name) would lose its own id.
  if (LastRefOp < 0 || !IsUserDefinedFunction(FParsedDataBuilder->Item(LastRefOp))) return;
  SetLastRefOp(GetRealPtg(Ptg::FuncVar, TFmReturnType::Ref));
}

}  // namespace dedodiv
