#pragma once
// One conditional-format rule as a sheet keeps it: kind, priority, stop
// flag, the index of its differential format in the workbook's list, its
// formulas as token lists relative to a base cell, and the settings of its
// kind (with the colour-scale, data-bar or icon-set definition it owns).
//
// Formulas from the public model are read as if written in the sheet's
// first cell and printed back from there. The rule owns its token lists and
// definition; the set of duplicate cells belongs to the store and is shared
// with the rule, so a copy never reads a set its source's store has freed.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/condfmt/cond_fmt_cells.h"
#include "spreadsheet/condfmt/cond_fmt_value_objects_dxf.h"
#include "spreadsheet/condfmt/conditional_formats.h"

namespace dedodiv {

class TDeletedRanges;
class TDXFRecordList;
class TFormatRecordList;
class TParsedTokenList;
class TSheetInfo;
struct TZozFormat;


// The workbook's lists a rule's format lives in.
struct TCondFmtFormatLists {
  TFormatRecordList* Formats = nullptr;
  TDXFRecordList* Dxfs = nullptr;
};

class TConditionalFormatRuleDXF : public TDedoDivObject {
 public:
  bool HasExternRefs = false;
  double TopNValueInRange = 0;
  double AverageValueInRange = 0;
  bool AverageValueInRangeValid = false;
  double StdDevValueInRange = 0;
  std::shared_ptr<const TCondFmtDuplicates> Duplicates;
  TConditionalFormatKind Kind = TConditionalFormatKind::Expression;
  int32_t DxfId = -1;
  int32_t Priority = 0;
  bool StopIfTrue = false;
  std::unique_ptr<TConditionalFormatDefDataBarDXF> DataBarFormat;
  std::unique_ptr<TConditionalFormatDefIconSetDXF> IconSetFormat;
  std::unique_ptr<TConditionalFormatDefColorScaleDXF> ColorScaleFormat;
  std::unique_ptr<TParsedTokenList> Formula1;
  std::unique_ptr<TParsedTokenList> Formula2;
  TConditionType ConditionType = TConditionType::NoComparison;
  bool IsBottom = false;
  bool IsPercent = false;
  int32_t Rank = 0;
  TTimePeriod TimePeriod = TTimePeriod::Today;
  bool IsBelowAverage = false;
  bool IncludeAverage = false;
  int32_t StdDev = 0;
  UString ID;
  // A formula of a file the parser refused, as written there (no "="): kept
  // and written back as read, in place of the token list it could not be.
  UString KeptFormula1;
  UString KeptFormula2;
  // Read from a CF record of an .xls: the rule goes back as one, whatever
  // the number of its format's ranges, with its formula naming the first
  // range as the file had it (a duplicate-values rule over two ranges is
  // such a record in the spreadsheet program's own files).
  bool FromCFRecord = false;

  // The plain rule: the five rule fields, nothing else.
  TConditionalFormatRuleDXF(TConditionalFormatKind kind, const UString& id, int32_t dxfId, int32_t priority,
                            bool stopIfTrue);
  ~TConditionalFormatRuleDXF() override;

