// The DrawingML side of the shape property record: the geometry (kept for
// shapes read from xlsx, made from the shape type and the adjust values of
// the table for shapes of xls files), the arrows' adjust values, which the
// two formats measure differently, the text body settings, the click
// hyperlink with its tooltip, and the effects.

#include <algorithm>
#include <climits>
#include <cmath>

#include "spreadsheet/values/hyperlink_factory.h"
#include "spreadsheet/drawing/effects.h"
#include "spreadsheet/drawing/shape_presets.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/xlsx_shape_record.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/values/hyperlink.h"

namespace dedodiv {

namespace {

int32_t RoundToInt(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return int32_t(std::nearbyint(value));
}

constexpr int32_t kAdjust1 = 327;
constexpr int32_t kAdjust2 = 328;
// 50000 of DrawingML in the binary scale.
constexpr int32_t kDrawingDefaultAdjust = 10800;

}  // namespace

TEscherXlsxShapeRecord* TEscherOPTRecord::XlsxShapeRecord() const {
  if (!FParent) return nullptr;
  const TEscherRecordList& siblings = FParent->ContainedRecords();
  for (int32_t i = 0; i < siblings.Count(); ++i)
    if (auto* r = dynamic_cast<TEscherXlsxShapeRecord*>(siblings.Item(i))) return r;
  return nullptr;
}

// ---- Geometry ----

void TEscherOPTRecord::SetShapeGeom(TDrawingWorkbook*, bool owner, const IShapeGeom& geom) {
  ShapeGeom = geom;
  BinaryArrowAdjusts = false;
  if (geom && IsArrow()) TakeArrowAdjusts(*geom);
  if (!FParent || !owner) return;
  if (TEscherXlsxShapeRecord* record = XlsxShapeRecord()) {
    record->SetShapeGeom(geom);
    return;
  }
  if (!geom) return;
  std::unique_ptr<TEscherXlsxShapeRecord> record =
      TEscherXlsxShapeRecord::FromShapeGeom(geom, DwgGroupCache, DwgCache, FParent);
  if (!record) return;
  const int32_t at = FParent->ContainedRecords().IndexOf(this);
  FParent->ContainedRecords().Insert(at + 1, std::move(record));
}

void TEscherOPTRecord::TakeArrowAdjusts(const TShapeGeom& geom) {
  // The geometry's own values are what an xlsx file draws: they win over
  // the table's.
  const TShapeType type = TShapeType(ShapeType());
  for (int32_t i = 0; i < geom.AvList().Count(); ++i) {
    const IShapeGuide& guide = geom.AvList().Item(i);
    const std::optional<TShapeOption> option = guide ? TShapePresets::GetBiff8Adjust(guide->Name()) : std::nullopt;
    const auto* constant = guide ? dynamic_cast<const TShapeVal*>(guide->Fmla()) : nullptr;
    if (!option || !constant || (int32_t(*option) != kAdjust1 && int32_t(*option) != kAdjust2)) continue;
    int64_t def = 0;
    const int64_t value = TShapePresets::ConvertAdjustToBiff8(*option, type, constant->Val, def);
    SetIntProperty(int32_t(*option), int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)), std::nullopt);
  }
  // Both are written to .xls files, measured along the shape: one left at
  // its default stands for the DrawingML default (50000), which the binary
  // default of the shape type does not always draw (an up-down arrow's head).
  for (const int32_t id : {kAdjust1, kAdjust2})
    if (!HasProperty(id)) SetIntProperty(id, kDrawingDefaultAdjust, std::nullopt);
}

void TEscherOPTRecord::SetShapeGeomFromXls(const IShapeGeom& geom) {
  ShapeGeom = geom;
  BinaryArrowAdjusts = geom != nullptr;
}

