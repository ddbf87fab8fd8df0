// Formula text reader: cursor, character classes, whitespace, the grammar and
// the reference readers. Reading is one pass with one character of
// look-ahead; every error is an EDedoDivCoreException with its TZozErr code.

#include "spreadsheet/formula/base_formula_parser.h"

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/formula/named_range.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/values/text_to_value.h"

namespace dedodiv {

namespace {

constexpr int32_t LambdaIndex = 612;
constexpr int32_t LetIndex = 613;

char16_t ft(TFormulaToken t) { return TFormulaMessages::TokenChar(t); }
const UString& TokenText(TFormulaToken t) { return TFormulaMessages::TokenString(t); }

bool IsBlankOrBreak(char16_t c) { return c == u' ' || c == u'\n' || c == u'\r'; }

bool SameTextIgnoreCase(std::u16string_view a, std::u16string_view b) {
  return String_Equals(a, b, StringComparison::OrdinalIgnoreCase);
}

bool StartsIgnoreCase(std::u16string_view s, std::u16string_view prefix) {
  return StartsWith(s, prefix, StringComparison::OrdinalIgnoreCase);
}

}  // namespace

// ---------------------------------------------------------------- lambda parameters

void TLambdaParameterParseStack::RemoveFunction() {
  if (FData.empty()) TZozMessages::ThrowException(TZozErr::ErrInternal);
  FData.pop_back();
}

void TLambdaParameterParseStack::AddParam(const UString& paramName, const UString& fw, bool readingXlsx, bool r1c1) {
  if (FData.empty()) TZozMessages::ThrowException(TZozErr::ErrInternal);
  if (!readingXlsx && !IsValidParameterName(paramName, r1c1))
    TZozMessages::ThrowException(TZozErr::ErrInvalidLambdaParameterName, {paramName, fw});
  for (const UString& p : FData.back())
    if (SameTextIgnoreCase(p, paramName))
      TZozMessages::ThrowException(TZozErr::ErrRepeatedLambdaParameter, {paramName, fw});
  FData.back().push_back(paramName);
}

bool TLambdaParameterParseStack::Contains(const UString& paramName) const {
  for (auto it = FData.rbegin(); it != FData.rend(); ++it)
    for (const UString& p : *it)
      if (SameTextIgnoreCase(p, paramName)) return true;
  return false;
}

bool TLambdaParameterParseStack::IsValidParameterName(const UString& name, bool r1c1) {
  if (name.empty() || name.size() > 254) return false;
  if (!IsValidFirstChar(name[0])) return false;
  for (size_t i = 1; i < name.size(); ++i)
    if (!IsValidParameterChar(name[i])) return false;
  return !TCellAddress::NameIsReserved(name, true, r1c1 ? TReferenceStyle::R1C1 : TReferenceStyle::A1);
}

bool TLambdaParameterParseStack::IsValidParameterChar(char16_t c) {
  if (c == u'?') return true;
  if (c < u'0') return false;
  if (c >= 0x3A && c <= 0x40) return false;
  if (c == u'[' || c == u']' || c == u'^' || c == 0x60) return false;
  if (c >= u'{' && c <= 0x7F) return false;
  return true;
}

bool TLambdaParameterParseStack::IsValidFirstChar(char16_t c) {
  if (c < u'A' || c == 0x061F || Char_IsDigit(c)) return false;
  return IsValidParameterChar(c);
}

// ---------------------------------------------------------------- frame

TBaseFormulaParser::TBaseFormulaParser(bool canModifyXls, UString formula, TFmReturnType returnType,
                                       bool readingXlsx, int32_t workingSheet)
    : WorkingSheet(workingSheet),
      CanModifyXls(canModifyXls),
      ReadingXlsx(readingXlsx),
      Fw(std::move(formula)),
      FwLength(static_cast<int32_t>(std::min<size_t>(Fw.size(), INT32_MAX))),
      MaxFormulaLen(TZozConsts::Max_FormulaLen()),
      InitialRefMode(returnType) {}

int32_t TBaseFormulaParser::AddEmptyName(const UString& name) {
  TZozMessages::ThrowException(TZozErr::ErrUnexpectedId, {String_ToUpperInvariant(name), Fw});
}

void TBaseFormulaParser::Raise(TZozErr code) const { TZozMessages::ThrowException(code, {Fw}); }

void TBaseFormulaParser::UnexpectedChar(char16_t c, int32_t pos) const {
  TZozMessages::ThrowException(TZozErr::ErrUnexpectedChar, {UString(1, c), pos, Fw});
}

bool TBaseFormulaParser::PeekCharWs(char16_t& c) const {
  for (int32_t i = ParsePos; i < FwLength; ++i)
    if (!IsBlankOrBreak(Fw[i])) {
      c = Fw[i];
      return true;
    }
  return false;
}

void TBaseFormulaParser::NextCharPc() {
  ++ParsePos;
  if (ParsePos >= MaxFormulaLen) Raise(TZozErr::ErrFormulaTooLong);
}

void TBaseFormulaParser::NextChar() {
  if (ParsePos < FwLength) NextCharPc();
}

bool TBaseFormulaParser::IsNumber(char16_t c) { return Char_IsDigit(c); }
bool TBaseFormulaParser::IsAlpha(char16_t c) { return Char_IsLetter(c) || c == u'_' || c == u'\\'; }
bool TBaseFormulaParser::IsAlphaExt(char16_t c) { return IsAlpha(c) || c >= 0x80; }
bool TBaseFormulaParser::IsAZ(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
int32_t TBaseFormulaParser::ATo1(char16_t c) { return Char_ToUpperInvariant(c) - u'A' + 1; }

bool TBaseFormulaParser::IsNumber(char16_t c, TParseNumState& st) {
  st.LastNumValid = st.NumValid;
  if (!st.NumValid) return IsNumber(c);
  if (st.FirstChar && c == u'.') {
    st.FirstChar = false;
    st.DotCount++;
    st.LastExp = false;
    return true;
  }
  if (IsNumber(c)) {
    st.FirstChar = false;
    st.LastExp = false;
    return true;
  }
  if (st.FirstChar) {
    st.NumValid = false;
    return false;
  }
  st.FirstChar = false;
  if (c == u'e' || c == u'E') {
    st.ExpCount++;
    st.LastExp = true;
    if (st.ExpCount == 1) return true;
    st.NumValid = false;
    return false;
  }
  if ((c == u'+' || c == u'-') && st.LastExp) {
    st.LastExp = false;
    return true;
  }
  if (c == u'.') {
    st.DotCount++;
    if (st.DotCount < 2) {
      st.LastExp = false;
      return true;
    }
  }
  st.NumValid = false;
  return false;
}

bool TBaseFormulaParser::ValidId(char16_t c, int32_t firstColon, TParseNumState& st) {
  const bool numberAccepted = IsNumber(c, st);
  if (c >= 0x80 || numberAccepted || IsAlpha(c)) return true;
  if (c == u'$' || c == u'.' || c == u'?' || c == 0x061F) return true;
  return c == u':' && firstColon < 0;
}

// ---------------------------------------------------------------- whitespace

void TBaseFormulaParser::SkipWhiteSpace() {
  int32_t enterCount = 0;
  int32_t spaceCount = 0;
  for (;;) {
    // Line breaks: CR LF counts once.
    spaceCount = 0;
    while (ParsePos < FwLength && (Fw[ParsePos] == u'\r' || Fw[ParsePos] == u'\n')) {
      const bool counts = Fw[ParsePos] == u'\r' || ParsePos == 0 || Fw[ParsePos - 1] != u'\r';
      if (counts && enterCount < 255) enterCount++;
      NextCharPc();
    }
    while (ParsePos < FwLength && Fw[ParsePos] == u' ') {
      if (spaceCount < 255) spaceCount++;
      NextCharPc();
    }
    if (!(ParsePos < FwLength && (Fw[ParsePos] == u'\r' || Fw[ParsePos] == u'\n'))) break;
  }
  if (AtEnd()) return;
  if (enterCount == 0 && spaceCount == 0) {
    StackWs.Push(TWhiteSpace::Empty());
    return;
  }
  FormulaAttr enterKind = FormulaAttr::bitFEnter, spaceKind = FormulaAttr::bitFSpace;
  const char16_t c = PeekChar();
  if (c == ft(TFormulaToken::fmOpenParen)) {
    enterKind = FormulaAttr::bitFPreEnter;
    spaceKind = FormulaAttr::bitFPreSpace;
  } else if (c == ft(TFormulaToken::fmCloseParen)) {
    enterKind = FormulaAttr::bitFPostEnter;
    spaceKind = FormulaAttr::bitFPostSpace;
  }
  StackWs.Push(TWhiteSpace::Create(static_cast<uint8_t>(enterCount), enterKind, static_cast<uint8_t>(spaceCount),
                                   spaceKind));
}

void TBaseFormulaParser::PopWhiteSpace() {
  const TWhiteSpace ws = StackWs.Pop();
  if (ws.EnterCount > 0) AddParsedSpace(ws.EnterCount, ws.EnterKind);
  if (ws.SpaceCount > 0) AddParsedSpace(ws.SpaceCount, ws.SpaceKind);
}

void TBaseFormulaParser::UndoSkipWhiteSpace(int32_t pos) {
  if (StackWs.Get_Count() > 0) StackWs.Pop();
  ParsePos = pos;
}

void TBaseFormulaParser::DiscardNormalWhiteSpace() {
  if (StackWs.Get_Count() == 0) return;
  const TWhiteSpace ws = StackWs.Pop();
  auto closing = [](FormulaAttr k) {
    if (k == FormulaAttr::bitFEnter) return FormulaAttr::bitFPostEnter;
    if (k == FormulaAttr::bitFSpace) return FormulaAttr::bitFPostSpace;
    return k;
  };
  if (ws.EnterCount > 0) AddParsedSpace(ws.EnterCount, closing(ws.EnterKind));
  if (ws.SpaceCount > 0) AddParsedSpace(ws.SpaceCount, closing(ws.SpaceKind));
  // Before a comma: the empty run tells the printer that the closing
  // whitespace ends this argument, not the call.
  const bool beforeComma = ws.EnterKind == FormulaAttr::bitFEnter || ws.SpaceKind == FormulaAttr::bitFSpace;
  if (beforeComma && (ws.EnterCount > 0 || ws.SpaceCount > 0)) AddParsedSpace(0, FormulaAttr::bitFSpace);
}

void TBaseFormulaParser::KeepTrailingWhiteSpace() {
  auto isWhite = [](char16_t c) { return c == u' ' || c == u'\r' || c == u'\n'; };
  int32_t end = ParsePos;
  while (end < FwLength && isWhite(Fw[end])) ++end;
  if (end == ParsePos) return;
  // Anything but the end (or the array formula's brace) is the caller's error.
  if (end < FwLength && !(IsArrayFormula && Fw[end] == ft(TFormulaToken::fmCloseArray))) return;
  const int32_t start = ParsePos;
  while (ParsePos < end) NextCharPc();
  EmitWhiteSpace(start, end, false);
}

bool TBaseFormulaParser::EmitWhiteSpace(int32_t from, int32_t to, bool closing) {
  bool any = false;
  int32_t p = from;
  while (p < to) {
    const char16_t c = Fw[p];
    if (c != u' ' && c != u'\r' && c != u'\n') {
      ++p;  // other white space is not kept
      continue;
    }
    const bool blank = c == u' ';
    const FormulaAttr kind = blank ? (closing ? FormulaAttr::bitFPostSpace : FormulaAttr::bitFSpace)
                                   : (closing ? FormulaAttr::bitFPostEnter : FormulaAttr::bitFEnter);
    int32_t count = 0;
    while (p < to && (blank ? Fw[p] == u' ' : (Fw[p] == u'\r' || Fw[p] == u'\n'))) {
      // A CR LF pair is one line break.
      const bool counts = blank || Fw[p] == u'\r' || p == 0 || Fw[p - 1] != u'\r';
      if (counts && ++count == 255) {
        AddParsedSpace(static_cast<uint8_t>(count), kind);
        count = 0;
      }
      ++p;
    }
    if (count > 0) AddParsedSpace(static_cast<uint8_t>(count), kind);
    any = true;
  }
  return any;
}

void TBaseFormulaParser::MakeLastWhitespaceNormal() {
  if (StackWs.Get_Count() > 0) StackWs.NormalizeLastWhiteSpace();
}

// ---------------------------------------------------------------- top level

void TBaseFormulaParser::Go() {
  IsArrayFormula = false;
  if (PeekChar() == ft(TFormulaToken::fmOpenArray) && !AtEnd()) {
    IsArrayFormula = true;
    NextCharPc();
  }
  if (AtEnd() || PeekChar() != ft(TFormulaToken::fmStartFormula))
    TZozMessages::ThrowException(TZozErr::ErrFormulaStart, {Fw});
  NextCharPc();
  Expression(TParseState::Create(IsArrayFormula, 0, false));
  ConvertLastRefValueType(InitialRefMode, TParseState::Create(false, 0, false), false);
  KeepTrailingWhiteSpace();
  if (IsArrayFormula) {
    if (AtEnd() || PeekChar() != ft(TFormulaToken::fmCloseArray)) Raise(TZozErr::ErrUnexpectedEof);
    NextCharPc();
  }
  if (!AtEnd()) UnexpectedChar(PeekChar(), ParsePos);
  if (StackWs.Get_Count() != 0) TZozMessages::ThrowException(TZozErr::ErrInternal);
}

// ---------------------------------------------------------------- precedence

void TBaseFormulaParser::ConvertLastRefValueTypeOnce(TFmReturnType refMode, const TParseState& ps, bool& converted) {
  if (converted) return;
  converted = true;
  ConvertLastRefValueType(refMode, ps, false);
}

void TBaseFormulaParser::Expression(const TParseState& ps) {
  // Every nested operand, parenthesis and call passes here, so this one count
  // bounds the native recursion.
  if (++FNesting > MaxNestingLevel) Raise(TZozErr::ErrFormulaTooLong);
  ComTerm(ps);
  --FNesting;
}

bool TBaseFormulaParser::FindComTerm(TOperator& op) {
  char16_t c;
  if (!PeekCharWs(c)) return false;
  if (c != ft(TFormulaToken::fmEQ) && c != ft(TFormulaToken::fmLT) && c != ft(TFormulaToken::fmGT)) return false;
  SkipWhiteSpace();
  NextCharPc();
  if (!AtEnd() && (PeekChar() == u'=' || PeekChar() == u'>')) {
    const UString two{c, PeekChar()};
    if (two == TokenText(TFormulaToken::fmGE)) op = TOperator::GE;
    else if (two == TokenText(TFormulaToken::fmLE)) op = TOperator::LE;
    else if (two == TokenText(TFormulaToken::fmNE)) op = TOperator::NE;
    else op = TOperator::Nop;
    if (op != TOperator::Nop) {
      NextCharPc();
      return true;
    }
  }
  op = c == ft(TFormulaToken::fmEQ) ? TOperator::EQ : c == ft(TFormulaToken::fmLT) ? TOperator::LT : TOperator::GT;
  return true;
}

void TBaseFormulaParser::ComTerm(const TParseState& ps) {
  AndTerm(ps);
  bool converted = false;
  for (;;) {
    char16_t c;
    if (!PeekCharWs(c) ||
        (c != ft(TFormulaToken::fmEQ) && c != ft(TFormulaToken::fmLT) && c != ft(TFormulaToken::fmGT)))
      return;
    ConvertLastRefValueTypeOnce(TFmReturnType::Value, ps, converted);
    TOperator op;
    FindComTerm(op);
    AndTerm(ps);
    ConvertLastRefValueType(TFmReturnType::Value, ps, false);
    AddParsedOp(op);
  }
}


#define DEDODIV_BINARY_LEVEL(NAME, NEXT, C1, O1, C2, O2)                    \
  void TBaseFormulaParser::NAME(const TParseState& ps) {                     \
    NEXT(ps);                                                                \
    bool converted = false;                                                  \
    for (;;) {                                                               \
      char16_t c;                                                            \
      if (!PeekCharWs(c) || (c != (C1) && c != (C2))) return;                \
      ConvertLastRefValueTypeOnce(TFmReturnType::Value, ps, converted);      \
      SkipWhiteSpace();                                                      \
      NextCharPc();                                                          \
      NEXT(ps);                                                              \
      ConvertLastRefValueType(TFmReturnType::Value, ps, false);              \
      AddParsedOp(c == (C1) ? (O1) : (O2));                                  \
    }                                                                        \
  }

DEDODIV_BINARY_LEVEL(AndTerm, AddTerm, ft(TFormulaToken::fmAnd), TOperator::Concat, ft(TFormulaToken::fmAnd),
                     TOperator::Concat)
DEDODIV_BINARY_LEVEL(AddTerm, MulTerm, ft(TFormulaToken::fmPlus), TOperator::Add, ft(TFormulaToken::fmMinus),
                     TOperator::Sub)
DEDODIV_BINARY_LEVEL(MulTerm, ExpTerm, ft(TFormulaToken::fmMul), TOperator::Mul, ft(TFormulaToken::fmDiv),
                     TOperator::Div)
DEDODIV_BINARY_LEVEL(ExpTerm, PerTerm, ft(TFormulaToken::fmPower), TOperator::Power, ft(TFormulaToken::fmPower),
                     TOperator::Power)
#undef DEDODIV_BINARY_LEVEL

void TBaseFormulaParser::PerTerm(const TParseState& ps) {
  NegTerm(ps);
  bool converted = false;
  for (;;) {
    char16_t c;
    if (!PeekCharWs(c) || c != ft(TFormulaToken::fmPercent)) return;
    ConvertLastRefValueTypeOnce(TFmReturnType::Value, ps, converted);
    SkipWhiteSpace();
    NextCharPc();
    AddParsedOp(TOperator::Percent);
  }
}

void TBaseFormulaParser::NegTerm(const TParseState& ps) {
  std::vector<TOperator> signs;
  char16_t c;
  while (PeekCharWs(c) && (c == ft(TFormulaToken::fmMinus) || c == ft(TFormulaToken::fmPlus))) {
    SkipWhiteSpace();
    NextCharPc();
    signs.push_back(c == ft(TFormulaToken::fmMinus) ? TOperator::Neg : TOperator::UPlus);
  }
  RefTerm(ps);
  if (signs.empty()) return;
  ConvertLastRefValueType(TFmReturnType::Value, ps, false);
  for (auto it = signs.rbegin(); it != signs.rend(); ++it) AddParsedOp(*it);
}

void TBaseFormulaParser::CheckLastIsReference(char16_t op) {
  if (!LastIsReference()) UnexpectedChar(op, ParsePos);
  ConvertLastUDFToReference();
}

void TBaseFormulaParser::RefTerm(const TParseState& ps) {
  ISectTerm(ps);
  bool converted = false;
  for (;;) {
    char16_t c;
    if (!PeekCharWs(c)) return;
    const bool isRange = c == ft(TFormulaToken::fmRangeSep);
    const bool isUnion = c == ft(TFormulaToken::fmUnion) && !ps.DirectlyInFunction;
    if (!isRange && !isUnion) return;
    ConvertLastRefValueTypeOnce(TFmReturnType::Ref, ps, converted);
    SkipWhiteSpace();
    NextCharPc();
    CheckLastIsReference(c);
    ISectTerm(ps);
    ConvertLastRefValueType(TFmReturnType::Ref, ps, false);
    CheckLastIsReference(c);
    AddParsedSep(isRange ? 17 : 16);
  }
}

bool TBaseFormulaParser::NextIsReference() const {
  char16_t c;
  if (!PeekCharWs(c)) return false;
  return IsAlphaExt(c) || IsNumber(c) || c == u'#' || c == u'\'' || c == u'(' || c == u'[';
}

bool TBaseFormulaParser::IsIntersect() {
  if (AtEnd() || PeekChar() != u' ') return false;
  if (!LastIsReference()) return false;
  // Look past the blank that is the operator.
  const int32_t save = ParsePos;
  ParsePos++;
  const bool next = NextIsReference();
  ParsePos = save;
  if (!next) return false;
  ConvertLastUDFToReference();
  return true;
}

void TBaseFormulaParser::ISectTerm(const TParseState& ps) {
  Factor(ps);
  bool converted = false;
  char16_t c;
  while (PeekCharWs(c) && IsIntersect()) {
    ConvertLastRefValueTypeOnce(TFmReturnType::Ref, ps, converted);
    NextCharPc();
    SkipWhiteSpace();
    Factor(ps);
    ConvertLastRefValueType(TFmReturnType::Ref, ps, false);
    AddParsedSep(15);
  }
}

bool TBaseFormulaParser::IsMissingArg(int32_t p) const {
  return p > 1 && p - 1 < FwLength && (Fw[p - 1] == u'(' || Fw[p - 1] == u',');
}

void TBaseFormulaParser::Factor(const TParseState& ps) {
  char16_t c;
  if (!PeekCharWs(c)) Raise(TZozErr::ErrUnexpectedEof);
  const int32_t saveParsePos = ParsePos;
  SkipWhiteSpace();
  c = PeekChar();
  if (c == ft(TFormulaToken::fmOpenParen)) {
    NextCharPc();
    Expression(ps.WithDirectlyInFunction(false));
    char16_t close;
    if (!PeekCharWs(close) || close != ft(TFormulaToken::fmCloseParen)) Raise(TZozErr::ErrMissingParen);
    SkipWhiteSpace();
    NextCharPc();
    PopWhiteSpace();
    AddParsedParen();
    if (!AtEnd() && PeekChar() == u'(') CallValue(ps, true);
    return;
  }
  if (c == u'"') return GetString();
  if (c == ft(TFormulaToken::fmOpenArray)) return GetArray();
  if (c == ft(TFormulaToken::fmErrStart)) return GetError();
  if (IsAlphaExt(c) || IsNumber(c) || c == u'.' || (InMacroSheet && ReadingXlsx && c == u'!')) return GetAlpha(ps);
  if (c == ft(TFormulaToken::fmAbsoluteRef)) return GetReference();
  if (c == ft(TFormulaToken::fmSingleQuote)) return GetQuotedRef3d(ps);
  if (c == ft(TFormulaToken::fmWorkbookOpen)) return GetExternRef3d(ps);
  if (c <= 0x0D) {
    if (GetNamedRange(UString(1, c), WorkingSheet, true)) NextCharPc();
    return;
  }
  if (ps.DirectlyInFunction && (c == u')' || c == u',') && IsMissingArg(saveParsePos)) {
    UndoSkipWhiteSpace(saveParsePos);
    return;
  }
  if (DoExtraToken(c)) return;
  UnexpectedChar(c, ParsePos + 1);
}

// ---------------------------------------------------------------- words

bool TBaseFormulaParser::GetNumber(const UString& s) {
  if (s.empty() || !(IsNumber(s[0]) || s[0] == u'.')) return false;
  double d;
  if (!ConvertToNumber(s, CultureInfo::InvariantCulture, d)) return false;
  AddParsed(d);
  return true;
}

bool TBaseFormulaParser::GetBool(const UString& s) {
  if (SameTextIgnoreCase(s, TokenText(TFormulaToken::fmTrue))) {
    AddParsed(true);
    return true;
  }
  if (SameTextIgnoreCase(s, TokenText(TFormulaToken::fmFalse))) {
    AddParsed(false);
    return true;
  }
  return false;
}

bool TBaseFormulaParser::IsLambdaParameter(UString& s) const {
  if (ReadingXlsx) {
    if (StartsIgnoreCase(s, u"_xlpm.")) {
      s = s.substr(6);
      return true;
    }
    if (StartsIgnoreCase(s, u"_xlop.")) {
      s = u"[" + s.substr(6) + u"]";
      return true;
    }
    return false;
  }
  return LambdaParameters.Contains(s);
}

bool TBaseFormulaParser::GetNamedRange(const UString& s, int32_t sheet, bool trylocal) {
  const int32_t idx = FNameTable ? FNameTable->GetNamedRangeIndex(s, sheet, trylocal) : -1;
  if (idx < 0) return false;
  AddParsedName(idx);
  return true;
}

void TBaseFormulaParser::CreateSupportingName(const UString& name) {
  // A parse that may not change the workbook cannot create the name; the
  // text then fails as any unknown name does.
  if (!CanModifyXls) TZozMessages::ThrowException(TZozErr::ErrUnexpectedId, {String_ToUpperInvariant(name), Fw});
  AddParsedName(AddEmptyName(name));
}

void TBaseFormulaParser::GetAlpha(const TParseState& ps) {
  const int32_t start = ParsePos;
  int32_t firstColon = -1;
  TParseNumState st;
  while (!AtEnd() && ValidId(PeekChar(), firstColon, st)) {
    const char16_t c = PeekChar();
    NextCharPc();
    if (c == u':') firstColon = ParsePos;
  }
  const UString sOrig = Fw.substr(start, ParsePos - start);
  UString s = String_ToUpperInvariant(sOrig);
  const UString sNoColon = firstColon < 0 ? sOrig : Fw.substr(start, firstColon - 1 - start);
  const char16_t next = PeekChar();
  const bool hasNext = !AtEnd();

  if (firstColon < 0 && hasNext && next == u'(') return GetLambdaOrFunction(ps, sOrig, s);
  if (hasNext && next == ft(TFormulaToken::fmExternalRef)) return GetRef3d(s, ps);
  if (hasNext && next == ft(TFormulaToken::fmSingleQuote) && sOrig.size() > 1 && sOrig.back() == u':') {
    // A span of sheets whose last sheet is quoted: Sheet2:'My Sheet'!A1.
    const int32_t quotePos = ParsePos;
    const UString last = GetQuotedWord();
    if (!AtEnd() && PeekChar() == ft(TFormulaToken::fmExternalRef)) return GetRef3d(sOrig + last, ps);
    ParsePos = quotePos;
  }
  if (GetReference(start)) return;
  if (hasNext && next == u'[' && IsValidTableName(sOrig)) return GetTable2007Ref(u"", sOrig, ps);
  if (st.LastNumValid && GetNumber(s)) return;
  if (GetBool(s)) return;
  UString param = sOrig;
  if (IsLambdaParameter(param)) {
    AddParsedLambdaParameterReference(param);
    return;
  }
  if (firstColon >= 0) {
    ParsePos = firstColon - 1;
    s = String_ToUpperInvariant(sNoColon);
  }
  bool isInternal = false;
  const UString name = TXlsNamedRange::GetInternal(sNoColon, isInternal);
  if (GetNamedRange(name, WorkingSheet, true)) return;
  const bool allowed = ReadingXlsx || AllowEnteringUnknownFunctionsAndNames() || EnteringMacros;
  bool builtIn = isInternal;
  if (!isInternal && allowed && TXlsNamedRange::IsValidRangeName(s, builtIn) && !builtIn)
    return CreateSupportingName(name);
  TZozMessages::ThrowException(TZozErr::ErrUnexpectedId, {s, Fw});
}

// ---------------------------------------------------------------- functions

void TBaseFormulaParser::ReportFunction(const TCellFunctionData& func, int32_t argCount) {
  // The count travels in 8 bits: more would corrupt the token list.
  if (argCount > MaxArgCount) TZozMessages::ThrowException(TZozErr::ErrTooMuchArgs, {func.Get_Name()});
  AddParsedFunction(func, static_cast<uint8_t>(argCount));
}

void TBaseFormulaParser::CallValue(const TParseState& ps, bool once) {
  // The callee is the first argument of the call.
  do {
    // A parenthesised value counts its callee before reading (so "(x)()" has
    // an empty argument); a function's value counts it after.
    int32_t count = once ? 1 : 0;
    SkipWhiteSpace();
    GetFunctionArgs(nullptr, count, ps.WithDirectlyInFunction(true));
    ReportFunction(UserDefinedCallFunction(), once ? count : count + 1);
  } while (!once && !AtEnd() && PeekChar() == u'(');
}

void TBaseFormulaParser::GetLambdaOrFunction(const TParseState& ps, const UString& sOrig, const UString& s) {
  UString param = sOrig;
  if (IsLambdaParameter(param)) AddParsedLambdaParameterReference(param);
  else GetFunction(u"", s, sOrig, ps);
  if (!AtEnd() && PeekChar() == u'(') CallValue(ps, false);
}

void TBaseFormulaParser::GetFunction(const UString& externalLocation, const UString& functionName,
                                     const UString& originalCase, const TParseState& ps) {
  int32_t argCount = 0, extraArgCount = 0;
  const bool allowUnknown = ReadingXlsx || AllowEnteringUnknownFunctionsAndNames() || IsName(functionName);
  UString name = functionName;
  if (ReadingXlsx && StartsIgnoreCase(name, u"_xlfn.")) {
    name = name.substr(6);
    if (StartsIgnoreCase(name, u"_xlws.")) name = name.substr(6);
  }
  const TCellFunctionData* func = FuncNameArray(name);
  if (!func && HasWorkbook() && !name.empty()) {
    UString internalName;
    bool isExternal = false;
    const bool registered = GetUserDefinedFunction(name, internalName, isExternal);
    if (registered || allowUnknown) {
      const UString fnName = registered && !internalName.empty() ? internalName : originalCase;
      if (!registered) isExternal = ReadingXlsx && !externalLocation.empty();
      func = &UserDefinedCallFunction();
      if (!isExternal) {
        const int32_t nameIndex = EnsureAddInInternalName(fnName, false, CanModifyXls);
        if (nameIndex < 0) TZozMessages::ThrowException(TZozErr::ErrFunctionNotFound, {name, Fw});
        AddParsedName(nameIndex);
      } else if (!externalLocation.empty()) {
        AddParsedExternName(externalLocation, fnName);
      } else {
        int32_t es = -1, en = -1;
        if (!EnsureAddInExternalName(fnName, CanModifyXls, es, en))
          TZozMessages::ThrowException(TZozErr::ErrFunctionNotFound, {name, Fw});
        AddParsedExternName(es, en);
      }
      extraArgCount = 1;
      SkipWhiteSpace();
    }
  }
  if (!func) TZozMessages::ThrowException(TZozErr::ErrFunctionNotFound, {name, Fw});
  if (CanModifyXls && func->FutureInXls && HasWorkbook()) EnsureAddInInternalName(func->Get_FutureName(), true, true);
  GetFunctionArgs(func, argCount, ps.WithDirectlyInFunction(true));
  ReportFunction(*func, argCount + extraArgCount);
}

void TBaseFormulaParser::GetFunctionArgs(const TCellFunctionData* func, int32_t& argCount, const TParseState& ps0) {
  NextCharPc();  // "("
  LambdaParameters.AddFunction();
  struct TPopLambda {
    TLambdaParameterParseStack& S;
    ~TPopLambda() {
      if (S.Get_Count() > 0) S.RemoveFunction();
    }
  } popOnExit{LambdaParameters};
  (void)popOnExit;

  const bool isLambdaOrLet = func && (func->Get_Index() == LambdaIndex || func->Get_Index() == LetIndex);
  const bool isLet = func && func->Get_Index() == LetIndex;
  UString lastParamName, lastLambdaParamIsInvalid;
  bool lastParamOptional = false;
  TParseState ps = ps0;
  bool moreToCome = true;
  while (moreToCome) {
    bool isLambdaParam = false;
    const int32_t actualPos = ParsePos;
    if (func && !ps.ForcedArrayClass) ps.ForcedArrayClass = func->ParamType(argCount) == TFmReturnType::Array;
    if (isLambdaOrLet) {
      if (!lastLambdaParamIsInvalid.empty())
        TZozMessages::ThrowException(TZozErr::ErrInvalidLambdaParameterName, {lastLambdaParamIsInvalid, Fw});
      UString paramName;
      if (ReadLambdaParameter(argCount, isLet, paramName, lastParamOptional)) {
        isLambdaParam = true;
        if (!lastParamName.empty()) LambdaParameters.AddParam(lastParamName, Fw, ReadingXlsx, R1C1);
        lastParamName = paramName;
      } else {
        const bool namePosition = !isLet || argCount % 2 == 0;
        if (namePosition) {
          if (!lastParamName.empty()) LambdaParameters.AddParam(lastParamName, Fw, ReadingXlsx, R1C1);
          lastParamName.clear();
        }
        const int32_t exprStart = ParsePos;
        Expression(ps.WithOneMoreLevel());
        if (namePosition) lastLambdaParamIsInvalid = Fw.substr(exprStart, ParsePos - exprStart);
      }
    } else {
      Expression(ps.WithOneMoreLevel());
    }

    if (ParsePos == actualPos) {
      SkipWhiteSpace();
      if (argCount > 0 || (!AtEnd() && PeekChar() == u',')) {
        MakeLastWhitespaceNormal();
        AddParsedMissingArg();
      } else {
        if (StackWs.Get_Count() > 0) PopWhiteSpace();
        argCount--;
      }
    } else {
      if (func && !isLambdaParam)
        ConvertLastRefValueType(func->ParamType(argCount), ps, func->Get_DoesNotAlterArray());
      SkipWhiteSpace();
      DiscardNormalWhiteSpace();
    }

    if (AtEnd()) Raise(TZozErr::ErrUnexpectedEof);
    const char16_t c = PeekChar();
    if (c == ft(TFormulaToken::fmFunctionSep)) {
      NextCharPc();
      if (AtEnd()) Raise(TZozErr::ErrUnexpectedEof);
    } else if (c == ft(TFormulaToken::fmCloseParen)) {
      moreToCome = false;
    } else {
      UnexpectedChar(c, ParsePos);
    }
    argCount++;
  }
  if (AtEnd()) Raise(TZozErr::ErrMissingParen);
  NextCharPc();  // ")"
  if (func && (argCount < func->Get_MinArgCount() || argCount > func->Get_MaxArgCount()))
    TZozMessages::ThrowException(TZozErr::ErrInvalidNumberOfParams,
                                 {func->Get_Name(), func->Get_MinArgCount(), func->Get_MaxArgCount(), argCount});
}

bool TBaseFormulaParser::ReadLambdaParameter(int32_t paramPos, bool isLet, UString& paramName,
                                             bool& paramIsOptional) {
  paramName.clear();
  if (isLet && paramPos % 2 == 1) return false;
  const int32_t saveParsePos = ParsePos;
  while (!AtEnd() && Char_IsWhitespace(PeekChar())) NextCharPc();
  const int32_t nameStart = ParsePos;
  bool isFnOptional = false;
  if (!isLet && !AtEnd() && PeekChar() == u'[') {
    isFnOptional = true;
    NextCharPc();
  }
  auto readName = [&]() {
    const int32_t start = ParsePos;
    while (!AtEnd() && (ParsePos == start ? TLambdaParameterParseStack::IsValidFirstChar(PeekChar())
                                          : TLambdaParameterParseStack::IsValidParameterChar(PeekChar())))
      NextCharPc();
    return Fw.substr(start, ParsePos - start);
  };
  UString sOrig = readName();
  const bool isXlsxOptional = sOrig == u"_xlop";
  if (isFnOptional && isXlsxOptional)
    TZozMessages::ThrowException(TZozErr::ErrInvalidLambdaParameterName, {u"[" + sOrig, Fw});
  if ((sOrig == u"_xlpm" || isXlsxOptional) && !AtEnd() && PeekChar() == u'.') {
    NextCharPc();
    sOrig = readName();
  }
  if (isFnOptional) {
    if (AtEnd() || PeekChar() != u']') {
      ParsePos = saveParsePos;
      return false;
    }
    NextCharPc();
  }
  const int32_t nameEnd = ParsePos;
  while (!AtEnd() && Char_IsWhitespace(PeekChar())) NextCharPc();
  if (sOrig.empty() || AtEnd() || PeekChar() != u',') {
    ParsePos = saveParsePos;
    return false;
  }
  const bool optional = isXlsxOptional || isFnOptional;
  // The blanks and line breaks around the name print back where they were.
  EmitWhiteSpace(saveParsePos, nameStart, false);
  AddParsedLambdaParameterDefinition(sOrig, optional);
  if (EmitWhiteSpace(nameEnd, ParsePos, true)) AddParsedSpace(0, FormulaAttr::bitFSpace);
  paramName = sOrig;
  if (paramIsOptional && !optional)
    TZozMessages::ThrowException(TZozErr::ErrRequiredLambdaParameterAfterOptional, {sOrig, Fw});
  paramIsOptional = optional;
  return true;
}

// ---------------------------------------------------------------- constants

void TBaseFormulaParser::GetString() {
  if (AtEnd() || PeekChar() != u'"') Raise(TZozErr::ErrNotAString);
  NextCharPc();
  UString s;
  for (;;) {
    if (AtEnd()) Raise(TZozErr::ErrUnterminatedString);
    const char16_t c = PeekChar();
    if (c != u'"') {
      s += c;
      NextCharPc();
    } else if (HasPeek2() && Peek2Char() == u'"') {
      s += c;
      NextCharPc();
      NextCharPc();
    } else {
      break;
    }
  }
  NextCharPc();
  AddParsed(s);
}

void TBaseFormulaParser::GetError() {
  static const TZozFormulaErrorValue Errors[] = {
      TZozFormulaErrorValue::ErrNull,   TZozFormulaErrorValue::ErrDiv0,        TZozFormulaErrorValue::ErrValue,
      TZozFormulaErrorValue::ErrRef,    TZozFormulaErrorValue::ErrName,        TZozFormulaErrorValue::ErrNum,
      TZozFormulaErrorValue::ErrNA,     TZozFormulaErrorValue::ErrGettingData, TZozFormulaErrorValue::ErrCalc,
      TZozFormulaErrorValue::ErrSpill,  TZozFormulaErrorValue::ErrField};
  // "#REF!A1", "#REF!$A$1:$B$2", "#REF!A:A" once "#REF!" is read: a
  // reference to a deleted sheet, as such references print. False, with the
  // read position unchanged, when no reference follows.
  auto deletedSheetRef = [this] {
    if (AtEnd() || !(IsAZ(PeekChar()) || IsNumber(PeekChar()) || PeekChar() == ft(TFormulaToken::fmAbsoluteRef)))
      return false;
    const int32_t refStart = ParsePos;
    bool rowAbs, colAbs, fullRow, fullCol, refErr;
    int32_t row, col;
    GetOneReference(rowAbs, colAbs, row, col, fullRow, fullCol, refErr);
    if (!refErr) {
      if (!AtEnd() && PeekChar() == ft(TFormulaToken::fmRangeSep) &&
          GetSecondAreaPart(kDeletedSheetText, row, col, rowAbs, colAbs, fullRow, fullCol, -1))
        return true;
      if (!fullRow && !fullCol && row >= 1 && row <= MaxRow() && col >= 1 && col <= MaxCol() && IsValidEndPos(-1)) {
        AddParsed3dRef(kDeletedSheetText, row - 1, col - 1, rowAbs, colAbs);
        return true;
      }
    }
    ParsePos = refStart;
    return false;
  };
  const int32_t start = ParsePos;
  UString s;
  while (!AtEnd()) {
    NextCharPc();
    s = String_ToUpperInvariant(std::u16string_view(Fw).substr(start, ParsePos - start));
    bool more = false;
    for (TZozFormulaErrorValue e : Errors) {
      const UString text = TFormulaMessages::ErrString(e);
      if (text == s) {
        if (e != TZozFormulaErrorValue::ErrRef) AddParsed(e);
        else if (!deletedSheetRef()) AddParsedRefErr();
        return;
      }
      if (text.size() > s.size() && StartsWith(text, s)) more = true;
    }
    if (!more) break;
  }
  TZozMessages::ThrowException(TZozErr::ErrUnexpectedId, {s, Fw});
}

void TBaseFormulaParser::GetArray() {
  if (AtEnd() || PeekChar() != ft(TFormulaToken::fmOpenArray)) UnexpectedChar(PeekChar(), ParsePos);
  NextCharPc();
  int32_t rows = 1, cols = 1, expectedCols = 0;
  UString param;
  std::vector<TSingleFormulaValue> values;
  while (!AtEnd() && PeekChar() != ft(TFormulaToken::fmCloseArray)) {
    const char16_t c = PeekChar();
    NextCharPc();
    if (c == ft(TFormulaToken::fmArrayRowSep)) {
      if (rows == 1) expectedCols = cols;
      else if (cols != expectedCols) Raise(TZozErr::ErrArrayNotSquared);
      rows++;
      cols = 1;
      values.push_back(GetSimpleValue(param));
      param.clear();
    } else if (c == ft(TFormulaToken::fmArrayColSep)) {
      cols++;
      values.push_back(GetSimpleValue(param));
      param.clear();
    } else if (c == u'"') {
      ReadQuotedArrayString(param);
    } else {
      param += c;
    }
  }
  values.push_back(GetSimpleValue(param));
  if ((rows > 1 && expectedCols != cols) || static_cast<int64_t>(values.size()) != static_cast<int64_t>(rows) * cols)
    Raise(TZozErr::ErrArrayNotSquared);
  if (AtEnd()) Raise(TZozErr::ErrMissingParen);
  NextCharPc();
  std::vector<std::vector<TSingleFormulaValue>> data(rows);
  for (int32_t r = 0; r < rows; ++r)
    data[r].assign(values.begin() + static_cast<ptrdiff_t>(r) * cols,
                   values.begin() + static_cast<ptrdiff_t>(r + 1) * cols);
  AddParsedArray(data);
}

void TBaseFormulaParser::ReadQuotedArrayString(UString& param) {
  for (char16_t c : param)
    if (!Char_IsWhitespace(c))
      TZozMessages::ThrowException(TZozErr::ErrInvalidArrayMember, {param + u"\" ", Fw});
  param = u"\"";
  for (;;) {
    if (AtEnd()) Raise(TZozErr::ErrUnterminatedString);
    const char16_t c = PeekChar();
    param += c;
    NextCharPc();
    if (c == u'"') {
      if (!AtEnd() && PeekChar() == u'"') {
        param += c;
        NextCharPc();
      } else {
        return;
      }
    }
  }
}

UString TBaseFormulaParser::UnQuote(const UString& s) {
  UString r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'"') {
      if (i + 1 >= s.size() || s[i + 1] != u'"') TZozMessages::ThrowException(TZozErr::ErrUnterminatedString, {s});
      ++i;
    }
    r += s[i];
  }
  return r;
}

