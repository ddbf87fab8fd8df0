#pragma once
// The workbook's reference table: every formula token that points at
// another sheet or book carries an index into it (the extern sheet index).
// Each entry names a supporting book (a SUPBOOK position) and a first and
// last sheet in it. Entries and books are only ever appended, and equal
// entries are shared, so an index stays valid for the workbook's life.
//
// Sheet values keep the file's 16-bit form: 65534 is the book itself (no
// sheet) and 65535 a deleted sheet.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/model/external_books.h"
#include "spreadsheet/recordbase/record_references.h"

namespace dedodiv {

class TWorkbookGlobals;

// The sheet names of a workbook, read from its globals.
class TGlobalsSheetNames : public ISheetNameSource {
 public:
  explicit TGlobalsSheetNames(const TWorkbookGlobals& globals) : FGlobals(globals) {}
  int32_t SheetCount() const override;
  UString GetSheetName(int32_t sheet) const override;
  bool RecoveryMode() const override;

 private:
  const TWorkbookGlobals& FGlobals;
};

struct TExternRef {
  uint16_t SupBookRecord = 0;
  int32_t FirstSheet = 0;
  int32_t LastSheet = 0;
  void SaveToStream(IDataStream& dataStream) const;
};

class TExternRefList {
 public:
  // Entries per EXTERNSHEET record part.
  static constexpr int32_t MaxEntriesPerRecord = 1370;

  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  const TExternRef& Item(int32_t index) const;
  int32_t Add(const TExternRef& ref);
  // Appends the entries of an EXTERNSHEET record; entries may be split at
  // any byte across its CONTINUE parts. A count larger than the record
  // holds is refused before anything is added.
  void Load(const TxBaseRecord& record);
  void InsertSheets(int32_t beforeSheet, int32_t sheetCount, const TSupBookRecordList& supBooks);
  // Nothing for no entries, unless a record was loaded: then one with the
  // count 0, as the file had it.
  void SaveToStream(IDataStream& dataStream) const;
  int32_t TotalSize() const;

 private:
  std::vector<TExternRef> FList;
  bool FRecordRead = false;
};

class TReferences : public IRecordReferences {
 public:
  TReferences();
  TReferences(const TReferences&) = delete;
  TReferences& operator=(const TReferences&) = delete;

  int32_t ExternRefsCount() const override { return FExternRefs.Count(); }
  int32_t Get_ExternRefsCount() const { return ExternRefsCount(); }
  const TSupBookRecordList& Supbooks() const { return FSupBooks; }
  TSupBookRecordList& Supbooks() { return FSupBooks; }
  int32_t LocalSupBook() const override { return FLocalSupBook; }
  const TExternRef& ExternRef(int32_t index) const { return FExternRefs.Item(index); }

  // Loading, in file order.
  void AddSupBook(std::unique_ptr<TSupBookRecord> record);
  void AddExternRef(const TxBaseRecord& record);
  void AddExternName(std::unique_ptr<TExternNameRecord> record);

  // Lookups.
  bool IsLocal(int32_t supBook) const;
  bool IsAddin(int32_t supBook) const;
  UString BookName(int32_t supBook) const;
  bool IsLocalSheet(int32_t sheetRef) const override;
  bool IsAddinSheet(int32_t sheetRef) const;
  int32_t GetJustOneSheet(int32_t sheetRef) const override;
  TSheetRange GetAllSheets(int32_t sheetRef) const override;
  int32_t GetSupBook(int32_t externSheet) const;
  void GetSheetsFromExternSheet(int32_t externSheet, int32_t& sheet1PosInSupBook, int32_t& sheet2PosInSupBook,
                                bool& externalSheets, UString& externBookName) const;
  void GetSheetNames(int32_t externSheet, const ISheetNameSource* globals, UString& sheet1, UString& sheet2) const;
  int32_t FindExternSheet(int32_t supBook, int32_t sheet1, int32_t sheet2) const override;
  int32_t FindExternName(int32_t supBook, const TExternNameRecord& extName) const;
  // externNameIndex counts from 1, as formula tokens store it.
  UString GetExternName(int32_t externSheetIndex, int32_t externNameIndex, UString& externBookName,
                        int32_t& sheetIndexInOtherFile) const;

