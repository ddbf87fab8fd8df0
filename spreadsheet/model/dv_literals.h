#pragma once
// Validation formulas that are one constant: a number, a text, or an
// explicit list (a text with U+0000 between its items). They are kept as
// BIFF8 token bytes like every validation formula; these few tokens are
// written and read here directly, so constants need no parse and can be
// compared without the formula engine. Anything else (references, names,
// functions, operators) goes through the BIFF8 formula converter.

#include <memory>
#include <optional>
#include <string>

#include "spreadsheet/model/data_validation.h"

namespace dedodiv {

class TDrawingWorkbook;
class TParsedTokenList;

// The kind of constant a literal formula holds.
struct TDvLiteral {
  bool IsNumber = false;
  double Number = 0;
  UString Text;  // a text or an explicit list (items separated by U+0000)
};

// The bytes of a formula text ("=" in front or not) that is one constant;
// none for any other text. With explicitList, a quoted text is a list whose
// items are separated by commas or by U+0000.
std::optional<TDvFormula> DvLiteralFormula(const UString& text, bool explicitList);
// The constant the bytes hold; none when they are not exactly one constant.
std::optional<TDvLiteral> DvLiteralOf(const TDvFormula& formula);
// The formula text of the bytes ("=" in front, a text quoted with its
// quotes doubled); none when they are not one constant.
std::optional<UString> DvLiteralText(const TDvFormula& formula);

// The bytes of any validation formula text ("=" in front or not): a
// constant as DvLiteralFormula makes it, anything else parsed for the
// 1-based sheet of xls (references as typed, relative ones read from the
// 0-based base cell) and written with the registered BIFF8 formula
// converter, future functions through their add-in names in names. The
// text is in xlsx notation when xlsxNotation, else as the workbook's user
// types formulas. Raises the parser's error when the text does not parse,
// and refuses what the bytes cannot keep (structured references, LAMBDA
// parameters).
TDvFormula DvFormulaFromText(TDrawingWorkbook* xls, const TNameRecordList* names, int32_t sheet, const UString& text,
                             bool explicitList, int32_t baseRow, int32_t baseCol, bool xlsxNotation = true);
// The tokens of a validation formula text as DvFormulaFromText parses it,
// with whatever they hold (structured references among them). Raises the
// parser's error when the text does not parse.
std::unique_ptr<TParsedTokenList> DvFormulaTokens(TDrawingWorkbook* xls, int32_t sheet, const UString& text,
                                                  int32_t baseRow, int32_t baseCol, bool xlsxNotation = true);

}  // namespace dedodiv
