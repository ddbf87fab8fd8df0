// Colour, font, fill and border elements read and written. Element and
// attribute words go through compile-time word switches; the tables of
// pattern and border words serve both directions.

#include "spreadsheet/xlsx/xlsx_style_records.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formats/cond_fmt_apply_fill.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formats/apply_format.h"
#include "spreadsheet/values/gradient.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/core/switch_words.h"

namespace dedodiv {

namespace {

// Drops the current element with everything inside it.
void Skip(TOpenXmlReader& r) { r.FinishTagAndIgnoreChildren(); }

// The family number a font element may hold (0 to 14). A FONT record read
// from an .xls may hold the family as the system's font structures store it,
// in the high four bits beside the pitch (0x10 roman, 0x20 swiss, ...); a
// value no reader knows is written as 0, no family.
int32_t XlsxFontFamily(uint8_t family) {
  constexpr int32_t kLastFamily = 14;
  if (family <= kLastFamily) return family;
  const int32_t high = family >> 4;
  return high <= kLastFamily ? high : 0;
}

enum FontChild : int32_t {
  FcB = 1, FcI, FcStrike, FcOutline, FcShadow, FcCondense, FcExtend, FcU, FcVertAlign, FcSz, FcColor, FcName,
  FcFamily, FcCharset, FcScheme,
};

int32_t HashReadFont(std::u16string_view name) noexcept {
  static constexpr TWordSwitch<16> Words(std::array<TSwitchWord, 16>{{
      {u"b", FcB}, {u"i", FcI}, {u"strike", FcStrike}, {u"outline", FcOutline}, {u"shadow", FcShadow},
      {u"condense", FcCondense}, {u"extend", FcExtend}, {u"u", FcU}, {u"vertAlign", FcVertAlign}, {u"sz", FcSz},
      {u"color", FcColor}, {u"name", FcName}, {u"rFont", FcName}, {u"family", FcFamily}, {u"charset", FcCharset},
      {u"scheme", FcScheme},
  }});
  return Words.Find(name);
}

struct PatternWord {
  TZozPatternStyle Style;
  std::u16string_view Word;
};
constexpr PatternWord PatternWords[] = {
    {TZozPatternStyle::None, u"none"},
    {TZozPatternStyle::Solid, u"solid"},
    {TZozPatternStyle::Gray50, u"mediumGray"},
    {TZozPatternStyle::Gray75, u"darkGray"},
    {TZozPatternStyle::Gray25, u"lightGray"},
    {TZozPatternStyle::Horizontal, u"darkHorizontal"},
    {TZozPatternStyle::Vertical, u"darkVertical"},
    {TZozPatternStyle::Down, u"darkDown"},
    {TZozPatternStyle::Up, u"darkUp"},
    {TZozPatternStyle::Checker, u"darkGrid"},
    {TZozPatternStyle::SemiGray75, u"darkTrellis"},
    {TZozPatternStyle::LightHorizontal, u"lightHorizontal"},
    {TZozPatternStyle::LightVertical, u"lightVertical"},
    {TZozPatternStyle::LightDown, u"lightDown"},
    {TZozPatternStyle::LightUp, u"lightUp"},
    {TZozPatternStyle::Grid, u"lightGrid"},
    {TZozPatternStyle::CrissCross, u"lightTrellis"},
    {TZozPatternStyle::Gray16, u"gray125"},
    {TZozPatternStyle::Gray8, u"gray0625"},
};
constexpr size_t PatternCount = std::size(PatternWords);

constexpr std::array<TSwitchWord, PatternCount> PatternSwitchWords() {
  std::array<TSwitchWord, PatternCount> a{};
  for (size_t i = 0; i < PatternCount; ++i) a[i] = {PatternWords[i].Word, int32_t(i) + 1};
  return a;
}

struct BorderWord {
  TZozBorderStyle Style;
  std::u16string_view Word;
};
constexpr BorderWord BorderWords[] = {
    {TZozBorderStyle::None, u"none"},
    {TZozBorderStyle::Thin, u"thin"},
    {TZozBorderStyle::Medium, u"medium"},
    {TZozBorderStyle::Dashed, u"dashed"},
    {TZozBorderStyle::Dotted, u"dotted"},
    {TZozBorderStyle::Thick, u"thick"},
    {TZozBorderStyle::Double, u"double"},
    {TZozBorderStyle::Hair, u"hair"},
    {TZozBorderStyle::Medium_dashed, u"mediumDashed"},
    {TZozBorderStyle::Dash_dot, u"dashDot"},
    {TZozBorderStyle::Medium_dash_dot, u"mediumDashDot"},
    {TZozBorderStyle::Dash_dot_dot, u"dashDotDot"},
    {TZozBorderStyle::Medium_dash_dot_dot, u"mediumDashDotDot"},
    {TZozBorderStyle::Slanted_dash_dot, u"slantDashDot"},
};
constexpr size_t BorderCount = std::size(BorderWords);

constexpr std::array<TSwitchWord, BorderCount> BorderSwitchWords() {
  std::array<TSwitchWord, BorderCount> a{};
  for (size_t i = 0; i < BorderCount; ++i) a[i] = {BorderWords[i].Word, int32_t(i) + 1};
  return a;
}

enum BorderChild : int32_t { BcLeft = 1, BcRight, BcTop, BcBottom, BcDiagonal, BcVertical, BcHorizontal };

int32_t HashReadBorder(std::u16string_view name) noexcept {
  static constexpr TWordSwitch<9> Words(std::array<TSwitchWord, 9>{{
      {u"left", BcLeft}, {u"start", BcLeft}, {u"right", BcRight}, {u"end", BcRight}, {u"top", BcTop},
      {u"bottom", BcBottom}, {u"diagonal", BcDiagonal}, {u"vertical", BcVertical}, {u"horizontal", BcHorizontal},
  }});
  return Words.Find(name);
}

void WriteColorElement(const TDrawingWorkbook* xls, TOpenXmlWriter& w, std::u16string_view name,
                       const TExcelColor& color, bool convertIndexed) {
  w.WriteStartElement(name);
  TXlsxColorReaderWriter::WriteColor(xls, w, color, convertIndexed);
  w.WriteEndElement();
}

void WriteValElement(TOpenXmlWriter& w, std::u16string_view name, std::u16string_view val) {
  w.WriteStartElement(name, false);
  if (!val.empty()) w.WriteAtt(u"val", val);
  w.WriteEndElement();
}

bool IsAutomaticNone(const TExcelColor& c) {
  return c.IsAutomatic() && c.Get_AutomaticFillType() == TAutomaticColor::None;
}

// A pattern's colour: a system colour goes out by its palette index
// (indexed="65" for the window's background, "64" for its text), as the
// spreadsheet program writes them. "auto" would read back as the same
// colour here, but LibreOffice draws an automatic pattern colour black, so
// a solid fill of the window's background showed black there.
void WriteFillColorElement(const TDrawingWorkbook* xls, TOpenXmlWriter& w, std::u16string_view name,
                           const TExcelColor& color, bool convertIndexed) {
  const TAutomaticColor kind = color.IsAutomatic() ? color.Get_AutomaticFillType() : TAutomaticColor::None;
  const int32_t index = AutomaticColorBiff8Index(kind);
  if (kind != TAutomaticColor::None && index < 0x7FFF) {
    w.WriteStartElement(name);
    w.WriteAtt(u"indexed", index);
    w.WriteEndElement();
    return;
  }
  WriteColorElement(xls, w, name, color, convertIndexed);
}

}  // namespace

// ---------------------------------------------------------------------------
// Colours

TExcelColor TXlsxColorReaderWriter::GetColor(TOpenXmlReader& r, TAutomaticColor AutoColor) {
  TExcelColor result = TExcelColor::FromAutomatic(AutoColor);
  const double tint = r.GetAttributeAsDouble(u"tint", 0);
  if (!r.GetAttributeAsBool(u"auto", false)) {
    const int32_t theme = r.GetAttributeAsInt(u"theme", -1);
    if (theme >= 0 && theme <= 11) {
      result = TExcelColor::FromTheme(TThemeColor(theme), tint);
    } else {
      int64_t rgb = r.GetAttributeAsHex(u"rgb", -1);
      if (rgb != -1) {
        // Cell colours are opaque: a colour written with alpha 00 (as some
        // programs write black) is the colour with alpha FF, as it is saved.
        if ((uint64_t(rgb) & 0xFF000000u) == 0) rgb |= 0xFF000000;
        result = TExcelColor::FromArgb(int32_t(uint32_t(uint64_t(rgb) & 0xFFFFFFFFu)), tint);
      } else {
        const int32_t indexed = r.GetAttributeAsInt(u"indexed", -1);
        // Indexes 0 to 7 are the fixed colours, as in an .xls file;
        // FromIndex turns an index outside the palette into an automatic colour.
        if (indexed >= 0 && indexed < 8)
          result = TExcelColor::FromBiff8ColorIndex(indexed);
        else if (indexed != -1)
          result = TExcelColor::FromIndex(int32_t(std::max<int64_t>(int64_t(indexed) - 7, -100)));
      }
    }
  }
  Skip(r);
  return result;
}

void TXlsxColorReaderWriter::WriteColor(const TDrawingWorkbook* xls, TOpenXmlWriter& w, const TExcelColor& aColor,
                                        bool ConvertIndexedToRGB) {
  if (aColor.Get_Tint() != 0) w.WriteAtt(u"tint", aColor.Get_Tint());
  switch (aColor.Get_ColorType()) {
    case TColorType::RGB:
      w.WriteAttHexColor(u"rgb", aColor.Get_RGB() & 0xFFFFFFFF, true);
      break;
    case TColorType::Theme:
      w.WriteAtt(u"theme", int32_t(aColor.ThemeAsByte()));
      break;
    case TColorType::Indexed:
      if (ConvertIndexedToRGB)
        w.WriteAttHexColor(u"rgb", uint32_t(aColor.ToColor(xls, TUIColor::FromArgb(0, 0, 0)).ToArgb()), true);
      else
        // A fixed colour (0 to 7) keeps its index: the entries 8 to 15
        // its public index shows may hold other colours.
        w.WriteAtt(u"indexed", aColor.Get_InternalIndex() + 7);
      break;
    default:
      w.WriteAtt(u"auto", u"1");
      break;
  }
}

// ---------------------------------------------------------------------------
// Fonts

TFontScheme TXlsxFontReaderWriter::GetFontScheme(std::u16string_view word) {
  if (word == u"major") return TFontScheme::Major;
  if (word == u"minor") return TFontScheme::Minor;
  return TFontScheme::None;
}

void TXlsxFontReaderWriter::ReadFont(TOpenXmlReader& r, TZozFont& Font, TZozApplyFont& Apply) {
  const bool mark = Apply.HasValue();
  ReadXlsxChildren(r, [&] {
    const int32_t which = HashReadFont(r.RecordLocalName());
    auto style = [&](TZozFontStyles s) {
      if (r.GetAttributeAsBool(u"val", true))
        Font.FStyle.Include(s);
      else
        Font.FStyle.Exclude(s);
      if (mark) Apply.StyleEx.Include(s);
    };
    switch (which) {
      case FcB: style(TZozFontStyles::Bold); break;
      case FcI: style(TZozFontStyles::Italic); break;
      case FcStrike: style(TZozFontStyles::StrikeOut); break;
      case FcOutline: style(TZozFontStyles::Outline); break;
      case FcShadow: style(TZozFontStyles::Shadow); break;
      case FcCondense: style(TZozFontStyles::Condense); break;
      case FcExtend: style(TZozFontStyles::Extend); break;
      case FcU: {
        const UString& v = r.GetAttribute(u"val");
        Font.FUnderline = v == u"double"             ? TZozUnderline::Double
                          : v == u"doubleAccounting" ? TZozUnderline::DoubleAccounting
                          : v == u"singleAccounting" ? TZozUnderline::SingleAccounting
                          : v == u"none"             ? TZozUnderline::None
                                                     : TZozUnderline::Single;
        if (mark) Apply.Underline = true;
        break;
      }
      case FcVertAlign: {
        const UString& v = r.GetAttribute(u"val");
        Font.FStyle.Exclude(TZozFontStyles::Subscript);
        Font.FStyle.Exclude(TZozFontStyles::Superscript);
        const bool sub = v == u"subscript", super = v == u"superscript";
        if (sub) Font.FStyle.Include(TZozFontStyles::Subscript);
        if (super) Font.FStyle.Include(TZozFontStyles::Superscript);
        if (mark) {
          if (!super) Apply.StyleEx.Include(TZozFontStyles::Subscript);
          if (!sub) Apply.StyleEx.Include(TZozFontStyles::Superscript);
        }
        break;
      }
      case FcSz: {
        // Kept inside int32 before rounding, so a huge size cannot overflow.
        double size20 = r.GetAttributeAsDouble(u"val", 10) * 20;
        if (!std::isfinite(size20)) size20 = size20 < 0 ? -1e9 : 1e9;
        size20 = std::clamp(size20, -1e9, 1e9);
        Font.FSize20 = int32_t(ZozMath::Round(size20));
        if (mark) Apply.Size20 = true;
        break;
      }
      case FcColor:
        Font.FColor = TXlsxColorReaderWriter::GetColor(r, TAutomaticColor::Font);
        if (mark) Apply.Color = true;
        return;  // GetColor moved past the element
      case FcName:
        Font.FName = r.GetAttribute(u"val");
        if (mark) Apply.Name = true;
        break;
      case FcFamily:
        Font.FFamily = uint8_t(r.GetAttributeAsInt(u"val", 0));
        if (mark) Apply.Family = true;
        break;
      case FcCharset:
        Font.FCharSet = uint8_t(r.GetAttributeAsInt(u"val", 0));
        if (mark) Apply.CharSet = true;
        break;
      case FcScheme:
        Font.FScheme = GetFontScheme(r.GetAttribute(u"val"));
        if (mark) Apply.Scheme = true;
        break;
      default:
        break;
    }
    Skip(r);
  });
}

void TXlsxFontReaderWriter::WriteFont(const TDrawingWorkbook* Xls, TOpenXmlWriter& w, const TZozFont& Font,
                                      bool InStyles, const TZozApplyFont& Apply, bool ConvertIndexedColorsToRGB) {
  const bool forced = Apply.HasValue();
  struct StyleElement {
    std::u16string_view Name;
    TZozFontStyles Style;
  };
  static constexpr StyleElement Styles[] = {
      {u"b", TZozFontStyles::Bold},         {u"i", TZozFontStyles::Italic},   {u"strike", TZozFontStyles::StrikeOut},
      {u"condense", TZozFontStyles::Condense}, {u"extend", TZozFontStyles::Extend}, {u"outline", TZozFontStyles::Outline},
      {u"shadow", TZozFontStyles::Shadow},
  };
  for (const StyleElement& s : Styles)
    w.WriteOptionalElement(s.Name, forced && Apply.StyleEx.Contains(s.Style), Font.FStyle.Contains(s.Style));

  if (!forced || Apply.Underline) {
    switch (Font.FUnderline) {
      case TZozUnderline::Single: WriteValElement(w, u"u", {}); break;
      case TZozUnderline::Double: WriteValElement(w, u"u", u"double"); break;
      case TZozUnderline::SingleAccounting: WriteValElement(w, u"u", u"singleAccounting"); break;
      case TZozUnderline::DoubleAccounting: WriteValElement(w, u"u", u"doubleAccounting"); break;
      default:
        if (forced) WriteValElement(w, u"u", u"none");
        break;
    }
  }

  if (Font.FStyle.Contains(TZozFontStyles::Subscript))
    WriteValElement(w, u"vertAlign", u"subscript");
  else if (Font.FStyle.Contains(TZozFontStyles::Superscript))
    WriteValElement(w, u"vertAlign", u"superscript");
  else if (forced && (Apply.StyleEx.Contains(TZozFontStyles::Subscript) ||
                      Apply.StyleEx.Contains(TZozFontStyles::Superscript)))
    WriteValElement(w, u"vertAlign", u"baseline");

  if (!forced || Apply.Size20) {
    w.WriteStartElement(u"sz", false);
    w.WriteAtt(u"val", std::clamp(Font.FSize20 / 20.0, 1.0, 409.0));
    w.WriteEndElement();
  }
  if (!forced || Apply.Color) WriteColorElement(Xls, w, u"color", Font.FColor, ConvertIndexedColorsToRGB);
  if ((!forced || Apply.Name) && !Font.FName.empty()) WriteValElement(w, InStyles ? u"name" : u"rFont", Font.FName);
  if ((!forced || Apply.Family) && (Font.FFamily != 0 || forced)) {
    w.WriteStartElement(u"family", false);
    w.WriteAtt(u"val", XlsxFontFamily(Font.FFamily));
    w.WriteEndElement();
  }
  if ((!forced || Apply.CharSet) && (Font.FCharSet != 0 || forced)) {
    w.WriteStartElement(u"charset", false);
    w.WriteAtt(u"val", int32_t(Font.FCharSet));
    w.WriteEndElement();
  }
  if (!forced || Apply.Scheme) {
    switch (Font.FScheme) {
      case TFontScheme::Minor: WriteValElement(w, u"scheme", u"minor"); break;
      case TFontScheme::Major: WriteValElement(w, u"scheme", u"major"); break;
      default:
        if (forced) WriteValElement(w, u"scheme", u"none");
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// Fills

TZozPatternStyle TXlsxFillReaderWriter::GetPattern(std::u16string_view word) {
  static constexpr TWordSwitch<PatternCount> Words(PatternSwitchWords());
  const int32_t i = Words.Find(word);
  return i > 0 ? PatternWords[i - 1].Style : TZozPatternStyle::None;
}

std::u16string_view TXlsxFillReaderWriter::GetStyleString(TZozPatternStyle pattern) {
  for (const PatternWord& p : PatternWords)
    if (p.Style == pattern) return p.Word;
  return u"none";
}

namespace {

void LoadPattern(TOpenXmlReader& r, TZozFillPattern& fill, TCondFmtApplyFill& apply) {
  apply = TCondFmtApplyFill{};
  const UString& type = r.GetAttribute(u"patternType");
  if (!type.empty()) {
    apply.FPattern = true;
    fill.Pattern = TXlsxFillReaderWriter::GetPattern(type);
  }
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordLocalName();
    if (name == u"fgColor") {
      apply.FFgColor = true;
      fill.FgColor = TXlsxColorReaderWriter::GetColor(r, TXFRecord::GetDefaultFgAutoColor(fill.Pattern));
    } else if (name == u"bgColor") {
      apply.FBgColor = true;
      fill.BgColor = TXlsxColorReaderWriter::GetColor(r, TXFRecord::GetDefaultBgAutoColor(fill.Pattern));
    } else {
      Skip(r);
    }
  });
}

void LoadGradient(TOpenXmlReader& r, TZozFillPattern& fill) {
  const bool path = r.GetAttribute(u"type") == u"path";
  const double degree = path ? 0 : r.GetAttributeAsDouble(u"degree", 0);
  double top = 0, left = 0, bottom = 0, right = 0;
  if (path) {
    top = r.GetAttributeAsDouble(u"top", 0);
    left = r.GetAttributeAsDouble(u"left", 0);
    bottom = r.GetAttributeAsDouble(u"bottom", 0);
    right = r.GetAttributeAsDouble(u"right", 0);
  }
  if (r.IsSimpleTag()) {
    r.NextTag();
    return;  // no children: no gradient at all
  }
  TGradientStops stops;
  ReadXlsxChildren(r, [&] {
    if (r.RecordLocalName() != u"stop") {
      Skip(r);
      return;
    }
    const double position = r.GetAttributeAsDouble(u"position", 0);
    TExcelColor color = TExcelColor::FromUIColor(TUIColor::Empty());
    ReadXlsxChildren(r, [&] {
      if (r.RecordLocalName() == u"color")
        color = TXlsxColorReaderWriter::GetColor(r, TAutomaticColor::None);
      else
        Skip(r);
    });
    stops.push_back(TGradientStop::Create(position, color));
  });
  fill.Set_Gradient(path ? TExcelRectangularGradient_Create(&stops, top, left, bottom, right)
                         : TExcelLinearGradient_Create(stops, degree));
}

}  // namespace

TZozFillPattern TXlsxFillReaderWriter::LoadFromXml(TOpenXmlReader& r, bool dxf, TCondFmtApplyFill& ApplyFill) {
  ApplyFill = TCondFmtApplyFill{};
  TZozFillPattern result = TZozFillPattern::Create();
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordLocalName();
    if (name == u"gradientFill") {
      LoadGradient(r, result);
      ApplyFill.FPattern = true;
    } else if (name == u"patternFill") {
      if (dxf) result.Pattern = TZozPatternStyle::Solid;
      LoadPattern(r, result, ApplyFill);
    } else {
      Skip(r);
    }
  });
  return result;
}

