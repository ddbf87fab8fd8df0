// The workbook object's own open of untrusted bytes: the format told from
// the bytes (compound file, package, encrypted package with the formats'
// default password, Pocket Excel, Excel 2.x to 4.0 records, text) and the
// real sheets the object makes. The first byte chooses the rest: bit 5
// recalculates every formula first, as a caller reading results would (a
// formula asking for unbounded work must give an error value, not let an
// allocation failure out), bit 6 recalculates it on threads again and
// again (every level shared, however few its formulas), unchanged, then
// after a row is inserted and two are deleted under the formulas, and then
// a column inserted and two deleted, so that what one recalculation kept
// for the next meets the changes it must follow,
// bit 1 walks its sheets' cells; a workbook that
// opens is then saved, and
// each copy opened again, as .xls and .xlsx (bit 0), as Pocket Excel (bit
// 2), as text (bit 3) and as .xlsm (bit 4). Each copy is asked for on its
// own, so an input pays only for the saves it chose. Bit 7 compares the
// .xls, .xlsx and .xlsm copies with the workbook: a cell holding a formula
// must hold one in the copy, a cell holding a value must not be empty there,
// the copy must have the workbook's sheets and names, and each sheet its
// validations, conditional formats, tables and merged ranges, unless the
// save or the open of that copy wrote a trace entry (a loss told of); a
// loss nothing told of aborts. Everything an input
// asks after the open shares one budget of recalculation work, a sixty-fourth
// of a recalculation's own, so that an input whose formulas would take a
// recalculation to its end gives its error values in a second or two of
// the sanitizer build instead of a minute.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/records/threaded_recalc.h"
#include "spreadsheet/values/cell_range.h"
#include "support/fuzz_input.h"
#include "support/workbook_open.h"

using namespace dedodiv;

namespace {

// Every used cell of every sheet read once, as a caller listing a workbook.
void ReadCells(DAziZada& xls) {
  for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet) {
    xls.Set_ActiveSheet(sheet);
    const int32_t rows = std::min(xls.Get_RowCount(), 64), cols = std::min(xls.Get_ColCount(), 64);
    for (int32_t row = 1; row <= rows; ++row)
      for (int32_t col = 1; col <= cols; ++col) (void)xls.GetCellValue(row, col);
  }
}

// A text copy writes the active sheet's whole used range, an empty cell as
// a bare delimiter: a cell at the last row and column makes 17 GB of
// delimiters, as it would on disk, and tells nothing a small copy does not.
bool TextCopyIsSmall(DAziZada& xls) {
  return int64_t(xls.Get_RowCount()) * xls.Get_ColCount() <= int64_t(1) << 20;
}

// The trace entries written while a loss check lives, so that a copy's loss
// is taken as told of when its save or its open wrote one.
class TTraceCount {
 public:
  TTraceCount() : FWasEnabled(TDedoDivTrace::Get_Enabled()) {
    TDedoDivTrace::Set_Enabled(true);
    TDedoDivTrace::Set_OnError([this](TDedoDivErrorInfo&) { ++FEntries; });
  }
  ~TTraceCount() {
    TDedoDivTrace::Set_OnError(nullptr);
    TDedoDivTrace::Set_Enabled(FWasEnabled);
  }
  TTraceCount(const TTraceCount&) = delete;
  TTraceCount& operator=(const TTraceCount&) = delete;
  int64_t Entries() const { return FEntries; }

 private:
  bool FWasEnabled;
  std::atomic<int64_t> FEntries{0};
};

[[noreturn]] void Lost(const char* what, int32_t sheet, int32_t row, int32_t col, const char* how) {
  std::fprintf(stderr,
               "the %s copy lost what the workbook holds, with no trace entry: sheet %d, row %d, column %d: %s\n", what,
               sheet, row, col, how);
  std::abort();
}

// The defined names but those of functions newer than the binary format
// (_xlfn.IFS...), which a workbook holds for its .xls copy and a package
// leaves to the formulas that call them.
int32_t NamesWritten(DAziZada& xls) {
  int32_t count = 0;
  for (int32_t i = 1; i <= xls.Get_NamedRangeCount(); ++i) count += !xls.GetNamedRange(i).Name.starts_with(u"_xlfn.");
  return count;
}

