#pragma once
// A structured reference as a token: the table name as written, the parsed
// arguments, printing with the table's current column names, renaming the
// table, and the completion of tokens read from xlsx before their tables
// (TPendingStructRef, kept by the xlsx reader for one load).
//
// The token class is declared with the other token classes; its bodies are
// here. Evaluation resolves the reference against the
// table's current definition every time, writing column ids it resolves
// from names back into the token.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/formula/struct_ref_args.h"

namespace dedodiv {

// A structured reference of a workbook opened in virtual mode: only the
// text is kept; it evaluates to #N/A.
class TVirtualModeStructRefToken final : public TBaseParsedToken {
 public:
  TVirtualModeStructRefToken(UString table, UString args)
      : TBaseParsedToken(0), FTable(std::move(table)), FArgs(std::move(args)) {}
  TBaseParsedToken* MemberwiseClone() const override { return new TVirtualModeStructRefToken(*this); }
  int32_t Get_GetId() const override { return Ptg::Err; }
  int32_t Get_GetBaseId() const override { return Ptg::VirtualModeStructRef; }
  int32_t Get_GetIdEx() const override { return Ptg::VirtualModeStructRef; }
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  UString GetText() const { return FTable + u"[" + FArgs + u"]"; }

 private:
  UString FTable;
  UString FArgs;
};

// A reference read from xlsx before the tables: the token (owned by its
// formula), the 0-based position of that formula, the unparsed arguments
// and the token's life handle. The formula may be freed before the tables
// are read (a cell written twice: the later one wins); LiveToken is then
// none.
struct TPendingStructRef {
  TStructRefToken* Token = nullptr;
  int32_t Sheet = 0;
  int32_t Row = 0;
  int32_t Col = 0;
  UString Args;
  std::weak_ptr<const void> Life;

  TStructRefToken* LiveToken() const { return Life.expired() ? nullptr : Token; }
};

using TPendingStructRefList = std::vector<TPendingStructRef>;

}  // namespace dedodiv
