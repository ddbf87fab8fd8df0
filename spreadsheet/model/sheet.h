#pragma once
// A sheet of the workbook: a section with its own global records, column
// runs, cell store, page setup, protection, windows, notes, merged cells,
// hyperlinks and data validations. The sheet kinds (worksheet, macro sheet, chart sheet, dialog
// sheet) derive from it and write their sections.
//
// The sheet borrows the workbook globals; it owns its parts. Its cell list
// borrows the sheet's columns and sheet globals, so they are made first and
// freed last, and a copy fills those objects in place rather than replacing
// them. Range operations on the sheet reach every part that follows them,
// cells first, in one fixed order.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/model/autofilter.h"
#include "spreadsheet/model/base_section.h"
#include "spreadsheet/model/carried_sheet_data.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/model/custom_views.h"
#include "spreadsheet/model/data_validation.h"
#include "spreadsheet/model/hyperlinks.h"
#include "spreadsheet/model/merged_cells.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/model/query_tables.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/model/row_col_props.h"
#include "spreadsheet/model/sheet_globals.h"
#include "spreadsheet/model/windows.h"
#include "spreadsheet/recordbase/record_list.h"
#include "spreadsheet/recordbase/record_sheet.h"
#include "spreadsheet/records/sheet_option_records.h"
#include "spreadsheet/records/row_records.h"

namespace dedodiv {

class TWorkbookGlobals;
class TSheetInfo;
class TDeletedRanges;
class TXlsxTableList;
class TXlsxPivotTableList;
class TConditionalFormatDXFList;
class TXlsxCellMetadataList;
class TTableSingleCellList;
struct TXlsxValidationTarget;
struct TKeptDrawingList;
class TPartsAndRelationships;
class TBaseRecordLoader;

class TSheet : public TBaseSection, public IRecordSheet {
 public:
  TSheet(TWorkbookGlobals* globals, bool isMacro);
  ~TSheet() override;

  // The sheet behind what the records hold of it (the sheet is the one
  // class that implements IRecordSheet); null for null.
  static TSheet* Of(IRecordSheet* sheet) { return static_cast<TSheet*>(sheet); }
  static const TSheet* Of(const IRecordSheet* sheet) { return static_cast<const TSheet*>(sheet); }

  // What the records ask of the sheet (recordbase/record_sheet.h).
  uint16_t RecalcVer() const override;
  bool HasTables() const override;
  UString CopiedTableName(const UString& name) const override;
  UString CopiedTableName(const UString& name, const TXlsCellRange& range) const override;

  TWorkbookGlobals* FWorkbookGlobals;
  std::unique_ptr<TSheetGlobals> SheetGlobals;
  std::unique_ptr<TPageSetup> PageSetup;
  // Copied with the sheet-wide settings as well as with the whole sheet.
  std::unique_ptr<TSheetProtection> SheetProtection;
  std::unique_ptr<TColInfoList> Columns;
  std::unique_ptr<TCellList> Cells;
  std::unique_ptr<TNoteList> Notes;
  // One window per workbook window; a new sheet has one.
  std::unique_ptr<TSheetWindows> Windows;
  std::unique_ptr<TMergedCellList> MergedCells;
  std::unique_ptr<THLinkList> HLinks;
  std::unique_ptr<TDataValidationList> DataValidation;

  // --- Sheet properties read from xlsx (sheetPr) ---
  // Tab colour and publishing flags; none until a setting needs it.
  std::unique_ptr<TSheetExtRecord> SheetExt;
  UString CodeName;
  // The SHEETEXT record, made with the automatic tab colour when missing.
  TSheetExtRecord& EnsureSheetExt();
  // The code name: the text read from xlsx or set here, else the CODENAME
  // record read from a binary file.
  UString Get_CodeName() const;
  // Checked first when validate (letters, digits and "_", starting with a
  // letter, under 32 characters); an empty name removes it.
  void SetCodeName(const UString& name, bool validate);
  // The tab colour: the automatic colour without a SHEETEXT record.
  TExcelColor GetSheetTabColor() const;
  // The automatic colour removes the SHEETEXT record when it holds nothing
  // else (publishing and conditional-format flags at their defaults).
  void SetSheetTabColor(const TExcelColor& color);

