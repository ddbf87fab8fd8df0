#pragma once
// The criteria of the conditional aggregates: a criterion value such as 5,
// ">=10", "<>", "a*b", "TRUE" or "#N/A" made into an object that says
// whether a value meets it, and the records that carry the ranges of the
// multi-criteria aggregates per element.
//
// Decisions a reader needs:
// - The operator is read off a text only ("=", "<>", "<=", "<", ">=", ">"),
//   one operator at most; the rest picks the operand kind: empty, number
//   (the text trimmed and read in the current culture), Boolean (the word
//   TRUE or FALSE, any case, no blanks), error (the exact error text) or
//   text, which may hold wildcards.
// - Numbers order with the workbook's tolerance but are equal only when
//   exactly equal; a value of another kind meets no ordering operator and
//   meets "<>" of any kind but text.
// - A date written as text (">1/1/2020") is a text criterion: it compares
//   only with texts.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

class TFormulaWorkbook;
class TCriteriaCache;

// TCriteriaType (EQ, NE, GT, GE, LT, LE) lives with the function tokens.

class ICriteria {
 public:
  virtual ~ICriteria() = default;
  // Whether the record in that row meets the criterion.
  virtual bool Evaluate(TFormulaWorkbook* xls, TCalcState& calcState, TCalcStack calcStack, int32_t sheet,
                        int32_t row) = 0;
};

class IValueCriteria : public ICriteria {
 public:
  // r < 0 when the operand is smaller than the value; false for a value
  // of another kind.
  virtual bool Compare(const TFormulaValue& value, int32_t& r) const = 0;
  virtual bool CompareEqual(const TFormulaValue& value) const = 0;
  virtual bool CompareNotEqual(const TFormulaValue& value) const = 0;
  virtual bool MeetsCriteria(const TFormulaValue& value) const = 0;
  // Appends a text that criteria meeting the same values, and only they, share.
  virtual void AppendKey(std::u16string& key) const = 0;
};

using ICriteriaRef = std::shared_ptr<ICriteria>;
using IValueCriteriaRef = std::shared_ptr<IValueCriteria>;
using TValueCriteriaMatrix = std::vector<std::vector<IValueCriteriaRef>>;

class TCriteria : public ICriteria {};

class TValueCriteria : public TCriteria, public IValueCriteria {
 public:
  TValueCriteria(TCriteriaType ct, int32_t column) : ct(ct), Column(column) {}

  // Reads the cell of Column in that row.
  bool Evaluate(TFormulaWorkbook* xls, TCalcState& calcState, TCalcStack calcStack, int32_t sheet,
                int32_t row) override;
  bool CompareNotEqual(const TFormulaValue& value) const override;
  bool MeetsCriteria(const TFormulaValue& value) const final;

  // A text operand that reads as a date or time becomes its serial number in
  // the date system dates1904 names; a pass's criteria cache, when given,
  // remembers what each text read as.
  static IValueCriteriaRef CreateNew(const TFormulaValue& value, int32_t column, bool dates1904,
                                     TCriteriaCache* cache = nullptr);
  // Takes the operator off the front of the text.
  static void CalcCriteria(UString& text, TCriteriaType& ct);
  static IValueCriteriaRef FindCorrectType(TCriteriaType ct, int32_t column, const TFormulaValue& value,
                                           bool dates1904, TCriteriaCache* cache = nullptr);

  const TCriteriaType ct;
  const int32_t Column;
};

IValueCriteriaRef TValueCriteria_Create(const TFormulaValue& value, int32_t column, bool dates1904,
                                        TCriteriaCache* cache = nullptr);

class TNullCriteria final : public TValueCriteria {
 public:
  TNullCriteria(TCriteriaType ct, int32_t column) : TValueCriteria(ct, column) {}
  bool Compare(const TFormulaValue& value, int32_t& r) const override;
  bool CompareEqual(const TFormulaValue& value) const override;
  void AppendKey(std::u16string& key) const override;
};

class TDoubleCriteria final : public TValueCriteria {
 public:
  TDoubleCriteria(TCriteriaType ct, int32_t column, double value) : TValueCriteria(ct, column), Value(value) {}
  bool Compare(const TFormulaValue& value, int32_t& r) const override;
  bool CompareEqual(const TFormulaValue& value) const override;
  void AppendKey(std::u16string& key) const override;
  // MeetsCriteria of the number x, without making a value of it.
  bool MeetsNumber(double x) const;
  const double Value;
};

