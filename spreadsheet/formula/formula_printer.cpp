// The formula printer: one pass over the token list in list order, every
// operand pushing its text and every operator popping its operands. Pending
// whitespace from the attribute tokens belongs to the next pushed text.

#include "spreadsheet/formula/formula_printer.h"

#include <vector>

#include "spreadsheet/core/cell_function_data.h"
#include "spreadsheet/core/formula_stacks.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/reference_tokens.h"
#include "spreadsheet/formula/struct_ref_token.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/xls_function.h"
#include "spreadsheet/values/cell_address.h"

namespace dedodiv {

namespace {

const UString& fts(TFormulaToken token) { return TFormulaMessages::TokenString(token); }

const UString kRefPlaceholder = u" <Ref> ";
const UString kNamePlaceholder = u" <Name> ";
const UString kTablePlaceholder = u" <Table> ";
const UString kStructRefPlaceholder = u"Error";
const UString kNA = u"#N/A";
const UString kRefErr = u"#REF!";

// Everything one call needs besides the stack.
struct TPrintCall {
  int32_t CellRow;
  int32_t CellCol;
  IFormulaPrintCells* CellList;
  IFormulaPrintGlobals* Globals;
  int32_t MaxStringConstantLen;
  bool WritingXlsx;
  bool WritingCFsOrDvs;
  bool InMacroSheet;
  bool R1C1;
  const TWState& WState;
};

[[noreturn]] void RaiseBadToken(const FmtArg& arg) { XlsMessages::ThrowException(TXlsErr::ErrBadToken, {arg}); }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t'; }

UString TrimBlanks(const UString& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool OutOfSheet(int32_t row, int32_t col) {
  return row < 1 || col < 1 || row > TZozConsts::Max_Rows() + 1 || col > TZozConsts::Max_Columns() + 1;
}

UString FullR1C1Range(const UString& letter, int32_t first, int32_t last, int32_t cellRowOrCol, bool abs1,
                      bool abs2) {
  UString s = letter + TCellAddress::GetR1SimpleRef(first, cellRowOrCol, abs1);
  if (first != last || abs1 != abs2) s += fts(TFormulaToken::fmRangeSep) + letter +
                                         TCellAddress::GetR1SimpleRef(last, cellRowOrCol, abs2);
  return s;
}

UString AbsMark(bool abs) { return abs ? fts(TFormulaToken::fmAbsoluteRef) : UString(); }

UString GetRowRange(const TPrintCall& c, int32_t row1, int32_t row2, bool abs1, bool abs2) {
  if (c.R1C1) return FullR1C1Range(fts(TFormulaToken::fmR1C1_R), row1, row2, c.CellRow, abs1, abs2);
  return AbsMark(abs1) + IntToString(row1) + fts(TFormulaToken::fmRangeSep) + AbsMark(abs2) + IntToString(row2);
}

UString GetColRange(const TPrintCall& c, int32_t col1, int32_t col2, bool abs1, bool abs2) {
  if (c.R1C1) return FullR1C1Range(fts(TFormulaToken::fmR1C1_C), col1, col2, c.CellCol, abs1, abs2);
  return AbsMark(abs1) + TCellAddress::EncodeColumn(col1) + fts(TFormulaToken::fmRangeSep) + AbsMark(abs2) +
         TCellAddress::EncodeColumn(col2);
}

// The four corners are 1-based.
UString AreaText(const TPrintCall& c, int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool rowAbs1,
                 bool colAbs1, bool rowAbs2, bool colAbs2) {
  if (col1 == 1 && col2 == TZozConsts::Max_Columns() + 1) return GetRowRange(c, row1, row2, rowAbs1, rowAbs2);
  if (row1 == 1 && row2 == TZozConsts::Max_Rows() + 1) return GetColRange(c, col1, col2, colAbs1, colAbs2);
  return TFormulaConvertInternalToText::Get1Ref(c.R1C1, row1, col1, c.CellRow, c.CellCol, rowAbs1, colAbs1) +
         fts(TFormulaToken::fmRangeSep) +
         TFormulaConvertInternalToText::Get1Ref(c.R1C1, row2, col2, c.CellRow, c.CellCol, rowAbs2, colAbs2);
}

UString GetRef(const TPrintCall& c, const TRefToken& t) {
  const bool rel = t.Get_CanHaveRelativeOffsets();
  const int32_t row = TRefTokens::GetRow(rel, t.Row, t.RowAbs, true, c.CellRow, 0) + 1;
  const int32_t col = TRefTokens::GetCol(rel, t.Col, t.ColAbs, true, c.CellCol, 0) + 1;
  return TFormulaConvertInternalToText::Get1Ref(c.R1C1, row, col, c.CellRow, c.CellCol, t.RowAbs, t.ColAbs);
}

UString GetArea(const TPrintCall& c, const TAreaToken& t) {
  return AreaText(c, TRefTokens::GetRow1(t, c.CellRow) + 1, TRefTokens::GetCol1(t, c.CellCol) + 1,
                  TRefTokens::GetRow2(t, c.CellRow) + 1, TRefTokens::GetCol2(t, c.CellCol) + 1, t.RowAbs1,
                  t.ColAbs1, t.RowAbs2, t.ColAbs2);
}

bool BadExternSheet(int32_t externSheet) { return externSheet == 65535 || externSheet < 0; }

UString GetSheetName(const TPrintCall& c, int32_t externSheet) {
  if (BadExternSheet(externSheet)) return kNA;
  if (c.WritingXlsx && externSheet >= c.Globals->ExternRefsCount()) return kNA;
  return c.Globals->GetSheetName(externSheet, c.WritingXlsx, c.WritingCFsOrDvs, c.InMacroSheet);
}

// The sheet prefix the sheet names give a reference to a sheet the workbook
// no longer has (deleted, or gone from a binary file's EXTERNSHEET). Such a
// reference prints as #REF!A1 or #REF!A1:B2, in a cell as in a package, and
// reads back from that text; an error reference to such a sheet is #REF!.
const UString kDeletedSheetPrefix = u"'#REF!'!";

bool IsInvalidSheet(const TPrintCall& c, int32_t externSheet) {
  int32_t first = -1;
  int32_t last = -1;
  c.Globals->GetSheetsFromExternSheet(externSheet, first, last);
  return BadExternSheet(first) && BadExternSheet(last);
}

UString GetRef3D(const TPrintCall& c, const TRefToken& t, bool isErr) {
  if (c.Globals == nullptr) return kRefPlaceholder;
  const int32_t es = t.ExternSheet();
  if (BadExternSheet(es)) return kNA;
  if (isErr && c.WritingXlsx && IsInvalidSheet(c, es)) return kRefErr;
  const UString prefix = GetSheetName(c, es);
  if (prefix == kNA) return kNA;  // no sheet to qualify: the whole reference is #N/A
  if (prefix == kDeletedSheetPrefix && IsInvalidSheet(c, es)) return kRefErr + (isErr ? UString() : GetRef(c, t));
  // A package's formula has no other way to name a sheet the workbook lacks.
  if (c.WritingXlsx && prefix == kDeletedSheetPrefix) return kRefErr;
  return prefix + (isErr ? kRefErr : GetRef(c, t));
}

UString GetArea3D(const TPrintCall& c, const TAreaToken& t, bool isErr) {
  if (c.Globals == nullptr) return kRefPlaceholder;
  const int32_t es = t.ExternSheet();
  if (BadExternSheet(es)) return kNA;
  const UString prefix = GetSheetName(c, es);
  if (prefix == kNA) return kNA;
  if (prefix == kDeletedSheetPrefix && IsInvalidSheet(c, es)) return kRefErr + (isErr ? UString() : GetArea(c, t));
  if (c.WritingXlsx && prefix == kDeletedSheetPrefix) return kRefErr;
  return prefix + (isErr ? kRefErr : GetArea(c, t));
}

UString NumberText(double d) { return TFormulaMessages::FloatToString(d); }

UString ValueText(const TPrintCall& c, const TSingleFormulaValue& v) {
  switch (v.ValueType()) {
    case TFormulaValueType::Empty:
      return UString();
    case TFormulaValueType::Number:
      return NumberText(v.AsNumber());
    case TFormulaValueType::StringValue:
      return u"\"" + TFormulaConvertInternalToText::GetString(v.AsString(), c.MaxStringConstantLen) + u"\"";
    case TFormulaValueType::Boolean:
      return fts(v.AsBoolean() ? TFormulaToken::fmTrue : TFormulaToken::fmFalse);
    case TFormulaValueType::Error:
      return TFormulaMessages::ErrString(v.AsError());
    default:
      RaiseBadToken(v.ToString());
  }
}

UString GetArrayText(const TPrintCall& c, const TArrayDataToken& t) {
  UString s = fts(TFormulaToken::fmOpenArray);
  if (t.Data) {
    for (size_t r = 0; r < t.Data->size(); ++r) {
      if (r > 0) s += fts(TFormulaToken::fmArrayRowSep);
      const auto& row = (*t.Data)[r];
      for (size_t k = 0; k < row.size(); ++k) {
        if (k > 0) s += fts(TFormulaToken::fmArrayColSep);
        s += ValueText(c, row[k]);
      }
    }
  }
  return s + fts(TFormulaToken::fmCloseArray);
}

UString GetName(const TPrintCall& c, int32_t externSheet, int32_t nameIndex) {
  if (c.Globals == nullptr) return kNamePlaceholder;
  return c.Globals->GetName(externSheet, nameIndex - 1, c.WritingXlsx);
}

UString GetNameX(const TPrintCall& c, const TNameXToken& t) {
  if (c.Globals == nullptr) return kNamePlaceholder;
  return c.Globals->GetNameXPrefix(t.ExternSheet(), t.NameIndex - 1, c.WritingXlsx && !c.WritingCFsOrDvs) +
         GetName(c, t.ExternSheet(), t.NameIndex);
}

UString GetStructRef(const TPrintCall& c, const TStructRefToken& t) {
  if (c.Globals == nullptr) return kStructRefPlaceholder;
  const UString text = c.Globals->StructRefText(t, c.WritingXlsx);
  if (t.ExternSheet() < 0) return text;
  return c.Globals->GetBookPrefix(t.ExternSheet(), c.WritingXlsx && !c.WritingCFsOrDvs) + text;
}

// A file keeps the name it stores ("_xlfn.WORKDAY.INTL"); formula text
// shows the name the function is registered under.
UString ConvertInternalFunctionName(const IFormulaPrintGlobals* globals, const UString& s, bool writingXlsx) {
  UString registered;
  if (!writingXlsx && globals != nullptr && globals->GetUserDefinedFunctionName(s, registered)) return registered;
  return s;
}

UString AddArray(const TPrintCall& c, const TExp_Token& t) {
  if (c.CellList == nullptr) return kRefPlaceholder;
  TParsedTokenList* array = c.CellList->ArrayFormula(t.Row, t.Col);
  if (array == nullptr) return kRefPlaceholder;
  const UString text = TFormulaConvertInternalToText::AsString(
      *array, c.CellRow, c.CellCol, c.CellList, c.Globals, c.MaxStringConstantLen, c.WritingXlsx, c.WState);
  if (c.WritingXlsx) return text;
  return fts(TFormulaToken::fmOpenArray) + text + fts(TFormulaToken::fmCloseArray);
}

UString AddTable(const TPrintCall& c, int32_t row, int32_t col) {
  TTableFormulaInputs in;
  if (c.CellList == nullptr || !c.CellList->TableFormula(row, col, in)) return kTablePlaceholder;
  // Inputs count from A1: absolute in R1C1, relative in A1.
  const UString first = TFormulaConvertInternalToText::Get1Ref(c.R1C1, in.RwInpRw + 1, in.ColInpRw + 1, 0, 0,
                                                               c.R1C1, c.R1C1);
  const UString& sep = fts(TFormulaToken::fmFunctionSep);
  UString inputs = (in.OptionFlags & 0x0C) != 0 ? first + sep : sep + first;
  if ((in.OptionFlags & 0x08) != 0)
    inputs += TFormulaConvertInternalToText::Get1Ref(c.R1C1, in.RwInpCol + 1, in.ColInpCol + 1, 0, 0, c.R1C1,
                                                     c.R1C1);
  return fts(TFormulaToken::fmOpenArray) + fts(TFormulaToken::fmStartFormula) + fts(TFormulaToken::fmTableText) +
         fts(TFormulaToken::fmOpenParen) + inputs + fts(TFormulaToken::fmCloseParen) +
         fts(TFormulaToken::fmCloseArray);
}

void AppendRepeated(UString& s, char16_t ch, int32_t n) {
  if (n > 0) s.append(static_cast<size_t>(n), ch);
}

void ProcessAttr(TFormulaStack& stack, const TBaseParsedToken& token) {
  if (dynamic_cast<const TAttrSumToken*>(&token) != nullptr) {
    const UString operand = stack.Pop();
    stack.Push(stack.FmSpaces + TXlsFunction::GetData(4).Get_Name() + fts(TFormulaToken::fmOpenParen) +
               stack.FmPreSpaces + operand + stack.FmPostSpaces + fts(TFormulaToken::fmCloseParen));
    return;
  }
  const auto* space = dynamic_cast<const TAttrSpaceToken*>(&token);
  if (space == nullptr) return;  // volatile, IF, CHOOSE, goto: nothing to print
  const int32_t n = space->SpaceCount;
  // An empty blank run after closing whitespace: that whitespace was typed
  // before the comma ending the argument on top, so it goes there.
  if (n == 0 && space->SpaceType == FormulaAttr::bitFSpace && !stack.FmPostSpaces.empty() &&
      stack.Get_Count() > 0) {
    const UString argument = stack.Pop() + stack.FmPostSpaces;
    stack.FmPostSpaces.clear();
    stack.TStringStack::Push(argument);  // the other pending whitespace stays
    return;
  }
  switch (space->SpaceType) {
    case FormulaAttr::bitFSpace: AppendRepeated(stack.FmSpaces, u' ', n); break;
    case FormulaAttr::bitFEnter: AppendRepeated(stack.FmSpaces, u'\n', n); break;
    case FormulaAttr::bitFPreSpace: AppendRepeated(stack.FmPreSpaces, u' ', n); break;
    case FormulaAttr::bitFPreEnter: AppendRepeated(stack.FmPreSpaces, u'\n', n); break;
    case FormulaAttr::bitFPostSpace: AppendRepeated(stack.FmPostSpaces, u' ', n); break;
    case FormulaAttr::bitFPostEnter: AppendRepeated(stack.FmPostSpaces, u'\n', n); break;
    case FormulaAttr::bitFPreFmlaSpace: break;
  }
}

void PrintFunction(TFormulaStack& stack, const TPrintCall& c, const TBaseParsedToken& token) {
  int32_t argCount = 0;
  bool isAddin = false;
  const UString name = TFormulaConvertInternalToText::GetFuncName(token, argCount, c.WritingXlsx, isAddin);
  UString call = stack.FmSpaces + name;
  const UString preSpaces = stack.FmPreSpaces;
  const UString postSpaces = stack.FmPostSpaces;
  UString args;
  bool invalid = false;
  for (int32_t i = argCount - 1; i >= 0; --i) {
    const UString arg = stack.Pop();
    if (TFormulaConvertInternalToText::NAParameterThatNeedsToBeRef(token, i, arg)) invalid = true;
    args = i == argCount - 1 ? arg : arg + fts(TFormulaToken::fmFunctionSep) + args;
  }
  if (isAddin) call += ConvertInternalFunctionName(c.Globals, stack.Pop(), c.WritingXlsx);
  if (invalid) {
    // A package holds the text: the call, and what its arguments named, is
    // gone from it, so it is told.
    if (c.WritingXlsx && TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::XlsxPartNotSaved,
          u"A call of " + name + u" in the formula" +
              (c.CellRow >= 0 && c.CellCol >= 0
                   ? u" of cell " + TCellAddress::Create(c.CellRow + 1, c.CellCol + 1).CellRef()
                   : UString()) +
              u" has a missing or #N/A argument where only a reference may stand: the file holds #N/A for the call."));
    stack.Push(stack.FmSpaces + kNA);
    return;
  }
  stack.Push(call + fts(TFormulaToken::fmOpenParen) + preSpaces + args + postSpaces +
             fts(TFormulaToken::fmCloseParen));
}

UString BinaryOperatorText(int32_t id) {
  switch (id) {
    case Ptg::Add: return fts(TFormulaToken::fmPlus);
    case Ptg::Sub: return fts(TFormulaToken::fmMinus);
    case Ptg::Mul: return fts(TFormulaToken::fmMul);
    case Ptg::Div: return fts(TFormulaToken::fmDiv);
    case Ptg::Power: return fts(TFormulaToken::fmPower);
    case Ptg::Concat: return fts(TFormulaToken::fmAnd);
    case Ptg::LT: return fts(TFormulaToken::fmLT);
    case Ptg::LE: return fts(TFormulaToken::fmLE);
    case Ptg::EQ: return fts(TFormulaToken::fmEQ);
    case Ptg::GE: return fts(TFormulaToken::fmGE);
    case Ptg::GT: return fts(TFormulaToken::fmGT);
    case Ptg::NE: return fts(TFormulaToken::fmNE);
    case Ptg::Isect: return fts(TFormulaToken::fmIntersect);
    case Ptg::Union: return fts(TFormulaToken::fmUnion);
    default: return fts(TFormulaToken::fmRangeSep);
  }
}

template <class T>
const T& As(const TBaseParsedToken& token) {
  const auto* t = dynamic_cast<const T*>(&token);
  if (t == nullptr) RaiseBadToken(token.GetId());
  return *t;
}

// Prints one token; clears the start text for array formulas and tables.
void Evaluate(TFormulaStack& stack, const TPrintCall& c, const TBaseParsedToken& token, UString& startText) {
  const int32_t id = token.GetBaseId();
  switch (id) {
    case Ptg::Add: case Ptg::Sub: case Ptg::Mul: case Ptg::Div: case Ptg::Power: case Ptg::Concat:
    case Ptg::LT: case Ptg::LE: case Ptg::EQ: case Ptg::GE: case Ptg::GT: case Ptg::NE:
    case Ptg::Isect: case Ptg::Union: case Ptg::Range: {
      const UString right = stack.Pop();
      const UString left = stack.Pop();
      stack.Push(left + stack.FmSpaces + BinaryOperatorText(id) + right);
      return;
    }
    case Ptg::Uplus: case Ptg::Uminus: {
      const UString operand = stack.Pop();
      stack.Push(stack.FmSpaces + fts(id == Ptg::Uplus ? TFormulaToken::fmPlus : TFormulaToken::fmMinus) +
                 operand);
      return;
    }
    case Ptg::Percent: {
      const UString operand = stack.Pop();
      stack.Push(operand + stack.FmSpaces + fts(TFormulaToken::fmPercent));
      return;
    }
    case Ptg::Paren: {
      const UString operand = stack.Pop();
      stack.Push(stack.FmPreSpaces + fts(TFormulaToken::fmOpenParen) + operand + stack.FmPostSpaces +
                 fts(TFormulaToken::fmCloseParen));
      return;
    }
    case Ptg::MissArg: stack.Push(stack.FmSpaces); return;
    case Ptg::Str:
      stack.Push(stack.FmSpaces + u"\"" +
                 TFormulaConvertInternalToText::GetString(As<TStrDataToken>(token).GetData(),
                                                          c.MaxStringConstantLen) +
                 u"\"");
      return;
    case Ptg::Err:
      stack.Push(stack.FmSpaces + TFormulaMessages::ErrString(As<TErrDataToken>(token).GetData()));
      return;
    case Ptg::Bool:
      stack.Push(stack.FmSpaces +
                 fts(As<TBoolDataToken>(token).GetData() ? TFormulaToken::fmTrue : TFormulaToken::fmFalse));
      return;
    case Ptg::Int:
      stack.Push(stack.FmSpaces + NumberText(As<TIntDataToken>(token).GetData()));
      return;
    case Ptg::Num:
      stack.Push(stack.FmSpaces + NumberText(As<TNumDataToken>(token).GetData()));
      return;
    case Ptg::Array: stack.Push(stack.FmSpaces + GetArrayText(c, As<TArrayDataToken>(token))); return;
    case Ptg::Func: case Ptg::FuncVar: PrintFunction(stack, c, token); return;
    case Ptg::Name: stack.Push(stack.FmSpaces + GetName(c, -1, As<TNameToken>(token).NameIndex)); return;
    case Ptg::Ref: case Ptg::RefN: stack.Push(stack.FmSpaces + GetRef(c, As<TRefToken>(token))); return;
    case Ptg::Area: case Ptg::AreaN: stack.Push(stack.FmSpaces + GetArea(c, As<TAreaToken>(token))); return;
    case Ptg::RefErr: case Ptg::AreaErr: stack.Push(stack.FmSpaces + kRefErr); return;
    case Ptg::NameX: stack.Push(stack.FmSpaces + GetNameX(c, As<TNameXToken>(token))); return;
    case Ptg::Ref3d: stack.Push(stack.FmSpaces + GetRef3D(c, As<TRefToken>(token), false)); return;
    case Ptg::Area3d: stack.Push(stack.FmSpaces + GetArea3D(c, As<TAreaToken>(token), false)); return;
    case Ptg::Ref3dErr: {
      TPrintCall noCell = c;
      noCell.CellRow = -1;
      noCell.CellCol = -1;
      stack.Push(stack.FmSpaces + GetRef3D(noCell, As<TRefToken>(token), true));
      return;
    }
    case Ptg::Area3dErr: stack.Push(stack.FmSpaces + GetArea3D(c, As<TAreaToken>(token), true)); return;
    case Ptg::StructRef: stack.Push(stack.FmSpaces + GetStructRef(c, As<TStructRefToken>(token))); return;
    case Ptg::VirtualModeStructRef:
      stack.Push(stack.FmSpaces + As<TVirtualModeStructRefToken>(token).GetText());
      return;
    case Ptg::LambdaParamRef: case Ptg::LambdaParamRefCaptured: {
      const UString& name = As<TBaseLambdaParamReferenceToken>(token).ParamName;
      stack.Push(stack.FmSpaces + (c.WritingXlsx ? u"_xlpm." + name : name));
      return;
    }
    case Ptg::LambdaParamDef: {
      const auto& def = As<TLambdaParamDefinitionToken>(token);
      UString text;
      if (c.WritingXlsx) text = (def.IsOptional() ? u"_xlop." : u"_xlpm.") + def.ParamName();
      else text = def.IsOptional() ? u"[" + def.ParamName() + u"]" : def.ParamName();
      stack.Push(stack.FmSpaces + text);
      return;
    }
    case Ptg::Attr: ProcessAttr(stack, token); return;
    case Ptg::Exp:
      stack.Push(AddArray(c, As<TExp_Token>(token)));
      startText.clear();
      return;
    case Ptg::Tbl: {
      if (const auto* t = dynamic_cast<const TTableToken*>(&token)) stack.Push(AddTable(c, t->Row, t->Col));
      else stack.Push(kTablePlaceholder);
      startText.clear();
      return;
    }
    case Ptg::Sheet: case Ptg::EndSheet: case Ptg::MemArea: case Ptg::MemErr: case Ptg::MemNoMem:
    case Ptg::MemFunc: case Ptg::MemAreaN: case Ptg::MemNoMemN:
      return;
    default: RaiseBadToken(token.GetId());
  }
}

// Restores the list's read position however the call ends.
class TPositionKeeper {
 public:
  explicit TPositionKeeper(TParsedTokenList& list) : FList(list), FPosition(list.SavePosition()) {}
  ~TPositionKeeper() { FList.RestorePosition(FPosition); }
  TPositionKeeper(const TPositionKeeper&) = delete;
  TPositionKeeper& operator=(const TPositionKeeper&) = delete;

