// Reading fills, outlines and effects. Elements that carry no children in
// the schema are finished whole, so a file that gives them some does not
// throw the walk off. Gradient stop positions outside 0..100 % are brought
// into that range instead of refusing the part.

#include "spreadsheet/drawingml/xlsx_drawing_loader.h"

#include <algorithm>
#include <cmath>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/drawingml/drawing_color_xml.h"
#include "spreadsheet/drawingml/drawing_style_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/xlsx_attribute.h"

namespace dedodiv {

using namespace drawing_style_names;

TDrawingColor TXlsxDrawingLoader::GetDrawingColor() {
  bool found = false;
  return GetDrawingColor(found);
}

TDrawingColor TXlsxDrawingLoader::GetDrawingColor(bool& found) {
  return drawing_color_xml::ReadColor(DataStream, found, xls);
}

// --- fills -----------------------------------------------------------------

bool TXlsxDrawingLoader::ReadEG_Fill(IFillStylePtr& fill) {
  TOpenXmlReader& r = DataStream;
  const UString& name = r.RecordName();
  if (name == u"noFill") {
    fill = TNoFill_Create();
    r.FinishTagAndIgnoreChildren();
  } else if (name == u"solidFill") {
    fill = ReadSolidFill();
  } else if (name == u"gradFill") {
    fill = ReadGradFill();
  } else if (name == u"pattFill") {
    fill = ReadPattFill();
  } else if (name == u"grpFill") {
    fill = TGroupFill_Create();
    r.FinishTagAndIgnoreChildren();
  } else if (name == u"blipFill") {
    fill = ReadBlipFill();
  } else {
    return false;
  }
  return true;
}

IFillStylePtr TXlsxDrawingLoader::ReadSolidFill() {
  bool found = false;
  const TDrawingColor color = GetDrawingColor(found);
  return found ? TSolidFill_Create(color) : nullptr;
}

IFillStylePtr TXlsxDrawingLoader::ReadGradFill() {
  TOpenXmlReader& r = DataStream;
  const TFlipMode flip = GetFlip(r.GetAttribute(u"flip"));
  const bool rotateWithShape = r.GetAttributeAsBool(u"rotWithShape", true);
  std::vector<TDrawingGradientStop> stops;
  std::unique_ptr<TDrawingGradientDef> def;
  NullableTDrawingRelativeRect tileRect;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"gsLst") stops = ReadGradientStops();
    else if (name == u"lin") def = ReadLinearGrad();
    else if (name == u"path") def = ReadPathGrad();
    else if (name == u"tileRect") tileRect = ReadDrawingRelativeRect();
    else r.FinishTagAndIgnoreChildren();
  });
  return TGradientFill_Create(tileRect, rotateWithShape, flip, std::move(stops), std::move(def));
}

std::vector<TDrawingGradientStop> TXlsxDrawingLoader::ReadGradientStops() {
  TOpenXmlReader& r = DataStream;
  if (r.IsSimpleTag()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  std::vector<TDrawingGradientStop> stops;
  ReadXlsxList(r, u"gs", [&] { stops.push_back(ReadOneGradientStop()); });
  return stops;
}

TDrawingGradientStop TXlsxDrawingLoader::ReadOneGradientStop() {
  double pos = DataStream.GetAttributeAsPercent(u"pos", 0);
  if (!(pos >= 0)) pos = 0;  // a NaN too
  if (pos > 1) pos = 1;
  const TDrawingColor color = GetDrawingColor();
  return TDrawingGradientStop::Create(pos, color);
}

std::unique_ptr<TDrawingGradientDef> TXlsxDrawingLoader::ReadLinearGrad() {
  TOpenXmlReader& r = DataStream;
  const double angle = r.GetAttributeAsAngle(u"ang", 0);
  const bool scaled = r.GetAttributeAsBool(u"scaled", false);
  r.FinishTagAndIgnoreChildren();
  return TDrawingLinearGradient::Create(angle, scaled);
}

std::unique_ptr<TDrawingGradientDef> TXlsxDrawingLoader::ReadPathGrad() {
  TOpenXmlReader& r = DataStream;
  const TPathShadeType path = ReadPathShadeType(r.GetAttribute(u"path"));
  NullableTDrawingRelativeRect fillToRect;
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"fillToRect") fillToRect = ReadDrawingRelativeRect();
    else r.FinishTagAndIgnoreChildren();
  });
  return TDrawingPathGradient::Create(fillToRect, path);
}

