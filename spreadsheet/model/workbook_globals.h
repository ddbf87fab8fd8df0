#pragma once
// The workbook globals: everything a binary workbook stream holds before its
// first sheet (sheet entries, shared strings, formats, windows, options and
// the records carried as read) and the writer of that section in its fixed
// order. Sizes are measured by writing into a counting stream, so the size
// told before a save is always the size written.
//
// The defined names are the name list, which the globals make and own. Not
// held yet (their subsystems come later): the drawing groups, the pivot
// caches as objects and the xlsx-only parts.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formats/style_store.h"
#include "spreadsheet/model/base_section.h"
#include "spreadsheet/model/calc_options.h"
#include "spreadsheet/model/encryption_settings.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/model/sheet_entries.h"
#include "spreadsheet/records/calc_option_records.h"
#include "spreadsheet/recordbase/record_list.h"
#include "spreadsheet/records/workbook_option_records.h"
#include "spreadsheet/records/workbook_records.h"
#include "spreadsheet/recordbase/copied_gen.h"
#include "spreadsheet/recordbase/record_globals.h"

namespace dedodiv {

using UString = std::u16string;

class TDrawingGroup;
class TXFRecordList;
class TBiff8XFMap;
class TXlsxTableStyleRecordList;
class TTableStyleRecordList;
class TXlsxTableCache;
class TThemeRecord;
class IDataStream;
struct TSaveData;
class TSST;
class TFutureStorage;
class TXlsxPivotCacheList;
class TReferences;
class TBaseRecordLoader;
class TNameRecordList;
class TNameRecord;


class TWorkbookGlobals : public TBaseSection, public TStyleStore, public IRecordGlobals {
 public:
  explicit TWorkbookGlobals(const TDrawingWorkbook* workbook = nullptr);
  ~TWorkbookGlobals() override;

  // The globals behind what the records hold of them (the workbook globals
  // are the one class that implements IRecordGlobals); null for null.
  static TWorkbookGlobals* Of(IRecordGlobals* globals) { return static_cast<TWorkbookGlobals*>(globals); }
  static const TWorkbookGlobals* Of(const IRecordGlobals* globals) {
    return static_cast<const TWorkbookGlobals*>(globals);
  }

  // What the records ask of the globals (recordbase/record_globals.h).
  TStyleStore& StyleLists() override { return *this; }
  const TStyleStore& StyleLists() const override { return *this; }
  int32_t StyleXFCount() const override;
  TCopiedGen& CopyGeneration() override { return CopiedGen; }
  IRecordReferences* ReferenceTable() const override;
  int32_t CopyExternSheetFrom(const IRecordGlobals& source, int32_t externSheet, int32_t sourceFormulaSheet,
                              int32_t destFormulaSheet) override;
  int32_t CopyDxfFrom(IRecordGlobals& source, int32_t index, TSheetInfo& sheetInfo) override;

  const TDrawingWorkbook* Workbook;
  const TStyleWorkbook* StyleWorkbook() const override;

  // WRITEPROT, WRITEACCESS, FILESHARING and the interface-header block.
  std::unique_ptr<TFileEncryption> FileEncryption;
  // WINDOWPROTECT and the workbook's PROTECT, PASSWORD, PROT4REV, PROT4REVPASS.
  std::unique_ptr<TWorkbookProtection> WorkbookProtection;
  // The custom table styles, and the BIFF8 table-style records carried from
  // load to save as they were read.
  std::unique_ptr<TXlsxTableStyleRecordList> XlsxTableStyles;
  std::unique_ptr<TTableStyleRecordList> TableStyles;
  // The Excel tables of every sheet by name, with the highest table id.
  std::unique_ptr<TXlsxTableCache> TableCache;
  // The map of the BIFF load in progress, if any.
  std::unique_ptr<TBiff8XFMap> Biff8XF;
  // The shared strings every text cell of the workbook refers to.
  std::unique_ptr<TSST> SST;
  // Serial dates count from 1904-01-01 instead of 1899-12-30.
  bool Dates1904 = false;
  // An empty text stored into a cell is kept as an empty string instead of
  // leaving the cell empty.
  bool AllowEnteringEmptyStrings = false;
  TCalcOptions CalcOptions;
  // The sheet entries: entry i describes sheet i of the workbook.
  std::unique_ptr<TBoundSheetList> BoundSheets;
  // The 3-D and external reference table the formula tokens index into.
  std::unique_ptr<TReferences> References;

