#include "spreadsheet/core/formula_stacks.h"

#include <utility>

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

namespace {

[[noreturn]] void RaiseIndexOutOfBounds() { throw EDedoDivException(u"Index out of bounds"); }

}  // namespace

void TWhiteSpaceStack::Push(const TWhiteSpace& whiteSpace) { FList.push_back(whiteSpace); }

TWhiteSpace TWhiteSpaceStack::Pop() {
  if (FList.empty()) RaiseIndexOutOfBounds();
  const TWhiteSpace top = FList.back();
  FList.pop_back();
  return top;
}

void TWhiteSpaceStack::NormalizeLastWhiteSpace() {
  if (FList.empty()) RaiseIndexOutOfBounds();
  TWhiteSpace& top = FList.back();
  if (top.SpaceCount > 0 || top.EnterCount > 0)
    top = TWhiteSpace::Create(top.EnterCount, FormulaAttr::bitFEnter, top.SpaceCount, FormulaAttr::bitFSpace);
}

void TStringStack::Push(const UString& text) { FList.push_back(text); }

UString TStringStack::Pop() {
  if (FList.empty()) RaiseIndexOutOfBounds();
  UString top = std::move(FList.back());
  FList.pop_back();
  return top;
}

void TFormulaStack::Push(const UString& text) {
  TStringStack::Push(text);
  FmSpaces.clear();
  FmPreSpaces.clear();
  FmPostSpaces.clear();
}

}  // namespace dedodiv
