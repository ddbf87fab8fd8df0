#pragma once
// The client anchor of a drawing object (0xF010): where the object sits on
// the cell grid, as a top-left and a bottom-right corner, each a cell and an
// offset inside it (1/1024 of the column's width, 1/255 of the row's
// height). The anchor moves its corners when rows or columns are inserted,
// deleted, moved or copied, as its kind says: MoveAndResize moves each
// corner with its cell, MoveAndDontResize moves the object as a block and
// keeps its size, DontMoveAndDontResize keeps its place on the sheet.
//
// To keep a size or a place the anchor saves the object's rectangle in
// absolute distances (SaveRect): horizontally every whole column counts its
// width times 1024 and an offset dx in column c counts dx times its width;
// vertically rows count their height times 255. The sheet's sizes come
// through TAnchorSheetSizes, which answers distances from running sums, so
// converting a distance into a cell is a search, not a walk over the rows.
//
// Ownership: the anchor owns its SaveRect; the shape container owns the
// anchor and its ClientAnchor slot points back at it.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/objects/escher_records.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/apivalues/header_footer_image_properties.h"

namespace dedodiv {

class IRecordSheet;
class TEscherAnchorCache;

// Row heights and column widths of a sheet as the anchors measure them
// (hidden rows and columns count 0), with the sums between two lines.
class TAnchorSheetSizes {
 public:
  virtual ~TAnchorSheetSizes() = default;
  virtual int32_t RowHeight(int32_t row) const = 0;
  virtual int32_t ColWidth(int32_t col) const = 0;
  // Sum of height x 255 over rows from..to - 1; negated when to < from.
  virtual int64_t RowsDistance(int32_t from, int32_t to) const;
  // Sum of width x 1024 over columns from..to - 1; negated when to < from.
  virtual int64_t ColsDistance(int32_t from, int32_t to) const;
  // The last row r in start..maxRow with RowsDistance(start, r) <= distance
  // (distance >= 0).
  virtual int32_t RowAtDistance(int32_t start, int64_t distance, int32_t maxRow) const;
  virtual int32_t ColAtDistance(int32_t start, int64_t distance, int32_t maxCol) const;
};

// Sizes from one table per axis: the sizes of the first lines, and one size
// for every line after them. Running sums make every distance O(1) and
// every search O(log lines).
class TAnchorSizeTable : public TAnchorSheetSizes {
 public:
  TAnchorSizeTable(std::vector<int32_t> rowHeights, int32_t defaultRowHeight, std::vector<int32_t> colWidths,
                   int32_t defaultColWidth);
  int32_t RowHeight(int32_t row) const override;
  int32_t ColWidth(int32_t col) const override;
  int64_t RowsDistance(int32_t from, int32_t to) const override;
  int64_t ColsDistance(int32_t from, int32_t to) const override;
  int32_t RowAtDistance(int32_t start, int64_t distance, int32_t maxRow) const override;
  int32_t ColAtDistance(int32_t start, int64_t distance, int32_t maxCol) const override;

 private:
  struct TAxis {
    std::vector<int32_t> Sizes;
    std::vector<int64_t> Sums;  // Sums[i]: sum of Sizes[0..i-1] x unit
    int32_t Default = 0;
    int64_t Unit = 1;
    int32_t Size(int32_t i) const;
    int64_t Before(int32_t i) const;  // distance from line 0 to line i
    int32_t At(int32_t start, int64_t distance, int32_t max) const;
  };
  TAxis FRows;
  TAxis FCols;
};

// How a sheet's sizes are made for the anchors: the sheet model registers
// it (model/anchor_sheet_sizes.h); without it, anchors that keep a size or
// a place keep their cells where a sheet is asked for through SheetInfo.
using TAnchorSizesProvider = std::unique_ptr<TAnchorSheetSizes> (*)(const IRecordSheet& sheet);
void SetAnchorSheetSizesProvider(TAnchorSizesProvider provider);
// None without a sheet or without a provider; the sizes of an enclosing
// TAnchorSizesScope for that sheet when there is one.
std::unique_ptr<TAnchorSheetSizes> AnchorSheetSizesOf(const IRecordSheet* sheet);

// While alive, anchors that ask for the sizes of the sheet (copies,
// insertions, saves on this thread) get these, made once for a whole
// operation instead of once per object. Scopes nest.
class TAnchorSizesScope {
 public:
  TAnchorSizesScope(const IRecordSheet* sheet, const TAnchorSheetSizes* sizes);
  ~TAnchorSizesScope();
  TAnchorSizesScope(const TAnchorSizesScope&) = delete;
  TAnchorSizesScope& operator=(const TAnchorSizesScope&) = delete;
};

// What every client anchor is: a registered entry of the drawing's anchor
// cache with the first row and column of its object.
class TEscherBaseClientAnchorRecord : public TEscherRecord {
 public:
  TEscherBaseClientAnchorRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                                TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  ~TEscherBaseClientAnchorRecord() override;