TSingleFormulaValue TBaseFormulaParser::GetSimpleValue(const UString& s0) const {
  size_t a = 0, b = s0.size();
  while (a < b && Char_IsWhitespace(s0[a])) ++a;
  while (b > a && Char_IsWhitespace(s0[b - 1])) --b;
  const UString s = s0.substr(a, b - a);
  if (s.empty()) Raise(TZozErr::ErrEmptyArrayMember);
  if (s[0] == u'"') {
    if (s.size() < 2 || s.back() != u'"') TZozMessages::ThrowException(TZozErr::ErrUnterminatedString, {s});
    return TSingleFormulaValue(UnQuote(s.substr(1, s.size() - 2)));
  }
  if (SameTextIgnoreCase(s, u"TRUE")) return TSingleFormulaValue(true);
  if (SameTextIgnoreCase(s, u"FALSE")) return TSingleFormulaValue(false);
  if (s[0] == u'#') {
    const int32_t code = TFormulaMessages::StringToErrCode(s, true);
    return TSingleFormulaValue(static_cast<TZozFormulaErrorValue>(code));
  }
  double d;
  if (ConvertToNumber(s, CultureInfo::InvariantCulture, d)) return TSingleFormulaValue(d);
  TZozMessages::ThrowException(TZozErr::ErrInvalidArrayMember, {s0, Fw});
}

