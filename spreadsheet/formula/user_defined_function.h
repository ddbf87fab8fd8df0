#pragma once
// Functions that formulas call by name outside the built-in function table:
// the base every such function derives from, the cell a call comes from, and
// the registration that pairs a function with where its name is kept (an
// internal name of the workbook or an external name of the add-in book).
// The registries themselves belong to the workbook object.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/core/dictionary.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/formula_value.h"
#include "spreadsheet/values/sheet_options.h"

namespace dedodiv {

class TFormulaWorkbook;
class IUserDefinedFunctionAggregator;
class TCalcState;
struct TKeptRangeNumbers;

// The call of one user-defined function: the workbook and the 1-based sheet,
// row and column of the cell being calculated (inside an array formula the
// row and column include the element's offset), and whether the call is
// calculated as an array formula (where a range given for a single value is
// read cell by cell).
class TUdfEventArgs : public TDedoDivObject {
 public:
  TUdfEventArgs(TFormulaWorkbook* xls, int32_t sheet, int32_t row, int32_t col, bool arrayFormula = false)
      : FXls(xls), FSheet(sheet), FRow(row), FCol(col), FArrayFormula(arrayFormula) {}
  TFormulaWorkbook* Xls() const { return FXls; }
  int32_t Sheet() const { return FSheet; }
  int32_t Row() const { return FRow; }
  int32_t Col() const { return FCol; }
  bool IsArrayFormula() const { return FArrayFormula; }

 private:
  TFormulaWorkbook* FXls;
  int32_t FSheet;
  int32_t FRow;
  int32_t FCol;
  bool FArrayFormula;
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
  // True for a function whose result depends on its parameters alone, which
  // reads cells only through the readers below and changes nothing of the
  // workbook: its calls may be calculated on threads beside other formulas.
  virtual bool ReadsOnlyItsParameters() const { return false; }
  // How many leading parameters the function reads as one number each, and
  // only through TryGetDouble (or a reader built on it): a call may hand the
  // number a reference to one cell holds in place of the reference, as
  // TryGetDouble would read it.
  virtual size_t LeadingNumberParameters() const { return 0; }

  // --- Argument readers for Evaluate. They never raise on a bad argument:
  // false and the error value to return instead (meaningful only on false).
  // Cells are read with recalculation under the calculation state of the
  // formula being calculated (a fresh one outside a calculation); what the
  // workbook raises while reading (an invalid sheet) passes through. ---

  // expectedCount < 0 takes any count; a count that differs gives #VALUE!;
  // otherwise the first error among the parameters (a one-element array of
  // an error too).
  static bool CheckParameters(const std::vector<TFormulaValue>& parameters, int32_t expectedCount,
                              TZozFormulaErrorValue& error);
  // A reference to one cell becomes that cell's value; to more cells #VALUE!;
  // anything else stays as it is.
  static TFormulaValue GetSingleParameter(TFormulaWorkbook& xls, const TFormulaValue& parameter);
  // Booleans give 1 or 0, empty 0, texts the number or date they spell.
  static bool TryGetDouble(TFormulaWorkbook& xls, const TFormulaValue& parameter, double& value,
                           TZozFormulaErrorValue& error);
  // A date-time (days since 1899-12-30) from a serial of the workbook's
  // date system; negative serials and serials of no date give #VALUE!.
  static bool TryGetDate(TFormulaWorkbook& xls, const TFormulaValue& parameter, bool wholeDays, double& date,
                         TZozFormulaErrorValue& error);
  static bool TryGetString(TFormulaWorkbook& xls, const TFormulaValue& parameter, std::u16string& text,
                           TZozFormulaErrorValue& error);
  // Only a reference parameter; its cells are not read.
  static bool TryGetCellRange(const TFormulaValue& parameter, TXls3DRange& range, TZozFormulaErrorValue& error);
  static bool TryGetArray(const TFormulaValue& parameter, TFormulaValueArray& values, TZozFormulaErrorValue& error);
  // Feeds every number of parameters first..end-1 (end < 0: all) to the
  // aggregator: references cell by cell (empty cells in used rows as 0,
  // rows past the last used one skipped), arrays element by element, other
  // parameters as TryGetDouble reads them.
  static bool TryGetDoubleList(TFormulaWorkbook& xls, const std::vector<TFormulaValue>& parameters, int32_t first,
                               int32_t end, IUserDefinedFunctionAggregator& aggregator, TZozFormulaErrorValue& error);
  static bool ProcessRange(TFormulaWorkbook& xls, const TXls3DRange& range, IUserDefinedFunctionAggregator& aggregator,
                           TZozFormulaErrorValue& error);
  // What the function made of a range argument once in this pass, under a
  // kind of its own (TRecalcCaches::FindRangeNumbers), where the pass may
  // keep what a read of the range gives (as ProcessRange keeps its values);
  // null otherwise. KeepRangeNumbers keeps them where Find would find them.
  static const TKeptRangeNumbers* FindRangeNumbers(TFormulaWorkbook& xls, const TXls3DRange& range, int32_t kind);
  static void KeepRangeNumbers(TFormulaWorkbook& xls, const TXls3DRange& range, int32_t kind,
                               TKeptRangeNumbers numbers);

  std::u16string Name;
  std::u16string InternalName;
};

// The calculation state the parameter readers read cells under during one
// call on a thread that calculates formulas beside others, where the
// workbook's own record of the running call (IFormulaCalc::PushCalcState) is
// left alone; the workbook's record elsewhere.
class TUdfCallState {
 public:
  explicit TUdfCallState(TCalcState& state);
  TUdfCallState(const TUdfCallState&) = delete;
  TUdfCallState& operator=(const TUdfCallState&) = delete;
  ~TUdfCallState();
  static TCalcState* Current();

 private:
  TCalcState* FSaved;
};

// Takes the numbers of TryGetDoubleList one at a time; false stops the walk
// with the error it set.
class IUserDefinedFunctionAggregator {
 public:
  virtual ~IUserDefinedFunctionAggregator() = default;
  virtual bool Process(double value, TZozFormulaErrorValue& error) = 0;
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
