// DrawingML colour elements. Hue transforms are written wrapped into one
// turn and hue offsets keep their sign, so a colour read is written back with
// the meaning it had. A legacy palette index on "srgbClr" reads as the colour
// it stands for and is written as that colour.

#include "spreadsheet/drawingml/drawing_color_xml.h"

#include <cmath>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/values/excel_color.h"
#include "spreadsheet/formats/palette_record.h"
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

// Index + 1 is the TPresetColor value.
constexpr std::u16string_view kPresetNames[] = {
    u"aliceBlue", u"antiqueWhite", u"aqua", u"aquamarine", u"azure", u"beige", u"bisque", u"black",
    u"blanchedAlmond", u"blue", u"blueViolet", u"brown", u"burlyWood", u"cadetBlue", u"chartreuse",
    u"chocolate", u"coral", u"cornflowerBlue", u"cornsilk", u"crimson", u"cyan", u"deepPink", u"deepSkyBlue",
    u"dimGray", u"dkBlue", u"dkCyan", u"dkGoldenrod", u"dkGray", u"dkGreen", u"dkKhaki", u"dkMagenta",
    u"dkOliveGreen", u"dkOrange", u"dkOrchid", u"dkRed", u"dkSalmon", u"dkSeaGreen", u"dkSlateBlue",
    u"dkSlateGray", u"dkTurquoise", u"dkViolet", u"dodgerBlue", u"firebrick", u"floralWhite", u"forestGreen",
    u"fuchsia", u"gainsboro", u"ghostWhite", u"gold", u"goldenrod", u"gray", u"green", u"greenYellow",
    u"honeydew", u"hotPink", u"indianRed", u"indigo", u"ivory", u"khaki", u"lavender", u"lavenderBlush",
    u"lawnGreen", u"lemonChiffon", u"lime", u"limeGreen", u"linen", u"ltBlue", u"ltCoral", u"ltCyan",
    u"ltGoldenrodYellow", u"ltGray", u"ltGreen", u"ltPink", u"ltSalmon", u"ltSeaGreen", u"ltSkyBlue",
    u"ltSlateGray", u"ltSteelBlue", u"ltYellow", u"magenta", u"maroon", u"medAquamarine", u"medBlue",
    u"medOrchid", u"medPurple", u"medSeaGreen", u"medSlateBlue", u"medSpringGreen", u"medTurquoise",
    u"medVioletRed", u"midnightBlue", u"mintCream", u"mistyRose", u"moccasin", u"navajoWhite", u"navy",
    u"oldLace", u"olive", u"oliveDrab", u"orange", u"orangeRed", u"orchid", u"paleGoldenrod", u"paleGreen",
    u"paleTurquoise", u"paleVioletRed", u"papayaWhip", u"peachPuff", u"peru", u"pink", u"plum", u"powderBlue",
    u"purple", u"red", u"rosyBrown", u"royalBlue", u"saddleBrown", u"salmon", u"sandyBrown", u"seaGreen",
    u"seaShell", u"sienna", u"silver", u"skyBlue", u"slateBlue", u"slateGray", u"snow", u"springGreen",
    u"steelBlue", u"tan", u"teal", u"thistle", u"tomato", u"turquoise", u"violet", u"wheat", u"white",
    u"whiteSmoke", u"yellow", u"yellowGreen",
};

constexpr std::u16string_view kDrawing2010Namespace = u"http://schemas.microsoft.com/office/drawing/2010/main";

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

// A whole number of at most nine digits; false for any other text.
bool WholeNumber(const UString& text, int64_t& value) {
  const size_t first = !text.empty() && text[0] == u'-' ? 1 : 0;
  if (text.size() == first || text.size() - first > 9) return false;
  int64_t v = 0;
  for (size_t i = first; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    v = v * 10 + (text[i] - u'0');
  }
  value = first ? -v : v;
  return true;
}

// Whether a legacy colour index names a colour of its own: below 0
// transparent black, 0..7 the basic presets, 8..63 the workbook palette.
// Past the palette are the system's foreground (64) and background (65)
// and the automatic colours: the element's own value stands for those.
bool IsLegacyIndexColor(int64_t n) { return n <= 7 + TPaletteRecord::Count; }

