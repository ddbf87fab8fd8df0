#pragma once
// Reader of formula text: a recursive-descent parser that reports what it
// reads in reverse-Polish order through abstract callbacks (the AddParsed...
// family), which a descendant turns into tokens. It holds the read cursor,
// the character classes, the number automaton, the whitespace it keeps so a
// formula prints back as typed, the references in A1, R1C1, 3-D, external and
// structured form, and the grammar with its operand classes.
//
// Decisions a reader needs:
// - The workbook is reached only through protected virtual operations whose
//   defaults answer as "no workbook"; the descendant that builds tokens
//   overrides them. This keeps the grammar testable with a recording double.
// - Nesting of parentheses, function calls and operators is capped at
//   MaxNestingLevel, so hostile text cannot exhaust the native stack; argument
//   counts above 255 raise instead of wrapping in the 8-bit count.
// - With CanModifyXls false (text parsed only to check or evaluate it) no name
//   is added to the workbook: what would need a new name fails as unknown.

#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/core/cell_function_data.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/formula_stacks.h"
#include "spreadsheet/core/message_codes.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

using UString = std::u16string;

// Operators reported by the parser; the values are the token ids.
enum class TOperator : uint8_t {
  Nop = 0,
  Add = 3,
  Sub = 4,
  Mul = 5,
  Div = 6,
  Power = 7,
  Concat = 8,
  LT = 9,
  LE = 10,
  EQ = 11,
  GE = 12,
  GT = 13,
  NE = 14,
  UPlus = 18,
  Neg = 19,
  Percent = 20,
};

// Where the read position stands, passed along the grammar by value.
struct TParseState {
  bool ForcedArrayClass = false;
  int32_t Level = 0;
  bool DirectlyInFunction = false;

  static TParseState Create(bool forcedArrayClass, int32_t level, bool directlyInFunction) {
    return TParseState{forcedArrayClass, level, directlyInFunction};
  }
  TParseState WithDirectlyInFunction(bool value) const { return TParseState{ForcedArrayClass, Level, value}; }
  TParseState WithOneMoreLevel() const { return TParseState{ForcedArrayClass, Level + 1, DirectlyInFunction}; }
};

// Tracks whether the word being read is still a valid number.
struct TParseNumState {
  bool NumValid = true;
  bool LastNumValid = false;
  bool LastExp = false;
  bool FirstChar = true;
  int32_t ExpCount = 0;
  int32_t DotCount = 0;
};

// The workbook's defined names as the parser looks them up.
class INameRecordList {
 public:
  virtual ~INameRecordList() = default;
  // 0-based index of the name local to the 1-based sheet, or, when there is
  // none and trylocal is set, of the global name; -1 when not found.
  virtual int32_t GetNamedRangeIndex(const UString& name, int32_t sheet, bool trylocal) const = 0;
};

// Parameter names of the LAMBDA and LET calls open at the read position,
// the innermost call last.
class TLambdaParameterParseStack : public TDedoDivObject {
 public:
  void AddFunction() { FData.emplace_back(); }
  void RemoveFunction();
  void AddParam(const UString& paramName, const UString& fw, bool readingXlsx, bool r1c1);
  bool Contains(const UString& paramName) const;
  int32_t Get_Count() const { return static_cast<int32_t>(FData.size()); }

  static bool IsValidParameterName(const UString& name, bool r1c1);
  static bool IsValidParameterChar(char16_t c);
  static bool IsValidFirstChar(char16_t c);

 private:
  std::vector<std::vector<UString>> FData;
};

class TBaseFormulaParser : public TDedoDivObject {
 public:
  // Deeper nesting than this raises ErrFormulaTooLong ("too complex").
  static constexpr int32_t MaxNestingLevel = 1000;
  // The most arguments one call can carry.
  static constexpr int32_t MaxArgCount = 255;

  TBaseFormulaParser(bool canModifyXls, UString formula, TFmReturnType returnType, bool readingXlsx,
                     int32_t workingSheet);

  // Reads the whole text, reporting through the callbacks; raises
  // EDedoDivCoreException on the first error.
  void Go();

  bool ForceAbsolute = false;
  bool EnteringMacros = false;
  bool ReadingCFsOrDVs = false;
  bool InMacroSheet = false;
  bool R1C1 = false;
  int32_t CurrentRow = 0;  // 0-based cell that relative R1C1 and table references count from
  int32_t CurrentCol = 0;

  const UString& Get_Fw() const { return Fw; }
  bool Get_IsArrayFormula() const { return IsArrayFormula; }

