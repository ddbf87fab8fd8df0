// The per-sheet conditional-format store as a container: adding, replacing
// and copying formats, following cell insertions, deletions, moves and
// copies, the 2010-extension ids of an xlsx sheet, and priority repair.
// Formatting one cell is in cond_fmt_evaluation.cpp.

#include "spreadsheet/condfmt/cond_fmt_store.h"

#include <algorithm>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {

namespace {

UString FoldId(const UString& id) {
  UString l = id;
  for (char16_t& c : l) c = Char_ToLowerInvariant(c);
  return l;
}

}  // namespace

// ---- one format ----

TConditionalFormatDXF::TConditionalFormatDXF(bool isPivot, std::vector<std::unique_ptr<TConditionalFormatRuleDXF>> rules,
                                             std::unique_ptr<TRangeValuesList> ranges)
    : FRules(std::move(rules)), FIsPivot(isPivot), FRanges(ranges ? std::move(ranges) : NewRangeList()) {
  FixAllRange();
}

TConditionalFormatDXF::TConditionalFormatDXF(bool isPivot, std::vector<std::unique_ptr<TConditionalFormatRuleDXF>> rules,
                                             std::unique_ptr<TRangeValuesList> ranges, const TExcelRange& allRange)
    : FRules(std::move(rules)), FIsPivot(isPivot), FRanges(std::move(ranges)), FAllRange(allRange) {}

TConditionalFormatDXF::~TConditionalFormatDXF() = default;

std::unique_ptr<TRangeValuesList> TConditionalFormatDXF::NewRangeList() {
  return std::make_unique<TRangeValuesList>(513, true, true, false, true);
}

std::unique_ptr<TRangeValuesList> TConditionalFormatDXF::RangeListOf(const std::vector<TXlsCellRange>& ranges,
                                                                     bool oneBased) {
  auto list = NewRangeList();
  for (const TXlsCellRange& r : ranges) list->AddForced(TExcelRange::FromXlsCellRange(r, oneBased));
  return list;
}

void TConditionalFormatDXF::FixAllRange() {
  if (FRanges->Count() == 0) {
    FAllRange = TExcelRange(0, 0, 0, 0);
    return;
  }
  const TExcelRange& first = FRanges->Item(0);
  TExcelRange all(first.R1, first.C1, first.R2, first.C2);
  for (int32_t i = FRanges->Count() - 1; i >= 0; --i) {
    const TExcelRange& r = FRanges->Item(i);
    all.R1 = std::min(all.R1, r.R1);
    all.C1 = std::min(all.C1, r.C1);
    all.R2 = std::max(all.R2, r.R2);
    all.C2 = std::max(all.C2, r.C2);
  }
  FAllRange = all;
}

void TConditionalFormatDXF::ArrangeInsertRange(const TXlsCellRange& cellRange, int32_t rowCount, int32_t colCount,
                                               TSheetInfo* sheetInfo) {
  int32_t baseRow = FAllRange.R1, baseCol = FAllRange.C1;
  // A deletion that takes the cell the formulas are read from: they are read
  // from the first cell after the deleted lines instead, which is where the
  // format's first cell will be, so that each cell keeps reading the cells
  // it read.
  const bool inColumns = baseCol >= cellRange.Left && baseCol <= cellRange.Right;
  const bool inRows = baseRow >= cellRange.Top && baseRow <= cellRange.Bottom;
  if (rowCount < 0 && inColumns) {
    const int64_t end = cellRange.Top + int64_t(-rowCount) * cellRange.RowCount();
    if (baseRow >= cellRange.Top && baseRow < end) baseRow = int32_t(std::min<int64_t>(end, FAllRange.R2));
  }
  if (colCount < 0 && inRows) {
    const int64_t end = cellRange.Left + int64_t(-colCount) * cellRange.ColCount();
    if (baseCol >= cellRange.Left && baseCol < end) baseCol = int32_t(std::min<int64_t>(end, FAllRange.C2));
  }
  // The rules first: a formula that cannot follow stops the change before
  // the ranges moved.
  if (sheetInfo)
    for (auto& rule : FRules) rule->ArrangeInsertRange(cellRange, baseRow, baseCol, rowCount, colCount, *sheetInfo);
  FRanges->ArrangeInsertRange(cellRange, rowCount, colCount, sheetInfo ? *sheetInfo : TSheetInfo::EmptyInstance());
  FixAllRange();
}

