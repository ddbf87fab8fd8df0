// Parsed tokens to public tokens and back.
//
// Going out, the callee of every call of a user-defined function is found
// by one forward pass that keeps, for each complete operand on a stack, the
// position where it starts (a token takes as many operands as it skips when
// the list is flushed), so no walk recurses and deep formulas cost nothing
// extra. Going back, the tokens are assembled with the token-list builder;
// operators give their operands the value class, as the parser does for
// operands of one token.

#include "spreadsheet/formula/token_tree_converter.h"

#include <string>
#include <vector>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/formula/function_token_cache.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/ref_operator_tokens.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/token_list_builder.h"
#include "spreadsheet/formula/xls_function.h"
#include "spreadsheet/formula/named_range.h"
#include "spreadsheet/values/table_definition.h"

namespace dedodiv {

namespace {

const UString kLambdaCall = u"$LAMBDA";

UString Decimal(int32_t value) {
  const std::string digits = std::to_string(value);
  return UString(digits.begin(), digits.end());
}

// --- To the public tree ---------------------------------------------------------

// The add-in name (or "$LAMBDA") of every user-defined call, at the call's
// position and, for add-ins, at its callee's.
std::vector<UString> GetUDFs(const TFormulaWorkbook& xls, const TParsedTokenList& tokens) {
  const int32_t n = tokens.Count();
  std::vector<UString> names(static_cast<size_t>(n), UString());
  std::vector<int32_t> starts;  // where each pending operand begins
  for (int32_t i = 0; i < n; ++i) {
    const TBaseParsedToken* token = tokens.GetToken(i);
    // Whitespace typed before the first token stands in front of it, with
    // no operand to stand in for yet.
    const int32_t operands = std::min(std::max(0, token->FlushOperandCount()), int32_t(starts.size()));
    const int32_t first = operands > 0 ? starts[starts.size() - size_t(operands)] : i;
    if (token->GetBaseId() == Ptg::FuncVar && dynamic_cast<const TUserDefinedToken*>(token) != nullptr &&
        operands > 0) {
      const auto* name = dynamic_cast<const TNameToken*>(tokens.GetToken(first));
      if (name == nullptr) TZozMessages::ThrowException(TZozErr::ErrInternal);
      UString text, fileName;
      bool isAddin = false, error = false;
      if (const auto* nameX = dynamic_cast<const TNameXToken*>(name)) {
        int32_t sheetIndex = -1;
        xls.GetNamedRangeData(nameX->ExternSheet(), nameX->NameIndex, fileName, text, sheetIndex, isAddin, error);
      } else {
        xls.GetNamedRangeData(name->NameIndex, text, isAddin, error);
      }
      if (isAddin && !error) {
        names[size_t(i)] = text;
        names[size_t(first)] = text;
      } else {
        names[size_t(i)] = kLambdaCall;
      }
    }
    starts.resize(starts.size() - size_t(operands));
    starts.push_back(first);
  }
  return names;
}

std::unique_ptr<TToken> GetAttr(const TBaseParsedToken& token) {
  if (const auto* space = dynamic_cast<const TAttrSpaceToken*>(&token)) {
    using C = TTokenWhitespaceCharacter;
    using P = TTokenWhitespacePosition;
    C c;
    P p;
    switch (space->SpaceType) {
      case FormulaAttr::bitFSpace: c = C::Space, p = P::BeforeToken; break;
      case FormulaAttr::bitFEnter: c = C::LineFeed, p = P::BeforeToken; break;
      case FormulaAttr::bitFPreSpace: c = C::Space, p = P::BeforeOpenParenthesis; break;
      case FormulaAttr::bitFPreEnter: c = C::LineFeed, p = P::BeforeOpenParenthesis; break;
      case FormulaAttr::bitFPostSpace: c = C::Space, p = P::BeforeClosingParenthesis; break;
      case FormulaAttr::bitFPostEnter: c = C::LineFeed, p = P::BeforeClosingParenthesis; break;
      default: return std::make_unique<TTokenUnsupported>();
    }
    if (space->SpaceCount < 1) return std::make_unique<TTokenUnsupported>();
    return std::make_unique<TTokenWhitespace>(space->SpaceCount, c, p);
  }
  if (dynamic_cast<const TAttrSumToken*>(&token) != nullptr)
    return std::make_unique<TTokenFunction>(TXlsFunction::GetData(4).Get_Name(), 1, false);
  return std::make_unique<TTokenUnsupported>();
}

// The printed text of a name local to another sheet carries its sheet
// ("Data!Rate"); the tree names the sheet apart, so it takes the name alone
// (a name holds no "!", a quoted sheet name may).
UString BareName(const UString& printed) {
  const size_t bang = printed.rfind(u'!');
  return bang == UString::npos ? printed : printed.substr(bang + 1);
}

UString SheetOfName(const TFormulaWorkbook& xls, int32_t nameIndex, const UString& nameText) {
  // The sheet a local name belongs to is the one under which it is found.
  for (int32_t s = 1; s <= xls.Get_SheetCount(); ++s)
    if (xls.FindNamedRange(nameText, s) == nameIndex) return xls.GetSheetName(s);
  return UString();
}

std::unique_ptr<TToken> GetRef3D(const TFormulaWorkbook& xls, const TBaseParsedToken& token, bool area) {
  bool isExternal = false;
  UString book, first, last;
  xls.GetSheetsFromExternSheet(token.ExternSheet(), isExternal, book, first, last);
  if (!area) {
    const auto& r = static_cast<const TRefToken&>(token);
    if (dynamic_cast<const TRef3dNToken*>(&token) != nullptr)
      return std::make_unique<TTokenRelativeCellAddress>(book, first, r.Row, r.Col);
    return std::make_unique<TTokenCellAddress>(book,
                                               TCellAddress::Create(first, r.Row + 1, r.Col + 1, r.RowAbs, r.ColAbs));
  }
  const auto& a = static_cast<const TAreaToken&>(token);
  if (dynamic_cast<const TArea3dNToken*>(&token) != nullptr)
    return std::make_unique<TTokenRelativeCellRange>(book, first, last, a.Row1, a.Col1, a.Row2, a.Col2);
  return std::make_unique<TTokenCellRange>(book, first, last, a.Row1 + 1, a.Col1 + 1, a.Row2 + 1, a.Col2 + 1,
                                           a.RowAbs1, a.ColAbs1, a.RowAbs2, a.ColAbs2);
}

std::unique_ptr<TToken> GetPublicToken(TFormulaWorkbook& xls, const TBaseParsedToken& token, const UString& udf,
                                      const IFormulaPrintGlobals* names) {
  const int32_t id = token.GetBaseId();
  switch (id) {
    case Ptg::Add: case Ptg::Sub: case Ptg::Mul: case Ptg::Div: case Ptg::Power: case Ptg::Concat:
    case Ptg::LT: case Ptg::LE: case Ptg::EQ: case Ptg::GE: case Ptg::GT: case Ptg::NE: case Ptg::Uplus:
    case Ptg::Uminus: case Ptg::Percent:
      return std::make_unique<TTokenOperator>(static_cast<TOperator>(id));
    case Ptg::Isect: return std::make_unique<TTokenRangeOp>(TRangeOp::Intersection);
    case Ptg::Union: return std::make_unique<TTokenRangeOp>(TRangeOp::Union);
    case Ptg::Range: return std::make_unique<TTokenRangeOp>(TRangeOp::Range);
    case Ptg::Paren: return std::make_unique<TTokenParenthesis>();
    case Ptg::MissArg: return std::make_unique<TTokenMissingArgument>();
    case Ptg::Str: return std::make_unique<TTokenData>(TFormulaValue(static_cast<const TStrDataToken&>(token).GetData()));
    case Ptg::Err: return std::make_unique<TTokenData>(TFormulaValue(static_cast<const TErrDataToken&>(token).GetData()));
    case Ptg::Bool: return std::make_unique<TTokenData>(TFormulaValue(static_cast<const TBoolDataToken&>(token).GetData()));
    case Ptg::Int: return std::make_unique<TTokenData>(TFormulaValue(static_cast<const TIntDataToken&>(token).GetData()));
    case Ptg::Num: return std::make_unique<TTokenData>(TFormulaValue(static_cast<const TNumDataToken&>(token).GetData()));
    case Ptg::Array: {
      const auto* array = dynamic_cast<const TArrayDataToken*>(&token);
      if (array == nullptr || !array->Data) return std::make_unique<TTokenUnsupported>();
      return std::make_unique<TTokenDataArray>(array->Data);
    }
    case Ptg::Attr: return GetAttr(token);
    case Ptg::Func: case Ptg::FuncVar: {
      int32_t argCount = 0;
      bool isAddin = false;
      const UString name = TFormulaConvertInternalToText::GetFuncName(token, argCount, false, isAddin);
      if (isAddin) {
        if (udf == kLambdaCall) return std::make_unique<TTokenLambdaCallName>(argCount + 1);
        return std::make_unique<TTokenFunction>(udf, argCount, true);
      }
      return std::make_unique<TTokenFunction>(name, argCount, false);
    }
    case Ptg::Name: {
      if (!udf.empty()) return nullptr;
      const auto& name = static_cast<const TNameToken&>(token);
      UString text;
      bool isAddin = false, error = false;
      xls.GetNamedRangeData(name.NameIndex, text, isAddin, error);
      if (!error && text.empty() && names != nullptr) text = BareName(names->GetName(-1, name.NameIndex - 1, false));
      bool isInternal = false;
      if (error || !TXlsNamedRange::IsValidRangeName(text, isInternal)) return std::make_unique<TTokenUnsupported>();
      return std::make_unique<TTokenName>(text, UString(), SheetOfName(xls, name.NameIndex, text));
    }
    case Ptg::NameX: {
      if (!udf.empty()) return nullptr;
      const auto& name = static_cast<const TNameXToken&>(token);
      UString fileName, text;
      int32_t sheetIndex = -1;
      bool isAddin = false, error = false;
      xls.GetNamedRangeData(name.ExternSheet(), name.NameIndex, fileName, text, sheetIndex, isAddin, error);
      if (!error && text.empty() && names != nullptr)
        text = BareName(names->GetName(name.ExternSheet(), name.NameIndex - 1, false));
      bool isInternal = false;
      if (error || !TXlsNamedRange::IsValidRangeName(text, isInternal)) return std::make_unique<TTokenUnsupported>();
      // A name of this workbook reached through the extern-sheet table is
      // one of its own names; the sheet of another file is named by its
      // 0-based position there.
      if (fileName.empty()) return std::make_unique<TTokenName>(text, UString(), SheetOfName(xls, name.NameIndex, text));
      return std::make_unique<TTokenName>(text, fileName, sheetIndex >= 0 ? Decimal(sheetIndex) : UString());
    }
    case Ptg::Ref: {
      const auto& r = static_cast<const TRefToken&>(token);
      return std::make_unique<TTokenCellAddress>(UString(),
                                                 TCellAddress::Create(r.Row + 1, r.Col + 1, r.RowAbs, r.ColAbs));
    }
    case Ptg::Area: {
      const auto& a = static_cast<const TAreaToken&>(token);
      return std::make_unique<TTokenCellRange>(UString(), UString(), UString(), a.Row1 + 1, a.Col1 + 1, a.Row2 + 1,
                                               a.Col2 + 1, a.RowAbs1, a.ColAbs1, a.RowAbs2, a.ColAbs2);
    }
    case Ptg::RefN: {
      const auto& r = static_cast<const TRefToken&>(token);
      return std::make_unique<TTokenRelativeCellAddress>(UString(), UString(), r.Row, r.Col);
    }
    case Ptg::AreaN: {
      const auto& a = static_cast<const TAreaToken&>(token);
      return std::make_unique<TTokenRelativeCellRange>(UString(), UString(), UString(), a.Row1, a.Col1, a.Row2,
                                                       a.Col2);
    }
    case Ptg::RefErr: return std::make_unique<TTokenReferenceError>(false, false, false);
    case Ptg::AreaErr: return std::make_unique<TTokenReferenceError>(true, false, false);
    case Ptg::Ref3dErr: return std::make_unique<TTokenReferenceError>(false, true, false);
    case Ptg::Area3dErr: return std::make_unique<TTokenReferenceError>(true, true, false);
    case Ptg::Ref3d: return GetRef3D(xls, token, false);
    case Ptg::Area3d: return GetRef3D(xls, token, true);
    case Ptg::StructRef: {
      const auto& s = static_cast<const TStructRefToken&>(token);
      UString book;
      if (s.ExternSheet() >= 0) {
        bool isExternal = false;
        UString first, last;
        xls.GetSheetsFromExternSheet(s.ExternSheet(), isExternal, book, first, last);
      }
      const TStructRefArgs& a = s.Args();
      return std::make_unique<TTokenStructuredReference>(book, s.Table(), a.Section, a.FirstColStr, a.LastColStr,
                                                         a.SpacedComma, a.SpacedBrackets);
    }
    case Ptg::LambdaParamRef: case Ptg::LambdaParamRefCaptured:
      return std::make_unique<TTokenLambdaParameterReference>(
          static_cast<const TBaseLambdaParamReferenceToken&>(token).ParamName);
    case Ptg::LambdaParamDef: {
      const auto& d = static_cast<const TLambdaParamDefinitionToken&>(token);
      return std::make_unique<TTokenLambdaParameterDefinition>(d.ParamName(), d.IsOptional());
    }
    default: return std::make_unique<TTokenUnsupported>();
  }
}

// --- Back to parsed tokens ------------------------------------------------------

class TBackConverter {
 public:
  TBackConverter(TFormulaWorkbook& xls, int32_t formulaSheet) : FXls(xls), FFormulaSheet(formulaSheet) {
    FCache = xls.Get_FunctionCache();
    if (FCache == nullptr) TZozMessages::ThrowException(TZozErr::ErrInternal);
  }

