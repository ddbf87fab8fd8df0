// DrawingML colour elements. Hue transforms are written wrapped into one
// turn and hue offsets keep their sign, so a colour read is written back with
// the meaning it had.

#include "spreadsheet/drawingml/drawing_color_xml.h"

#include <cmath>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"

namespace dedodiv::drawing_color_xml {

namespace {

enum class TValueKind { Percent, Angle, None };

struct TTransformName {
  std::u16string_view Name;
  TValueKind Kind;
};

// In the order of TColorTransformType.
constexpr TTransformName kTransforms[] = {
    {u"tint", TValueKind::Percent},     {u"shade", TValueKind::Percent},    {u"comp", TValueKind::None},
    {u"inv", TValueKind::None},         {u"gray", TValueKind::None},        {u"alpha", TValueKind::Percent},
    {u"alphaOff", TValueKind::Percent}, {u"alphaMod", TValueKind::Percent}, {u"hue", TValueKind::Angle},
    {u"hueOff", TValueKind::Angle},     {u"hueMod", TValueKind::Percent},   {u"sat", TValueKind::Percent},
    {u"satOff", TValueKind::Percent},   {u"satMod", TValueKind::Percent},   {u"lum", TValueKind::Percent},
    {u"lumOff", TValueKind::Percent},   {u"lumMod", TValueKind::Percent},   {u"red", TValueKind::Percent},
    {u"redOff", TValueKind::Percent},   {u"redMod", TValueKind::Percent},   {u"green", TValueKind::Percent},
    {u"greenOff", TValueKind::Percent}, {u"greenMod", TValueKind::Percent}, {u"blue", TValueKind::Percent},
    {u"blueOff", TValueKind::Percent},  {u"blueMod", TValueKind::Percent},  {u"gamma", TValueKind::None},
    {u"invGamma", TValueKind::None},
};

// Index 1..30 is the TSystemColor value.
constexpr std::u16string_view kSystemNames[] = {
    u"",
    u"3dDkShadow", u"3dLight", u"activeBorder", u"activeCaption", u"appWorkspace", u"background", u"btnFace",
    u"btnHighlight", u"btnShadow", u"btnText", u"captionText", u"gradientActiveCaption",
    u"gradientInactiveCaption", u"grayText", u"highlight", u"highlightText", u"hotLight", u"inactiveBorder",
    u"inactiveCaption", u"inactiveCaptionText", u"infoBk", u"infoText", u"menu", u"menuBar", u"menuHighlight",
    u"menuText", u"scrollBar", u"window", u"windowFrame", u"windowText",
};

struct TThemeName {
  std::u16string_view Name;
  TThemeColor Color;
};
constexpr TThemeName kThemeNames[] = {
    {u"lt1", TThemeColor::Light1},      {u"dk1", TThemeColor::Dark1},         {u"lt2", TThemeColor::Light2},
    {u"dk2", TThemeColor::Dark2},       {u"accent1", TThemeColor::Accent1},   {u"accent2", TThemeColor::Accent2},
    {u"accent3", TThemeColor::Accent3}, {u"accent4", TThemeColor::Accent4},   {u"accent5", TThemeColor::Accent5},
    {u"accent6", TThemeColor::Accent6}, {u"hlink", TThemeColor::HyperLink},  {u"folHlink", TThemeColor::FollowedHyperLink},
    {u"bg1", TThemeColor::Background1}, {u"tx1", TThemeColor::Foreground1}, {u"bg2", TThemeColor::Background2},
    {u"tx2", TThemeColor::Foreground2},
};

TSystemColor SystemColorFromName(std::u16string_view name) {
  for (int32_t i = 1; i <= 30; ++i)
    if (kSystemNames[i] == name) return TSystemColor(i);
  return TSystemColor::None;
}

std::vector<TColorTransform> ReadTransforms(TOpenXmlReader& r) {
  std::vector<TColorTransform> result;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    for (size_t i = 0; i < std::size(kTransforms); ++i) {
      if (kTransforms[i].Name != name) continue;
      double value = 0;
      if (kTransforms[i].Kind == TValueKind::Percent) value = r.GetAttributeAsPercent(u"val", 0);
      else if (kTransforms[i].Kind == TValueKind::Angle) value = r.GetAttributeAsAngle(u"val", 0);
      result.push_back(TColorTransform::Create(TColorTransformType(i), value));
      break;
    }
    r.FinishTagAndIgnoreChildren();
  });
  return result;
}

