#pragma once
// The report of a verifying recalculation: each formula feature the engine
// could not compute, recorded once, in the order first met. The workbook
// sets the cell being computed before each cell; new entries take it.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

using UString = std::u16string;
enum class TUnsupportedFormulaErrorType : int32_t;

class TUnsupportedFormula : public TDedoDivObject {
 public:
  TUnsupportedFormula(TUnsupportedFormulaErrorType errorType, const TCellAddress& cell, UString functionName,
                      UString fileName, std::vector<TCellAddressWithFileName> stackTrace);

  TUnsupportedFormulaErrorType ErrorType() const { return FErrorType; }
  const TCellAddress& Cell() const { return FCell; }
  const UString& FunctionName() const { return FFunctionName; }
  const UString& FileName() const { return FFileName; }
  // For a circular reference the chain of cells that formed it; else empty.
  const std::vector<TCellAddressWithFileName>& StackTrace() const { return FStackTrace; }

  // Same kind, cell, names and trace; the trace is not hashed.
  bool Equals(const TDedoDivObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TUnsupportedFormula"; }

 private:
  TUnsupportedFormulaErrorType FErrorType;
  TCellAddress FCell;
  UString FFunctionName;
  UString FFileName;
  std::vector<TCellAddressWithFileName> FStackTrace;
};

class TUnsupportedFormulaList : public TDedoDivObject {
 public:
  int32_t Count() const { return int32_t(FList.size()); }
  const TUnsupportedFormula& Item(int32_t index) const;
  // Appends the entry unless an equal one is there (the entry is then dropped).
  void Add(std::unique_ptr<TUnsupportedFormula> entry);
  const char* ClassName() const noexcept override { return "TUnsupportedFormulaList"; }

  // The cell being computed now.
  TCellAddress CellAddress;

 private:
  struct THash {
    size_t operator()(const TUnsupportedFormula* f) const { return size_t(uint32_t(f->GetHashCode())); }
  };
  struct TEqual {
    bool operator()(const TUnsupportedFormula* a, const TUnsupportedFormula* b) const { return a->Equals(b); }
  };
  std::vector<std::unique_ptr<TUnsupportedFormula>> FList;
  std::unordered_set<const TUnsupportedFormula*, THash, TEqual> FUsedCells;
};

// One replacement a replace run offers its handler: the cell (from 1), the
// number of the replacement in the run (from 1), and the format and value
// the cell is about to get, both of which the handler may change. Setting
// SkipReplacement leaves the cell as it is; the replacement still counts.
class TReplaceAction : public TDedoDivObject {
 public:
  TReplaceAction(int32_t row, int32_t col, int32_t replacementNumber, int32_t xf, TCellValue cellValue)
      : FRow(row), FCol(col), FXF(xf), FReplacementNumber(replacementNumber), FValue(std::move(cellValue)) {}

  int32_t Row() const { return FRow; }
  int32_t Col() const { return FCol; }
  int32_t ReplacementNumber() const { return FReplacementNumber; }
  int32_t Get_XF() const { return FXF; }
  void Set_XF(int32_t value) { FXF = value; }
  const TCellValue& Get_CellValue() const { return FValue; }
  void Set_CellValue(const TCellValue& value) { FValue = value; }
  bool SkipReplacement = false;
  const char* ClassName() const noexcept override { return "TReplaceAction"; }

 private:
  int32_t FRow;
  int32_t FCol;
  int32_t FXF;
  int32_t FReplacementNumber;
  TCellValue FValue;
};

}  // namespace dedodiv
