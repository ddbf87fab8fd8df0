#pragma once
// An .xls sheet's conditional formats between its records and its store.
//
// TXlsConditionalFormatLoader is fed the CONDFMT, CONDFMT12, CF, CF12 and
// CFEX records of one sheet in file order and, after the sheet's last
// record, hands the formats to the sheet's store and their differential
// formats to the workbook's list. It keeps a copy of every record it is
// given: when a record cannot be read into rules (a formula the BIFF8
// reader does not know, a damaged record), the sheet's conditional-format
// records are handed back as read instead, so that nothing is lost.
//
// TXlsConditionalFormatWriter writes a store back: every format as CONDFMT
// with up to three CF records, or as CONDFMT12 with CF12 records when all
// its rules need that form; then the CFEX records (each rule's priority,
// stop flag and template, and the CF12 records of the rules that did not
// fit a CF record). A format over 513 ranges goes out as several groups.
// Ids are renumbered from 1 on every save. Without an output stream only
// the size is computed, by the same code.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/condfmt/xls_cond_fmt_records.h"
#include "spreadsheet/formats/dxf_record.h"

namespace dedodiv {

class IDataStream;
class TFormatRecordList;
class TFunctionCache;
class TNameRecordList;
class IRecordReferences;
struct TSaveData;

class TXlsConditionalFormatLoader : public TDedoDivObject {
 public:
  // Records of these ids go to the loader.
  static bool IsCondFmtRecord(int32_t id);

  // With references and the 0-based index of the sheet read, a threshold's
  // 3-D reference to that sheet is read as a plain reference.
  TXlsConditionalFormatLoader(const TNameRecordList* names, TFormatRecordList* formats,
                              TFunctionCache* functionCache, const IRecordReferences* references = nullptr,
                              int32_t sheetIndex = -1);
  ~TXlsConditionalFormatLoader() override;

  // Reads one record (any of the five ids); a record it cannot read makes
  // the whole sheet's records travel as read.
  void Load(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain);

  void StartNewCondFmt(const TCondFmtRecord& condFmt);
  void AddCF(const TCFRecord& rec);
  void AddCF12(const TCF12Record& rec);
  // With canDelayLoad the loader keeps a record whose format is not known yet.
  void AddCFEx(std::unique_ptr<TCFExRecord> rec, bool canDelayLoad);
  // After the sheet's last record: the formats go to store (their
  // differential formats to workbookDxfs), or, when a record could not be
  // read, the records as read go to carried. The formats that hold no rule
  // (a CONDFMT without a CF record, or whose CF records are empty, as
  // LibreOffice writes a rule the records cannot hold) are left out, named
  // in one trace entry with sheetName.
  void EndAllCondFmt(TConditionalFormatDXFList& store, TDXFRecordList& workbookDxfs,
                     std::vector<std::unique_ptr<TxBaseRecord>>& carried, const UString& sheetName = UString());
  bool Failed() const { return FFailed; }
  const char* ClassName() const noexcept override { return "TXlsConditionalFormatLoader"; }

 private:
  using TRuleList = std::vector<std::unique_ptr<TConditionalFormatRuleDXF>>;
  TCondFmtReadLists Lists() { return {&FDXFList, FFormats, FNames, FFunctionCache, FReferences, FSheetIndex}; }
  void ApplyCFEx(const TCFExRecord& rec);

  const TNameRecordList* FNames;
  TFormatRecordList* FFormats;
  TFunctionCache* FFunctionCache;
  const IRecordReferences* FReferences;
  int32_t FSheetIndex;
  std::vector<std::unique_ptr<TConditionalFormatDXF>> FFormatsRead;
  std::vector<TRuleList> FRules;
  // How many empty CF records each format read had (by index in FRules).
  std::vector<int32_t> FEmptyRules;
  TDXFRecordList FDXFList;
  std::map<int32_t, int32_t> FCFMap;  // id -> index in FRules
  int32_t FLastCFExID = -1;
  std::vector<std::unique_ptr<TCFExRecord>> FPendingCFEx;
  std::vector<std::unique_ptr<TxBaseRecord>> FAsRead;
  bool FFailed = false;
};

// Which rules of a written CONDFMT went out as its CF records. A format
// with more rules than a CONDFMT holds is written as several CONDFMT over
// its ranges; the first of them also carries the rules no CF record takes.
class TPendingCFEx : public TDedoDivObject {
 public:
  int32_t nID = 0;
  bool CarriesCF12Rules = true;
  const TConditionalFormatDXF* CF = nullptr;
  const TConditionalFormatRuleDXF* Rule0 = nullptr;
  const TConditionalFormatRuleDXF* Rule1 = nullptr;
  const TConditionalFormatRuleDXF* Rule2 = nullptr;

  void SetRule(int32_t pos, const TConditionalFormatRuleDXF* rule);
  int32_t CFPos(const TConditionalFormatRuleDXF* rule) const;
  std::unique_ptr<TPendingCFEx> Clone() const { return std::make_unique<TPendingCFEx>(*this); }
  const char* ClassName() const noexcept override { return "TPendingCFEx"; }
};

namespace TXlsConditionalFormatWriter {

// Writes (or, without a stream, sizes) the whole block of a sheet's
// conditional formats; range null for the whole sheet. Returns the bytes,
// record headers included. With the workbook's references and the 0-based
// position of the sheet written, a threshold's plain reference goes out as
// a 3-D reference to that sheet, as it was read.
int64_t SaveToStream(const TConditionalFormatDXFList& list, IDataStream* dataStream, TSaveData& saveData,
                     const TXlsCellRange& cellRange, const IRecordReferences* references = nullptr,
                     int32_t sheetIndex = -1);
int64_t TotalSize(const TConditionalFormatDXFList& list, const TXlsCellRange& cellRange, TSaveData& saveData,
                  const IRecordReferences* references = nullptr, int32_t sheetIndex = -1);

bool CalcNeedsCondFmt12(const TDXFRecordList* dxfs, const TConditionalFormatRuleDXF& rule,
                        const TRangeValuesList& ranges);
bool CalcNeedsCondFmt12(const TDXFRecordList* dxfs, const TConditionalFormatDXF& format);

}  // namespace TXlsConditionalFormatWriter

}  // namespace dedodiv