  // --- Parts read from xlsx that the sheet keeps as read (none until read) ---
  std::unique_ptr<TXlsxTableList> XlsxTables;
  // Pivot tables kept as read; their locations follow range operations of
  // this sheet.
  std::unique_ptr<TXlsxPivotTableList> XlsxPivotTables;
  // The conditional formats (none until the first is read or added).
  std::unique_ptr<TConditionalFormatDXFList> XlsxConditionalFormats;
  TConditionalFormatDXFList& ConditionalFormats();
  // Validations whose formulas wait for the formula layer (ApplyValidations).
  std::unique_ptr<TXlsxValidationTarget> XlsxValidations;
  // The DrawingML drawings of the sheet part with every part they reach;
  // their anchors and formulas follow range operations.
  std::unique_ptr<TKeptDrawingList> KeptDrawings;
  // A sheet part no sheet kind here writes (a chart sheet), kept whole with
  // its related parts but the drawings (KeptDrawings); the save writes it in
  // the sheet's place.
  std::unique_ptr<TPartsAndRelationships> KeptSheetPart;
  // Cells that point into the workbook's metadata part (dynamic arrays,
  // pictures in cells); they follow range operations of this sheet.
  std::unique_ptr<TXlsxCellMetadataList> XlsxCellMetadata;
  // Cells bound to elements of the workbook's XML map; their addresses
  // follow range operations of this sheet.
  std::unique_ptr<TTableSingleCellList> XlsxTableSingleCells;
  // The query tables the sheet part relates (not those of its tables),
  // kept as read and copied with the sheet.
  TXlsxQueryTableList XlsxQueryTable;

  // --- Records carried from load to save ---
  // Written back unchanged at their place in the section and copied with
  // the sheet; range operations leave them alone.
  // (The code name, SHEETEXT and the unknown records are with the loading
  // fields below.)
  std::unique_ptr<TBaseRecord> BgPic, LRng, Phonetic;
  TMiscRecordList BigNames, RRSort, WebPub, CellWatches, Feat, Feat11;
  // The tables read from the records of Feat11 (an .xls file), as their
  // records would be written right after the read: while the tables still
  // give these bytes, an .xls save writes Feat11 as read; once they give
  // others, the tables are written anew from the model.
  std::vector<uint8_t> TablesAsRead;
  // What the tables read from an .xls file hold that a table part has no
  // place for (one text per kind), named in the trace by an .xlsx save.
  std::vector<UString> TablesLeftOutOfXlsx;

  // --- Saving ---
  // The bytes write puts out, counted with this sheet as the one being
  // saved (the cell list reads the sheet's parts from the save context).
  int64_t MeasureSection(TSaveData& saveData, const std::function<void(IDataStream&)>& write);
  // Before a save: GUTS takes the outline levels when marked for it, and
  // row records that hold only defaults (and no cells or notes) go.
  void FixGuts();
  void DeleteEmptyRowRecords();
  // After a Pocket Excel file was read into source (sheet for sheet): its
  // default row height, columns, cells and first window come here.
  void MergeFromPxlSheet(TSheet& source);

