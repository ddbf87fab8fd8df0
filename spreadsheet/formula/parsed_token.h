#pragma once
// The base of every formula token, with the operations all token classes
// share: argument pulls and value conversion, comparison, rounding, range and
// array arguments with broadcasting over arrays.
//
// Ownership: a token list owns its tokens unless IsStatic() is true (process
// instances, and the tokens a workbook's function cache owns), so tokens are
// handled as raw pointers and freed only through FreeToken. Clone() therefore
// returns a raw pointer: for static tokens the token itself, otherwise a new
// object the caller owns.
//
// Conventions of results: operations that can fail with a worksheet error
// return a TZozFormulaErrorValue where NoErrorValue (255) means success;
// argument pulls return a value that is empty on success, and a missing
// argument leaves the caller's default in place.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/comparers.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/values/formula_address.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

class TParsedTokenList;
class TWorkbookInfo;
class TCalcState;
struct TCalcStack;
class TBaseAggregate;
class TFunctionCache;
class TFormulaWorkbook;
class TRefToken;
class TAreaToken;

constexpr TZozFormulaErrorValue NoErrorValue = static_cast<TZozFormulaErrorValue>(NoFormulaError);

// The most cells an array built during evaluation may hold: the result of
// broadcasting over arrays and a rectangle the array aggregator reads whole.
// Larger ones give #NUM!, so a whole-column or whole-sheet reference cannot
// ask for billions of values. An element takes 80 bytes: an array at the
// limit takes 640 MB, so that one evaluation stays within about 1 GB.
constexpr int64_t MaxArrayCells = int64_t{1} << 23;

// Ranges as consecutive pairs (first cell, last cell), one pair per rectangle.
using TAddressArray = std::vector<TAddress>;
// Arrays of whole formula values, the "full" arrays of broadcasting; null
// means absent.
using TFullArray = std::vector<std::vector<TFormulaValue>>;
using TFullArrayRef = std::shared_ptr<TFullArray>;
using TStringArray = std::vector<std::vector<UString>>;
using TCharArray = std::vector<std::vector<char16_t>>;

// MemberwiseClone for a class copied by its copy constructor.
#define DEDODIV_TOKEN_CLONE(ClassName) \
  TBaseParsedToken* MemberwiseClone() const override { return new ClassName(*this); }

class TBaseParsedToken {
 public:
  explicit TBaseParsedToken(int32_t argCount) : FArgCount(argCount) {}
  virtual ~TBaseParsedToken() = default;

  int32_t ArgumentCount() const { return FArgCount; }

  // --- Virtual operations ---

  // The function's value for one set of scalar arguments (broadcasting).
  virtual TFormulaValue DoOneArg(TWorkbookInfo& info, std::vector<TFormulaValue>& values);
  // A new instance of the token's class with the same fields.
  virtual TBaseParsedToken* MemberwiseClone() const = 0;
  virtual int32_t Get_GetId() const = 0;
  virtual int32_t Get_GetBaseId() const { return CalcBaseToken(Get_GetId()); }
  virtual int32_t Get_GetIdEx() const { return Get_GetId(); }
  int32_t GetId() const { return Get_GetId(); }
  int32_t GetBaseId() const { return Get_GetBaseId(); }
  int32_t GetIdEx() const { return Get_GetIdEx(); }
  // The token as a cell or area reference (any of their kinds), or null.
  // Dependency walks ask this of every token, so it is a virtual call.
  virtual const TRefToken* AsRefToken() const { return nullptr; }
  virtual const TAreaToken* AsAreaToken() const { return nullptr; }
  // A call of a function the engine cannot calculate.
  virtual bool IsUnsupportedFunction() const { return false; }
  virtual int32_t Get_ExternSheet() const { return -1; }
  virtual void Set_ExternSheet(int32_t) {}
  int32_t ExternSheet() const { return Get_ExternSheet(); }

