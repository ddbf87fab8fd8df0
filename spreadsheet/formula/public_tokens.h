#pragma once
// The public form of a formula's tokens: a flat list in reverse-Polish
// order (operands before the operator or function that uses them) with
// plain field values: 1-based rows and columns, sheet, book, name and
// function names as text. Host programs read it, change it and give it
// back; token_tree_converter.h converts to and from parsed token lists.
//
// A list owns its tokens: a token added, inserted or stored in place of
// another belongs to the list from then on, and the list frees what it
// removes or replaces. Items read from it are borrowed. Each token checks
// only its own fields; whether the list makes a formula is found when it
// is converted back.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/formula/base_formula_parser.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

using UString = std::u16string;

enum class TTokenType : int32_t {
  CellAddress = 0, RelativeCellAddress = 1, CellRange = 2, RelativeCellRange = 3, FunctionToken = 4,
  OperatorToken = 5, RangeOp = 6, Whitespace = 7, Parenthesis = 8, Name = 9, Data = 10, DataArray = 11,
  MissingArgument = 12, ReferenceError = 13, StructuredReference = 14, LambdaCallName = 15,
  LambdaParameterReference = 16, LambdaParameterDefinition = 17, Unsupported = 18
};
enum class TRangeOp : int32_t { Union = 0, Intersection = 1, Range = 2 };
enum class TTokenWhitespaceCharacter : int32_t { Space = 0, LineFeed = 1 };
enum class TTokenWhitespacePosition : int32_t { BeforeToken = 0, BeforeOpenParenthesis = 1, BeforeClosingParenthesis = 2 };

class TToken {
 public:
  virtual ~TToken() = default;
  TTokenType Get_TokenType() const { return FTokenType; }
  TTokenType TokenType() const { return FTokenType; }

 protected:
  explicit TToken(TTokenType type) : FTokenType(type) {}

 private:
  TTokenType FTokenType;
};

class TTokenCellAddress : public TToken {
 public:
  // A null address raises ErrNullParameter.
  TTokenCellAddress(const UString& externalBookName, const TCellAddress& address);
  UString ExternalBookName;
  const TCellAddress& Get_Address() const { return FAddress; }
  void Set_Address(const TCellAddress& value);

 private:
  TCellAddress FAddress;
};

class TTokenRelativeCellAddress : public TToken {
 public:
  TTokenRelativeCellAddress(const UString& externalBookName, const UString& sheet, int32_t rowOffset,
                            int32_t colOffset)
      : TToken(TTokenType::RelativeCellAddress), ExternalBookName(externalBookName), Sheet(sheet),
        RowOffset(rowOffset), ColOffset(colOffset) {}
  UString ExternalBookName, Sheet;
  int32_t RowOffset, ColOffset;
};

class TTokenCellRange : public TToken {
 public:
  TTokenCellRange(const UString& externalBookName, const UString& sheet1, const UString& sheet2, int32_t row1,
                  int32_t col1, int32_t row2, int32_t col2, bool row1Abs, bool col1Abs, bool row2Abs, bool col2Abs)
      : TToken(TTokenType::CellRange), ExternalBookName(externalBookName), Sheet1(sheet1), Sheet2(sheet2),
        Row1(row1), Col1(col1), Row2(row2), Col2(col2), Row1Absolute(row1Abs), Col1Absolute(col1Abs),
        Row2Absolute(row2Abs), Col2Absolute(col2Abs) {}
  UString ExternalBookName, Sheet1, Sheet2;
  int32_t Row1, Col1, Row2, Col2;
  bool Row1Absolute, Col1Absolute, Row2Absolute, Col2Absolute;
};

class TTokenRelativeCellRange : public TToken {
 public:
  TTokenRelativeCellRange(const UString& externalBookName, const UString& sheet1, const UString& sheet2,
                          int32_t rowOffset1, int32_t colOffset1, int32_t rowOffset2, int32_t colOffset2)
      : TToken(TTokenType::RelativeCellRange), ExternalBookName(externalBookName), Sheet1(sheet1), Sheet2(sheet2),
        RowOffset1(rowOffset1), ColOffset1(colOffset1), RowOffset2(rowOffset2), ColOffset2(colOffset2) {}
  UString ExternalBookName, Sheet1, Sheet2;
  int32_t RowOffset1, ColOffset1, RowOffset2, ColOffset2;
};

