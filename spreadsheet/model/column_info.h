#pragma once
// The column properties of a sheet, stored as runs of adjacent columns with
// equal properties (width, XF, options), with two side lists of runs for
// the autofit marks and the keep-together levels, and the sheet's default
// column width. Columns that no run covers have the defaults.
//
// Columns are 0-based. A run may reach Max_Columns + 1: a run that reaches
// Max_Columns or beyond stands for that column and every column right of it.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "spreadsheet/core/column_runs.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class IDataStream;
class TBiff8XFMap;
class TGutsRecord;
class TPxlStream;
class TSheetInfo;
class TWorkbookGlobals;
struct TPxlSaveData;
struct TSaveData;

class TColInfo : public TRleItem {
 public:
  static constexpr int32_t DefaultWidth = 2340;
  // Without keepAutoWidth the custom-width bit is added to the options.
  TColInfo(int32_t firstCol, int32_t lastCol, int32_t width, int32_t xf, int32_t options, bool keepAutoWidth);

  int32_t FWidth;
  int32_t XF;
  int32_t FOptions;

  int32_t Width() const { return FWidth; }
  int32_t Options() const { return FOptions; }
  bool IsHidden() const { return (FOptions & 1) != 0; }
  bool IsDefW() const { return (FOptions & 2) == 0 && FWidth == DefaultWidth; }
  void SetColOutlineLevel(int32_t level) { FOptions = (FOptions & ~0x0700) | ((level & 7) << 8); }
  int32_t GetColOutlineLevel() const { return (FOptions >> 8) & 7; }
  void ChangeStandardWidth(int32_t oldValue, int32_t newStdValue, bool beforeWas256);

  bool IsEqual(const TRleItem& other) const override;
  std::unique_ptr<TRleItem> Clone() const override;
};

class TColAutofitInfo : public TRleItem {
 public:
  TColAutofitInfo(int32_t firstCol, int32_t lastCol, bool markForAutofit, bool hasMergedCell,
                  double autofitAdjustment, int32_t autofitAdjustmentFixed, int32_t minWidth, int32_t maxWidth);
  bool MarkforAutofit;
  bool HasMergedCell;
  double AutofitAdjustment;
  int32_t AutofitAdjustmentFixed;
  int32_t MinWidth;
  int32_t MaxWidth;

  bool IsEqual(const TRleItem& other) const override;
  std::unique_ptr<TRleItem> Clone() const override;
};

class TKeepTogetherInfo : public TRleItem {
 public:
  TKeepTogetherInfo(int32_t firstCol, int32_t lastCol, int32_t keepTogether)
      : TRleItem(firstCol, lastCol), KeepTogether(keepTogether) {}
  int32_t KeepTogether;

  bool IsEqual(const TRleItem& other) const override;
  std::unique_ptr<TRleItem> Clone() const override;
};

// A loaded COLINFO record; with an XF map its XF is translated.
class TColInfoRecord : public TxBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x007D;
  static constexpr int32_t Length = 12;
  TColInfoRecord(int32_t id, TBytes data, const TBiff8XFMap* xfMap, std::unique_ptr<TContinueRecord>& continueRec)
      : TxBaseRecord(id, std::move(data), continueRec), XFMap(xfMap) {}
  const TBiff8XFMap* XFMap;

  // Fields read past the end of a short record read as 0.
  int32_t FirstColumn() const { return Field(0); }
  int32_t LastColumn() const { return Field(2); }
  int32_t Width() const { return Field(4); }
  int32_t XF() const;
  int32_t Options() const { return Field(8); }

 private:
  int32_t Field(int32_t offset) const { return offset + 2 <= DataSize() ? GetWord(offset) : 0; }
};

class TColInfoList {
 public:
  static constexpr uint16_t GCWId = 0x00AB;

  TColInfoList(TWorkbookGlobals* workbookGlobals, bool allowStandardWidth);
  ~TColInfoList();
  TColInfoList(const TColInfoList&) = delete;
  TColInfoList& operator=(const TColInfoList&) = delete;

  int32_t DefColWidthChars = 8;
  int32_t DefColWidthChars256 = -1;
  // The base width in characters (baseColWidth) an xlsx sheet gave, written
  // back as read; -1 when it gave none.
  int32_t BaseColWidth = -1;
  // False while the default width is the one baseColWidth gives because an
  // xlsx sheet stated no defaultColWidth: its copy states none either.
  // Setting the default width makes it stated.
  bool DefColWidthStated = true;
  bool AllowStandardWidth;
  bool IsDialog = false;

  void Clear();
  // Copies the default widths, then clones the three run lists; onto
  // itself an internal error.
  void CopyFrom(const TColInfoList& other);
  bool UsesStdWidth256() const { return AllowStandardWidth && DefColWidthChars256 >= 0; }

