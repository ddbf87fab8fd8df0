#pragma once
// Random structural edits through the workbook object, each state checked
// against what must hold whatever the edit was:
// - an edit the library refuses leaves every cell as it was;
// - one thread and several threads give the same results;
// - the .xls, .xlsx and .xlsm copies open again and hold the cells the
//   model holds, formula texts and recalculated results alike, and the
//   Pocket Excel copy what every cell shows (a save the library refuses
//   with its error is counted apart).
// A run is fixed by its seed: the book (generated, or a fixture), then the
// edits. A failure names the seed, the edit and what differed, and the
// edits so far, so that it can be made a plain test.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/formula/named_range.h"
#include "spreadsheet/records/threaded_recalc.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/values/table_definition.h"

namespace dedodiv::edit_test {

// The process-wide thread settings, put back however a run ends.
class TThreads {
 public:
  TThreads(int32_t threads, int32_t grain) : FThreads(TThreadedRecalc::Threads()), FGrain(TThreadedRecalc::Grain()) {
    TThreadedRecalc::SetThreads(threads);
    TThreadedRecalc::SetGrain(grain);
  }
  ~TThreads() {
    TThreadedRecalc::SetThreads(FThreads);
    TThreadedRecalc::SetGrain(FGrain);
  }

 private:
  int32_t FThreads, FGrain;
};

inline std::string Utf8(const UString& s) { return platform::Utf16ToUtf8(s); }

inline std::string NumberText(double d) {
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, res.ptr);
}

inline std::string ResultText(const TSingleFormulaValue& v) {
  if (v.IsNumber()) return "n" + NumberText(v.AsNumber());
  if (v.IsEmpty()) return "empty";
  return "v" + Utf8(v.ToString());
}

inline std::string ValueText(const TCellValue& v) {
  if (v.ValueType() == TCellValueType::Number) return "n" + NumberText(v.AsNumber());
  return std::to_string(int(v.ValueType())) + ":" + Utf8(v.ToSimpleString());
}

// What a cell shows: a formula's result, in the words a value of the same
// kind takes (a number "n...", a text, a boolean or an error as its kind and
// text), so that a formula a copy holds as its value compares equal.
inline std::string ShownText(const TCellValue& v) {
  if (!v.IsFormula()) return ValueText(v);
  const TSingleFormulaValue r = v.AsFormula().FormulaResult();
  if (r.IsEmpty()) return "empty";
  return ValueText(TCellValue(r));
}

// Every cell of every sheet: a formula as its text and result (with
// results false, only its text), anything else as its kind and text.
inline std::map<std::string, std::string> Cells(DAziZada& xls, bool results) {
  std::map<std::string, std::string> cells;
  const int32_t active = xls.Get_ActiveSheet();
  for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet) {
    xls.Set_ActiveSheet(sheet);
    const std::string prefix = Utf8(xls.Get_SheetName()) + "!";
    cells[prefix] = "(sheet)";
    for (int32_t row = 1; row <= xls.GetRowCount(sheet); ++row)
      for (int32_t i = 1; i <= xls.ColCountInRow(sheet, row); ++i) {
        const int32_t col = xls.ColFromIndex(sheet, row, i);
        int32_t xf = -1;
        const TCellValue v = xls.GetCellValue(sheet, row, col, xf);
        if (v.IsEmpty()) continue;
        std::string text;
        if (v.IsFormula())
          text = Utf8(v.AsFormula().Text()) + (results ? " -> " + ResultText(v.AsFormula().FormulaResult()) : "");
        else
          text = ValueText(v);
        cells[prefix + Utf8(TCellAddress::Create(row, col).CellRef())] = text;
      }
  }
  xls.Set_ActiveSheet(active);
  return cells;
}

