#pragma once
// The records in which an .xls sheet keeps its conditional formats:
// CONDFMT (0x1B0) and CONDFMT12 (0x879) name a format's ranges and id, CF
// (0x1B1) and CF12 (0x87A) hold one rule each, CFEX (0x87B) extends a CF
// rule (priority, stop flag, template, full colours) or hands the CF12
// record after it to a format. The DXFN block (a rule's differential
// format) is read and written here for all three rule records, and so are
// the formulas a CF record needs for the rule kinds it has no type for.
//
// Every writer builds its body through one TCfBytes, which either stores
// the bytes or only counts them: the size pass and the write pass run the
// same code and cannot disagree. Readers go through the bounds-checked byte
// fields; a field outside the record raises the range error.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "spreadsheet/condfmt/cond_fmt_rule_dxf.h"
#include "spreadsheet/recordbase/base_record.h"

namespace dedodiv {

class TStyleWorkbook;
class TDXFRecord;
class TDXFRecordList;
class TExcelRange;
class TFormatRecordList;
class TFunctionCache;
class TNameRecordList;
class TParsedTokenList;
class TRangeValuesList;
class IRecordReferences;

// A record body under construction, or only its length.
class TCfBytes {
 public:
  explicit TCfBytes(bool countOnly) : FCounting(countOnly) {}
  bool Counting() const { return FCounting; }
  int32_t Pos() const { return FPos; }
  void U8(uint8_t v);
  void U16(uint16_t v);
  void U32(uint32_t v);
  void F64(double v);
  void Put(std::span<const uint8_t> bytes);
  void Zero(int32_t count);
  // Overwrites bytes already written (nothing while counting).
  void SetU16At(int32_t pos, uint16_t v);
  void SetU32At(int32_t pos, uint32_t v);
  TBytes Take() { return std::move(FData); }

 private:
  bool FCounting;
  int32_t FPos = 0;
  TBytes FData;
};

// The template a CFEX or CF12 record gives a rule: its real kind.
enum class TCondFmtTemplate : uint8_t {
  CellValue = 0, Formula = 1, ColorScale = 2, DataBar = 3, IconSet = 4, Filter = 5, UniqueValues = 7,
  ContainsText = 8, ContainsBlanks = 9, ContainsNoBlanks = 10, ContainsErrors = 11, ContainsNoErrors = 12,
  Today = 15, Tomorrow = 16, Yesterday = 17, Last7Days = 18, LastMonth = 19, NextMonth = 20, ThisWeek = 21,
  NextWeek = 22, LastWeek = 23, ThisMonth = 24, AboveAverage = 25, BelowAverage = 26, DuplicateValues = 27,
  AboveOrEqualToAverage = 29, BelowOrEqualToAverage = 30,
};

// The rule type of a CF12 record.
enum class TBiff12RuleKind : uint8_t { None = 0, CellIs = 1, Formula = 2, ColorScale = 3, DataBar = 4, Filter = 5,
                                        IconSet = 6 };

// What the rule readers need of the workbook being read. DXFList is the
// loader's own list; FunctionCache may be null (the process's cache).
struct TCondFmtReadLists {
  TDXFRecordList* DXFList = nullptr;
  TFormatRecordList* FormatList = nullptr;
  const TNameRecordList* Names = nullptr;
  TFunctionCache* FunctionCache = nullptr;
  // The workbook's references and the 0-based index of the sheet read: a
  // threshold's 3-D reference to that sheet is read as a plain reference.
  const IRecordReferences* References = nullptr;
  int32_t SheetIndex = -1;
};

// What the rule writers need of the workbook being written. Without a
// workbook only sizes are computed.
struct TCondFmtWriteLists {
  const TDXFRecordList* DXFList = nullptr;
  const TNameRecordList* Names = nullptr;
  const TStyleWorkbook* Workbook = nullptr;
  TFunctionCache* FunctionCache = nullptr;
  // The workbook's references and the 0-based index of the sheet written: a
  // threshold's plain reference goes out as a 3-D reference to that sheet.
  const IRecordReferences* References = nullptr;
  int32_t SheetIndex = -1;
};

// A formula for a rule: the rule's own (not owned) or one built for it.
struct TStandardFormula {
  std::unique_ptr<TParsedTokenList> Owned;
  const TParsedTokenList* Tokens = nullptr;
};

class TCFRecord : public TxBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x01B1;
  using TxBaseRecord::TxBaseRecord;

