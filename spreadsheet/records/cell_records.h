#pragma once
// The cell layer of a sheet's rows: the record classes of everything that
// lives in a row list, the value records (NUMBER, RK, BOOLERR and the one
// shared BLANK), the loaded MULRK/MULBLANK records that are split into cells,
// and TCell, the 16-byte entry of a row list.
//
// Ownership: a row list owns the record of each of its cells and frees it
// through FreeRec, which shared records (the blank, the shared strings)
// answer without being freed. An RK number, and a finite number the cell
// store or a reader puts in, live inline in their TCell and own nothing. A cell's row, column and XF are never stored in its record.
//
// Sizes: every writer has a size query answered by the same rules, so that
// a sheet's size computed before a save equals the bytes written.

#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

class IRecordCells;
class TBiff8XFMap;   // loaded XF index to the workbook's (cell formats)
class TSSTEntry;
class TCellRecord;
class TFormulaRecord;

// Anything a row list holds: cells and the ROW record.
class TBaseRowColRecord : public TBaseRecord {
 public:
  virtual bool Get_AllowCopyOnOnlyFormula() const { return false; }
  virtual uint8_t GetPxlId() const = 0;
  // The record as a cell value record, or null for a ROW record. Cell
  // lookups ask this on every read, so it is a virtual call, not a cast.
  virtual TCellRecord* AsCellRecord() { return nullptr; }
  const TCellRecord* AsCellRecord() const { return const_cast<TBaseRowColRecord*>(this)->AsCellRecord(); }
  // Releases the record (a shared record only drops a reference).
  void FreeRec() { TBaseRecord::ReleaseRec(this); }
  // 0 an ordinary record, 1 an RK number, 2 a blank.
  virtual int32_t CellType() const { return 0; }

  int32_t TotalSizeNoHeaders() const override { return 4; }
  int32_t TotalSize() const override { return TotalSizeNoHeaders() + TRecordHeader::Len; }
};

// A cell value record. SaveToStream writes only the value bytes: the cell
// entry writes the header, row, column and XF before them.
class TCellRecord : public TBaseRowColRecord {
 public:
  virtual TCellValue GetValue(const IRecordCells* cells) const;
  // Formula records answer true; row lists keep the formula cache in step.
  virtual bool IsFormula() const { return false; }
  using TBaseRowColRecord::AsCellRecord;
  TCellRecord* AsCellRecord() override { return this; }
  // The record as a formula record, or null.
  virtual TFormulaRecord* AsFormula() { return nullptr; }
  const TFormulaRecord* AsFormula() const { return const_cast<TCellRecord*>(this)->AsFormula(); }
  // A fast numeric view; error is 255 (cast) when the value is no error.
  virtual double GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const = 0;

  // The three pieces of a joined MULRK/MULBLANK record; nothing here.
  virtual void SaveFirstMul(IDataStream&, TSaveData&, int32_t /*row*/, int32_t /*col*/, int32_t /*xf*/,
                            int32_t /*totalSize*/) {}
  virtual void SaveMidMul(IDataStream&, int32_t /*xf*/, TSaveData&) {}
  virtual void SaveLastMul(IDataStream&, int32_t /*col*/, int32_t /*xf*/, TSaveData&) {}
  virtual int32_t TotalSizeFirst() const { return TotalSize(); }
  virtual int32_t TotalSizeMid() const { return TotalSize(); }
  virtual int32_t TotalSizeLast() const { return TotalSize(); }

  // The value part of the cell in a Pocket Excel file; nothing here.
  virtual void SavePxlValue(TPxlStream&) const {}
  // A record that writes its whole Pocket Excel cell itself (a formula may
  // be written as its value) does so and answers true.
  virtual bool SavePxlCell(TPxlStream&, int32_t /*row*/, int32_t /*col*/, int32_t /*xf*/, TPxlSaveData&) const {
    return false;
  }

  int32_t TotalSizeNoHeaders() const override { return 6; }
};

// The numeric code 255 that stands for "no error".
inline TZozFormulaErrorValue NoZozError() { return static_cast<TZozFormulaErrorValue>(255); }

