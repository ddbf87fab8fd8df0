// Light clones: more objects over one workbook model. A clone shares the
// model and what is read and written with it (function cache, caches of
// the recalculation, document properties, kept parts, user-defined
// functions) and has its own active sheet and settings. The object it was
// made from (its source; the source's own source for a clone of a clone)
// keeps the list of its clones: when the source goes away or replaces its
// workbook, each clone is left not connected with an empty model of its
// own, so no clone ever reaches a freed or replaced model.

#include <algorithm>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/model/sheet_cell_reader.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/values/table_definition.h"
#include "spreadsheet/xls/file_props.h"
#include "spreadsheet/xlsx/xlsx_kept_parts.h"
#include "spreadsheet/xls/ole2_properties.h"

namespace dedodiv {

DAziZada::DAziZada(TLightCloneTag, DAziZada& source) {
  DAziZada& root = source.Root();
  FLightCloneSource = &root;
  // Settings, as the object cloned has them.
  FAllowOverwritingFiles = source.FAllowOverwritingFiles;
  FErrorActions = source.FErrorActions;
  FRecoveryMode = source.FRecoveryMode;
  FSemiAbsoluteReferences = source.FSemiAbsoluteReferences;
  FDefaultFileFormat = source.FDefaultFileFormat;
  FRecalcMode = source.FRecalcMode;
  FAllowEnteringEmptyStrings = source.FAllowEnteringEmptyStrings;
  FStrictOpenXml = source.FStrictOpenXml;
  FXlsxExtraCompatibility = source.FXlsxExtraCompatibility;
  FXlsxCompatibilityConvertIndexedColorsToRGB = source.FXlsxCompatibilityConvertIndexedColorsToRGB;
  FAllowEnteringUnknownFunctions = source.FAllowEnteringUnknownFunctions;
  FHeightCorrection = source.FHeightCorrection;
  FWidthCorrection = source.FWidthCorrection;
  FScreenScaling = source.FScreenScaling;
  FCellStackTraceMaxSize = source.FCellStackTraceMaxSize;
  FVirtualMode = source.FVirtualMode;
  VirtualCellRead = source.VirtualCellRead;
  VirtualCellStartReading = source.VirtualCellStartReading;
  VirtualCellEndReading = source.VirtualCellEndReading;
  // The workbook, shared.
  FLocalFormulaFunctions = source.FLocalFormulaFunctions;
  FFunctionCache = source.FFunctionCache;
  FRecalcCaches = source.FRecalcCaches;
  FWorkbook = source.FWorkbook;
  FCellReader = std::make_unique<TSheetCellReader>(*FWorkbook, *this);
  FFileProps = source.FFileProps;
  FKeptParts = source.FKeptParts;
  FProtection = source.FProtection;
  FOtherStreams = source.FOtherStreams;
  FOtherStreamsWorkbookName = source.FOtherStreamsWorkbookName;
  // Where this object stands in it.
  FActiveSheet = source.FActiveSheet;
  FActiveWindow = source.FActiveWindow;
  FActiveFileName = source.FActiveFileName;
  FFileFormatWhenOpened = source.FFileFormatWhenOpened;
  FXlsGrid = source.FXlsGrid;
  root.FLightClones.push_back(this);
}

std::unique_ptr<DAziZada> DAziZada::LightClone() {
  return std::unique_ptr<DAziZada>(new DAziZada(TLightCloneTag{}, *this));
}

void DAziZada::DisconnectLightClones() {
  const std::vector<DAziZada*> clones = std::move(FLightClones);
  FLightClones.clear();
  for (DAziZada* clone : clones) {
    clone->FLightCloneSource = nullptr;
    clone->Disconnect();
  }
}

void DAziZada::LeaveLightCloneSource() {
  if (!FLightCloneSource) return;
  std::vector<DAziZada*>& clones = FLightCloneSource->FLightClones;
  clones.erase(std::remove(clones.begin(), clones.end(), this), clones.end());
  FLightCloneSource = nullptr;
}

}  // namespace dedodiv