  // The constructors of the kinds with formulas; texts are read against
  // (baseRow, baseCol), without the leading "=" when isXlsx.
  static std::unique_ptr<TConditionalFormatRuleDXF> CreateExpression(const TCondFmtContext& ctx, const UString& id,
                                                                     int32_t dxfId, int32_t priority, bool stopIfTrue,
                                                                     const UString& formula1, const UString& formula2,
                                                                     int32_t baseRow, int32_t baseCol, bool isXlsx);
  static std::unique_ptr<TConditionalFormatRuleDXF> CreateCellIs(const TCondFmtContext& ctx, const UString& id,
                                                                 int32_t dxfId, int32_t priority, bool stopIfTrue,
                                                                 TConditionType conditionType, const UString& formula1,
                                                                 const UString& formula2, int32_t baseRow,
                                                                 int32_t baseCol, bool isXlsx);
  static std::unique_ptr<TConditionalFormatRuleDXF> CreateColorScale(
      const TCondFmtContext& ctx, const UString& id, int32_t dxfId, int32_t priority, bool stopIfTrue,
      const UString& formula, std::unique_ptr<TConditionalFormatDefColorScaleDXF> def, int32_t baseRow,
      int32_t baseCol, bool isXlsx);
  static std::unique_ptr<TConditionalFormatRuleDXF> CreateDataBar(
      const TCondFmtContext& ctx, const UString& id, int32_t dxfId, int32_t priority, bool stopIfTrue,
      const UString& formula, std::unique_ptr<TConditionalFormatDefDataBarDXF> def, int32_t baseRow, int32_t baseCol,
      bool isXlsx);
  static std::unique_ptr<TConditionalFormatRuleDXF> CreateIconSet(
      const TCondFmtContext& ctx, const UString& id, int32_t dxfId, int32_t priority, bool stopIfTrue,
      const UString& formula, std::unique_ptr<TConditionalFormatDefIconSetDXF> def, int32_t baseRow, int32_t baseCol,
      bool isXlsx);
  static std::unique_ptr<TConditionalFormatRuleDXF> CreateTopN(TConditionalFormatKind kind, const UString& id,
                                                               int32_t dxfId, int32_t priority, bool stopIfTrue,
                                                               int32_t rank, bool isBottom, bool isPercent);
  // textIsString: the text is kept as one string constant, not parsed.
  static std::unique_ptr<TConditionalFormatRuleDXF> CreateText(const TCondFmtContext& ctx,
                                                               TConditionalFormatKind kind, const UString& id,
                                                               int32_t dxfId, int32_t priority, bool stopIfTrue,
                                                               const UString& text, int32_t baseRow, int32_t baseCol,
                                                               bool isXlsx, bool textIsString);
  static std::unique_ptr<TConditionalFormatRuleDXF> CreateTimePeriod(const UString& id, int32_t dxfId,
                                                                     int32_t priority, bool stopIfTrue,
                                                                     TTimePeriod timePeriod);
  static std::unique_ptr<TConditionalFormatRuleDXF> CreateAverage(const UString& id, int32_t dxfId, int32_t priority,
                                                                  bool stopIfTrue, bool isBelowAverage,
                                                                  bool includeAverage, int32_t stdDev);

  // --- public model ---
  // Refuses (ErrInvalidCF) a null rule, or one whose Kind is not its class's.
  static std::unique_ptr<TConditionalFormatRuleDXF> FromPublicRule(const IConditionalFormatRule* rule,
                                                                   const TCondFmtContext& ctx,
                                                                   const TCondFmtFormatLists& lists);
  IConditionalFormatRuleRef ToPublicRule(const TCondFmtContext& ctx, const TCondFmtFormatLists& lists) const;
  // The index of a differential format equal to the definition (none: -1).
  static int32_t GetFormatDXF(const TConditionalFormatDef* def, const TCondFmtFormatLists& lists);
  void FormatDefault(const TCondFmtFormatLists& lists, TConditionalFormatStandardDefRule& rule) const;
  static uint16_t GetApplyFontStyle(bool boldAndItalic, bool strikeout, bool subSuperscript);
  void ModifyFormatDXF(const TCondFmtFormatLists& lists, TZozFormat& format) const;
  bool HasNumericBlock(const TDXFRecordList& dxfs) const;