class TNumberRecord : public TCellRecord {
 public:
  static constexpr uint16_t RecordId = 0x0203;
  // From loaded data: the double at offset 6.
  explicit TNumberRecord(const TBytes& data);
  explicit TNumberRecord(double value) : NumValue(value) {}

  double NumValue = 0;

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override { return std::make_unique<TNumberRecord>(NumValue); }
  int32_t Get_GetId() const override { return RecordId; }
  bool Get_IsNaN() const override;
  uint8_t GetPxlId() const override { return 3; }
  TCellValue GetValue(const IRecordCells* cells) const override;
  double GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const override;
  // A subnormal number is written as +0.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  void SavePxlValue(TPxlStream& pxlStream) const override;
  // An infinite or NaN number is written as a #NUM! BOOLERR of 8 bytes.
  int32_t TotalSizeNoHeaders() const override { return Get_IsNaN() ? 8 : 14; }
};

class TRKRecord : public TCellRecord {
 public:
  static constexpr uint16_t RecordId = 0x027E;
  // From loaded data: the RK at offset 6.
  explicit TRKRecord(const TBytes& data);
  // Raises ErrInvalidCellValue for a number without RK encoding.
  explicit TRKRecord(double value);

  int32_t RK = 0;

  static bool EncodeRK(double value, int32_t& rk);
  static bool IsRK(double value) {
    int32_t rk;
    return EncodeRK(value, rk);
  }
  static double GetValue(int32_t rk);

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override;
  int32_t Get_GetId() const override { return RecordId; }
  int32_t CellType() const override { return 1; }
  uint8_t GetPxlId() const override { return 3; }
  TCellValue GetValue(const IRecordCells* cells) const override;
  double GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const override;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  int32_t TotalSizeNoHeaders() const override { return 10; }

 private:
  TRKRecord() = default;
};

class TBoolErrRecord : public TCellRecord {
 public:
  static constexpr uint16_t RecordId = 0x0205;
  // From loaded data: bytes 6 and 7.
  explicit TBoolErrRecord(const TBytes& data);
  explicit TBoolErrRecord(bool value) : BoolErr(value ? 1 : 0), ErrFlag(0) {}
  explicit TBoolErrRecord(TZozFormulaErrorValue error) : BoolErr(uint8_t(error)), ErrFlag(1) {}
  TBoolErrRecord(uint8_t value, uint8_t flag) : BoolErr(value), ErrFlag(flag) {}

  uint8_t BoolErr = 0;
  uint8_t ErrFlag = 0;

  // Codes of 48 and above become #VALUE! unless new errors are allowed; a
  // code that is no error value becomes #N/A.
  static TZozFormulaErrorValue ErrCodeToZozFormulaErrorValue(int32_t code, bool allowNewErrors);

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override {
    return std::make_unique<TBoolErrRecord>(BoolErr, ErrFlag);
  }
  int32_t Get_GetId() const override { return RecordId; }
  uint8_t GetPxlId() const override { return 5; }
  TCellValue GetValue(const IRecordCells* cells) const override;
  double GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const override;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
  void SavePxlValue(TPxlStream& pxlStream) const override;
  int32_t TotalSizeNoHeaders() const override { return 8; }

 private:
  uint8_t SavedValue() const { return ErrFlag && BoolErr >= 48 ? 15 : BoolErr; }
};

// The one blank of the process: every blank cell points to it; it is
// never freed by a cell and never changes.
class TBlankRecord : public TCellRecord {
 public:
  static constexpr uint16_t RecordId = 0x0201;
  static TBlankRecord* Instance();

  // Hands back the shared instance itself; the caller's holder must free
  // through ReleaseRec (which leaves it alone).
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override;
  void ReleaseRecVirt() override {}
  int32_t Get_GetId() const override { return RecordId; }
  int32_t CellType() const override { return 2; }
  uint8_t GetPxlId() const override { return 1; }
  double GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const override;
  void SaveToStream(IDataStream&, TSaveData&, int32_t) override {}

