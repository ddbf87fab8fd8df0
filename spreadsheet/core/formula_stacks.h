#pragma once
// Stacks used while a formula is parsed or printed: the pending strings, and
// the whitespace that belongs to the tokens in between, so that a formula
// keeps its blanks and line breaks from text to tokens and back.

#include <cstdint>
#include <string>

#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/object_base.h"

namespace dedodiv {

using UString = std::u16string;

// The kinds of whitespace around formula tokens (the space types of the BIFF8
// attribute token).
enum class FormulaAttr : uint8_t {
  bitFSpace = 0,         // blanks before the next token
  bitFEnter = 1,         // line breaks before the next token
  bitFPreSpace = 2,      // blanks before an opening parenthesis
  bitFPreEnter = 3,      // line breaks before an opening parenthesis
  bitFPostSpace = 4,     // blanks before a closing parenthesis
  bitFPostEnter = 5,     // line breaks before a closing parenthesis
  bitFPreFmlaSpace = 6,  // blanks before the formula's equals sign
};

struct TWhiteSpace {
  uint8_t EnterCount = 0;
  FormulaAttr EnterKind = FormulaAttr::bitFEnter;
  uint8_t SpaceCount = 0;
  FormulaAttr SpaceKind = FormulaAttr::bitFSpace;

  static TWhiteSpace Create(uint8_t enterCount, FormulaAttr enterKind, uint8_t spaceCount, FormulaAttr spaceKind) {
    return TWhiteSpace{enterCount, enterKind, spaceCount, spaceKind};
  }
  static TWhiteSpace Empty() { return Create(0, FormulaAttr::bitFEnter, 0, FormulaAttr::bitFSpace); }
  friend bool operator==(const TWhiteSpace&, const TWhiteSpace&) = default;
};

class TWhiteSpaceStack : public TDedoDivObject {
 public:

  virtual void Push(const TWhiteSpace& whiteSpace);
  // The top record, removed; raises "Index out of bounds" when empty.
  TWhiteSpace Pop();
  int32_t Get_Count() const { return FList.Get_Count(); }

  // When the top record holds blanks or line breaks, turns its kinds into
  // the kinds for the next token, keeping the counts. Raises "Index out of
  // bounds" when empty.
  void NormalizeLastWhiteSpace();

 private:
  TuStack<TWhiteSpace> FList;
};

class TStringStack : public TDedoDivObject {
 public:

  virtual void Push(const UString& text);
  // The top string, removed; raises "Index out of bounds" when empty.
  UString Pop();
  int32_t Get_Count() const { return FList.Get_Count(); }

 private:
  TuStack<UString> FList;
};

class TFormulaStack : public TStringStack {
 public:
  // Pushes `text` and empties the collected whitespace, which now belongs to
  // what was pushed.
  void Push(const UString& text) override;

  UString FmSpaces;      // whitespace for the next token
  UString FmPreSpaces;   // whitespace before an opening parenthesis
  UString FmPostSpaces;  // whitespace before a closing parenthesis
};

}  // namespace dedodiv
