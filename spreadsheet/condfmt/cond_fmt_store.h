#pragma once
// A sheet's conditional formats: TConditionalFormatDXF is one format (its
// ranges, 0-based, and the internal rules that apply to all of them), and
// TConditionalFormatDXFList the sheet's store, which follows every
// insertion, deletion, move and copy of cells, joins the rules of the 2010
// extension of an xlsx sheet to their base rules by id, repairs priorities,
// and formats single cells (ConditionallyModifyFormat).
//
// Decisions a reader needs:
// - A format that loses all its ranges, by a deletion or a move, is dropped
//   from the store: a format without cells is never saved.
// - Priority sorts are stable, and replacing an entry asks for priorities to
//   be repaired, so equal priorities keep the order of the store.
// - The statistics of a format are read from the format's own sheet.
// - The rules' formulas hold their references relative to the top-left
//   cell of AllRange; shifting a format moves them from that cell.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "spreadsheet/condfmt/cond_fmt_cells.h"
#include "spreadsheet/condfmt/cond_fmt_rule_dxf.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/sheetparts/quad_tree.h"
#include "spreadsheet/sheetparts/range_list.h"

namespace dedodiv {

class TDeletedRanges;
class TConditionalFormatDXF;
struct TZozFormat;

// One range of a format in the spatial index, with the format's rules.
class TExcelRangeAndRules : public TExcelRange {
 public:
  TExcelRangeAndRules(int32_t r1, int32_t c1, int32_t r2, int32_t c2, const TConditionalFormatDXF* format)
      : TExcelRange(r1, c1, r2, c2), Format(format) {}
  const TConditionalFormatDXF* Format;
};

// One rule over one range, as a cell's evaluation orders them.
class TRuleAndExcelRange : public TExcelRange {
 public:
  TRuleAndExcelRange(int32_t r1, int32_t c1, int32_t r2, int32_t c2, TConditionalFormatRuleDXF* rule)
      : TExcelRange(r1, c1, r2, c2), Rule(rule) {}
  TConditionalFormatRuleDXF* Rule;
  int32_t CompareTo(const TRuleAndExcelRange& other) const {
    return Rule->Priority < other.Rule->Priority ? -1 : (Rule->Priority > other.Rule->Priority ? 1 : 0);
  }
};

class TConditionalFormatDXF : public TDedoDivObject {
 public:
  // Takes the rules and the ranges over; AllRange from the ranges.
  TConditionalFormatDXF(bool isPivot, std::vector<std::unique_ptr<TConditionalFormatRuleDXF>> rules,
                        std::unique_ptr<TRangeValuesList> ranges);
  ~TConditionalFormatDXF() override;

  // The range options of formats made from the public model or a file.
  static std::unique_ptr<TRangeValuesList> NewRangeList();
  static std::unique_ptr<TRangeValuesList> RangeListOf(const std::vector<TXlsCellRange>& ranges, bool oneBased);

  const std::vector<std::unique_ptr<TConditionalFormatRuleDXF>>& Rules() const { return FRules; }
  std::vector<std::unique_ptr<TConditionalFormatRuleDXF>>& Rules() { return FRules; }
  bool IsPivot() const { return FIsPivot; }
  void SetIsPivot(bool value) { FIsPivot = value; }
  const TRangeValuesList& Ranges() const { return *FRanges; }
  std::vector<TXlsCellRange> XlsRanges(bool oneBased) const { return FRanges->GetXlsCellRanges(oneBased); }
  const TExcelRange& AllRange() const { return FAllRange; }
  std::shared_ptr<TCondFmtDuplicates> Duplicates;

  void FixAllRange();
  void ArrangeInsertRange(const TXlsCellRange& cellRange, int32_t rowCount, int32_t colCount, TSheetInfo* sheetInfo);
  void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t rowCount,
                          int32_t colCount, TRangeCopyMode copyMode, TZozInsertMode insertMode,
                          TSheetInfo* sheetInfo);
  void ReplaceCopiedRanges(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t rowCount,
                           int32_t colCount);
  // True when no range is left.
  bool DeleteRange(const TXlsCellRange& cellRange, int32_t rowCount, int32_t colCount, TSheetInfo* sheetInfo);
  void MoveRange(const TXlsCellRange& cellRange, int32_t newRow, int32_t newCol, TSheetInfo* sheetInfo);
  // The rules' references after cells moved on another sheet (the ranges stay).
  void ArrangeInsertFormulas(const TXlsCellRange& cellRange, int32_t rowCount, int32_t colCount,
                             TSheetInfo& sheetInfo);
  void ArrangeMoveFormulas(const TXlsCellRange& cellRange, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges);

  std::unique_ptr<TConditionalFormatDXF> Clone(TSheetInfo& sheetInfo) const;
  TConditionalFormat ToConditionalFormat(const TCondFmtContext& ctx, const TCondFmtFormatLists& lists) const;
  // Raises the format's first validation error before building anything.
  static std::unique_ptr<TConditionalFormatDXF> FromConditionalFormat(const TCondFmtContext& ctx,
                                                                      const TCondFmtFormatLists& lists,
                                                                      const TConditionalFormat& format);

  bool NeedsToBeCopied() const;
  bool IncludesCellsFromRange(const TXlsCellRange& sourceRange) const;

