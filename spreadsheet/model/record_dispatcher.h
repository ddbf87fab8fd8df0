#pragma once
// The record dispatcher: puts each record a BIFF loader reads where it
// belongs in the model: a field or list of the workbook globals, a part of
// the sheet being loaded, or the records a section only carries. It also
// keeps what links records to each other while a sheet loads: the last
// FORMULA (for SHRFMLA, ARRAY, TABLE and STRING), the sheet's shared
// formulas, the last HLINK (for its tooltip), and the interrupted sheets of
// nested substreams.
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
#include "spreadsheet/records/base_record.h"

namespace dedodiv {

class TBaseRecordLoader;
class TCellList;
class TCellRecord;
class THLinkRecord;
class TParsedTokenList;
class TShrFmlaRecordList;
class TSheet;
class TWorkbookGlobals;
struct TRCX;

// What the dispatcher asks of a loaded formula cell.
class ILoadedFormula {
 public:
  virtual ~ILoadedFormula() = default;
  // True when the formula only points to a shared formula, with its key.
  virtual bool IsExp(uint64_t& key) const = 0;
  // Replaces that pointer by the shared tokens, for the cell's row.
  virtual void MixShared(const TParsedTokenList& tokens, int32_t row) = 0;
  // The ARRAY or TABLE record behind the formula, owned from now on.
  virtual void AttachArray(std::unique_ptr<TxBaseRecord> record) = 0;
  virtual void AttachTable(std::unique_ptr<TxBaseRecord> record) = 0;
  // The text result a STRING record gives.
  virtual void SetStringResult(const UString& text) = 0;
};

// How FORMULA and SHRFMLA data become formula objects: the formula records
// register a reader. Without one, a stream with formulas is refused.
class IBiff8FormulaReader {
 public:
  virtual ~IBiff8FormulaReader() = default;
  // The cell record of a FORMULA record (its tokens read for that cell); it
  // must implement ILoadedFormula.
  virtual std::unique_ptr<TCellRecord> ReadFormula(const TBytes& data, const TRCX& rcx,
                                                   TWorkbookGlobals& globals) = 0;
  // The tokens of a SHRFMLA record's data.
  virtual std::unique_ptr<TParsedTokenList> ReadSharedTokens(const TBytes& data, TWorkbookGlobals& globals) = 0;
};
void SetBiff8FormulaReader(IBiff8FormulaReader* reader);

// The loading state of one sheet.
struct TLoaderInfo {
  TLoaderInfo();
  ~TLoaderInfo();
  TLoaderInfo(TLoaderInfo&&) noexcept;
  TLoaderInfo& operator=(TLoaderInfo&&) noexcept;

  TShrFmlaRecordList& ShrFmlas();
  std::unique_ptr<TShrFmlaRecordList> FShrFmlas;
  // Owned by the cell list once stored.
  ILoadedFormula* LastFormula = nullptr;
  int32_t LastFormulaRow = 0;
  // Owned by the sheet's hyperlink list.
  THLinkRecord* LastHLink = nullptr;
  int32_t LastId = 0;
  // The id of the record read before the last one.
  int32_t PreviousId = 0;
  // Between USERSVIEWBEGIN and USERSVIEWEND: the view's records are
  // carried as read and never change the sheet's own settings.
  bool InCustomView = false;
};

// What the globals' load collects for after their EOF.
class TWorkbookLoader {
 public:
  int32_t XFCount = -1;
  uint32_t XFCRC = 0;
  TXFExtRecordList XFExtList;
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

  void PushCurrentSheet(TSheet* sheet);
  // Popping with no interrupted sheet is an argument error.
  void PopCurrentSheet();
  void SetLastId(int32_t id) {
    Loader.PreviousId = Loader.LastId;
    Loader.LastId = id;
  }
  void EndReadingConditionalFormats() {}

  // Places one record: into the current sheet, or into the globals when
  // there is none.
  void Dispatch(TRCX& rcx, uint16_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain);

 private:
  void LoadIntoWorkbook(uint16_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain);
  void LoadIntoSheet(TRCX& rcx, uint16_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain);
  // Cell records: rcx gets the row, column and XF of the record.
  bool LoadCellIntoSheet(TRCX& rcx, uint16_t id, TBytes& data, std::unique_ptr<TContinueRecord>& chain);
  void LoadFormula(TRCX& rcx, TBytes& data);
  void LoadBaseRecordIntoWorkbook(std::unique_ptr<TBaseRecord> record);

  std::vector<TSheet*> SheetStack;
  std::vector<TLoaderInfo> LoaderStack;
};

}  // namespace dedodiv
