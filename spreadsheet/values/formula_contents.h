#pragma once
// The content of a formula cell: its text (starting with "="), its cached
// result and the block of cells it shares with an array formula or data
// table; and the small state the sheet model reads formula cells with.
// A zero-filled span is one cell that is its own top-left corner.

#include <cstdint>
#include <string>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

using UString = std::u16string;

struct TFormulaSpan {
  int32_t FRowSpan = 0;  // rows minus 1
  int32_t FColSpan = 0;  // columns minus 1
  bool FIsNotTopLeft = false;

  // One row, one column, top-left.
  static TFormulaSpan Create() { return TFormulaSpan(); }
  static TFormulaSpan Create(int32_t rowSpan, int32_t colSpan, bool isTopLeft) {
    return TFormulaSpan{rowSpan - 1, colSpan - 1, !isTopLeft};
  }

  int32_t Get_RowSpan() const { return FRowSpan + 1; }
  void Set_RowSpan(int32_t value) { FRowSpan = value - 1; }
  int32_t Get_ColSpan() const { return FColSpan + 1; }
  void Set_ColSpan(int32_t value) { FColSpan = value - 1; }
  bool Get_IsTopLeft() const { return !FIsNotTopLeft; }
  void Set_IsTopLeft(bool value) { FIsNotTopLeft = !value; }
  bool Get_IsOneCell() const { return Get_RowSpan() <= 1 && Get_ColSpan() <= 1; }
  int32_t RowSpan() const { return Get_RowSpan(); }
  int32_t ColSpan() const { return Get_ColSpan(); }
  bool IsTopLeft() const { return Get_IsTopLeft(); }
  bool IsOneCell() const { return Get_IsOneCell(); }

  bool Equals(const TFormulaSpan& other) const {
    return Get_RowSpan() == other.Get_RowSpan() && Get_ColSpan() == other.Get_ColSpan() &&
           Get_IsTopLeft() == other.Get_IsTopLeft();
  }
  friend bool operator==(const TFormulaSpan& a, const TFormulaSpan& b) { return a.Equals(b); }
};

struct TFormula {
  TSingleFormulaValue FFormulaResult;
  UString FText;
  TFormulaSpan Span;

  static TFormula Create() { return TFormula(); }
  static TFormula Create(UString text) { return TFormula{TSingleFormulaValue(), std::move(text), TFormulaSpan()}; }
  static TFormula Create(UString text, const TSingleFormulaValue& result) {
    return TFormula{result, std::move(text), TFormulaSpan()};
  }
  static TFormula Create(UString text, const TSingleFormulaValue& result, const TFormulaSpan& span) {
    return TFormula{result, std::move(text), span};
  }
  // A formula without text: the cells the sheet model creates before it
  // knows the formula.
  static TFormula Null() { return TFormula(); }

  const UString& Get_Text() const { return FText; }
  const UString& Text() const { return FText; }
  void Set_Text(UString value) { FText = std::move(value); }
  const TSingleFormulaValue& Get_FormulaResult() const { return FFormulaResult; }
  const TSingleFormulaValue& FormulaResult() const { return FFormulaResult; }

  // Same span and the same text (case-sensitive); the cached results do not count.
  bool Equals(const TFormula& other) const { return Span == other.Span && FText == other.FText; }
  friend bool operator==(const TFormula& a, const TFormula& b) { return a.Equals(b); }
};

struct TWState {
  TReferenceStyle FormulaReferenceStyle = TReferenceStyle::A1;
  // A reader that wants only values: the formula text need not be made.
  bool IgnoreFormulaText = false;

  bool Get_IsR1C1() const { return FormulaReferenceStyle == TReferenceStyle::R1C1; }
  bool IsR1C1() const { return Get_IsR1C1(); }
};

}  // namespace dedodiv