// The colour of one colour element, without transforms; false for an
// element that is no colour or names nothing this model holds.
bool ReadBaseColor(TOpenXmlReader& r, TDrawingColor& color) {
  const UString& name = r.RecordName();
  if (name == u"srgbClr") {
    const int64_t v = r.GetAttributeAsHex(u"val", -1);
    color = v < 0 ? TDrawingColor::FromRgb(255, 255, 255)
                  : TDrawingColor::FromRgb(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
  } else if (name == u"sysClr") {
    const TSystemColor system = SystemColorFromName(r.GetAttribute(u"val"));
    if (system != TSystemColor::None) {
      color = TDrawingColor::FromSystem(system);
    } else {
      const int64_t last = r.GetAttributeAsHex(u"lastClr", -1);
      if (last < 0) return false;
      color = TDrawingColor::FromRgb(uint8_t(last >> 16), uint8_t(last >> 8), uint8_t(last));
    }
  } else if (name == u"schemeClr") {
    color = TDrawingColor::FromTheme(ThemeColorFromName(r.GetAttribute(u"val")));
  } else if (name == u"hslClr") {
    color = TDrawingColor::FromHSL(THSLColor::Create(r.GetAttributeAsAngle(u"hue", 0),
                                                     r.GetAttributeAsPercent(u"sat", 0),
                                                     r.GetAttributeAsPercent(u"lum", 0)));
  } else if (name == u"scrgbClr") {
    color = TDrawingColor::FromScRgb(TScRGBColor::Create(
        r.GetAttributeAsPercent(u"r", 0), r.GetAttributeAsPercent(u"g", 0), r.GetAttributeAsPercent(u"b", 0)));
  } else {
    return false;
  }
  return true;
}

// A copy of the colour with its transform list replaced.
TDrawingColor WithTransforms(const TDrawingColor& c, std::vector<TColorTransform> transforms) {
  switch (c.Get_ColorType()) {
    case TDrawingColorType::HSL: return TDrawingColor::FromHSL(c.Get_HSL(), std::move(transforms));
    case TDrawingColorType::System: return TDrawingColor::FromSystem(c.Get_System(), std::move(transforms));
    case TDrawingColorType::Theme: return TDrawingColor::FromTheme(c.Get_Theme(), std::move(transforms));
    case TDrawingColorType::RGB: {
      const int64_t v = c.Get_RGB();
      return TDrawingColor::FromRgb(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), std::move(transforms));
    }
    default: return c;
  }
}

void WriteTransforms(TOpenXmlWriter& w, const std::vector<TColorTransform>& transforms) {
  for (const TColorTransform& t : transforms) {
    const size_t i = size_t(t.FColorTransformType);
    if (i >= std::size(kTransforms)) XlsMessages::ThrowException(TXlsErr::ErrInternal);
    w.WriteStartElement(kTransforms[i].Name, false);
    if (t.FColorTransformType == TColorTransformType::Hue) {
      double hue = std::fmod(t.FValue, 360.0);
      if (hue < 0) hue += 360.0;
      if (std::llround(hue * 60000) >= 21600000) hue = 0;
      w.WriteAttAsAngle(u"val", hue);
    } else if (kTransforms[i].Kind == TValueKind::Angle) {
      w.WriteAttAsAngle(u"val", t.FValue);
    } else if (kTransforms[i].Kind == TValueKind::Percent) {
      w.WriteAttPercent(u"val", t.FValue);
    }
    w.WriteEndElement();
  }
}

void WriteRgb(TOpenXmlWriter& w, uint32_t rgb) {
  w.WriteStartElement(u"srgbClr", false);
  w.WriteAttHex(u"val", rgb & 0xFFFFFF, 6);
}

}  // namespace

TThemeColor ThemeColorFromName(std::u16string_view name) {
  for (const TThemeName& t : kThemeNames)
    if (t.Name == name) return t.Color;
  return TThemeColor::None;
}

std::u16string_view ThemeColorName(TThemeColor color) {
  if (color == TThemeColor::None) return u"phClr";
  for (const TThemeName& t : kThemeNames)
    if (t.Color == color) return t.Name;
  return {};
}

TDrawingColor ReadColor(TOpenXmlReader& r, bool& found) {
  TDrawingColor color = TDrawingColor::FromRgb(255, 255, 255);
  found = !r.IsSimpleTag();
  ReadXlsxChildren(r, [&] {
    TDrawingColor base = color;
    const bool known = ReadBaseColor(r, base);
    std::vector<TColorTransform> transforms = ReadTransforms(r);
    if (known) color = WithTransforms(base, std::move(transforms));
  });
  return color;
}

void WriteColor(TOpenXmlWriter& w, const TDrawingColor& color) {
  switch (color.Get_ColorType()) {
    case TDrawingColorType::RGB:
      WriteRgb(w, uint32_t(color.Get_RGB()));
      break;
    case TDrawingColorType::HSL: {
      const THSLColor hsl = color.Get_HSL();
      w.WriteStartElement(u"hslClr", false);
      w.WriteAttAsAngle(u"hue", hsl.FHue);
      w.WriteAttPercent(u"sat", hsl.FSat);
      w.WriteAttPercent(u"lum", hsl.FLum);
      break;
    }
    case TDrawingColorType::System: {
      const TSystemColor system = color.Get_System();
      w.WriteStartElement(u"sysClr", false);
      w.WriteAtt(u"val", kSystemNames[int32_t(system)]);
      w.WriteAttHex(u"lastClr", TDrawingColor::GetSystemColor(system).ToArgb() & 0xFFFFFF, 6);
      break;
    }
    case TDrawingColorType::Theme:
      w.WriteStartElement(u"schemeClr", false);
      w.WriteAtt(u"val", ThemeColorName(color.Get_Theme()));
      break;
    case TDrawingColorType::Preset:
    case TDrawingColorType::scRGB:
      // The resolved colour already has the transforms applied.
      WriteRgb(w, uint32_t(TDrawingColor::FromColor(color.ToColor(nullptr)).Get_RGB()));
      w.WriteEndElement();
      return;
    default:
      XlsMessages::ThrowException(TXlsErr::ErrInternal);
  }
  WriteTransforms(w, color.InternalColorTransform());
  w.WriteEndElement();
}

}  // namespace dedodiv::drawing_color_xml