  std::unique_ptr<TParsedTokenList> Convert(const ITokenList& tokens) {
    for (const TToken* token : tokens) {
      if (token == nullptr) continue;
      switch (token->TokenType()) {
        case TTokenType::CellAddress: AddCellAddress(static_cast<const TTokenCellAddress&>(*token)); break;
        case TTokenType::RelativeCellAddress:
          AddRelativeCellAddress(static_cast<const TTokenRelativeCellAddress&>(*token));
          break;
        case TTokenType::CellRange: AddCellRange(static_cast<const TTokenCellRange&>(*token)); break;
        case TTokenType::RelativeCellRange:
          AddRelativeCellRange(static_cast<const TTokenRelativeCellRange&>(*token));
          break;
        case TTokenType::FunctionToken: AddFunction(static_cast<const TTokenFunction&>(*token)); break;
        case TTokenType::OperatorToken: AddOperator(static_cast<const TTokenOperator&>(*token).Operator); break;
        case TTokenType::RangeOp: AddRangeOp(static_cast<const TTokenRangeOp&>(*token).Operator); break;
        case TTokenType::Whitespace: AddWhitespace(static_cast<const TTokenWhitespace&>(*token)); break;
        case TTokenType::Parenthesis: FBuilder.Add(&TParenToken::Instance()); break;
        case TTokenType::Name: AddName(static_cast<const TTokenName&>(*token)); break;
        case TTokenType::Data: AddData(static_cast<const TTokenData&>(*token).Get_Data()); break;
        case TTokenType::DataArray: AddDataArray(static_cast<const TTokenDataArray&>(*token)); break;
        case TTokenType::MissingArgument: FBuilder.Add(&TMissingArgDataToken::Instance()); break;
        case TTokenType::ReferenceError: AddReferenceError(static_cast<const TTokenReferenceError&>(*token)); break;
        case TTokenType::StructuredReference:
          AddStructReference(static_cast<const TTokenStructuredReference&>(*token));
          break;
        case TTokenType::LambdaCallName:
          AddCall(TXlsFunction::GetData(255), static_cast<const TTokenLambdaCallName&>(*token).ArgumentCount);
          break;
        case TTokenType::LambdaParameterReference: {
          const auto& p = static_cast<const TTokenLambdaParameterReference&>(*token);
          if (!p.ParameterName.empty()) FBuilder.Add(new TLambdaParamReferenceToken(p.ParameterName));
          break;
        }
        case TTokenType::LambdaParameterDefinition: {
          const auto& p = static_cast<const TTokenLambdaParameterDefinition&>(*token);
          if (!p.ParameterName.empty()) FBuilder.Add(new TLambdaParamDefinitionToken(p.ParameterName, p.IsOptional));
          break;
        }
        default: break;
      }
    }
    return FBuilder.ToParsedTokenList();
  }