void TXlsxFillReaderWriter::SaveToXml(const TDrawingWorkbook* Xls, TOpenXmlWriter& w, const TZozFillPattern& Pattern,
                                      bool dxf, const TCondFmtApplyFill& ApplyFill, bool ConvertIndexedColorsToRGB) {
  if (Pattern.Pattern == TZozPatternStyle::Gradient) {
    const IExcelGradientRef gradient = Pattern.Get_Gradient();
    if (!gradient) return;
    w.WriteStartElement(u"gradientFill");
    if (gradient->Get_GradientType() == TGradientType::Rectangular) {
      const auto& g = static_cast<const TExcelRectangularGradient&>(*gradient);
      w.WriteAtt(u"type", u"path");
      w.WriteAtt(u"top", g.Get_Top());
      w.WriteAtt(u"left", g.Get_Left());
      w.WriteAtt(u"bottom", g.Get_Bottom());
      w.WriteAtt(u"right", g.Get_Right());
    } else {
      const auto& g = static_cast<const TExcelLinearGradient&>(*gradient);
      if (!dxf) w.WriteAtt(u"type", u"linear");
      w.WriteAtt(u"degree", g.Get_RotationAngle());
    }
    for (const TGradientStop& stop : gradient->Get_Stops()) {
      w.WriteStartElement(u"stop");
      w.WriteAtt(u"position", stop.Get_Position());
      WriteColorElement(Xls, w, u"color", stop.Get_Color(), ConvertIndexedColorsToRGB);
      w.WriteEndElement();
    }
    w.WriteEndElement();
    return;
  }
  w.WriteStartElement(u"patternFill");
  if (ApplyFill.FPattern) w.WriteAtt(u"patternType", GetStyleString(Pattern.Pattern));
  if (dxf ? ApplyFill.FFgColor : !IsAutomaticNone(Pattern.FgColor))
    WriteFillColorElement(Xls, w, u"fgColor", Pattern.FgColor, ConvertIndexedColorsToRGB);
  if (dxf ? ApplyFill.FBgColor : !IsAutomaticNone(Pattern.BgColor))
    WriteFillColorElement(Xls, w, u"bgColor", Pattern.BgColor, ConvertIndexedColorsToRGB);
  w.WriteEndElement();
}