TDrawingRelativeRect TXlsxDrawingLoader::ReadDrawingRelativeRect() {
  TOpenXmlReader& r = DataStream;
  const TDrawingRelativeRect rect =
      TDrawingRelativeRect::Create(r.GetAttributeAsPercent(u"l", 0), r.GetAttributeAsPercent(u"t", 0),
                                   r.GetAttributeAsPercent(u"r", 0), r.GetAttributeAsPercent(u"b", 0));
  r.FinishTagAndIgnoreChildren();
  return rect;
}

TPathShadeType TXlsxDrawingLoader::ReadPathShadeType(std::u16string_view text) {
  const int32_t i = IndexOf(kPathShadeNames, text);
  return i < 0 ? TPathShadeType::Shape : TPathShadeType(i);
}

TFlipMode TXlsxDrawingLoader::GetFlip(std::u16string_view text) {
  const int32_t i = IndexOf(kFlipNames, text);
  return i < 0 ? TFlipMode::None : TFlipMode(i);
}

TDrawingPattern TXlsxDrawingLoader::GetDrawingPattern(std::u16string_view text) {
  const int32_t i = IndexOf(kPatternNames, text);
  return i < 0 ? TDrawingPattern::cross : TDrawingPattern(i);
}

TDrawingRectAlign TXlsxDrawingLoader::GetRectAlign(std::u16string_view text, TDrawingRectAlign defaultValue) {
  const int32_t i = IndexOf(kRectAlignNames, text);
  return i < 0 ? defaultValue : TDrawingRectAlign(i);
}

IFillStylePtr TXlsxDrawingLoader::ReadPattFill() {
  TOpenXmlReader& r = DataStream;
  const TDrawingPattern pattern = GetDrawingPattern(r.GetAttribute(u"prst"));
  TDrawingColor fg = TDrawingColor::FromRgb(0, 0, 0);
  TDrawingColor bg = TDrawingColor::FromRgb(255, 255, 255);
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"fgClr") fg = GetDrawingColor();
    else if (name == u"bgClr") bg = GetDrawingColor();
    else r.FinishTagAndIgnoreChildren();
  });
  return TPatternFill_Create(fg, bg, pattern);
}

void TXlsxDrawingLoader::ReadFillStyleLst(TFillStyleList& list) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"blipFill") {
      r.FinishTagAndIgnoreChildren();
      list.Add(nullptr);
      return;
    }
    IFillStylePtr fill;
    if (!ReadEG_Fill(fill)) {
      r.FinishTagAndIgnoreChildren();
      return;
    }
    if (fill) list.Add(std::move(fill));
  });
}

// --- lines -----------------------------------------------------------------