  static uint8_t CfType(const TBytes& data);
  static uint8_t Op(const TBytes& data);
  static uint16_t Cce1(const TBytes& data);
  static uint16_t Cce2(const TBytes& data);
  static uint32_t OptionFlags(const TBytes& data, int32_t pos);
  static bool HasNumericFormatBlock(const TBytes& data, int32_t pos) { return (OptionFlags(data, pos) >> 25) & 1; }
  static bool HasFontBlock(const TBytes& data, int32_t pos) { return (OptionFlags(data, pos) >> 26) & 1; }
  static bool HasAlignmentBlock(const TBytes& data, int32_t pos) { return (OptionFlags(data, pos) >> 27) & 1; }
  static bool HasBorderBlock(const TBytes& data, int32_t pos) { return (OptionFlags(data, pos) >> 28) & 1; }
  static bool HasPatternBlock(const TBytes& data, int32_t pos) { return (OptionFlags(data, pos) >> 29) & 1; }
  static bool HasProtectionBlock(const TBytes& data, int32_t pos) { return (OptionFlags(data, pos) >> 30) & 1; }

  // The rule of this record; its differential format is appended to
  // lists.DXFList and named by DxfId.
  std::unique_ptr<TConditionalFormatRuleDXF> GetConditionalRule(const TCondFmtReadLists& lists) const;
  // Reads the DXFN at pos into dxf (each block present replaces its part).
  static void ModifyDXF(TFormatRecordList* formatList, const TBytes& data, int32_t& pos, TDXFRecord& dxf);

  // The record body for rule (no header); with onlyCalcLen an empty array.
  static TBytes ToBiff8(const TCondFmtWriteLists& lists, const TConditionalFormatRuleDXF& rule,
                        const TRangeValuesList& ranges, bool onlyCalcLen, int32_t& size);
  static uint32_t GetOptionFlags(const TDXFRecord* dxf, bool includeNumberFormatBlock);
  // Writes a DXFN; the alignment and protection blocks go with it when the
  // differential format applies them.
  static void SaveBiff8Format(TCfBytes& w, const TStyleWorkbook* workbook, const TDXFRecord* dxf,
                              bool includeNumberFormatBlock, bool includeFontBlock, bool includeBorderBlock,
                              bool includePatternBlock);
  static bool IsBuiltInFormatID(const TDXFRecord& dxf);
  // The blocks a writer includes for a differential format.
  static bool IncludesFont(const TDXFRecord* dxf);
  static bool IncludesBorder(const TDXFRecord* dxf);
  static bool IncludesPattern(const TDXFRecord* dxf);
  static bool IncludesAlignment(const TDXFRecord* dxf);
  static bool IncludesProtection(const TDXFRecord* dxf);
  // The differential format of the rule, or null.
  static const TDXFRecord* RuleDxf(const TDXFRecordList* list, int32_t dxfId);

  // The formula a type-2 CF record holds for a rule; none for the kinds
  // without one (cell value, colour scale, data bar, icon set) and for a
  // text rule without its text. range is the format's first range; a rule
  // on unique or duplicate values counts the cell's value in every range
  // of the format given whole (ranges, not empty).
  static TStandardFormula GetStandardFormula(const TConditionalFormatRuleDXF& rule, TFunctionCache& functionCache,
                                             const TExcelRange& range);
  static TStandardFormula GetStandardFormula(const TConditionalFormatRuleDXF& rule, TFunctionCache& functionCache,
                                             const TRangeValuesList& ranges);
};