  // --- Sort and filter ---
  // The autofilter's range is the sheet's hidden filter-range name and its
  // buttons are drawing shapes, both reached through the workbook; sheets
  // and coordinates are 0-based.
  std::unique_ptr<TSortAndFilter> SortAndFilter = std::make_unique<TSortAndFilter>();
  bool HasAutoFilter() const { return SortAndFilter->AutoFilter->AutoFilterInfo >= 0; }
  // The sheet has an autofilter whose range holds the cell, bounds included.
  bool HasAutoFilter(IAutoFilterWorkbook& workbook, int32_t sheet, int32_t row, int32_t col) const;
  // The autofilter's range; a null range without an autofilter or when the
  // name is missing or is no plain area.
  TXlsCellRange GetAutoFilterRange(IAutoFilterWorkbook& workbook, int32_t sheet) const;
  // The column spans of the row that get one drop-down each: a merged cell
  // gets one for all its columns, none when it begins left of col1.
  std::vector<TXlsCellRange> GetColumnsForAutoFilter(int32_t row, int32_t col1, int32_t col2);
  // Makes row1 the header of an autofilter over row1..row2, col1..col2;
  // the criteria stay. No columns: the autofilter is removed.
  void SetAutoFilter(IAutoFilterWorkbook& workbook, int32_t sheet, int32_t row1, int32_t col1, int32_t row2,
                     int32_t col2);
  // Drops the autofilter with its criteria and buttons; the name stays but
  // no longer counts.
  void RemoveAutoFilter(IAutoFilterWorkbook& workbook, int32_t sheet);
  // After a range operation (the name already moved): rebuilds the buttons
  // over the moved range when recreate is set and the range's header row
  // lies in row1..row2 and its columns meet destCol1..destCol2.
  void AddNewAutoFilters(IAutoFilterWorkbook& workbook, int32_t sheet, int32_t row1, int32_t row2,
                         int32_t destCol1, int32_t destCol2, bool recreate);

  virtual TSheetType SheetType() const = 0;
  // A new empty sheet of this sheet's kind over the given globals.
  virtual std::unique_ptr<TSheet> CreateSheet(TWorkbookGlobals* globals) const = 0;

  // None for none, else the sheet's full copy.
  static std::unique_ptr<TSheet> Clone(const TSheet* sheet, TSheetInfo& sheetInfo);
  // A full copy into the context's destination workbook (this sheet's own
  // when the context names none), selected in no window. The copy becomes
  // the context's destination sheet when it has none.
  virtual std::unique_ptr<TSheet> DoCopyTo(TSheetInfo& sheetInfo) const;
  // A new sheet with this sheet's sheet-wide settings (page setup, page
  // breaks, windows, default column widths) and none of its contents.
  std::unique_ptr<TSheet> CopyMiscData(TSheetInfo& sheetInfo) const;
  // The conditional formats kept as read and the validations waiting for
  // their formulas, into a full copy at this sheet's place.
  void CopyKeptXlsxParts(TSheet& dest, TSheetInfo& sheetInfo) const;
  int32_t VisualDefRowHeight(bool fromFont) const { return SheetGlobals->VisualDefRowHeight(*FWorkbookGlobals, fromFont); }
  // A new empty sheet of this kind, with this sheet's id and code name and
  // its required records, to take this sheet's place.
  std::unique_ptr<TSheet> ClearValues() const;
  // Forgets what only the printer it was set up for understands: the
  // printer driver's data and the print options of the SETUP record.
  void ResetSheetSettings();
  // Whether the sheet is selected in workbook window w, as its view in that
  // window says: false for a window the sheet has no view for.
  bool IsSelected(int32_t w) const;

  // Row heights, column widths, hidden and outline state and the print
  // settings, kept in step over the parts that store them.
  TSheetRowColProps RowColProps();