  // How many complete subexpressions before the token skipping it passes
  // over: its operands, or one for tokens that stand in for the token below
  // them. The list skips iteratively through this count, so deep formulas
  // never recurse natively while being skipped.
  virtual int32_t FlushOperandCount() const { return FArgCount; }
  // Moves the read position back over the token's operands (the token itself
  // was already popped); false when the list runs out first.
  bool Flush(TParsedTokenList& list) const;

  virtual TFormulaValue Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                 TCalcState& calcState, TCalcStack calcStack) = 0;
  virtual TFormulaValue EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                    TCalcStack calcStack);
  virtual void RenameTableRef(const UString& oldName, const UString& newName);
  virtual bool IsUDF(TWorkbookInfo& info) const;
  virtual TBaseParsedToken* Clone() { return MemberwiseClone(); }
  virtual TBaseParsedToken* FullClone(TFunctionCache& cache);
  virtual bool IsCached() const { return false; }
  virtual bool IsStatic() const { return false; }
  // A token equal to this one with identifier id: this token, or another
  // one taken from or added to the cache.
  virtual TBaseParsedToken* SetId(int32_t id, TFunctionCache& cache);
  virtual void ChangeReturnType(int32_t id);
  // Other is present and of exactly the same class.
  virtual bool Same(const TBaseParsedToken* other) const;

  // Frees the token unless it is static.
  static void FreeToken(TBaseParsedToken* token);

  // --- External references ---

  TZozFormulaErrorValue ParseExternSheet(TFormulaWorkbook* xls, UString& bookName, int32_t& sheet1,
                                         int32_t& sheet2) const;
  static TZozFormulaErrorValue ParseExternSheet(TFormulaWorkbook* xls, int32_t externSheet, UString& bookName,
                                                int32_t& sheet1, int32_t& sheet2);

  // --- Conversions ---

  static bool ExtToDouble(const TFormulaValue& v, double& d, bool dates1904);
  static bool ExtToBool(const TFormulaValue& v, bool& b);
  static bool GetDouble(const TFormulaValue& v, double& d, bool dates1904);
  static bool GetDoubleSlow(const TFormulaValue& v, double& d, bool dates1904);
  static bool GetInt(const TFormulaValue& v, int32_t& i, TZozFormulaErrorValue& err);
  static bool GetUInt(const TFormulaValue& v, int32_t& i, TZozFormulaErrorValue& err);
  static bool GetLong(const TFormulaValue& v, int64_t min, int64_t max, bool allowFraction, int64_t& i,
                      TZozFormulaErrorValue& err);

  // --- Argument pulls: empty on success, else the error ---

  static TFormulaValue GetIntArgument(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                      TCalcStack calcStack, int32_t& i, TFormulaValueArrayRef& arr);
  static TFormulaValue GetUIntArgument(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                       TCalcStack calcStack, int32_t& i, TFormulaValueArrayRef& arr);
  static TFormulaValue GetLongArgument(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                       TCalcStack calcStack, bool allowFraction, int64_t min, int64_t max,
                                       int64_t& i, TFormulaValueArrayRef& arr);
  static TFormulaValue GetBoolArgument(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                       TCalcStack calcStack, bool& b, TFormulaValueArrayRef& arr);
  static TFormulaValue GetDoubleArgument(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                         TCalcStack calcStack, double& d, TFormulaValueArrayRef& arr);
  static TFormulaValue GetStringArgument(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                         TCalcStack calcStack, UString& s, TFormulaValueArrayRef& arr);
  static TFormulaValue GetObjectArgument(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                         TCalcStack calcStack, TFormulaValue& v, TFormulaValueArrayRef& arr);
  static TStringArray GetStringArray(const TFormulaValueArray& arr);

  // --- Comparison ---

  // -1, 0 or 1; err is NoErrorValue unless an error or an unordered kind met.
  static int32_t CompareValues(const TFormulaValue& a, const TFormulaValue& b, TZozFormulaErrorValue& err);
  static int32_t CompareValues(const TFormulaValue& a, const TFormulaValue& b, bool errorsAsValues,
                               TZozFormulaErrorValue& err);
  static bool HasWildcards(const UString& s);
  static int32_t CompareWithWildcards(const TFormulaValue& a, const TFormulaValue& b, const UString& pattern,
                                      bool hasWildcards, bool wildcardMode, bool tildeEscapes,
                                      TZozFormulaErrorValue& err);
  static bool SameType(const TFormulaValue& a, const TFormulaValue& b);

  // --- Values a cell may hold ---

  static TFormulaValue ConvertToAllowedObject(const TFormulaValue& v, bool dates1904);
  static TFormulaValue ConvertToAllowedParam(const TFormulaValue& v, bool keepMissing, bool dates1904);
  static TFormulaValue ConvertToAllowedObjectWithArrays(const TFormulaValue& v, bool keepMissing, bool dates1904);

  // --- Rounding and coordinates ---

  static double CalcFactor(double digits);
  static double UpRound(double x, double digits);
  static bool CheckCell(int32_t sheet, int32_t row, int32_t col);
  static void OrderRange(int32_t& a1, int32_t& a2, int32_t& b1, int32_t& c1, int32_t& b2, int32_t& c2);

  // --- Range arguments ---

  static TZozFormulaErrorValue GetRangeOrArray(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                               TCalcStack calcStack, TAddressArray& addresses,
                                               TFormulaValueArrayRef& array, TZozFormulaErrorValue errNotRange,
                                               bool allowArrays, bool allowSingle, bool convertToNumber,
                                               bool& isSingle, bool dates1904);
  static TZozFormulaErrorValue GetRangeOrArray(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                               TCalcStack calcStack, TAddressArray& addresses,
                                               TFormulaValueArrayRef& array, TZozFormulaErrorValue errNotRange,
                                               bool allowArrays, bool allowSingle, bool convertToNumber);
  static TZozFormulaErrorValue GetRangeOrArray(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                               TCalcStack calcStack, TAddressArray& addresses,
                                               TFormulaValueArrayRef& array, bool allowArrays);
  static TZozFormulaErrorValue GetRangeOrArray(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                               TCalcStack calcStack, TAddress& first, TAddress& last,
                                               TFormulaValueArrayRef& array, TZozFormulaErrorValue errNotRange,
                                               bool allowArrays, bool allowSingle, bool convertToNumber);
  static TZozFormulaErrorValue GetRangeOrArray(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                               TCalcStack calcStack, TAddress& first, TAddress& last,
                                               TFormulaValueArrayRef& array, TZozFormulaErrorValue errNotRange,
                                               bool allowArrays);
  static TZozFormulaErrorValue GetRangeOrArray(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                               TCalcStack calcStack, TAddress& first, TAddress& last,
                                               TFormulaValueArrayRef& array, bool allowArrays);
  static TZozFormulaErrorValue GetRange(const TFormulaValue& v, TAddressArray& addresses,
                                        TZozFormulaErrorValue errNotRange);
  static TZozFormulaErrorValue GetRange(const TFormulaValue& v, TAddress& first, TAddress& last,
                                        TZozFormulaErrorValue errNotRange);
  static bool IsFullOfErrors(const TFormulaValue& v);
  static bool IsFullOfAddresses(const TFormulaValue& v);
  static bool CalcArraySize(const TAddress& first, const TAddress& last, const TFormulaValueArrayRef& array,
                            int32_t& rows, int32_t& cols, TFormulaValue& err, TZozFormulaErrorValue errCode);
  static bool CalcArraySize(const TAddress& first, const TAddress& last, const TFormulaValueArrayRef& array,
                            int32_t& rows, int32_t& cols, TFormulaValue& err);
  static void TrimRows(TAddress& first, TAddress& last);
  static TFormulaValue GetItemValue(TCalcState& calcState, TCalcStack calcStack, const TFormulaValueArrayRef& array,
                                    const TAddress& first, const TAddress& last, int32_t row, int32_t col);

  // --- Arrays ---

  static bool IsArrayArgument(const TFormulaValue& v, TFormulaValueArrayRef& array);
  static bool IsArrayArgument(const TFormulaValue& v, TFormulaValueArrayRef& result, TFormulaValueArrayRef& array);
  static void FillArray(TFullArrayRef& full, TFormulaValueArrayRef& array, const TFormulaValue& value);
  static void FillArray(TFormulaValueArrayRef& array, const TFormulaValue& value);
  static void SetupArray(TFullArrayRef& full, TFormulaValueArrayRef& array, const TFormulaValue& value,
                         int32_t& rows, int32_t& cols);
  static void SetupArray(TFormulaValueArrayRef& array1, TFormulaValueArrayRef& array2, const TFormulaValue& value1,
                         const TFormulaValue& value2, int32_t& rows, int32_t& cols);
  static void SetupArray(TFormulaValueArrayRef& array1, TFormulaValueArrayRef& array2,
                         TFormulaValueArrayRef& array3, const TFormulaValue& value1, const TFormulaValue& value2,
                         const TFormulaValue& value3, TFullArrayRef& result);
  static void GetMaxArrayDim(const TFormulaValueArrayRef& array, int32_t& rows, int32_t& cols);
  static void GetMaxArrayDim(const TFormulaValue& v, int32_t& rows, int32_t& cols);
  static bool SameDimensions(const TFormulaValue& a, const TFormulaValue& b);
  static bool IsUniDim(const TFormulaValue& v);
  static bool CompatibleDimensions(const TFormulaValue& a, const TFormulaValue& b);
  static TFormulaValueArrayRef GetArrayObj(const TFormulaValue& a, const TFormulaValue& b);
  // Element access with broadcasting: a one-row or one-column array answers
  // along that dimension; any other position outside gives ErrNA.
  static TFormulaValue GetItem(const TFullArrayRef& full, int32_t row, int32_t col);
  static TFormulaValue GetItem(const TFormulaValueArrayRef& array, int32_t row, int32_t col);
  static char16_t GetItem(const std::shared_ptr<TCharArray>& chars, int32_t row, int32_t col, bool& isNA);
  static TFormulaValue Unpack(const TFullArray& full);
  static TFormulaValue UnPack(const TFormulaValue& v);
  static TFormulaValue UnPackToFirstElement(const TFormulaValue& v);

  // The element family: R[row, col] receives the error when the item is an
  // error or does not convert, and the operation gives false.
  static bool GetUIntItem(TFullArray& r, const TFormulaValueArrayRef& a, int32_t row, int32_t col, int32_t& i);
  static bool GetLongItem(bool allowFraction, int64_t min, int64_t max, TFullArray& r,
                          const TFormulaValueArrayRef& a, int32_t row, int32_t col, int64_t& i);
  static bool GetBoolItem(TFullArray& r, const TFormulaValueArrayRef& a, int32_t row, int32_t col, bool& b);
  static bool GetDoubleItem(TFullArray& r, const TFormulaValueArrayRef& a, int32_t row, int32_t col, double& d,
                            bool dates1904);
  static bool GetStringItem(TFullArray& r, const TFormulaValueArrayRef& a, int32_t row, int32_t col, UString& s);
  static bool GetCharItem(TFullArray& r, const std::shared_ptr<TCharArray>& a, int32_t row, int32_t col,
                          char16_t& ch);
  static bool GetObjectItem(TFullArray& r, const TFormulaValueArrayRef& a, int32_t row, int32_t col,
                            TFormulaValue& v);
  static bool GetObjectItem(TFullArray& r, const TFullArrayRef& full, int32_t row, int32_t col,
                            const TFormulaValue& defaultValue, TFormulaValue& value, TArgType argType,
                            bool dates1904);

  // --- Function arguments ---

  static TFormulaValue GetArgList(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                  TCalcStack calcStack, int32_t argCount, std::vector<TFormulaValue>& values,
                                  std::vector<TFormulaValueArrayRef>& arrays, const std::vector<TArgType>& argTypes,
                                  bool keepErrors);
  TFormulaValue DoArguments(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                            TCalcStack calcStack, int32_t argCount, std::vector<TFormulaValue>& values,
                            const std::vector<TArgType>& argTypes, bool keepErrors);
  // What DoArguments makes of the arguments once GetArgList has read them:
  // DoOneArg of the values, or where an argument is an array one call a
  // position of the largest array, each element converted as argTypes says
  // (a position outside an array takes the argument's default).
  TFormulaValue ApplyArguments(TWorkbookInfo& info, int32_t argCount, std::vector<TFormulaValue>& values,
                               const std::vector<TFormulaValueArrayRef>& arrays,
                               const std::vector<TFormulaValue>& defaults, const std::vector<TArgType>& argTypes);
  // The end position of each argument, entry 0 for the last; the read
  // position ends before the first argument.
  std::vector<int32_t> CalcArgumentsPositions(TParsedTokenList& list, bool& failed) const;

 protected:
  TBaseParsedToken(const TBaseParsedToken&) = default;
  TBaseParsedToken& operator=(const TBaseParsedToken&) = delete;

  int32_t FArgCount = 0;
};