 private:
  static int32_t Ptg(int32_t base, TFmReturnType type = TFmReturnType::Ref) {
    return TFormulaConvertTextToInternal::GetRealPtg(base, type);
  }
  static int16_t Col16(int32_t col) {
    if (col < INT16_MIN || col > INT16_MAX) TZozMessages::ThrowException(TZozErr::ErrInvalidColumn, {col});
    return int16_t(col);
  }

  int32_t ExternSheet(const UString& book, const UString& sheet1, const UString& sheet2) {
    return FXls.GetExternSheet(book, sheet1, sheet2);
  }

  void AddCellAddress(const TTokenCellAddress& t) {
    const TCellAddress& a = t.Get_Address();
    if (a.Get_Sheet().empty() && t.ExternalBookName.empty()) {
      FBuilder.Add(new TRefToken(Ptg(Ptg::Ref), a.Get_Row() - 1, Col16(a.Get_Col() - 1), a.RowAbsolute(),
                                 a.ColAbsolute()));
      return;
    }
    FBuilder.Add(new TRef3dToken(Ptg(Ptg::Ref3d), ExternSheet(t.ExternalBookName, a.Get_Sheet(), a.Get_Sheet()),
                                 a.Get_Row() - 1, Col16(a.Get_Col() - 1), a.RowAbsolute(), a.ColAbsolute()));
  }