  // The text of a name: defined name nameIndex (0-based) of this workbook
  // when sheetRef is negative or an entry of this workbook, else external
  // name nameIndex of the entry's book. A text that is no valid name comes
  // quoted. Indexes outside the tables raise ErrXlsIndexOutBounds.
  UString GetName(int32_t sheetRef, int32_t nameIndex, const TWorkbookGlobals& globals, bool writingXlsx) const;
  // The sheet that name belongs to; empty for one of the whole book.
  UString GetSheetFromName(int32_t sheetRef, int32_t nameIndex, const TWorkbookGlobals& globals) const;

  // Formula text: the prefix of a 3-D reference, "!" included.
  UString GetSheetName(int32_t sheetRef, const ISheetNameSource* globals, bool writingXlsx, bool writingCFsOrDvs,
                       bool inMacroSheet) const;
  UString GetSheetName(int32_t supBook, const UString& sheets, const ISheetNameSource* globals,
                       bool writingXlsxAndNotCFs) const;

  // Adding: Add... return an extern sheet index (reusing an equal entry),
  // Ensure... a SUPBOOK or name position.
  void EnsureLocalSupBook(int32_t sheetCount);
  int32_t EnsureAddinSupBook();
  int32_t AddSheet(int32_t sheetCount, int32_t sheet) { return AddSheet(sheetCount, sheet, sheet); }
  int32_t AddLocalSheet(int32_t sheetCount, int32_t sheet) override { return AddSheet(sheetCount, sheet); }
  int32_t AddSheet(int32_t sheetCount, int32_t firstSheet, int32_t lastSheet);
  int32_t EnsureSupBook(const UString& fileName, const UString& firstSheetName, const UString& lastSheetName,
                        int32_t& firstSheet, int32_t& lastSheet);
  int32_t AddSheetFromExternalFile(const UString& fileName, const UString& firstSheetName,
                                   const UString& lastSheetName);
  // supBook is the number in the brackets of an xlsx prefix; outside the
  // list it raises when raiseOnInvalid, else gives -1.
  int32_t AddSheetFromXlsxFile(int32_t supBook, const UString& firstSheetName, const UString& lastSheetName,
                               bool raiseOnInvalid);
  void AddAddinExternalName(const UString& name, int32_t& externSheetIndex, int32_t& externNameIndex);
  int32_t EnsureExternAddin(int32_t supBook, const UString& name);
  int32_t EnsureExternName(int32_t externSheet, const UString& name);

  // Copying formulas from another workbook (or sheet) into this table.
  // source holds the entries the copied tokens point into; sourceNames and
  // destNames are the two workbooks' sheets; sourceFormulaSheet and
  // destFormulaSheet the sheet copied from and to.
  int32_t CopySupBook(const TReferences& source, int32_t sourceRef);
  int32_t CopySheet(int32_t sourcePos, const TReferences& source, const ISheetNameSource& sourceNames,
                    const ISheetNameSource& destNames, int32_t sourceFormulaSheet, int32_t destFormulaSheet);
  // The source is the reference table of another workbook (every table is
  // one of this class).
  int32_t CopyExternName(int32_t externSheetIndex, int32_t& externNameIndex,
                         const IRecordReferences& source) override;

  // Sheets inserted (positive count) or deleted (negative) at beforeSheet.
  void InsertSheets(int32_t beforeSheet, int32_t sheetCount);

  int32_t TotalSize() const;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData);

 private:
  TSupBookRecordList FSupBooks;
  TExternRefList FExternRefs;
  int32_t FLocalSupBook = -1;

  void CheckRef(int32_t sheetRef) const;
  const TSupBookRecord* SupBookOf(int32_t sheetRef) const;
  // The SUPBOOK position a name's sheetRef stands for (negative: this workbook).
  int32_t NameBook(int32_t sheetRef) const;
  int32_t FindOrAdd(int32_t supBook, int32_t firstSheet, int32_t lastSheet);
};

}  // namespace dedodiv
