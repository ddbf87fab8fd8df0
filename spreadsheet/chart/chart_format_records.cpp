// Format records of BIFF8 charts: the LINEFORMAT normalisation, line, fill
// and frame options built from the records, the assembly of GELFRAME
// property tables, the DrawingML properties of SHAPEPROPSSTREAM read on
// first use, and the checksum that says whether those properties still
// belong to the legacy formatting beside them.

#include "spreadsheet/chart/chart_format_records.h"

#include <array>
#include <cmath>

#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawing/blip.h"
#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/objects/escher_records.h"
#include "spreadsheet/objects/shape_records.h"

namespace dedodiv {

namespace {

constexpr int32_t AutoColorIndex = 77;
constexpr uint16_t AutoColorFlag = 0x0008;

IFillStylePtr SolidOf(int32_t longRgb) {
  return TSolidFill_Create(TDrawingColor::FromColor(TChartBaseRecord::ColorFromLong(longRgb)));
}

bool IsFormatNoFill(const IFillStylePtr& fill) { return fill && fill->Get_FillStyleType() == TFillStyleType::NoFill; }

TChartShapePropsReader& ReaderSlot() {
  static TChartShapePropsReader reader = nullptr;
  return reader;
}

}  // namespace

// --- Checksum ---

const uint32_t* TDrawingCRC::Cache() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t v = i << 24;
      for (int bit = 0; bit < 8; ++bit) v = (v & 0x80000000u) ? (v << 1) ^ 0xAFu : v << 1;
      t[i] = v & 0xFFFFu;
    }
    return t;
  }();
  return table.data();
}

uint32_t TDrawingCRC::CRC(uint32_t initialValue, std::span<const uint8_t> bytes) {
  const uint32_t* cache = Cache();
  uint32_t c = initialValue;
  for (uint8_t b : bytes) c = (c << 8) ^ cache[((c >> 24) ^ b) & 0xFF];
  return c;
}

// --- LINEFORMAT ---

TChartLineFormatRecord::TChartLineFormatRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain)
    : TxChartBaseRecord(id, std::move(data), chain) {
  Normalize();
}

TChartLineFormatRecord::TChartLineFormatRecord(int32_t id, TBytes data) : TxChartBaseRecord(id, std::move(data)) {
  Normalize();
}

void TChartLineFormatRecord::Normalize() {
  if (DataSize() < 12) return;
  const uint16_t flags = GetWord(8);
  if (flags & AutoColorFlag)
    SetWord(10, AutoColorIndex);
  else if (GetWord(10) == AutoColorIndex)
    SetWord(8, flags | AutoColorFlag);
}

int32_t TChartLineFormatRecord::Get_Weight() const {
  switch (FieldInt16(6)) {
    case -1: return 3175;
    case 1: return 25400;
    case 2: return 38100;
    default: return 12700;
  }
}

TLineDashing TChartLineFormatRecord::GetDashStyle(TChartLineStyle style) {
  switch (style) {
    case TChartLineStyle::Dash: return TLineDashing::LongDashGEL;
    case TChartLineStyle::Dot: return TLineDashing::DashSys;
    case TChartLineStyle::DashDot: return TLineDashing::LongDashDotGEL;
    case TChartLineStyle::DashDotDot: return TLineDashing::LongDashDotDotGEL;
    default: return TLineDashing::Solid;
  }
}

IShapeLine TChartLineFormatRecord::GetShapeLine() const {
  const int32_t style = Get_LineStyle();
  ILineStylePtr line = TLineStyle_Create(SolidOf(Get_LineColor()), NullableInt32(Get_Weight()), {}, {}, {},
                                         NullableTLineDashing(GetDashStyle(TChartLineStyle(style))), {}, {}, {}, {});
  return TShapeLine_Create(style != int32_t(TChartLineStyle::None), std::move(line));
}

IChartLineOptions TChartLineFormatRecord::GetLineFormat() const { return TChartLineOptions_Create(GetShapeLine()); }

IChartSeriesLineOptions TChartLineFormatRecord::GetSeriesLineFormat() const {
  IShapeLine line = GetShapeLine();
  return TChartSeriesLineOptions_Create(std::move(line), (Get_Flags() & 1) != 0);
}

// --- GELFRAME ---

