#pragma once
// State of one binary or Pocket Excel save, handed to every record's
// SaveToStream / SaveToPxl. Only the members the format records read are
// declared here; the workbook writer owns the full context.

#include <cstdint>
#include <vector>

#include "spreadsheet/core/enum_set.h"

namespace dedodiv {

class TCoreExcelFile;
class TBorderList;
class TWorkbookGlobals;
// Members in spreadsheet/core/core_enums.h.
enum class TExcludedRecords : uint8_t;

struct TSaveData {
  const TCoreExcelFile* Palette = nullptr;  // the workbook, for colour lookups
  TBorderList* BorderList = nullptr;
  TWorkbookGlobals* Globals = nullptr;
  // Maps an internal style-XF index to the position that XF was written at.
  std::vector<int32_t> StylesSavedAtPos;
  std::vector<int32_t> AddedRecords;
  // Records the save leaves out (a save made only to hash the content).
  TEnumSet<TExcludedRecords, uint8_t> ExcludedRecords;
};

struct TPxlSaveData {
  TWorkbookGlobals* Globals = nullptr;
  const TCoreExcelFile* Palette = nullptr;
};

}  // namespace dedodiv
