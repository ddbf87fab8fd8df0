// Writing fills, outlines and effects. An outline's kept children go back
// after "tailEnd", except those the schema places earlier: a custom dash
// list before the join, a solid fill of no colour in the fill's place and
// ends stated to have no arrow in theirs. The theme's style lists always get three
// entries each; a line that would write nothing is written as an empty "ln"
// there, so the lists keep the indexes shapes refer to.

#include "spreadsheet/drawingml/xlsx_drawing_writer.h"

#include <algorithm>
#include <cmath>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/drawingml/drawing_color_xml.h"
#include "spreadsheet/drawingml/drawing_style_names.h"
#include "spreadsheet/package/open_xml_writer.h"

namespace dedodiv {

using namespace drawing_style_names;

namespace {

constexpr int64_t kFullTurn = 21600000;   // 360 degrees in 1/60000 degree
constexpr int64_t kQuarterTurn = 5400000;  // 90 degrees

// An angle in 1/60000 degree wrapped into [0, 360) degrees.
int64_t WrappedAngle(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  double turn = std::fmod(degrees, 360.0);
  if (turn < 0) turn += 360.0;
  const int64_t v = std::llround(turn * 60000);
  return v >= kFullTurn ? v - kFullTurn : v;
}

// A skew in 1/60000 degree strictly inside -90..90 degrees.
int64_t SkewAngle(double degrees) {
  if (!std::isfinite(degrees)) return degrees > 0 ? kQuarterTurn - 1 : degrees < 0 ? 1 - kQuarterTurn : 0;
  const double v = std::clamp(degrees * 60000, double(1 - kQuarterTurn), double(kQuarterTurn - 1));
  return std::llround(v);
}

// A percentage in thousandths of a percent, as the writer rounds it.
int64_t PercentUnits(double value) {
  if (!std::isfinite(value)) return 0;
  return std::llround(std::clamp(value * 100000, -9e15, 9e15));
}

void WriteDirection(TOpenXmlWriter& w, std::u16string_view name, double degrees, int64_t defaultUnits) {
  const int64_t v = WrappedAngle(degrees);
  if (v != defaultUnits) w.WriteAtt(name, v);
}

void WriteSkew(TOpenXmlWriter& w, std::u16string_view name, double degrees) {
  const int64_t v = SkewAngle(degrees);
  if (v != 0) w.WriteAtt(name, v);
}

void WritePercent(TOpenXmlWriter& w, std::u16string_view name, double value, double defaultValue) {
  if (PercentUnits(value) != PercentUnits(defaultValue)) w.WriteAttPercent(name, value);
}

// The local name of the root element of an XML text.
std::u16string_view RootLocalName(std::u16string_view xml) {
  const size_t open = xml.find(u'<');
  if (open == std::u16string_view::npos) return {};
  size_t end = open + 1;
  while (end < xml.size() && xml[end] != u' ' && xml[end] != u'>' && xml[end] != u'/' && xml[end] != u'\t' &&
         xml[end] != u'\r' && xml[end] != u'\n')
    ++end;
  std::u16string_view name = xml.substr(open + 1, end - open - 1);
  const size_t colon = name.find(u':');
  return colon == std::u16string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace

void TXlsxDrawingWriter::WriteColorDef(const TDrawingColor& color) { drawing_color_xml::WriteColor(DataStream, color); }

// --- fills -----------------------------------------------------------------

void TXlsxDrawingWriter::WriteFill(const IFillStyle* fill, bool hasFill) {
  if (!fill) return;
  TOpenXmlWriter& w = DataStream;
  if (!hasFill) {
    w.WriteStartElement(u"noFill", false);
    w.WriteEndElement();
    return;
  }
  switch (fill->Get_FillStyleType()) {
    case TFillStyleType::NoFill:
      w.WriteStartElement(u"noFill", false);
      break;
    case TFillStyleType::Solid: {
      auto* solid = dynamic_cast<const TSolidFill*>(fill);
      if (!solid) XlsMessages::ThrowException(TXlsErr::ErrInternal);
      w.WriteStartElement(u"solidFill", false);
      WriteColorDef(solid->Get_Color());
      break;
    }
    case TFillStyleType::Gradient: {
      auto* gradient = dynamic_cast<const TGradientFill*>(fill);
      if (!gradient) XlsMessages::ThrowException(TXlsErr::ErrInternal);
      w.WriteStartElement(u"gradFill", false);
      WriteGradientFill(*gradient);
      break;
    }
    case TFillStyleType::Pattern: {
      auto* pattern = dynamic_cast<const TPatternFill*>(fill);
      if (!pattern) XlsMessages::ThrowException(TXlsErr::ErrInternal);
      w.WriteStartElement(u"pattFill", false);
      WritePatternFill(*pattern);
      break;
    }
    case TFillStyleType::Group:
      w.WriteStartElement(u"grpFill", false);
      break;
    case TFillStyleType::Blip: {
      // A list of theme styles never holds one (it reads them as absent).
      auto* picture = dynamic_cast<const TBlipFill*>(fill);
      if (!picture) XlsMessages::ThrowException(TXlsErr::ErrInternal);
      w.WriteStartElement(u"blipFill", false);
      WriteBlipFill(*picture);
      break;
    }
    default:
      XlsMessages::ThrowException(TXlsErr::ErrInternal);
  }
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WritePatternFill(const TPatternFill& fill) {
  TOpenXmlWriter& w = DataStream;
  w.WriteAtt(u"prst", GetDrawingPattern(fill.Get_Pattern()));
  w.WriteStartElement(u"fgClr", false);
  WriteColorDef(fill.Get_FgColor());
  w.WriteEndElement();
  w.WriteStartElement(u"bgClr", false);
  WriteColorDef(fill.Get_BgColor());
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteGradientFill(const TGradientFill& fill) {
  TOpenXmlWriter& w = DataStream;
  if (fill.Get_Flip() != TFlipMode::None) w.WriteAtt(u"flip", GetFlip(fill.Get_Flip()));
  w.WriteAtt(u"rotWithShape", fill.Get_RotateWithShape());
  WriteGsLst(fill);
  if (const TDrawingGradientDef* def = fill.Get_GradientDef()) {
    if (auto* lin = dynamic_cast<const TDrawingLinearGradient*>(def)) WriteLinGrad(*lin);
    else if (auto* path = dynamic_cast<const TDrawingPathGradient*>(def)) WritePathGrad(*path);
  }
  if (fill.Get_TileRect().HasValue()) WriteRelativeRect(u"tileRect", fill.Get_TileRect().Value());
}

void TXlsxDrawingWriter::WriteGsLst(const TGradientFill& fill) {
  const std::vector<TDrawingGradientStop>& stops = fill.Get_GradientStops();
  if (stops.empty()) return;
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"gsLst", false);
  for (const TDrawingGradientStop& stop : stops) {
    w.WriteStartElement(u"gs", false);
    w.WriteAttPercent(u"pos", stop.Get_Position());
    WriteColorDef(stop.Get_Color());
    w.WriteEndElement();
  }
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteLinGrad(const TDrawingLinearGradient& gradient) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"lin", false);
  w.WriteAtt(u"ang", WrappedAngle(gradient.Get_Angle()));
  w.WriteAtt(u"scaled", gradient.Get_Scaled());
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WritePathGrad(const TDrawingPathGradient& gradient) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"path", false);
  w.WriteAtt(u"path", GetPathShadeType(gradient.Get_Path()));
  if (gradient.Get_FillToRect().HasValue()) WriteRelativeRect(u"fillToRect", gradient.Get_FillToRect().Value());
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteRelativeRect(std::u16string_view name, const TDrawingRelativeRect& rect) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(name, false);
  WritePercent(w, u"l", rect.FLeft, 0);
  WritePercent(w, u"t", rect.FTop, 0);
  WritePercent(w, u"r", rect.FRight, 0);
  WritePercent(w, u"b", rect.FBottom, 0);
  w.WriteEndElement();
}

std::u16string_view TXlsxDrawingWriter::GetPathShadeType(TPathShadeType value) {
  return NameOf(kPathShadeNames, int32_t(value), u"shape");
}

std::u16string_view TXlsxDrawingWriter::GetDrawingPattern(TDrawingPattern value) {
  return NameOf(kPatternNames, int32_t(value), u"cross");
}

std::u16string_view TXlsxDrawingWriter::GetFlip(TFlipMode value) { return NameOf(kFlipNames, int32_t(value), u"none"); }

std::u16string_view TXlsxDrawingWriter::GetRectAlign(TDrawingRectAlign value) {
  return NameOf(kRectAlignNames, int32_t(value), u"b");
}

void TXlsxDrawingWriter::WriteFillStyleLst(const TFillStyleList* list) {
  DataStream.WriteStartElement(u"fillStyleLst", false);
  WriteGenericFillStyle(list, false);
  DataStream.WriteEndElement();
}

void TXlsxDrawingWriter::WriteGenericFillStyle(const TFillStyleList* list, bool isBackground) {
  const int32_t count = list ? list->Count() : 0;
  for (int32_t i = 0; i < std::max(3, count); ++i) {
    IFillStylePtr fill = i < count ? list->Item(i) : nullptr;
    if (!fill)
      fill = isBackground ? TFillStyleList::GetDefaultBkFillStyle(i) : TFillStyleList::GetDefaultFillStyle(i);
    WriteFill(fill.get(), true);
  }
}

// --- lines -----------------------------------------------------------------

void TXlsxDrawingWriter::WriteLn(const ILineStyle* line, bool hasLine, bool chartForm) {
  WriteLn(line, hasLine, u"ln", DataStream.DefaultNamespacePrefix, u"", chartForm);
}

void TXlsxDrawingWriter::WriteLn(const ILineStyle* line, bool hasLine, std::u16string_view elementName,
                                 std::u16string_view prefix, std::u16string_view namespaceUri, bool chartForm) {
  if (!line) return;
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(elementName, prefix, !chartForm, namespaceUri);
  if (hasLine) {
    if (line->Get_Width().HasValue()) w.WriteAtt(u"w", line->Get_Width().Value());
    if (line->Get_LineCap().HasValue()) w.WriteAtt(u"cap", GetLineCap(line->Get_LineCap().Value()));
    if (line->Get_CompoundLineType().HasValue())
      w.WriteAtt(u"cmpd", GetCompoundLineStyle(line->Get_CompoundLineType().Value()));
    if (line->Get_PenAlign().HasValue()) w.WriteAtt(u"algn", GetPenAlign(line->Get_PenAlign().Value()));
  }
  const IFillStylePtr fill = line->Get_Fill();
  WriteFill(fill.get(), hasLine);
  if (hasLine) {
    const std::vector<UString> extra = TLineStyle_FExtra(*line);
    // Kept children that stand where the model holds nothing: a solid fill
    // of no colour in the fill's place, ends stated to have no arrow in
    // theirs. The model's own fill or arrow takes the place when it has one.
    auto keptAt = [&](std::u16string_view name) -> const UString* {
      for (const UString& xml : extra)
        if (RootLocalName(xml) == name) return &xml;
      return nullptr;
    };
    if (const UString* kept = fill ? nullptr : keptAt(u"solidFill")) w.WriteRaw(*kept);
    if (line->Get_Dashing().HasValue()) {
      w.WriteStartElement(u"prstDash", false);
      w.WriteAtt(u"val", GetDashing(line->Get_Dashing()));
      w.WriteEndElement();
    } else {
      for (const UString& xml : extra)
        if (RootLocalName(xml) == u"custDash") w.WriteRaw(xml);
    }
    if (line->Get_Join().HasValue()) {
      switch (line->Get_Join().Value()) {
        case TLineJoin::Bevel: w.WriteStartElement(u"bevel", false); break;
        case TLineJoin::Miter:
          w.WriteStartElement(u"miter", false);
          if (line->Get_MiterLim().HasValue()) w.WriteAttPercent(u"lim", line->Get_MiterLim().Value());
          break;
        default: w.WriteStartElement(u"round", false); break;
      }
      w.WriteEndElement();
    }
    auto end = [&](std::u16string_view name, const NullableTLineArrow& arrow) {
      if (arrow.HasValue() && arrow.Value().FStyle != TArrowStyle::None) WriteArrow(name, arrow.Value());
      else if (const UString* kept = keptAt(name)) w.WriteRaw(*kept);
    };
    end(u"headEnd", line->Get_HeadArrow());
    end(u"tailEnd", line->Get_TailArrow());
    for (const UString& xml : extra) {
      const std::u16string_view root = RootLocalName(xml);
      if (root != u"custDash" && root != u"solidFill" && root != u"headEnd" && root != u"tailEnd") w.WriteRaw(xml);
    }
  }
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteArrow(std::u16string_view elementName, const TLineArrow& arrow) {
  if (arrow.FStyle == TArrowStyle::None) return;
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(elementName, false);
  w.WriteAtt(u"type", GetArrowType(arrow.FStyle));
  w.WriteAtt(u"w", GetArrowWidth(arrow.FWidth));
  w.WriteAtt(u"len", GetArrowLen(arrow.FLen));
  w.WriteEndElement();
}

std::u16string_view TXlsxDrawingWriter::GetArrowType(TArrowStyle value) {
  return NameOf(kArrowNames, int32_t(value), u"none");
}

std::u16string_view TXlsxDrawingWriter::GetArrowWidth(TArrowWidth value) {
  return value == TArrowWidth::Small ? u"sm" : value == TArrowWidth::Large ? u"lg" : u"med";
}

std::u16string_view TXlsxDrawingWriter::GetArrowLen(TArrowLen value) {
  return value == TArrowLen::Small ? u"sm" : value == TArrowLen::Large ? u"lg" : u"med";
}

std::u16string_view TXlsxDrawingWriter::GetDashing(const NullableTLineDashing& value) {
  return NameOf(kDashNames, value.HasValue() ? int32_t(value.Value()) : 0, u"solid");
}

std::u16string_view TXlsxDrawingWriter::GetLineCap(TLineCap value) {
  return value == TLineCap::Round ? u"rnd" : value == TLineCap::Square ? u"sq" : u"flat";
}

std::u16string_view TXlsxDrawingWriter::GetCompoundLineStyle(TCompoundLineType value) {
  return NameOf(kCompoundNames, int32_t(value), u"sng");
}

std::u16string_view TXlsxDrawingWriter::GetPenAlign(TPenAlignment value) {
  return value == TPenAlignment::Inset ? u"in" : u"ctr";
}

void TXlsxDrawingWriter::WriteLnStyleLst(const TLineStyleList* list) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"lnStyleLst", false);
  const int32_t count = list ? list->Count() : 0;
  for (int32_t i = 0; i < std::max(3, count); ++i) {
    ILineStylePtr line = i < count ? list->Item(i) : nullptr;
    if (!line) line = TLineStyleList::GetDefaultLineStyle(i);
    WriteLn(line.get(), true, true);
  }
  w.WriteEndElement();
}

// --- effects ---------------------------------------------------------------

void TXlsxDrawingWriter::WriteEffectStyle(const IEffectStyle* style, bool omitIfEmpty) {
  const IEffectPropertiesPtr properties = style ? style->Get_Properties() : nullptr;
  if (!omitIfEmpty || properties) WriteEffectProperties(properties.get());
  if (!style) return;
  if (!style->Get_Scene3D().empty()) DataStream.WriteRaw(style->Get_Scene3D());
  if (!style->Get_Shape3D().empty()) DataStream.WriteRaw(style->Get_Shape3D());
}

void TXlsxDrawingWriter::WriteEffectProperties(const IEffectProperties* properties) {
  if (properties && properties->Get_IsDag()) {
    WriteEffectDag(*properties->Get_EffectDag());
    return;
  }
  DataStream.WriteStartElement(u"effectLst", false);
  if (properties && properties->Get_EffectLst()) WriteEffectLst(*properties->Get_EffectLst());
  DataStream.WriteEndElement();
}

void TXlsxDrawingWriter::WriteEffectDag(const TEffectContainer& container) {
  if (!container.Xml.empty()) DataStream.WriteRaw(container.Xml);
}

void TXlsxDrawingWriter::WriteEffectLst(const TEffectList& list) {
  TOpenXmlWriter& w = DataStream;
  if (const TBlurEffect* e = list.Blur.get()) {
    w.WriteStartElement(u"blur", false);
    w.WriteAtt(u"rad", e->Get_Radius(), int64_t(0));
    if (!e->Get_Grow()) w.WriteAtt(u"grow", false);
    w.WriteEndElement();
  }
  if (const TFillOverlayEffect* e = list.FillOverlay.get()) {
    w.WriteStartElement(u"fillOverlay", false);
    const std::u16string_view blend = GetBlendMode(e->Get_Blend());
    if (!blend.empty()) w.WriteAtt(u"blend", blend);
    WriteFill(e->Get_Fill().get(), true);
    w.WriteEndElement();
  }
  if (const TGlowEffect* e = list.Glow.get()) {
    w.WriteStartElement(u"glow", false);
    w.WriteAtt(u"rad", e->Get_Radius(), int64_t(0));
    WriteColorDef(e->Get_GlowColor());
    w.WriteEndElement();
  }
  if (const TInnerShadowEffect* e = list.InnerShadow.get()) {
    w.WriteStartElement(u"innerShdw", false);
    w.WriteAtt(u"blurRad", e->Get_BlurRadius(), int64_t(0));
    w.WriteAtt(u"dist", e->Get_Distance(), int64_t(0));
    WriteDirection(w, u"dir", e->Get_Direction(), 0);
    WriteColorDef(e->Get_ShadowColor());
    w.WriteEndElement();
  }
  if (const TOuterShadowEffect* e = list.OuterShadow.get()) {
    w.WriteStartElement(u"outerShdw", false);
    w.WriteAtt(u"blurRad", e->Get_BlurRadius(), int64_t(0));
    w.WriteAtt(u"dist", e->Get_Distance(), int64_t(0));
    WriteDirection(w, u"dir", e->Get_Direction(), 0);
    WritePercent(w, u"sx", e->Get_HorizontalScalingFactor(), 1.0);
    WritePercent(w, u"sy", e->Get_VerticalScalingFactor(), 1.0);
    WriteSkew(w, u"kx", e->Get_HorizontalSkew());
    WriteSkew(w, u"ky", e->Get_VerticalSkew());
    if (e->Get_ShadowAlignment() != TDrawingRectAlign::Bottom)
      w.WriteAtt(u"algn", GetRectAlign(e->Get_ShadowAlignment()));
    if (!e->Get_RotateWithShape()) w.WriteAtt(u"rotWithShape", false);
    WriteColorDef(e->Get_ShadowColor());
    w.WriteEndElement();
  }
  if (const TPresetShadowEffect* e = list.PresetShadow.get()) {
    w.WriteStartElement(u"prstShdw", false);
    const std::u16string_view prst = GetPresetShadow(e->Get_ShadowType());
    if (!prst.empty()) w.WriteAtt(u"prst", prst);
    w.WriteAtt(u"dist", e->Get_Distance(), int64_t(0));
    WriteDirection(w, u"dir", e->Get_Direction(), 0);
    WriteColorDef(e->Get_ShadowColor());
    w.WriteEndElement();
  }
  if (const TReflectionEffect* e = list.Reflection.get()) {
    w.WriteStartElement(u"reflection", false);
    w.WriteAtt(u"blurRad", e->Get_BlurRadius(), int64_t(0));
    WritePercent(w, u"stA", e->Get_StartAlpha(), 1.0);
    WritePercent(w, u"stPos", e->Get_StartPos(), 0);
    WritePercent(w, u"endA", e->Get_EndAlpha(), 0);
    WritePercent(w, u"endPos", e->Get_EndPos(), 1.0);
    w.WriteAtt(u"dist", e->Get_Distance(), int64_t(0));
    WriteDirection(w, u"dir", e->Get_Direction(), 0);
    WriteDirection(w, u"fadeDir", e->Get_FadeDirection(), kQuarterTurn);
    WritePercent(w, u"sx", e->Get_HorizontalScalingFactor(), 1.0);
    WritePercent(w, u"sy", e->Get_VerticalScalingFactor(), 1.0);
    WriteSkew(w, u"kx", e->Get_HorizontalSkew());
    WriteSkew(w, u"ky", e->Get_VerticalSkew());
    if (e->Get_ShadowAlignment() != TDrawingRectAlign::Bottom)
      w.WriteAtt(u"algn", GetRectAlign(e->Get_ShadowAlignment()));
    if (!e->Get_RotateWithShape()) w.WriteAtt(u"rotWithShape", false);
    w.WriteEndElement();
  }
  if (const TSoftEdgesEffect* e = list.SoftEdges.get()) {
    w.WriteStartElement(u"softEdge", false);
    w.WriteAtt(u"rad", e->Get_Radius());
    w.WriteEndElement();
  }
}

std::u16string_view TXlsxDrawingWriter::GetPresetShadow(TPresetShadowEffectType value) {
  static constexpr std::u16string_view kNames[] = {
      u"shdw1",  u"shdw2",  u"shdw3",  u"shdw4",  u"shdw5",  u"shdw6",  u"shdw7",  u"shdw8",  u"shdw9",  u"shdw10",
      u"shdw11", u"shdw12", u"shdw13", u"shdw14", u"shdw15", u"shdw16", u"shdw17", u"shdw18", u"shdw19", u"shdw20"};
  return NameOf(kNames, int32_t(value), u"");
}

std::u16string_view TXlsxDrawingWriter::GetBlendMode(TOverlayBlendMode value) {
  return NameOf(kBlendNames, int32_t(value), u"");
}

void TXlsxDrawingWriter::WriteEffectStyleLst(const TEffectStyleList* list) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"effectStyleLst", false);
  const int32_t count = list ? list->Count() : 0;
  for (int32_t i = 0; i < std::max(3, count); ++i) {
    const IEffectStylePtr style = i < count ? list->Item(i) : nullptr;
    w.WriteStartElement(u"effectStyle", false);
    WriteEffectStyle(style.get(), false);
    w.WriteEndElement();
  }
  w.WriteEndElement();
}

}  // namespace dedodiv