std::unique_ptr<TEscherOPTRecord> TChartGelFrameRecord::ShapeProperties(const TChartRecordList& list,
                                                                       int32_t& index) const {
  CheckField(0, TEscherRecordHeader::Len);
  const TEscherRecordHeader header =
      TEscherRecordHeader::FromBytes(std::span<const uint8_t>(Data.data(), TEscherRecordHeader::Len));
  // The body buffer grows with the bytes fed to it, so a length the records
  // do not hold costs nothing before it fails.
  auto opt = std::make_unique<TEscherOPTRecord>(header, nullptr, nullptr, nullptr);
  TxBaseRecord* current = const_cast<TChartGelFrameRecord*>(this);
  int32_t pos = TEscherRecordHeader::Len;
  while (!opt->Loaded()) {
    TEscherLoader::LoadDataRecord(*opt, current, pos, nullptr);
    if (opt->Loaded()) break;
    ++index;
    current = index < list.Count() ? dynamic_cast<TxBaseRecord*>(list.Item(index)) : nullptr;
    if (!current) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
    pos = 0;
  }
  opt->AfterCreate();
  return opt;
}

// --- FRAME ---

IChartFrameOptions TChartFrameRecord::GetFrameOptions(TDrawingWorkbook* workbook, bool defaultLine) const {
  return GetFrameOptions(workbook, FChildren.get(), defaultLine);
}

IChartFrameOptions TChartFrameRecord::GetFrameOptions(TDrawingWorkbook* workbook, const TChartRecordList* children,
                                                      bool defaultLine) {
  IChartFrameOptions result = TChartFrameOptions_Create(nullptr, nullptr, false);
  if (!children) return result;
  for (int32_t i = 0; i < children->Count(); ++i) {
    TBaseRecord* record = children->Item(i);
    if (auto* line = dynamic_cast<TChartLineFormatRecord*>(record)) {
      result->Set_LineOptions(line->GetLineFormat());
    } else if (auto* area = dynamic_cast<TChartAreaFormatRecord*>(record)) {
      result->Set_FillOptions(
          std::make_shared<TChartFillOptions>(ColorFromLong(area->Get_ForeColor()), area->Get_Pattern()));
      result->Set_RoundedCorners(area->Get_FrameRoundedCorners());
    } else if (auto* gel = dynamic_cast<TChartGelFrameRecord*>(record)) {
      std::unique_ptr<TEscherOPTRecord> opt = gel->ShapeProperties(*children, i);
      result->Set_FillOptions(TChartFillOptions_Create(opt->GetFillColor(workbook, true, true)));
    } else if (auto* props = dynamic_cast<TChartShapePropsStreamRecord*>(record)) {
      if (ILineStylePtr style = props->FillLine(workbook))
        result->Set_LineOptions(TChartLineOptions_Create(TShapeLine_Create(!IsFormatNoFill(style->Get_Fill()), style)));
      else
        result->Set_LineOptions(TChartLineOptions_Create(TShapeLine_Create(defaultLine, nullptr)));
      IFillStylePtr fill = props->Fill(workbook);
      if (!fill)
        result->Set_FillOptions(nullptr);
      else if (fill->Get_FillStyleType() != TFillStyleType::Blip)
        result->Set_FillOptions(TChartFillOptions_Create(TShapeFill_Create(!IsFormatNoFill(fill), fill)));
      result->Set_XlsxMode(true);
    }
  }
  return result;
}

// --- SHAPEPROPSSTREAM ---

void SetChartShapePropsReader(TChartShapePropsReader reader) { ReaderSlot() = reader; }
TChartShapePropsReader GetChartShapePropsReader() { return ReaderSlot(); }

std::unique_ptr<TChartBaseRecord> TChartShapePropsStreamRecord::MemberwiseClone() const {
  auto copy = std::make_unique<TChartShapePropsStreamRecord>(Id, TBytes());
  copy->FParsed = FParsed;
  copy->FHasAutoFillColors = FHasAutoFillColors;
  copy->FHasAutoLineColors = FHasAutoLineColors;
  copy->FObjProps = FObjProps;
  copy->FObjectContext = FObjectContext;
  return copy;
}