// ---------------------------------------------------------------------------
// Borders

TZozBorderStyle TXlsxBorderReaderWriter::GetBorderStyle(std::u16string_view word) {
  static constexpr TWordSwitch<BorderCount> Words(BorderSwitchWords());
  const int32_t i = Words.Find(word);
  return i > 0 ? BorderWords[i - 1].Style : TZozBorderStyle::None;
}

std::u16string_view TXlsxBorderReaderWriter::GetBorderString(TZozBorderStyle style) {
  for (const BorderWord& b : BorderWords)
    if (b.Style == style) return b.Word;
  return u"none";
}

namespace {

void LoadBorder(TOpenXmlReader& r, TZozOneBorder& side) {
  const UString& style = r.GetAttribute(u"style");
  if (!style.empty()) side.FStyle = TXlsxBorderReaderWriter::GetBorderStyle(style);
  ReadXlsxChildren(r, [&] {
    if (r.RecordLocalName() == u"color")
      side.FColor = TXlsxColorReaderWriter::GetColor(r, TAutomaticColor::DefaultForeground);
    else
      Skip(r);
  });
}

void WriteBorder(const TDrawingWorkbook* xls, TOpenXmlWriter& w, std::u16string_view name, const TZozOneBorder& side,
                 bool forced, bool dxf, bool convertIndexed) {
  w.WriteStartElement(name, dxf && !forced);
  if (side.FStyle != TZozBorderStyle::None) {
    w.WriteAtt(u"style", TXlsxBorderReaderWriter::GetBorderString(side.FStyle));
    // An automatic colour goes out as it reads back: a side read without a
    // colour stays without one, and a system colour keeps its palette index
    // (indexed="64" for the window's text), as the spreadsheet program
    // writes them.
    const TExcelColor& color = side.FColor;
    const TAutomaticColor kind = color.IsAutomatic() ? color.Get_AutomaticFillType() : TAutomaticColor::None;
    if (!color.IsAutomatic()) {
      WriteColorElement(xls, w, u"color", color, convertIndexed);
    } else if (kind != TAutomaticColor::None) {
      w.WriteStartElement(u"color");
      const int32_t index = AutomaticColorBiff8Index(kind);
      if (index >= 0x7FFF)
        w.WriteAtt(u"auto", u"1");
      else
        w.WriteAtt(u"indexed", index);
      w.WriteEndElement();
    }
  }
  w.WriteEndElement();
}

}  // namespace

