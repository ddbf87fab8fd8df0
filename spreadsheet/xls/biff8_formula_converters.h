#pragma once
// The BIFF8 formula converters: parsed-expression bytes (tokens in reverse
// Polish order, then the extra data of array constants and memory-area
// lists) to token lists and back, and the converter the library registers
// for the record classes by default.
//
// Everything read from the bytes is checked against them: an operand, a
// string or an array constant that would run past the data raises
// ERangeError naming the token; a jump that lands inside a token raises
// "File invalid". Both directions are loops over the tokens, so a deep
// formula never recurses.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "spreadsheet/formula/biff8_formula_conversion.h"

namespace dedodiv {

class TBaseParsedToken;
class TParsedTokenListBuilder;
class IRecordReferences;

// Byte positions of formula bytes to token indexes. The reader maps the
// start of each token to its index; the writer maps the offset of each jump
// or size placeholder to the index of the token that owns it.
class TTokenOffset {
 public:
  // A position added twice raises "Duplicated key in uDictionary".
  void Add(int32_t position, int32_t tokenIndex);
  // Every stored index above tokenIndex moves down by one.
  void RemovedToken(int32_t tokenIndex);
  // The index stored for the position; ErrExcelInvalid when there is none.
  int32_t Item(int32_t position) const;
  bool Contains(int32_t position) const { return FList.count(position) != 0; }
  const std::map<int32_t, int32_t>& Items() const { return FList; }
  void Clear() { FList.clear(); }

 private:
  std::map<int32_t, int32_t> FList;
};

// Formula bytes to tokens.
class TFormulaConvertBiff8ToInternal {
 public:
  // Decode Ref3d/Area3d (and their error forms) as relative tokens.
  bool Relative3dRanges = false;
  // The formula of a drawing object: Tbl becomes a TTableObjToken.
  bool IsFmlaObject = false;
  TFunctionCache* FunctionCache = nullptr;
  // When set, 3-D references to sheet FLocalSheet alone, of this workbook,
  // become 2-D ones; references to any other sheet stay 3-D.
  const IRecordReferences* FLocal3DConverter = nullptr;
  int32_t FLocalSheet = -1;

  // The formula belongs to sheet localSheet (0-based).
  void ConvertLocal3dRefsToRefs(const IRecordReferences* references, int32_t localSheet) {
    FLocal3DConverter = references;
    FLocalSheet = localSheet;
  }

  // The tokens of `length` bytes at `start`; the array constants follow
  // them. Row and col (0-based, -1 for no cell) only serve the message of a
  // formula that cannot be read: ErrBadFormula, or with the workbook in
  // recovery mode an empty list and a trace entry.
  std::unique_ptr<TParsedTokenList> ParseRPN(const IBiff8FormulaNames* names, int32_t row, int32_t col,
                                             std::span<const uint8_t> data, int32_t start, int32_t length,
                                             bool relative3dRanges, bool& hasSubtotal, bool& hasAggregate,
                                             bool isFmlaObject, TFunctionCache* functionCache);
  std::unique_ptr<TParsedTokenList> ParseRPN(const IBiff8FormulaNames* names, int32_t row, int32_t col,
                                             std::span<const uint8_t> data, int32_t start, int32_t length,
                                             bool relative3dRanges, TFunctionCache* functionCache);

};

// Tokens to formula bytes.
class TFormulaConvertInternalToBiff8 {
 public:
  // The token part followed by the extra data; formulaLength is the size of
  // the token part. A token the holder cannot keep is written as #N/A.
  static TBytes GetTokenData(const IBiff8FormulaNames* names, const TParsedTokenList& tokens,
                             TFormulaType formulaType, int32_t& formulaLength);
  // The same with plain references (and their error forms) written as 3-D
  // references through extern sheet localExternSheet; -1 writes them plain.
  static TBytes GetTokenData(const IBiff8FormulaNames* names, const TParsedTokenList& tokens,
                             TFormulaType formulaType, int32_t localExternSheet, int32_t& formulaLength);
  // Whether the holder kind can keep a token of that base id.
  static bool IsAllowed(int32_t baseId, TFormulaType formulaType);
};

// The converter the record classes reach through Biff8FormulaConverter()
// once it is installed, unless a caller registers another.
class TBiff8FormulaConverter : public IBiff8FormulaConverter {
 public:
  std::unique_ptr<TParsedTokenList> ParseRPN(const IBiff8FormulaNames* names, int32_t row, int32_t col,
                                             std::span<const uint8_t> data, int32_t start, int32_t length,
                                             bool relative3dRanges, bool& hasSubtotal, bool& hasAggregate,
                                             bool isFmlaObject, TFunctionCache* functionCache) override;
  TBytes GetTokenData(const IBiff8FormulaNames* names, const TParsedTokenList& tokens, TFormulaType formulaType,
                      int32_t& formulaLength) override;
  std::unique_ptr<TParsedTokenList> ParseLocalRPN(const IBiff8FormulaNames* names, std::span<const uint8_t> data,
                                                  int32_t start, int32_t length, const IRecordReferences* references,
                                                  int32_t localSheet, TFunctionCache* functionCache) override;
  TBytes GetLocalTokenData(const IBiff8FormulaNames* names, const TParsedTokenList& tokens, TFormulaType formulaType,
                           const IRecordReferences* references, int32_t localSheet, int32_t& formulaLength) override;
  bool ConvertToPxl(std::span<const uint8_t> biff8, int32_t formulaLength, TBytes& converted) override;
  bool ConvertToPxl(std::span<const uint8_t> biff8, int32_t formulaLength, TBytes& converted,
                    const IRecordGlobals* globals, std::span<const int32_t> sheetPositions = {}) override;
};

// Installs the library's converter in the formula layer's slot when none is
// registered there. The workbook object does it when the first one is made;
// code that reads or writes records without one (tests, fuzz targets)
// installs it itself.
void InstallBiff8FormulaConverter();

}  // namespace dedodiv