  void AddRelativeCellAddress(const TTokenRelativeCellAddress& t) {
    if (t.Sheet.empty() && t.ExternalBookName.empty()) {
      FBuilder.Add(new TRefNToken(Ptg(Ptg::RefN), t.RowOffset, Col16(t.ColOffset), false, false));
      return;
    }
    FBuilder.Add(new TRef3dNToken(Ptg(Ptg::Ref3d), ExternSheet(t.ExternalBookName, t.Sheet, t.Sheet), t.RowOffset,
                                  Col16(t.ColOffset), false, false));
  }

  void AddCellRange(const TTokenCellRange& t) {
    if (t.Sheet1.empty() && t.ExternalBookName.empty()) {
      FBuilder.Add(new TAreaToken(Ptg(Ptg::Area), t.Row1 - 1, t.Row2 - 1, Col16(t.Col1 - 1), Col16(t.Col2 - 1),
                                  t.Row1Absolute, t.Col1Absolute, t.Row2Absolute, t.Col2Absolute));
      return;
    }
    FBuilder.Add(new TArea3dToken(Ptg(Ptg::Area3d), ExternSheet(t.ExternalBookName, t.Sheet1, t.Sheet2), t.Row1 - 1,
                                  t.Row2 - 1, Col16(t.Col1 - 1), Col16(t.Col2 - 1), t.Row1Absolute, t.Col1Absolute,
                                  t.Row2Absolute, t.Col2Absolute));
  }

