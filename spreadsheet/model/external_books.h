#pragma once
// The records behind the reference table: SUPBOOK (one supporting book:
// this workbook, the add-in book, an external workbook or an OLE/DDE link)
// with its EXTERNNAME records, and the loaded EXTERNSHEET record.
//
// Both record classes work on their bytes as loaded, so a file read and
// saved keeps them byte for byte. A SUPBOOK whose sheet names outgrow one
// record is written with CONTINUE records that break between strings.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/records/record_list.h"

namespace dedodiv {

using UString = std::u16string;

// What the reference table reads of its own workbook: the sheet count and
// the sheet names by 0-based position.
class ISheetNameSource {
 public:
  virtual ~ISheetNameSource() = default;
  virtual int32_t SheetCount() const = 0;
  virtual UString GetSheetName(int32_t sheet) const = 0;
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
  // the self-reference.
  UString SheetName(int32_t sheetIndex, const ISheetNameSource* globals) const;
  UString BookName() const;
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
  const TExternNameRecordList& ExternNames() const { return FExternNameList; }
  TExternNameRecordList& ExternNames() { return FExternNameList; }

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  // Raises, before anything is written, when the record cannot be split.
  int32_t TotalSize() const override;
  int32_t TotalSizeNoHeaders() const override;

 private:
  TExternNameRecordList FExternNameList;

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