void TEscherOPTRecord::DescribeArrowAdjusts(TShapeOptionList& options) const {
  if (!Is2007() || !BinaryArrowAdjusts || !IsArrow()) return;
  const IShapeGeom geom = GetFinalShapeGeom();
  if (!geom) return;
  const TShapeType type = TShapeType(ShapeType());
  for (int32_t i = 0; i < geom->AvList().Count(); ++i) {
    const IShapeGuide& guide = geom->AvList().Item(i);
    const std::optional<TShapeOption> option = guide ? TShapePresets::GetBiff8Adjust(guide->Name()) : std::nullopt;
    if (!option || (int32_t(*option) != kAdjust1 && int32_t(*option) != kAdjust2)) continue;
    TShapeEvaluation evaluation;
    const double value = guide->Value(0, TDrawingRelativeRect::Create(0, 0, 0, 0), evaluation);
    int64_t def = 0;
    const int64_t binary = TShapePresets::ConvertAdjustToBiff8(*option, type, value, def);
    // Both stay in the options, also at their defaults: a shape made from
    // the description writes both.
    options.Add(*option, TShapeOptionValue::Create(int64_t(uint32_t(int32_t(binary)))));
  }
}

IShapeGeom TEscherOPTRecord::GetFinalShapeGeom() const {
  if (!ShapeGeom) return nullptr;
  if (ShapeGeom->Get_Name().empty()) return ShapeGeom->Clone();
  if (const IShapeGeom preset = TShapePresets::Find(ShapeGeom->Get_Name())) return preset->Clone(ShapeGeom->AvList());
  return ShapeGeom->Clone();
}

IShapeGeom TEscherOPTRecord::GetGeom(IRowColSize* sizes) const {
  if (ShapeGeom) return ShapeGeom;
  const TEscherSpContainerRecord* sp = GetSP();
  const int32_t type = sp && sp->SP() ? sp->SP()->ShapeType() : 4095;
  std::optional<std::u16string_view> name = TDrawingPresetGeom::FromShapeType(TShapeType(type));
  if (!name) name = TDrawingPresetGeom::FromShapeType(TShapeType(ShapeType()));
  if (!name) return nullptr;
  return CreateGeom(UString(*name), sizes);
}

IShapeGeom TEscherOPTRecord::CreateGeom(const UString& presetName, IRowColSize* sizes) const {
  IShapeGeom geom = TShapeGeom_Create(presetName);
  const IShapeGeom preset = TShapePresets::Find(presetName);
  if (!preset) return geom;
  for (int32_t i = 0; i < preset->AvList().Count(); ++i) {
    const IShapeGuide& guide = preset->AvList().Item(i);
    const std::optional<TShapeOption> option = TShapePresets::GetBiff8Adjust(guide->Name());
    if (!option) continue;
    const int32_t id = int32_t(*option);
    int32_t value;
    if (HasProperty(id)) {
      value = GetInt(id, 0);
    } else {
      TShapeEvaluation evaluation;
      value = RoundToInt(guide->Value(0, TDrawingRelativeRect::Create(0, 0, 0, 0), evaluation) * 0.216);
    }
    geom->AvList().Add(TShapeGuide::Create(
        guide->Name(), std::make_unique<TShapeVal>(ConvertAdjustFromBiff8(sizes, id, value, guide->Name()))));
  }
  return geom;
}

int32_t TEscherOPTRecord::ConvertAdjustFromBiff8(IRowColSize* sizes, int32_t id, int32_t value,
                                                 const UString&) const {
  if (IsArrow()) {
    if (id == GetArrowAdj2()) return GetArrowAdjust1FromBiff8(GetInt(kAdjust1, 0), sizes);
    if (id == GetArrowAdj1()) return RoundToInt((10800.0 - GetInt(kAdjust2, 5400)) / 10800 * 100000);
  }
  return TShapePresets::ConvertAdjustFromBiff8(value);
}

void TEscherOPTRecord::CalcArrowDimensions(IRowColSize* sizes, double& length, double& thickness) const {
  length = 0;
  thickness = 0;
  const TEscherSpContainerRecord* sp = GetSP();
  const auto* anchorRecord = sp ? dynamic_cast<const TEscherImageAnchorRecord*>(sp->ClientAnchor()) : nullptr;
  if (!anchorRecord || !sizes) return;
  double h = 0, w = 0;
  anchorRecord->GetAnchor().CalcImageCoords(h, w, sizes);
  length = IsVertArrow() ? h : w;
  thickness = std::min(w, h);
}

