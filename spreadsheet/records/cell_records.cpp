// Cell records and the cell entry. RK numbers: the float form keeps the
// upper half of a double whose lower bits are zero, the integer form a
// 30-bit integer; bit 0 marks a value stored ×100. Numbers that are infinite
// or NaN never reach a file as numbers: they are written as #NUM!.

#include "spreadsheet/records/cell_records.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

namespace {

void WriteDouble(IDataStream& dataStream, double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  dataStream.Write32(uint32_t(bits));
  dataStream.Write32(uint32_t(bits >> 32));
}

void WritePxlDouble(TPxlStream& pxlStream, double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(bits >> (8 * i));
  pxlStream.Write(b, 8);
}

}  // namespace

TCellValue TCellRecord::GetValue(const IRecordCells*) const { return TCellValue(); }

// --- NUMBER ---

TNumberRecord::TNumberRecord(const TBytes& data) {
  const uint64_t bits = uint64_t(byte_fields::GetCardinal(data, 6)) | (uint64_t(byte_fields::GetCardinal(data, 10)) << 32);
  NumValue = std::bit_cast<double>(bits);
}

bool TNumberRecord::Get_IsNaN() const { return !std::isfinite(NumValue); }

TCellValue TNumberRecord::GetValue(const IRecordCells*) const { return TCellValue(NumValue); }

double TNumberRecord::GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const {
  kind = TCellValueType::Number;
  error = NoZozError();
  return NumValue;
}

void TNumberRecord::SaveToStream(IDataStream& dataStream, TSaveData&, int32_t) {
  WriteDouble(dataStream, ZozUtils::IsSubnormal(NumValue) ? 0.0 : NumValue);
}

void TNumberRecord::SavePxlValue(TPxlStream& pxlStream) const { WritePxlDouble(pxlStream, NumValue); }

// --- RK ---

TRKRecord::TRKRecord(const TBytes& data) : RK(int32_t(byte_fields::GetCardinal(data, 6))) {}

TRKRecord::TRKRecord(double value) {
  if (!EncodeRK(value, RK))
    TZozMessages::ThrowException(TZozErr::ErrInvalidCellValue, {TFormulaMessages::FloatToString(value)});
}

bool TRKRecord::EncodeRK(double value, int32_t& rk) {
  if (!std::isfinite(value) || value > 1e300 || value < -1e300) return false;
  if (value == 0) value = 0;  // negative zero is stored as positive zero
  for (int32_t m = 0; m <= 1; ++m) {
    const double a = m == 0 ? value : value * 100;
    if (!std::isfinite(a)) return false;
    // A number a hundred times the value can be whole where the value is
    // not that whole number over a hundred (0.09999999999999999 times 100
    // is 10): such a form would read back as another number.
    const uint64_t bits = std::bit_cast<uint64_t>(a);
    if ((bits & 0xFFFFFFFFu) == 0 && ((bits >> 32) & 3) == 0) {
      const int32_t candidate = int32_t(uint32_t(bits >> 32) + uint32_t(m));
      if (GetValue(candidate) == value) {
        rk = candidate;
        return true;
      }
    }
    if (a == std::trunc(a) && a >= -536870912.0 && a <= 536870911.0) {
      const int32_t candidate = int32_t(uint32_t(int32_t(a)) * 4u + uint32_t(m) + 2u);
      if (GetValue(candidate) == value) {
        rk = candidate;
        return true;
      }
    }
  }
  return false;
}

double TRKRecord::GetValue(int32_t rk) {
  double value;
  if (rk & 2)
    value = double(rk >> 2);
  else
    value = std::bit_cast<double>(uint64_t(uint32_t(rk) & ~3u) << 32);
  if (rk & 1) value /= 100;
  return value;
}

std::unique_ptr<TBaseRecord> TRKRecord::DoCopyTo(TSheetInfo*) const {
  std::unique_ptr<TRKRecord> copy(new TRKRecord());
  copy->RK = RK;
  return copy;
}

