#pragma once
// Turns a formula held as a reverse-Polish token list back into formula text,
// in the display dialect (leading "=", plain function names, other workbooks
// by file name) or the xlsx dialect (no "=", future-function prefixes, other
// workbooks by number), in A1 or R1C1 notation.
//
// The printer is a stack machine over a TFormulaStack and never invents
// parentheses or blanks: they come only from the parenthesis and whitespace
// tokens the parser stored, so a parsed formula prints back as typed. What
// it needs of the workbook comes through two narrow interfaces the sheet
// model implements (IFormulaPrintGlobals, IFormulaPrintCells); where either
// is absent a placeholder is printed instead of failing.

#include <cstdint>

#include <string>
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv {

class TBaseParsedToken;
class TStructRefToken;

// The workbook side of printing: sheet prefixes, defined names, external
// books and user-defined functions.
class IFormulaPrintGlobals {
 public:
  virtual ~IFormulaPrintGlobals() = default;
  // Entries in the extern-sheet table.
  virtual int32_t ExternRefsCount() const = 0;
  // The first and last sheet of an extern-sheet entry; 65535 or negative
  // where the sheet was deleted.
  virtual void GetSheetsFromExternSheet(int32_t externSheet, int32_t& firstSheet, int32_t& lastSheet) const = 0;
  // The sheet prefix of an extern-sheet entry, quoted as needed and ending
  // in "!".
  virtual UString GetSheetName(int32_t externSheet, bool writingXlsx, bool writingCFsOrDvs,
                               bool inMacroSheet) const = 0;
  // A defined name by 0-based index; externSheet -1 is this workbook.
  virtual UString GetName(int32_t externSheet, int32_t nameIndex, bool writingXlsx) const = 0;
  // The book-and-sheet prefix of an external name ("!" included), or empty.
  virtual UString GetNameXPrefix(int32_t externSheet, int32_t nameIndex, bool writingXlsx) const = 0;
  // The book prefix of a structured reference into another workbook.
  virtual UString GetBookPrefix(int32_t externSheet, bool writingXlsx) const = 0;
  // The text of a structured reference (table name and items).
  virtual UString StructRefText(const TStructRefToken& token, bool writingXlsx) const = 0;
  // The name a user-defined function shows, if one is registered under that
  // stored text.
  virtual bool GetUserDefinedFunctionName(const UString& name, UString& registeredName) const = 0;
};

// The inputs of a what-if table as its record stores them (0-based).
struct TTableFormulaInputs {
  uint16_t OptionFlags = 0;
  int32_t RwInpRw = 0;
  int32_t ColInpRw = 0;
  int32_t RwInpCol = 0;
  int32_t ColInpCol = 0;
};

// The sheet side of printing: array formulas and what-if tables by anchor.
class IFormulaPrintCells {
 public:
  virtual ~IFormulaPrintCells() = default;
  virtual IFormulaPrintGlobals* PrintGlobals() const = 0;
  // The array formula anchored at the cell, or null.
  virtual TParsedTokenList* ArrayFormula(int32_t row, int32_t col) const = 0;
  // False when no what-if table is anchored at the cell.
  virtual bool TableFormula(int32_t row, int32_t col, TTableFormulaInputs& inputs) const = 0;
};

class TFormulaConvertInternalToText {
 public:
  TFormulaConvertInternalToText() = delete;

  static UString AsString(TParsedTokenList& tokens, int32_t cellRow, int32_t cellCol, IFormulaPrintCells* cellList,
                          const TWState& wState);
  static UString AsString(TParsedTokenList& tokens, int32_t cellRow, int32_t cellCol, IFormulaPrintCells* cellList,
                          IFormulaPrintGlobals* globals, int32_t maxStringConstantLen, bool writingXlsx,
                          const TWState& wState);
  // The main form. The token list's read position is restored on every path.
  static UString AsString(TParsedTokenList& tokens, int32_t cellRow, int32_t cellCol, IFormulaPrintCells* cellList,
                          IFormulaPrintGlobals* globals, int32_t maxStringConstantLen, bool writingXlsx,
                          bool writingCFsOrDvs, bool inMacroSheet, bool skipEqual, const TWState& wState);

  // The name a function token prints with; for a user-defined function the
  // result is empty, isAddin true and argCount excludes the name argument.
  static UString GetFuncName(const TBaseParsedToken& token, int32_t& argCount, bool writingXlsx, bool& isAddin);

  // True when argument paramPos of the function must be a reference and its
  // text is empty or "#N/A": the whole call then prints as #N/A.
  static bool NAParameterThatNeedsToBeRef(const TBaseParsedToken& functionToken, int32_t paramPos,
                                          const UString& text);

  // The text of a string constant, quotation marks doubled; raises when the
  // constant is longer than maxLen (0 or less: no limit).
  static UString GetString(const UString& text, int32_t maxLen);

  // One reference as A1 or R1C1 text; row and col are 1-based, the base cell
  // 0-based. #REF! outside the sheet.
  static UString Get1Ref(bool r1c1, int32_t row, int32_t col, int32_t cellRow, int32_t cellCol, bool rowAbs,
                         bool colAbs);
};

}  // namespace dedodiv