int32_t TEscherOPTRecord::GetArrowAdjust1FromBiff8(int32_t value, IRowColSize* sizes) const {
  double length = 0, thickness = 0;
  CalcArrowDimensions(sizes, length, thickness);
  if (length == 0 || thickness == 0) return 0;
  double v = value;
  if (!IsReverseArrow()) v = 21600 - v;
  return RoundToInt(v / 21600 * 100000 * length / thickness);
}

std::array<std::pair<int32_t, int32_t>, 2> TEscherOPTRecord::GetArrowExtra(IRowColSize* sizes) const {
  double length = 0, thickness = 0;
  CalcArrowDimensions(sizes, length, thickness);
  const int32_t a = GetInt(kAdjust2, 10800);
  int32_t first = 0;
  if (length != 0) {
    const double x = std::clamp(a / length * thickness, 0.0, 21600.0);
    first = IsReverseArrow() ? RoundToInt(x) : 21600 - RoundToInt(x);
  }
  const int32_t second = 10800 - (GetInt(kAdjust1, 0) >> 1);
  return {{{GetArrowAdj1(), first}, {GetArrowAdj2(), second}}};
}

bool TEscherOPTRecord::IsArrow(int32_t shapeType) {
  switch (shapeType) {
    case 13: case 14: case 66: case 67: case 68: case 69: case 70: case 93: case 94: case 1021: return true;
    default: return false;
  }
}

bool TEscherOPTRecord::IsArrow() const { return IsArrow(ShapeType()); }

bool TEscherOPTRecord::IsVertArrow() const {
  switch (ShapeType()) {
    case 67: case 68: case 70: case 79: case 80: case 82: return true;
    default: return false;
  }
}

bool TEscherOPTRecord::IsReverseArrow() const {
  switch (ShapeType()) {
    case 66: case 68: case 69: case 70: case 77: case 79: return true;
    default: return false;
  }
}

int32_t TEscherOPTRecord::GetArrowAdj1() const { return ShapeType() == 70 ? kAdjust2 : kAdjust1; }
int32_t TEscherOPTRecord::GetArrowAdj2() const { return ShapeType() == 70 ? kAdjust1 : kAdjust2; }

// ---- Text body ----

void TEscherOPTRecord::ClearIgnoreTextMargins() { SetBoolProperty(191, 0xFFF7FFF7u, true, false); }

void TEscherOPTRecord::SetDrawingCoordProperty(int32_t id, const std::optional<TDrawingCoordinate>& value,
                                               int32_t def) {
  if (!value) {
    RemoveProperty(id);
    return;
  }
  const int64_t emu = value->Get_Emu();
  // Insets beyond what the table holds keep the nearest value it can.
  const int32_t stored = emu > 2147483647 ? 2147483647 : (emu < -2147483647 - 1 ? -2147483647 - 1 : int32_t(emu));
  SetIntProperty(id, stored, def);
}

void TEscherOPTRecord::SetBodyPr(const TBodyPr& body, bool keepMarginFlag) {
  TxPr.BodyPr = body;
  if (!keepMarginFlag) ClearIgnoreTextMargins();
  if (!body.HasValue()) return;
  SetDrawingCoordProperty(129, body.l, 91440);
  SetDrawingCoordProperty(130, body.t, 45720);
  SetDrawingCoordProperty(131, body.r, 91440);
  SetDrawingCoordProperty(132, body.b, 45720);
  SetIntProperty(135, body.AnchorText(), 0);
  if (body.Autofit)
    SetBoolProperty(191, 0x20002u, false, true);
  else
    SetBoolProperty(191, 0xFFFDFFFDu, true, false);
  if (!body.Wrap) SetIntProperty(133, 2, 0);
  FTextHorizontalOverflow = body.TextHorzOverflow;
  FTextVerticalOverflow = body.TextVertOverflow;
}

bool TEscherOPTRecord::UseTextMargins() const { return !GetBoolDef(191, 0x8, false); }

const TTxPr& TEscherOPTRecord::GetRawTxPr(TDrawingWorkbook* workbook) {
  if (!TxPrCalculated) {
    TxPrCalculated = true;
    if (TEscherXlsxShapeRecord* record = XlsxShapeRecord()) TxPr = record->TxPr(workbook);
  }
  return TxPr;
}