  // Statistics of the format's cells on the given sheet, handed to its rules.
  void Recalc(ICondFmtCells& cells, const TCondFmtContext& ctx);
  static double CalcStdDev(const std::vector<double>& values, double avg);
  static void CalcCFVORequirements(const TConditionalFormatValueListDXF& values, bool& needsMaxMin,
                                   bool& needsFullSort);
  const char* ClassName() const noexcept override { return "TConditionalFormatDXF"; }

 private:
  TConditionalFormatDXF(bool isPivot, std::vector<std::unique_ptr<TConditionalFormatRuleDXF>> rules,
                        std::unique_ptr<TRangeValuesList> ranges, const TExcelRange& allRange);
  std::vector<std::unique_ptr<TConditionalFormatRuleDXF>> FRules;
  bool FIsPivot = false;
  std::unique_ptr<TRangeValuesList> FRanges;
  TExcelRange FAllRange;
};

class TConditionalFormatDXFList : public TDedoDivObject {
 public:
  TConditionalFormatDXFList();
  ~TConditionalFormatDXFList() override;

  int32_t Count() const { return int32_t(FList.size()); }
  int32_t Get_Count() const { return Count(); }
  // An index outside 0..Count-1 raises the list's index error.
  TConditionalFormatDXF& Item(int32_t index) const;

  void Add(std::unique_ptr<TConditionalFormatDXF> item);
  void RemoveAt(int32_t index);
  void Clear();
  void SetEntry(int32_t index, std::unique_ptr<TConditionalFormatDXF> item);
  // Appends clones of every format of source; the source must be another store.
  void CopyFrom(const TConditionalFormatDXFList& source, TSheetInfo& sheetInfo);

  bool Has2010Entries() const;
  bool CFNeeds2010(int32_t index) const;
  bool NeedsToBeSaved(int32_t index, bool is2010) const;

  // --- the 2010 extension of an xlsx sheet ---
  void AddIds(const std::vector<TConditionalFormatRuleDXF*>& rules);
  // Joins each 2010 rule to the base rule of its id; the rest make a new
  // format with the extension's ranges.
  void Mix(bool isPivot, std::unique_ptr<TRangeValuesList> ranges,
           std::vector<std::unique_ptr<TConditionalFormatRuleDXF>> rules);
  void ClearIds() { RulesByID.clear(); }

  void FixPriorities();
  bool Get_NeedsToFixPriorities() const { return NeedsToFixPriorities; }

  void UpdateDeletedRanges(TDeletedRanges& deletedRanges);
  void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t rowCount,
                          int32_t colCount, TRangeCopyMode copyMode, TZozInsertMode insertMode,
                          TSheetInfo* sheetInfo);
  static bool CopiedOutsideRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                                 TZozInsertMode insertMode);
  void DeleteRange(const TXlsCellRange& cellRange, int32_t rowCount, int32_t colCount, TSheetInfo* sheetInfo);
  void MoveRange(const TXlsCellRange& cellRange, int32_t newRow, int32_t newCol, TSheetInfo* sheetInfo);
  void ArrangeInsertFormulas(const TXlsCellRange& cellRange, int32_t rowCount, int32_t colCount,
                             TSheetInfo& sheetInfo);
  void ArrangeMoveFormulas(const TXlsCellRange& cellRange, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  // Structured references of every rule to the table oldName name newName.
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void InvalidateRecalc() { NeedsToRecalc = true; }

  // --- formatting one cell (0-based row and column) ---
  // The format the rules covering the cell make of format, or the null
  // format when none applies; extraInfo the data bar or icon, or null.
  TZozFormat ConditionallyModifyFormat(ICondFmtCells& cells, const TCondFmtContext& ctx,
                                       const TCondFmtFormatLists& lists, const TZozFormat& format, int32_t row,
                                       int32_t col, std::shared_ptr<IDrawingConditionalFormat>& extraInfo);
  void FillQuadtree(ICondFmtCells& cells, const TCondFmtContext& ctx);
  void Recalc(ICondFmtCells& cells, const TCondFmtContext& ctx);
  const char* ClassName() const noexcept override { return "TConditionalFormatDXFList"; }

 private:
  void DropCache();
  std::unique_ptr<std::vector<TRuleAndExcelRange>> CalcSortedRulesToApply(
      const std::vector<TExcelRangeAndRules*>& rulesToApply) const;
  TZozFormat ApplyFormatRules(ICondFmtCells& cells, const TCondFmtContext& ctx, const TCondFmtFormatLists& lists,
                              const TZozFormat& format, int32_t row, int32_t col,
                              std::shared_ptr<IDrawingConditionalFormat>& extraInfo) const;

  std::vector<std::unique_ptr<TConditionalFormatDXF>> FList;
  // Base rules by id (folded to lower case) while an xlsx sheet is read.
  std::map<UString, TConditionalFormatRuleDXF*> RulesByID;
  bool NeedsToFixPriorities = false;
  bool NeedsToRebuildIndex = true;
  bool NeedsToRecalc = true;
  TQuadTree<TExcelRangeAndRules> SpatialIndex;
  std::unique_ptr<TQuadTreeBox> SpatialIndexRange;
  std::unique_ptr<std::vector<TRuleAndExcelRange>> SortedRulesToApply;
};

}  // namespace dedodiv
