#pragma once
// Table references in a format that has none (.xls): while such a file is
// written, every formula it holds (cells, names, validations, conditional
// formats, chart series, drawing objects) carries, in place of each table
// reference, the cells the reference covers at the time of the save, as
// other writers of the format do. The workbook keeps its references: the
// token writer works on a copy.
//
// The writer of the file keeps one TTableRefAreas in force on its thread
// while it measures and writes the file; the BIFF8 token writer asks it for
// the copy of each formula that holds a table reference. A reference to the
// table's sheet from a formula on that sheet becomes a plain area (a cell
// for "this row": the cell of the formula's row in the column), any other
// one a 3-D area through the sheet's external-sheet entry. Entries cannot be
// added while the file is written: a missing one is noted, the writer adds
// the noted entries and measures the file again. "This row" of a cell
// formula on a row outside the table's data rows becomes #VALUE!, what it
// gives there. Any other reference that covers no cells (another workbook's
// table, a table that is gone, a totals row the table lacks, "this row"
// outside a cell formula, another sheet's table in a validation) stays a
// table reference, which the token writer writes as #REF!. The trace names
// each reference saved as an error once.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "spreadsheet/core/cell_function_data.h"
#include "spreadsheet/formula/biff8_formula_conversion.h"
#include "spreadsheet/formula/token_classes.h"

namespace dedodiv {

class TFormulaWorkbook;
class TStructRefToken;

class TTableRefAreas {
 public:
  // findSheetRef gives the external-sheet entry of a 1-based sheet of this
  // workbook alone, or -1 when there is none yet. In force on this thread
  // until destroyed; one made meanwhile (a file written while another is)
  // stands in for it until that one is destroyed.
  TTableRefAreas(TFormulaWorkbook& xls, std::function<int32_t(int32_t)> findSheetRef);
  ~TTableRefAreas();
  TTableRefAreas(const TTableRefAreas&) = delete;
  TTableRefAreas& operator=(const TTableRefAreas&) = delete;

  // The one in force on this thread, or none.
  static TTableRefAreas* InForce();

  // The 1-based sheet whose records are measured or written (0 for the
  // workbook's globals) and its name.
  void SetSheet(int32_t sheet, UString name = UString()) {
    FSheet = sheet;
    FSheetName = std::move(name);
  }

  // What the formulas written meanwhile belong to, for the trace and for
  // "this row": a defined name, or the cell at 0-based (row, col) (an
  // array formula over more than one row has no row of its own). Nothing
  // without a TTableRefAreas in force; the previous holder comes back when
  // the scope ends.
  class THolder {
   public:
    explicit THolder(const UString& name);
    THolder(int32_t row, int32_t col, bool arrayFormula, bool ownRow);
    ~THolder();
    THolder(const THolder&) = delete;
    THolder& operator=(const THolder&) = delete;

   private:
    TTableRefAreas* FAreas;
    struct TState {
      const UString* Name = nullptr;
      int32_t Row = -1;
      int32_t Col = -1;
      bool Array = false;
      bool OwnRow = false;
    } FSaved;
    void Enter(const TState& state);
    friend class TTableRefAreas;
  };

  // The formula with its table references as the cells they cover; none
  // when it holds no table reference.
  std::unique_ptr<TParsedTokenList> Plain(const TParsedTokenList& tokens, TFormulaType formulaType);

  // Adds the external-sheet entries resolved references lacked; true when
  // it added any (what was measured before is then out of date).
  bool AddMissingSheetRefs();
  // One trace entry for each reference written as an error.
  void TraceUnresolved() const;

 private:
  TFormulaWorkbook& FXls;
  std::function<int32_t(int32_t)> FFindSheetRef;
  TTableRefAreas* FOuter;
  int32_t FSheet = 0;
  UString FSheetName;
  THolder::TState FHolder;
  std::set<int32_t> FMissingSheets;
  std::vector<UString> FUnresolved;
  std::set<UString> FNoted;

  TBaseParsedToken* AsArea(const TStructRefToken& token, TFormulaType formulaType, TFmReturnType mode);
  // savedAs: the error the reference is written as.
  void NoteUnresolved(const TStructRefToken& token, const UString& savedAs);
};

}  // namespace dedodiv