  // The sheet entries by 0-based position; a position outside the entries
  // raises "Index out of bounds".
  int32_t Get_SheetCount() const override { return BoundSheets->Count(); }
  const UString& GetSheetName(int32_t index) const { return BoundSheets->BoundSheets().GetSheetName(index); }
  // Stores the valid form of the name; a name another sheet has raises.
  void SetSheetName(int32_t index, const UString& name) { BoundSheets->SetSheetName(index, name); }
  TXlsSheetVisible GetSheetVisible(int32_t index) const { return BoundSheets->BoundSheets().GetSheetVisible(index); }
  void SetSheetVisible(int32_t index, TXlsSheetVisible value) { BoundSheets->BoundSheets().SetSheetVisible(index, value); }
  uint16_t SheetOptionFlags(int32_t index) const { return BoundSheets->BoundSheets()[index]->OptionFlags; }
  void SheetSetOffset(int32_t index, int64_t offset) { BoundSheets->BoundSheets()[index]->SetOffset(offset); }
  const UString& SheetRelationshipId(int32_t index) const {
    return BoundSheets->BoundSheets()[index]->XlsxRelationshipId;
  }
  void AddBoundSheetFromFile(uint32_t tabId, std::unique_ptr<TBoundSheetRecord> record) {
    BoundSheets->AddFromFile(std::move(record));
    BoundSheets->AddTabIdFromFile(tabId);
  }
  // The generation of the copy in progress, read by the copy contexts.
  TCopiedGen CopiedGen;

  // Creates Biff8XF over StyleXF and CellXF before a BIFF file's XFs are read.
  void InitBiff8X();
  // Takes over the fonts, cell XFs, BOF, shared strings, sheet entries,
  // windows, CODEPAGE and COUNTRY of a loaded Pocket Excel workbook; the
  // other globals give them up.
  void MergeFromPxlGlobals(TWorkbookGlobals& other);

  // --- The section ---
  // The workbook windows in file order; index = window number.
  std::vector<std::unique_ptr<TWindow1Record>> Window1;

  // Records kept as read, each written back where it belongs; absent ones
  // are skipped.
  std::unique_ptr<TBaseRecord> CodePage, Excel9File, ObjProj, ObNoMacros, OleObjectSize, ClrtClient, WOpt,
      GUIDTypeLib, Country, CodeNameRecord;
  std::unique_ptr<TBookBoolRecord> BookBool;
  std::unique_ptr<TMTRSettingsRecord> MTRSettings;
  std::unique_ptr<TForceFullCalculationRecord> ForceFullCalculation;
  std::unique_ptr<TRecalcIdRecord> RecalcId;
  std::unique_ptr<TBookExtRecord> BookExt;
  std::unique_ptr<TCompressPicturesRecord> CompressPictures;
  std::unique_ptr<TCompat12Record> Compat12;
  std::unique_ptr<TThemeRecord> ThemeRecord;
  // The drawing group of the sheets' drawings (MSODRAWINGGROUP) and the one
  // of the page header and footer pictures (HEADERIMG); both always exist.
  std::unique_ptr<TDrawingGroup> DrawingGroup, HeaderImages;
  TMiscRecordList Lel, FnGroups, PivotCache, DocRoute, UserBView, MetaData, RealTimeData, WebPub, FeatHdr, DConn,
      FutureRecords;

  bool IsXltTemplate = false;
  bool Backup = false;
  THideObj HideObj = THideObj::ShowAll;
  bool PrecisionAsDisplayed = false;
  bool RefreshAll = false;
  bool UsesELFs = false;
  // How RECALCID is written (the workbook's recalculation version).
  TRecalcVersion RecalcVersion = TRecalcVersion::LatestKnownExcelVersion;

  // Completes a section after any load: BOF (when asked), EOF, one window,
  // the minimum XFs and styles, one font, the theme.
  void EnsureRequiredRecords(bool needBOF);
  // Points every XF at the first of equal border and fill definitions.
  void MakeXFsUnique(TXFRecordList& xfList);
  void MakeXFUnique();

  static constexpr uint8_t USACountry[4] = {1, 0, 1, 0};

  // WINDOW1 accessors; a window outside the array is a range error.
  int32_t GetActiveSheet(int32_t w) const { return WindowAt(w).Get_ActiveSheet(); }
  void SetActiveSheet(int32_t w, int32_t sheet) { WindowAt(w).Set_ActiveSheet(sheet); }
  int32_t GetFirstSheetVisible(int32_t w) const { return WindowAt(w).Get_FirstSheetVisible(); }
  void SetFirstSheetVisible(int32_t w, int32_t tab) { WindowAt(w).Set_FirstSheetVisible(tab); }
  int32_t GetWindowOptions(int32_t w) const { return WindowAt(w).Get_Options() & 0x3B; }
  void SetWindowsOptions(int32_t w, int32_t options) {
    WindowAt(w).Set_Options((options & 0x3B) | (WindowAt(w).Get_Options() & 0xC4));
  }
  void AddNewWindow1() { Window1.emplace_back(); }
  int32_t AddNewEmptyWindow1();
  // Nothing for a window outside the array.
  void DeleteWindow1(int32_t w);

  bool Get_HasMacro() const { return ObjProj != nullptr; }
  void Set_HasMacro(bool value);

