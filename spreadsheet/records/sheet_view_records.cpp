// Sheet view records. WINDOW2 and PANE are decoded and written afresh;
// PLV, SCL and USERSVIEWBEGIN keep their bytes.

#include "spreadsheet/records/sheet_view_records.h"

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/values/style_workbook.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {

namespace {
constexpr int32_t AutomaticGridColorIndex = 64;
}

TWindow2Record::TWindow2Record(bool shortVersion)
    : FGridLinesColor(TExcelColor::FromBiff8ColorIndex(AutomaticGridColorIndex)), Len(shortVersion ? 10 : 18) {}

TWindow2Record::TWindow2Record(int32_t id, const TBytes& data) : Id(id) {
  if (data.size() != 10 && data.size() != 18) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  FFlags = byte_fields::GetWord(data, 0);
  FirstRow = byte_fields::GetWord(data, 2);
  FirstCol = byte_fields::GetWord(data, 4);
  FGridLinesColor = TExcelColor::FromBiff8ColorIndex(byte_fields::GetWord(data, 6));
  if (data.size() > 10) {
    ScaleInPageBreakPreview = byte_fields::GetWord(data, 10);
    ScaleInNormalView = byte_fields::GetWord(data, 12);
    Reserved = byte_fields::GetWord(data, 14);
  }
  Len = int32_t(data.size());
}

TExcelColor TWindow2Record::GetGridLinesColor(const TStyleWorkbook*) const {
  if (FFlags & 0x0020) return TExcelColor::FromBiff8ColorIndex(AutomaticGridColorIndex);
  return FGridLinesColor;
}

void TWindow2Record::SetGridLinesColor(const TExcelColor& color) {
  // An automatic colour is the window's default grid colour.
  if (color.IsAutomatic()) {
    FGridLinesColor = TExcelColor::FromBiff8ColorIndex(AutomaticGridColorIndex);
    FFlags = Get_Flags() | 0x0020;
    return;
  }
  FGridLinesColor = color;
  FFlags = Get_Flags() & ~0x0020;
}

std::unique_ptr<TWindow2Record> TWindow2Record::Copy() const {
  auto copy = std::make_unique<TWindow2Record>(Len == 10);
  copy->FFlags = FFlags;
  copy->FGridLinesColor = FGridLinesColor;
  copy->Id = Id;
  copy->FirstRow = FirstRow;
  copy->FirstCol = FirstCol;
  copy->ScaleInPageBreakPreview = ScaleInPageBreakPreview;
  copy->ScaleInNormalView = ScaleInNormalView;
  copy->Reserved = Reserved;
  copy->Len = Len;
  copy->InChart = InChart;
  return copy;
}

std::unique_ptr<TBaseRecord> TWindow2Record::DoCopyTo(TSheetInfo*) const {
  auto copy = Copy();
  copy->Set_Selected(false);
  return copy;
}

void TWindow2Record::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t) {
  const int32_t color = (FFlags & 0x0020) ? AutomaticGridColorIndex
                                          : FGridLinesColor.GetBiff8ColorIndex(saveData.Palette,
                                                                               TAutomaticColor::DefaultForeground);
  dataStream.WriteHeader(uint16_t(Id), uint16_t(Len));
  dataStream.Write16(uint16_t(FFlags));
  dataStream.Write16(uint16_t(FirstRow));
  dataStream.Write16(uint16_t(FirstCol));
  dataStream.Write16(uint16_t(color));
  dataStream.Write16(0);
  if (Len == 18) {
    dataStream.Write16(uint16_t(ScaleInPageBreakPreview));
    dataStream.Write16(uint16_t(ScaleInNormalView));
    dataStream.Write16(uint16_t(Reserved));
    dataStream.Write16(0);
  }
}

void TWindow2Record::SaveToPxl(TPxlStream& pxlStream, int32_t, TPxlSaveData&) {
  pxlStream.WriteByte(0x3E);
  pxlStream.Write16(uint16_t(FirstRow));
  pxlStream.WriteByte(uint8_t(FirstCol));
  pxlStream.Write16(uint16_t((Get_IsFrozen() ? 0x0008 : 0) | (Get_IsFrozenButNoSplit() ? 0x0100 : 0)));
}

TPlvRecord::TPlvRecord(int32_t zoom, bool pageLayoutView, bool showRuler, bool whiteSpaceHidden)
    : TParsedRecord(RecordId, TBytes(16, 0)) {
  SetWord(0, RecordId);
  SetWord(12, zoom);
  Data[14] = uint8_t((pageLayoutView ? 1 : 0) | (showRuler ? 2 : 0) | (whiteSpaceHidden ? 4 : 0));
}

void TPlvRecord::SetFlag(int n, bool v) {
  const uint8_t b = byte_fields::GetByte(Data, 14);
  Data[14] = v ? uint8_t(b | (1u << n)) : uint8_t(b & ~(1u << n));
}

TSCLRecord::TSCLRecord(int32_t zoom) : TParsedRecord(RecordId, TBytes(4, 0)) { Set_Zoom(zoom); }

int32_t TSCLRecord::Get_Zoom() const {
  const uint16_t num = GetWord(0), den = GetWord(2);
  if (den == 0) return 100;
  return int32_t(ZozMath::Round(double(num) * 100.0 / double(den)));
}

void TSCLRecord::Set_Zoom(int32_t value) {
  SetWord(0, std::clamp(value, 10, 400));
  SetWord(2, 100);
}