TCellValue TRKRecord::GetValue(const IRecordCells*) const { return TCellValue(GetValue(RK)); }

double TRKRecord::GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const {
  kind = TCellValueType::Number;
  error = NoZozError();
  return GetValue(RK);
}

void TRKRecord::SaveToStream(IDataStream& dataStream, TSaveData&, int32_t) { dataStream.Write32(uint32_t(RK)); }

// --- BOOLERR ---

TBoolErrRecord::TBoolErrRecord(const TBytes& data)
    : BoolErr(byte_fields::GetByte(data, 6)), ErrFlag(byte_fields::GetByte(data, 7)) {}

TZozFormulaErrorValue TBoolErrRecord::ErrCodeToZozFormulaErrorValue(int32_t code, bool allowNewErrors) {
  if (!allowNewErrors && code >= 48) return TZozFormulaErrorValue::ErrValue;
  if (IsValidFormulaErrorCode(code)) return TZozFormulaErrorValue(code);
  return TZozFormulaErrorValue::ErrNA;
}

TCellValue TBoolErrRecord::GetValue(const IRecordCells*) const {
  if (ErrFlag == 0) return TCellValue(BoolErr != 0);
  return TCellValue(ErrCodeToZozFormulaErrorValue(BoolErr, true));
}

double TBoolErrRecord::GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const {
  if (ErrFlag == 0) {
    kind = TCellValueType::Boolean;
    error = NoZozError();
    return BoolErr != 0 ? 1.0 : 0.0;
  }
  kind = TCellValueType::Error;
  error = ErrCodeToZozFormulaErrorValue(BoolErr, true);
  return 0.0;
}

void TBoolErrRecord::SaveToStream(IDataStream& dataStream, TSaveData&, int32_t) {
  const uint8_t bytes[2] = {SavedValue(), ErrFlag};
  dataStream.Write(bytes, 2);
}

void TBoolErrRecord::SavePxlValue(TPxlStream& pxlStream) const {
  pxlStream.WriteByte(SavedValue());
  pxlStream.WriteByte(ErrFlag);
}

// --- BLANK ---

TBlankRecord* TBlankRecord::Instance() {
  static TBlankRecord* const instance = new TBlankRecord();  // never freed: shared by every workbook
  return instance;
}

std::unique_ptr<TBaseRecord> TBlankRecord::DoCopyTo(TSheetInfo*) const {
  return std::unique_ptr<TBaseRecord>(Instance());
}

double TBlankRecord::GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const {
  kind = TCellValueType::Empty;
  error = NoZozError();
  return 0.0;
}

void TBlankRecord::SaveFirstMul(IDataStream& dataStream, TSaveData& saveData, int32_t row, int32_t col, int32_t xf,
                                int32_t totalSize) {
  dataStream.WriteHeader(0x00BE, uint16_t(totalSize - TRecordHeader::Len));
  dataStream.WriteRow(row);
  dataStream.WriteCol(col);
  dataStream.Write16(uint16_t(saveData.GetBiff8FromCellXF(xf)));
}

void TBlankRecord::SaveMidMul(IDataStream& dataStream, int32_t xf, TSaveData& saveData) {
  dataStream.Write16(uint16_t(saveData.GetBiff8FromCellXF(xf)));
}

void TBlankRecord::SaveLastMul(IDataStream& dataStream, int32_t col, int32_t xf, TSaveData& saveData) {
  Biff8Utils::CheckCol(col);
  dataStream.Write16(uint16_t(saveData.GetBiff8FromCellXF(xf)));
  dataStream.WriteCol(col);
}

// --- TCell ---

namespace {
uint32_t PackColAndXF(int32_t col, int32_t xf) {
  if (col < 0 || col > TCell::MaxCol || xf < 0 || xf > 0xFFFF) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  return (uint32_t(col) << 16) | uint32_t(xf);
}
}  // namespace