// Every cell of every sheet as it shows (ShownText): what a copy in a
// format that holds some formulas as their values must keep.
inline std::map<std::string, std::string> ShownCells(DAziZada& xls) {
  std::map<std::string, std::string> cells;
  const int32_t active = xls.Get_ActiveSheet();
  for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet) {
    xls.Set_ActiveSheet(sheet);
    const std::string prefix = Utf8(xls.Get_SheetName()) + "!";
    cells[prefix] = "(sheet)";
    for (int32_t row = 1; row <= xls.GetRowCount(sheet); ++row)
      for (int32_t i = 1; i <= xls.ColCountInRow(sheet, row); ++i) {
        const int32_t col = xls.ColFromIndex(sheet, row, i);
        int32_t xf = -1;
        const TCellValue v = xls.GetCellValue(sheet, row, col, xf);
        if (v.IsEmpty()) continue;
        const std::string text = ShownText(v);
        // A formula giving nothing leaves no cell in a copy that keeps values.
        if (text == "empty") continue;
        cells[prefix + Utf8(TCellAddress::Create(row, col).CellRef())] = text;
      }
  }
  xls.Set_ActiveSheet(active);
  return cells;
}

// The first difference between two listings, or empty.
inline std::string FirstDifference(const std::map<std::string, std::string>& a,
                                   const std::map<std::string, std::string>& b) {
  auto i = a.begin();
  auto j = b.begin();
  for (; i != a.end() && j != b.end(); ++i, ++j)
    if (i->first != j->first || i->second != j->second)
      return i->first + " = " + i->second + " / " + j->first + " = " + j->second;
  if (i != a.end()) return i->first + " = " + i->second + " / (none)";
  if (j != b.end()) return "(none) / " + j->first + " = " + j->second;
  return {};
}

struct TRunStats {
  int64_t Edits = 0;
  int64_t Refused = 0;
  int64_t Copies = 0;
  // Saves the library refused with its error (the workbook stays as it was):
  // counted and named, not failures of the edit.
  int64_t SavesRefused = 0;
  std::vector<std::string> SaveRefusals;
  std::vector<std::string> Failures;
};

class TEditRun {
 public:
  explicit TEditRun(uint32_t seed) : FSeed(seed), FRandom(seed) {}

  DAziZada& Book() { return FXls; }

  // A book of two or three sheets: numbers and texts, formulas over them
  // and across sheets, arrays of several shapes, a data table, a table and
  // a name, all within A1:L20.
  void Generate() {
    const int32_t sheets = 2 + Below(2);
    FXls.NewFile(sheets);
    FXls.SetNamedRange(TXlsNamedRange::Create(u"Base", 0, 0, u"=Sheet1!$A$1:$A$4"));
    for (int32_t sheet = 1; sheet <= sheets; ++sheet) {
      FXls.Set_ActiveSheet(sheet);
      for (int32_t row = 1; row <= 12; ++row)
        for (int32_t col = 1; col <= 4; ++col)
          if (Below(4) != 0) FXls.SetCellValue(row, col, double(Below(50)), -1);
      FXls.SetCellValue(13, 1, UString(u"text"), -1);
      for (int32_t k = 0; k < 6; ++k) {
        const int32_t row = 1 + Below(12), col = 5 + Below(2);
        FXls.SetCellValue(row, col, TCellValue(TFormula::Create(RandomFormula(sheets))), -1);
      }
      // Arrays: a column, a block and a row.
      const int32_t shape = Below(3);
      if (shape == 0 || sheet == 1)
        FXls.SetCellValue(2, 7, TCellValue(TFormula::Create(u"{=A1:A3*2}", {}, TFormulaSpan::Create(3, 1, true))), -1);
      if (shape == 1 || sheet == 1)
        FXls.SetCellValue(6, 8, TCellValue(TFormula::Create(u"{=A1:B2+1}", {}, TFormulaSpan::Create(2, 2, true))), -1);
      if (shape == 2 || sheet == 1)
        FXls.SetCellValue(10, 7, TCellValue(TFormula::Create(u"{=B1:D1*3}", {}, TFormulaSpan::Create(1, 3, true))), -1);
    }
    // A one-input data table on the first sheet: K1 the input, J3:J5 the
    // values, K2 the formula, results in K3:K5.
    FXls.Set_ActiveSheet(1);
    FXls.SetCellValue(1, 11, 2.0, -1);
    for (int32_t i = 0; i < 3; ++i) FXls.SetCellValue(3 + i, 10, double(i + 1), -1);
    FXls.SetCellValue(2, 11, TCellValue(TFormula::Create(u"=K1*K1+A1")), -1);
    FXls.SetWhatIfTable(TXlsCellRange::Create(3, 11, 5, 11), TCellAddress(), TCellAddress::Create(1, 11));
    // A table with a header row over I14:J17 of the last sheet.
    FXls.Set_ActiveSheet(sheets);
    FXls.SetCellValue(14, 9, UString(u"Key"), -1);
    FXls.SetCellValue(14, 10, UString(u"Amount"), -1);
    for (int32_t i = 0; i < 3; ++i) {
      FXls.SetCellValue(15 + i, 9, double(i), -1);
      FXls.SetCellValue(15 + i, 10, double(10 * i), -1);
    }
    TTableDefinition table = TTableDefinition::Create();
    table.Set_Name(u"Amounts");
    table.Set_Range(TXlsCellRange::Create(14, 9, 17, 10));
    table.Set_HasHeaderRow(true);
    FXls.AddTable(table);
    FXls.Set_ActiveSheet(1);
  }