  // --- formulas ---
  static std::unique_ptr<TParsedTokenList> GetFormulaTokens(const TCondFmtContext& ctx, const UString& text,
                                                            int32_t baseRow, int32_t baseCol, bool isXlsx,
                                                            bool& hasExternRefs);
  static bool StringIsFormula(const UString& s);
  static UString GenericFormulaText(const TParsedTokenList* tokens, const TCondFmtContext& ctx, int32_t row,
                                    int32_t col, bool xlsxText);
  UString Formula1Text(const TCondFmtContext& ctx, int32_t row, int32_t col, bool xlsxText) const {
    return GenericFormulaText(Formula1.get(), ctx, row, col, xlsxText);
  }
  UString Formula2Text(const TCondFmtContext& ctx, int32_t row, int32_t col, bool xlsxText) const {
    return GenericFormulaText(Formula2.get(), ctx, row, col, xlsxText);
  }
  UString Formula1TextOrString(const TCondFmtContext& ctx, int32_t row, int32_t col, bool xlsxText) const;
  bool IsEmptyFormula1() const;
  bool IsEmptyFormula2() const;

  // --- where the rule is saved ---
  bool RuleNeeds2010() const;
  static bool IsIconSet2010(TCondFmtIconSet iconSet);
  bool NeedsToBeSaved(bool in2010List) const;
  bool NeedsToBeCopied() const;
  void MixWith2010(TConditionalFormatRuleDXF* twin);

  // --- reference upkeep ---
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t baseRow, int32_t baseCol, int32_t rowCount,
                          int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t baseRow, int32_t baseCol, int32_t newRow, int32_t newCol,
                        TSheetInfo& sheetInfo);
  void ArrangeRelativeRefs(int32_t rowOffset, int32_t colOffset);
  // A sheet copy: references to the copied sheet follow the copy.
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  // Structured references to the table oldName name newName.
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  // Defined names deleted: the names the formulas use are marked, and the
  // tokens take the names' new places.
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges);

  // --- evaluation (cond_fmt_evaluation.cpp); row and column 0-based ---
  // Takes the statistics of the rule's format: the sorted numbers (or none),
  // the duplicated cells, the extremes, count, sum and standard deviation.
  void Recalc(const TCondFmtContext& ctx, const std::vector<double>* sorted,
              std::shared_ptr<const TCondFmtDuplicates> duplicates, double vMin, double vMax, int64_t vCount,
              double vSum, double vStdDev);
  bool Evaluate(ICondFmtCells& cells, const TCondFmtContext& ctx, int32_t row, int32_t col) const;
  void ModifyFormatColorScale(ICondFmtCells& cells, const TCondFmtContext& ctx, int32_t row, int32_t col,
                              TZozFormat& format) const;
  std::shared_ptr<IDrawingConditionalFormat> ModifyFormatDataBar(
      ICondFmtCells& cells, const TCondFmtContext& ctx, int32_t row, int32_t col,
      std::shared_ptr<IDrawingConditionalFormat> extraInfo) const;
  std::shared_ptr<IDrawingConditionalFormat> ModifyFormatIconSet(
      ICondFmtCells& cells, const TCondFmtContext& ctx, int32_t row, int32_t col,
      std::shared_ptr<IDrawingConditionalFormat> extraInfo) const;
  // The pieces, open for tests.
  bool CalcColorScaleRange(double v, double& fraction, int32_t& index1, int32_t& index2) const;
  static TExcelColor InterpolateColors(TUIColor c1, TUIColor c2, double t);
  void CalcDataBarDrawingRectRaw(double v, double vMin, double vMax, double& left, double& right) const;
  static void CalcDataBarWhenMinEqualsMax(double v, double m, double& left, double& right);
  bool CalcDrawingIconNumber(double v, int32_t& position) const;
  bool CalcDrawingIconSet(double v, TConditionalFormatCustomIconDef& icon) const;

  // Negative, 0 or positive by Priority; -1 against anything that is not a rule.
  int32_t CompareTo(const TDedoDivObject* other) const;
  std::unique_ptr<TConditionalFormatRuleDXF> Clone(TSheetInfo& sheetInfo) const;
  const char* ClassName() const noexcept override { return "TConditionalFormatRuleDXF"; }

 private:
  // Every token list of the rule: the two formulas and the thresholds.
  template <class F>
  void ForEachTokenList(F&& f);
};

}  // namespace dedodiv