// ---------------------------------------------------------------- references

int32_t TBaseFormulaParser::MaxRow() const { return TZozConsts::MaxRowCount(); }
int32_t TBaseFormulaParser::MaxCol() const { return TZozConsts::MaxColCount(); }

void TBaseFormulaParser::ReadA1Ref(bool& rowAbs, bool& colAbs, int32_t& row, int32_t& col, bool& fullRow,
                                   bool& fullCol) {
  bool dollar = false;
  if (!AtEnd() && PeekChar() == ft(TFormulaToken::fmAbsoluteRef)) {
    colAbs = true;
    dollar = true;
    NextCharPc();
  }
  col = 0;
  bool letters = false;
  while (!AtEnd() && IsAZ(PeekChar()) && col <= MaxCol()) {
    col = col * ATo1(u'Z') + ATo1(PeekChar());
    fullRow = false;
    letters = true;
    NextCharPc();
  }
  if (dollar && !letters) {
    colAbs = false;
    rowAbs = true;
  } else if (!AtEnd() && PeekChar() == ft(TFormulaToken::fmAbsoluteRef)) {
    rowAbs = true;
    NextCharPc();
  }
  row = 0;
  while (!AtEnd() && PeekChar() >= u'0' && PeekChar() <= u'9' && row <= MaxRow()) {
    row = row * 10 + (PeekChar() - u'0');
    fullCol = false;
    NextCharPc();
  }
}

