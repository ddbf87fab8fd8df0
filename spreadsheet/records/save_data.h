#pragma once
// State of one binary or Pocket Excel save, handed to every record's
// SaveToStream / SaveToPxl. Only the members the format records read are
// declared here; the workbook writer owns the full context.

#include <cstdint>
#include <vector>

namespace dedodiv {

class TCoreExcelFile;
class TBorderList;
class TWorkbookGlobals;

struct TSaveData {
  const TCoreExcelFile* Palette = nullptr;  // the workbook, for colour lookups
  TBorderList* BorderList = nullptr;
  TWorkbookGlobals* Globals = nullptr;
  // Maps an internal style-XF index to the position that XF was written at.
  std::vector<int32_t> StylesSavedAtPos;
  std::vector<int32_t> AddedRecords;
};

struct TPxlSaveData {
  TWorkbookGlobals* Globals = nullptr;
  const TCoreExcelFile* Palette = nullptr;
};

}  // namespace dedodiv