// 0..7 the basic presets, above the workbook palette (index n - 7), below 0
// transparent black.
TDrawingColor LegacyIndexColor(int64_t n, const TDrawingWorkbook* xls) {
  if (n < 0) return TDrawingColor::Transparent();
  if (n <= 7) return TDrawingColor::IndexedSolidPalette(int32_t(n));
  const int64_t index = n - 7;
  TUIColor c;
  if (xls) c = TExcelColor::FromIndex(int32_t(index)).ToColor(xls);
  if (c.IsEmpty()) c = TPaletteRecord::StandardPalette().GetRgbColor(int32_t(index - 1));
  return TDrawingColor::FromColor(c);
}

// The colour of one colour element, without transforms; false for an
// element that is no colour or names nothing this model holds.
bool ReadBaseColor(TOpenXmlReader& r, TDrawingColor& color, const TDrawingWorkbook* xls) {
  const UString& name = r.RecordName();
  if (name == u"srgbClr") {
    int64_t legacy = 0;
    if (WholeNumber(r.GetAttribute(u"legacySpreadsheetColorIndex", kDrawing2010Namespace), legacy) &&
        IsLegacyIndexColor(legacy)) {
      color = LegacyIndexColor(legacy, xls);
      return true;
    }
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
  } else if (name == u"prstClr") {
    const TPresetColor preset = PresetColorFromName(r.GetAttribute(u"val"));
    // A name outside the table leaves the colour as it was.
    if (preset == TPresetColor::None) return false;
    color = TDrawingColor::FromPreset(preset);
  } else {
    return false;
  }
  return true;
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

TDrawingColor ReadColor(TOpenXmlReader& r, bool& found, const TDrawingWorkbook* xls) {
  TDrawingColor color = TDrawingColor::FromRgb(255, 255, 255);
  found = !r.IsSimpleTag();
  ReadXlsxChildren(r, [&] {
    TDrawingColor base = color;
    const bool known = ReadBaseColor(r, base, xls);
    std::vector<TColorTransform> transforms = ReadTransforms(r);
    if (!known) return;
    // A colour without transforms keeps its own (the alpha of a legacy
    // transparent colour).
    color = transforms.empty() ? base : TDrawingColor::AddTransform(base, transforms);
  });
  return color;
}

TPresetColor PresetColorFromName(std::u16string_view name) {
  // The schema's long prefixes and British spelling, brought to the short form.
  UString s(name);
  auto shorten = [&](std::u16string_view longForm, std::u16string_view shortForm) {
    if (s.size() > longForm.size() && s.compare(0, longForm.size(), longForm) == 0 &&
        s[longForm.size()] >= u'A' && s[longForm.size()] <= u'Z')
      s.replace(0, longForm.size(), shortForm);
  };
  shorten(u"dark", u"dk");
  shorten(u"light", u"lt");
  shorten(u"medium", u"med");
  if (s.compare(0, 4, u"grey") == 0) s.replace(0, 4, u"gray");
  for (size_t at = s.find(u"Grey"); at != UString::npos; at = s.find(u"Grey", at)) s.replace(at, 4, u"Gray");
  for (size_t i = 0; i < std::size(kPresetNames); ++i)
    if (kPresetNames[i] == s) return TPresetColor(int32_t(i) + 1);
  return TPresetColor::None;
}

std::u16string_view PresetColorName(TPresetColor color) {
  const int32_t v = int32_t(color);
  if (v < 1 || v > int32_t(std::size(kPresetNames))) return {};
  return kPresetNames[size_t(v - 1)];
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
      // A preset without a name is dropped unless a transform brings it out.
      w.WriteStartElement(u"prstClr");
      w.WriteAtt(u"val", PresetColorName(color.Get_Preset()), true);
      break;
    case TDrawingColorType::scRGB: {
      const TScRGBColor sc = color.Get_ScRGB();
      w.WriteStartElement(u"scrgbClr", false);
      w.WriteAttPercent(u"r", sc.FscR);
      w.WriteAttPercent(u"g", sc.FscG);
      w.WriteAttPercent(u"b", sc.FscB);
      break;
    }
    default:
      XlsMessages::ThrowException(TXlsErr::ErrInternal);
  }
  WriteTransforms(w, color.InternalColorTransform());
  w.WriteEndElement();
}

}  // namespace dedodiv::drawing_color_xml