void TBaseFormulaParser::GetOneReference(bool& rowAbs, bool& colAbs, int32_t& row, int32_t& col, bool& fullRow,
                                         bool& fullCol, bool& refErr) {
  rowAbs = colAbs = ForceAbsolute;
  refErr = false;
  fullRow = fullCol = true;
  if (!AtEnd() && PeekChar() == u'#') {
    refErr = GetRefErr();
    row = col = -1;
    fullRow = fullCol = false;
    return;
  }
  if (!R1C1) {
    ReadA1Ref(rowAbs, colAbs, row, col, fullRow, fullCol);
  } else if (!TCellAddress::ReadR1C1Ref(Fw, ParsePos, ForceAbsolute, CurrentRow, CurrentCol, rowAbs, colAbs, row, col,
                                        fullRow, fullCol, MaxFormulaLen)) {
    row = col = -1;
    return;
  }
  if (fullCol) rowAbs = true;
  if (fullRow) colAbs = true;
}

bool TBaseFormulaParser::GetRefErr() {
  const UString ref = TFormulaMessages::ErrString(TZozFormulaErrorValue::ErrRef);
  for (char16_t c : ref) {
    if (AtEnd() || PeekChar() != c) return false;
    NextCharPc();
  }
  return true;
}

bool TBaseFormulaParser::IsValidEndPos(int32_t endPos) const {
  if (endPos >= 0 && ParsePos < endPos) return PeekChar() == u':';
  if (AtEnd()) return true;
  return !IsAlpha(PeekChar()) && !IsNumber(PeekChar());
}

