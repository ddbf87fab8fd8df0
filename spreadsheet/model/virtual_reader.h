#pragma once
// Reading a workbook in virtual mode: every cell a loader reads is handed
// to the application, with its value, instead of being kept in its sheet,
// and the application chooses the sheet to read next, skips the rest of a
// sheet or stops reading.
//
// A cell is delivered one call late: the records that complete a formula
// (its text result, its shared or array block) follow it in the file, so
// the pending cell is delivered when the next cell comes or its sheet
// ends. Formulas that anchor an array or a data table are kept in a list
// of the reader's own until their sheet ends, so that the cells of the
// block can be evaluated; nothing is kept afterwards.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "spreadsheet/formula/virtual_cell_events.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/records/record_loader.h"

namespace dedodiv {

class TCellList;
class TDrawingWorkbook;
class TWorkbookGlobals;
struct TXlsCellRange;

class TVirtualReader : public IVirtualCellReader {
 public:
  using TStartEvent = std::function<void(TVirtualCellStartReadingEventArgs&)>;
  using TReadEvent = std::function<void(TVirtualCellReadEventArgs&)>;

  // xls names the sheets (all of them once the workbook's globals are
  // read); the events are the application's.
  TVirtualReader(const TDrawingWorkbook& xls, TStartEvent onStart, TReadEvent onRead);
  ~TVirtualReader() override;
  TVirtualReader(const TVirtualReader&) = delete;
  TVirtualReader& operator=(const TVirtualReader&) = delete;
  // The reader a record loader carries; none for none.
  static TVirtualReader* Of(IVirtualCellReader* reader) { return static_cast<TVirtualReader*>(reader); }

  // After the globals: the application names the first sheet to read
  // (none: nothing is read).
  void StartReading();
  // A cell read from sheet `sheet` (from 1) at row `row` (from 0) of a
  // workbook with these globals; the reader owns its record from here on.
  // The cell pending before it is delivered first. The record lives at
  // least until the next cell comes, delivered or not.
  void Read(int32_t sheet, int32_t row, const TCell& cell, TWorkbookGlobals* globals);
  // Delivers the pending cell; index is the 0-based sheet being read, or
  // the one that would come next after it. Without a pending cell it only
  // proposes that sheet as the next.
  void Flush(int32_t index);
  // Between sheets: the kept array and table formulas go.
  void ClearSheet();

  // Files that store the cells of an array or data-table block as plain
  // values (the formula only at the top-left cell): every cell of `range`
  // but the top-left one answers `anchor`, the record of the top-left
  // cell, which must have been read and kept (it anchors a block). Two
  // blocks claiming the same cell raise ErrExcelInvalid.
  void AddArray(const TXlsCellRange& range, const TCellRecord* anchor);
  // The top-left record of the block holding (row, col), both 0-based;
  // null when no block of this sheet holds the cell.
  const TCellRecord* GetArray(int32_t row, int32_t col) const;
  // The sheet `NextSheet` names, 0-based, for a workbook of which the
  // first `sheetsRead` sheets are in place; -1 when reading ends there.
  // An unknown name raises ErrInvalidSheet, a sheet already read
  // SheetAlreadyProcessed. A sheet found clears StopReadingSheet.
  int32_t ChooseNextSheet(int32_t sheetsRead);

  bool StopReading() const { return FStopReadingFile || FStopReadingSheet; }
  bool StopReadingFile() const { return FStopReadingFile; }
  // The sheet to read next; empty for none.
  const UString& NextSheet() const { return FNextSheet; }
  // The sheet names, read on first need.
  const std::vector<UString>& SheetNames();

 private:
  void FreePending();

  const TDrawingWorkbook& FXls;
  TStartEvent FOnStart;
  TReadEvent FOnRead;
  int32_t FSheet = 0;
  int32_t FRow = 0;
  TCell FCell;
  bool FPending = false;
  // The pending cell's record belongs to the list of kept formulas.
  bool FPendingKept = false;
  // The pending cell came after the application stopped the sheet: it is
  // freed, never delivered.
  bool FPendingDropped = false;
  std::shared_ptr<std::vector<UString>> FSheetNames;
  TVirtualCellReadEventArgs FArgs;
  bool FStopReadingFile = false;
  bool FStopReadingSheet = false;
  UString FNextSheet;
  // Array and table anchors of the sheet being read.
  std::unique_ptr<TCellList> FKept;
  // The cells of those blocks, by row and column, to their anchors.
  std::unordered_map<uint64_t, const TCellRecord*> FArrayCells;
};

}  // namespace dedodiv