class TCFExRecord : public TxBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x087B;
  using TxBaseRecord::TxBaseRecord;

  int32_t NID() const;
  bool IsCF12() const;
  int32_t CFPos() const;
  // Applies the record to the CF rule it extends.
  void UpdateDXF(TConditionalFormatRuleDXF& rule, TDXFRecordList& dxfList, TFormatRecordList* formatList) const;

  // A DXFN12 block at pos into the rule's differential format (skipped by
  // its length when the rule has none in dxfList).
  static void ReadDXF(TFormatRecordList* formatList, const TBytes& data, TConditionalFormatRuleDXF& rule,
                      int32_t& pos, TDXFRecordList& dxfList);
  static void ReadXFExtNoFRT(const TBytes& data, int32_t& pos, int32_t end, TDXFRecord& dxf);
  static void ReadTemplateParams(const TBytes& data, TConditionalFormatRuleDXF& rule, uint16_t templateKind,
                                 int32_t pos);
  static void ClearFormulas(TConditionalFormatRuleDXF& rule);
  static bool CalcTextTemplate(const TBytes& data, TConditionalFormatRuleDXF& rule, int32_t pos);

  static TBytes ToBiff8(const TCondFmtWriteLists& lists, const TConditionalFormatRuleDXF& rule,
                        const TExcelRange& allRange, bool onlyCalcLen, bool needsBiff12, int32_t nID, int32_t cfPos,
                        int32_t& size);
  // The DXFN12 block of dxf with the blocks chosen.
  static void WriteDXFN(TCfBytes& w, const TStyleWorkbook* workbook, const TDXFRecord* dxf,
                        bool includeNumberFormatBlock);
  // The extension list (reserved words, count, properties) or nothing.
  static TBytes XFExtBytes(const TDXFRecord& dxf);
  static TCondFmtTemplate CalcTemplate(const TConditionalFormatRuleDXF& rule);
  static TCondFmtTemplate CalcTemplateForPeriod(TTimePeriod period);
  // The 16 parameter bytes of the template.
  static void WriteTemplateParams(TCfBytes& w, const TConditionalFormatRuleDXF& rule, TCondFmtTemplate tmpl);
};

class TCF12Record : public TxBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x087A;
  using TxBaseRecord::TxBaseRecord;

  // The rule, or none for a rule type the reader does not know.
  std::unique_ptr<TConditionalFormatRuleDXF> GetConditionalRule(const TCondFmtReadLists& lists) const;

  static TBytes ToBiff8(const TCondFmtWriteLists& lists, const TConditionalFormatRuleDXF& rule,
                        const TRangeValuesList& ranges, bool onlyCalcLen, int32_t& size);
  static TBiff12RuleKind GetBiff12RuleKind(TConditionalFormatKind kind);
  static TCfvoType GetCFVOType(uint8_t value);
  static uint8_t GetCFVOType(TCfvoType type);
  static void WriteCFVO(TCfBytes& w, const TCondFmtWriteLists& lists, const TConditionalFormatValueObjectDXF* cfvo);
  static void WriteCFColor(TCfBytes& w, const TExcelColor& color);
  static TExcelColor ReadCFColor(const TBytes& data, int32_t pos);

 private:
  std::unique_ptr<TConditionalFormatValueObjectDXF> ReadCFVO(int32_t& pos, const TCondFmtReadLists& lists) const;
  void ReadRgbCT(TBiff12RuleKind kind, TConditionalFormatRuleDXF& rule, int32_t& pos,
                 const TCondFmtReadLists& lists) const;
  static void WriteRgbCT(TCfBytes& w, const TCondFmtWriteLists& lists, const TConditionalFormatRuleDXF& rule);
};

class TCondFmtRecord : public TxBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x01B0;
  static constexpr uint16_t RecordId12 = 0x0879;
  TCondFmtRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain);

  // Where the CONDFMT body starts: 0, or 12 behind the header of a CONDFMT12.
  int32_t DataStart = 0;
  int32_t NID() const;
  std::unique_ptr<TRangeValuesList> GetRanges() const;
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
};

}  // namespace dedodiv