  void SaveFirstMul(IDataStream& dataStream, TSaveData& saveData, int32_t row, int32_t col, int32_t xf,
                    int32_t totalSize) override;
  void SaveMidMul(IDataStream& dataStream, int32_t xf, TSaveData& saveData) override;
  void SaveLastMul(IDataStream& dataStream, int32_t col, int32_t xf, TSaveData& saveData) override;
  int32_t TotalSizeFirst() const override { return 10; }
  int32_t TotalSizeMid() const override { return 2; }
  int32_t TotalSizeLast() const override { return 4; }

 private:
  TBlankRecord() = default;
};

// One entry of a row list: the column and XF packed with the IsRK and
// IsNumber bits, and either the cell's record, an inline RK number or an
// inline double. An inline double is saved as a NUMBER record would be; a
// cell without a record (RK or double) answers null to Get_AsRecord.
struct TCell {
  static constexpr uint32_t IsRKBit = 0x80000000u;
  static constexpr uint32_t IsNumberBit = 0x40000000u;
  static constexpr uint32_t InlineBits = IsRKBit | IsNumberBit;
  static constexpr int32_t MaxCol = 16383;

  uint32_t ColAndXF = 0;
  union {
    TBaseRowColRecord* Rec;
    int32_t RK;
    double Number;
  } RecOrRK = {nullptr};

  TCell() = default;
  // Takes the record over; an RK record is absorbed into the entry and
  // freed at once. A column outside 0..16383 or an XF outside 0..65535 is
  // refused (ErrExcelInvalid), so it can never spill into the RK bit.
  static TCell Create(int32_t col, int32_t xf, TBaseRowColRecord* record);
  static TCell Create(int32_t col, int32_t xf, std::unique_ptr<TBaseRowColRecord> record) {
    return Create(col, xf, record.release());
  }
  static TCell CreateRK(int32_t col, int32_t xf, int32_t rk);
  // A number without a record: RK when it encodes, else the double inline.
  // A value that is not finite gets a NUMBER record, which saves it as #NUM!.
  static TCell CreateNumber(int32_t col, int32_t xf, double value);
  static TCell CreateBlank(int32_t col, int32_t xf) { return Create(col, xf, TBlankRecord::Instance()); }

  // The same cell with its record deep-copied (an RK number is copied as is).
  TCell Clone(TSheetInfo* sheetInfo) const;
  TCell Clone(TSheetInfo* sheetInfo, int32_t col) const { return Clone(sheetInfo).ChangeCol(col); }
  TCell Clone(TSheetInfo* sheetInfo, int32_t col, int32_t xf) const { return Clone(sheetInfo, col).ChangeXF(xf); }
  // The same record with a new XF or column.
  TCell ChangeXF(int32_t xf) const;
  TCell ChangeCol(int32_t col) const;
  TCell IncCol(int32_t delta) const { return ChangeCol(Get_Col() + delta); }

  bool IsRK() const { return (ColAndXF & IsRKBit) != 0; }
  // An inline double (not RK).
  bool IsNumber() const { return (ColAndXF & IsNumberBit) != 0; }
  // RK or double: the entry holds its value and no record.
  bool IsInline() const { return (ColAndXF & InlineBits) != 0; }
  int32_t Get_Col() const { return int32_t((ColAndXF >> 16) & 0x3FFF); }
  int32_t Get_XF() const { return int32_t(ColAndXF & 0xFFFF); }
  bool Get_IsCell() const { return IsInline() || Get_AsCell() != nullptr; }
  bool Get_IsBlank() const { return !IsInline() && RecOrRK.Rec && RecOrRK.Rec->CellType() == 2; }
  bool Get_IsEmpty() const { return ColAndXF == 0 && RecOrRK.Rec == nullptr; }
  bool Get_HasValue() const { return IsInline() || RecOrRK.Rec != nullptr; }
  bool Get_NullValue() const { return !Get_HasValue(); }
  TBaseRowColRecord* Get_AsRecord() const { return IsInline() ? nullptr : RecOrRK.Rec; }
  TCellRecord* Get_AsCell() const {
    return IsInline() || RecOrRK.Rec == nullptr ? nullptr : RecOrRK.Rec->AsCellRecord();
  }
  TSSTEntry* Get_AsLabel() const;
  bool IsxLabel() const { return !IsInline() && RecOrRK.Rec && RecOrRK.Rec->Get_GetId() == 0x0204; }
  bool Get_AllowCopyOnOnlyFormula() const {
    return !IsInline() && RecOrRK.Rec && RecOrRK.Rec->Get_AllowCopyOnOnlyFormula();
  }
  // The number of an RK entry, an inline double or a NUMBER record; false
  // for any other cell.
  bool TryGetNumber(double& value) const;