TZozBorders TXlsxBorderReaderWriter::LoadFromXml(TOpenXmlReader& r, TZozApplyBorders& apply,
                                                 TZozOutsideBorders* outborders) {
  if (r.RecordLocalName() != u"border") XlsMessages::ThrowException(TXlsErr::ErrInternal, {});
  TZozBorders result = TZozBorders::Create();
  const bool up = r.GetAttributeAsBool(u"diagonalUp", false);
  const bool down = r.GetAttributeAsBool(u"diagonalDown", false);
  result.DiagonalStyle = down ? (up ? TZozDiagonalBorder::Both : TZozDiagonalBorder::DiagDown)
                              : (up ? TZozDiagonalBorder::DiagUp : TZozDiagonalBorder::None);
  const bool mark = apply.HasValue();
  if (mark && (r.HasAttribute(u"diagonalUp") || r.HasAttribute(u"diagonalDown"))) apply.DiagonalStyle = true;
  ReadXlsxChildren(r, [&] {
    switch (HashReadBorder(r.RecordLocalName())) {
      case BcLeft:
        LoadBorder(r, result.Left);
        if (mark) apply.Left = true;
        return;
      case BcRight:
        LoadBorder(r, result.Right);
        if (mark) apply.Right = true;
        return;
      case BcTop:
        LoadBorder(r, result.Top);
        if (mark) apply.Top = true;
        return;
      case BcBottom:
        LoadBorder(r, result.Bottom);
        if (mark) apply.Bottom = true;
        return;
      case BcDiagonal:
        LoadBorder(r, result.Diagonal);
        if (mark) apply.Diagonal = true;
        return;
      case BcVertical:
        if (!outborders) break;
        LoadBorder(r, outborders->Vertical);
        outborders->HasVertical = true;
        return;
      case BcHorizontal:
        if (!outborders) break;
        LoadBorder(r, outborders->Horizontal);
        outborders->HasHorizontal = true;
        return;
      default:
        break;
    }
    Skip(r);
  });
  return result;
}

