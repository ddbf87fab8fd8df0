#include "spreadsheet/core/formula_stacks.h"

namespace dedodiv {

void TWhiteSpaceStack::Push(const TWhiteSpace& whiteSpace) { FList.Push(whiteSpace); }

TWhiteSpace TWhiteSpaceStack::Pop() { return FList.Pop(); }

void TWhiteSpaceStack::NormalizeLastWhiteSpace() {
  const TWhiteSpace top = FList.Peek();
  if (top.SpaceCount > 0 || top.EnterCount > 0) {
    FList.Pop();
    FList.Push(TWhiteSpace::Create(top.EnterCount, FormulaAttr::bitFEnter, top.SpaceCount, FormulaAttr::bitFSpace));
  }
}

void TStringStack::Push(const UString& text) { FList.Push(text); }

UString TStringStack::Pop() { return FList.Pop(); }

void TFormulaStack::Push(const UString& text) {
  TStringStack::Push(text);
  FmSpaces.clear();
  FmPreSpaces.clear();
  FmPostSpaces.clear();
}

}  // namespace dedodiv
