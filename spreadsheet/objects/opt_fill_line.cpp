// Fill, line and shadow of the shape property record, to and from the
// public shape model.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/graphics_factory.h"
#include "spreadsheet/drawing/ui_graphics.h"
#include "spreadsheet/drawing/ui_image.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/objects/shape_records.h"

namespace dedodiv {

namespace {

bool IsTransparent(const TDrawingColor& color) { return color == TDrawingColor::Transparent(); }

// A stored enumeration value, or the default when the file holds a number
// outside the enumeration.
template <class E>
E EnumOr(int32_t value, int32_t last, E def) {
  return value >= 0 && value <= last ? static_cast<E>(value) : def;
}

const TOuterShadowEffect* OuterShadowOf(const IEffectStylePtr& effects) {
  if (!effects || !effects->Get_Properties() || !effects->Get_Properties()->Get_EffectLst()) return nullptr;
  return effects->Get_Properties()->Get_EffectLst()->OuterShadow.get();
}

constexpr int32_t FillPictureId = 390;

// A fill picture kept in the table itself is a whole blip record, whose
// instance names its kind; its picture in its own format, none for a kind
// that is not known.
TXlsImgType EmbeddedFillPicture(const TBytes& blip, TBytes& picture) {
  const TXlsImgType type = TShapeProperties::GetEmbeddedBlipType(blip);
  if (type == TXlsImgType::Unknown) return type;
  TMemoryStream stream;
  TEscherBSERecord::SaveGraphicToStream(blip, 0, &stream, type);
  picture = stream.Data();
  return picture.empty() ? TXlsImgType::Unknown : type;
}

}  // namespace

TBytes TEscherOPTRecord::LookEntries() const {
  TBytes out;
  auto put32 = [&](uint32_t v) {
    for (int32_t shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(v >> shift));
  };
  for (const TEntry& entry : FRecords) {
    if (entry.first < 384 || entry.first > 575) continue;
    const TEscherSubRecordValue& value = entry.second;
    put32(uint32_t(entry.first));
    put32(uint32_t(value.ValueType()));
    if (value.IsNumber()) {
      put32(uint32_t(value.AsNumber()));
    } else if (value.IsBSE()) {
      // The store entry by its place: the entry itself is shared.
      const TEscherBSERecord* blip = value.AsBSE();
      put32(blip ? uint32_t(blip->BStorePos) : 0u);
    } else if (value.IsComplexData() && value.AsComplexDataArray()) {
      const TBytes& bytes = *value.AsComplexDataArray();
      put32(uint32_t(bytes.size()));
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
  }
  return out;
}

void TEscherOPTRecord::SetBoolFillProp(bool value, int32_t id, int32_t bit) {
  const uint32_t current = GetUInt(id, 0);
  const bool used = (current & (0x10000u << bit)) != 0;
  const bool flag = (current & (1u << bit)) != 0;
  if (value) {
    if (!(used && flag)) SetBoolProperty(id, 0x10001u << bit, false, true);
  } else if (!used || flag) {
    SetBoolProperty(id, ~(1u << bit), true, false);
    SetBoolProperty(id, 0x10000u << bit, false, true);
  }
}

void TEscherOPTRecord::SetFillColor(const TDrawingWorkbook* workbook, const IShapeFill& shapeFill,
                                    TSystemColor defaultSystemColor, bool fillDefault) {
  ShapeFill = shapeFill;
  const IFillStylePtr style = shapeFill ? shapeFill->GetFill(workbook) : nullptr;
  SetBoolFillProp(shapeFill ? shapeFill->Get_HasFill() : fillDefault, 447, 4);
  if (const auto* solid = dynamic_cast<const TSolidFill*>(style.get())) {
    SetBiff8Fill(workbook, 385, defaultSystemColor, solid->Get_Color());
    SetBiff8Transform(solid->Get_Color().InternalColorTransform(), false);
  } else if (const auto* gradient = dynamic_cast<const TGradientFill*>(style.get())) {
    SetGradient(*gradient, workbook, defaultSystemColor);
  } else if (const auto* picture = dynamic_cast<const TBlipFill*>(style.get())) {
    const IBlipPtr blip = picture->Get_Blip();
    if (blip) SetBlipFill(*picture);
    // The picture's extras go with a fill picture the table holds.
    if (blip && GetBlipImgNull(FillPictureId) != nullptr) {
      SetBgTransforms(workbook, blip->Get_BlipTransforms());
      SetBgPhotoLayer(blip->Get_PhotoLayer());
      SetBgFutureStorage(blip->Get_FutureStorage());
      BgExtra.Compression = blip->Get_CompressionState();
    }
  }
  ShapeFill = shapeFill;
}

void TEscherOPTRecord::SetBlipFill(const TBlipFill& blipFill) {
  const IBlipPtr blip = blipFill.Get_Blip();
  if (!blip) return;
  TBytes data = blip->Get_PictureData();
  if (data.empty()) {
    // A picture of this workbook's store, named by the position the store
    // gave its entry.
    const auto* group = dynamic_cast<const TEscherDwgGroupCache*>(DwgGroupCache);
    const TEscherBStoreRecord* store = group ? group->BStore : nullptr;
    const int32_t position = blip->Get_BStorePos();
    if (!store || position < 1) return;
    const TEscherBSERecord* entry = nullptr;
    for (int32_t i = 0; i < store->Get_Count() && !entry; ++i) {
      const TEscherBSERecord* candidate = store->Entry(i);
      if (candidate->BStorePos == position) entry = candidate;
    }
    if (!entry) return;
    TXlsImgType type = TXlsImgType::Unknown;
    data = entry->GraphicBytes(type);
    if (data.empty()) return;
  }
  const bool stretched = dynamic_cast<const TBlipFillStretch*>(blipFill.Get_FillMode()) != nullptr;
  SetIntProperty(384, int32_t(stretched ? TFillType::Picture : TFillType::Texture), std::nullopt);
  RemoveProperty(FillPictureId);
  AddBlip(FillPictureId, data);
}

void TEscherOPTRecord::AddBlip(int32_t id, const TBytes& data) {
  const int32_t storeIndex = AddImg(data, TDrawing::GetImageType(data, UString()));
  SetPicture(id, storeIndex);
  // The entry holds its own reference now; the one AddImg took goes.
  if (TEscherBSERecord* entry = GetBlipImgNull(id)) entry->Release();
}

TBytes TEscherOPTRecord::ColorImage(const TDrawingWorkbook* workbook, TFillType fillType, const TBytes& bytes) const {
  if (fillType != TFillType::Pattern || bytes.empty() || !TGraphicsFactory::Installed()) return bytes;
  const double opacity = Get1616(386, 1);
  const TUIColor fore = ColorFromLong(387, 0xFFFFFFFF, opacity, workbook, true, 0).ToColor(workbook);
  const TUIColor back = ColorFromLong(385, 0xFFFFFFFF, opacity, workbook, true, 0).ToColor(workbook);
  std::unique_ptr<TUIImageAttributes> attributes;
  TUIImageAttributes::ColorImage(attributes, back, fore);
  if (!attributes) return bytes;
  TMemoryStream in;
  StreamWriteAll(in, bytes.data(), int64_t(bytes.size()));
  in.Seek(0, TSeekOrigin::soBeginning);
  const std::unique_ptr<TUIImage> image = TUIImage::FromStream(in);
  if (!image) return bytes;
  const std::unique_ptr<TUIImage> coloured = image->GetTextureBitmap(attributes.get());
  if (!coloured) return bytes;
  TMemoryStream out;
  coloured->Save(out, TXlsImgType::Png);
  return out.Data();
}

std::unique_ptr<TBlipFillMode> TEscherOPTRecord::GetBlipStretch() const {
  const int32_t type = GetInt(384, 0);
  if (type == int32_t(TFillType::Pattern) || type == int32_t(TFillType::Texture))
    return TBlipFillTile::Create(TDrawingRectAlign::TopLeft, TFlipMode::None, TDrawingCoordinate::Create(0),
                                 TDrawingCoordinate::Create(0), 1.0, 1.0);
  return TBlipFillStretch::Create(TDrawingRelativeRect::Create(0, 0, 0, 0));
}

void TEscherOPTRecord::SetLineStyle(const TDrawingWorkbook* workbook, const IShapeLine& line,
                                    TSystemColor defaultSystemColor) {
  ShapeLine = line;
  const IFillStylePtr fill = line ? line->GetLineFill(workbook) : nullptr;
  if (const auto* solid = dynamic_cast<const TSolidFill*>(fill.get())) {
    SetBiff8Fill(workbook, 448, defaultSystemColor, solid->Get_Color());
  }
  const bool noFill = fill && fill->Get_FillStyleType() == TFillStyleType::NoFill;
  SetBoolFillProp(line && !noFill ? line->Get_HasLine() : false, 511, 3);
  if (!line) return;
  SetIntProperty(459, line->GetWidth(workbook, 0), 9525);
  SetIntProperty(462, int32_t(line->GetDashing(workbook)), 0);
  // Compound lines, joins and caps the line sets itself.
  if (const ILineStylePtr own = line->Get_LineStyle()) {
    if (own->Get_CompoundLineType().HasValue()) SetIntProperty(461, int32_t(own->Get_CompoundLineType().Value()), 0);
    if (own->Get_Join().HasValue()) SetIntProperty(470, int32_t(own->Get_Join().Value()), std::nullopt);
    if (own->Get_LineCap().HasValue()) SetIntProperty(471, int32_t(own->Get_LineCap().Value()), 2);
  }
  const NullableTLineArrow head = line->GetHeadArrow(workbook);
  if (head.HasValue()) {
    SetIntProperty(464, int32_t(head.Value().FStyle), 0);
    SetIntProperty(467, int32_t(head.Value().FLen), 1);
    SetIntProperty(466, int32_t(head.Value().FWidth), 1);
  }
  const NullableTLineArrow tail = line->GetTailArrow(workbook);
  if (tail.HasValue()) {
    SetIntProperty(465, int32_t(tail.Value().FStyle), 0);
    SetIntProperty(469, int32_t(tail.Value().FLen), 1);
    SetIntProperty(468, int32_t(tail.Value().FWidth), 1);
  }
}

void TEscherOPTRecord::SetShadowColor(const TDrawingWorkbook* workbook, bool hasShadow, const TDrawingColor& color,
                                      double opacity, TSystemColor defaultSystemColor) {
  SetBoolFillProp(hasShadow, 575, 1);
  SetInt1616Property(516, opacity, std::nullopt);
  SetBiff8Fill(workbook, 513, defaultSystemColor, color);
}

IShapeFill TEscherOPTRecord::GetFillColor(const TDrawingWorkbook* workbook, std::optional<bool> fillDefault,
                                          bool always) const {
  if (ShapeFill) return ShapeFill->Clone();
  if (!always && !HasProperty(384) && !HasProperty(385)) return nullptr;
  const int32_t type = GetInt(384, 0);
  const TFillType fillType = static_cast<TFillType>(type);
  switch (type) {
    case int32_t(TFillType::Pattern): {
      const TEscherSubRecordValue* blip = FindEntry(390);
      if (blip && blip->IsComplexData()) return GetTextureBrush(workbook, fillType, fillDefault);
      return GetPatternBrush(workbook, fillType, fillDefault);
    }
    case int32_t(TFillType::Texture):
    case int32_t(TFillType::Picture): return GetTextureBrush(workbook, fillType, fillDefault);
    case int32_t(TFillType::Shade):
    case int32_t(TFillType::ShadeCenter):
    case int32_t(TFillType::ShadeShape):
    case int32_t(TFillType::ShadeScale):
    case int32_t(TFillType::ShadeTitle): return GetGradientBrush(workbook, fillType, fillDefault);
    default: return GetSolidBrush(workbook, fillType, fillDefault);
  }
}

IShapeFill TEscherOPTRecord::GetSolidBrush(const TDrawingWorkbook* workbook, TFillType /*fillType*/,
                                           std::optional<bool> fillDefault) const {
  return TShapeFill_Create(HasFill(fillDefault),
                           TSolidFill_Create(ColorFromLong(385, 0xFFFFFF, Get1616(386, 1), workbook, true, 0)));
}

IShapeFill TEscherOPTRecord::GetPatternBrush(const TDrawingWorkbook* workbook, TFillType /*fillType*/,
                                             std::optional<bool> fillDefault) const {
  return TShapeFill_Create(HasFill(fillDefault),
                           TPatternFill_Create(ColorFromLong(385, 0xFFFFFF, Get1616(386, 1), workbook, true, 0),
                                               ColorFromLong(387, 0xFFFFFF, Get1616(388, 1), workbook, true, 0),
                                               TDrawingPattern::pct10));
}

IShapeFill TEscherOPTRecord::GetTextureBrush(const TDrawingWorkbook* workbook, TFillType fillType,
                                             std::optional<bool> fillDefault) const {
  const std::unique_ptr<TBlipTransformList> transforms = GetBgTransforms();
  IBlipPtr blip;
  if (GetBlipImgNull(FillPictureId) == nullptr) {
    TBytes picture;
    const TXlsImgType type = EmbeddedFillPicture(GetByteArrayProp(FillPictureId), picture);
    if (type == TXlsImgType::Unknown) return TShapeFill_Create(false, TNoFill_Create());
    blip = TBlip_Create(TBlipCompression::None, ColorImage(workbook, fillType, picture), UString(),
                        TDrawing::ContentTypeOf(type), transforms.get(), BgExtra.PhotoLayer.get(),
                        BgExtra.FutureStorage, BgExtra.SVGBlip);
  } else {
    blip = TBlip_Create(BgExtra.Compression, TBytes(), UString(), TDrawing::ContentTypeOf(ImageType(FillPictureId)),
                        transforms.get(), BStorePos(FillPictureId), BgExtra.PhotoLayer.get(), BgExtra.FutureStorage,
                        BgExtra.SVGBlip);
  }
  return TShapeFill_Create(HasFill(fillDefault), TBlipFill_Create(0, true, blip.get(), NullableTDrawingRelativeRect(),
                                                                  GetBlipStretch()));
}

IShapeLine TEscherOPTRecord::GetLine(const TDrawingWorkbook* workbook, bool forceLine, bool lineDefault,
                                     bool forShadow, int32_t shadowKind, bool always) const {
  if (ShapeLine) return ShapeLine->Clone();
  if (!always && !HasProperty(448)) return nullptr;
  const bool hasLine = GetBoolDef(511, 0x8, lineDefault);
  if (!forceLine && !hasLine) return nullptr;
  NullableInt32 width = GetInt(459, 9525);
  if (!always && !HasProperty(459)) width = NullableInt32();
  TDrawingColor color = ColorFromLong(GetUInt(448, 0), 1, workbook, false, 0);
  if (!forceLine && IsTransparent(color)) return nullptr;
  if (forShadow) {
    color = ColorFromLong(shadowKind >= 2 ? 514 : 513, 0x808080, Get1616(516, 1), workbook, true, 0);
    if (IsTransparent(color)) return nullptr;
  }
  const TPenAlignment align =
      GetBoolDef(511, 0x40, false) && GetBoolDef(511, 0x20, true) ? TPenAlignment::Inset : TPenAlignment::Center;
  const double miter = Get1616(460, -1);
  auto arrow = [&](int32_t styleId, int32_t lenId, int32_t widthId) {
    return TLineArrow::Create(EnumOr(GetInt(styleId, 0), 5, TArrowStyle::None),
                              EnumOr(GetInt(lenId, 1), 2, TArrowLen::Medium),
                              EnumOr(GetInt(widthId, 1), 2, TArrowWidth::Medium));
  };
  const ILineStylePtr style = TLineStyle_Create(
      TSolidFill_Create(color), width, align, EnumOr(GetInt(471, 2), 2, TLineCap::Flat),
      EnumOr(GetInt(461, 0), 4, TCompoundLineType::Single), EnumOr(GetInt(462, 0), 10, TLineDashing::Solid),
      EnumOr(GetInt(470, 1), 2, TLineJoin::Miter), miter == -1 ? NullableRealNumber() : NullableRealNumber(miter),
      arrow(464, 467, 466), arrow(465, 469, 468));
  return TShapeLine_Create(hasLine, style);
}

bool TEscherOPTRecord::HasShadow() const { return HasOuterShadowEffect() || GetBoolDef(575, 0x2, false); }

TDrawingColor TEscherOPTRecord::GetShadowColor(const TDrawingWorkbook* workbook) const {
  if (const TOuterShadowEffect* shadow = OuterShadowOf(EffectProps)) return shadow->Get_ShadowColor();
  return ColorFromLong(513, 0, Get1616(516, 1), workbook, false, 0);
}

int64_t TEscherOPTRecord::GetShadowDistance() const {
  if (const TOuterShadowEffect* shadow = OuterShadowOf(EffectProps)) return shadow->Get_Distance();
  const double dx = GetInt(517, 25400) / 12700.0;
  const double dy = GetInt(518, 25400) / 12700.0;
  return int64_t(std::nearbyint(std::sqrt(dx * dx + dy * dy) * 12700));
}

double TEscherOPTRecord::GetShadowDirection() const {
  if (const TOuterShadowEffect* shadow = OuterShadowOf(EffectProps)) return shadow->Get_Direction();
  const double dx = GetInt(517, 25400) / 12700.0;
  const double dy = GetInt(518, 25400) / 12700.0;
  if (dx == 0 && dy == 0) return 0;
  return std::atan2(dy, dx) * 180 / std::numbers::pi;
}

}  // namespace dedodiv