TCell TCell::Create(int32_t col, int32_t xf, TBaseRowColRecord* record) {
  TCell c;
  uint32_t packed;
  try {
    packed = PackColAndXF(col, xf);
  } catch (...) {
    TBaseRecord::ReleaseRec(record);  // the entry took the record over
    throw;
  }
  if (record && record->CellType() == 1) {
    const int32_t rk = static_cast<TRKRecord*>(record)->RK;
    TBaseRecord::ReleaseRec(record);
    return CreateRK(col, xf, rk);
  }
  c.ColAndXF = packed;
  c.RecOrRK.Rec = record;
  return c;
}

TCell TCell::CreateRK(int32_t col, int32_t xf, int32_t rk) {
  TCell c;
  c.ColAndXF = PackColAndXF(col, xf) | IsRKBit;
  c.RecOrRK.RK = rk;
  return c;
}

TCell TCell::CreateNumber(int32_t col, int32_t xf, double value) {
  int32_t rk = 0;
  if (TRKRecord::EncodeRK(value, rk)) return CreateRK(col, xf, rk);
  if (!std::isfinite(value)) return Create(col, xf, new TNumberRecord(value));
  TCell c;
  c.ColAndXF = PackColAndXF(col, xf) | IsNumberBit;
  c.RecOrRK.Number = value;
  return c;
}

bool TCell::TryGetNumber(double& value) const {
  if (IsRK()) {
    value = TRKRecord::GetValue(RecOrRK.RK);
    return true;
  }
  if (IsNumber()) {
    value = RecOrRK.Number;
    return true;
  }
  if (!RecOrRK.Rec || RecOrRK.Rec->Get_GetId() != TNumberRecord::RecordId) return false;
  value = static_cast<const TNumberRecord*>(RecOrRK.Rec)->NumValue;
  return true;
}

TCell TCell::Clone(TSheetInfo* sheetInfo) const {
  if (IsInline() || !RecOrRK.Rec) return *this;
  TCell c = *this;
  c.RecOrRK.Rec = static_cast<TBaseRowColRecord*>(RecOrRK.Rec->DoCopyTo(sheetInfo).release());
  return c;
}

TCell TCell::ChangeXF(int32_t xf) const {
  TCell c = *this;
  c.ColAndXF = (ColAndXF & InlineBits) | PackColAndXF(Get_Col(), xf);
  return c;
}

TCell TCell::ChangeCol(int32_t col) const {
  TCell c = *this;
  c.ColAndXF = (ColAndXF & InlineBits) | PackColAndXF(col, Get_XF());
  return c;
}

TSSTEntry* TCell::Get_AsLabel() const { return IsInline() ? nullptr : dynamic_cast<TSSTEntry*>(RecOrRK.Rec); }

TCellValue TCell::GetValue(const IRecordCells* cells) const {
  if (IsRK()) return TCellValue(TRKRecord::GetValue(RecOrRK.RK));
  if (IsNumber()) return TCellValue(RecOrRK.Number);
  if (TCellRecord* rec = Get_AsCell()) return rec->GetValue(cells);
  return TCellValue();
}

double TCell::GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const {
  if (IsRK()) {
    kind = TCellValueType::Number;
    error = NoZozError();
    return TRKRecord::GetValue(RecOrRK.RK);
  }
  if (IsNumber()) {
    kind = TCellValueType::Number;
    error = NoZozError();
    return RecOrRK.Number;
  }
  if (TCellRecord* rec = Get_AsCell()) return rec->GetNumericValue(kind, error);
  kind = TCellValueType::Empty;
  error = NoZozError();
  return 0;
}