void TChartShapePropsStreamRecord::Parse(TDrawingWorkbook* workbook) {
  if (FParsed) return;
  FParsed = true;
  if (DataSize() < 16) return;
  FObjectContext = GetWord(12);
  FHasAutoFillColors = true;
  FHasAutoLineColors = true;
  FObjProps.reset();
  if (DataSize() < 25) return;
  // Only the XML this record holds: text that runs on into CONTINUE
  // records is not joined to it.
  const size_t length = std::min<size_t>(GetCardinal(20) & 0xFFFF, size_t(DataSize() - 24));
  TChartShapePropsReader reader = ReaderSlot();
  if (!reader)
    XlsMessages::ThrowException(TXlsErr::ErrNotImplemented, {UString(u"TChartShapePropsStreamRecord.Parse")});
  IObjectProperties props = reader(std::span<const uint8_t>(Data.data() + 24, length), workbook);
  if (!props) return;
  FObjProps = std::move(props);
  const IShapeFill& fill = FObjProps->Get_ShapeFill();
  const IShapeLine line = FObjProps->Get_ShapeBorder();
  FHasAutoFillColors = !fill || !fill->Get_FillStyle();
  FHasAutoLineColors = !line || !line->Get_LineStyle();
}

TObjectOptContextSeries TChartShapePropsStreamRecord::ObjectContextSeries(TDrawingWorkbook* workbook) {
  Parse(workbook);
  switch (FObjectContext) {
    case 0: return TObjectOptContextSeries::Series;
    case 1: return TObjectOptContextSeries::Markers;
    default: return TObjectOptContextSeries::Unknown;
  }
}

TObjectOptContextAxis TChartShapePropsStreamRecord::ObjectContextAxis(TDrawingWorkbook* workbook) {
  Parse(workbook);
  switch (FObjectContext) {
    case 0: return TObjectOptContextAxis::Axis;
    case 1: return TObjectOptContextAxis::MajorGridLines;
    case 2: return TObjectOptContextAxis::MinorGridLines;
    case 3: return TObjectOptContextAxis::WallsOrFloors;
    default: return TObjectOptContextAxis::Unknown;
  }
}

TObjectOptContextOther TChartShapePropsStreamRecord::ObjectContextOther(TDrawingWorkbook* workbook) {
  Parse(workbook);
  switch (FObjectContext) {
    case 0: return TObjectOptContextOther::DropLines;
    case 1: return TObjectOptContextOther::HiLoLines;
    case 2: return TObjectOptContextOther::LeaderLines;
    case 3: return TObjectOptContextOther::SeriesLines;
    default: return TObjectOptContextOther::Unknown;
  }
}

bool TChartShapePropsStreamRecord::HasAutoFillColors(TDrawingWorkbook* workbook) {
  Parse(workbook);
  return FHasAutoFillColors;
}

bool TChartShapePropsStreamRecord::HasAutoLineColors(TDrawingWorkbook* workbook) {
  Parse(workbook);
  return FHasAutoLineColors;
}

IObjectProperties TChartShapePropsStreamRecord::ObjProps(TDrawingWorkbook* workbook) {
  Parse(workbook);
  return FObjProps;
}

ILineStylePtr TChartShapePropsStreamRecord::FillLine(TDrawingWorkbook* workbook) {
  Parse(workbook);
  if (!FObjProps) return nullptr;
  IShapeLine line = FObjProps->Get_ShapeBorder();
  return line ? line->Get_LineStyle() : nullptr;
}

IFillStylePtr TChartShapePropsStreamRecord::Fill(TDrawingWorkbook* workbook) {
  Parse(workbook);
  if (!FObjProps) return nullptr;
  const IShapeFill& fill = FObjProps->Get_ShapeFill();
  if (!fill) return nullptr;
  if (IFillStylePtr style = fill->Get_FillStyle()) return style;
  // A fill with neither a style nor a theme colour is the empty fill.
  if (!fill->Get_ThemeColor().HasValue()) return TNoFill_Create();
  return nullptr;
}

void TChartShapePropsStreamRecord::FillMarker(TChartSeriesMarkerOptions* markerOptions, TDrawingWorkbook* workbook) {
  Parse(workbook);
  if (!markerOptions || !FObjProps) return;
  if (FObjProps->Get_ShapeBorder())
    if (ILineStylePtr style = FillLine(workbook))
      markerOptions->FLineFormat = TChartLineOptions_Create(TShapeLine_Create(true, style));
  const IShapeFill& fill = FObjProps->Get_ShapeFill();
  if (!fill || !fill->Get_HasFill()) return;
  IFillStylePtr parsed = Fill(workbook);
  auto* markerBlip = dynamic_cast<TBlipFill*>(markerOptions->FFill.get());
  auto* parsedBlip = dynamic_cast<TBlipFill*>(parsed.get());
  if (markerBlip && parsedBlip) {
    // The marker keeps its picture; placing and stretching come from the
    // DrawingML.
    IBlipPtr blip = markerBlip->Get_Blip();
    markerOptions->FFill = TBlipFill_Create(markerBlip->Get_Dpi(), parsedBlip->Get_RotateWithShape(), blip.get(),
                                            parsedBlip->Get_SourceRect(), parsedBlip->ReleaseFillMode());
  } else {
    markerOptions->FFill = parsed;
  }
}

