#pragma once
// The series link (AI) of a chart: where a title, the values, the
// categories or the bubble sizes of a series come from. The link's formula
// is held as tokens, so that it follows the cells when rows, columns,
// ranges or sheets change, and the record's bytes are rebuilt from the
// tokens on save (formula kind Chart). A formula that cannot follow a
// change keeps its tokens and is reported to the trace.
//
// Record layout: LinkId (1), RefType (1), OptionFlags (2), FormatIndex (2),
// formula length (2), then the formula bytes and their array constants.

#include <cstdint>
#include <memory>
#include <span>

#include "spreadsheet/chart/chart_records.h"
#include "spreadsheet/chart/chart_values.h"

namespace dedodiv {

class IFormulaPrintCells;
class IFormulaPrintGlobals;
class TDrawingWorkbook;
class TFormulaBounds;
class TParsedTokenList;
struct TWState;

class TChartAIRecord : public TChartBaseRecord {
 public:
  static constexpr int32_t FixedSize = 8;

  // An empty link (no formula), as the chart API makes one.
  explicit TChartAIRecord(int32_t id = XlrChart::AI);
  // A link read from a file. Data shorter than the fixed part, or a formula
  // length past the data, raises ErrExcelInvalid.
  TChartAIRecord(const TNameRecordList* names, int32_t id, std::span<const uint8_t> data,
                 TFunctionCache* functionCache);
  static std::unique_ptr<TChartAIRecord> CreateFromBiff8(const TNameRecordList* names, int32_t id,
                                                         std::span<const uint8_t> data,
                                                         TFunctionCache* functionCache) {
    return std::make_unique<TChartAIRecord>(names, id, data, functionCache);
  }
  ~TChartAIRecord() override;

  // 0 a title or text, 1 values, 2 categories, 3 bubble sizes.
  int32_t LinkId = 0;
  // 0 no link, 1 literal text (SERIESTEXT), 2 a formula; others kept.
  int32_t RefType = 0;
  int32_t FormatIndex = 0;
  // Bit 0: the number format is the record's own.
  int32_t OptionFlags = 0;
  // The formula; never null, empty for no formula.
  std::unique_ptr<TParsedTokenList> Tokens;
  // What the formula referred to after the last adjustment; none before.
  std::unique_ptr<TFormulaBounds> Bounds;

  // The bytes the record is written with (without the header). A formula
  // that does not fit one record raises ErrBadChartFormula.
  TBytes RecordData(const TNameRecordList* names) const;

  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSize() const override;
  int32_t TotalSizeNoHeaders() const override;
  std::unique_ptr<TChartBaseRecord> CopyTo(TBaseChartCache* cache, TSheetInfo* sheetInfo) const override;

  void ClearBounds();
  void ClearBoundsToExternalSheets();
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  bool HasExternRefs() const;
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges);

  // --- Values and definitions ---
  // The values of a link of refType: the literal text of the last
  // SERIESTEXT of children for 1, the formula's values (TChartValues) for
  // 2, none otherwise.
  TFormulaOrCellArray GetValues(int32_t refType, TDrawingWorkbook* xls, int32_t sheet, const TChartRecordList* children,
                                bool getFormats, TChartFormatList& formats, bool allowSquare, bool& squareDown,
                                bool dataValuesHidden, bool& emptyArray, bool returnRawValues);
  std::vector<TCellValue> GetValues(int32_t refType, TDrawingWorkbook* xls, int32_t sheet,
                                    const TChartRecordList* children, bool getFormats, TChartFormatList& formats,
                                    bool dataValuesHidden);
  // The text of the link's own SERIESTEXT (literal), the formula as text
  // (formula) with the sheet and book names globals gives, or empty.
  UString GetDefinition(IFormulaPrintCells* cellList, IFormulaPrintGlobals* globals, const TWState& wState);
  // Sets the link from a definition: an empty text unlinks it, a text that
  // starts with "=" is parsed as a formula (a text that does not parse
  // raises and leaves the link as it was), any other text becomes a literal
  // held in a SERIESTEXT child (lists bound to cache). The format index and
  // whether the format follows the source cells are set as given.
  void SetDefinition(TDrawingWorkbook* xls, const UString& text, TBaseChartCache* cache, int32_t aFormatIndex,
                     bool aFormatLinkedToSource);
  // Parses text as the link's formula on the active sheet: every reference
  // three-dimensional and absolute. The formula changes only when it parses.
  void SetFormulaDefinition(TDrawingWorkbook* xls, const UString& text);
  static std::unique_ptr<TChartAIRecord> CreateFromData(TDrawingWorkbook* xls, int32_t linkId, const UString& text,
                                                        TBaseChartCache* masterCache, int32_t aFormatIndex,
                                                        bool aFormatLinkedToSource);

  // The two workers behind the family. An insertion the recorded bounds
  // cannot reach leaves the formula alone.
  void ArrangeTokensInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                int32_t copyRowOffset, int32_t copyColOffset, TSheetInfo& sheetInfo);
  void ArrangeTokensMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);

 protected:
  std::unique_ptr<TChartBaseRecord> MemberwiseClone() const override;

 private:
  // Runs a change of the tokens; when it fails the tokens stay as they
  // were and the failure goes to the trace.
  template <class F>
  void Shift(F change);
};

}  // namespace dedodiv