  void AddRelativeCellRange(const TTokenRelativeCellRange& t) {
    if (t.Sheet1.empty() && t.ExternalBookName.empty()) {
      FBuilder.Add(new TAreaNToken(Ptg(Ptg::AreaN), t.RowOffset1, t.RowOffset2, Col16(t.ColOffset1),
                                   Col16(t.ColOffset2), false, false, false, false));
      return;
    }
    FBuilder.Add(new TArea3dNToken(Ptg(Ptg::Area3d), ExternSheet(t.ExternalBookName, t.Sheet1, t.Sheet2),
                                   t.RowOffset1, t.RowOffset2, Col16(t.ColOffset1), Col16(t.ColOffset2), false, false,
                                   false, false));
  }

  // The public token names no sheet, and a 3-D error token without one
  // would print and save as a broken reference: every error reference
  // comes back as the plain one, which reads "#REF!" and gives #REF!.
  void AddReferenceError(const TTokenReferenceError& t) {
    const int32_t base = t.IsArea ? Ptg::AreaErr : Ptg::RefErr;
    if (t.IsArea) FBuilder.Add(new TAreaToken(Ptg(base), 0, 0, 0, 0, false, false, false, false));
    else FBuilder.Add(new TRefToken(Ptg(base), 0, 0, false, false));
  }