void TConditionalFormatDXF::InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                                               int32_t rowCount, int32_t colCount, TRangeCopyMode copyMode,
                                               TZozInsertMode insertMode, TSheetInfo* sheetInfo) {
  const bool shared = IncludesCellsFromRange(sourceRange);
  if (insertMode != TZozInsertMode::NoneDown && insertMode != TZozInsertMode::NoneRight)
    ArrangeInsertRange(sourceRange.OffsetForIns(destRow, destCol, insertMode), rowCount, colCount, sheetInfo);
  if (shared && copyMode != TRangeCopyMode::None)
    FRanges->CopyRangeInclusive(sourceRange, destRow, destCol, rowCount, colCount, FAllRange.R1, FAllRange.R2,
                                FAllRange.C1, FAllRange.C2);
}

void TConditionalFormatDXF::ReplaceCopiedRanges(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                                                int32_t rowCount, int32_t colCount) {
  int32_t r1 = FAllRange.R1, r2 = FAllRange.R2, c1 = FAllRange.C1, c2 = FAllRange.C2;
  FRanges->CopyRangeInclusiveWithoutMerge(sourceRange, destRow, destCol, rowCount, colCount, r1, r2, c1, c2);
  FixAllRange();
}

bool TConditionalFormatDXF::DeleteRange(const TXlsCellRange& cellRange, int32_t rowCount, int32_t colCount,
                                        TSheetInfo* sheetInfo) {
  ArrangeInsertRange(cellRange, -rowCount, -colCount, sheetInfo);
  return FRanges->Count() == 0;
}

void TConditionalFormatDXF::MoveRange(const TXlsCellRange& cellRange, int32_t newRow, int32_t newCol,
                                      TSheetInfo* sheetInfo) {
  const int32_t baseRow = FAllRange.R1, baseCol = FAllRange.C1;
  if (sheetInfo)
    for (auto& rule : FRules) rule->ArrangeMoveRange(cellRange, baseRow, baseCol, newRow, newCol, *sheetInfo);
  FRanges->ArrangeMoveRange(cellRange, newRow, newCol, sheetInfo ? *sheetInfo : TSheetInfo::EmptyInstance());
  FixAllRange();
}

void TConditionalFormatDXF::ArrangeInsertFormulas(const TXlsCellRange& cellRange, int32_t rowCount, int32_t colCount,
                                                  TSheetInfo& sheetInfo) {
  for (auto& rule : FRules)
    rule->ArrangeInsertRange(cellRange, FAllRange.R1, FAllRange.C1, rowCount, colCount, sheetInfo);
}

void TConditionalFormatDXF::ArrangeMoveFormulas(const TXlsCellRange& cellRange, int32_t newRow, int32_t newCol,
                                                TSheetInfo& sheetInfo) {
  for (auto& rule : FRules)
    rule->ArrangeMoveRange(cellRange, FAllRange.R1, FAllRange.C1, newRow, newCol, sheetInfo);
}

void TConditionalFormatDXF::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  for (auto& rule : FRules) rule->ArrangeCopySheet(sheetInfo);
}

void TConditionalFormatDXF::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  for (auto& rule : FRules) rule->ArrangeRenameTable(oldName, newName);
}

void TConditionalFormatDXF::UpdateDeletedRanges(TDeletedRanges& deletedRanges) {
  for (auto& rule : FRules) rule->UpdateDeletedRanges(deletedRanges);
}