bool TBaseFormulaParser::GetReference(int32_t startPos) {
  const int32_t endPos = ParsePos;
  ParsePos = startPos;
  if (ReadReference(endPos)) return true;
  ParsePos = endPos;
  return false;
}

void TBaseFormulaParser::GetReference() {
  const int32_t start = ParsePos;
  if (ReadReference(-1)) return;
  TZozMessages::ThrowException(TZozErr::ErrUnexpectedId,
                               {String_ToUpperInvariant(std::u16string_view(Fw).substr(start, ParsePos - start)), Fw});
}

bool TBaseFormulaParser::ReadReference(int32_t endPos) {
  bool rowAbs, colAbs, fullRow, fullCol, refErr;
  int32_t row, col;
  GetOneReference(rowAbs, colAbs, row, col, fullRow, fullCol, refErr);
  if (refErr) TZozMessages::ThrowException(TZozErr::ErrInternal);
  if (!fullRow && !fullCol && (row < 1 || row > MaxRow() || col < 1 || col > MaxCol())) return false;
  if (R1C1 && fullRow != fullCol) {
    if (IsValidEndPos(endPos)) {
      if (fullRow && row >= 1 && row <= MaxRow()) {
        AddParsedArea(row - 1, row - 1, 0, MaxCol() - 1, rowAbs, rowAbs, colAbs, colAbs);
        return true;
      }
      if (fullCol && col >= 1 && col <= MaxCol()) {
        AddParsedArea(0, MaxRow() - 1, col - 1, col - 1, rowAbs, rowAbs, colAbs, colAbs);
        return true;
      }
    }
    return false;
  }
  if (!AtEnd() && PeekChar() == ft(TFormulaToken::fmRangeSep) &&
      GetSecondAreaPart(u"", row, col, rowAbs, colAbs, fullRow, fullCol, endPos))
    return IsValidEndPos(endPos);
  if (fullRow || fullCol) return false;
  if (!IsValidEndPos(endPos)) return false;
  AddParsedRef(row - 1, col - 1, rowAbs, colAbs);
  return true;
}