 protected:
  // --- Callbacks, in reverse-Polish order. Rows and columns are 0-based. ---
  virtual void AddParsedUInt16(int32_t w) = 0;
  virtual void AddParsed(double d) = 0;
  virtual void AddParsed(const UString& s) = 0;
  virtual void AddParsed(bool b) = 0;
  virtual void AddParsed(TZozFormulaErrorValue err) = 0;
  virtual void AddParsedName(int32_t namePos) = 0;
  virtual void AddParsedExternName(int32_t externSheet, int32_t externName) = 0;
  virtual void AddParsedExternName(const UString& externSheet, const UString& externName) = 0;
  virtual void AddParsedRef(int32_t row, int32_t col, bool rowAbs, bool colAbs) = 0;
  virtual void AddParsedRefErr() = 0;
  virtual void AddParsedArea(int32_t row1, int32_t row2, int32_t col1, int32_t col2, bool rowAbs1, bool rowAbs2,
                             bool colAbs1, bool colAbs2) = 0;
  virtual void AddParsed3dRef(const UString& externSheet, int32_t row, int32_t col, bool rowAbs, bool colAbs) = 0;
  virtual void AddParsed3dRefErr(const UString& externSheet) = 0;
  virtual void AddParsed3dArea(const UString& externSheet, int32_t row1, int32_t row2, int32_t col1, int32_t col2,
                               bool rowAbs1, bool rowAbs2, bool colAbs1, bool colAbs2) = 0;
  virtual void AddParsedStructRef(int32_t externSheet, const UString& table, const UString& args) = 0;
  virtual void AddParsedSpace(uint8_t count, FormulaAttr kind) = 0;
  virtual void AddParsedParen() = 0;
  virtual void AddParsedSep(uint8_t b) = 0;
  virtual void AddParsedOp(TOperator op) = 0;
  virtual void AddParsedFunction(const TCellFunctionData& func, uint8_t argCount) = 0;
  virtual void AddParsedMissingArg() = 0;
  virtual void AddParsedArray(const std::vector<std::vector<TSingleFormulaValue>>& arrayData) = 0;
  virtual void AddParsedLambdaParameterReference(const UString& name) = 0;
  virtual void AddParsedLambdaParameterDefinition(const UString& name, bool isOptional) = 0;
  virtual void ConvertLastRefValueType(TFmReturnType refMode, const TParseState& parseState, bool ignoreArray) = 0;
  virtual bool LastIsReference() = 0;
  virtual void ConvertLastUDFToReference() = 0;
  // The function of that upper-case name, or none.
  virtual const TCellFunctionData* FuncNameArray(const UString& funcName) = 0;
  // The function that calls its first argument (index 255).
  virtual const TCellFunctionData& UserDefinedCallFunction() = 0;
  virtual bool DoExtraToken(char16_t) { return false; }

  // --- The workbook as the grammar asks about it. The defaults answer as a
  // parse without workbook. ---
  virtual bool HasWorkbook() const { return false; }
  virtual bool AllowEnteringUnknownFunctionsAndNames() const { return false; }
  // A defined name of that text on the active sheet or global.
  virtual bool IsName(const UString&) const { return false; }
  // A registered user-defined function with that display name.
  virtual bool GetUserDefinedFunction(const UString&, UString& /*internalName*/, bool& /*isExternal*/) const {
    return false;
  }
  // The add-in name of that text; with mayAdd it is added when missing,
  // otherwise -1 answers a missing one.
  virtual int32_t EnsureAddInInternalName(const UString&, bool /*isFuture*/, bool /*mayAdd*/) { return -1; }
  // The same for an external add-in name; false when missing and not added.
  virtual bool EnsureAddInExternalName(const UString&, bool /*mayAdd*/, int32_t& /*externSheet*/,
                                       int32_t& /*externName*/) {
    return false;
  }
  // Adds a global name without definition; its 0-based index.
  virtual int32_t AddEmptyName(const UString& name);
  virtual bool HasTable(const UString&) const { return false; }
  // The table holding the 1-based cell; empty when none.
  virtual UString GetTableName(int32_t /*sheet*/, int32_t /*row*/, int32_t /*col*/) const { return {}; }
  // The extern-sheet index of the sheet text before a table reference.
  virtual int32_t GetExternSheetOfTable(const UString&) { return -1; }

  // Emits the whitespace entry on top of the stack; for descendants that
  // report it before their tokens.
  void PopWhiteSpace();
  int32_t PendingWhiteSpace() const { return StackWs.Get_Count(); }
  // The read position: the index of the next character of the text.
  int32_t Get_ParsePos() const { return ParsePos; }

  const INameRecordList* FNameTable = nullptr;
  int32_t WorkingSheet;
  bool CanModifyXls;
  bool ReadingXlsx;

 private:
  UString Fw;
  int32_t FwLength;
  int32_t MaxFormulaLen;
  int32_t ParsePos = 0;
  TFmReturnType InitialRefMode;
  bool IsArrayFormula = false;
  int32_t FNesting = 0;
  TWhiteSpaceStack StackWs;
  TLambdaParameterParseStack LambdaParameters;