  void AddRangeOp(TRangeOp op) {
    switch (op) {
      case TRangeOp::Union: FBuilder.Add(&TUnionToken::Instance()); break;
      case TRangeOp::Intersection: FBuilder.Add(&TISectToken::Instance()); break;
      default: FBuilder.Add(&TRangeToken::Instance()); break;
    }
  }

  void AddWhitespace(const TTokenWhitespace& t) {
    if (t.Get_WhitespaceCount() > 255)
      TZozMessages::ThrowException(TZozErr::ErrInvalidValue,
                                   {UString(u"WhitespaceCount"), t.Get_WhitespaceCount(), 1, 255});
    const bool feed = t.Character == TTokenWhitespaceCharacter::LineFeed;
    FormulaAttr kind = feed ? FormulaAttr::bitFEnter : FormulaAttr::bitFSpace;
    if (t.Position == TTokenWhitespacePosition::BeforeOpenParenthesis)
      kind = feed ? FormulaAttr::bitFPreEnter : FormulaAttr::bitFPreSpace;
    else if (t.Position == TTokenWhitespacePosition::BeforeClosingParenthesis)
      kind = feed ? FormulaAttr::bitFPostEnter : FormulaAttr::bitFPostSpace;
    FBuilder.Add(FCache->FunctionTokens().GetAttrSpaceToken(kind, t.Get_WhitespaceCount(), false));
  }

  void AddData(const TFormulaValue& given) {
    const TFormulaValue v = TBaseParsedToken::ConvertToAllowedObject(given, FXls.Get_OptionsDates1904());
    if (v.IsNumber() || v.IsDateTime()) {
      const double d = v.IsNumber() ? v.AsNumber() : v.AsDateTime();
      if (d >= 0 && d <= 65535 && d == double(int32_t(d))) FBuilder.Add(new TIntDataToken(int32_t(d)));
      else FBuilder.Add(new TNumDataToken(d));
    } else if (v.IsError()) {
      FBuilder.Add(new TErrDataToken(v.AsError()));
    } else if (v.IsBoolean()) {
      FBuilder.Add(new TBoolDataToken(v.AsBoolean()));
    } else if (v.IsString()) {
      FBuilder.Add(new TStrDataToken(v.AsString(), u"unknown", true));
    }
  }

  void AddDataArray(const TTokenDataArray& t) {
    if (!t.Get_Data()) return;
    auto copy = std::make_shared<TFormulaValueArray>(*t.Get_Data());
    FBuilder.Add(FCache->AddArrayToken(std::make_unique<TArrayDataToken>(0x60, std::move(copy))));
  }

  void AddName(const TTokenName& t) {
    if (t.WorkbookName.empty()) {
      const int32_t sheet = t.Sheet.empty() ? 0 : FXls.GetSheetIndex(t.Sheet, true);
      const int32_t index = FXls.FindNamedRange(t.Get_Name(), sheet);
      if (index <= 0) TZozMessages::ThrowException(TZozErr::ErrCantFindNamedRange, {t.Get_Name()});
      // A name local to another sheet than the formula's is reached through
      // that sheet, as "Sheet2!Name" is parsed; a plain name token would
      // print, and be read back, as a name of the formula's own sheet.
      if (sheet > 0 && sheet != FFormulaSheet) {
        FBuilder.Add(new TNameXToken(Ptg(Ptg::NameX), ExternSheet(UString(), t.Sheet, t.Sheet), index));
        return;
      }
      FBuilder.Add(new TNameToken(Ptg(Ptg::Name), index));
      return;
    }
    bool isLocal = false;
    int32_t sheet1 = -1;
    const UString text = t.WorkbookName + u"!" + t.Get_Name();
    const int32_t externSheet = FXls.GetExternSheet(t.WorkbookName, false, false, false, false, true, isLocal, sheet1);
    if (externSheet < 0) TZozMessages::ThrowException(TZozErr::ErrInvalidRef2, {text});
    const int32_t index =
        isLocal ? FXls.FindNamedRange(t.Get_Name(), sheet1 + 1) : FXls.EnsureExternName(externSheet, t.Get_Name());
    if (index < 0) TZozMessages::ThrowException(TZozErr::ErrInvalidRef2, {text});
    FBuilder.Add(new TNameXToken(Ptg(Ptg::NameX), externSheet, index + 1));
  }