// An inline double is written as a NUMBER record: 14 bytes after the header.
int32_t TCell::TotalSize() const {
  return IsRK() ? 14 : IsNumber() ? 18 : RecOrRK.Rec ? RecOrRK.Rec->TotalSize() : 0;
}
int32_t TCell::TotalSizeNoHeaders() const {
  return IsRK() ? 10 : IsNumber() ? 14 : RecOrRK.Rec ? RecOrRK.Rec->TotalSizeNoHeaders() : 0;
}
int32_t TCell::TotalSizeFirst() const {
  if (IsRK()) return 14;
  TCellRecord* rec = Get_AsCell();
  return rec ? rec->TotalSizeFirst() : TotalSize();
}
int32_t TCell::TotalSizeMid() const {
  if (IsRK()) return 6;
  TCellRecord* rec = Get_AsCell();
  return rec ? rec->TotalSizeMid() : TotalSize();
}
int32_t TCell::TotalSizeLast() const {
  if (IsRK()) return 8;
  TCellRecord* rec = Get_AsCell();
  return rec ? rec->TotalSizeLast() : TotalSize();
}

void TCell::FreeRec() const {
  if (!IsInline() && RecOrRK.Rec) RecOrRK.Rec->FreeRec();
}

void TCell::WriteXF(IDataStream& dataStream, TSaveData& saveData, int32_t xfMode) const {
  if (xfMode == 1)
    dataStream.Write16(uint16_t(saveData.GetBiff8FromCellXF(Get_XF())));
  else if (xfMode == -1)
    dataStream.Write16(0);
}

int32_t TCell::SavedSize(int32_t xfMode) const {
  if (!Get_HasValue()) return 0;
  return TotalSize() - (xfMode == 0 ? 2 : 0);
}

void TCell::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row, int32_t xfMode) const {
  Biff8Utils::CheckRow(row);
  Biff8Utils::CheckCol(Get_Col());
  const int32_t noXF = xfMode == 0 ? 2 : 0;
  if (IsRK()) {
    dataStream.WriteHeader(TRKRecord::RecordId, uint16_t(10 - noXF));
  } else if (IsNumber()) {
    dataStream.WriteHeader(TNumberRecord::RecordId, uint16_t(14 - noXF));
  } else {
    TBaseRowColRecord* rec = RecOrRK.Rec;
    if (!rec) return;
    if (rec->Get_IsNaN()) {
      WriteNaN(dataStream, saveData, row, xfMode);
      return;
    }
    dataStream.WriteHeader(uint16_t(rec->Get_GetId()), uint16_t(rec->TotalSizeNoHeaders() - noXF));
  }
  dataStream.Write16(uint16_t(row));
  dataStream.Write16(uint16_t(Get_Col()));
  WriteXF(dataStream, saveData, xfMode);
  if (IsRK())
    dataStream.Write32(uint32_t(RecOrRK.RK));
  else if (IsNumber())
    WriteDouble(dataStream, ZozUtils::IsSubnormal(RecOrRK.Number) ? 0.0 : RecOrRK.Number);
  else
    RecOrRK.Rec->SaveToStream(dataStream, saveData, row);
}

void TCell::WriteNaN(IDataStream& dataStream, TSaveData& saveData, int32_t row, int32_t xfMode) const {
  dataStream.WriteHeader(TBoolErrRecord::RecordId, uint16_t(xfMode == 0 ? 6 : 8));
  dataStream.WriteRow(row);
  dataStream.WriteCol(Get_Col());
  WriteXF(dataStream, saveData, xfMode);
  const uint8_t numError[2] = {uint8_t(TZozFormulaErrorValue::ErrNum), 1};
  dataStream.Write(numError, 2);
}

bool TCell::CanJoinNext(const TCell& next, int32_t lastCol) const {
  if (next.Get_Col() != Get_Col() + 1 || next.Get_Col() > lastCol) return false;
  return (IsRK() && next.IsRK()) || (Get_IsBlank() && next.Get_IsBlank());
}

void TCell::SaveFirstMul(IDataStream& dataStream, TSaveData& saveData, int32_t row, int32_t totalSize) const {
  if (IsRK()) {
    dataStream.WriteHeader(0x00BD, uint16_t(totalSize - TRecordHeader::Len));
    dataStream.WriteRow(row);
    dataStream.WriteCol(Get_Col());
    dataStream.Write16(uint16_t(saveData.GetBiff8FromCellXF(Get_XF())));
    dataStream.Write32(uint32_t(RecOrRK.RK));
  } else if (TCellRecord* rec = Get_AsCell()) {
    rec->SaveFirstMul(dataStream, saveData, row, Get_Col(), Get_XF(), totalSize);
  }
}