bool TBaseFormulaParser::GetSecondAreaPart(const UString& externSheet, int32_t row1, int32_t col1, bool rowAbs1,
                                           bool colAbs1, bool fullRow1, bool fullCol1, int32_t endPos) {
  const int32_t actualPos = ParsePos;
  NextCharPc();
  bool rowAbs2, colAbs2, fullRow2, fullCol2, refErr;
  int32_t row2, col2;
  GetOneReference(rowAbs2, colAbs2, row2, col2, fullRow2, fullCol2, refErr);
  if (refErr) {
    ParsePos = actualPos;
    return false;
  }
  if (fullRow1 && fullRow2) {
    col1 = 1;
    col2 = MaxCol();
  }
  if (fullCol1 && fullCol2) {
    row1 = 1;
    row2 = MaxRow();
  }
  auto inBounds = [&](int32_t r, int32_t c) { return r >= 1 && r <= MaxRow() && c >= 1 && c <= MaxCol(); };
  if (!inBounds(row1, col1) || !inBounds(row2, col2) || !IsValidEndPos(endPos)) {
    ParsePos = actualPos;
    return false;
  }
  if (!externSheet.empty())
    AddParsed3dArea(externSheet, row1 - 1, row2 - 1, col1 - 1, col2 - 1, rowAbs1, rowAbs2, colAbs1, colAbs2);
  else
    AddParsedArea(row1 - 1, row2 - 1, col1 - 1, col2 - 1, rowAbs1, rowAbs2, colAbs1, colAbs2);
  return true;
}

