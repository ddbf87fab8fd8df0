#pragma once
// Calculation, workbook and filter option records. The one-value records
// (calculation mode, iterations, 1904 dates, precision, template and filter
// markers and the like) are not held as objects: the owners keep plain
// values and write them with the class writers here. Beside them sit the
// small parsed records: the interface header, country and code page, the
// autofilter records, SORTDATA and the query-table grouping test.

#include "spreadsheet/core/core_enums.h"
#include <cstdint>
#include <memory>

#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/records/raw_records.h"

namespace dedodiv {

// Record ids this file needs beyond those of Xlr.
struct XlrCalcOption {
  static constexpr uint16_t REFRESHALL = 0x01B7;
  static constexpr uint16_t USESELFS = 0x0160;
  static constexpr uint16_t UNITS = 0x1001;
  static constexpr uint16_t INTL = 0x0061;
  static constexpr uint16_t DSF = 0x0161;
  static constexpr uint16_t TEMPLATE = 0x0060;
  static constexpr uint16_t AutoFilter12 = 0x087E;
  static constexpr uint16_t SORTDATA = 0x0895;
  static constexpr uint16_t QSI = 0x01AD;
};

enum class THideObj : int32_t { ShowAll = 0, ShowPlaceholder = 1, HideAll = 2 };
enum class TUpdateLinkOption : int32_t { PromptUser = 0, DontUpdate = 1, SilentlyUpdate = 2 };
// True exactly for the members.
bool TUpdateLinkOptionRTTI(int32_t value);

// Writers of one-word records: the header (id, 2) and the word.
struct TOptionWordWriter : TWordRecord {
  static void SaveWord(IDataStream& dataStream, uint16_t id, uint16_t value);
  static void SaveFlag(IDataStream& dataStream, uint16_t id, bool value) { SaveWord(dataStream, id, value ? 1 : 0); }
};

#define DEDODIV_WORD_WRITER(Name, RecordId, Type)                                                    \
  struct Name : TOptionWordWriter {                                                                  \
    static void SaveRecord(IDataStream& s, Type v) { SaveWord(s, RecordId, static_cast<uint16_t>(v)); } \
  };
#define DEDODIV_FLAG_WRITER(Name, RecordId) \
  struct Name : TOptionWordWriter {         \
    static void SaveRecord(IDataStream& s, bool v) { SaveFlag(s, RecordId, v); } \
  };

DEDODIV_WORD_WRITER(TCalcModeRecord, Xlr::CALCMODE, TSheetCalcMode)
DEDODIV_WORD_WRITER(TCalcCountRecord, Xlr::CALCCOUNT, int32_t)
DEDODIV_WORD_WRITER(THideObjRecord, Xlr::HIDEOBJ, THideObj)
DEDODIV_WORD_WRITER(TUnitsRecord, XlrCalcOption::UNITS, int32_t)
DEDODIV_WORD_WRITER(TAutoFilterInfoRecord, Xlr::AUTOFILTERINFO, int32_t)
DEDODIV_FLAG_WRITER(TRefModeRecord, Xlr::REFMODE)
DEDODIV_FLAG_WRITER(TIterationRecord, Xlr::ITERATION)
DEDODIV_FLAG_WRITER(TSaveRecalcRecord, Xlr::SAVERECALC)
DEDODIV_FLAG_WRITER(T1904Record, Xlr::DATEMODE)
DEDODIV_FLAG_WRITER(TBackupRecord, Xlr::BACKUP)
DEDODIV_FLAG_WRITER(TRefreshAllRecord, XlrCalcOption::REFRESHALL)
DEDODIV_FLAG_WRITER(TUsesELFsRecord, XlrCalcOption::USESELFS)
DEDODIV_FLAG_WRITER(TGridSetRecord, Xlr::GRIDSET)
#undef DEDODIV_WORD_WRITER
#undef DEDODIV_FLAG_WRITER

// PRECISION holds "full precision"; the model keeps its inverse,
// precision as displayed.
struct TPrecisionRecord : TOptionWordWriter {
  static void SaveRecord(IDataStream& s, bool precisionAsDisplayed) {
    SaveWord(s, Xlr::PRECISION, precisionAsDisplayed ? 0 : 1);
  }
  // The model's value from the record's data.
  static bool PrecisionAsDisplayed(const TBytes& data);
};

struct TDeltaRecord : TNotStorableRecord {
  static constexpr int32_t StandardSize = 12;
  static void SaveRecord(IDataStream& dataStream, double value);
};

struct TInternationalRecord : TWordRecord {
  static void SaveRecord(IDataStream& dataStream) { TOptionWordWriter::SaveWord(dataStream, XlrCalcOption::INTL, 0); }
};

struct TDSFRecord : TNotStorableRecord {
  static constexpr int32_t StandardSize = 6;
  static void SaveDSF(IDataStream& dataStream) { TOptionWordWriter::SaveWord(dataStream, XlrCalcOption::DSF, 0); }
};

struct TTemplateRecord : TNotStorableRecord {
  static void SaveNewRecord(IDataStream& dataStream) { dataStream.WriteHeader(XlrCalcOption::TEMPLATE, 0); }
  static int32_t GetSize(bool isTemplate) { return isTemplate ? 4 : 0; }
};

struct TFilterModeRecord : TNotStorableRecord {
  static constexpr int32_t StandardSize = 4;
  static void SaveRecord(IDataStream& dataStream) { dataStream.WriteHeader(Xlr::FILTERMODE, 0); }
};

// INTERFACEHDR: the user interface's code page. Its data is written without
// encryption, and without a CONTINUE chain.
class TInterfaceHdrRecord : public TRecordWithCopy<TInterfaceHdrRecord> {
 public:
  // Empty data becomes code page 1200 (B0 04).
  TInterfaceHdrRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& continueRec);
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSize() const override { return TRecordHeader::Len + DataSize(); }
  int32_t TotalSizeNoHeaders() const override { return DataSize(); }
};

class TInterfaceEndRecord : public TRecordWithCopy<TInterfaceEndRecord> {
 public:
  using TRecordWithCopy::TRecordWithCopy;
};
class TCountryRecord : public TRecordWithCopy<TCountryRecord> {
 public:
  using TRecordWithCopy::TRecordWithCopy;
};
class TCodePageRecord : public TRecordWithCopy<TCodePageRecord> {
 public:
  using TRecordWithCopy::TRecordWithCopy;
};
class TAutoFilterRecord : public TRecordWithCopy<TAutoFilterRecord> {
 public:
  using TRecordWithCopy::TRecordWithCopy;
};

class TAutoFilter12Record : public TRecordWithCopy<TAutoFilter12Record> {
 public:
  using TRecordWithCopy::TRecordWithCopy;
  // The list id at 40 is 0xFFFFFFFF: the filter belongs to the sheet, not to a table.
  bool Get_IsSheetAutoFilter() const { return GetCardinal(40) == 0xFFFFFFFF; }
  TGUID Get_CustomView() const;
};

class TSortDataRecord : public TRecordWithCopy<TSortDataRecord> {
 public:
  using TRecordWithCopy::TRecordWithCopy;
  // The kind of sorted object: bits 3 to 5 of the word at 12.
  int32_t spf() const { return (GetWord(12) >> 3) & 7; }
};

class TQSIRecord : public TRecordWithCopy<TQSIRecord> {
 public:
  using TRecordWithCopy::TRecordWithCopy;
  // True for the ids of the records that make up a query table.
  static bool IsQuery(int32_t id);
};

}  // namespace dedodiv
