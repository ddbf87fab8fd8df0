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
#include "spreadsheet/records/raw_records.h"

namespace dedodiv {

struct XlrCalcOption {
  static constexpr uint16_t CALCMODE = 0x000D;
  static constexpr uint16_t CALCCOUNT = 0x000C;
  static constexpr uint16_t REFMODE = 0x000F;
  static constexpr uint16_t ITERATION = 0x0011;
  static constexpr uint16_t DELTA = 0x0010;
  static constexpr uint16_t SAVERECALC = 0x005F;
  static constexpr uint16_t PRECISION = 0x000E;
  static constexpr uint16_t x1904 = 0x0022;
  static constexpr uint16_t BACKUP = 0x0040;
  static constexpr uint16_t REFRESHALL = 0x01B7;
  static constexpr uint16_t USESELFS = 0x0160;
  static constexpr uint16_t HIDEOBJ = 0x008D;
  static constexpr uint16_t GRIDSET = 0x0082;
  static constexpr uint16_t UNITS = 0x1001;
  static constexpr uint16_t AutoFilterINFO = 0x009D;
  static constexpr uint16_t INTL = 0x0061;
  static constexpr uint16_t DSF = 0x0161;
  static constexpr uint16_t TEMPLATE = 0x0060;
  static constexpr uint16_t FILTERMODE = 0x009B;
  static constexpr uint16_t INTERFACEHDR = 0x00E1;
  static constexpr uint16_t INTERFACEEND = 0x00E2;
  static constexpr uint16_t COUNTRY = 0x008C;
  static constexpr uint16_t CODEPAGE = 0x0042;
  static constexpr uint16_t AutoFilter = 0x009E;
  static constexpr uint16_t AutoFilter12 = 0x087E;
  static constexpr uint16_t SORTDATA = 0x0895;
  static constexpr uint16_t QSI = 0x01AD;
};

enum class THideObj : int32_t { ShowAll = 0, ShowPlaceholder = 1, HideAll = 2 };
enum class TUpdateLinkOption : int32_t { PromptUser = 0, DontUpdate = 1, SilentlyUpdate = 2 };
// True exactly for the members.
bool TUpdateLinkOptionRTTI(int32_t value);

// Writers of one-word records: the header (id, 2) and the word.
struct TOptionWordWriter {
  static constexpr int32_t StandardSize = 6;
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

DEDODIV_WORD_WRITER(TCalcModeRecord, XlrCalcOption::CALCMODE, TSheetCalcMode)
DEDODIV_WORD_WRITER(TCalcCountRecord, XlrCalcOption::CALCCOUNT, int32_t)
DEDODIV_WORD_WRITER(THideObjRecord, XlrCalcOption::HIDEOBJ, THideObj)
DEDODIV_WORD_WRITER(TUnitsRecord, XlrCalcOption::UNITS, int32_t)
DEDODIV_WORD_WRITER(TAutoFilterInfoRecord, XlrCalcOption::AutoFilterINFO, int32_t)
DEDODIV_FLAG_WRITER(TRefModeRecord, XlrCalcOption::REFMODE)
DEDODIV_FLAG_WRITER(TIterationRecord, XlrCalcOption::ITERATION)
DEDODIV_FLAG_WRITER(TSaveRecalcRecord, XlrCalcOption::SAVERECALC)
DEDODIV_FLAG_WRITER(T1904Record, XlrCalcOption::x1904)
DEDODIV_FLAG_WRITER(TBackupRecord, XlrCalcOption::BACKUP)
DEDODIV_FLAG_WRITER(TRefreshAllRecord, XlrCalcOption::REFRESHALL)
DEDODIV_FLAG_WRITER(TUsesELFsRecord, XlrCalcOption::USESELFS)
DEDODIV_FLAG_WRITER(TGridSetRecord, XlrCalcOption::GRIDSET)
#undef DEDODIV_WORD_WRITER
#undef DEDODIV_FLAG_WRITER

// PRECISION holds "full precision"; the model keeps its inverse,
// precision as displayed.
struct TPrecisionRecord : TOptionWordWriter {
  static void SaveRecord(IDataStream& s, bool precisionAsDisplayed) {
    SaveWord(s, XlrCalcOption::PRECISION, precisionAsDisplayed ? 0 : 1);
  }
  // The model's value from the record's data.
  static bool PrecisionAsDisplayed(const TBytes& data);
};

struct TDeltaRecord {
  static constexpr int32_t StandardSize = 12;
  static void SaveRecord(IDataStream& dataStream, double value);
};

struct TInternationalRecord {
  static void SaveRecord(IDataStream& dataStream) { TOptionWordWriter::SaveWord(dataStream, XlrCalcOption::INTL, 0); }
};

struct TDSFRecord {
  static constexpr int32_t StandardSize = 6;
  static void SaveDSF(IDataStream& dataStream) { TOptionWordWriter::SaveWord(dataStream, XlrCalcOption::DSF, 0); }
};

struct TTemplateRecord {
  static void SaveNewRecord(IDataStream& dataStream) { dataStream.WriteHeader(XlrCalcOption::TEMPLATE, 0); }
  static int32_t GetSize(bool isTemplate) { return isTemplate ? 4 : 0; }
};

struct TFilterModeRecord {
  static constexpr int32_t StandardSize = 4;
  static void SaveRecord(IDataStream& dataStream) { dataStream.WriteHeader(XlrCalcOption::FILTERMODE, 0); }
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