void TBaseFormulaParser::GetRef3d(const UString& s, const TParseState& ps) {
  if (AtEnd() || PeekChar() != ft(TFormulaToken::fmExternalRef)) UnexpectedChar(PeekChar(), ParsePos);
  NextCharPc();
  GetGeneric3dRef(s, ps);
}

UString TBaseFormulaParser::ReadWord() {
  const int32_t start = ParsePos;
  TParseNumState st;
  while (!AtEnd() && PeekChar() != u':' && ValidId(PeekChar(), 0, st)) NextCharPc();
  return Fw.substr(start, ParsePos - start);
}

void TBaseFormulaParser::GetGeneric3dRef(const UString& externSheet, const TParseState& ps) {
  const int32_t savedPos = ParsePos;
  const UString slo = ReadWord();
  UString sloq = slo;
  if (slo.empty() && !AtEnd() && PeekChar() == u'\'') sloq = GetQuotedWord();
  const UString sup = String_ToUpperInvariant(slo);
  const int32_t sParsedPos = ParsePos;
  if (!AtEnd() && PeekChar() == u'(') return GetFunction(externSheet, sup, slo, ps);
  ParsePos = savedPos;
  bool rowAbs, colAbs, fullRow, fullCol, refErr;
  int32_t row, col;
  GetOneReference(rowAbs, colAbs, row, col, fullRow, fullCol, refErr);
  if (refErr) return AddParsed3dRefErr(externSheet);
  if (!AtEnd() && PeekChar() == ft(TFormulaToken::fmRangeSep) &&
      GetSecondAreaPart(externSheet, row, col, rowAbs, colAbs, fullRow, fullCol, -1))
    return;
  if (R1C1 && fullRow != fullCol) {
    if (fullRow && row >= 1 && row <= MaxRow())
      return AddParsed3dArea(externSheet, row - 1, row - 1, 0, MaxCol() - 1, rowAbs, rowAbs, colAbs, colAbs);
    if (fullCol && col >= 1 && col <= MaxCol())
      return AddParsed3dArea(externSheet, 0, MaxRow() - 1, col - 1, col - 1, rowAbs, rowAbs, colAbs, colAbs);
  }
  if (!fullRow && !fullCol && row >= 1 && row <= MaxRow() && col >= 1 && col <= MaxCol() &&
      (AtEnd() || (!IsAlpha(PeekChar()) && !IsNumber(PeekChar()) && PeekChar() != u'.')))
    return AddParsed3dRef(externSheet, row - 1, col - 1, rowAbs, colAbs);
  ParsePos = sParsedPos;
  if (!AtEnd() && PeekChar() == u'[' && IsValidTableName(sup)) return GetTable2007Ref(externSheet, slo, ps);
  AddParsedExternName(externSheet, sloq);
}