void TCell::SaveMidMul(IDataStream& dataStream, TSaveData& saveData) const {
  if (IsRK()) {
    dataStream.Write16(uint16_t(saveData.GetBiff8FromCellXF(Get_XF())));
    dataStream.Write32(uint32_t(RecOrRK.RK));
  } else if (TCellRecord* rec = Get_AsCell()) {
    rec->SaveMidMul(dataStream, Get_XF(), saveData);
  }
}

void TCell::SaveLastMul(IDataStream& dataStream, TSaveData& saveData) const {
  if (IsRK()) {
    Biff8Utils::CheckCol(Get_Col());
    dataStream.Write16(uint16_t(saveData.GetBiff8FromCellXF(Get_XF())));
    dataStream.Write32(uint32_t(RecOrRK.RK));
    dataStream.WriteCol(Get_Col());
  } else if (TCellRecord* rec = Get_AsCell()) {
    rec->SaveLastMul(dataStream, Get_Col(), Get_XF(), saveData);
  }
}

void TCell::SaveToPxl(TPxlStream& pxlStream, int32_t row, TPxlSaveData& saveData, bool writeCol,
                      int32_t xfMode) const {
  if (!PxlRecordIsValid(row)) {
    if (TDedoDivTrace::Get_HasListeners()) {
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::PxlDataDropped,
          StringFormatInvariant(u"The cell at row {0}, column {1} is outside what a Pocket Excel file holds and was not saved.",
                                {int64_t(row) + 1, Get_Col() + 1})));
    }
    return;
  }
  TCellRecord* rec = Get_AsCell();
  if (!IsInline() && !rec) return;
  if (!IsInline() && rec->SavePxlCell(pxlStream, row, Get_Col(), Get_XF(), saveData)) return;
  pxlStream.WriteByte(IsInline() ? 3 : rec->GetPxlId());
  pxlStream.Write16(uint16_t(row));
  if (writeCol) pxlStream.WriteByte(uint8_t(Get_Col()));
  if (xfMode == 1) pxlStream.Write16(uint16_t(saveData.GetBiff8FromCellXF(Get_XF())));
  if (IsRK())
    WritePxlDouble(pxlStream, TRKRecord::GetValue(RecOrRK.RK));
  else if (IsNumber())
    WritePxlDouble(pxlStream, RecOrRK.Number);
  else
    rec->SavePxlValue(pxlStream);
}

// --- MULBLANK / MULRK ---

int32_t TMultipleValueRecord::NextColumn() const {
  const int32_t col = GetWord(2) + CurrentCol;
  if (col > TCell::MaxCol) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  return col;
}

int32_t TMultipleValueRecord::MapXF(int32_t xf) const { return XFMap ? XFMap->GetCellXF2007(xf) : xf; }

TCell TMulBlankRecord::ExtractOneRecord() {
  const int32_t col = NextColumn();
  const int32_t xf = MapXF(GetWord(4 + 2 * CurrentCol));
  TCell cell = TCell::CreateBlank(col, xf);
  ++CurrentCol;
  return cell;
}

TCell TMulRKRecord::ExtractOneRecord() {
  const int32_t col = NextColumn();
  TBytes one(10);
  byte_fields::SetWord(one, 0, GetWord(0));
  byte_fields::SetWord(one, 2, uint16_t(col));
  const int32_t at = 4 + SizeOfRK * CurrentCol;
  byte_fields::SetWord(one, 4, GetWord(at));
  byte_fields::SetCardinal(one, 6, GetCardinal(at + 2));
  TCell cell = TCell::Create(col, MapXF(byte_fields::GetWord(one, 4)), std::make_unique<TRKRecord>(one));
  ++CurrentCol;
  return cell;
}

}  // namespace dedodiv