// Exists once per process and is shared by every list.
class TStaticToken : public TBaseParsedToken {
 public:
  using TBaseParsedToken::TBaseParsedToken;
  // The one instance stands for every copy.
  TBaseParsedToken* MemberwiseClone() const override { return const_cast<TStaticToken*>(this); }
  TBaseParsedToken* Clone() override { return this; }
  bool IsStatic() const override { return true; }
};

// The null address: no workbook, no book name, sheet, row and column -1.
inline TAddress NullAddress() { return TAddress{nullptr, UString(), -1, -1, -1}; }
inline bool IsNullAddress(const TAddress& a) {
  return a.Xls == nullptr && a.BookName.empty() && a.Sheet < 0 && a.Row < 0 && a.Col < 0;
}
inline bool AddressHasValue(const TAddress& a) { return !IsNullAddress(a); }
inline TAddress CreateAddress(IWorkbookSheets* xls, const UString& bookName, int32_t sheet, int32_t row,
                              int32_t col) {
  return TAddress{xls, bookName, sheet, row, col};
}

namespace TAddressList {
// The number of pairs.
inline int32_t Count(const TAddressArray& list) { return static_cast<int32_t>(list.size() / 2); }
// Some pair spans two workbooks or two sheets.
bool Has3dRef(const TAddressArray& list);
TAddressArray AddAddressRange(const TAddressArray& a, const TAddressArray& b);
}  // namespace TAddressList

struct TOneCellRef {
  int32_t Row = 0;
  int32_t Col = 0;
  static TOneCellRef Create(int32_t row, int32_t col) { return TOneCellRef{row, col}; }
  bool Equals(const TOneCellRef& other) const { return Row == other.Row && Col == other.Col; }
  friend bool operator==(const TOneCellRef& a, const TOneCellRef& b) { return a.Equals(b); }
  int32_t GetHashCode() const;
};

// Lets the record key the library's dictionaries.
class TOneCellRefComparer final : public IEqualityComparer<TOneCellRef> {
 public:
  bool Equals(const TOneCellRef& l, const TOneCellRef& r) const override { return l.Equals(r); }
  int32_t GetHashCode(const TOneCellRef& value) const override { return value.GetHashCode(); }
};

struct TRefRange {
  int32_t FirstRow = 0;
  int32_t FirstCol = 0;
  int32_t LastRow = 0;
  int32_t LastCol = 0;
};

}  // namespace dedodiv