 private:
  TParsedTokenList& FList;
  int32_t FPosition;
};

bool AnyPosition(int32_t) { return true; }
bool AllButOne(int32_t p) { return p != 1; }
bool IfsCriteriaRange(int32_t p) { return p == 0 || p == 1 || (p >= 3 && p % 2 == 1); }
bool FirstOnly(int32_t p) { return p == 0; }
bool EvenPosition(int32_t p) { return p % 2 == 0; }
bool SecondOnly(int32_t p) { return p == 1; }
bool FromSecond(int32_t p) { return p >= 1; }

struct TRefParams {
  const char16_t* Name;
  bool (*MustBeRef)(int32_t);
};

const TRefParams kRefParams[] = {
    {u"AREAS", AnyPosition},       {u"COUNTBLANK", AnyPosition}, {u"FORMULATEXT", AnyPosition},
    {u"ISFORMULA", AnyPosition},   {u"PHONETIC", AnyPosition},   {u"AVERAGEIF", AllButOne},
    {u"SUMIF", AllButOne},         {u"AVERAGEIFS", IfsCriteriaRange}, {u"MAXIFS", IfsCriteriaRange},
    {u"MINIFS", IfsCriteriaRange}, {u"SUMIFS", IfsCriteriaRange}, {u"COUNTIF", FirstOnly},
    {u"OFFSET", FirstOnly},        {u"DAVERAGE", FirstOnly},     {u"DCOUNT", FirstOnly},
    {u"DCOUNTA", FirstOnly},       {u"DGET", FirstOnly},         {u"DMAX", FirstOnly},
    {u"DMIN", FirstOnly},          {u"DPRODUCT", FirstOnly},     {u"DSTDEV", FirstOnly},
    {u"DSTDEVP", FirstOnly},       {u"DSUM", FirstOnly},         {u"DVAR", FirstOnly},
    {u"DVARP", FirstOnly},         {u"COUNTIFS", EvenPosition},  {u"RANK", SecondOnly},
    {u"RANK.AVG", SecondOnly},     {u"RANK.EQ", SecondOnly},     {u"SUBTOTAL", FromSecond},
};

}  // namespace

UString TFormulaConvertInternalToText::AsString(TParsedTokenList& tokens, int32_t cellRow, int32_t cellCol,
                                                IFormulaPrintCells* cellList, const TWState& wState) {
  return AsString(tokens, cellRow, cellCol, cellList, cellList != nullptr ? cellList->PrintGlobals() : nullptr, -1,
                  false, wState);
}

UString TFormulaConvertInternalToText::AsString(TParsedTokenList& tokens, int32_t cellRow, int32_t cellCol,
                                                IFormulaPrintCells* cellList, IFormulaPrintGlobals* globals,
                                                int32_t maxStringConstantLen, bool writingXlsx,
                                                const TWState& wState) {
  return AsString(tokens, cellRow, cellCol, cellList, globals, maxStringConstantLen, writingXlsx, false, false, false,
                  wState);
}

UString TFormulaConvertInternalToText::AsString(TParsedTokenList& tokens, int32_t cellRow, int32_t cellCol,
                                                IFormulaPrintCells* cellList, IFormulaPrintGlobals* globals,
                                                int32_t maxStringConstantLen, bool writingXlsx, bool writingCFsOrDvs,
                                                bool inMacroSheet, bool skipEqual, const TWState& wState) {
  UString startText = fts(TFormulaToken::fmStartFormula);
  TFormulaStack stack;
  const TPrintCall call{cellRow,      cellCol,         cellList,
                        globals,      maxStringConstantLen, writingXlsx, writingCFsOrDvs, inMacroSheet,
                        cellList != nullptr && !writingXlsx && wState.IsR1C1(), wState};
  {
    TPositionKeeper keeper(tokens);
    tokens.ResetPositionToStart();
    while (!tokens.Eof()) {
      const TBaseParsedToken* token = tokens.ForwardPop();
      Evaluate(stack, call, *token, startText);
    }
  }
  if (writingXlsx || skipEqual) startText.clear();
  if (stack.Get_Count() == 0) return UString();
  // Whitespace typed after the last token.
  return startText + stack.Pop() + stack.FmSpaces;
}

UString TFormulaConvertInternalToText::GetFuncName(const TBaseParsedToken& token, int32_t& argCount,
                                                   bool writingXlsx, bool& isAddin) {
  argCount = token.ArgumentCount();
  isAddin = dynamic_cast<const TUserDefinedToken*>(&token) != nullptr;
  if (isAddin) {
    --argCount;
    return UString();
  }
  const auto* function = dynamic_cast<const TBaseFunctionToken*>(&token);
  const TCellFunctionData* data = function != nullptr ? function->GetFunctionData() : nullptr;
  if (data == nullptr) RaiseBadToken(token.GetId());
  return writingXlsx && data->FutureInXlsx ? data->Get_FutureName() : data->Get_Name();
}

bool TFormulaConvertInternalToText::NAParameterThatNeedsToBeRef(const TBaseParsedToken& functionToken,
                                                                int32_t paramPos, const UString& text) {
  const auto* function = dynamic_cast<const TBaseFunctionToken*>(&functionToken);
  const TCellFunctionData* data = function != nullptr ? function->GetFunctionData() : nullptr;
  if (data == nullptr) return false;
  if (!text.empty() && TrimBlanks(text) != kNA) return false;
  for (const TRefParams& p : kRefParams)
    if (data->Get_Name() == p.Name) return p.MustBeRef(paramPos);
  return false;
}

UString TFormulaConvertInternalToText::GetString(const UString& text, int32_t maxLen) {
  UString doubled;
  doubled.reserve(text.size() + 2);
  for (char16_t ch : text) {
    doubled += ch;
    if (ch == u'"') doubled += ch;
  }
  if (maxLen > 0 && static_cast<int64_t>(text.size()) > maxLen)
    TZozMessages::ThrowException(TZozErr::ErrStringConstantInFormulaTooLong, {doubled, UString()});
  return doubled;
}

UString TFormulaConvertInternalToText::Get1Ref(bool r1c1, int32_t row, int32_t col, int32_t cellRow,
                                               int32_t cellCol, bool rowAbs, bool colAbs) {
  if (OutOfSheet(row, col)) return kRefErr;
  if (r1c1) return TCellAddress::GetR1C1Ref(row, col, cellRow, cellCol, rowAbs, colAbs);
  return AbsMark(colAbs) + TCellAddress::EncodeColumn(col) + AbsMark(rowAbs) + IntToString(row);
}

}  // namespace dedodiv