class TBoolCriteria final : public TValueCriteria {
 public:
  TBoolCriteria(TCriteriaType ct, int32_t column, bool value) : TValueCriteria(ct, column), Value(value) {}
  bool Compare(const TFormulaValue& value, int32_t& r) const override;
  bool CompareEqual(const TFormulaValue& value) const override;
  void AppendKey(std::u16string& key) const override;
  const bool Value;
};

class TErrCriteria final : public TValueCriteria {
 public:
  TErrCriteria(TCriteriaType ct, int32_t column, TZozFormulaErrorValue error)
      : TValueCriteria(ct, column), Error(error) {}
  bool Compare(const TFormulaValue& value, int32_t& r) const override;
  bool CompareEqual(const TFormulaValue& value) const override;
  void AppendKey(std::u16string& key) const override;
  const TZozFormulaErrorValue Error;
};

// With BlankOnly (the criteria "=" and "<>", an operator with nothing after
// it) only a cell with nothing in it is equal: an empty text is not.
class TStringWithWildcardsCriteria final : public TValueCriteria {
 public:
  TStringWithWildcardsCriteria(TCriteriaType ct, int32_t column, const UString& value, bool blankOnly = false);
  bool Compare(const TFormulaValue& value, int32_t& r) const override;
  bool CompareEqual(const TFormulaValue& value) const override;
  void AppendKey(std::u16string& key) const override;
  bool CompareNotEqual(const TFormulaValue& value) const override;
  const UString Value;
  const bool ValueHasWildcards;
  const bool BlankOnly;
};

// Met by no record.
class TFalseCriteria final : public TCriteria {
 public:
  bool Evaluate(TFormulaWorkbook*, TCalcState&, TCalcStack, int32_t, int32_t) override { return false; }
};

ICriteriaRef TFalseCriteria_Create();

// --- The ranges of the multi-criteria aggregates, per element ---

struct TAddressOrError {
  // Pairs of corners, one pair per area.
  TAddressArray Address;
  // 255 when there is none; a record only zero-filled counts as #NULL!.
  TZozFormulaErrorValue Error = TZozFormulaErrorValue::ErrNull;

  bool HasError() const { return static_cast<int32_t>(Error) != 255; }
  static TAddressOrError Create(const TAddressArray& addresses);
  static TAddressOrError Create(TZozFormulaErrorValue error);
};

class TAddressOrErrorMatrix {
 public:
  TAddressOrErrorMatrix() = default;
  static TAddressOrErrorMatrix Create(const TAddressArray& addresses);
  static TAddressOrErrorMatrix Create(int32_t rows, int32_t cols);

  // Dimension 0 rows, 1 columns; at least 1.
  int32_t GetLength(int32_t dimension) const;
  // A dimension of length 1 serves every index; past the end #N/A.
  TAddressOrError GetItem(int32_t row, int32_t col) const;
  void SetItem(int32_t row, int32_t col, const TAddressOrError& item);
  bool HasError(int32_t row, int32_t col) const { return GetItem(row, col).HasError(); }
  // The first element, row by row, with an address; else #N/A.
  TAddressOrError CheckFirstValidRange() const;

  std::shared_ptr<std::vector<std::vector<TAddressOrError>>> Matrix;
};

int32_t GetErrArrayLength(const TAddressOrErrorMatrix& matrix, int32_t dimension);

struct TCriteriaAndAddress {
  std::shared_ptr<TValueCriteriaMatrix> Criteria;
  TAddressOrErrorMatrix Range;
};

class TCriteriaAndAddressList {
 public:
  explicit TCriteriaAndAddressList(int32_t count);
  void SetCriteria(int32_t index, const TValueCriteriaMatrix& criteria);
  void SetRange(int32_t index, const TAddressOrErrorMatrix& matrix);
  int32_t Get_Length() const { return static_cast<int32_t>(CriteriaAndAddress.size()); }
  TCriteriaAndAddress Get_Item(int32_t index) const { return CriteriaAndAddress.at(static_cast<size_t>(index)); }

  std::vector<TCriteriaAndAddress> CriteriaAndAddress;
  TAddressOrError FirstValidRange;
};

// Sets a flag of the calculation state for one scope and puts the old value
// back when the scope ends.
class TFlagScope {
 public:
  TFlagScope(bool& flag, bool value) : FFlag(flag), FSaved(flag) { flag = value; }
  ~TFlagScope() { FFlag = FSaved; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
  bool FSaved;
};

// One area on one sheet of a workbook that is open.
inline bool OneAreaOneSheet(const TAddressArray& a) {
  return TAddressList::Count(a) == 1 && !TAddressList::Has3dRef(a) && a[0].Xls != nullptr;
}

}  // namespace dedodiv