  bool IsName(const UString& name) const {
    return FXls.FindNamedRange(name, FXls.Get_ActiveSheet()) > 0 || FXls.FindNamedRange(name, 0) > 0;
  }

  // The builder position after skipping count complete operands from the end.
  int32_t FindNamePosForUDF(int32_t count) const {
    int32_t pos = FBuilder.Count();
    for (int32_t k = 0; k < count; ++k) {
      int32_t need = 1;
      while (need > 0) {
        if (pos <= 0) TZozMessages::ThrowException(TZozErr::ErrFormulaInvalid, {UString(u"Token formula")});
        --pos;
        need += std::max(0, FBuilder.Item(pos)->FlushOperandCount()) - 1;
      }
    }
    return pos;
  }

  void AddFunction(const TTokenFunction& t) {
    const UString& name = t.FunctionName;
    const TCellFunctionData* data = TXlsFunction::GetData(name);
    int32_t extra = 0;
    if (data == nullptr && !name.empty()) {
      const TUserDefinedFunctionContainer* udf = FXls.GetUserDefinedFunctionFromDisplayName(name);
      if (udf != nullptr || FXls.Get_AllowEnteringUnknownFunctionsAndNames() || IsName(name)) {
        data = &TXlsFunction::GetData(255);
        const int32_t pos = FindNamePosForUDF(t.Get_ArgumentCount());
        int32_t index = 0;
        FXls.EnsureAddInInternalName(name, false, index);
        FBuilder.Insert(pos, new TNameToken(Ptg(Ptg::Name), index + 1));
        extra = 1;
      }
    }
    if (data == nullptr) TZozMessages::ThrowException(TZozErr::ErrFunctionNotFound, {name, name});
    if (data->FutureInXls) {
      int32_t index = 0;
      FXls.EnsureAddInInternalName(data->Get_FutureName(), true, index);
    }
    AddCall(*data, t.Get_ArgumentCount() + extra);
  }

  void AddCall(const TCellFunctionData& data, int32_t count) {
    if (count >= 255) TZozMessages::ThrowException(TZozErr::ErrTooMuchArgs, {data.Get_Name()});
    const bool fixed = data.Get_MinArgCount() == data.Get_MaxArgCount() && !data.FutureInXls && data.Get_Index() != 255;
    const int32_t id = Ptg(fixed ? Ptg::Func : Ptg::FuncVar, data.Get_ReturnType());
    FBuilder.Add(TParsedTokenListBuilder::GetParsedFormula(id, data, uint8_t(count), *FCache));
  }

  void AddStructReference(const TTokenStructuredReference& t) {
    TStructRefArgs args;
    args.Section = t.Sections;
    args.FirstColStr = t.FirstColumn;
    args.LastColStr = t.LastColumn;
    args.SpacedComma = t.SpaceAfterComma;
    args.SpacedBrackets = t.SpaceAfterBrackets;
    // The columns of a table of this workbook are found by name, as the
    // parser finds them; without columns the reference spans the table.
    args.FirstColId = args.LastColId = -1;
    if (const ITableDefinition* table = t.WorkbookName.empty() ? FXls.GetTable(t.TableName, false) : nullptr) {
      const int32_t sheet = FXls.GetTableSheet(t.TableName);
      const int32_t count = table->Get_ColumnCount();
      if (count > 0) {
        args.FirstColId = table->ColumnFromPos(0).Id;
        args.LastColId = table->ColumnFromPos(count - 1).Id;
      }
      const auto columnId = [&](const UString& name) {
        const int32_t id = table->ColumnFromName(name, &FXls, sheet).Id;
        if (id <= 0) TZozMessages::ThrowException(TZozErr::ErrStructRefNoColumn, {name, t.TableName});
        return id;
      };
      if (!t.FirstColumn.empty()) args.FirstColId = args.LastColId = columnId(t.FirstColumn);
      if (!t.LastColumn.empty()) args.LastColId = columnId(t.LastColumn);
    }
    int32_t externSheet = -1;
    if (!t.WorkbookName.empty()) {
      UString sheet;
      if (TFormulaWorkbook* book = FXls.GetSupportingFile(t.WorkbookName)) {
        const int32_t s = book->GetTableSheet(t.TableName);
        if (s > 0) sheet = book->GetSheetName(s);
      }
      externSheet = FXls.GetExternSheet(t.WorkbookName, sheet, sheet);
    }
    FBuilder.Add(new TStructRefToken(externSheet, t.TableName, std::move(args)));
  }