// Every cell the workbook holds (up to 2^18 of them) is in the copy: a
// formula as a formula, a value as some value; the copy has as many sheets
// and names, and each sheet as many validations, conditional formats,
// tables and merged ranges, or more.
void CheckCopyKeepsCells(DAziZada& xls, DAziZada& copy, const char* what) {
  if (copy.Get_SheetCount() != xls.Get_SheetCount()) Lost(what, copy.Get_SheetCount(), 0, 0, "sheets");
  if (NamesWritten(copy) < NamesWritten(xls)) Lost(what, 0, 0, 0, "defined names");
  for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet) {
    xls.Set_ActiveSheet(sheet);
    copy.Set_ActiveSheet(sheet);
    if (copy.Get_DataValidationCount() < xls.Get_DataValidationCount()) Lost(what, sheet, 0, 0, "validations");
    if (copy.Get_ConditionalFormatCount() < xls.Get_ConditionalFormatCount())
      Lost(what, sheet, 0, 0, "conditional formats");
    if (copy.Get_TableCountInSheet() < xls.Get_TableCountInSheet()) Lost(what, sheet, 0, 0, "tables");
    if (copy.Get_CellMergedListCount() < xls.Get_CellMergedListCount()) Lost(what, sheet, 0, 0, "merged ranges");
  }
  int64_t left = int64_t(1) << 18;
  for (int32_t sheet = 1; sheet <= xls.Get_SheetCount() && left > 0; ++sheet) {
    const int32_t rows = xls.GetRowCount(sheet);
    for (int32_t row = 1; row <= rows && left > 0; ++row) {
      const int32_t cells = xls.ColCountInRow(sheet, row);
      for (int32_t index = 1; index <= cells && left > 0; ++index, --left) {
        int32_t xf = 0;
        const TCellValue held = xls.GetCellValueIndexed(sheet, row, index, xf);
        if (held.IsEmpty() || (held.IsString() && held.ToSimpleString().empty())) continue;
        const int32_t col = xls.ColFromIndex(sheet, row, index);
        const TCellValue kept = copy.GetCellValue(sheet, row, col, xf);
        if (held.IsFormula() && !kept.IsFormula()) Lost(what, sheet, row, col, "a formula");
        if (kept.IsEmpty()) Lost(what, sheet, row, col, "a value");
      }
    }
  }
}

// The copy in the format given, checked against the workbook when asked.
void SaveReopenAndCheck(DAziZada& xls, TFileFormats format, const TTraceCount* trace) {
  const int64_t before = trace ? trace->Entries() : 0;
  const auto copy = fuzz_support::SaveAndReopen(xls, format);
  if (copy && trace && trace->Entries() == before)
    CheckCopyKeepsCells(xls, *copy, fuzz_support::FormatName(format));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput input(data, size);
  const uint8_t mode = input.Byte();
  const std::unique_ptr<TTraceCount> trace = (mode & 128) ? std::make_unique<TTraceCount>() : nullptr;
  DAziZada xls;
  if (!fuzz_support::OpenBytes(xls, input.Rest(), TFileFormats::Automatic)) return 0;
  const TRecalcWork::TScope work(TRecalcWork::DefaultBudget / 64);
  if (mode & 32) {
    try {
      xls.Recalc();
    } catch (const EDedoDivException&) {
    }
  }
  if (mode & 64) {
    const int32_t grain = TThreadedRecalc::Grain();
    TThreadedRecalc::SetGrain(1);
    try {
      xls.Recalc(true);
      xls.Recalc(true);
      xls.Set_ActiveSheet(1);
      xls.InsertAndCopyRange(TXlsCellRange::Create(2, 1, 2, 1), 2, 1, 1, TZozInsertMode::ShiftRowDown,
                             TRangeCopyMode::All);
      xls.Recalc(true);
      xls.DeleteRange(TXlsCellRange::Create(3, 1, 4, 1), TZozInsertMode::ShiftRowDown);
      xls.Recalc(true);
      xls.InsertAndCopyRange(TXlsCellRange::Create(1, 2, 1, 2), 1, 2, 1, TZozInsertMode::ShiftColRight,
                             TRangeCopyMode::All);
      xls.Recalc(true);
      xls.DeleteRange(TXlsCellRange::Create(1, 3, 1, 4), TZozInsertMode::ShiftColRight);
      xls.Recalc(true);
    } catch (const EDedoDivException&) {
    }
    TThreadedRecalc::SetGrain(grain);
  }
  if (mode & 2) {
    try {
      ReadCells(xls);
    } catch (const EDedoDivException&) {
    }
  }
  if (mode & 1) {
    SaveReopenAndCheck(xls, TFileFormats::Xls, trace.get());
    SaveReopenAndCheck(xls, TFileFormats::Xlsx, trace.get());
  }
  if (mode & 4) fuzz_support::SaveAndReopen(xls, TFileFormats::Pxl);
  if ((mode & 8) && TextCopyIsSmall(xls)) fuzz_support::SaveAndReopen(xls, TFileFormats::Text);
  if (mode & 16) SaveReopenAndCheck(xls, TFileFormats::Xlsm, trace.get());
  return 0;
}
