// The chart space and chart element of xlsx charts: the walk that brings
// every adjustment to each reference once, deep copies into the same or
// another workbook, and the small members of a chart space (user-shape
// anchors, colour-map override, pivot source).

#include "spreadsheet/chart/xlsx_chart_space.h"

#include <algorithm>
#include <array>
#include <optional>

#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/records/record_workbook.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {

// --- User shapes and the small members ---

std::unique_ptr<TChartShapeProps> TChartShapeProps::Clone(TCoreEscherDwgCache* dwgCache) const {
  auto copy = std::make_unique<TChartShapeProps>();
  copy->px1 = px1;
  copy->py1 = py1;
  copy->px2 = px2;
  copy->py2 = py2;
  copy->cx = cx;
  copy->cy = cy;
  copy->Absolute = Absolute;
  copy->Patriarch = dwgCache ? dwgCache->GetPatriarch() : nullptr;
  return copy;
}

TEscherOPTRecord* TChartShapeProps::OptRec(int32_t index) const {
  const auto* group = dynamic_cast<const TEscherSpgrContainerRecord*>(Patriarch);
  if (!group || index < 0 || index >= group->ContainedRecords().Count()) return nullptr;
  TEscherRecord* child = group->ContainedRecords().Item(index);
  if (const auto* shape = dynamic_cast<const TEscherSpContainerRecord*>(child)) return shape->Opt();
  if (const auto* inner = dynamic_cast<const TEscherSpgrContainerRecord*>(child);
      inner && inner->ContainedRecords().Count() > 0)
    if (const auto* own = dynamic_cast<const TEscherSpContainerRecord*>(inner->ContainedRecords().Item(0)))
      return own->Opt();
  return nullptr;
}

std::unique_ptr<TChartShapeProps> TChartShapeProps::FromChild(TEscherRecord* patriarch, int32_t index) {
  auto shape = std::make_unique<TChartShapeProps>();
  shape->Patriarch = patriarch;
  const TEscherOPTRecord* opt = shape->OptRec(index);
  std::optional<std::array<int64_t, 4>> bounds;
  const TClientAnchor anchor = opt ? opt->GetAnchor(bounds) : TClientAnchor();
  const auto fraction = [](int32_t coordinate) { return std::clamp(double(coordinate) / 4000.0, 0.0, 1.0); };
  shape->px1 = fraction(anchor.FCol1);
  shape->py1 = fraction(anchor.FRow1);
  shape->px2 = fraction(anchor.FCol2);
  shape->py2 = fraction(anchor.FRow2);
  return shape;
}

void TChartShapePropsList::FitTo(TEscherRecord* patriarch) {
  const auto* group = dynamic_cast<const TEscherSpgrContainerRecord*>(patriarch);
  const int32_t shapes = group ? std::max(0, group->ContainedRecords().Count() - 1) : 0;
  if (Count() > shapes) Items.resize(size_t(shapes));
  for (auto& item : Items) {
    if (!item) item = std::make_unique<TChartShapeProps>();
    item->Patriarch = patriarch;
  }
  while (Count() < shapes) Items.push_back(TChartShapeProps::FromChild(patriarch, Count() + 1));
}

std::unique_ptr<TChartShapePropsList> TChartShapePropsList::Clone(TCoreEscherDwgCache* dwgCache) const {
  auto copy = std::make_unique<TChartShapePropsList>();
  copy->Items.reserve(Items.size());
  for (const auto& item : Items)
    if (item) copy->Items.push_back(item->Clone(dwgCache));
  return copy;
}

std::unique_ptr<TColorMapOvr> TColorMapOvr::Clone() const {
  auto copy = std::make_unique<TColorMapOvr>();
  copy->Bg1 = Bg1;
  copy->Tx1 = Tx1;
  copy->Bg2 = Bg2;
  copy->Tx2 = Tx2;
  copy->Accent1 = Accent1;
  copy->Accent2 = Accent2;
  copy->Accent3 = Accent3;
  copy->Accent4 = Accent4;
  copy->Accent5 = Accent5;
  copy->Accent6 = Accent6;
  copy->Hlink = Hlink;
  copy->FolHlink = FolHlink;
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

std::unique_ptr<TPivotSource> TPivotSource::Clone() const {
  auto copy = std::make_unique<TPivotSource>();
  copy->Name = Name;
  copy->FmtId = FmtId;
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

// --- Chart element ---

TXlsxChartChartRecord::~TXlsxChartChartRecord() = default;

std::unique_ptr<TXlsxChartChartRecord> TXlsxChartChartRecord::Clone(const TSheetInfo* sheetInfo) const {
  const bool diffWorkbook = sheetInfo && sheetInfo->DiffWorkbook();
  TFunctionCache* functionCache = diffWorkbook && sheetInfo->DestGlobals
                                      ? RecordWorkbook().FunctionCacheOf(*sheetInfo->DestGlobals)
                                      : nullptr;
  return Clone(diffWorkbook, functionCache);
}

std::unique_ptr<TXlsxChartChartRecord> TXlsxChartChartRecord::Clone(bool diffWorkbook,
                                                                    TFunctionCache* functionCache) const {
  auto copy = std::make_unique<TXlsxChartChartRecord>();
  if (Title) copy->Title = Title->Clone(diffWorkbook, functionCache);
  copy->AutoTitleDeleted = AutoTitleDeleted;
  if (PivotFmts) copy->PivotFmts = PivotFmts->Clone(diffWorkbook, functionCache);
  if (View3D) copy->View3D = View3D->Clone();
  if (Floor) copy->Floor = Floor->Clone();
  if (SideWall) copy->SideWall = SideWall->Clone();
  if (BackWall) copy->BackWall = BackWall->Clone();
  if (PlotArea) copy->PlotArea = PlotArea->Clone(diffWorkbook, functionCache);
  if (Legend) copy->Legend = Legend->Clone();
  copy->PlotVisOnly = PlotVisOnly;
  copy->DispBlanksAs = DispBlanksAs;
  copy->ShowDLblsOverMax = ShowDLblsOverMax;
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

void TXlsxChartChartRecord::UpdateRefs(const TTextVisitor& onText, const TGroupVisitor& onGroup) const {
  if (Title && Title->Tx) onText(*Title->Tx);
  if (!PlotArea) return;
  for (const auto& group : PlotArea->Charts)
    if (group) onGroup(*group);
  for (const auto& axis : PlotArea->Axis) {
    if (!axis) continue;
    if (axis->Title && axis->Title->Tx) onText(*axis->Title->Tx);
    if (TXlsxChartTx* extra = axis->GetExtraTx()) onText(*extra);
  }
}

// Runs one adjustment over the walk: the same call on each text and group.
#define DEDODIV_WALK(Call) UpdateRefs([&](TXlsxChartTx& h) { h.Call; }, [&](TXlsxChartDefinition& h) { h.Call; })

void TXlsxChartChartRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                               TSheetInfo& sheetInfo) {
  DEDODIV_WALK(ArrangeInsertRange(range, rowCount, colCount, sheetInfo));
}

void TXlsxChartChartRecord::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                             TSheetInfo& sheetInfo) {
  DEDODIV_WALK(ArrangeMoveRange(range, newRow, newCol, sheetInfo));
}

void TXlsxChartChartRecord::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  DEDODIV_WALK(ArrangeCopyRange(rowOffset, colOffset, sheetInfo));
}

