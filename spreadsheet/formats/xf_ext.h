#pragma once
// The records that travel with the XF records of a 2007-family workbook:
// XFEXT (0x087D), which carries the colours, gradient, font scheme and full
// indent an XF record cannot hold, and XFCRC (0x087C), the count and
// checksum of the XF records that the XFEXT records were written for.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/recordbase/record_list.h"
#include "spreadsheet/values/gradient.h"

namespace dedodiv {

enum class TXFExtType : int32_t {
  CellFgColor = 4, CellBgColor = 5, CellGradient = 6, TopBorderColor = 7, BottomBorderColor = 8,
  LeftBorderColor = 9, RightBorderColor = 10, DiagBorderColor = 11, TextColor = 13, FontScheme = 14, Indent = 15,
};

struct TXFExtProp {
  TXFExtType PropType = TXFExtType(0);
  TBytes Data;
};

class TXFExtRecord : public TxBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x087D;
  using TxBaseRecord::TxBaseRecord;

  // BIFF8 position of the XF that the record extends.
  int32_t XF() const { return GetWord(14); }
  int32_t Count() const { return GetWord(18); }
  // The property at pos; pos moves past it. A property whose stated size
  // is below its own 4-byte head, or that runs past the data, is refused.
  TXFExtProp GetProp(int32_t& pos) const;
  // Whether every property the record counts reads and decodes as applying
  // it to an XF would: a record that fails here fails there too.
  bool PropsReadable() const;

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
};

class TXFExtRecordList : public TBaseRecordList<TXFExtRecord> {};

class TXFCRCRecord : public TBaseRecord {
 public:
  static constexpr uint16_t RecordId = 0x087C;
  explicit TXFCRCRecord(const TBytes& data);

  uint32_t CRC = 0;
  int32_t XFCount = 0;

  // Folds the bytes into the running MsoCrc32 checksum.
  static void UpdateCRC(std::span<const uint8_t> data, uint32_t& crc);
  static uint32_t CRCCacheEntry(uint8_t index);
  static void Save(IDataStream& dataStream, int32_t xfCount, uint32_t crc);

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
  int32_t Get_GetId() const override { return -1; }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSize() const override;
  int32_t TotalSizeNoHeaders() const override;
};

struct TBiff8GradientConverter {
  // The gradient stored at pos, or none for an unknown kind.
  static IExcelGradientRef FromBiff8(const TBytes& data, int32_t pos);
};

}  // namespace dedodiv