  // New entries at position.. with unique names made from baseName.
  void InsertSheets(int32_t position, uint16_t optionFlags, const UString& baseName, int32_t count);
  // Refused with macros; a count past the last entry is refused before
  // anything changes. The names of the deleted sheets go (or become global
  // while something uses them) and the others follow the entries.
  void DeleteSheets(int32_t first, int32_t count);

  // --- Settings and kept fragments the xlsx reader fills ---
  // The code name of the workbook part's fileVersion, as read.
  UString CodeName07;
  bool FullRecalcOnLoad = false;
  // What an xlsx save asks the reading program to do about recalculating.
  TFullRecalcOnLoadMode FullRecalcOnLoadMode = TFullRecalcOnLoadMode::Automatic;
  // Compatibility checking is written into an xlsx file only when forced.
  bool ForceUseCheckCompatibility = false;
  // Kept children of the styles part: the recently used colours, and the
  // rest of the style sheet that no reader interprets.
  std::unique_ptr<TFutureStorage> MruColors;
  std::unique_ptr<TFutureStorage> StylesFutureStorage;
  // Entries of the workbook part's extension list, each written back in its
  // own place: the extended workbook properties, the pivot table
  // references, and every extension nobody reads.
  std::unique_ptr<TFutureStorage> WorkbookPrExtLst;
  std::unique_ptr<TFutureStorage> PivotTableReferencesExtLst;
  // The pivot caches of the workbook part, kept from load to save; their
  // sources follow range operations.
  std::unique_ptr<TXlsxPivotCacheList> XlsxPivotCache;
  // The connections part as read (empty when none), written back as it is.
  UString XlsxConnections;
  std::unique_ptr<TFutureStorage> UnknownExtLst;
  void AddStylesFutureStorage(const TFutureStorageRecord* record) { TFutureStorage::Add(StylesFutureStorage, record); }
  void AddWorkbookPrExtLst(const TFutureStorageRecord* record) { TFutureStorage::Add(WorkbookPrExtLst, record); }
  void AddPivotTableReferencesExtLst(const TFutureStorageRecord* record) {
    TFutureStorage::Add(PivotTableReferencesExtLst, record);
  }
  void AddUnknownExtLst(const TFutureStorageRecord* record) { TFutureStorage::Add(UnknownExtLst, record); }
  void AddFutureStorage(const TFutureStorageRecord* record) { TFutureStorage::Add(FutureStorage, record); }
  void SetBOF(std::unique_ptr<TBOFRecord> bof) { sBOF = std::move(bof); }

  // The settings the records below hold, with the value each has while its
  // record is missing.
  bool Get_AutoCompressPictures() const;    // false
  bool Get_CheckCompatibility() const;      // true
  bool Get_SaveExternalLinkValues() const;  // true
  int32_t Get_MultithreadRecalc() const;    // -1
  bool Get_ForceFullRecalc() const;         // false
  // Negative removes the multithreaded-recalculation record; any other count
  // is stored in it (made when missing).
  void Set_MultithreadRecalc(int32_t count);
  // True makes the record when missing and sets it; false removes it.
  void Set_ForceFullRecalc(bool value);
  void Set_AutoCompressPictures(bool value);
  // True removes the compatibility record; false makes it and stores false.
  void Set_CheckCompatibility(bool value);
  // A non-empty name replaces the code-name record (checked first when
  // validate); an empty one removes it.
  void SetCodeName(const UString& name, bool validate);
  // Stored in the book-options record, made when missing.
  void Set_UpdateLinks(TUpdateLinkOption value);
  void Set_SaveExternalLinkValues(bool value);
  void Set_HideBorderUnselLists(bool value);

  // --- Defined names and workbook-wide range adjustments ---
  // The defined names, made with the globals; the workbook that holds the
  // globals attaches itself to the list (TNameRecordList::SetWorkbook).
  std::unique_ptr<TNameRecordList> Names;
  // Names the oldest binary formats use while a workbook is read: a text of
  // more than one character starting with U+0001.
  static bool IsInvalidName(const UString& text) { return text.size() > 1 && text[0] == u'\u0001'; }
  // Where the name's definition refers to a temporary name, that name's
  // definition takes the reference's place (one level, no second pass).
  void ReplaceInvalidNames(TNameRecord& name) const;
  // Every definition loses its references to temporary names, then the
  // temporary names go.
  void RemoveTempNames();
  // Rows or columns inserted, deleted or a block moved on sheet
  // sheetInfo.InsSheet: the names follow.
  void InsertAndCopyRange(const TXlsCellRange& sourceRange, TZozInsertMode insertMode, int32_t destRow,
                          int32_t destCol, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void DeleteRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void MoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);

  // --- Loading from a BIFF stream ---
  // Reads the globals section from the loader, which stands on the record
  // after the BOF, up to and including its EOF; then completes it. bof (when
  // given) becomes the section's BOF.
  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof);
  // From an INTERFACEHDR record to the next INTERFACEEND.
  bool LoadingInterfaceHdr = false;

 private:
  TWindow1Record& WindowAt(int32_t w) const;
};

}  // namespace dedodiv
