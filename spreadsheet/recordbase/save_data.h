#pragma once
// State of one binary or Pocket Excel save, handed to every record's
// SaveToStream / SaveToPxl. The workbook writer fills it; records only read
// it (the XF writers also keep their positions in it).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/enum_set.h"

namespace dedodiv {

class TStyleStore;
class TStyleWorkbook;
class TBorderList;
class IRecordGlobals;
class IRecordSheet;
// Members in spreadsheet/core/core_enums.h.
enum class TExcludedRecords : uint8_t;
enum class TXlsBiffVersion : uint8_t;

// Records a save leaves out (a save made only to hash a workbook's content
// leaves out what changes on every save).
using TExcludedRecordsSet = TEnumSet<TExcludedRecords>;

struct TSaveData {
  TExcelFileErrorActionsSet ErrorActions;
  const TStyleWorkbook* Palette = nullptr;  // the workbook, for colour lookups
  IRecordSheet* SavingSheet = nullptr;
  TBorderList* BorderList = nullptr;
  IRecordGlobals* Globals = nullptr;
  // The cell-format lists the XF records are written with; the globals set
  // their own when they write them.
  const TStyleStore* Styles = nullptr;
  bool Repeatable = false;
  TExcludedRecordsSet ExcludedRecords;
  TXlsBiffVersion BiffVersion{};  // Excel2007
  double ObjectHeight = 0;
  bool FixPage = false;
  // Maps an internal style-XF index to the position that XF was written at.
  std::vector<int32_t> StylesSavedAtPos;
  // Element 0 is added to every mapped cell XF index.
  std::vector<int32_t> AddedRecords = {0};
  // The FILEPASS record (header and body) with which the globals announce
  // the encryption of the stream being written, written as it stands; empty
  // for a clear save.
  std::vector<uint8_t> FilePass;

  bool Get_ThrowExceptionOnTooManyPageBreaks() const {
    return ErrorActions.Contains(TExcelFileErrorActions::ErrorOnTooManyPageBreaks);
  }
  // The XF index a cell of internal XF xf is written with: 0 for a negative
  // XF, 15 for XF 0, otherwise behind the style XFs and the added records.
  int32_t GetBiff8FromCellXF(int32_t xf) const;
};

// Made over the globals being saved by CreatePxlSaveData (xls/pxl_stream.h).
struct TPxlSaveData {
  IRecordGlobals* Globals = nullptr;
  // The cell-format lists of the globals, which the XF records are written with.
  const TStyleStore* Styles = nullptr;
  const TStyleWorkbook* Palette = nullptr;
  // The number of cell formats of the globals; negative when unknown.
  int32_t CellXFCount = -1;
  // Each sheet's position in the file, -1 for a sheet it leaves out (only
  // worksheets have a Pocket Excel form); empty: the workbook's positions.
  std::vector<int32_t> SheetPositions;
  // A Pocket Excel file holds the cell formats alone: the XF index is
  // written as it is, and as 0 when it names no cell format.
  int32_t GetBiff8FromCellXF(int32_t xf) const {
    return xf >= 0 && (CellXFCount < 0 || xf < CellXFCount) ? xf : 0;
  }
};

}  // namespace dedodiv