  TColInfo* ColumnAtCol(int32_t col) const { return static_cast<TColInfo*>(FColumns.AtCol(col)); }
  TColInfo* ColumnAtPos(int32_t index) const { return static_cast<TColInfo*>(FColumns.AtPos(index)); }
  bool HasCol(int32_t col) const { return ColumnAtCol(col) != nullptr; }
  // Adds a run, replacing what its columns held.
  void AddCol(std::unique_ptr<TColInfo> colInfo);
  int32_t Count() const { return FColumns.Count(); }
  void GetXF(int32_t col, int32_t& xf) const;
  int32_t GetXF(int32_t col) const;
  int32_t GetColOptions(int32_t col) const;
  int32_t LastCol() const;
  int32_t ColCount() const;
  int32_t CalcLastXF() const;
  int32_t MinFormattedCol() const;
  int32_t MaxFormattedCol() const;
  // 1-based blocks of the runs that meet firstCol..lastCol (0-based).
  std::vector<TColumnBlock> GetColumnBlocks(int32_t firstCol, int32_t lastCol) const;

  int32_t Get_DefColWidth() const;
  void Set_DefColWidth(int32_t value);

  void SetColWidth(int32_t col1, int32_t col2, int32_t width);
  void SetColHidden(int32_t col1, int32_t col2, bool hidden);
  void SetColFormat(int32_t col1, int32_t col2, int32_t xf);
  void SetColOptions(int32_t col, int32_t options);
  void SetColOutlineLevel(int32_t col1, int32_t col2, int32_t level);
  // The width and option bits a column takes when hidden or shown.
  void CalcHiddenCiWidth(const TColInfo& ci, int32_t& width, int32_t& bits) const;
  void CalcVisibleCiWidth(const TColInfo& ci, int32_t& width, int32_t& bits) const;

  void MarkColForAutofit(int32_t col, bool autofit, double adjustment, int32_t adjustmentFixed, int32_t minWidth,
                         int32_t maxWidth, bool isMerged);
  bool IsColMarkedForAutofit(int32_t col) const;
  bool ColNeedsAutofit(int32_t col) const;
  bool MarkedOrMerged(int32_t col) const;
  void GetAutofitInfo(int32_t col, double& adjustment, int32_t& adjustmentFixed, int32_t& minWidth,
                      int32_t& maxWidth) const;

  void KeepColsTogether(int32_t col1, int32_t col2, int32_t level, bool replaceBiggerLevels);
  int32_t GetKeepColsTogether(int32_t col) const;
  bool HasKeepColsTogether() const;

  void InsertColumns(int32_t firstCol, int32_t count);
  void DeleteColumns(int32_t firstCol, int32_t count);
  void MoveColumns(int32_t org, int32_t dest);
  void CopyColumns(int32_t org, int32_t dest);
  void ArrangeInsertCols(const TXlsCellRange& cellRange, int32_t colCount, const TSheetInfo* sheetInfo);
  void ArrangeMoveCols(const TXlsCellRange& cellRange, int32_t newCol, const TSheetInfo* sheetInfo);
  void CopyCols(const TXlsCellRange& sourceRange, int32_t destCol, int32_t colCount, const TSheetInfo* sheetInfo);
  // Columns sourceCol.. (count of them) of source, with their widths,
  // options and formats, take the place of destCol..; the ones the source
  // leaves at the defaults are emptied here. mapXF gives this workbook's
  // format for a source format (none: the same workbook). A width that is
  // not the default of both lists is kept as a custom width.
  void CopyColBlock(const TColInfoList& source, int32_t sourceCol, int32_t destCol, int32_t count,
                    const std::function<int32_t(int32_t)>& mapXF);

  void SaveDefColWidth(IDataStream& dataStream) const;
  void SaveStandardWidth(IDataStream& dataStream) const;
  // DEFCOLWIDTH and the COLINFO records of the range's columns (0..256 for
  // a null range).
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& cellRange) const;
  int32_t SaveRangeEx(IDataStream* dataStream, TSaveData* saveData, int32_t firstCol, int32_t lastCol) const;
  int32_t TotalSizeNoStdWidth(const TXlsCellRange& cellRange) const;
  int32_t StandardWidthSize() const { return UsesStdWidth256() ? 6 : 0; }
  void SaveToPxl(TPxlStream& pxlStream, TPxlSaveData& saveData) const;
  void CalcGuts(TGutsRecord& guts) const;

  // Loading: one COLINFO record, the DEFCOLWIDTH and STANDARDWIDTH values,
  // and a GCW record.
  void AddBiff8Record(const TColInfoRecord& record);
  void LoadDefColWidth(const TBytes& data);
  void LoadStandardWidth(const TBytes& data);
  void ApplyGCW(const TBytes& data);

 private:
  std::unique_ptr<TColInfo> DefaultEntry(int32_t firstCol, int32_t lastCol, int32_t xf, int32_t options) const;
  void SaveOneRecord(const TColInfo& ci, IDataStream& dataStream, TSaveData& saveData, int32_t firstCol,
                     int32_t lastCol) const;

  TWorkbookGlobals* FWorkbookGlobals;
  TRleList FColumns;
  TRleList FAutofit;
  TRleList FKeepTogether;
};

}  // namespace dedodiv