ILineStylePtr TXlsxDrawingLoader::ReadLineStyle() {
  TOpenXmlReader& r = DataStream;
  // An empty "w" stands for the default width, a missing one for none.
  NullableInt32 width;
  if (!r.GetAttribute(u"w").empty()) {
    width = r.GetAttributeAsInt(u"w", 0);
  } else {
    for (const TXlsxAttribute& a : r.GetAttributes())
      if (a.Name == u"w" && a.Namespace.empty()) width = TLineStyle_DefaultWidth;
  }
  const NullableTPenAlignment penAlign = GetPenAlignment(r.GetAttribute(u"algn"));
  const NullableTLineCap cap = GetLineCap(r.GetAttribute(u"cap"));
  const NullableTCompoundLineType compound = GetCompoundLineType(r.GetAttribute(u"cmpd"));

  IFillStylePtr fill;
  NullableTLineDashing dashing;
  NullableTLineJoin join;
  NullableRealNumber miterLim;
  NullableTLineArrow head, tail;
  std::vector<UString> extra;
  ReadXlsxChildren(r, [&] {
    // A solid fill that names no colour still draws the line, in a colour
    // of the reader's choosing; the model has no colour to hold, so the
    // element goes back as read.
    if (r.RecordName() == u"solidFill" && r.IsSimpleTag()) {
      fill = nullptr;
      extra.push_back(r.GetXml());
      return;
    }
    IFillStylePtr f;
    if (ReadEG_Fill(f)) {
      fill = std::move(f);
      return;
    }
    const UString& name = r.RecordName();
    if (name == u"prstDash") {
      dashing = GetLineDashing(r.GetAttribute(u"val"));
      r.FinishTagAndIgnoreChildren();
    } else if (name == u"round" || name == u"bevel") {
      join = name == u"round" ? TLineJoin::Round : TLineJoin::Bevel;
      r.FinishTagAndIgnoreChildren();
    } else if (name == u"miter") {
      join = TLineJoin::Miter;
      miterLim = r.GetAttributeAsNullablePercent(u"lim");
      r.FinishTagAndIgnoreChildren();
    } else if (name == u"headEnd" || name == u"tailEnd") {
      NullableTLineArrow& end = name == u"headEnd" ? head : tail;
      // An end stated to have no arrow is not an end left unstated: the
      // element goes back as read, while the model holds no arrow there.
      if (GetLineEndType(r.GetAttribute(u"type")) == TArrowStyle::None) {
        end = TLineArrow::Create(TArrowStyle::None, GetLineArrowLen(r.GetAttribute(u"len")),
                                 GetLineArrowWidth(r.GetAttribute(u"w")));
        extra.push_back(r.GetXml());
      } else {
        end = GetLineEnd();
      }
    } else {
      extra.push_back(r.GetXml());
    }
  });
  return TLineStyle_Create(std::move(fill), width, penAlign, cap, compound, dashing, join, miterLim, head, tail,
                           std::move(extra));
}

NullableTPenAlignment TXlsxDrawingLoader::GetPenAlignment(std::u16string_view text) {
  const int32_t i = IndexOf(kPenAlignNames, text);
  return i < 0 ? NullableTPenAlignment() : NullableTPenAlignment(TPenAlignment(i));
}

NullableTLineCap TXlsxDrawingLoader::GetLineCap(std::u16string_view text) {
  const int32_t i = IndexOf(kLineCapNames, text);
  return i < 0 ? NullableTLineCap() : NullableTLineCap(TLineCap(i));
}

NullableTCompoundLineType TXlsxDrawingLoader::GetCompoundLineType(std::u16string_view text) {
  const int32_t i = IndexOf(kCompoundNames, text);
  return i < 0 ? NullableTCompoundLineType() : NullableTCompoundLineType(TCompoundLineType(i));
}

TLineDashing TXlsxDrawingLoader::GetLineDashing(std::u16string_view text) {
  const int32_t i = IndexOf(kDashNames, text);
  return i < 0 ? TLineDashing::Solid : TLineDashing(i);
}

TLineArrow TXlsxDrawingLoader::GetLineEnd() {
  TOpenXmlReader& r = DataStream;
  const TLineArrow arrow = TLineArrow::Create(GetLineEndType(r.GetAttribute(u"type")),
                                              GetLineArrowLen(r.GetAttribute(u"len")),
                                              GetLineArrowWidth(r.GetAttribute(u"w")));
  r.FinishTagAndIgnoreChildren();
  return arrow;
}

TArrowStyle TXlsxDrawingLoader::GetLineEndType(std::u16string_view text) {
  const int32_t i = IndexOf(kArrowNames, text);
  return i < 0 ? TArrowStyle::None : TArrowStyle(i);
}

TArrowWidth TXlsxDrawingLoader::GetLineArrowWidth(std::u16string_view text) {
  return text == u"sm" ? TArrowWidth::Small : text == u"lg" ? TArrowWidth::Large : TArrowWidth::Medium;
}

TArrowLen TXlsxDrawingLoader::GetLineArrowLen(std::u16string_view text) {
  return text == u"sm" ? TArrowLen::Small : text == u"lg" ? TArrowLen::Large : TArrowLen::Medium;
}

void TXlsxDrawingLoader::ReadLnStyleLst(TLineStyleList& list) {
  ReadXlsxList(DataStream, u"ln", [&] { list.Add(ReadLineStyle()); });
}

// --- effects ---------------------------------------------------------------

namespace {

int64_t Length(TOpenXmlReader& r, std::u16string_view name) { return r.GetAttributeAsLong(name, 0); }

}  // namespace