class TTokenFunction : public TToken {
 public:
  // argumentCount outside 0..255 raises ErrInvalidValue.
  TTokenFunction(const UString& functionName, int32_t argumentCount, bool isUserDefined);
  UString FunctionName;
  bool IsUserDefined;
  int32_t Get_ArgumentCount() const { return FArgumentCount; }
  void Set_ArgumentCount(int32_t value);

 private:
  int32_t FArgumentCount = 0;
};

class TTokenOperator : public TToken {
 public:
  explicit TTokenOperator(TOperator op) : TToken(TTokenType::OperatorToken), Operator(op) {}
  TOperator Operator;
};

class TTokenRangeOp : public TToken {
 public:
  explicit TTokenRangeOp(TRangeOp op) : TToken(TTokenType::RangeOp), Operator(op) {}
  TRangeOp Operator;
};

class TTokenWhitespace : public TToken {
 public:
  // A count below 1 raises ErrInvalidValue.
  TTokenWhitespace(int32_t whitespaceCount, TTokenWhitespaceCharacter character, TTokenWhitespacePosition position);
  TTokenWhitespaceCharacter Character;
  TTokenWhitespacePosition Position;
  int32_t Get_WhitespaceCount() const { return FWhitespaceCount; }
  void Set_WhitespaceCount(int32_t value);

 private:
  int32_t FWhitespaceCount = 1;
};

class TTokenParenthesis : public TToken {
 public:
  TTokenParenthesis() : TToken(TTokenType::Parenthesis) {}
};

class TTokenName : public TToken {
 public:
  // (name, workbook name, sheet); an empty or invalid name raises.
  TTokenName(const UString& name, const UString& workbookName, const UString& sheet);
  UString Sheet, WorkbookName;
  const UString& Get_Name() const { return FName; }
  void Set_Name(const UString& value);

 private:
  UString FName;
};

class TTokenData : public TToken {
 public:
  // The empty formula value raises ErrNullParameter.
  explicit TTokenData(const TFormulaValue& data);
  const TFormulaValue& Get_Data() const { return FData; }
  void Set_Data(const TFormulaValue& value);

 private:
  TFormulaValue FData;
};

class TTokenDataArray : public TToken {
 public:
  // No array raises ErrNullParameter; the array is shared, not copied.
  explicit TTokenDataArray(TFormulaValueArrayRef data);
  const TFormulaValueArrayRef& Get_Data() const { return FData; }
  void Set_Data(TFormulaValueArrayRef value);

 private:
  TFormulaValueArrayRef FData;
};

class TTokenMissingArgument : public TToken {
 public:
  TTokenMissingArgument() : TToken(TTokenType::MissingArgument) {}
};

class TTokenReferenceError : public TToken {
 public:
  TTokenReferenceError(bool isArea, bool is3D, bool isRelative)
      : TToken(TTokenType::ReferenceError), IsArea(isArea), Is3D(is3D), IsRelative(isRelative) {}
  bool IsArea, Is3D, IsRelative;
};

class TTokenStructuredReference : public TToken {
 public:
  TTokenStructuredReference(const UString& workbookName, const UString& tableName, uint32_t sections,
                            const UString& firstColumn, const UString& lastColumn, bool spaceAfterComma,
                            bool spaceAfterBrackets)
      : TToken(TTokenType::StructuredReference), WorkbookName(workbookName), TableName(tableName),
        Sections(sections), FirstColumn(firstColumn), LastColumn(lastColumn), SpaceAfterComma(spaceAfterComma),
        SpaceAfterBrackets(spaceAfterBrackets) {}
  UString WorkbookName, TableName;
  // Bits 1 << TStructRefSection.
  uint32_t Sections;
  UString FirstColumn, LastColumn;
  bool SpaceAfterComma, SpaceAfterBrackets;
};

