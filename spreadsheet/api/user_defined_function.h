#pragma once
// Functions that formulas call by name outside the built-in function table:
// the base every such function derives from, the cell a call comes from, and
// the registration that pairs a function with where its name is kept (an
// internal name of the workbook or an external name of the add-in book).
// The registries themselves belong to the workbook object.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/core/dictionary.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/formula_value.h"
#include "spreadsheet/values/sheet_options.h"

namespace dedodiv {

class TCoreExcelFile;

// The call of one user-defined function: the workbook and the 1-based sheet,
// row and column of the cell being calculated (inside an array formula the
// row and column include the element's offset).
class TUdfEventArgs : public TDedoDivObject {
 public:
  TUdfEventArgs(TCoreExcelFile* xls, int32_t sheet, int32_t row, int32_t col)
      : FXls(xls), FSheet(sheet), FRow(row), FCol(col) {}
  TCoreExcelFile* Xls() const { return FXls; }
  int32_t Sheet() const { return FSheet; }
  int32_t Row() const { return FRow; }
  int32_t Col() const { return FCol; }

 private:
  TCoreExcelFile* FXls;
  int32_t FSheet;
  int32_t FRow;
  int32_t FCol;
};

// Name is what formula text shows; InternalName what files store and
// look-ups use.
class TUserDefinedFunction : public TDedoDivObject {
 public:
  explicit TUserDefinedFunction(std::u16string name) : Name(name), InternalName(std::move(name)) {}
  TUserDefinedFunction(std::u16string name, std::u16string internalName)
      : Name(std::move(name)), InternalName(std::move(internalName)) {}
  // Arguments in call order, ranges still unread.
  virtual TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& values) = 0;

  std::u16string Name;
  std::u16string InternalName;
};

// A registered function (owned) and where its name is kept.
struct TUserDefinedFunctionContainer {
  TUserDefinedFunctionLocation Location = TUserDefinedFunctionLocation::Internal;
  std::unique_ptr<TUserDefinedFunction> UserFunction;
};

// One registry of user-defined functions: by internal name (every function)
// and by display name (only those whose display name differs). Names are
// found in any letter case. Registrations are shared, so one found stays
// alive while it is used even when it is removed meanwhile.
class TCustomFormulaList {
 public:
  using TEntry = std::shared_ptr<TUserDefinedFunctionContainer>;
  TCustomFormulaList();
  TCustomFormulaList(const TCustomFormulaList&) = delete;
  TCustomFormulaList& operator=(const TCustomFormulaList&) = delete;

  // A name already taken in either index raises "Duplicated key in
  // uDictionary" before anything is stored.
  void Add(TEntry container);
  // The registration of that internal name; none when missing.
  TEntry GetValue(const std::u16string& name) const;
  // By display name; a function whose display name differs from its
  // internal name is not found by the internal one here.
  TEntry GetValueFromDisplayName(const std::u16string& name) const;
  void Clear();
  // False when no function has that internal name.
  bool Remove(const std::u16string& name);
  int32_t Count() const { return FList.Get_Count(); }

 private:
  TuDictionary<std::u16string, TEntry> FList;
  TuDictionary<std::u16string, TEntry> FListDisplay;
};

}  // namespace dedodiv