  // The last token of each operand is given the value class.
  void AddOperator(TOperator op) {
    const int32_t v = int32_t(op);
    const int32_t operands = v >= int32_t(TOperator::Add) && v <= int32_t(TOperator::NE) ? 2
                             : op == TOperator::UPlus || op == TOperator::Neg || op == TOperator::Percent ? 1
                                                                                                          : 0;
    int32_t pos = FBuilder.Count() - 1;
    for (int32_t k = 0; k < operands; ++k) {
      while (pos >= 0 && (FBuilder.Item(pos)->GetBaseId() == Ptg::Paren || FBuilder.Item(pos)->GetBaseId() == Ptg::Attr))
        --pos;
      if (pos < 0) TZozMessages::ThrowException(TZozErr::ErrFormulaInvalid, {UString(u"Token formula")});
      TBaseParsedToken* token = FBuilder.Item(pos);
      int32_t newId = 0;
      if (!TFormulaConvertTextToInternal::GetRefPtg(token->GetId(), TFmReturnType::Value, newId)) {
        TBaseParsedToken* changed = token->SetId(newId, *FCache);
        if (changed != token) FBuilder.SetItem(pos, changed);
      }
      --pos;
    }
    FBuilder.Add(TParsedTokenListBuilder::GetParsedOp(op));
  }

  TFormulaWorkbook& FXls;
  int32_t FFormulaSheet;
  TFunctionCache* FCache = nullptr;
  TParsedTokenListBuilder FBuilder;
};

}  // namespace

std::shared_ptr<ITokenList> TFormulaConverterInternalToToken::Convert(TFormulaWorkbook& xls, TParsedTokenList& tokens,
                                                                      bool isArrayFormula,
                                                                      const TArrayLocator& arrayLocator,
                                                                      const TSpanGetter& getSpan,
                                                                      const IFormulaPrintGlobals* names) {
  if (tokens.Count() == 1 && tokens.GetToken(0)->GetBaseId() == Ptg::Exp) {
    const auto* exp = dynamic_cast<const TExp_Token*>(tokens.GetToken(0));
    TParsedTokenList* array = exp != nullptr && arrayLocator ? arrayLocator(exp->Row, exp->Col) : nullptr;
    if (array == nullptr) TZozMessages::ThrowException(TZozErr::ErrInternal);
    const TArrayLocator nested = [](int32_t, int32_t) -> TParsedTokenList* {
      TZozMessages::ThrowException(TZozErr::ErrInternal);
    };
    return Convert(xls, *array, true, nested, getSpan, names);
  }
  auto result = TTokenList_Create(tokens.Count());
  result->Set_IsArrayFormula(isArrayFormula);
  if (isArrayFormula && getSpan) result->Set_Span(getSpan());
  const std::vector<UString> udfs = GetUDFs(xls, tokens);
  for (int32_t i = 0; i < tokens.Count(); ++i) {
    std::unique_ptr<TToken> token = GetPublicToken(xls, *tokens.GetToken(i), udfs[size_t(i)], names);
    if (token) result->Add(std::move(token));
  }
  return result;
}

std::unique_ptr<TParsedTokenList> TFormulaConverterTokenToInternal::Convert(TFormulaWorkbook& xls,
                                                                           const ITokenList& tokens,
                                                                           int32_t formulaSheet) {
  TBackConverter converter(xls, formulaSheet);
  return converter.Convert(tokens);
}

}  // namespace dedodiv
