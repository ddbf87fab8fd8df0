#pragma once
// The public description of one defined name: its text, scope, the cells or
// formula it stands for and the option bits of its name record, with the
// rule for valid names and the mapping of the built-in names between their
// one-character codes and their "_xlnm." texts.
//
// A built-in name is the one character whose code is its TInternalNameRange
// value. Coordinates are 1-based; Dec gives the 0-based copy.

#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/core/core_enums.h"

namespace dedodiv {

class TFormulaWorkbook;
class TParsedTokenList;

using UString = std::u16string;

struct TXlsNamedRange {
  UString Name;
  int32_t SheetIndex = 0;
  int32_t NameSheetIndex = 0;  // 0: a name of the whole workbook
  int32_t OptionFlags = 0;
  int32_t Top = 0;
  int32_t Left = 0;
  int32_t Bottom = 0;
  int32_t Right = 0;
  UString RangeFormula;  // when not empty it takes the place of the range
  UString Comment;

  static TXlsNamedRange Create(const UString& name, int32_t sheetIndex, int32_t top, int32_t left, int32_t bottom,
                               int32_t right, int32_t optionFlags, const UString& rangeFormula);
  static TXlsNamedRange Create(const UString& name, int32_t nameSheetIndex, int32_t sheetIndex, int32_t top,
                               int32_t left, int32_t bottom, int32_t right, int32_t optionFlags,
                               const UString& rangeFormula, const UString& comment = UString());
  static TXlsNamedRange Create(const UString& name, int32_t nameSheetIndex, int32_t optionFlags,
                               const UString& rangeFormula);
  static TXlsNamedRange Null() { return TXlsNamedRange(); }
  bool IsNull() const;
  // The four coordinates one lower; the sheets unchanged.
  TXlsNamedRange Dec() const;

  // --- Option bits ---
  bool Hidden() const { return Bit(0x0001); }
  void SetHidden(bool v) { SetBit(0x0001, v); }
  bool FunctionDef() const { return Bit(0x0002); }
  void SetFunctionDef(bool v) { SetBit(0x0002, v); }
  bool VisualBasicProc() const { return Bit(0x0004); }
  void SetVisualBasicProc(bool v) { SetBit(0x0004, v); }
  bool Proc() const { return Bit(0x0008); }
  void SetProc(bool v) { SetBit(0x0008, v); }
  bool CalcExp() const { return Bit(0x0010); }
  void SetCalcExp(bool v) { SetBit(0x0010, v); }
  bool BuiltIn() const { return Bit(0x0020); }
  void SetBuiltIn(bool v) { SetBit(0x0020, v); }
  TFunctionGroup FunctionGroup() const { return static_cast<TFunctionGroup>((OptionFlags >> 6) & 0x3F); }
  void SetFunctionGroup(TFunctionGroup g) {
    OptionFlags = (OptionFlags & ~0x0FC0) | ((static_cast<int32_t>(g) & 0x3F) << 6);
  }
  bool PublishToServer() const { return Bit(0x2000); }
  void SetPublishToServer(bool v) { SetBit(0x2000, v); }
  bool WorkbookParameter() const { return Bit(0x4000); }
  void SetWorkbookParameter(bool v) { SetBit(0x4000, v); }

  // --- Built-in names ---
  static UString GetInternalName(TInternalNameRange name);
  // The one-character name for an exact "_xlnm." text; anything else unchanged.
  static UString GetInternal(const UString& defName, bool& isInternal);
  // The "_xlnm." text of a one-character built-in name; anything else unchanged.
  static UString GetXlsxInternal(const UString& biff8Name);

  // --- Valid names ---
  static bool IsValidRangeName(const UString& name, bool& isInternal);
  static bool InvalidUnicodeName(const UString& name);
  static bool InvalidUnicodeChar(char16_t ch);

  // --- The definition as tokens ---
  // The formula text parsed with references made three-dimensional on the
  // name's own sheet (sheet 1 for a workbook name), or one absolute 3-D
  // reference to the range; baseOfs 1 when the coordinates are 1-based, 0
  // when 0-based. The caller owns the list; a bad text raises.
  std::unique_ptr<TParsedTokenList> GetFormulaData(TFormulaWorkbook* xls, int32_t baseOfs) const;

 private:
  bool Bit(int32_t mask) const { return (OptionFlags & mask) != 0; }
  void SetBit(int32_t mask, bool v) { OptionFlags = v ? (OptionFlags | mask) : (OptionFlags & ~mask); }
};

}  // namespace dedodiv
