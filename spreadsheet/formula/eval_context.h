#pragma once
// The context that travels with every evaluation call: where the formula
// lives (TWorkbookInfo), the mutable state of one evaluation (TCalcState) and
// the empty stack record kept so that every evaluation signature has the
// same shape. The workbook is borrowed; the state owns its LAMBDA stack and
// the objects made for LAMBDA functions.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

class TFormulaWorkbook;
// The stack of LAMBDA parameter frames (lambda_let.h).
class TLambdaFrames;

// A cell of a workbook for the what-if substitution; counted from 1.
struct TOne3DCellRef {
  int32_t Sheet = 0;
  int32_t Row = 0;
  int32_t Col = 0;

  bool IsCell(int32_t sheet, int32_t row, int32_t col) const { return Sheet == sheet && Row == row && Col == col; }
  bool IsEmpty() const { return Sheet <= 0 || Row <= 0 || Col <= 0; }
  void Clear() { Sheet = Row = Col = 0; }
};

// Carries no data; forwarded unchanged through every evaluation call.
struct TCalcStack {
  uint8_t Placeholder = 0;
  static TCalcStack Create() { return TCalcStack(); }
};

class TDebugItem : public TDedoDivObject {
 public:
  UString Tag;
  TCellValue Value;
  int32_t Level = 0;
};

class TDebugStack : public TDedoDivObject {
 public:
  std::vector<std::unique_ptr<TDebugItem>> FList;
  int32_t Level = 0;
};

class TWorkbookInfo : public TDedoDivObject {
 public:
  TWorkbookInfo(TFormulaWorkbook* xls, int32_t sheetIndexBase1, int32_t row, int32_t col, int32_t rowCount,
                int32_t colCount, int32_t rowOfs, int32_t colOfs, bool isArrayFormula);
  TWorkbookInfo(const TWorkbookInfo&) = default;
  TWorkbookInfo& operator=(const TWorkbookInfo&) = default;

  // Every field copied; the workbook and the debug stack are shared.
  std::unique_ptr<TWorkbookInfo> ShallowClone() const { return std::make_unique<TWorkbookInfo>(*this); }
  // Replaces the workbook and re-reads its date system.
  void SetXls(TFormulaWorkbook* xls);
  // Forwarded to the workbook; nothing without one.
  void AddUnsupported(TUnsupportedFormulaErrorType kind, const UString& text) const;

  TFormulaWorkbook* Xls = nullptr;
  int32_t SheetIndexBase1 = 0;
  int32_t Row = 0;
  int32_t Col = 0;
  int32_t RowCount = 0;
  int32_t ColCount = 0;
  int32_t RowOfs = 0;
  int32_t ColOfs = 0;
  int32_t SumProductCount = 0;
  bool IsArrayFormula = false;
  // The formula itself is an array formula; IsArrayFormula is also set
  // while a plain formula reads an argument as an array, this is not.
  bool EnteredAsArray = false;
  bool EvaluatingReportExpression = false;
  TDebugStack* DebugStack = nullptr;
  int32_t FullDataSetIndex = 0;
  bool Dates1904 = false;
};

class TCalcState : public TDedoDivObject {
 public:
  TCalcState();
  TCalcState(const TCalcState&) = delete;
  TCalcState& operator=(const TCalcState&) = delete;
  ~TCalcState() override;

  // Copies the options, the abort flag and the what-if substitution; the
  // circular, indirect-array and address-result flags start false and the
  // LAMBDA stack and list start empty.
  std::unique_ptr<TCalcState> Clone() const;
  // Back to the initial state; LambdaFunctions keeps its content.
  void Clear();

  bool IgnoreHidden = false;
  // Leave out the rows a filter hides (SUBTOTAL, whatever its function
  // number); IgnoreHidden leaves those out too.
  bool IgnoreFiltered = false;
  bool IgnoreErrors = false;
  bool InSubTotal = false;
  bool Aborted = false;
  int32_t WhatIfRow = 0;
  int32_t WhatIfCol = 0;
  int32_t WhatIfSheet = 0;
  TOne3DCellRef TableRowCell;
  TOne3DCellRef TableColCell;
  TCellValue TableRowValue;
  TCellValue TableColValue;
  bool HasCircularRefs = false;
  bool AllowIndirectArrays = false;
  bool TAddressResult = false;
  std::unique_ptr<TLambdaFrames> LambdaParameters;
  std::vector<std::unique_ptr<TDedoDivObject>> LambdaFunctions;
};

struct TCalcStateAndStack {
  TCalcState* CalcState = nullptr;
  TCalcStack CalcStack;

  static TCalcStateAndStack Create(TCalcState* calcState, TCalcStack calcStack) {
    return TCalcStateAndStack{calcState, calcStack};
  }
};

}  // namespace dedodiv
