#pragma once
// The in-memory workbook: one globals section and the ordered list of
// sheets, where sheet i is always the sheet of entry i of the globals'
// sheet entries. It writes itself as a binary workbook stream: every sheet
// entry is given the stream position of its sheet's BOF, computed from the
// same sizes the writers then produce.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/records/name_list.h"

namespace dedodiv {

class TSheetInfo;
class TBaseRecordLoader;
class TWorkSheet;

class TSheetList {
 public:
  int32_t Count() const { return int32_t(FList.size()); }
  // A sheet index outside 0..Count-1 raises "Index out of bounds".
  TSheet& Item(int32_t index) const;
  int32_t Add(std::unique_ptr<TSheet> sheet);
  void Insert(int32_t index, std::unique_ptr<TSheet> sheet);
  // Frees the sheet at index.
  void Delete(int32_t index);
  void Clear() { FList.clear(); }
  // The index of the first sheet with this id, or -1.
  int32_t FindSheetID(const TGUID& sheetId) const;
  // A workbook window added or removed: every sheet gains a view (with the
  // records its kind needs) or loses view w.
  void AddNewEmptyWindow();
  void DeleteWindow(int32_t w);

 private:
  std::vector<std::unique_ptr<TSheet>> FList;
};

// The workbook is what its name list asks of a workbook: the workbook
// object names are parsed for, the tables, and the walks over every formula
// when names are deleted.
class TWorkbook : public INameListWorkbook {
 public:
  // workbookApi is the workbook object that owns this model (none in tests
  // of the model alone); names are parsed for it.
  explicit TWorkbook(TDrawingWorkbook* workbookApi);
  // Sheets go before the globals they borrow.
  ~TWorkbook() override;
  TWorkbook(const TWorkbook&) = delete;
  TWorkbook& operator=(const TWorkbook&) = delete;

  TWorkbookGlobals& Globals() const { return *FGlobals; }
  TSheetList& Sheets() const { return *FSheets; }
  bool GlobalsLoaded = true;

  // Frees sheets and globals and starts again empty.
  void NewFile();
  TSheetType SheetType(int32_t index) const { return FSheets->Item(index).SheetType(); }

  bool Get_IsXltTemplate() const { return FGlobals->IsXltTemplate; }
  void Set_IsXltTemplate(bool value) { FGlobals->IsXltTemplate = value; }
  bool Get_R1C1() const { return !FGlobals->CalcOptions.A1RefMode; }
  void Set_R1C1(bool value) { FGlobals->CalcOptions.A1RefMode = !value; }

  // --- Sheets and their contents (workbook_operations.cpp) ---
  bool IsWorkSheet(int32_t index) const;
  // Sheet index as a worksheet; any other kind raises "Invalid class typecast".
  TWorkSheet& WorkSheets(int32_t index) const;
  // The active sheet of workbook window w; setting it selects that sheet
  // alone in the window and shows the tabs from the first.
  int32_t GetActiveSheet(int32_t window) const { return FGlobals->GetActiveSheet(window); }
  void SetActiveSheet(int32_t window, int32_t sheet);
  void ClearFormulaResults();
  void CleanFlags();
  // The formulas of the sheet (only those that refer to another workbook,
  // with onlyExternal) become their last results, keeping their formats.
  void ConvertFormulasToValues(int32_t sheet, bool onlyExternal);
  // Defined names that refer to another workbook are deleted (or, while a
  // formula uses them, lose their definition).
  void ConvertExternalNamesToRefErrors();
  // In a workbook with macros every sheet without a code name gets a valid
  // one, unique ignoring case, made from its sheet name. Run before saves.
  void FixCodeNames();
  // Pictures in the workbook's picture stores; sheets hold no drawings yet.
  int32_t FullDrawingCount() const { return 0; }

  // The fix-ups before any save: names without a definition that nothing
  // uses dropped, code names, empty row records dropped and a visible first
  // tab (a hidden selected sheet or no visible sheet is refused).
  void PrepareToSave();
  // Parts of those fix-ups, which the saves of one sheet's range and of a
  // Pocket Excel file make: names without a definition that nothing uses
  // dropped (FixNames); in every sheet empty row records dropped, comment
  // boxes back beside their cells, option buttons set from their linked
  // cells and conditional formats given distinct priorities (FixSheets); a
  // visible first tab (FixSheetVisible).
  void FixNames();
  void FixSheets();
  void FixSheetVisible();
  // Sheets and sheet entries out of step are refused (ErrExcelInvalid).
  void CheckSheetCount() const;
  // After a Pocket Excel file was read into source: its globals and sheets
  // come here, sheet i from source sheet i. The two must have as many
  // sheets (else ErrInternal, before anything changes).
  void MergeFromPxlWorkbook(TWorkbook& source);

