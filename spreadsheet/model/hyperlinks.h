#pragma once
// A sheet's cell hyperlinks: each link is a cell rectangle with its kind,
// texts and an optional screen tip, written as an HLINK record (and an
// HLINKTOOLTIP record for the tip). The list follows the sheet's range
// operations: links shift, shrink, move, are copied or dropped.
//
// One routine writes and counts an HLINK body, so the size pass always
// agrees with the write. Loaded bodies are read through a bounded cursor;
// data that ends before the parts its flags announce is refused.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/hyperlink.h"

namespace dedodiv {

using UString = std::u16string;

class TScreenTipRecord : public TBaseRecord {
 public:
  static constexpr int32_t RecordId = 0x0800;
  TScreenTipRecord() = default;
  // A loaded HLINKTOOLTIP body; short data is refused.
  static std::unique_ptr<TScreenTipRecord> CreateFromBiff8(const TBytes& data);
  static std::unique_ptr<TScreenTipRecord> CreateNew(const UString& text);

  UString FText;
  int32_t FirstRow = 0, LastRow = 0, FirstCol = 0, LastCol = 0;
  // The text as written: its first 255 code units, never cutting a pair.
  UString TrimmedText() const;

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  int32_t Get_GetId() const override { return RecordId; }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSize() const override;
  int32_t TotalSizeNoHeaders() const override;
};

class THLinkRecord {
 public:
  static constexpr int32_t RecordId = 0x01B8;
  static const uint8_t URLGUID[16];
  static const uint8_t FILEGUID[16];
  static const uint8_t HLINKGUID[16];

  THLinkRecord() = default;
  // A loaded HLINK body (range first).
  static std::unique_ptr<THLinkRecord> CreateFromBiff8(const TBytes& data);
  static std::unique_ptr<THLinkRecord> CreateNew(const TXlsCellRange& range, const THyperLink& link);
  static std::unique_ptr<THLinkRecord> Clone(const THLinkRecord* link);

  // The cell range, 0-based and inclusive.
  int32_t R1 = 0, R2 = 0, C1 = 0, C2 = 0;
  int32_t Id = RecordId;
  THyperLinkType FLinkType = THyperLinkType::URL;
  UString FDescription;
  UString FTargetFrame;
  UString FTextMark;
  UString FText;
  std::unique_ptr<TScreenTipRecord> Hint;

  uint32_t OptionFlags() const;
  THyperLink GetProperties(const UString& baseUrl) const;
  void SetProperties(const THyperLink& link);
  TXlsCellRange GetCellRange() const { return TXlsCellRange::Create(R1, C1, R2, C2); }
  void SetCellRange(const TXlsCellRange& range);
  void Offset(int32_t rowDelta, int32_t colDelta);
  // Cells inserted (positive counts) or deleted (negative) at the block.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t aRowCount, int32_t aColCount);

  bool Intersects(const TXlsCellRange& range) const;
  bool InsideOf(const TXlsCellRange& range) const;

  // The HLINK body without its range, as the drawing layer stores it.
  TBytes GetHLinkStream() const;
  int32_t CalcBiff8Len() const;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData);
  void SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range);
  // Raises, before anything is written, for a body larger than one record.
  int32_t TotalSize() const;
  int32_t TotalRangeSize(const TXlsCellRange& range) const;

 private:
  void SaveBiff8Data(TBytes* out, bool withRange, int32_t& count) const;
  void LoadFromBiff8(const TBytes& data);
};

class THLinkList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  THLinkRecord* Item(int32_t index) const;
  int32_t Add(std::unique_ptr<THLinkRecord> link);
  void Delete(int32_t index);
  void Clear() { FList.clear(); }
  // By first row, then first column.
  void Sort();
  void SetCellRange(int32_t index, const TXlsCellRange& range);
  // Every link crossing the range, or lying inside it with onlyContained.
  void Loop(const TXlsCellRange& range, bool onlyContained, const std::function<void(THLinkRecord&)>& proc);

  void CopyFrom(const THLinkList* source);
  void CopyObjectsFrom(const THLinkList* source, const TXlsCellRange& range, int32_t rowOfs, int32_t colOfs);

  // changesThisSheet: the operation happens on the sheet of these links.
  void InsertAndCopyRange(const TXlsCellRange& sourceRange, TZozInsertMode insertMode, int32_t destRow,
                          int32_t destCol, int32_t aRowCount, int32_t aColCount, TRangeCopyMode copyMode,
                          bool changesThisSheet);
  void DeleteRange(const TXlsCellRange& range, int32_t aRowCount, int32_t aColCount, bool changesThisSheet);
  void MoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, bool changesThisSheet);
  void ClearRange(const TXlsCellRange& range);

  // A null range saves every link.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range);
  int32_t TotalSize(const TXlsCellRange& range) const;

 private:
  std::vector<std::unique_ptr<THLinkRecord>> FList;
};

}  // namespace dedodiv
