#pragma once
// Number formats: FORMAT records (id 0x041E), the workbook's format list
// keyed by format id, and the built-in format tables of cells, differential
// formats and Pocket Excel.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/recordbase/base_record.h"

namespace dedodiv {

using UString = std::u16string;

class TFormatRecord : public TBaseRecord {
 public:
  // Loader form: id at offset 0, then a BIFF8 string with a 16-bit count.
  TFormatRecord(int32_t recordId, const TBytes& data);
  // A text over 255 characters is refused unless recoveryMode, where it is
  // kept and reported to the trace with the file name; a negative id always.
  TFormatRecord(const UString& formatDef, int32_t formatId, bool recoveryMode, const UString& fileName);
  // A format as a file states it, any length: one over 255 characters, which
  // the program writes no longer, is kept as read, and one longer than a
  // binary FORMAT record holds (MaxReadChars) is read as General, each with a
  // trace entry; a negative id is refused.
  static std::unique_ptr<TFormatRecord> AsRead(const UString& formatDef, int32_t formatId);
  static constexpr size_t MaxReadChars = 4096;

  int32_t FormatId() const { return FFormatId; }
  const UString& FormatDef() const { return FFormatDef; }

  bool Equals(const TBaseRecord* other) const;
  int32_t GetHashCode() const;

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  int32_t Get_GetId() const override { return Xlr::FORMAT; }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  void SaveToPxl(TPxlStream& pxlStream, int32_t pass, TPxlSaveData& saveData) override;
  int32_t TotalSize() const override { return TotalSizeNoHeaders() + TRecordHeader::Len; }
  int32_t TotalSizeNoHeaders() const override;

 private:
  void CheckSaveId() const;
  int32_t FFormatId = 0;
  UString FFormatDef;
};

// The date (and date-time) format texts built from the short date and long
// time patterns of the calling thread's current format settings, computed
// at each call.
UString RegionalDateString();
UString RegionalDateTimeString();

class TFormatRecordList : public TDedoDivObject {
 public:
  TFormatRecordList();
  ~TFormatRecordList() override;
  TFormatRecordList(const TFormatRecordList&) = delete;
  TFormatRecordList& operator=(const TFormatRecordList&) = delete;

  static UString XlsBuiltInFormats(int32_t index);
  static UString XlsDxfBuiltInFormats(int32_t index);
  static const char16_t* const* PxlBuiltInFormats();
  static constexpr int32_t PxlBuiltInCount = 158;

  UString GetInternalFormat(int32_t id) const { return XlsBuiltInFormats(id); }
  UString Format(int32_t id) const;
  UString DxfFormat(int32_t id) const;
  UString FormatFromPxl(int32_t id) const;
  int32_t GetPxlIndex(const UString& formatDef) const;

  // Stores a record under its id; the list takes it over.
  void SetBucket(std::unique_ptr<TFormatRecord> record);
  int32_t AddFormat(const UString& formatDef);
  // The same for a format a file states, of any length (TFormatRecord::AsRead).
  int32_t AddFormatAsRead(const UString& formatDef);

  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row);
  void SaveToPxl(TPxlStream& pxlStream, int32_t pass, TPxlSaveData& saveData);
  int32_t TotalSize() const;
  int32_t Count() const { return static_cast<int32_t>(FRecords.size()); }
  bool IsEmpty() const { return FRecords.empty(); }
  TFormatRecord* Item(int32_t id) const;
  int32_t StartFmt() const { return FStartFmt; }

  const char* ClassName() const noexcept override { return "TFormatRecordList"; }

 private:
  // The id a new format takes.
  int32_t NewFormatId() const;
  const std::unordered_map<UString, int32_t>& BuiltInDictionary();

  std::vector<std::unique_ptr<TFormatRecord>> FRecords;
  std::unordered_map<UString, int32_t> FRecordDictionary;
  std::unique_ptr<std::unordered_map<UString, int32_t>> FBuiltInDictionary;
  int32_t FStartFmt = 0;
};

}  // namespace dedodiv
