#pragma once
// A structured reference as a token: the table name as written, the parsed
// arguments, printing with the table's current column names, renaming the
// table, and the completion of tokens read from xlsx before their tables
// (TPendingStructRef, kept by the xlsx reader for one load).
//
// The token class is declared with the other token classes; TTableRefToken
// gives it its behaviour. Evaluation resolves the reference against the
// table's current definition every time, writing column ids it resolves
// from names back into the token.

#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/formula/struct_ref_args.h"

namespace dedodiv {

class TTableRefToken final : public TStructRefToken {
 public:
  // Reads argsText at once, unless readingXlsx: then the arguments stay
  // empty until EnsureArgsAfterReadingXlsx. A table missing from this
  // workbook (externSheet < 0) raises ErrInvalidTable with the table name,
  // parsePos and the formula text; a missing table of another workbook is
  // accepted and the arguments are read without it.
  TTableRefToken(int32_t externSheet, UString table, const UString& argsText, const ITableDefinition* tableDef,
                 TCoreExcelFile* xls, int32_t sheet, bool readingXlsx, int32_t parsePos, const UString& formulaText);
  TTableRefToken(int32_t externSheet, UString table, TStructRefArgs args)
      : TStructRefToken(externSheet, std::move(table), std::move(args)) {}
  // The parser's form: finds the table's workbook, the table and its sheet
  // through xls (none without a workbook) and reads argsText against them.
  TTableRefToken(TCoreExcelFile* xls, int32_t externSheet, UString table, const UString& argsText,
                 const UString& formulaText, int32_t parsePos, bool readingXlsx);

  // The workbook holding the tables of the external-sheet entry: xls for a
  // negative entry, else the supporting file of the entry's book or xls for
  // an entry of its own. None when the entry cannot be read or the book is
  // not open.
  static TCoreExcelFile* GetTableXls(TCoreExcelFile* xls, int32_t externSheet);

  TBaseParsedToken* MemberwiseClone() const override { return new TTableRefToken(*this); }
  // The cells of the table the reference covers, aggregated like an area;
  // #N/A without the table, #REF! or #VALUE! for rows or columns it lacks.
  TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                         TCalcState& calcState, TCalcStack calcStack) override;
  // The same cells as a range.
  TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack) override;
  // The table name is replaced when it equals oldName ignoring case.
  void RenameTableRef(const UString& oldName, const UString& newName) override;

  const UString& Table() const { return FTable; }
  const TStructRefArgs& Args() const { return FArgs; }

  // The formula text of the reference: "@" for users, "#This Row" for xlsx;
  // "#REF!" when a written column is gone from the table.
  UString GetText(bool writingXlsx, const ITableDefinition* tableDef, TCoreExcelFile* xls, int32_t sheet) const;

  // Completes a token read from xlsx once its table exists: an empty table
  // name becomes tableName (the table at the formula's cell); the arguments
  // are read against the table's stored column names.
  void EnsureArgsAfterReadingXlsx(const UString& tableName, const ITableDefinition* tableDef,
                                  const UString& argsText);
};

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
// formula), the 0-based position of that formula and the unparsed arguments.
struct TPendingStructRef {
  TTableRefToken* Token = nullptr;
  int32_t Sheet = 0;
  int32_t Row = 0;
  int32_t Col = 0;
  UString Args;
};

using TPendingStructRefList = std::vector<TPendingStructRef>;

}  // namespace dedodiv