// ---- Tooltip and effects ----

void TEscherOPTRecord::SetHint(const UString& text) {
  if (!FParent) return;
  if (TEscherXlsxShapeRecord* record = XlsxShapeRecord()) {
    record->SetHint(text);
    return;
  }
  if (text.empty()) return;
  const int32_t at = FParent->ContainedRecords().IndexOf(this);
  FParent->ContainedRecords().Insert(
      at + 1, TEscherXlsxShapeRecord::FromHyperlinkHint(text, DwgGroupCache, DwgCache, FParent));
}

// ---- Click hyperlink ----

void TEscherOPTRecord::SetHLinkProperty(int32_t id, const TDrawingHyperlink& link) {
  constexpr int32_t ClickHyperlink = 898;
  if (link.IsNull()) {
    if (id == ClickHyperlink) HLinkClick = link;
    RemoveProperty(id);
    if (id == ClickHyperlink) SetHint(UString());
    return;
  }
  // The body is made first: when the factory refuses the link, the shape
  // keeps its old hyperlink whole.
  const TBytes body = HLinkFactory().GetHyperlinkStream(link.ToHyperLink());
  if (id == ClickHyperlink) HLinkClick = link;
  SetByteArrayProperty(id, body);
  if (id == ClickHyperlink) SetHint(link.Hint);
}

TDrawingHyperlink TEscherOPTRecord::GetRawHLinkClick(const UString& baseUrl) const {
  if (HLinkClick.HasValue()) return HLinkClick;
  const TBytes body = GetByteArrayProp(898);
  if (body.empty()) return TDrawingHyperlink::Null();
  // The option holds a hyperlink record without its cell range.
  TBytes record(8, 0);
  record.insert(record.end(), body.begin(), body.end());
  TDrawingHyperlink link = TDrawingHyperlink::FromHyperLink(HLinkFactory().GetHyperlinkProperties(record, baseUrl));
  if (TEscherXlsxShapeRecord* data = XlsxShapeRecord()) link.Hint = data->HLinkHint(nullptr);
  return link;
}

void TEscherOPTRecord::SetEffectProps(const IEffectStylePtr& style) { EffectProps = style ? style->Clone() : nullptr; }

IEffectStylePtr TEscherOPTRecord::GetEffectProps(const TDrawingWorkbook* workbook) const {
  if (EffectProps) return EffectProps;
  if (!HasShadow()) return nullptr;
  auto style = std::make_shared<TEffectStyle>();
  style->EnsureEffectLst()->OuterShadow = std::make_unique<TOuterShadowEffect>(
      GetShadowColor(workbook), 0, GetShadowDistance(), GetShadowDirection(), 1.0, 1.0, 0, 0,
      TDrawingRectAlign::Center, false);
  return style;
}

IShapeFill TEscherOPTRecord::GetRawShapeFill(TDrawingWorkbook* workbook) {
  if (!ShapeFill)
    if (TEscherXlsxShapeRecord* record = XlsxShapeRecord()) ShapeFill = record->ShapeFill(workbook);
  return ShapeFill;
}

IShapeLine TEscherOPTRecord::GetRawShapeLine(TDrawingWorkbook* workbook) {
  if (!ShapeLine)
    if (TEscherXlsxShapeRecord* record = XlsxShapeRecord()) ShapeLine = record->ShapeLine(workbook);
  return ShapeLine;
}

std::shared_ptr<TShapeFont> TEscherOPTRecord::GetRawShapeFont(TDrawingWorkbook* workbook) {
  if (!ShapeFont)
    if (TEscherXlsxShapeRecord* record = XlsxShapeRecord()) ShapeFont = record->ShapeFont(workbook);
  return ShapeFont;
}

IShapeEffects TEscherOPTRecord::GetRawShapeEffects(TDrawingWorkbook* workbook) {
  if (!ShapeEffects)
    if (TEscherXlsxShapeRecord* record = XlsxShapeRecord()) ShapeEffects = record->ShapeEffects(workbook);
  return ShapeEffects;
}

}  // namespace dedodiv