  int32_t Row1 = 0;
  int32_t Col1 = 0;

  virtual bool AllowCopy(bool includeDontMoveAndResize, int32_t firstRow, int32_t lastRow, int32_t firstCol,
                         int32_t lastCol, bool& isInRange) const;
  virtual bool AllowDelete(int32_t firstRow, int32_t lastRow, int32_t firstCol, int32_t lastCol) const;
  virtual void SaveObjectCoords(const TAnchorSheetSizes* sheet);
  virtual void RestoreObjectCoords(const TAnchorSheetSizes* sheet);
  virtual TBytes GetBiff8Data(const TAnchorSheetSizes* sheet) const = 0;
  virtual bool IsThisComment() const { return false; }
  // Whether writing the anchor needs the sheet's sizes (an object past the
  // xls limits is moved back inside with its size).
  virtual bool NeedsSheetToSave() const { return false; }

  std::unique_ptr<TEscherRecord> DoCopyTo(int32_t rowOffset, int32_t colOffset, TCoreEscherDwgCache* newDwgCache,
                                          TCoreEscherDwgGroupCache* newDwgGroupCache,
                                          TSheetInfo& sheetInfo) override;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) override;
  int64_t TotalSizeNoSplit() const override { return TEscherRecordHeader::Len + int64_t(TotalDataSize); }
  void SplitRecords(TSplitState& state, TBreakList* breakList) const override;

 protected:
  TEscherBaseClientAnchorRecord(const TEscherBaseClientAnchorRecord& other);
  // Enters the anchor cache and the parent's ClientAnchor slot.
  void Init();
};

// The cell anchor: 18 bytes in xls files.
class TEscherImageAnchorRecord : public TEscherBaseClientAnchorRecord {
 public:
  static constexpr int32_t Biff8Length = 18;

  // Loader form: the 18 bytes arrive through LoadBiff8.
  TEscherImageAnchorRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                           TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent, bool chartCoords);
  // A complete anchor from its public form; with doSaveCoords the object's
  // rectangle is saved over the sheet.
  static std::unique_ptr<TEscherImageAnchorRecord> CreateFromData(const TClientAnchor& anchor,
                                                                  TCoreEscherDwgGroupCache* dwgGroupCache,
                                                                  TCoreEscherDwgCache* dwgCache,
                                                                  TEscherContainerRecord* parent,
                                                                  const TAnchorSheetSizes* sheet, bool doSaveCoords,
                                                                  bool chartCoords);
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override;

  int32_t Flag = 0;
  int32_t Row2 = 0;
  int32_t Col2 = 0;
  int32_t Dx1 = 0;
  int32_t Dy1 = 0;
  int32_t Dx2 = 0;
  int32_t Dy2 = 0;
  bool ChartCoords = false;
  TCellAnchorType CellAnchorType = TCellAnchorType::TwoCell;
  std::unique_ptr<TAbsoluteAnchorRect> SaveRect;
  // The anchor of a comment box managed by the sheet's comment records: never
  // copied or deleted with a range.
  bool Linked = false;

  // 0 and 1 read as MoveAndResize.
  TZozAnchorType Get_AnchorType() const;
  TClientAnchor GetAnchor() const;
  // With a sheet: a comment keeps its corners as given; any other object
  // saves its rectangle.
  void SetAnchor(const TClientAnchor& anchor, const TAnchorSheetSizes* sheet);
  // The parent shape's client data is a comment object.
  bool IsThisComment() const override;

  bool AllowCopy(bool includeDontMoveAndResize, int32_t firstRow, int32_t lastRow, int32_t firstCol,
                 int32_t lastCol, bool& isInRange) const override;
  bool AllowDelete(int32_t firstRow, int32_t lastRow, int32_t firstCol, int32_t lastCol) const override;
  // sheetSizes: the destination sheet's sizes after the change, used by the
  // kinds that keep their size or place; without them those kinds keep
  // their cells.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo,
                          bool forced) override;
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo,
                          bool forced, const TAnchorSheetSizes* sheetSizes);
  void ArrangeMoveRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  std::unique_ptr<TEscherRecord> DoCopyTo(int32_t rowOffset, int32_t colOffset, TCoreEscherDwgCache* newDwgCache,
                                          TCoreEscherDwgGroupCache* newDwgGroupCache,
                                          TSheetInfo& sheetInfo) override;
  // The copy with destination sizes to restore a kept size over.
  std::unique_ptr<TEscherRecord> DoCopyTo(int32_t rowOffset, int32_t colOffset, TCoreEscherDwgCache* newDwgCache,
                                          TCoreEscherDwgGroupCache* newDwgGroupCache, TSheetInfo& sheetInfo,
                                          const TAnchorSheetSizes* destSizes);
  void SaveObjectCoords(const TAnchorSheetSizes* sheet) override;
  void RestoreObjectCoords(const TAnchorSheetSizes* sheet) override;
  std::unique_ptr<TAbsoluteAnchorRect> SaveCommentCoords(const TAnchorSheetSizes* sheet, int32_t row,
                                                         int32_t col) const;
  void RestoreCommentCoords(const TAbsoluteAnchorRect& saveRect, const TAnchorSheetSizes* sheet, int32_t row,
                            int32_t col);

  void LoadBiff8(std::span<const uint8_t> body) override;
  // The 18 bytes as written: chart coordinates clamped to 0..4000; cells
  // checked against the xls limits, a bottom-right corner past them moved
  // back inside with the object's size (over the sheet's sizes when given).
  TBytes GetBiff8Data(const TAnchorSheetSizes* sheet) const override;
  bool NeedsSheetToSave() const override { return !ChartCoords && (Row2 > 65535 || Col2 > 255); }
  int32_t CompareRec(const TEscherRecord* other) const override;

  // Distances (see the file comment); a walk is a search over running sums.
  static int64_t CalcAbsCol(const TAnchorSheetSizes& sheet, int32_t startCol, int32_t col, int32_t dx);
  static int64_t CalcAbsRow(const TAnchorSheetSizes& sheet, int32_t startRow, int32_t row, int32_t dy);
  static void CalcColAndDx(const TAnchorSheetSizes& sheet, int32_t startCol, bool fixedCol, int64_t rectX,
                           int32_t& col, int32_t& dx, int64_t& acumX);
  static void CalcRowAndDy(const TAnchorSheetSizes& sheet, int32_t startRow, bool fixedRow, int64_t rectY,
                           int32_t& row, int32_t& dy, int64_t& acumY);

 protected:
  TEscherImageAnchorRecord(const TEscherImageAnchorRecord& other);

 private:
  void EnsureRowCol2BiggerThan1();
  // Body bytes past the 18 of the anchor, written back as read.
  TBytes FTail;
};