TPaneRecord::TPaneRecord(int32_t id, const TBytes& data) : Id(id) {
  ColSplit = byte_fields::GetWord(data, 0);
  RowSplit = byte_fields::GetWord(data, 2);
  FirstVisibleRow = byte_fields::GetWord(data, 4);
  FirstVisibleCol = byte_fields::GetWord(data, 6);
  ActivePane = byte_fields::GetWord(data, 8);
}

void TPaneRecord::EnsureSelectedVisible() {
  switch (TPanePosition(ActivePane)) {
    case TPanePosition::LowerRight:
      if (ColSplit <= 0)
        ActivePane = int32_t(RowSplit > 0 ? TPanePosition::LowerLeft : TPanePosition::UpperLeft);
      else if (RowSplit <= 0)
        ActivePane = int32_t(TPanePosition::UpperRight);
      break;
    case TPanePosition::UpperRight:
      if (ColSplit <= 0) ActivePane = int32_t(TPanePosition::UpperLeft);
      break;
    case TPanePosition::LowerLeft:
      if (RowSplit <= 0) ActivePane = int32_t(TPanePosition::UpperLeft);
      break;
    default:
      break;
  }
}

TPanePosition TPaneRecord::ActivePaneForSelection() const {
  if (RowSplit > 0 && ColSplit > 0) return TPanePosition::LowerRight;
  if (RowSplit > 0) return TPanePosition::LowerLeft;
  if (ColSplit > 0) return TPanePosition::UpperRight;
  return TPanePosition::UpperLeft;
}

bool TPaneRecord::IncludesPaneForSelection(TPanePosition pane) const {
  switch (pane) {
    case TPanePosition::UpperLeft:
      return true;
    case TPanePosition::UpperRight:
      return ColSplit > 0;
    case TPanePosition::LowerLeft:
      return RowSplit > 0;
    case TPanePosition::LowerRight:
      return RowSplit > 0 && ColSplit > 0;
  }
  return false;
}

void TPaneRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, bool isFrozen) {
  if (!isFrozen) return;
  if (rowCount != 0 && range.Left <= 0 && range.Right >= TZozConsts::Max_Columns() && range.Top < RowSplit) {
    const int64_t moved = int64_t(RowSplit) + int64_t(range.Bottom - range.Top + 1) * rowCount;
    RowSplit = FirstVisibleRow = int32_t(std::max<int64_t>(moved, range.Top));
  }
  if (colCount != 0 && range.Top <= 0 && range.Bottom >= TZozConsts::Max_Rows() && range.Left < ColSplit) {
    const int64_t moved = int64_t(ColSplit) + int64_t(range.Right - range.Left + 1) * colCount;
    ColSplit = FirstVisibleCol = int32_t(std::max<int64_t>(moved, range.Left));
  }
}

std::unique_ptr<TBaseRecord> TPaneRecord::DoCopyTo(TSheetInfo*) const {
  auto copy = std::make_unique<TPaneRecord>();
  copy->Id = Id;
  copy->RowSplit = RowSplit;
  copy->ColSplit = ColSplit;
  copy->FirstVisibleRow = FirstVisibleRow;
  copy->FirstVisibleCol = FirstVisibleCol;
  copy->ActivePane = ActivePane;
  return copy;
}

void TPaneRecord::SaveToStream(IDataStream& dataStream, TSaveData&, int32_t) {
  Biff8Utils::CheckRow(FirstVisibleRow);
  Biff8Utils::CheckCol(FirstVisibleCol);
  dataStream.WriteHeader(uint16_t(Id), 10);
  dataStream.Write16(uint16_t(ColSplit));
  dataStream.Write16(uint16_t(RowSplit));
  dataStream.Write16(uint16_t(FirstVisibleRow));
  dataStream.Write16(uint16_t(FirstVisibleCol));
  dataStream.Write16(uint16_t(ActivePane));
}

void TPaneRecord::SaveToPxl(TPxlStream& pxlStream, int32_t, TPxlSaveData&) {
  pxlStream.WriteByte(0x41);
  pxlStream.Write16(uint16_t(ColSplit));
  pxlStream.Write16(uint16_t(RowSplit));
  pxlStream.Write16(uint16_t(FirstVisibleRow));
  pxlStream.Write16(uint16_t(FirstVisibleCol));
  pxlStream.WriteByte(uint8_t(ActivePane));
}

TSyncRecord::TSyncRecord(int32_t, const TBytes& data)
    : Row(byte_fields::GetWord(data, 0)), Col(byte_fields::GetWord(data, 2)) {}

void TSyncRecord::SaveToStream(IDataStream& dataStream, TSaveData&, int32_t) {
  Biff8Utils::CheckRow(Row);
  Biff8Utils::CheckCol(Col);
  dataStream.WriteHeader(RecordId, 4);
  dataStream.WriteRow(Row);
  dataStream.WriteCol(Col);
}

TGUID TUserSViewBeginRecord::Get_CustomView() const {
  TGUID g;
  g.D1 = GetCardinal(0);
  g.D2 = GetWord(4);
  g.D3 = GetWord(6);
  for (int i = 0; i < 8; ++i) g.D4[i] = byte_fields::GetByte(Data, 8 + i);
  return g;
}

void TUserSViewEndRecord::SaveRecord(IDataStream& dataStream) {
  dataStream.WriteHeader(RecordId, 2);
  dataStream.Write16(1);
}

}  // namespace dedodiv
