// Column runs: setters over the run list, range operations, COLINFO,
// DEFCOLWIDTH, STANDARDWIDTH and GCW.

#include "spreadsheet/model/column_info.h"

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/drawing/excel_metrics.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/recordbase/data_stream.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/records/sheet_option_records.h"

namespace dedodiv {

// --- Runs ---

TColInfo::TColInfo(int32_t firstCol, int32_t lastCol, int32_t width, int32_t xf, int32_t options, bool keepAutoWidth)
    : TRleItem(firstCol, lastCol), FWidth(width), XF(xf), FOptions(keepAutoWidth ? options : options | 2) {}

void TColInfo::ChangeStandardWidth(int32_t /*oldValue*/, int32_t newStdValue, bool beforeWas256) {
  if (FOptions & 2) return;
  if (beforeWas256)
    FWidth = newStdValue;
  else
    FOptions |= 2;
}

bool TColInfo::IsEqual(const TRleItem& other) const {
  const auto* o = dynamic_cast<const TColInfo*>(&other);
  return o && o->FWidth == FWidth && o->XF == XF && o->FOptions == FOptions;
}

std::unique_ptr<TRleItem> TColInfo::Clone() const {
  return std::make_unique<TColInfo>(FirstCol, LastCol, FWidth, XF, FOptions, true);
}

TColAutofitInfo::TColAutofitInfo(int32_t firstCol, int32_t lastCol, bool markForAutofit, bool hasMergedCell,
                                 double autofitAdjustment, int32_t autofitAdjustmentFixed, int32_t minWidth,
                                 int32_t maxWidth)
    : TRleItem(firstCol, lastCol),
      MarkforAutofit(markForAutofit),
      HasMergedCell(hasMergedCell),
      AutofitAdjustment(autofitAdjustment),
      AutofitAdjustmentFixed(autofitAdjustmentFixed),
      MinWidth(minWidth),
      MaxWidth(maxWidth) {}

bool TColAutofitInfo::IsEqual(const TRleItem& other) const {
  const auto* o = dynamic_cast<const TColAutofitInfo*>(&other);
  return o && o->MarkforAutofit == MarkforAutofit && o->HasMergedCell == HasMergedCell &&
         o->AutofitAdjustment == AutofitAdjustment && o->AutofitAdjustmentFixed == AutofitAdjustmentFixed &&
         o->MinWidth == MinWidth && o->MaxWidth == MaxWidth;
}

std::unique_ptr<TRleItem> TColAutofitInfo::Clone() const {
  return std::make_unique<TColAutofitInfo>(FirstCol, LastCol, MarkforAutofit, HasMergedCell, AutofitAdjustment,
                                           AutofitAdjustmentFixed, MinWidth, MaxWidth);
}

bool TKeepTogetherInfo::IsEqual(const TRleItem& other) const {
  const auto* o = dynamic_cast<const TKeepTogetherInfo*>(&other);
  return o && o->KeepTogether == KeepTogether;
}

std::unique_ptr<TRleItem> TKeepTogetherInfo::Clone() const {
  return std::make_unique<TKeepTogetherInfo>(FirstCol, LastCol, KeepTogether);
}

int32_t TColInfoRecord::XF() const {
  const int32_t xf = Field(6);
  return XFMap ? XFMap->GetCellXF2007(xf) : xf;
}

// --- The list ---

TColInfoList::TColInfoList(TWorkbookGlobals* workbookGlobals, bool allowStandardWidth)
    : AllowStandardWidth(allowStandardWidth),
      FWorkbookGlobals(workbookGlobals),
      FColumns(TZozConsts::Max_Columns() + 1),
      FAutofit(TZozConsts::Max_Columns() + 1),
      FKeepTogether(TZozConsts::Max_Columns() + 1) {}

TColInfoList::~TColInfoList() = default;

void TColInfoList::Clear() {
  DefColWidthChars = -1;
  DefColWidthChars256 = -1;
  BaseColWidth = -1;
  DefColWidthStated = true;
  FColumns.Clear();
  FAutofit.Clear();
  FKeepTogether.Clear();
}

void TColInfoList::CopyFrom(const TColInfoList& other) {
  DefColWidthChars = other.DefColWidthChars;
  DefColWidthChars256 = other.DefColWidthChars256;
  BaseColWidth = other.BaseColWidth;
  DefColWidthStated = other.DefColWidthStated;
  if (&other == this) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  FColumns.Clear();
  FColumns.CopyFrom(other.FColumns);
  FAutofit.Clear();
  FAutofit.CopyFrom(other.FAutofit);
  FKeepTogether.Clear();
  FKeepTogether.CopyFrom(other.FKeepTogether);
}

void TColInfoList::AddCol(std::unique_ptr<TColInfo> colInfo) { FColumns.Add(std::move(colInfo)); }

void TColInfoList::GetXF(int32_t col, int32_t& xf) const {
  if (const TColInfo* ci = ColumnAtCol(col)) xf = ci->XF;
}

int32_t TColInfoList::GetXF(int32_t col) const {
  const TColInfo* ci = ColumnAtCol(col);
  return ci ? ci->XF : 0;
}

int32_t TColInfoList::GetColOptions(int32_t col) const {
  const TColInfo* ci = ColumnAtCol(col);
  return ci ? ci->FOptions : 0;
}

int32_t TColInfoList::LastCol() const { return Count() == 0 ? 0 : ColumnAtPos(Count() - 1)->LastCol; }

int32_t TColInfoList::ColCount() const {
  if (Count() == 0) return 0;
  const int32_t last = ColumnAtPos(Count() - 1)->LastCol + 1;
  if (last < TZozConsts::Max_Columns() + 1) return last;
  return Count() == 1 ? 0 : ColumnAtPos(Count() - 2)->LastCol + 1;
}

int32_t TColInfoList::CalcLastXF() const {
  if (Count() == 0) return 0;
  const TColInfo* last = ColumnAtPos(Count() - 1);
  return last->LastCol >= TZozConsts::Max_Columns() ? last->XF : 0;
}

int32_t TColInfoList::MaxFormattedCol() const {
  const int32_t xfRef = CalcLastXF();
  int32_t lastBlank = -1;
  for (int32_t i = Count() - 1; i >= 0; --i) {
    const TColInfo* ci = ColumnAtPos(i);
    if (ci->XF != xfRef) return ci->LastCol;
    if (lastBlank < 0 && (i == 0 || ci->FirstCol != ColumnAtPos(i - 1)->LastCol + 1)) lastBlank = ci->FirstCol - 1;
  }
  return lastBlank >= 0 && xfRef != 0 ? lastBlank : -1;
}

int32_t TColInfoList::MinFormattedCol() const {
  const int32_t xfRef = CalcLastXF();
  int32_t lastBlank = -1;
  for (int32_t i = 0; i < Count(); ++i) {
    const TColInfo* ci = ColumnAtPos(i);
    if (ci->XF != xfRef) return ci->FirstCol;
    if (lastBlank < 0 && (i == Count() - 1 || ColumnAtPos(i + 1)->FirstCol != ci->LastCol + 1))
      lastBlank = ci->LastCol + 1;
  }
  return lastBlank >= 0 && xfRef != 0 ? lastBlank : -1;
}

std::vector<TColumnBlock> TColInfoList::GetColumnBlocks(int32_t firstCol, int32_t lastCol) const {
  std::vector<TColumnBlock> blocks;
  lastCol = std::min(lastCol, TZozConsts::Max_Columns());
  firstCol = std::max(firstCol, 0);
  int32_t index = 0;
  if (!FColumns.GetItem(firstCol, index)) ++index;  // the next run after the gap
  for (int32_t i = std::max(index, 0); i < Count(); ++i) {
    const TColInfo* ci = ColumnAtPos(i);
    if (ci->FirstCol > lastCol) break;
    TColumnBlock block;
    block.FirstCol = ci->FirstCol + 1;
    block.LastCol = std::min(ci->LastCol + 1, TZozConsts::Max_Columns() + 1);
    block.Width = ci->FWidth;
    block.Options = ci->FOptions;
    block.XF = ci->XF;
    blocks.push_back(block);
  }
  return blocks;
}

void TColInfoList::CopyColBlock(const TColInfoList& source, int32_t sourceCol, int32_t destCol, int32_t count,
                                const std::function<int32_t(int32_t)>& mapXF) {
  if (count <= 0) return;
  for (int32_t col : {sourceCol, destCol})
    if (col < 0 || col > TZozConsts::Max_Columns()) XlsMessages::ThrowException(TXlsErr::ErrInvalidCol, {col});
  const int32_t maxCol = TZozConsts::Max_Columns() + 1;
  const int32_t lastSourceCol = int32_t(std::min<int64_t>(int64_t(sourceCol) + count - 1, maxCol));
  const int32_t lastDestCol = int32_t(std::min<int64_t>(int64_t(destCol) + count - 1, maxCol));
  const int32_t deltaCol = destCol - sourceCol;
  const bool sameDefault = source.Get_DefColWidth() == Get_DefColWidth();
  int32_t prevMaxCol = sourceCol - 1;
  for (const TColumnBlock& block : source.GetColumnBlocks(sourceCol, lastSourceCol)) {
    const int32_t firstCol = block.FirstCol - 1;
    if (firstCol > prevMaxCol + 1) FColumns.SetNull(prevMaxCol + 1 + deltaCol, firstCol - 1 + deltaCol);
    prevMaxCol = std::min(block.LastCol - 1, lastSourceCol);
    const int32_t xf = mapXF ? mapXF(block.XF) : block.XF;
    const bool defaultWidth = sameDefault && block.Width == Get_DefColWidth();
    const int32_t options = defaultWidth ? block.Options : block.Options | 2;
    // Runs that reach the end of the sheet stop there after the shift.
    AddCol(std::make_unique<TColInfo>(deltaCol + std::max(firstCol, sourceCol),
                                      std::min(deltaCol + prevMaxCol, lastDestCol), block.Width, xf, options, true));
    if (deltaCol + prevMaxCol >= lastDestCol) return;
  }
  if (prevMaxCol < lastSourceCol) FColumns.SetNull(deltaCol + prevMaxCol + 1, lastDestCol);
}

int32_t TColInfoList::Get_DefColWidth() const {
  if (IsDialog) return 256;
  if (UsesStdWidth256()) return DefColWidthChars256;
  return TExcelMetrics::DefColWidthAdapt(DefColWidthChars < 0 ? 8 : DefColWidthChars);
}

void TColInfoList::Set_DefColWidth(int32_t value) {
  DefColWidthStated = true;
  if (AllowStandardWidth) {
    const bool beforeWas256 = UsesStdWidth256();
    DefColWidthChars = 8;
    for (int32_t i = 0; i < Count(); ++i) ColumnAtPos(i)->ChangeStandardWidth(DefColWidthChars256, value, beforeWas256);
    DefColWidthChars256 = value;
  } else {
    DefColWidthChars256 = -1;
    DefColWidthChars = TExcelMetrics::InverseDefColWidthAdapt(value);
  }
}

std::unique_ptr<TColInfo> TColInfoList::DefaultEntry(int32_t firstCol, int32_t lastCol, int32_t xf,
                                                     int32_t options) const {
  return std::make_unique<TColInfo>(firstCol, lastCol, Get_DefColWidth(), xf, options, true);
}

void TColInfoList::SetColWidth(int32_t col1, int32_t col2, int32_t width) {
  FColumns.SetProp(
      col1, col2,
      [width](TRleItem& item) {
        auto& ci = static_cast<TColInfo&>(item);
        ci.FWidth = width;
        ci.FOptions |= 2;
      },
      [this, width](int32_t first, int32_t last) -> std::unique_ptr<TRleItem> {
        if (width == Get_DefColWidth()) return nullptr;
        return std::make_unique<TColInfo>(first, last, width, 0, 2, true);
      });
}

void TColInfoList::CalcHiddenCiWidth(const TColInfo& ci, int32_t& width, int32_t& bits) const {
  width = ci.FWidth;
  bits = width == Get_DefColWidth() ? 3 : 1;
}

void TColInfoList::CalcVisibleCiWidth(const TColInfo& ci, int32_t& width, int32_t& bits) const {
  width = ci.FWidth;
  bits = 1;
  if (width == 0) {
    width = Get_DefColWidth();
    bits = 3;
  }
}

void TColInfoList::SetColHidden(int32_t col1, int32_t col2, bool hidden) {
  FColumns.SetProp(
      col1, col2,
      [this, hidden](TRleItem& item) {
        auto& ci = static_cast<TColInfo&>(item);
        int32_t width, bits;
        if (hidden) {
          CalcHiddenCiWidth(ci, width, bits);
          ci.FOptions |= bits;
        } else {
          CalcVisibleCiWidth(ci, width, bits);
          ci.FOptions &= ~bits;
        }
        ci.FWidth = width;
      },
      [this, hidden](int32_t first, int32_t last) -> std::unique_ptr<TRleItem> {
        if (!hidden) return nullptr;
        return DefaultEntry(first, last, 0, 3);
      });
}

void TColInfoList::SetColFormat(int32_t col1, int32_t col2, int32_t xf) {
  FColumns.SetProp(
      col1, col2, [xf](TRleItem& item) { static_cast<TColInfo&>(item).XF = std::max(xf, 0); },
      [this, xf](int32_t first, int32_t last) -> std::unique_ptr<TRleItem> {
        if (xf < 0) return nullptr;
        return DefaultEntry(first, last, xf, 0);
      });
}

void TColInfoList::SetColOptions(int32_t col, int32_t options) {
  FColumns.SetProp(
      col, col, [options](TRleItem& item) { static_cast<TColInfo&>(item).FOptions = options; },
      [this, options](int32_t first, int32_t last) -> std::unique_ptr<TRleItem> {
        if (options == 0) return nullptr;
        return DefaultEntry(first, last, 0, options);
      });
}

void TColInfoList::SetColOutlineLevel(int32_t col1, int32_t col2, int32_t level) {
  FColumns.SetProp(
      col1, col2, [level](TRleItem& item) { static_cast<TColInfo&>(item).SetColOutlineLevel(level); },
      [this, level](int32_t first, int32_t last) -> std::unique_ptr<TRleItem> {
        if (level <= 0) return nullptr;
        return DefaultEntry(first, last, 0, 0);
      });
}

// --- Autofit marks and keep-together levels ---

void TColInfoList::MarkColForAutofit(int32_t col, bool autofit, double adjustment, int32_t adjustmentFixed,
                                     int32_t minWidth, int32_t maxWidth, bool isMerged) {
  FAutofit.Add(std::make_unique<TColAutofitInfo>(col, col, autofit && !isMerged, autofit && isMerged, adjustment,
                                                 adjustmentFixed, minWidth, maxWidth));
}

bool TColInfoList::IsColMarkedForAutofit(int32_t col) const {
  const auto* a = static_cast<const TColAutofitInfo*>(FAutofit.AtCol(col));
  return a && a->MarkforAutofit;
}

bool TColInfoList::ColNeedsAutofit(int32_t col) const {
  const auto* a = static_cast<const TColAutofitInfo*>(FAutofit.AtCol(col));
  return !a || a->MarkforAutofit;
}

bool TColInfoList::MarkedOrMerged(int32_t col) const {
  const auto* a = static_cast<const TColAutofitInfo*>(FAutofit.AtCol(col));
  return a && (a->MarkforAutofit || a->HasMergedCell);
}

void TColInfoList::GetAutofitInfo(int32_t col, double& adjustment, int32_t& adjustmentFixed, int32_t& minWidth,
                                  int32_t& maxWidth) const {
  const auto* a = static_cast<const TColAutofitInfo*>(FAutofit.AtCol(col));
  adjustment = a ? a->AutofitAdjustment : 0;
  adjustmentFixed = a ? a->AutofitAdjustmentFixed : 0;
  minWidth = a ? a->MinWidth : 0;
  maxWidth = a ? a->MaxWidth : 0;
}

void TColInfoList::KeepColsTogether(int32_t col1, int32_t col2, int32_t level, bool replaceBiggerLevels) {
  if (replaceBiggerLevels) {
    FKeepTogether.Add(std::make_unique<TKeepTogetherInfo>(col1, col2, level));
    return;
  }
  FKeepTogether.SetProp(
      col1, col2,
      [level](TRleItem& item) {
        auto& k = static_cast<TKeepTogetherInfo&>(item);
        if (k.KeepTogether < level) k.KeepTogether = level;
      },
      [level](int32_t first, int32_t last) -> std::unique_ptr<TRleItem> {
        if (level <= 0) return nullptr;
        return std::make_unique<TKeepTogetherInfo>(first, last, level);
      });
}

int32_t TColInfoList::GetKeepColsTogether(int32_t col) const {
  const auto* k = static_cast<const TKeepTogetherInfo*>(FKeepTogether.AtCol(col));
  return k ? k->KeepTogether : 0;
}

bool TColInfoList::HasKeepColsTogether() const {
  for (int32_t i = 0; i < FKeepTogether.Count(); ++i)
    if (static_cast<const TKeepTogetherInfo*>(FKeepTogether.AtPos(i))->KeepTogether != 0) return true;
  return false;
}

// --- Range operations ---

void TColInfoList::InsertColumns(int32_t firstCol, int32_t count) {
  FColumns.InsertRange(firstCol, count);
  FAutofit.InsertRange(firstCol, count);
  FKeepTogether.InsertRange(firstCol, count);
}

void TColInfoList::DeleteColumns(int32_t firstCol, int32_t count) {
  FColumns.DeleteRange(firstCol, count);
  FAutofit.DeleteRange(firstCol, count);
  FKeepTogether.DeleteRange(firstCol, count);
}

void TColInfoList::MoveColumns(int32_t org, int32_t dest) {
  FColumns.MoveCol(org, dest);
  FAutofit.MoveCol(org, dest);
  FKeepTogether.MoveCol(org, dest);
}

void TColInfoList::CopyColumns(int32_t org, int32_t dest) {
  FColumns.CopyCol(org, dest);
  FAutofit.CopyCol(org, dest);
  FKeepTogether.CopyCol(org, dest);
}

void TColInfoList::ArrangeInsertCols(const TXlsCellRange& cellRange, int32_t colCount, const TSheetInfo* sheetInfo) {
  if (!sheetInfo || sheetInfo->SourceFormulaSheet != sheetInfo->InsSheet) return;
  const int32_t colOffset = cellRange.ColCount() * colCount;
  if (colCount < 0) {
    DeleteColumns(cellRange.Left, -colOffset);
    return;
  }
  if (cellRange.Left + colOffset > TZozConsts::Max_Columns())
    XlsMessages::ThrowException(TXlsErr::ErrTooManyColumns,
                                {cellRange.Left + colOffset + 1, TZozConsts::Max_Columns() + 1});
  InsertColumns(cellRange.Left, colOffset);
}

void TColInfoList::ArrangeMoveCols(const TXlsCellRange& cellRange, int32_t newCol, const TSheetInfo* sheetInfo) {
  if (!sheetInfo || sheetInfo->SourceFormulaSheet != sheetInfo->InsSheet || newCol == cellRange.Left) return;
  const int32_t delta = newCol - cellRange.Left;
  if (delta < 0)
    for (int32_t c = cellRange.Left; c <= cellRange.Right; ++c) MoveColumns(c, c + delta);
  else
    for (int32_t c = cellRange.Right; c >= cellRange.Left; --c) MoveColumns(c, c + delta);
}

void TColInfoList::CopyCols(const TXlsCellRange& sourceRange, int32_t destCol, int32_t colCount,
                            const TSheetInfo* /*sheetInfo*/) {
  for (int32_t k = 0; k < colCount; ++k)
    for (int32_t i = sourceRange.Left; i <= sourceRange.Right; ++i)
      CopyColumns(i, destCol + i - sourceRange.Left + k * sourceRange.ColCount());
}

// --- Saving ---

void TColInfoList::SaveDefColWidth(IDataStream& dataStream) const {
  TDefColWidthRecord::SaveRecord(dataStream, DefColWidthChars);
}

void TColInfoList::SaveStandardWidth(IDataStream& dataStream) const {
  if (!UsesStdWidth256()) return;
  dataStream.WriteHeader(TStandardWidthRecord::RecordId, 2);
  dataStream.Write16(uint16_t(std::clamp(DefColWidthChars256, 0, 0xFFFF)));
}

void TColInfoList::SaveOneRecord(const TColInfo& ci, IDataStream& dataStream, TSaveData& saveData, int32_t firstCol,
                                 int32_t lastCol) const {
  dataStream.WriteHeader(TColInfoRecord::RecordId, TColInfoRecord::Length);
  dataStream.Write16(uint16_t(std::max(firstCol, ci.FirstCol)));
  dataStream.Write16(uint16_t(std::min(lastCol, ci.LastCol)));
  dataStream.Write16(uint16_t(ci.FWidth));
  dataStream.Write16(uint16_t(saveData.GetBiff8FromCellXF(ci.XF)));
  dataStream.Write16(uint16_t(ci.FOptions));
  dataStream.Write16(0);
}

int32_t TColInfoList::SaveRangeEx(IDataStream* dataStream, TSaveData* saveData, int32_t firstCol,
                                  int32_t lastCol) const {
  if (dataStream) SaveDefColWidth(*dataStream);
  int32_t size = 6;
  for (int32_t i = 0; i < Count(); ++i) {
    const TColInfo* ci = ColumnAtPos(i);
    if (ci->FirstCol > lastCol || ci->FirstCol > 255) break;
    if (ci->LastCol < firstCol) continue;
    if (dataStream) SaveOneRecord(*ci, *dataStream, *saveData, firstCol, lastCol);
    size += 16;
  }
  return size;
}

void TColInfoList::SaveToStream(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& cellRange) const {
  if (cellRange.IsNull())
    SaveRangeEx(&dataStream, &saveData, 0, 256);
  else
    SaveRangeEx(&dataStream, &saveData, cellRange.Left, cellRange.Right);
}

int32_t TColInfoList::TotalSizeNoStdWidth(const TXlsCellRange& cellRange) const {
  return cellRange.IsNull() ? SaveRangeEx(nullptr, nullptr, 0, 256)
                            : SaveRangeEx(nullptr, nullptr, cellRange.Left, cellRange.Right);
}

void TColInfoList::SaveToPxl(TPxlStream& pxlStream, TPxlSaveData& saveData) const {
  TDefColWidthRecord::SaveToPxl(pxlStream, DefColWidthChars);
  auto write = [&](int32_t first, int32_t last, int32_t width, int32_t xf, bool hidden) {
    pxlStream.WriteByte(0x7D);
    pxlStream.Write16(uint16_t(first));
    pxlStream.Write16(uint16_t(last));
    pxlStream.Write16(uint16_t(width));
    pxlStream.Write16(uint16_t(saveData.GetBiff8FromCellXF(xf)));
    pxlStream.WriteByte(hidden ? 1 : 0);
  };
  int32_t lastSaved = -1;
  for (int32_t i = 0; i < Count(); ++i) {
    const TColInfo* ci = ColumnAtPos(i);
    if (ci->FirstCol >= 256) break;
    if (lastSaved + 1 < ci->FirstCol) write(lastSaved + 1, ci->FirstCol - 1, 0x0900, 0, false);
    lastSaved = std::min(ci->LastCol, 255);
    write(ci->FirstCol, lastSaved, ci->FWidth, ci->XF, ci->IsHidden());
  }
  if (lastSaved < 255) write(lastSaved + 1, 255, 0x0900, 0, false);
}

void TColInfoList::CalcGuts(TGutsRecord& guts) const {
  int32_t level = 0;
  for (int32_t i = 0; i < Count(); ++i) level = std::max(level, ColumnAtPos(i)->GetColOutlineLevel());
  guts.Set_ColLevel(level);
}

// --- Loading ---

void TColInfoList::AddBiff8Record(const TColInfoRecord& record) {
  const int32_t first = record.FirstColumn();
  int32_t last = record.LastColumn();
  if (last >= 255) last = TZozConsts::Max_Columns() + 1;
  if (first < 0 || last > TZozConsts::Max_Columns() + 1 || first > last) return;
  AddCol(std::make_unique<TColInfo>(first, last, record.Width(), record.XF(), record.Options(),
                                    DefColWidthChars256 < 0));
}

namespace {
int32_t FirstWord(const TBytes& data) { return data.size() < 2 ? 0 : int32_t(data[0] | (data[1] << 8)); }
}  // namespace

void TColInfoList::LoadDefColWidth(const TBytes& data) { DefColWidthChars = FirstWord(data); }

void TColInfoList::LoadStandardWidth(const TBytes& data) { DefColWidthChars256 = FirstWord(data); }

void TColInfoList::ApplyGCW(const TBytes& data) {
  if (data.size() != 34) return;
  for (int32_t i = 0; i < Count(); ++i) {
    TColInfo* ci = ColumnAtPos(i);
    if (ci->FirstCol < 0 || ci->FirstCol > 255) continue;
    if (data[size_t(2 + ci->FirstCol / 8)] & (1 << (ci->FirstCol % 8))) ci->FOptions &= ~2;
  }
}

}  // namespace dedodiv