// The anchor of a page header or footer picture (0xF010 in a header-image
// drawing): only a size, width then height as unsigned 32-bit values. It
// never moves, copies or goes with cells (the base answers).
class TEscherHeaderAnchorRecord : public TEscherBaseClientAnchorRecord {
 public:
  static constexpr int32_t Biff8Length = 8;

  // Loader form.
  TEscherHeaderAnchorRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                            TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  // A complete anchor: the low 32 bits of the size.
  static std::unique_ptr<TEscherHeaderAnchorRecord> CreateFromData(const THeaderOrFooterAnchor& anchor,
                                                                   TCoreEscherDwgGroupCache* dwgGroupCache,
                                                                   TCoreEscherDwgCache* dwgCache,
                                                                   TEscherContainerRecord* parent);
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override;

  THeaderOrFooterAnchor GetHeaderAnchor() const { return THeaderOrFooterAnchor::Create(Width, Height); }
  void SetAnchor(const THeaderOrFooterAnchor& anchor);
  void LoadBiff8(std::span<const uint8_t> body) override;
  TBytes GetBiff8Data(const TAnchorSheetSizes* sheet) const override;
  // -1 against another class; else width, then height.
  int32_t CompareRec(const TEscherRecord* other) const override;

  uint32_t Width = 0;
  uint32_t Height = 0;

 protected:
  TEscherHeaderAnchorRecord(const TEscherHeaderAnchorRecord& other) = default;

 private:
  // Body bytes past the 8 of the size, written back as read.
  TBytes FTail;
};

// The sheet's anchors: the walks of the sheet drawing over its anchor cache.
namespace TAnchorWalks {
// After loading and after placing objects: every anchor that is not a
// comment saves its rectangle.
void SaveObjectCoords(TEscherAnchorCache& anchors, const TAnchorSheetSizes& sheet);
// After row heights or column widths changed: every anchor that is not a
// comment gets its saved size or place back.
void RestoreObjectCoords(TEscherAnchorCache& anchors, const TAnchorSheetSizes& sheet);
// Rows or columns inserted or deleted at range: every anchor moves, kinds
// that keep their size or place measured over the sheet's new sizes.
void ArrangeInsertRange(TEscherAnchorCache& anchors, const TXlsCellRange& range, int32_t rowCount,
                        int32_t colCount, TSheetInfo& sheetInfo, const TAnchorSheetSizes* sheet);
}  // namespace TAnchorWalks

}  // namespace dedodiv