  // A fixture file instead of a generated book.
  void Open(const std::string& path) { FXls.Open(platform::Utf8ToUtf16(path)); }

  // Runs `edits` random edits, checking the state after each; a failure
  // ends the run.
  void Run(int32_t edits, TRunStats& stats) {
    CheckState(stats, "the book as made");
    for (int32_t i = 0; i < edits && stats.Failures.empty(); ++i) {
      const auto before = Cells(FXls, false);
      std::string what;
      bool refused = false;
      const int32_t sheet = 1 + Below(FXls.Get_SheetCount());
      FXls.Set_ActiveSheet(sheet);
      try {
        RandomEdit(what);
      } catch (const EDedoDivException& e) {
        refused = true;
        what += " refused: " + Utf8(e.Message());
      }
      FLog += "\n  " + std::to_string(i + 1) + ". sheet " + std::to_string(sheet) + ": " + what;
      ++stats.Edits;
      if (refused) {
        ++stats.Refused;
        const std::string diff = FirstDifference(before, Cells(FXls, false));
        if (!diff.empty()) Fail(stats, "a refused edit changed the book: " + diff);
      }
      if (stats.Failures.empty()) CheckState(stats, what);
    }
  }

 private:
  uint32_t FSeed;
  std::mt19937 FRandom;
  DAziZada FXls;
  std::string FLog;

  int32_t Below(int32_t n) { return n <= 1 ? 0 : int32_t(FRandom() % uint32_t(n)); }

  UString Ref() {
    return TCellAddress::Create(1 + Below(14), 1 + Below(8)).CellRef();
  }

  UString RandomFormula(int32_t sheets) {
    switch (Below(6)) {
      case 0: return u"=" + Ref() + u"+" + Ref();
      case 1: return u"=SUM(" + Ref() + u":" + Ref() + u")";
      case 2: return u"=Sheet" + platform::Utf8ToUtf16(std::to_string(1 + Below(sheets))) + u"!" + Ref() + u"*2";
      case 3: return u"=SUM(Base)+" + Ref();
      case 4: return u"=IF(" + Ref() + u">10,\"big\",\"small\")";
      default: return u"=COUNT(A:A)+ROWS(" + Ref() + u":" + Ref() + u")";
    }
  }

  TXlsCellRange RandomRange(int32_t maxRows, int32_t maxCols) {
    const int32_t top = 1 + Below(16), left = 1 + Below(10);
    return TXlsCellRange::Create(top, left, top + Below(maxRows), left + Below(maxCols));
  }

