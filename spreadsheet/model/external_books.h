#pragma once
// The records behind the reference table: SUPBOOK (one supporting book:
// this workbook, the add-in book, an external workbook or an OLE/DDE link)
// with its EXTERNNAME records, and the loaded EXTERNSHEET record.
//
// Both record classes work on their bytes as loaded, so a file read and
// saved keeps them byte for byte. A SUPBOOK whose sheet names outgrow one
// record is written with CONTINUE records that break between strings.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/recordbase/record_list.h"

namespace dedodiv {

using UString = std::u16string;

// What the reference table reads of its own workbook: the sheet count and
// the sheet names by 0-based position.
class ISheetNameSource {
 public:
  virtual ~ISheetNameSource() = default;
  virtual int32_t SheetCount() const = 0;
  virtual UString GetSheetName(int32_t sheet) const = 0;
  // A damaged file is read leniently: a sheet name that cannot be read
  // becomes "INVALID".
  virtual bool RecoveryMode() const { return false; }
};

class TExternNameRecord : public TxBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x0023;
  using TxBaseRecord::TxBaseRecord;

  static std::unique_ptr<TExternNameRecord> CreateAddin(const UString& name);
  static std::unique_ptr<TExternNameRecord> CreateExternName(int32_t sheetIndex, const UString& name);
  static std::unique_ptr<TExternNameRecord> CreateOleLink(const UString& name, bool icon, bool advise,
                                                          bool preferPic);
  static std::unique_ptr<TExternNameRecord> CreateDdeLink(const UString& name, bool ole, bool advise,
                                                          bool preferPic);

  uint16_t OptionFlags() const { return GetWord(0); }
  bool IsDdeLink() const { return (OptionFlags() & 0x0010) == 0; }
  int32_t SheetIndexInOtherFile() const { return GetWord(2); }
  int32_t NameLength() const;
  UString Name() const;

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
};

class TExternNameRecordList : public TBaseRecordList<TExternNameRecord> {};

// Cached cell values of one sheet of another workbook, as an xlsx external
// link part or the XCT and CRN records of an .xls give them, by 0-based row
// and column. A stored value may be
// none (a value of a type that is not read); blanks are the shared blank.
class TExternalSheetData {
 public:
  using TCellHolder = std::unique_ptr<TBaseRecord, TReleaseRec>;
  TExternalSheetData() = default;
  // Copies of the stored records.
  TExternalSheetData(const TExternalSheetData& source);
  TExternalSheetData& operator=(const TExternalSheetData&) = delete;
  // Stores the record under the cell, replacing what was there.
  void Add(int32_t row, int32_t col, TCellHolder record);
  // Whether something (none included) is stored under the cell.
  bool Contains(int32_t row, int32_t col) const { return FCells.count(Key(row, col)) != 0; }
  // What is stored under the cell; none when nothing is.
  const TBaseRecord* Item(int32_t row, int32_t col) const;
  int32_t Count() const { return static_cast<int32_t>(FCells.size()); }
  // Whether the last refresh of the cached cells failed (as an xlsx file
  // says it): the sheet's cache is kept then even when it holds no cell.
  bool RefreshError = false;
  // Whether an xlsx file listed the sheet's cache (a sheetData element, an
  // empty one too): the cache is written back then, as read.
  bool Listed = false;
  // Calls action(row, col, record) for every stored cell, row by row and
  // left to right; the record may be none.
  template <class F>
  void ForEach(F&& action) const {
    for (const auto& [key, record] : FCells) action(int32_t(key >> 32), int32_t(uint32_t(key)), record.get());
  }

 private:
  static int64_t Key(int32_t row, int32_t col) { return (int64_t(row) << 32) | uint32_t(col); }
  std::map<int64_t, TCellHolder> FCells;
};