std::unique_ptr<TEffectList> TXlsxDrawingLoader::ReadEffectLst() {
  TOpenXmlReader& r = DataStream;
  if (r.IsSimpleTag()) {
    r.NextTag();
    return nullptr;
  }
  auto list = std::make_unique<TEffectList>();
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"blur") list->Blur = ReadBlur();
    else if (name == u"fillOverlay") list->FillOverlay = ReadFillOverlay();
    else if (name == u"glow") list->Glow = ReadGlow();
    else if (name == u"innerShdw") list->InnerShadow = ReadInnerShdw();
    else if (name == u"outerShdw") list->OuterShadow = ReadOuterShdw();
    else if (name == u"prstShdw") list->PresetShadow = ReadPrstShdw();
    else if (name == u"reflection") list->Reflection = ReadReflection();
    else if (name == u"softEdge") list->SoftEdges = ReadSoftEdge();
    else r.FinishTagAndIgnoreChildren();
  });
  return list;
}

std::unique_ptr<TBlurEffect> TXlsxDrawingLoader::ReadBlur() {
  TOpenXmlReader& r = DataStream;
  auto effect = std::make_unique<TBlurEffect>(Length(r, u"rad"), r.GetAttributeAsBool(u"grow", true));
  r.FinishTagAndIgnoreChildren();
  return effect;
}

std::unique_ptr<TFillOverlayEffect> TXlsxDrawingLoader::ReadFillOverlay() {
  TOpenXmlReader& r = DataStream;
  const TOverlayBlendMode blend = GetBlendMode(r.GetAttribute(u"blend"));
  IFillStylePtr fill;
  ReadXlsxChildren(r, [&] {
    fill = nullptr;
    if (!ReadEG_Fill(fill)) r.FinishTagAndIgnoreChildren();
  });
  if (!fill) return nullptr;
  return std::make_unique<TFillOverlayEffect>(std::move(fill), blend);
}

std::unique_ptr<TGlowEffect> TXlsxDrawingLoader::ReadGlow() {
  const int64_t radius = Length(DataStream, u"rad");
  return std::make_unique<TGlowEffect>(GetDrawingColor(), radius);
}

std::unique_ptr<TInnerShadowEffect> TXlsxDrawingLoader::ReadInnerShdw() {
  TOpenXmlReader& r = DataStream;
  const int64_t blur = Length(r, u"blurRad");
  const int64_t dist = Length(r, u"dist");
  const double dir = r.GetAttributeAsAngle(u"dir", 0);
  return std::make_unique<TInnerShadowEffect>(GetDrawingColor(), blur, dist, dir);
}

std::unique_ptr<TOuterShadowEffect> TXlsxDrawingLoader::ReadOuterShdw() {
  TOpenXmlReader& r = DataStream;
  const int64_t blur = Length(r, u"blurRad");
  const int64_t dist = Length(r, u"dist");
  const double dir = r.GetAttributeAsAngle(u"dir", 0);
  const double sx = r.GetAttributeAsPercent(u"sx", 1.0);
  const double sy = r.GetAttributeAsPercent(u"sy", 1.0);
  const double kx = r.GetAttributeAsAngle(u"kx", 0);
  const double ky = r.GetAttributeAsAngle(u"ky", 0);
  const TDrawingRectAlign align = GetRectAlign(r.GetAttribute(u"algn"), TDrawingRectAlign::Bottom);
  const bool rotate = r.GetAttributeAsBool(u"rotWithShape", true);
  return std::make_unique<TOuterShadowEffect>(GetDrawingColor(), blur, dist, dir, sx, sy, kx, ky, align, rotate);
}

std::unique_ptr<TPresetShadowEffect> TXlsxDrawingLoader::ReadPrstShdw() {
  TOpenXmlReader& r = DataStream;
  const TPresetShadowEffectType type = GetPresetShadow(r.GetAttribute(u"prst"));
  const int64_t dist = Length(r, u"dist");
  const double dir = r.GetAttributeAsAngle(u"dir", 0);
  return std::make_unique<TPresetShadowEffect>(GetDrawingColor(), type, dist, dir);
}

