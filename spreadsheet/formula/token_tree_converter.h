#pragma once
// Conversion between a parsed token list and the public token list of
// public_tokens.h, both in reverse-Polish order and position for position,
// except that the name token in front of the arguments of an add-in call
// has no public token (the public function token carries the name),
// internal tokens without a public form become TTokenUnsupported, and
// those vanish on the way back, and a reference error of another sheet
// comes back as one of no sheet. Rows and columns are 1-based in the public
// list and 0-based in parsed tokens; relative offsets are the same numbers.
//
// Names, functions, sheets and books are resolved against the workbook on
// the way back; entries that conversion adds to the workbook (extern-sheet
// entries, add-in names) stay when a later token fails.

#include <functional>
#include <memory>

#include "spreadsheet/formula/public_tokens.h"

namespace dedodiv {

class TFormulaWorkbook;
class TParsedTokenList;
class IFormulaPrintGlobals;

class TFormulaConverterInternalToToken {
 public:
  // The token list of the array formula anchored at the 0-based cell.
  using TArrayLocator = std::function<TParsedTokenList*(int32_t row, int32_t col)>;
  using TSpanGetter = std::function<TFormulaSpan()>;

  // The texts of defined names come from names (the workbook's, as the
  // printer reads them); without it only add-in names have a text.
  static std::shared_ptr<ITokenList> Convert(TFormulaWorkbook& xls, TParsedTokenList& tokens, bool isArrayFormula,
                                             const TArrayLocator& arrayLocator, const TSpanGetter& getSpan,
                                             const IFormulaPrintGlobals* names = nullptr);
};

class TFormulaConverterTokenToInternal {
 public:
  // formulaSheet is the 1-based sheet the formula stands on: a name local
  // to another sheet (or to any sheet, when it is 0) is reached through
  // that sheet, so that its text keeps the sheet.
  static std::unique_ptr<TParsedTokenList> Convert(TFormulaWorkbook& xls, const ITokenList& tokens,
                                                   int32_t formulaSheet = 0);
};

}  // namespace dedodiv