  // --- Range and sheet operations ---
  // Each runs on the target sheet, then lets every other sheet adjust what
  // refers into it, then the names. The arguments are checked before
  // anything changes; so are the limits of every part of the target sheet.
  // rowCount (or colCount) copies of the source range's height (width) go in
  // at destRow (destCol); only one of the two may be non-zero.
  void InsertAndCopyRange(int32_t sheet, const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                          int32_t rowCount, int32_t colCount, TRangeCopyMode copyMode, TZozInsertMode insertMode,
                          bool semiAbsoluteMode);
  // NoneDown and NoneRight clear the range (with clearFormats its formats
  // too) and shift nothing.
  void DeleteRange(int32_t sheet, const TXlsCellRange& range, TZozInsertMode insertMode, bool clearFormats);
  // Without arrangeReferences only the moved formulas are re-based; the
  // references to the block elsewhere stay.
  void MoveRange(int32_t sheet, const TXlsCellRange& range, int32_t newRow, int32_t newCol, bool arrangeReferences);
  // Deletes up to count sheets from first on (fewer when the list ends before).
  void DeleteSheets(int32_t first, int32_t count);
  // count copies of sheet copyFrom of sourceWorkbook (this one when none),
  // or readySheet when copyFrom is -1, or count new empty worksheets when
  // there is neither, inserted before insertBefore. With copyNames a copy
  // takes the names local to its source sheet.
  void InsertSheets(int32_t copyFrom, int32_t insertBefore, int32_t count, TWorkbook* sourceWorkbook,
                    std::unique_ptr<TSheet> readySheet, bool copyNames = true);
  bool FindSheet(const UString& name, int32_t& index) const;

  // --- Names ---
  TNameRecordList& Names() const { return *FGlobals->Names; }
  TDrawingWorkbook* Xls() override { return FWorkbookApi; }
  // A table of any sheet, by its display name ignoring case, or one the
  // workbook object knows.
  bool HasTable(const UString& name) const override;
  void DeleteCountry() override { FGlobals->Country.reset(); }
  int32_t SheetOfCells(const IRecordCells* cells) const override;
  // A new ledger of the current names, marking every name used by the
  // names and by the sheets outside firstSheet..firstSheet+count-1.
  std::unique_ptr<TDeletedRanges> FindUnreferencedRanges(int32_t firstSheet, int32_t count) override;
  // The globals' names, then the sheets from the last to the first, those
  // being deleted skipped, mark or renumber their name references.
  void UpdateDeletedRanges(int32_t firstSheet, int32_t count, TDeletedRanges& ranges) override;

  // --- Loading from a BIFF stream ---
  // Reads the globals and then one section per BOF: the sheet kind follows
  // the BOF's substream type. Loading stops once the sheets the globals
  // declare are read. Structural faults raise ErrExcelInvalid; what was
  // read stays in the workbook.
  void LoadFromStream(TBaseRecordLoader& loader);
  // Appends empty worksheets until the list holds n sheets.
  void AddEmptySheets(int32_t n);
  // The end of any load: the shared strings' load index is dropped, every
  // sheet loses the row records that hold nothing and gets one window per
  // workbook window, and the workbook counts as loaded.
  void EndLoading();

 private:
  void CheckSheetIndex(int32_t sheet) const;
  // The context of an operation on sheet insSheet of this workbook, for
  // the formulas of sheet formulaSheet.
  TSheetInfo MakeSheetInfo(int32_t insSheet, int32_t formulaSheet, bool semiAbsoluteMode) const;
  // Every sheet forgets the extents its formulas recorded of other sheets:
  // sheet indexes change.
  void ClearBoundsToExternalSheets();
  void LoadBinWorkbook(TBaseRecordLoader& loader);
  // The theme record computes the bytes it will write from the workbook.
  void FixTheme();

  // Makes new globals with their name list attached to this workbook.
  void NewGlobals();

  TDrawingWorkbook* FWorkbookApi;
  std::unique_ptr<TWorkbookGlobals> FGlobals;
  std::unique_ptr<TSheetList> FSheets;
};

}  // namespace dedodiv
