#pragma once
// The conversion between BIFF8 formula bytes and token lists, as the records
// that hold formulas (cells, arrays, names, shared formulas) use it, and the
// conversion of BIFF8 bytes to the Pocket Excel form.
//
// The converters are reached through one registered implementation so that
// the record classes do not depend on the loaders. The slot starts empty:
// the .xls format installs the library's own converter
// (InstallBiff8FormulaConverter, xls/biff8_formula_converters.h), which the
// workbook object does when the first one is made; a caller may put another
// in its place (tests use stand-ins) and puts the previous one back
// afterwards.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace dedodiv {

class TParsedTokenList;
class TFunctionCache;
class IRecordGlobals;
class IRecordReferences;

using TBytes = std::vector<uint8_t>;

// The defined names as formula bytes refer to them: by position in the
// workbook's list (0-based here).
class IBiff8FormulaNames {
 public:
  virtual ~IBiff8FormulaNames() = default;
  virtual int32_t FormulaNameCount() const = 0;
  // The text of the name at that position; raises outside the list.
  virtual const std::u16string& FormulaNameText(int32_t index) const = 0;
  // Whether the name at that position is an add-in function's name.
  virtual bool FormulaNameIsAddin(int32_t index) const = 0;
  // Whether a damaged file is being read leniently: a formula whose bytes
  // cannot be read is then left empty instead of refused.
  virtual bool ReadsLeniently() const = 0;
};

// What a list of formula bytes belongs to; the writer chooses operand
// classes by it.
enum class TFormulaType : int32_t { Normal = 0, Name = 1, DataValidation = 2, CondFmt = 3, Chart = 4 };

class IBiff8FormulaConverter {
 public:
  virtual ~IBiff8FormulaConverter() = default;
  // The tokens of the `length` formula bytes at `start` (array constants
  // behind them); row and col (0-based, -1 for no cell) only name the cell
  // in messages. The caller owns the list.
  virtual std::unique_ptr<TParsedTokenList> ParseRPN(const IBiff8FormulaNames* names, int32_t row, int32_t col,
                                                     std::span<const uint8_t> data, int32_t start, int32_t length,
                                                     bool relative3dRanges, bool& hasSubtotal, bool& hasAggregate,
                                                     bool isFmlaObject, TFunctionCache* functionCache) = 0;
  // The formula bytes followed by the array constants; formulaLength is the
  // length of the formula bytes alone.
  virtual TBytes GetTokenData(const IBiff8FormulaNames* names, const TParsedTokenList& tokens,
                              TFormulaType formulaType, int32_t& formulaLength) = 0;
  // The tokens of a formula that belongs to sheet localSheet (0-based) and
  // is read with absolute 3-D references: a 3-D reference to that sheet of
  // this workbook alone comes back as a plain reference, so that the formula
  // reads the same on the sheet it belongs to; references to other sheets
  // stay 3-D. Without references (or a sheet) nothing is converted.
  virtual std::unique_ptr<TParsedTokenList> ParseLocalRPN(const IBiff8FormulaNames* names, std::span<const uint8_t> data,
                                                          int32_t start, int32_t length,
                                                          const IRecordReferences* references, int32_t localSheet,
                                                          TFunctionCache* functionCache);
  // The reverse of ParseLocalRPN: plain references are written as 3-D
  // references to sheet localSheet when the references hold an entry for
  // that sheet alone (entries cannot be added while a sheet is written);
  // otherwise as GetTokenData writes them.
  virtual TBytes GetLocalTokenData(const IBiff8FormulaNames* names, const TParsedTokenList& tokens,
                                   TFormulaType formulaType, const IRecordReferences* references, int32_t localSheet,
                                   int32_t& formulaLength);
  // The Pocket Excel bytes of BIFF8 formula bytes; false when the formula
  // cannot be written in that form.
  virtual bool ConvertToPxl(std::span<const uint8_t> biff8, int32_t formulaLength, TBytes& converted) = 0;
  // The same in a workbook with these globals, whose references give the
  // sheets of 3-D references, at the positions sheetPositions gives them in
  // the file (-1: a sheet it leaves out; empty: the workbook's own); by
  // default such references are not written.
  virtual bool ConvertToPxl(std::span<const uint8_t> biff8, int32_t formulaLength, TBytes& converted,
                            const IRecordGlobals* globals, std::span<const int32_t> sheetPositions = {}) {
    (void)globals;
    (void)sheetPositions;
    return ConvertToPxl(biff8, formulaLength, converted);
  }
};

// Registers the converter; null empties the slot. The caller keeps
// ownership.
void SetBiff8FormulaConverter(IBiff8FormulaConverter* converter);
// The converter in force, to put back after a stand-in.
IBiff8FormulaConverter* CurrentBiff8FormulaConverter();
// Whether a converter is registered.
bool HasBiff8FormulaConverter();
// The registered converter; raises ErrInternal without one.
IBiff8FormulaConverter& Biff8FormulaConverter();

}  // namespace dedodiv