  // Range operations on this sheet. Counts are how many times the range is
  // inserted or deleted; only one of rowCount and colCount may be non-zero.
  void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t rowCount,
                          int32_t colCount, TRangeCopyMode copyMode, TZozInsertMode insertMode,
                          TSheetInfo* sheetInfo);
  void DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo* sheetInfo);
  void MoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo* sheetInfo,
                 bool arrangeReferences);
  // Refuses, before any part changes, an insertion that would push a cell,
  // note, merged range, hyperlink or validation past the last row or
  // column. InsertAndCopyRange runs it first.
  void CheckInsertRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t rowCount,
                        int32_t colCount, TRangeCopyMode copyMode, TZozInsertMode insertMode,
                        TSheetInfo* sheetInfo) const;
  // Clears cells with their formats, notes and hyperlinks; merged cells and
  // validations stay.
  void ClearRange(const TXlsCellRange& range);
  // Only the values (cells become blanks with their formats), or only the formats.
  void ClearDataButNoFormats(const TXlsCellRange& range) { Cells->ClearDataButNoFormats(range); }
  void ClearFormats(const TXlsCellRange& range) { Cells->ClearFormats(range); }

  // Merged cells, 0-based. The changes take the corners in any order and
  // refuse a negative row or column before anything changes.
  TXlsCellRange CellMergedBounds(int32_t row, int32_t col) { return MergedCells->CellMergedBounds(row, col); }
  TXlsCellRange CellMergedList(int32_t index) const { return MergedCells->CellMergedList(index); }
  int32_t CellMergedListCount() const { return MergedCells->CellMergedListCount(); }
  TXlsCellRange CellMergedNext(TCellMergedState& state) const { return MergedCells->CellMergedNext(state); }
  void MergeCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool absorb);
  void UnMergeCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2);
  void UnMergeAllCellsInRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool containedOnly);

  // Another sheet of the workbook changed: the formulas here that refer to
  // it follow.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo* sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo* sheetInfo);
  // Names being deleted: the marking pass records the names the formulas
  // here use, the update pass renumbers their name references.
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges);
  // This sheet is a new copy (the context's destination): its formulas'
  // references to the copied sheet point at it.
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  // Sheets are inserted or deleted: the extents the formulas here recorded
  // of the other sheets they refer to (by index) are forgotten, so the next
  // change of another sheet examines them again.
  void ClearBoundsToExternalSheets();

  // --- Loading from a BIFF stream ---
  // Identifies the sheet across copies and renames; given at creation.
  TGUID SheetID;
  // The DIMENSIONS record as loaded.
  std::unique_ptr<TDimensionsRecord> OriginalDimensions;
  std::unique_ptr<TCodeNameRecord> CodeNameRecord;
  // Records no part interprets, written back in the order read, before EOF.
  TMiscRecordList FutureRecords;
  // Read from an .xls only to be written back, each in its place.
  TScenarios Scenarios;
  TPivotViewList PivotViews;
  TQueryTableList QueryTables;
  TDConn DConn;
  // The sheet's custom views, written right after its windows.
  std::unique_ptr<TCustomViewList> CustomViews = std::make_unique<TCustomViewList>();
  // The page setup (autofilter) a view id names: the empty id gives the
  // sheet's own, a known view's id that view's, any other none.
  TPageSetup* GetCustomViewSetup(const TGUID& guid) const;
  TAutoFilter* GetCustomViewAutoFilter(const TGUID& guid) const;
  // Only macro sheets keep the INTL flag.
  virtual bool Get_International() const { return false; }
  virtual void Set_International(bool /*value*/) {}
  // Reads the section from the loader, which stands on the record after
  // the BOF, up to and including its EOF; bof becomes the section's BOF.
  virtual void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof);
  // Creates the records a section must have: BOF, EOF, the sheet globals'
  // GUTS and DEFAULTROWHEIGHT, the page setup's and every window's.
  virtual void EnsureRequiredRecords() { EnsureRequiredRecordsSheet(); }
  void EnsureRequiredRecordsSheet();

 protected:
  // Copies the parts only a sheet kind has; full as for the copy.
  virtual void DoExtraCopy(TSheet& /*dest*/, TSheetInfo& /*sheetInfo*/, bool /*full*/) const {}

 private:
  // Copies the parts into a new sheet of this kind; without full only the
  // sheet-wide settings.
  void DoRealCopyTo(TSheet& dest, TSheetInfo& sheetInfo, bool full) const;
  // The carried records; cell watches only for a full copy, the code name never.
  void CopyCarriedRecords(TSheet& dest, TSheetInfo& sheetInfo, bool full) const;
};

}  // namespace dedodiv