  TCellValue GetValue(const IRecordCells* cells) const;
  double GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const;
  int32_t TotalSize() const;
  int32_t TotalSizeNoHeaders() const;
  int32_t TotalSizeFirst() const;
  int32_t TotalSizeMid() const;
  int32_t TotalSizeLast() const;
  void FreeRec() const;

  // xfMode: 1 the cell's BIFF8 XF, -1 the word 0 in its place, 0 no XF word.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row, int32_t xfMode) const;
  // Size of SaveToStream with the same XF mode.
  int32_t SavedSize(int32_t xfMode) const;
  void WriteNaN(IDataStream& dataStream, TSaveData& saveData, int32_t row, int32_t xfMode) const;
  bool CanJoinNext(const TCell& next, int32_t lastCol) const;
  void SaveFirstMul(IDataStream& dataStream, TSaveData& saveData, int32_t row, int32_t totalSize) const;
  void SaveMidMul(IDataStream& dataStream, TSaveData& saveData) const;
  void SaveLastMul(IDataStream& dataStream, TSaveData& saveData) const;
  bool PxlRecordIsValid(int32_t row) const { return row >= 0 && row <= 16383 && Get_Col() <= 255; }
  // Cells the Pocket Excel format cannot hold are left out and reported
  // through the trace.
  void SaveToPxl(TPxlStream& pxlStream, int32_t row, TPxlSaveData& saveData, bool writeCol, int32_t xfMode) const;

 private:
  void WriteXF(IDataStream& dataStream, TSaveData& saveData, int32_t xfMode) const;
};
static_assert(sizeof(TCell) == 16, "a cell entry is two machine words");

// The formula record of a cell entry, or null.
inline TFormulaRecord* AsFormulaOrNull(const TCell& cell) {
  TCellRecord* record = cell.Get_AsCell();
  return record != nullptr ? record->AsFormula() : nullptr;
}

// A loaded MULBLANK or MULRK record, kept only until it is split.
class TMultipleValueRecord : public TxBaseRecord {
 public:
  TMultipleValueRecord(int32_t id, TBytes data, const TBiff8XFMap* xfMap,
                       std::unique_ptr<TContinueRecord>& continueRec)
      : TxBaseRecord(id, std::move(data), continueRec), XFMap(xfMap) {}

  int32_t CurrentCol = 0;
  const TBiff8XFMap* XFMap;

  virtual bool Eof() const = 0;
  // The next cell; a column outside the sheet is refused (ErrExcelInvalid).
  virtual TCell ExtractOneRecord() = 0;
  int32_t Row() const { return GetWord(0); }

 protected:
  int32_t NextColumn() const;
  int32_t MapXF(int32_t xf) const;
};

class TMulBlankRecord : public TMultipleValueRecord {
 public:
  static constexpr uint16_t RecordId = 0x00BE;
  using TMultipleValueRecord::TMultipleValueRecord;
  bool Eof() const override { return 2 * (int64_t(CurrentCol) + 1) + 4 >= DataSize(); }
  TCell ExtractOneRecord() override;
};

class TMulRKRecord : public TMultipleValueRecord {
 public:
  static constexpr uint16_t RecordId = 0x00BD;
  static constexpr int32_t SizeOfRK = 6;
  using TMultipleValueRecord::TMultipleValueRecord;
  bool Eof() const override { return 6 * (int64_t(CurrentCol) + 1) + 4 >= DataSize(); }
  TCell ExtractOneRecord() override;
};

}  // namespace dedodiv
