// Sheet option records. SHEETEXT keeps the tab colour decoded and writes
// its 40 bytes afresh; the others keep their bytes.

#include "spreadsheet/records/sheet_option_records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {

void TGutsRecord::SetLevel(int32_t widthPos, int32_t countPos, int32_t level) {
  int32_t width = 0, count = 0;
  if (level > 7) {
    width = 113;
    count = 8;
  } else if (level > 0) {
    width = 12 * level + 29;
    count = level + 1;
  }
  SetWord(widthPos, width);
  SetWord(countPos, count);
}

TDefaultRowHeightRecord::TDefaultRowHeightRecord() : TParsedRecord(RecordId, TBytes(4, 0)) { SetWord(2, 255); }

void TDefaultRowHeightRecord::Set_Height(int32_t height) {
  SetWord(2, std::clamp(height, 0, 8190));
  FExactHeight = 0;
}

void TDefaultRowHeightRecord::SetExactHeight(double points) {
  // Millionths of a point in a twip (a twentieth of a point).
  constexpr int64_t microPointsPerTwip = 50000;
  FExactHeight = 0;
  if (!(points >= 0 && points * 20 <= 8190)) return;
  const int64_t micro = std::llround(points * 1e6);
  // Kept only where it is finer than the twips and truncates to them.
  if (micro / microPointsPerTwip != Get_Height() || micro % microPointsPerTwip == 0) return;
  FExactHeight = uint32_t(micro);
}

double TDefaultRowHeightRecord::HeightInPoints() const {
  return FExactHeight != 0 ? double(FExactHeight) / 1e6 : Get_Height() / 20.0;
}

void TDefaultRowHeightRecord::SaveToPxl(TPxlStream& pxlStream, int32_t, TPxlSaveData&) {
  pxlStream.WriteByte(0x25);
  pxlStream.Write16((Get_Flags() & 0x02) ? 1 : 0);
  pxlStream.Write(Data.data() + 2, 2);
}

TWsBool TWsBool::Init() {
  TWsBool w;
  w.ShowAutoBreaks = w.RowSumsBelow = w.ColSumsRight = w.DspGuts = true;
  return w;
}

TWsBool TWsBoolRecord::GetData(const TBytes& data) {
  const uint16_t v = byte_fields::GetWord(data, 0);
  auto b = [v](int n) { return (v & (1u << n)) != 0; };
  TWsBool w;
  w.ShowAutoBreaks = b(0);
  w.Dialog = b(4);
  w.ApplyStyles = b(5);
  w.RowSumsBelow = b(6);
  w.ColSumsRight = b(7);
  w.FitToPage = b(8);
  w.DspGuts = b(10) || b(11);
  w.SyncHoriz = b(12);
  w.SyncVert = b(13);
  w.AltExprEval = b(14);
  w.AltFormulaEntry = b(15);
  return w;
}

void TWsBoolRecord::SaveWsBool(IDataStream& dataStream, const TWsBool& w) {
  uint16_t v = 0;
  auto set = [&v](bool on, int n) {
    if (on) v = uint16_t(v | (1u << n));
  };
  set(w.ShowAutoBreaks, 0);
  set(w.Dialog, 4);
  set(w.ApplyStyles, 5);
  set(w.RowSumsBelow, 6);
  set(w.ColSumsRight, 7);
  set(w.FitToPage, 8);
  set(w.DspGuts, 10);
  set(w.SyncHoriz, 12);
  set(w.SyncVert, 13);
  set(w.AltExprEval, 14);
  set(w.AltFormulaEntry, 15);
  dataStream.WriteHeader(RecordId, 2);
  dataStream.Write16(v);
}

void TDefColWidthRecord::SaveRecord(IDataStream& dataStream, int32_t width) {
  dataStream.WriteHeader(RecordId, 2);
  dataStream.Write16(uint16_t(std::clamp(width, 0, 255)));
}

void TDefColWidthRecord::SaveToPxl(TPxlStream& pxlStream, int32_t width) {
  pxlStream.WriteByte(0x55);
  pxlStream.Write16(0);
  pxlStream.Write16(uint16_t(std::clamp(width, 0, 255) << 8));
  pxlStream.Write16(0);
}