void TXlsxChartChartRecord::ArrangeCopySheet(TSheetInfo& sheetInfo) { DEDODIV_WALK(ArrangeCopySheet(sheetInfo)); }

void TXlsxChartChartRecord::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  DEDODIV_WALK(ArrangeRenameTable(oldName, newName));
}

void TXlsxChartChartRecord::ClearBoundsToExternalSheets() { DEDODIV_WALK(ClearBoundsToExternalSheets()); }

#undef DEDODIV_WALK

bool TXlsxChartChartRecord::HasExternRefs() const {
  bool found = false;
  UpdateRefs([&](TXlsxChartTx& h) { found = h.HasExternRefs() || found; },
             [&](TXlsxChartDefinition& h) { found = h.HasExternRefs() || found; });
  return found;
}

// --- Chart space ---

TXlsxChartSpace::TXlsxChartSpace() = default;

TXlsxChartSpace::~TXlsxChartSpace() = default;

std::unique_ptr<TXlsxChartSpace> TXlsxChartSpace::Clone(const TSheetInfo* sheetInfo,
                                                        TCoreEscherDwgCache* dwgCache) const {
  auto copy = std::make_unique<TXlsxChartSpace>();
  copy->Date1904 = Date1904;
  copy->Lang = Lang;
  copy->RoundedCorners = RoundedCorners;
  copy->Style = Style;
  if (ClrMapOvr) copy->ClrMapOvr = ClrMapOvr->Clone();
  if (PivotSource) copy->PivotSource = PivotSource->Clone();
  if (Protection) copy->Protection = Protection->Clone();
  if (Chart) copy->Chart = Chart->Clone(sheetInfo);
  copy->SpPr = CloneSpPr(SpPr);
  copy->TxPr = TxPr.Clone();
  if (PrintSettings) copy->PrintSettings = PrintSettings->Clone(const_cast<TSheetInfo*>(sheetInfo));
  if (UserShapes) copy->UserShapes = UserShapes->Clone(dwgCache);
  copy->UserShapesChanged = UserShapesChanged;
  copy->UserShapesIncomplete = UserShapesIncomplete;
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  copy->FrameProps = CloneSpPr(FrameProps);
  copy->EmbeddedFrameLocks = EmbeddedFrameLocks;
  copy->SheetAnchor = SheetAnchor;
  copy->RelatedParts = RelatedParts;
  copy->KeptPart = KeptPart;
  return copy;
}

std::unique_ptr<TXlsxObjectExtension> TXlsxChartSpace::MemberwiseClone() const { return Clone(nullptr, nullptr); }

void TXlsxChartSpace::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                         TSheetInfo& sheetInfo) {
  if (Chart) Chart->ArrangeInsertRange(range, rowCount, colCount, sheetInfo);
}

void TXlsxChartSpace::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                       TSheetInfo& sheetInfo) {
  if (Chart) Chart->ArrangeMoveRange(range, newRow, newCol, sheetInfo);
}

void TXlsxChartSpace::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  if (Chart) Chart->ArrangeCopyRange(rowOffset, colOffset, sheetInfo);
}

void TXlsxChartSpace::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  if (Chart) Chart->ArrangeCopySheet(sheetInfo);
}

void TXlsxChartSpace::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  if (Chart) Chart->ArrangeRenameTable(oldName, newName);
}

void TXlsxChartSpace::ClearBoundsToExternalSheets() {
  if (Chart) Chart->ClearBoundsToExternalSheets();
}

bool TXlsxChartSpace::HasExternRefs() const { return Chart && Chart->HasExternRefs(); }

}  // namespace dedodiv