  static std::string RangeText(const TXlsCellRange& r) {
    return Utf8(TCellAddress::Create(r.Top, r.Left).CellRef()) + ":" +
           Utf8(TCellAddress::Create(r.Bottom, r.Right).CellRef());
  }

  void RandomEdit(std::string& what) {
    static const TZozInsertMode modes[] = {TZozInsertMode::NoneDown,       TZozInsertMode::NoneRight,
                                           TZozInsertMode::ShiftRowDown,   TZozInsertMode::ShiftColRight,
                                           TZozInsertMode::ShiftRangeDown, TZozInsertMode::ShiftRangeRight};
    static const char* modeNames[] = {"NoneDown", "NoneRight", "ShiftRowDown", "ShiftColRight", "ShiftRangeDown",
                                      "ShiftRangeRight"};
    static const TRangeCopyMode copyModes[] = {TRangeCopyMode::All, TRangeCopyMode::None, TRangeCopyMode::OnlyFormulas,
                                               TRangeCopyMode::Formats};
    static const char* copyNames[] = {"All", "None", "OnlyFormulas", "Formats"};
    const int32_t kind = Below(14);
    const int32_t row = 1 + Below(18), col = 1 + Below(11);
    const std::string at = Utf8(TCellAddress::Create(row, col).CellRef());
    switch (kind) {
      case 0: {
        const double v = Below(100);
        what = "number " + NumberText(v) + " in " + at;
        FXls.SetCellValue(row, col, v, -1);
        break;
      }
      case 1: {
        const UString f = RandomFormula(FXls.Get_SheetCount());
        what = "formula " + Utf8(f) + " in " + at;
        FXls.SetCellValue(row, col, TCellValue(TFormula::Create(f)), -1);
        break;
      }
      case 2: {
        const TXlsCellRange r = RandomRange(3, 3);
        what = "clear " + RangeText(r);
        FXls.DeleteRange(r, TZozInsertMode::NoneDown);
        break;
      }
      case 3:
      case 4:
      case 5: {
        const TXlsCellRange r = RandomRange(3, 4);
        const int32_t m = Below(6), c = Below(4), count = 1 + Below(2);
        what = "InsertAndCopyRange(" + RangeText(r) + ", " + at + ", " + std::to_string(count) + ", " +
               modeNames[m] + ", " + copyNames[c] + ")";
        FXls.InsertAndCopyRange(r, row, col, count, modes[m], copyModes[c]);
        break;
      }
      case 6:
      case 7: {
        const TXlsCellRange r = RandomRange(3, 3);
        const int32_t m = 2 + Below(4);
        what = "DeleteRange(" + RangeText(r) + ", " + modeNames[m] + ")";
        FXls.DeleteRange(r, modes[m]);
        break;
      }
      case 8:
      case 9: {
        const TXlsCellRange r = RandomRange(3, 3);
        const int32_t m = Below(6);
        what = "MoveRange(" + RangeText(r) + ", " + at + ", " + modeNames[m] + ")";
        FXls.MoveRange(r, row, col, modes[m]);
        break;
      }
      case 10: {
        const TXlsCellRange r = RandomRange(6, 4);
        const bool byRows = Below(2) == 0;
        what = "Sort(" + RangeText(r) + (byRows ? ", by rows)" : ", by columns)");
        FXls.Sort(r, byRows);
        break;
      }
      case 11: {
        if (FXls.Get_SheetCount() < 4 && Below(2) == 0) {
          const int32_t from = 1 + Below(FXls.Get_SheetCount()), before = 1 + Below(FXls.Get_SheetCount() + 1);
          what = "copy of sheet " + std::to_string(from) + " before " + std::to_string(before);
          FXls.InsertAndCopySheets(from, before, 1);
        } else if (FXls.Get_SheetCount() > 1) {
          const int32_t s = 1 + Below(FXls.Get_SheetCount());
          what = "delete sheet " + std::to_string(s);
          FXls.DeleteSheet(s, 1);
        } else {
          what = "(nothing)";
        }
        break;
      }
      case 12: {
        const UString name = u"S" + platform::Utf8ToUtf16(std::to_string(Below(1000)));
        what = "rename the sheet " + Utf8(name);
        FXls.Set_SheetName(name);
        break;
      }
      default: {
        const UString name = Below(2) == 0 ? UString(u"Base") : UString(u"Other");
        const UString def = u"=" + FXls.Get_SheetName() + u"!$" + Ref().substr(0, 1) + u"$1:$" +
                            Ref().substr(0, 1) + u"$6";
        what = "name " + Utf8(name) + " " + Utf8(def);
        FXls.SetNamedRange(TXlsNamedRange::Create(name, 0, 0, def));
        break;
      }
    }
  }

