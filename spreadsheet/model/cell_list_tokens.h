#pragma once
// Formulas of a cell store handed out and taken back as public token lists
// (formula/public_tokens.h). Rows and columns are 0-based.

#include <cstdint>
#include <memory>

namespace dedodiv {

class ITokenList;
class TCellList;
class TDrawingWorkbook;
class TParsedTokenList;

namespace TCellListTokens {

// The formula of the cell as public tokens: for a cell of an array formula
// the array's tokens with the cell's span; null for a cell without formula
// or a row past the last one.
std::shared_ptr<ITokenList> GetTokens(const TCellList& cells, TDrawingWorkbook& workbook, int32_t row, int32_t col);

// The cell becomes a formula of the tokens, with no result until it is
// calculated; a negative xf keeps the cell's format (an empty cell takes
// the format its row or column gives it).
void SetFormulaTokens(TCellList& cells, int32_t row, int32_t col, std::unique_ptr<TParsedTokenList> tokens,
                      int32_t xf);

}  // namespace TCellListTokens

}  // namespace dedodiv