std::unique_ptr<TReflectionEffect> TXlsxDrawingLoader::ReadReflection() {
  TOpenXmlReader& r = DataStream;
  auto effect = std::make_unique<TReflectionEffect>(
      Length(r, u"blurRad"), r.GetAttributeAsPercent(u"stA", 1.0), r.GetAttributeAsPercent(u"stPos", 0),
      r.GetAttributeAsPercent(u"endA", 0), r.GetAttributeAsPercent(u"endPos", 1.0), Length(r, u"dist"),
      r.GetAttributeAsAngle(u"dir", 0), r.GetAttributeAsAngle(u"fadeDir", 5400000),
      r.GetAttributeAsPercent(u"sx", 1.0), r.GetAttributeAsPercent(u"sy", 1.0), r.GetAttributeAsAngle(u"kx", 0),
      r.GetAttributeAsAngle(u"ky", 0), GetRectAlign(r.GetAttribute(u"algn"), TDrawingRectAlign::Bottom),
      r.GetAttributeAsBool(u"rotWithShape", true));
  r.FinishTagAndIgnoreChildren();
  return effect;
}

std::unique_ptr<TSoftEdgesEffect> TXlsxDrawingLoader::ReadSoftEdge() {
  TOpenXmlReader& r = DataStream;
  auto effect = std::make_unique<TSoftEdgesEffect>(Length(r, u"rad"));
  r.FinishTagAndIgnoreChildren();
  return effect;
}

std::unique_ptr<TEffectContainer> TXlsxDrawingLoader::ReadEffectDag() {
  return std::make_unique<TEffectContainer>(DataStream.GetXml());
}

TOverlayBlendMode TXlsxDrawingLoader::GetBlendMode(std::u16string_view text) {
  const int32_t i = IndexOf(kBlendNames, text);
  return i < 0 ? TOverlayBlendMode::Over : TOverlayBlendMode(i);
}

TPresetShadowEffectType TXlsxDrawingLoader::GetPresetShadow(std::u16string_view text) {
  // "shdw1" .. "shdw20".
  if (text.size() < 5 || text.size() > 6 || text.substr(0, 4) != u"shdw") return TPresetShadowEffectType(0);
  int32_t n = 0;
  for (char16_t c : text.substr(4)) {
    if (c < u'0' || c > u'9') return TPresetShadowEffectType(0);
    n = n * 10 + (c - u'0');
  }
  if (n < 1 || n > 20 || text[4] == u'0') return TPresetShadowEffectType(0);
  return TPresetShadowEffectType(n - 1);
}

void TXlsxDrawingLoader::EnsureEffectStyle(IEffectStylePtr& style, bool withProperties) {
  if (!style) style = TEffectStyle_Create();
  if (withProperties) style->EnsureProperties();
}

bool TXlsxDrawingLoader::ParseEffectStyle(IEffectStylePtr& style) {
  TOpenXmlReader& r = DataStream;
  const UString& name = r.RecordName();
  if (name == u"effectDag") {
    EnsureEffectStyle(style, true);
    style->Get_Properties()->Set_EffectDag(ReadEffectDag());
  } else if (name == u"effectLst") {
    EnsureEffectStyle(style, true);
    // Read before the properties change, so a failure leaves them as they were.
    std::unique_ptr<TEffectList> list = ReadEffectLst();
    style->Get_Properties()->Set_EffectLst(std::move(list));
  } else if (name == u"scene3d") {
    EnsureEffectStyle(style, false);
    style->Set_Scene3D(r.GetXml());
  } else if (name == u"sp3d") {
    EnsureEffectStyle(style, false);
    style->Set_Shape3D(r.GetXml());
  } else {
    return false;
  }
  return true;
}

void TXlsxDrawingLoader::ReadEffectStyle(IEffectStylePtr& style) {
  ReadXlsxChildren(DataStream, [&] {
    if (!ParseEffectStyle(style)) DataStream.FinishTagAndIgnoreChildren();
  });
}

void TXlsxDrawingLoader::ReadEffectStyleLst(TEffectStyleList& list) {
  ReadXlsxList(DataStream, u"effectStyle", [&] {
    IEffectStylePtr style = TEffectStyle_Create();
    ReadEffectStyle(style);
    list.Add(std::move(style));
  });
}

}  // namespace dedodiv
