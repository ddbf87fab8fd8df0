// Readers of the chart settings kept in future records. Every read checks
// the data length first; nothing here changes the bytes.

#include "spreadsheet/chart/chart_layout_records.h"

#include <bit>
#include <cstring>

namespace dedodiv {

namespace {

bool Has(const TxBaseRecord& record, int64_t pos, int64_t count) {
  return pos >= 0 && pos + count <= int64_t(record.DataSize());
}

int32_t WordOr(const TxBaseRecord& record, int32_t pos, int32_t fallback) {
  return Has(record, pos, 2) ? int32_t(record.GetWord(pos)) : fallback;
}

double DoubleAt(const TxBaseRecord& record, int32_t pos) {
  if (!Has(record, pos, 8)) return 0.0;
  uint64_t bits = 0;
  for (int32_t i = 7; i >= 0; --i) bits = (bits << 8) | record.Data[size_t(pos + i)];
  return std::bit_cast<double>(bits);
}

TChartLayoutMode ModeOf(int32_t word) {
  switch (word) {
    case 1: return TChartLayoutMode::Factor;
    case 2: return TChartLayoutMode::Edge;
    default: return TChartLayoutMode::Auto;
  }
}

TChartRelativeRectangle Rectangle(TChartLayoutMode xMode, TChartLayoutMode yMode, TChartLayoutMode wMode,
                                  TChartLayoutMode hMode, double x, double y, double w, double h) {
  TChartRelativeRectangle r;
  r.FX1 = x;
  r.FY1 = y;
  r.FX2 = w;
  r.FY2 = h;
  r.FXMode = xMode;
  r.FYMode = yMode;
  r.FWidthMode = wMode;
  r.FHeightMode = hMode;
  return r;
}

}  // namespace

// --- CRTMLFRT ---

int32_t TCrtMlFrtRecord::Get_ChainSize() const { return WordOr(*this, 12, 0); }
int32_t TCrtMlFrtRecord::Get_ChainType() const { return WordOr(*this, 18, -1); }

TChartStyle TCrtMlFrtRecord::CheckStyle(const TChartStyle& style) const {
  if (DataSize() < 29 || Get_ChainType() != 2 || GetWord(22) != 3) return style;
  return TChartStyle::Create(int32_t(GetWord(24)) + 100);
}

TChartMarkerType TCrtMlFrtRecord::CalcMarkerType(TChartMarkerType marker) const {
  if (DataSize() != 30 || GetWord(18) != 19 || GetWord(22) != 34) return marker;
  switch (GetWord(24)) {
    case 35: return TChartMarkerType::None;
    case 36: return TChartMarkerType::Diamond;
    case 37: return TChartMarkerType::Square;
    case 38: return TChartMarkerType::Triangle;
    case 39: return TChartMarkerType::X;
    case 40: return TChartMarkerType::Star;
    case 41: return TChartMarkerType::DowJones;
    case 42: return TChartMarkerType::StandardDeviation;
    case 43: return TChartMarkerType::Circle;
    case 44: return TChartMarkerType::Plus;
    default: return marker;
  }
}

std::optional<bool> TCrtMlFrtRecord::NoMultiLevelLabels() const {
  if (DataSize() <= 25 || Get_ChainType() != 4) return std::nullopt;
  const uint32_t chainSize = GetCardinal(12);
  if (chainSize <= 4 || chainSize > uint32_t(DataSize()) || GetWord(22) != 46) return std::nullopt;
  return Data[24] == 1;
}

int64_t TCrtMlFrtRecord::PlotEmptyCellsAt() const {
  if (!Has(*this, 12, 4) || Get_ChainType() != 5) return -1;
  const uint32_t chainSize = GetCardinal(12);
  if (chainSize > uint32_t(DataSize())) return -1;
  int64_t pos = 20;
  int64_t consumed = 4;
  while (consumed < int64_t(chainSize)) {
    if (!Has(*this, pos, 4)) return -1;
    const int32_t token = GetWord(int32_t(pos + 2));
    int64_t length = 0;
    switch (token) {
      case 89: length = 4; break;
      case 91: length = 6; break;
      case 53: case 54: length = 8; break;
      case 30: case 32:
        if (!Has(*this, pos + 4, 2)) return -1;
        length = 8 + int64_t(GetWord(int32_t(pos + 4)));
        break;
      case 100:
        if (!Has(*this, pos + 4, 2)) return -1;
        length = 8 + 2 * int64_t(GetWord(int32_t(pos + 4)));
        break;
      case 102: {
        if (!Has(*this, pos + 4, 2)) return -1;
        const int32_t value = GetWord(int32_t(pos + 4));
        if (value == 103 || value == 105) return pos + 4;
        length = 6;
        break;
      }
      default: return -1;
    }
    if (!Has(*this, pos, length)) return -1;
    pos += length;
    consumed += length;
  }
  return -1;
}

std::optional<TPlotEmptyCells> TCrtMlFrtRecord::PlotEmptyCells() const {
  const int64_t at = PlotEmptyCellsAt();
  if (at < 0) return std::nullopt;
  return GetWord(int32_t(at)) == 103 ? TPlotEmptyCells::NotPlotted : TPlotEmptyCells::Interpolated;
}

bool TCrtMlFrtRecord::SetPlotEmptyCells(TPlotEmptyCells value) {
  const int64_t at = PlotEmptyCellsAt();
  if (at < 0 || value == TPlotEmptyCells::Zero) return false;
  SetWord(int32_t(at), value == TPlotEmptyCells::NotPlotted ? 103 : 105);
  return true;
}

bool TCrtMlFrtRecord::SetStyle(const TChartStyle& style) {
  if (DataSize() < 29 || Get_ChainType() != 2 || GetWord(22) != 3) return false;
  SetWord(24, style.Id());
  return true;
}

std::unique_ptr<TBaseRecord> TCrtMlFrtRecord::DoCopyTo(TSheetInfo*) const {
  auto copy = std::make_unique<TCrtMlFrtRecord>(Id, TBytes());
  CopyRawInto(*copy);
  return copy;
}

// --- CRTLAYOUT12 ---

bool TCrtLayout12Record::CheckCRCLabel(int32_t a, int32_t b, int32_t c) const {
  if (!Has(*this, 12, 4)) return false;
  return int32_t(int16_t(uint16_t(a ^ b ^ c))) == int32_t(GetCardinal(12));
}

int32_t TCrtLayout12Record::LegendType() const {
  for (int32_t offset : {18, 20, 22, 24})
    if (WordOr(*this, offset, 0) != 0) return 7;
  return (WordOr(*this, 16, 0) >> 1) & 0x0F;
}

TChartLayoutMode TCrtLayout12Record::GetLayoutMode(int32_t offset) const { return ModeOf(WordOr(*this, offset, 0)); }

bool TCrtLayout12Record::IsAutomaticXY() const {
  return Get_XMode() == TChartLayoutMode::Auto || Get_YMode() == TChartLayoutMode::Auto;
}

double TCrtLayout12Record::Get_X1() const { return DoubleAt(*this, 26); }
double TCrtLayout12Record::Get_Y1() const { return DoubleAt(*this, 34); }
double TCrtLayout12Record::Get_DX() const { return DoubleAt(*this, 42); }
double TCrtLayout12Record::Get_DY() const { return DoubleAt(*this, 50); }

TChartRelativeRectangle TCrtLayout12Record::GetLabelRectangle() const {
  return Rectangle(Get_XMode(), Get_YMode(), TChartLayoutMode::Auto, TChartLayoutMode::Auto, Get_X1(), Get_Y1(), 0,
                   0);
}

TChartRelativeRectangle TCrtLayout12Record::GetLegendRectangle() const {
  return Rectangle(Get_XMode(), Get_YMode(), Get_WMode(), Get_HMode(), Get_X1(), Get_Y1(), Get_DX(), Get_DY());
}

std::unique_ptr<TChartBaseRecord> TCrtLayout12Record::MemberwiseClone() const {
  return std::make_unique<TCrtLayout12Record>(Id, TBytes());
}

// --- CRTLAYOUT12A ---

TChartLayoutMode TCrtLayout12ARecord::GetLayoutMode(int32_t offset) const { return ModeOf(WordOr(*this, offset, 0)); }

TChartRelativeRectangle TCrtLayout12ARecord::GetRectangle() const {
  return Rectangle(GetLayoutMode(26), GetLayoutMode(28), GetLayoutMode(30), GetLayoutMode(32), DoubleAt(*this, 34),
                   DoubleAt(*this, 42), DoubleAt(*this, 50), DoubleAt(*this, 58));
}

TChartLayoutTarget TCrtLayout12ARecord::GetLayout() const {
  return Has(*this, 16, 1) && (Data[16] & 1) ? TChartLayoutTarget::Inner : TChartLayoutTarget::Outer;
}

bool TCrtLayout12ARecord::AutoScale() const { return Has(*this, 26, 4) && GetCardinal(26) == 0; }

bool TCrtLayout12ARecord::CheckIsValid(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  if (!Has(*this, 18, 8)) return false;
  return GetInt16(18) == x1 && GetInt16(20) == y1 && GetInt16(22) == x2 && GetInt16(24) == y2;
}

std::unique_ptr<TChartBaseRecord> TCrtLayout12ARecord::MemberwiseClone() const {
  return std::make_unique<TCrtLayout12ARecord>(Id, TBytes());
}

}  // namespace dedodiv