std::unique_ptr<TConditionalFormatDXF> TConditionalFormatDXF::Clone(TSheetInfo& sheetInfo) const {
  auto ranges = std::make_unique<TRangeValuesList>(FRanges->MaxRangesPerRecord, FRanges->Allow1Cell,
                                                   FRanges->ExpandRanges, FRanges->AllowToMerge,
                                                   FRanges->CanCopyPartial);
  ranges->CopyFrom(FRanges.get());
  std::vector<std::unique_ptr<TConditionalFormatRuleDXF>> rules;
  rules.reserve(FRules.size());
  for (const auto& rule : FRules) {
    rules.push_back(rule->Clone(sheetInfo));
    rules.back()->Duplicates.reset();
  }
  return std::unique_ptr<TConditionalFormatDXF>(
      new TConditionalFormatDXF(FIsPivot, std::move(rules), std::move(ranges), FAllRange));
}

TConditionalFormat TConditionalFormatDXF::ToConditionalFormat(const TCondFmtContext& ctx,
                                                              const TCondFmtFormatLists& lists) const {
  std::vector<IConditionalFormatRuleRef> rules;
  rules.reserve(FRules.size());
  for (const auto& rule : FRules) rules.push_back(rule->ToPublicRule(ctx, lists));
  return TConditionalFormat::Create(FRanges->GetXlsCellRanges(true), std::move(rules), FIsPivot);
}

std::unique_ptr<TConditionalFormatDXF> TConditionalFormatDXF::FromConditionalFormat(const TCondFmtContext& ctx,
                                                                                    const TCondFmtFormatLists& lists,
                                                                                    const TConditionalFormat& format) {
  const TCondFmtError error = format.CheckIsValid();
  if (error != TCondFmtError::NoError) TZozMessages::ThrowException(error);
  auto ranges = RangeListOf(format.Ranges, true);
  std::vector<std::unique_ptr<TConditionalFormatRuleDXF>> rules;
  rules.reserve(format.Rules.size());
  for (const auto& rule : format.Rules) rules.push_back(TConditionalFormatRuleDXF::FromPublicRule(rule.get(), ctx, lists));
  return std::make_unique<TConditionalFormatDXF>(format.IsPivot, std::move(rules), std::move(ranges));
}

bool TConditionalFormatDXF::NeedsToBeCopied() const {
  return std::any_of(FRules.begin(), FRules.end(), [](const auto& r) { return r->NeedsToBeCopied(); });
}

bool TConditionalFormatDXF::IncludesCellsFromRange(const TXlsCellRange& s) const {
  return FAllRange.Intersects(s.Top, s.Left, s.Bottom, s.Right);
}

// ---- the store ----

TConditionalFormatDXFList::TConditionalFormatDXFList() { FList.reserve(4); }
TConditionalFormatDXFList::~TConditionalFormatDXFList() = default;

TConditionalFormatDXF& TConditionalFormatDXFList::Item(int32_t index) const {
  if (index < 0 || index >= Count()) throw EArgumentOutOfRangeException(u"Index out of bounds");
  return *FList[size_t(index)];
}

void TConditionalFormatDXFList::DropCache() {
  NeedsToRebuildIndex = true;
  SortedRulesToApply.reset();
  SpatialIndexRange.reset();
}

void TConditionalFormatDXFList::Add(std::unique_ptr<TConditionalFormatDXF> item) {
  if (!item) return;
  FList.push_back(std::move(item));
  NeedsToFixPriorities = true;
  DropCache();
}

void TConditionalFormatDXFList::RemoveAt(int32_t index) {
  Item(index);
  DropCache();
  SpatialIndex.Clear();
  FList.erase(FList.begin() + index);
}

void TConditionalFormatDXFList::Clear() {
  DropCache();
  SpatialIndex.Clear();
  RulesByID.clear();
  FList.clear();
  NeedsToFixPriorities = false;
}