  // Cursor.
  bool AtEnd() const { return ParsePos >= FwLength; }
  char16_t PeekChar() const { return ParsePos < FwLength ? Fw[ParsePos] : 0; }
  bool HasPeek2() const { return ParsePos + 1 < FwLength; }
  char16_t Peek2Char() const { return ParsePos + 1 < FwLength ? Fw[ParsePos + 1] : 0; }
  bool PeekCharWs(char16_t& c) const;
  void NextChar();
  void NextCharPc();

  // Character classes.
  static bool IsNumber(char16_t c);
  static bool IsAlpha(char16_t c);
  static bool IsAlphaExt(char16_t c);
  static bool IsAZ(char16_t c);
  static int32_t ATo1(char16_t c);
  static bool IsNumber(char16_t c, TParseNumState& state);
  static bool ValidId(char16_t c, int32_t firstColon, TParseNumState& state);

  // Whitespace.
  void SkipWhiteSpace();
  void UndoSkipWhiteSpace(int32_t pos);
  // After an argument: whitespace before ")" stays closing-parenthesis
  // whitespace; whitespace before "," is kept as closing whitespace too,
  // followed by an empty blank run that ties it to the end of the argument.
  void DiscardNormalWhiteSpace();
  void MakeLastWhitespaceNormal();
  // Blanks and line breaks after the last token (before the end, or before
  // the closing brace of an array formula), kept for the printer.
  void KeepTrailingWhiteSpace();
  // Whitespace tokens for the blanks and line breaks of Fw[from, to) in the
  // order typed, as whitespace before the next token or, when closing, as
  // closing whitespace; other white space is not kept. Whether any was.
  bool EmitWhiteSpace(int32_t from, int32_t to, bool closing);

  [[noreturn]] void UnexpectedChar(char16_t c, int32_t pos) const;
  [[noreturn]] void Raise(TZozErr code) const;

  // Grammar.
  void Expression(const TParseState& ps);
  void ComTerm(const TParseState& ps);
  bool FindComTerm(TOperator& op);
  void AndTerm(const TParseState& ps);
  void AddTerm(const TParseState& ps);
  void MulTerm(const TParseState& ps);
  void ExpTerm(const TParseState& ps);
  void PerTerm(const TParseState& ps);
  void NegTerm(const TParseState& ps);
  void RefTerm(const TParseState& ps);
  void ISectTerm(const TParseState& ps);
  bool IsIntersect();
  bool NextIsReference() const;
  void Factor(const TParseState& ps);
  void CheckLastIsReference(char16_t op);
  void ConvertLastRefValueTypeOnce(TFmReturnType refMode, const TParseState& ps, bool& converted);

  void GetAlpha(const TParseState& ps);
  bool GetNumber(const UString& s);
  bool GetBool(const UString& s);
  bool IsLambdaParameter(UString& s) const;
  bool GetNamedRange(const UString& s, int32_t sheet, bool trylocal);
  void CreateSupportingName(const UString& name);

  void GetLambdaOrFunction(const TParseState& ps, const UString& sOrig, const UString& s);
  void CallValue(const TParseState& ps, bool once);
  void GetFunction(const UString& externalLocation, const UString& functionName, const UString& originalCase,
                   const TParseState& ps);
  void GetFunctionArgs(const TCellFunctionData* func, int32_t& argCount, const TParseState& ps);
  bool IsMissingArg(int32_t p) const;
  bool ReadLambdaParameter(int32_t paramPos, bool isLet, UString& paramName, bool& paramIsOptional);
  void ReportFunction(const TCellFunctionData& func, int32_t argCount);

  void GetString();
  void GetError();
  void GetArray();
  void ReadQuotedArrayString(UString& param);
  TSingleFormulaValue GetSimpleValue(const UString& s0) const;
  static UString UnQuote(const UString& s);

  // References.
  int32_t MaxRow() const;
  int32_t MaxCol() const;
  bool GetReference(int32_t startPos);
  void GetReference();
  bool ReadReference(int32_t endPos);
  void GetOneReference(bool& rowAbs, bool& colAbs, int32_t& row, int32_t& col, bool& fullRow, bool& fullCol,
                       bool& refErr);
  void ReadA1Ref(bool& rowAbs, bool& colAbs, int32_t& row, int32_t& col, bool& fullRow, bool& fullCol);
  bool GetSecondAreaPart(const UString& externSheet, int32_t row1, int32_t col1, bool rowAbs1, bool colAbs1,
                         bool fullRow1, bool fullCol1, int32_t endPos);
  bool IsValidEndPos(int32_t endPos) const;
  bool GetRefErr();
  void GetRef3d(const UString& s, const TParseState& ps);
  void GetQuotedRef3d(const TParseState& ps);
  UString GetQuotedWord();
  void GetExternRef3d(const TParseState& ps);
  void GetGeneric3dRef(const UString& externSheet, const TParseState& ps);
  UString ReadWord();
  bool ReadStructRef(const UString& s);
  void GetTable2007Ref(const UString& externSheet, const UString& table, const TParseState& ps);
  static bool IsValidTableName(const UString& s);
};

}  // namespace dedodiv