void TXlsxBorderReaderWriter::SaveToXml(const TDrawingWorkbook* Xls, TOpenXmlWriter& w, const TZozBorders& border,
                                        const TZozApplyBorders& apply, const TZozOutsideBorders* outborders, bool dxf,
                                        bool ConvertIndexedColorsToRGB, bool IsStrict) {
  const TZozDiagonalBorder d = border.DiagonalStyle;
  if (d == TZozDiagonalBorder::DiagDown || d == TZozDiagonalBorder::Both)
    w.WriteAtt(u"diagonalDown", u"1");
  else if (apply.DiagonalStyle)
    w.WriteAtt(u"diagonalDown", u"0");
  if (d == TZozDiagonalBorder::DiagUp || d == TZozDiagonalBorder::Both)
    w.WriteAtt(u"diagonalUp", u"1");
  else if (apply.DiagonalStyle)
    w.WriteAtt(u"diagonalUp", u"0");
  const bool c = ConvertIndexedColorsToRGB;
  WriteBorder(Xls, w, IsStrict ? u"start" : u"left", border.Left, apply.Left, dxf, c);
  WriteBorder(Xls, w, IsStrict ? u"end" : u"right", border.Right, apply.Right, dxf, c);
  WriteBorder(Xls, w, u"top", border.Top, apply.Top, dxf, c);
  WriteBorder(Xls, w, u"bottom", border.Bottom, apply.Bottom, dxf, c);
  WriteBorder(Xls, w, u"diagonal", border.Diagonal, apply.Diagonal, dxf, c);
  if (outborders) {
    WriteBorder(Xls, w, u"vertical", outborders->Vertical, outborders->HasVertical, dxf, c);
    WriteBorder(Xls, w, u"horizontal", outborders->Horizontal, outborders->HasHorizontal, dxf, c);
  }
}

}  // namespace dedodiv