 public:
  // The checks of a state, for a book the caller edited itself.
  void Check(TRunStats& stats, const std::string& what) { CheckState(stats, what); }

 private:
  void Fail(TRunStats& stats, const std::string& message) {
    stats.Failures.push_back("seed " + std::to_string(FSeed) + ": " + message + "\n edits:" + FLog);
  }

  void CheckState(TRunStats& stats, const std::string& what) {
    std::map<std::string, std::string> one;
    try {
      {
        const TThreads serial(1, 1);
        FXls.Recalc(true);
        one = Cells(FXls, true);
      }
      const TThreads several(4, 1);
      FXls.Recalc(true);
      const std::string diff = FirstDifference(one, Cells(FXls, true));
      if (!diff.empty()) return Fail(stats, "threads differ from one thread after " + what + ": " + diff);
    } catch (const EDedoDivException& e) {
      return Fail(stats, "recalculation after " + what + " raised " + Utf8(e.Message()));
    }
    std::map<std::string, std::string> shown;
    for (const TFileFormats format : {TFileFormats::Xlsx, TFileFormats::Xls, TFileFormats::Xlsm, TFileFormats::Pxl}) {
      const char* name = FormatName(format);
      TMemoryStream out;
      try {
        FXls.Save(out, format);
      } catch (const EDedoDivException& e) {
        ++stats.SavesRefused;
        stats.SaveRefusals.push_back("seed " + std::to_string(FSeed) + ": the " + name + " save after " + what +
                                     " raised " + Utf8(e.Message()));
        continue;
      }
      out.SetPosition(0);
      DAziZada copy;
      // A Pocket Excel file holds no arrays, data tables or tables, and
      // keeps each formula it cannot hold as its value: what every cell
      // shows must come back as the copy opens. (Recalculated, it may not:
      // a formula held as its value no longer closes a circular chain.)
      std::map<std::string, std::string> asOpened;
      try {
        copy.Open(out, format);
        ++stats.Copies;
        if (format == TFileFormats::Pxl) {
          asOpened = ShownCells(copy);
        } else {
          const TThreads serial(1, 1);
          copy.Recalc(true);
        }
      } catch (const EDedoDivException& e) {
        return Fail(stats, std::string("the ") + name + " copy after " + what + " was refused: " + Utf8(e.Message()));
      }
      if (format == TFileFormats::Pxl && shown.empty()) shown = ShownCells(FXls);
      const std::string diff = format == TFileFormats::Pxl ? FirstDifference(shown, asOpened)
                                                           : FirstDifference(one, Cells(copy, true));
      if (!diff.empty())
        return Fail(stats, std::string("the ") + name + " copy differs after " + what + ": " + diff);
    }
  }

  static const char* FormatName(TFileFormats format) {
    switch (format) {
      case TFileFormats::Xls: return "xls";
      case TFileFormats::Xlsm: return "xlsm";
      case TFileFormats::Pxl: return "Pocket Excel";
      default: return "xlsx";
    }
  }
};

}  // namespace dedodiv::edit_test