void TConditionalFormatDXFList::SetEntry(int32_t index, std::unique_ptr<TConditionalFormatDXF> item) {
  Item(index);
  if (!item) return;
  DropCache();
  SpatialIndex.Clear();
  FList[size_t(index)] = std::move(item);
  // The new rules may carry priorities the others already use.
  NeedsToFixPriorities = true;
}

void TConditionalFormatDXFList::CopyFrom(const TConditionalFormatDXFList& source, TSheetInfo& sheetInfo) {
  if (&source == this) TZozMessages::ThrowException(TZozErr::ErrInternal);
  std::vector<std::unique_ptr<TConditionalFormatDXF>> copies;
  copies.reserve(source.FList.size());
  for (const auto& f : source.FList) copies.push_back(f->Clone(sheetInfo));
  for (auto& c : copies) FList.push_back(std::move(c));
  NeedsToFixPriorities = source.NeedsToFixPriorities || Count() > source.Count();
  DropCache();
}

bool TConditionalFormatDXFList::CFNeeds2010(int32_t index) const {
  const auto& rules = Item(index).Rules();
  return std::any_of(rules.begin(), rules.end(), [](const auto& r) { return r->RuleNeeds2010(); });
}

bool TConditionalFormatDXFList::Has2010Entries() const {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (CFNeeds2010(i)) return true;
  return false;
}

bool TConditionalFormatDXFList::NeedsToBeSaved(int32_t index, bool is2010) const {
  const auto& rules = Item(index).Rules();
  return std::any_of(rules.begin(), rules.end(), [is2010](const auto& r) { return r->NeedsToBeSaved(is2010); });
}

void TConditionalFormatDXFList::AddIds(const std::vector<TConditionalFormatRuleDXF*>& rules) {
  for (TConditionalFormatRuleDXF* rule : rules)
    if (rule && !rule->ID.empty()) RulesByID[FoldId(rule->ID)] = rule;
}

void TConditionalFormatDXFList::Mix(bool isPivot, std::unique_ptr<TRangeValuesList> ranges,
                                    std::vector<std::unique_ptr<TConditionalFormatRuleDXF>> rules) {
  std::vector<std::unique_ptr<TConditionalFormatRuleDXF>> toAdd;
  for (auto& rule : rules) {
    if (!rule) continue;
    const auto twin = rule->ID.empty() ? RulesByID.end() : RulesByID.find(FoldId(rule->ID));
    if (twin != RulesByID.end()) twin->second->MixWith2010(rule.get());
    else toAdd.push_back(std::move(rule));
  }
  if (!toAdd.empty()) Add(std::make_unique<TConditionalFormatDXF>(isPivot, std::move(toAdd), std::move(ranges)));
}

void TConditionalFormatDXFList::FixPriorities() {
  if (!NeedsToFixPriorities) return;
  NeedsToFixPriorities = false;
  std::vector<TConditionalFormatRuleDXF*> all;
  for (const auto& f : FList)
    for (const auto& r : f->Rules()) all.push_back(r.get());
  if (all.empty()) return;
  std::stable_sort(all.begin(), all.end(), [](const auto* a, const auto* b) { return a->Priority < b->Priority; });
  if (all[0]->Priority <= 0) all[0]->Priority = 1;
  for (size_t i = 1; i < all.size(); ++i)
    if (all[i - 1]->Priority >= all[i]->Priority) {
      // A priority past the largest 32-bit value cannot be given: keep the
      // order by leaving the rest equal rather than wrapping round.
      if (all[i - 1]->Priority == INT32_MAX) break;
      all[i]->Priority = all[i - 1]->Priority + 1;
    }
}

void TConditionalFormatDXFList::UpdateDeletedRanges(TDeletedRanges& deletedRanges) {
  for (const auto& f : FList) f->UpdateDeletedRanges(deletedRanges);
}

