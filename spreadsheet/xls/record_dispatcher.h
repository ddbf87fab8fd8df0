#pragma once
// The record dispatcher: puts each record a BIFF loader reads where it
// belongs in the model: a field or list of the workbook globals, a part of
// the sheet being loaded, or the records a section only carries. It also
// keeps what links records to each other while a sheet loads: the last
// FORMULA (for SHRFMLA, ARRAY, TABLE and STRING), the sheet's shared
// formulas, the last HLINK (for its tooltip), and the interrupted sheets of
// nested substreams. Formula bytes become tokens through the registered
// BIFF8 formula converter.
//
// Every record handed over is the dispatcher's: stored in the model part
// that now owns it, or freed. Which class a record id becomes is decided
// here, in one place. Record data is untrusted: the record classes check
// what they read, and a record too short for its fixed part is refused
// with ErrExcelInvalid.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/formats/xf_ext.h"
#include "spreadsheet/recordbase/base_record.h"

namespace dedodiv {

class TBaseRecordLoader;
class TCellList;
struct TCell;
class TCellRecord;
class TCustomView;
class TDataValidationReading;
class TFormulaRecord;
class THLinkRecord;
class TShrFmlaRecordList;
class TSheet;
class TWorkbookGlobals;
class TWorkbookLoader;
class TXlsConditionalFormatLoader;
struct TRCX;

// The loading state of one sheet.
struct TLoaderInfo {
  TLoaderInfo();
  ~TLoaderInfo();
  TLoaderInfo(TLoaderInfo&&) noexcept;
  TLoaderInfo& operator=(TLoaderInfo&&) noexcept;

  TShrFmlaRecordList& ShrFmlas();
  std::unique_ptr<TShrFmlaRecordList> FShrFmlas;
  // Owned by the cell list once stored.
  TFormulaRecord* LastFormula = nullptr;
  int32_t LastFormulaRow = 0;
  int32_t LastFormulaCol = 0;
  // Owned by the sheet's hyperlink list.
  THLinkRecord* LastHLink = nullptr;
  int32_t LastId = 0;
  // The id of the record read before the last one.
  int32_t PreviousId = 0;
  // Between USERSVIEWBEGIN and USERSVIEWEND: the view the records go to,
  // owned by the sheet's custom views; they never change the sheet's own
  // settings.
  TCustomView* CustomView = nullptr;
  // After a QSI, while the records that follow belong to the query
  // table's family.
  bool InQueryTable = false;
  // After the sheet's drawing could not be read: its drawing records and
  // the OBJ and TXO records of its shapes are passed over.
  bool DrawingDamaged = false;
  // From the sheet's first conditional-format record to its end.
  std::unique_ptr<TXlsConditionalFormatLoader> CondFmt;
  // From the sheet's first DV record to its end.
  std::unique_ptr<TDataValidationReading> Validations;
};

class RecordDispatcher {
 public:
  RecordDispatcher(TSheet* ws, TWorkbookGlobals* globals, TBaseRecordLoader* recordLoader,
                   TWorkbookLoader* workbookLoader);
  ~RecordDispatcher();
  RecordDispatcher(const RecordDispatcher&) = delete;
  RecordDispatcher& operator=(const RecordDispatcher&) = delete;

  // The sheet being loaded (none while the globals load) and its cells.
  TSheet* ws;
  TCellList* Cells;
  TWorkbookGlobals* Globals;
  TBaseRecordLoader* RecordLoader;
  TWorkbookLoader* WorkbookLoader;
  TLoaderInfo Loader;
  // Whether the file's EXTERNSHEET entries are in the reference table when
  // its names and sheets end (not for Excel 5.0/95 and Pocket Excel files,
  // whose entries go in after the load).
  bool ExternSheetsLoaded = true;

  void PushCurrentSheet(TSheet* sheet);
  // Popping with no interrupted sheet is an argument error.
  void PopCurrentSheet();
  void SetLastId(int32_t id) {
    Loader.PreviousId = Loader.LastId;
    Loader.LastId = id;
  }
  // Hands the sheet's conditional formats to its store.
  void EndReadingConditionalFormats();
  // A cell read into the current sheet; in virtual mode it goes to the
  // loader's virtual reader instead, which owns it from then on.
  void StoreCell(const TCell& cell, int32_t row);

  // Places one record: into the current sheet, or into the globals when
  // there is none.
  void Dispatch(TRCX& rcx, uint16_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain);
  // Places a record of the globals while a sheet loads: the files of one
  // sheet keep the workbook's records in the sheet's section.
  void DispatchToWorkbook(uint16_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain) {
    LoadIntoWorkbook(id, std::move(data), chain);
  }

 private:
  void LoadIntoWorkbook(uint16_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain);
  void LoadIntoSheet(TRCX& rcx, uint16_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain);
  // At the end of a sheet's records: formula cells that point at a block
  // the file does not hold for them keep their values, named in the trace.
  // Refuses the file when a cell formula of the sheet names an EXTERNSHEET
  // entry past the file's list.
  void CheckExternSheetsOfFormulas();
  void KeepValuesOfCellsOutsideTheirBlocks();
  // Scenarios, pivot-table, query-table and data-connection records of a
  // worksheet go to the sheet's carried lists; true when the record was
  // taken (also into the carried records).
  // A record inside a custom view.
  void LoadIntoCustomView(TSheet& s, TCustomView& view, uint16_t id, TBytes& data,
                          std::unique_ptr<TContinueRecord>& chain);
  bool LoadCarriedSheetData(TSheet& s, uint16_t id, TBytes& data, std::unique_ptr<TContinueRecord>& chain);
  // Cell records: rcx gets the row, column and XF of the record.
  bool LoadCellIntoSheet(TRCX& rcx, uint16_t id, TBytes& data, std::unique_ptr<TContinueRecord>& chain);
  void LoadFormula(TRCX& rcx, uint16_t id, TBytes& data);
  void LoadCondFmtRecord(uint16_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain);
  void LoadBaseRecordIntoWorkbook(std::unique_ptr<TBaseRecord> record);

  std::vector<TSheet*> SheetStack;
  std::vector<TLoaderInfo> LoaderStack;
};

}  // namespace dedodiv