class TSupBookRecord : public TxBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x01AE;
  // The largest data a record may hold.
  static constexpr int32_t MaxRecordData = 8224;

  TSupBookRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& continueRec);
  TSupBookRecord(int32_t id, TBytes data);

  // The self-reference for sheetCount sheets (its low 16 bits).
  static std::unique_ptr<TSupBookRecord> Create(int32_t sheetCount);
  static std::unique_ptr<TSupBookRecord> CreateAddin();
  static std::unique_ptr<TSupBookRecord> CreateExternalRef(const UString& fileName, const UString& firstSheetName);
  static std::unique_ptr<TSupBookRecord> CreateOleOrDdeLink(const UString& oleApp, const UString& fileName);

  static UString EncodeFileName(const UString& s);
  // s without its leading 0x01.
  static UString DecodeFileName(const UString& s);

  // XML of an external-link part that the xlsx reader did not interpret.
  std::unique_ptr<TFutureStorage> FutureStorage;

  bool IsLocal() const;
  bool IsAddin() const;
  int32_t SheetCount() const { return GetWord(0); }
  // "#REF!" for a negative or missing sheet; the workbook's own names for
  // the self-reference. A name that cannot be read raises, or in recovery
  // mode gives "INVALID" (with a trace).
  UString SheetName(int32_t sheetIndex, const ISheetNameSource* globals) const;
  UString BookName() const;
  // Whether the book's path and sheet names read within the record and its
  // CONTINUE parts (the self-reference and the add-in book hold none).
  bool StringsRead() const;
  void SetBookName(const UString& fileName);
  UString OleOrDdeLink() const;
  bool NeedsSavingXlsx() const;
  // Position of the sheet in this book, appended when new; 65534 for no name.
  int32_t EnsureExternalSheet(const UString& sheetName);
  void AddExternalSheets(const std::vector<UString>& sheetNames);
  // Self-reference only: sheets inserted (positive) or deleted (negative).
  void InsertSheets(int32_t sheetCount);
  void AddExternName(std::unique_ptr<TExternNameRecord> name);
  void AddFutureStorage(const TFutureStorageRecord* record);
  // The cached values of sheet `index` (0-based) of the other book, made
  // with empty places before it when missing; none for an index below 0 or
  // above MaxExternalSheet.
  static constexpr int32_t MaxExternalSheet = 65530;
  TExternalSheetData* GetSheet(int32_t index);
  int32_t ExternalSheetDataCount() const { return static_cast<int32_t>(FSheetData.size()); }
  // The cached values of sheet index, none when there are none.
  const TExternalSheetData* SheetData(int32_t index) const {
    return index >= 0 && index < ExternalSheetDataCount() ? FSheetData[size_t(index)].get() : nullptr;
  }
  const TExternNameRecordList& ExternNames() const { return FExternNameList; }
  TExternNameRecordList& ExternNames() { return FExternNameList; }

  // The cached values as an .xls holds them after the book's records: an XCT
  // record names the sheet, the CRN records after it hold runs of cells of
  // one row. A CRN without an XCT before it, or values cut short, raise
  // ErrExcelInvalid.
  void LoadXct(const TBytes& data);
  void LoadCrn(const TBytes& data);
  // The XCT and CRN records that save the cached values (cells outside the
  // .xls grid are left out); none for this workbook or the add-in book.
  std::vector<std::pair<uint16_t, TBytes>> CachedValueRecords() const;

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  // Raises, before anything is written, when the record cannot be split.
  int32_t TotalSize() const override;
  int32_t TotalSizeNoHeaders() const override;

 private:
  TExternNameRecordList FExternNameList;
  std::vector<std::unique_ptr<TExternalSheetData>> FSheetData;
  // The sheet the last XCT named while loading, -1 before any.
  int32_t FXctSheet = -1;
  // An XCT said the link is not valid (a negative count): saved so again.
  bool FInvalidLinkCache = false;

  // The virtual path and the sheet names, read across the CONTINUE parts.
  void ReadStrings(UString& path, std::vector<UString>& names, int32_t maxNames) const;
  // Rewrites the data as sheet count, path and names with no CONTINUE part.
  void Rebuild(const UString& path, const std::vector<UString>& names, int32_t sheetCount);
  void AppendNames(const std::vector<UString>& names);
  // Where the data is cut into record parts: the end of each part.
  std::vector<int32_t> PartEnds() const;
};

class TSupBookRecordList : public TBaseRecordList<TSupBookRecord> {};

// A loaded EXTERNSHEET record, kept until the reference table has read it.
class TExternSheetRecord : public TxBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x0017;
  using TxBaseRecord::TxBaseRecord;
};

}  // namespace dedodiv