TSheetExtRecord::TSheetExtRecord(int32_t id, const TBytes& data) : Id(id) {
  const uint32_t paletteIndex = byte_fields::GetCardinal(data, 16) & 0x7F;
  SheetColor = TExcelColor::FromBiff8ColorIndex(int32_t(paletteIndex));
  if (data.size() >= 40) {
    if ((byte_fields::GetCardinal(data, 20) & 0x7F) == paletteIndex)
      SheetColor = TExcelColor::FromBiff8(std::span<const uint8_t>(data), 24, 32, 28, 28, false, -1);
    CondFmtCalc = (data[20] & 0x80) != 0;
    NotPublished = (data[21] & 0x01) != 0;
  }
}

TSheetExtRecord::TSheetExtRecord(const TExcelColor& color) : SheetColor(color) {}

std::unique_ptr<TBaseRecord> TSheetExtRecord::DoCopyTo(TSheetInfo*) const {
  auto copy = std::make_unique<TSheetExtRecord>(SheetColor);
  copy->Id = Id;
  copy->CondFmtCalc = CondFmtCalc;
  copy->NotPublished = NotPublished;
  return copy;
}

void TSheetExtRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t) {
  uint32_t kind = 0, value = 0;
  int32_t p = SheetColor.GetBiff8ColorIndex(saveData.Palette, TAutomaticColor::SheetTab);
  if (p < 8 || p >= 64) p = 127;
  switch (SheetColor.Get_ColorType()) {
    case TColorType::Automatic:
      break;
    case TColorType::RGB: {
      const int64_t rgb = SheetColor.Get_RGB();
      kind = 2;
      value = uint32_t((rgb >> 16) & 0xFF) | (uint32_t((rgb >> 8) & 0xFF) << 8) | (uint32_t(rgb & 0xFF) << 16) |
              0xFF000000u;
      break;
    }
    case TColorType::Theme:
      kind = 3;
      value = uint32_t(SheetColor.ThemeAsByte());
      break;
    case TColorType::Indexed:
      kind = 1;
      value = uint32_t(p);
      break;
    default:
      XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  }
  uint32_t options = uint32_t(p);
  if (CondFmtCalc) options |= 0x80;
  if (NotPublished) options |= 0x100;
  const double tint = SheetColor.Get_Tint();
  const uint64_t tintBits = std::bit_cast<uint64_t>(tint);
  dataStream.WriteHeader(uint16_t(Id), 40);
  dataStream.Write16(uint16_t(Id));
  const uint8_t zeros[10] = {};
  dataStream.Write(zeros, 10);
  dataStream.Write32(40);
  dataStream.Write32(uint32_t(p));
  dataStream.Write32(options);
  dataStream.Write32(kind);
  dataStream.Write32(value);
  dataStream.Write32(uint32_t(tintBits));
  dataStream.Write32(uint32_t(tintBits >> 32));
}

void TCellMergingRecord::LoadFromStream(const TxBaseRecord& record, std::vector<TXlsCellRange>& mergedCells) {
  // The chain is only read (no loader is given), never changed.
  TxBaseRecord* cur = const_cast<TxBaseRecord*>(&record);
  int32_t pos = 0;
  uint8_t countBytes[2];
  BitOpsXls::ReadMem(cur, pos, std::span<uint8_t>(countBytes, 2), 0, 2, nullptr);
  const int64_t count = countBytes[0] | (countBytes[1] << 8);
  if (count * 8 > BytesLeftInChain(cur, pos)) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  mergedCells.reserve(mergedCells.size() + size_t(count));
  for (int64_t i = 0; i < count; ++i) {
    uint8_t b[8];
    BitOpsXls::ReadMem(cur, pos, std::span<uint8_t>(b, 8), 0, 8, nullptr);
    auto w = [&b](int k) { return int32_t(b[k] | (b[k + 1] << 8)); };
    mergedCells.push_back(TXlsCellRange::Create(w(0), w(4), w(2), w(6)));
  }
}

}  // namespace dedodiv