bool TConditionalFormatDXFList::CopiedOutsideRange(const TXlsCellRange& s, int32_t destRow, int32_t destCol,
                                                   TZozInsertMode insertMode) {
  const int32_t roffs =
      insertMode == TZozInsertMode::ShiftRangeDown || insertMode == TZozInsertMode::ShiftRowDown ? 1 : 0;
  const int32_t coffs =
      insertMode == TZozInsertMode::ShiftRangeRight || insertMode == TZozInsertMode::ShiftColRight ? 1 : 0;
  return destRow < s.Top + roffs || destRow > s.Bottom || destCol < s.Left + coffs || destCol > s.Right;
}

void TConditionalFormatDXFList::InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow,
                                                   int32_t destCol, int32_t rowCount, int32_t colCount,
                                                   TRangeCopyMode copyMode, TZozInsertMode insertMode,
                                                   TSheetInfo* sheetInfo) {
  DropCache();
  for (size_t i = 0; i < FList.size(); ++i) {
    TConditionalFormatDXF& f = *FList[i];
    if (f.NeedsToBeCopied() && copyMode != TRangeCopyMode::None && f.IncludesCellsFromRange(sourceRange) &&
        CopiedOutsideRange(sourceRange, destRow, destCol, insertMode)) {
      f.InsertAndCopyRange(sourceRange, destRow, destCol, rowCount, colCount, TRangeCopyMode::None, insertMode,
                           sheetInfo);
      auto copy = f.Clone(sheetInfo ? *sheetInfo : TSheetInfo::EmptyInstance());
      copy->ReplaceCopiedRanges(sourceRange, destRow, destCol, rowCount, colCount);
      if (copy->Ranges().Count() > 0) {
        FList.insert(FList.begin() + ptrdiff_t(i), std::move(copy));
        NeedsToFixPriorities = true;
        ++i;
      }
    } else {
      f.InsertAndCopyRange(sourceRange, destRow, destCol, rowCount, colCount, copyMode, insertMode, sheetInfo);
    }
  }
}

void TConditionalFormatDXFList::DeleteRange(const TXlsCellRange& cellRange, int32_t rowCount, int32_t colCount,
                                            TSheetInfo* sheetInfo) {
  DropCache();
  SpatialIndex.Clear();
  for (size_t i = 0; i < FList.size();) {
    if (FList[i]->DeleteRange(cellRange, rowCount, colCount, sheetInfo)) FList.erase(FList.begin() + ptrdiff_t(i));
    else ++i;
  }
}

void TConditionalFormatDXFList::MoveRange(const TXlsCellRange& cellRange, int32_t newRow, int32_t newCol,
                                          TSheetInfo* sheetInfo) {
  DropCache();
  SpatialIndex.Clear();
  for (const auto& f : FList) f->MoveRange(cellRange, newRow, newCol, sheetInfo);
  // A format the moved block covered wholly has no cells left: it goes, as
  // it would with a deletion, rather than stay to be saved without cells.
  std::erase_if(FList, [](const auto& f) { return f->Ranges().Count() == 0; });
}

void TConditionalFormatDXFList::ArrangeInsertFormulas(const TXlsCellRange& cellRange, int32_t rowCount,
                                                      int32_t colCount, TSheetInfo& sheetInfo) {
  for (const auto& f : FList) f->ArrangeInsertFormulas(cellRange, rowCount, colCount, sheetInfo);
}

void TConditionalFormatDXFList::ArrangeMoveFormulas(const TXlsCellRange& cellRange, int32_t newRow, int32_t newCol,
                                                    TSheetInfo& sheetInfo) {
  for (const auto& f : FList) f->ArrangeMoveFormulas(cellRange, newRow, newCol, sheetInfo);
}

void TConditionalFormatDXFList::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  for (const auto& f : FList) f->ArrangeCopySheet(sheetInfo);
}

void TConditionalFormatDXFList::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  for (const auto& f : FList) f->ArrangeRenameTable(oldName, newName);
  NeedsToRecalc = true;
}

}  // namespace dedodiv
