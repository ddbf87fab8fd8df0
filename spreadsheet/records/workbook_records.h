#pragma once
// The records that give a binary workbook stream its structure: BOF and EOF
// around each substream, BOUNDSHEET (one per sheet, with the stream position
// of the sheet's BOF), TABID and CODENAME. A saved BOF always carries this
// library's build and version bytes; the BOUNDSHEET offset and the BOF data
// are written unenciphered.

#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/recordbase/parsed_record.h"
#include "spreadsheet/recordbase/record_list.h"

namespace dedodiv {

using UString = std::u16string;

class TBOFRecord : public TParsedRecord<TBOFRecord> {
 public:
  static constexpr uint16_t RecordId = 0x0809;
  static constexpr uint8_t WorkbookBof[16] = {0x00, 0x06, 0x05, 0x00, 0xAA, 0x1F, 0xCD, 0x07,
                                              0xC9, 0x00, 0x01, 0x00, 0x06, 0x04, 0x00, 0x00};
  static constexpr uint8_t Excel2003Build[9] = {0x1C, 0x20, 0xCD, 0x07, 0xC9, 0xC0, 0x00, 0x00, 0x06};
  static constexpr uint8_t Excel2003Version = 0x03;
  static constexpr uint8_t Excel2007Build[9] = {0xAA, 0x1F, 0xCD, 0x07, 0xC9, 0x00, 0x01, 0x00, 0x06};
  static constexpr uint8_t Excel2007Version = 0x04;

  // A BOF of another version than BIFF8 is refused. Data shorter than the
  // 16 bytes this model writes is filled up with zeros.
  TBOFRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& continueRec);
  TBOFRecord(int32_t id, TBytes data);

  static std::unique_ptr<TBOFRecord> CreateEmptyWorkbook(int32_t lastEdited, int32_t rupBuild);
  static std::unique_ptr<TBOFRecord> CreateEmptyWorksheet(TSheetType sheetType);
  static std::unique_ptr<TBOFRecord> CreateFromBiff5(const TBytes& data);
  static std::unique_ptr<TBOFRecord> CreateSheetFromBiff2_4();

  uint16_t BOFType() const { return GetWord(2); }
  TExcelFileFormat BiffFileFormat() const;

  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  void SaveToPxl(TPxlStream& pxlStream, int32_t pass, TPxlSaveData& saveData) override;

 private:
  static std::unique_ptr<TBOFRecord> FromWorkbookBof(uint16_t type);
};

class TEOFRecord : public TParsedRecord<TEOFRecord> {
 public:
  static constexpr uint16_t RecordId = 0x000A;
  using TParsedRecord::TParsedRecord;
  TEOFRecord() : TParsedRecord(RecordId, TBytes()) {}
  void SaveToPxl(TPxlStream& pxlStream, int32_t pass, TPxlSaveData& saveData) override;
};

class TBoundSheetRecord : public TBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x0085;

  // Loader form; the CONTINUE chain is not kept.
  TBoundSheetRecord(int32_t id, const TBytes& data, std::unique_ptr<TContinueRecord>& continueRec);
  TBoundSheetRecord(int64_t offset, uint16_t optionFlags, UString sheetName, UString xlsxRelationshipId = UString());

  UString XlsxRelationshipId;
  uint16_t OptionFlags = 0;

  const UString& SheetName() const { return FSheetName; }
  void SetSheetName(UString name) { FSheetName = std::move(name); }
  uint8_t OptionFlags1() const { return uint8_t(OptionFlags & 0xFF); }
  uint8_t OptionFlags2() const { return uint8_t(OptionFlags >> 8); }
  int64_t GetOffset() const { return FOffset; }
  void SetOffset(int64_t offset) { FOffset = offset; }

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  int32_t Get_GetId() const override { return RecordId; }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  void SaveToPxl(TPxlStream& pxlStream, int32_t pass, TPxlSaveData& saveData) override;
  int32_t TotalSize() const override { return TotalSizeNoHeaders() + TRecordHeader::Len; }
  int32_t TotalSizeNoHeaders() const override;

 private:
  UString FSheetName;
  int64_t FOffset = 0;
};

class TBoundSheetRecordList : public TBaseRecordList<TBoundSheetRecord> {
 public:
  const UString& GetSheetName(int32_t index) const { return Item(index)->SheetName(); }
  // Stored unchecked: the sheet model validates names.
  void SetSheetName(int32_t index, UString name) { Item(index)->SetSheetName(std::move(name)); }
  TXlsSheetVisible GetSheetVisible(int32_t index) const;
  void SetSheetVisible(int32_t index, TXlsSheetVisible value);
};

class TTabIdRecord : public TParsedRecord<TTabIdRecord> {
 public:
  static constexpr uint16_t RecordId = 0x013D;
  using TParsedRecord::TParsedRecord;
};

class TCodeNameRecord : public TParsedRecord<TCodeNameRecord> {
 public:
  static constexpr uint16_t RecordId = 0x01BA;
  using TParsedRecord::TParsedRecord;
  explicit TCodeNameRecord(const UString& name);

  UString Get_SheetName() const;
  // True for an empty name; otherwise the name must start with an ASCII
  // letter, have fewer than 32 characters and go on with ASCII letters,
  // digits or "_". The first failing check raises, or answers false.
  static bool Validate(const UString& name, bool raiseError);
  // The base of the unique code names the workbook builds from a sheet name.
  static UString GetRoot(const UString& name);
};

}  // namespace dedodiv