class TTokenLambdaCallName : public TToken {
 public:
  explicit TTokenLambdaCallName(int32_t argumentCount)
      : TToken(TTokenType::LambdaCallName), ArgumentCount(argumentCount) {}
  // The count includes the called LAMBDA.
  int32_t ArgumentCount;
};

class TTokenLambdaParameterReference : public TToken {
 public:
  explicit TTokenLambdaParameterReference(const UString& parameterName)
      : TToken(TTokenType::LambdaParameterReference), ParameterName(parameterName) {}
  UString ParameterName;
};

class TTokenLambdaParameterDefinition : public TToken {
 public:
  TTokenLambdaParameterDefinition(const UString& parameterName, bool isOptional)
      : TToken(TTokenType::LambdaParameterDefinition), ParameterName(parameterName), IsOptional(isOptional) {}
  UString ParameterName;
  bool IsOptional;
};

class TTokenUnsupported : public TToken {
 public:
  TTokenUnsupported() : TToken(TTokenType::Unsupported) {}
};

// The list of a formula's public tokens; shared behind std::shared_ptr.
class ITokenList {
 public:
  virtual ~ITokenList() = default;
  virtual void Add(std::unique_ptr<TToken> token) = 0;
  virtual void Clear() = 0;
  // Before index (0..Count).
  virtual void Insert(int32_t index, std::unique_ptr<TToken> token) = 0;
  virtual void RemoveAt(int32_t index) = 0;
  virtual int32_t Get_Count() const = 0;
  // Borrowed; an index outside 0..Count-1 raises "Index out of bounds".
  virtual TToken* Get_Item(int32_t index) const = 0;
  // Frees the token held at index.
  virtual void Set_Item(int32_t index, std::unique_ptr<TToken> token) = 0;
  virtual bool Get_IsArrayFormula() const = 0;
  virtual void Set_IsArrayFormula(bool value) = 0;
  virtual TFormulaSpan Get_Span() const = 0;
  virtual void Set_Span(const TFormulaSpan& value) = 0;

  int32_t Count() const { return Get_Count(); }
  TToken* Item(int32_t index) const { return Get_Item(index); }
  // Reads the list live: an iterator must not outlive it.
  class const_iterator {
   public:
    const_iterator(const ITokenList* list, int32_t index) : FList(list), FIndex(index) {}
    TToken* operator*() const { return FList->Get_Item(FIndex); }
    const_iterator& operator++() {
      ++FIndex;
      return *this;
    }
    bool operator!=(const const_iterator& other) const { return FIndex != other.FIndex; }

   private:
    const ITokenList* FList;
    int32_t FIndex;
  };
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, Get_Count()); }
};

class TTokenList : public ITokenList {
 public:
  explicit TTokenList(int32_t capacity) { FList.reserve(size_t(capacity > 0 ? capacity : 0)); }
  void Add(std::unique_ptr<TToken> token) override { FList.push_back(std::move(token)); }
  void Clear() override { FList.clear(); }
  void Insert(int32_t index, std::unique_ptr<TToken> token) override;
  void RemoveAt(int32_t index) override;
  int32_t Get_Count() const override { return int32_t(FList.size()); }
  TToken* Get_Item(int32_t index) const override;
  void Set_Item(int32_t index, std::unique_ptr<TToken> token) override;
  bool Get_IsArrayFormula() const override { return FIsArrayFormula; }
  void Set_IsArrayFormula(bool value) override { FIsArrayFormula = value; }
  TFormulaSpan Get_Span() const override { return FSpan; }
  void Set_Span(const TFormulaSpan& value) override { FSpan = value; }

 private:
  void CheckIndex(int32_t index, int32_t highest) const;
  std::vector<std::unique_ptr<TToken>> FList;
  bool FIsArrayFormula = false;
  TFormulaSpan FSpan{0, 0, false};
};

// A new, empty list with room for capacity tokens.
std::shared_ptr<ITokenList> TTokenList_Create(int32_t capacity);

}  // namespace dedodiv