UString TBaseFormulaParser::GetQuotedWord() {
  if (AtEnd() || PeekChar() != ft(TFormulaToken::fmSingleQuote)) UnexpectedChar(PeekChar(), ParsePos);
  NextCharPc();
  UString s;
  for (;;) {
    if (AtEnd()) Raise(TZozErr::ErrUnterminatedString);
    const char16_t c = PeekChar();
    NextCharPc();
    if (c != u'\'') {
      s += c;
    } else if (!AtEnd() && PeekChar() == u'\'') {
      s += c;
      NextCharPc();
    } else {
      return s;
    }
  }
}

void TBaseFormulaParser::GetQuotedRef3d(const TParseState& ps) {
  const UString s = GetQuotedWord();
  if (!AtEnd() && PeekChar() == ft(TFormulaToken::fmExternalRef)) return GetRef3d(s, ps);
  if (!AtEnd() && PeekChar() == u':') {
    // A span of sheets whose first sheet is quoted: 'My Sheet':Sheet3!A1 or
    // 'My Sheet':'Other Sheet'!A1.
    const int32_t colonPos = ParsePos;
    NextCharPc();
    const UString last = !AtEnd() && PeekChar() == ft(TFormulaToken::fmSingleQuote) ? GetQuotedWord() : ReadWord();
    if (!last.empty() && !AtEnd() && PeekChar() == ft(TFormulaToken::fmExternalRef))
      return GetRef3d(s + u":" + last, ps);
    ParsePos = colonPos;
  }
  AddParsedExternName(u"", s);
}

void TBaseFormulaParser::GetExternRef3d(const TParseState& ps) {
  const int32_t bracketPos = ParsePos;
  if (AtEnd() || PeekChar() != ft(TFormulaToken::fmWorkbookOpen)) UnexpectedChar(PeekChar(), ParsePos);
  UString s = u"[";
  NextCharPc();
  int32_t depth = 0;
  for (;;) {
    if (AtEnd()) TZozMessages::ThrowException(TZozErr::ErrMissingSquareBracket, {Fw, bracketPos});
    const char16_t c = PeekChar();
    if (c == u'\'') {
      // An escaped character of a column name ("[Col'[]"): taken as it is.
      s += c;
      NextCharPc();
      if (AtEnd()) TZozMessages::ThrowException(TZozErr::ErrMissingSquareBracket, {Fw, bracketPos});
      s += PeekChar();
      NextCharPc();
      continue;
    }
    if (c == ft(TFormulaToken::fmWorkbookClose)) {
      if (depth == 0) break;
      depth--;
    } else if (c == u'[') {
      depth++;
    }
    s += c;
    NextCharPc();
  }
  s += PeekChar();
  NextCharPc();
  if ((AtEnd() || (!IsAlpha(PeekChar()) && PeekChar() != u'!')) && ReadStructRef(s)) return;
  while (!AtEnd() && PeekChar() != ft(TFormulaToken::fmExternalRef)) {
    s += PeekChar();
    NextCharPc();
  }
  if (AtEnd()) TZozMessages::ThrowException(TZozErr::ErrInvalid3DRef, {s, Fw});
  GetRef3d(s, ps);
}

bool TBaseFormulaParser::IsValidTableName(const UString& s) { return !TCellAddress::NameIsReserved(s); }

bool TBaseFormulaParser::ReadStructRef(const UString& s) {
  if (!HasWorkbook()) return false;
  const UString table = GetTableName(WorkingSheet, CurrentRow + 1, CurrentCol + 1);
  // In xlsx reading the tables come after the cells: the reference stays
  // pending, and the table is the one holding the cell when it is resolved.
  if (!ReadingXlsx && (table.empty() || !HasTable(table))) return false;
  AddParsedStructRef(-1, table, s.substr(1, s.size() - 2));
  return true;
}

void TBaseFormulaParser::GetTable2007Ref(const UString& externSheet, const UString& table, const TParseState&) {
  if (!ReadingXlsx && externSheet.empty() && !HasTable(table))
    TZozMessages::ThrowException(TZozErr::ErrInvalidTable, {table, ParsePos, Fw});
  if (AtEnd() || PeekChar() != u'[') UnexpectedChar(PeekChar(), ParsePos);
  int32_t depth = 1;
  NextCharPc();
  UString structRef;
  while (!AtEnd() && depth > 0) {
    const char16_t c = PeekChar();
    structRef += c;
    if (c == u'\'') {
      NextCharPc();
      if (AtEnd()) Raise(TZozErr::ErrUnexpectedEof);
      structRef += PeekChar();
    } else if (c == u'[') {
      depth++;
    } else if (c == u']') {
      depth--;
    }
    NextCharPc();
  }
  if (depth > 0 || structRef.empty() || structRef.back() != u']') UnexpectedChar(PeekChar(), ParsePos);
  const int32_t extSheet = externSheet.empty() ? -1 : GetExternSheetOfTable(externSheet);
  AddParsedStructRef(extSheet, table, structRef.substr(0, structRef.size() - 1));
}

}  // namespace dedodiv