bool TChartShapePropsStreamRecord::CheckCRC(std::span<const uint8_t> data) const {
  return TDrawingCRC::CRC(0, data) == FieldCardinal(16);
}

TBytes TChartShapePropsStreamRecord::CheckSumData(const TChartLineFormatRecord& line,
                                                  const TChartAreaFormatRecord* area, bool hasGelFrame) {
  const bool withArea = area && (area->Get_Flags() & 1) == 0 && !hasGelFrame;
  TBytes data(withArea ? 17 : 8, 0);
  data[0] = uint8_t(line.Get_LineColorIndex());
  data[1] = uint8_t(line.Get_LineStyle());
  data[2] = uint8_t(line.Get_WeightRaw() + 1);
  data[3] = uint8_t(line.Get_Flags() & 1);
  byte_fields::SetCardinal(data, 4, uint32_t(line.Get_LineColor()));
  if (withArea) {
    byte_fields::SetCardinal(data, 8, uint32_t(area->Get_ForeColor()));
    byte_fields::SetCardinal(data, 12, uint32_t(area->Get_BackColor()));
    data[16] = uint8_t(area->Get_Pattern());
  }
  return data;
}

// --- MARKERFORMAT ---

IChartLineOptions TChartMarkerFormatRecord::GetLineOptions() const {
  ILineStylePtr line = TLineStyle_Create(SolidOf(Get_ForeColor()), NullableInt32(12700), {}, {}, {},
                                         NullableTLineDashing(TLineDashing::Solid), {}, {}, {}, {});
  return TChartLineOptions_Create(TShapeLine_Create(true, std::move(line)));
}

// --- DATAFORMAT ---

int32_t TChartDataFormatRecord::Get_PointNumber() const {
  const int32_t point = FieldWord(0);
  return point == 0xFFFF ? -1 : point;
}

void TChartDataFormatRecord::Set_SeriesIndex(int32_t value) {
  CheckField(2, 2);
  SetWord(2, value);
}

// --- SERAUXERRBAR ---

TChartErrorBarDirection TChartSerAuxErrBarRecord::Get_Direction() const {
  const int32_t side = FieldByte(0);
  return side == 1 || side == 2 ? TChartErrorBarDirection::Horizontal : TChartErrorBarDirection::Vertical;
}

TChartErrorBarBarType TChartSerAuxErrBarRecord::Get_BarType() const {
  switch (FieldByte(0)) {
    case 1:
    case 3: return TChartErrorBarBarType::Plus;
    case 2:
    case 4: return TChartErrorBarBarType::Minus;
    default: return TChartErrorBarBarType::None;
  }
}

// --- SERAUXTREND ---

IChartTrendline TrendlineOfSerAuxTrend(const TChartBaseRecord& record, IChartLineOptions line) {
  const int32_t order = record.FieldByte(1);
  IChartTrendline result = TChartTrendline_Create();
  switch (record.FieldByte(0)) {
    case 0:
      result->Set_TrendlineType(order <= 1 ? TChartTrendlineType::Linear : TChartTrendlineType::Polynomial);
      if (order > 1) result->Set_Order(order);
      break;
    case 1: result->Set_TrendlineType(TChartTrendlineType::Exponential); break;
    case 2: result->Set_TrendlineType(TChartTrendlineType::Logarithmic); break;
    case 3: result->Set_TrendlineType(TChartTrendlineType::Power); break;
    case 4:
      result->Set_TrendlineType(TChartTrendlineType::MovingAverage);
      result->Set_Period(order);
      break;
    default: XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  }
  const double intercept = record.FieldDouble(2);
  if (std::isfinite(intercept)) result->Set_Intercept(NullableRealNumber(intercept));
  result->Set_DisplayEquation(record.FieldByte(10) != 0);
  result->Set_DisplayRSquared(record.FieldByte(11) != 0);
  const double forward = record.FieldDouble(12), backward = record.FieldDouble(20);
  result->Set_Forward(std::isfinite(forward) ? forward : 0.0);
  result->Set_Backward(std::isfinite(backward) ? backward : 0.0);
  result->Set_LineOptions(line);
  return result;
}

}  // namespace dedodiv
