#include "spreadsheet/drawing/theme.h"

#include <algorithm>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawing/workbook_text_services.h"
#include "spreadsheet/values/zoz_format.h"

namespace dedodiv {
namespace {

struct ScriptFonts {
  const char16_t* Script;
  const char16_t* Major;
  const char16_t* Minor;
};

// The per-script fonts of the built-in scheme, in the order they are added.
constexpr ScriptFonts kScriptFonts[] = {
    {u"Jpan", u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"},
    {u"Hang", u"\uB9D1\uC740 \uACE0\uB515", u"\uB9D1\uC740 \uACE0\uB515"},
    {u"Hans", u"\u5B8B\u4F53", u"\u5B8B\u4F53"},
    {u"Hant", u"\u65B0\u7D30\u660E\u9AD4", u"\u65B0\u7D30\u660E\u9AD4"},
    {u"Arab", u"Times New Roman", u"Arial"},
    {u"Hebr", u"Times New Roman", u"Arial"},
    {u"Thai", u"Tahoma", u"Tahoma"},
    {u"Ethi", u"Nyala", u"Nyala"},
    {u"Beng", u"Vrinda", u"Vrinda"},
    {u"Gujr", u"Shruti", u"Shruti"},
    {u"Khmr", u"MoolBoran", u"DaunPenh"},
    {u"Knda", u"Tunga", u"Tunga"},
    {u"Guru", u"Raavi", u"Raavi"},
    {u"Cans", u"Euphemia", u"Euphemia"},
    {u"Cher", u"Plantagenet Cherokee", u"Plantagenet Cherokee"},
    {u"Yiii", u"Microsoft Yi Baiti", u"Microsoft Yi Baiti"},
    {u"Tibt", u"Microsoft Himalaya", u"Microsoft Himalaya"},
    {u"Thaa", u"MV Boli", u"MV Boli"},
    {u"Deva", u"Mangal", u"Mangal"},
    {u"Telu", u"Gautami", u"Gautami"},
    {u"Taml", u"Latha", u"Latha"},
    {u"Syrc", u"Estrangelo Edessa", u"Estrangelo Edessa"},
    {u"Orya", u"Kalinga", u"Kalinga"},
    {u"Mlym", u"Kartika", u"Kartika"},
    {u"Laoo", u"DokChampa", u"DokChampa"},
    {u"Sinh", u"Iskoola Pota", u"Iskoola Pota"},
    {u"Mong", u"Mongolian Baiti", u"Mongolian Baiti"},
    {u"Viet", u"Times New Roman", u"Arial"},
    {u"Uigh", u"Microsoft Uighur", u"Microsoft Uighur"},
    {u"Geor", u"Sylfaen", u"Sylfaen"},
};

std::unique_ptr<TThemeFont> DefaultFont(const char16_t* latin, const char16_t* panose, bool major) {
  auto font = std::make_unique<TThemeFont>(
      TThemeTextFont::Create(latin, panose, TPitchFamily::DEFAULT_PITCH__UNKNOWN_FONT_FAMILY, TFontCharSet::Default),
      TThemeTextFont{}, TThemeTextFont{});
  for (const ScriptFonts& s : kScriptFonts) font->AddFont(s.Script, major ? s.Major : s.Minor);
  return font;
}

// Every script of the font has the built-in typeface; missing scripts pass.
bool IsScriptStandard(const TThemeFont& font, bool major) {
  for (const UString& script : font.GetFontScripts()) {
    const ScriptFonts* def = std::find_if(std::begin(kScriptFonts), std::end(kScriptFonts),
                                          [&](const ScriptFonts& s) { return script == s.Script; });
    if (def == std::end(kScriptFonts) || font.GetFont(script) != (major ? def->Major : def->Minor)) return false;
  }
  return true;
}

bool IsStandardFont(const TThemeFont& font, const char16_t* latinName, bool major) {
  return font.Latin.IsStandard(latinName) && font.EastAsian.IsStandard(u"") && font.ComplexScript.IsStandard(u"") &&
         IsScriptStandard(font, major);
}

int32_t Sign(int32_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}  // namespace

// --- TThemeTextFont ---------------------------------------------------------

bool TThemeTextFont::IsStandard(const UString& typeface) const {
  return FTypeface == typeface && FPitch == TPitchFamily::DEFAULT_PITCH__UNKNOWN_FONT_FAMILY &&
         FCharSet == TFontCharSet::Default && FPanose.empty();
}

TFontScheme TThemeTextFont::Get_Scheme() const {
  if (FTypeface.starts_with(u"+mj-")) return TFontScheme::Major;
  if (FTypeface.starts_with(u"+mn-")) return TFontScheme::Minor;
  return TFontScheme::None;
}

NullableTThemeTextFont TThemeTextFont::GetThemeFontFromTypeFace(const TThemeTextFont& textFont,
                                                               const TThemeFont* themeFont) {
  const UString& face = textFont.FTypeface;
  if (face.size() <= 3 || themeFont == nullptr) return NullableTThemeTextFont::Null();
  const std::u16string_view kind = face.size() > 4 ? std::u16string_view(face).substr(4) : std::u16string_view();
  if (kind == u"lt") return themeFont->Latin;
  if (kind == u"ea") return themeFont->EastAsian;
  if (kind == u"cs") return themeFont->ComplexScript;
  return NullableTThemeTextFont::Null();
}

UString TThemeTextFont::TypefaceName(const TStyleWorkbook* workbook) const {
  if (FTypeface.empty() || workbook == nullptr) return FTypeface;
  const TFontScheme scheme = Get_Scheme();
  if (scheme == TFontScheme::None) return FTypeface;
  const NullableTThemeTextFont font = GetThemeFontFromTypeFace(*this, GetWorkbookThemeFont(workbook, scheme));
  return font.HasValue() ? font.Value().FTypeface : FTypeface;
}

int32_t TThemeTextFont::CompareTo(const TThemeTextFont& other) const {
  if (int32_t c = Sign(FTypeface.compare(other.FTypeface))) return c;
  if (int32_t c = Sign(FPanose.compare(other.FPanose))) return c;
  if (int32_t c = Sign(int32_t(FPitch) - int32_t(other.FPitch))) return c;
  return Sign(int32_t(FCharSet) - int32_t(other.FCharSet));
}

// --- TThemeFont -------------------------------------------------------------

TThemeFont::TThemeFont(TThemeTextFont latin, TThemeTextFont eastAsian, TThemeTextFont complexScript)
    : Latin(std::move(latin)), EastAsian(std::move(eastAsian)), ComplexScript(std::move(complexScript)) {}

void TThemeFont::AddFont(const UString& script, const UString& typeface) {
  const auto it = FFontCollection.find(script);
  if (typeface.empty() && it != FFontCollection.end()) {
    FFontCollection.erase(it);
    FOrderedFonts.erase(std::find(FOrderedFonts.begin(), FOrderedFonts.end(), script));
    return;
  }
  if (it == FFontCollection.end()) FOrderedFonts.push_back(script);
  FFontCollection[script] = typeface;
}

UString TThemeFont::GetFont(const UString& script) const {
  const auto it = FFontCollection.find(script);
  return it == FFontCollection.end() ? UString() : it->second;
}

std::unique_ptr<TThemeFont> TThemeFont::Clone() const {
  auto copy = std::make_unique<TThemeFont>(Latin, EastAsian, ComplexScript);
  for (const UString& script : FOrderedFonts) copy->AddFont(script, GetFont(script));
  return copy;
}

bool TThemeFont::Equals(const TThemeFont& other) const {
  return Latin == other.Latin && EastAsian == other.EastAsian && ComplexScript == other.ComplexScript &&
         FFontCollection == other.FFontCollection;
}

// --- TThemeColorScheme ------------------------------------------------------

TThemeColorScheme::TThemeColorScheme() { Reset(); }

TDrawingColor TThemeColorScheme::StandardColors(int32_t slot) {
  static constexpr uint32_t kRgb[ColorCount] = {0,        0,        0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D,
                                                0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080};
  switch (slot) {
    case int32_t(TPrimaryThemeColor::Light1): return TDrawingColor::FromSystem(TSystemColor::Window);
    case int32_t(TPrimaryThemeColor::Dark1): return TDrawingColor::FromSystem(TSystemColor::WindowText);
    default: break;
  }
  if (slot < 0 || slot >= ColorCount) return TDrawingColor();
  return TDrawingColor::FromColor(TUIColor::FromArgb(int32_t(0xFF000000u | kRgb[slot])));
}

void TThemeColorScheme::Reset() {
  FName = u"Office";
  Colors.clear();
  for (int32_t i = 0; i < ColorCount; ++i) Colors.push_back(StandardColors(i));
}

std::shared_ptr<IThemeColorScheme> TThemeColorScheme::Clone() const {
  return std::make_shared<TThemeColorScheme>(*this);
}

bool TThemeColorScheme::Get_IsStandard2007() const {
  if (FName != u"Office" || Colors.size() != ColorCount) return false;
  for (int32_t i = 0; i < ColorCount; ++i)
    if (!(Colors[size_t(i)] == StandardColors(i))) return false;
  return true;
}

TDrawingColor TThemeColorScheme::Get_Item(TPrimaryThemeColor slot) const {
  const int32_t i = int32_t(slot);
  if (i < 0 || i >= ColorCount || size_t(i) >= Colors.size()) {
    TZozMessages::ThrowException(TZozErr::ErrInvalidColorEnum, {u"Theme"});
  }
  return Colors[size_t(i)];
}

void TThemeColorScheme::Set_Item(TPrimaryThemeColor slot, const TDrawingColor& color) {
  const int32_t i = int32_t(slot);
  if (i < 0 || i >= ColorCount || size_t(i) >= Colors.size()) {
    TZozMessages::ThrowException(TZozErr::ErrInvalidColorEnum, {u"Theme"});
  }
  if (color.Get_ColorType() == TDrawingColorType::Theme)
    throw EDedoDivException(u"You can't use a themed color to define a theme color.");
  Colors[size_t(i)] = color;
}

// --- TThemeFontScheme -------------------------------------------------------

TThemeFontScheme::TThemeFontScheme()
    : FName(u"Office"), FMajorFont(CreateDefaultMajorFont()), FMinorFont(CreateDefaultMinorFont()) {}

TThemeFontScheme::TThemeFontScheme(UString name, const TThemeFont* majorFont, const TThemeFont* minorFont)
    : FName(std::move(name)),
      FMajorFont(majorFont ? majorFont->Clone() : CreateDefaultMajorFont()),
      FMinorFont(minorFont ? minorFont->Clone() : CreateDefaultMinorFont()) {}

std::unique_ptr<TThemeFont> TThemeFontScheme::CreateDefaultMajorFont() {
  return DefaultFont(u"Cambria", u"020F0302020204030204", true);
}

std::unique_ptr<TThemeFont> TThemeFontScheme::CreateDefaultMinorFont() {
  return DefaultFont(u"Calibri", u"020F0502020204030204", false);
}

std::shared_ptr<IThemeFontScheme> TThemeFontScheme::Clone() const {
  return std::make_shared<TThemeFontScheme>(FName, FMajorFont.get(), FMinorFont.get());
}

// Replacing a font with itself keeps it; any other font replaces (and frees) the old one.
void TThemeFontScheme::Set_MajorFont(std::unique_ptr<TThemeFont> font) {
  if (font.get() == FMajorFont.get()) return (void)font.release();
  FMajorFont = font ? std::move(font) : CreateDefaultMajorFont();
}

void TThemeFontScheme::Set_MinorFont(std::unique_ptr<TThemeFont> font) {
  if (font.get() == FMinorFont.get()) return (void)font.release();
  FMinorFont = font ? std::move(font) : CreateDefaultMinorFont();
}

bool TThemeFontScheme::Get_IsStandard2007() const {
  return FName == u"Office" && IsStandardFont(*FMajorFont, u"Cambria", true) &&
         IsStandardFont(*FMinorFont, u"Calibri", false);
}

// ---------------------------------------------------------------------------

namespace {

TDrawingColor PhClr(std::vector<TColorTransform> transforms = {}) {
  return TDrawingColor::FromTheme(TThemeColor::None, std::move(transforms));
}

TDrawingGradientStop Stop(double position, std::vector<TColorTransform> transforms) {
  return TDrawingGradientStop::Create(position, PhClr(std::move(transforms)));
}

using T = TColorTransformType;

}  // namespace

IFillStylePtr TFillStyleList::Item(int32_t index) const {
  if (index < 0 || index >= Count()) ThrowIndexOutOfBounds();
  return FFillCollection[size_t(index)];
}

std::unique_ptr<TFillStyleList> TFillStyleList::Clone() const {
  auto copy = std::make_unique<TFillStyleList>();
  for (const IFillStylePtr& style : FFillCollection) copy->Add(style ? style->Clone() : nullptr);
  return copy;
}

IFillStylePtr TFillStyleList::GetRealFillStyle(int32_t index, const TDrawingColor& phClr) const {
  const IFillStylePtr style = Item(index);
  return style ? style->ReplacePhClr(phClr) : nullptr;
}

bool TFillStyleList::IsStandard(bool background) const {
  if (Count() > 3) return false;
  for (int32_t i = 0; i < Count(); ++i) {
    const IFillStylePtr& style = FFillCollection[size_t(i)];
    if (!style) continue;
    const IFillStylePtr standard = background ? GetDefaultBkFillStyle(i) : GetDefaultFillStyle(i);
    if (!style->Equals(standard.get())) return false;
  }
  return true;
}

IFillStylePtr TFillStyleList::GetDefaultFillStyle(int32_t index) {
  switch (index) {
    case 0: return TSolidFill_Create(PhClr());
    case 1:
      return TGradientFill_Create(NullableTDrawingRelativeRect::Null(), true, TFlipMode::None,
                                  {Stop(0, {{T::Tint, 0.5}, {T::SatMod, 3}}),
                                   Stop(0.35, {{T::Tint, 0.37}, {T::SatMod, 3}}),
                                   Stop(1, {{T::Tint, 0.15}, {T::SatMod, 3.5}})},
                                  TDrawingLinearGradient::Create(270, true));
    case 2:
      return TGradientFill_Create(NullableTDrawingRelativeRect::Null(), true, TFlipMode::None,
                                  {Stop(0, {{T::Shade, 0.51}, {T::SatMod, 1.3}}),
                                   Stop(0.8, {{T::Shade, 0.93}, {T::SatMod, 1.3}}),
                                   Stop(1, {{T::Shade, 0.94}, {T::SatMod, 1.35}})},
                                  TDrawingLinearGradient::Create(270, false));
    default: return TNoFill_Create();
  }
}

IFillStylePtr TFillStyleList::GetDefaultBkFillStyle(int32_t index) {
  switch (index) {
    case 0: return TSolidFill_Create(PhClr());
    case 1:
      return TGradientFill_Create(
          NullableTDrawingRelativeRect::Null(), true, TFlipMode::None,
          {Stop(0, {{T::Tint, 0.4}, {T::SatMod, 3.5}}), Stop(0.4, {{T::Tint, 0.45}, {T::Shade, 0.99}, {T::SatMod, 3.5}}),
           Stop(1, {{T::Shade, 0.2}, {T::SatMod, 2.55}})},
          TDrawingPathGradient::Create(TDrawingRelativeRect::Create(0.5, -0.8, 0.5, 1.8), TPathShadeType::Circle));
    case 2:
      return TGradientFill_Create(
          NullableTDrawingRelativeRect::Null(), true, TFlipMode::None,
          {Stop(0, {{T::Tint, 0.8}, {T::SatMod, 3}}), Stop(1, {{T::Shade, 0.3}, {T::SatMod, 2}})},
          TDrawingPathGradient::Create(TDrawingRelativeRect::Create(0.5, 0.5, 0.5, 0.5), TPathShadeType::Circle));
    default: return TNoFill_Create();
  }
}

ILineStylePtr TLineStyleList::Item(int32_t index) const {
  if (index < 0 || index >= Count()) ThrowIndexOutOfBounds();
  return FLineCollection[size_t(index)];
}

std::unique_ptr<TLineStyleList> TLineStyleList::Clone() const {
  auto copy = std::make_unique<TLineStyleList>();
  for (const ILineStylePtr& style : FLineCollection) copy->Add(style ? style->Clone() : nullptr);
  return copy;
}

IFillStylePtr TLineStyleList::GetRealFillStyle(int32_t index, const TDrawingColor& phClr) const {
  const ILineStylePtr style = Item(index);
  return style ? style->ReplacePhClr(phClr) : nullptr;
}

ILineStylePtr TLineStyleList::GetDefaultLineStyle(int32_t index) {
  if (index < 0 || index > 2) return TLineStyle_Create(nullptr, 0);
  static constexpr int32_t kWidths[3] = {TLineStyle_DefaultWidth, 25400, 38100};
  const TDrawingColor color = index == 0 ? PhClr({{T::Shade, 0.95}, {T::SatMod, 1.05}}) : PhClr();
  return TLineStyle_Create(TSolidFill_Create(color), kWidths[index], TPenAlignment::Center, TLineCap::Flat,
                           TCompoundLineType::Single, TLineDashing::Solid, NullableTLineJoin::Null(),
                           NullableRealNumber::Null(), NullableTLineArrow::Null(), NullableTLineArrow::Null());
}

void TEffectStyleList::Add(IEffectStylePtr style) {
  if (style) FEffectCollection.push_back(std::move(style));
}

IEffectStylePtr TEffectStyleList::Item(int32_t index) const {
  if (index < 0 || index >= Count()) ThrowIndexOutOfBounds();
  return FEffectCollection[size_t(index)];
}

std::unique_ptr<TEffectStyleList> TEffectStyleList::Clone() const {
  auto copy = std::make_unique<TEffectStyleList>();
  for (const IEffectStylePtr& style : FEffectCollection) copy->Add(style->Clone());
  return copy;
}

TThemeFormatScheme::TThemeFormatScheme()
    : FFillStyleList(std::make_unique<TFillStyleList>()),
      FLineStyleList(std::make_unique<TLineStyleList>()),
      FEffectStyleList(std::make_unique<TEffectStyleList>()),
      FBkFillStyleList(std::make_unique<TFillStyleList>()) {}

TThemeFormatScheme::TThemeFormatScheme(UString name, std::unique_ptr<TFillStyleList> fills,
                                       std::unique_ptr<TLineStyleList> lines,
                                       std::unique_ptr<TEffectStyleList> effects,
                                       std::unique_ptr<TFillStyleList> backgroundFills)
    : FName(std::move(name)),
      FFillStyleList(fills ? std::move(fills) : std::make_unique<TFillStyleList>()),
      FLineStyleList(lines ? std::move(lines) : std::make_unique<TLineStyleList>()),
      FEffectStyleList(effects ? std::move(effects) : std::make_unique<TEffectStyleList>()),
      FBkFillStyleList(backgroundFills ? std::move(backgroundFills) : std::make_unique<TFillStyleList>()) {}

TThemeFormatScheme::TThemeFormatScheme(const TThemeFormatScheme& other)
    : IThemeFormatScheme(),
      FName(other.FName),
      FFillStyleList(other.FFillStyleList->Clone()),
      FLineStyleList(other.FLineStyleList->Clone()),
      FEffectStyleList(other.FEffectStyleList->Clone()),
      FBkFillStyleList(other.FBkFillStyleList->Clone()) {}

std::shared_ptr<IThemeFormatScheme> TThemeFormatScheme::Clone() const {
  return std::make_shared<TThemeFormatScheme>(*this);
}

void TThemeFormatScheme::Clear() {
  FFillStyleList->Clear();
  FLineStyleList->Clear();
  FEffectStyleList->Clear();
  FBkFillStyleList->Clear();
}

bool TThemeFormatScheme::Get_IsStandard2007() const {
  return FName == u"Office" && FFillStyleList->IsStandard(false) && FBkFillStyleList->IsStandard(true);
}

std::shared_ptr<IThemeFormatScheme> TThemeFormatScheme_Create() { return std::make_shared<TThemeFormatScheme>(); }

// --- TThemeElements ---------------------------------------------------------

TThemeElements::TThemeElements()
    : FColorScheme(std::make_shared<TThemeColorScheme>()),
      FFontScheme(std::make_shared<TThemeFontScheme>()),
      FFormatScheme(std::make_shared<TThemeFormatScheme>()) {}

TThemeElements::TThemeElements(std::shared_ptr<IThemeColorScheme> colorScheme,
                               std::shared_ptr<IThemeFontScheme> fontScheme,
                               std::shared_ptr<IThemeFormatScheme> formatScheme)
    : FColorScheme(std::move(colorScheme)), FFontScheme(std::move(fontScheme)), FFormatScheme(std::move(formatScheme)) {}

std::shared_ptr<IThemeElements> TThemeElements::Clone() const {
  return std::make_shared<TThemeElements>(FColorScheme->Clone(), FFontScheme->Clone(), FFormatScheme->Clone());
}

bool TThemeElements::Get_IsStandard2007() const {
  return FColorScheme->Get_IsStandard2007() && FFontScheme->Get_IsStandard2007() &&
         FFormatScheme->Get_IsStandard2007();
}

// --- TTheme -----------------------------------------------------------------

TTheme::TTheme() : FName(u"Office Theme"), FThemeVersion(Version2007), FElements(std::make_shared<TThemeElements>()) {}

TTheme::TTheme(int32_t version, std::shared_ptr<IThemeElements> elements, UString name)
    : FName(std::move(name)), FThemeVersion(version), FElements(std::move(elements)) {}

int32_t TTheme::GetThemeVersion(TExcelFileFormat fileFormat) {
  switch (fileFormat) {
    case TExcelFileFormat::v2007:
    case TExcelFileFormat::v2010: return Version2007;
    case TExcelFileFormat::v2013: return 153222;
    case TExcelFileFormat::v2016: return 164011;
    case TExcelFileFormat::v2019:
    case TExcelFileFormat::v2021: return 166925;
    case TExcelFileFormat::v2023: return 202300;
    default: return -1;
  }
}

std::shared_ptr<ITheme> TTheme::Clone() const {
  return std::make_shared<TTheme>(FThemeVersion, FElements->Clone(), FName);
}

TExcelFileFormat TTheme::FileFormat() const {
  const int32_t v = FThemeVersion;
  if (v >= 202300) return TExcelFileFormat::v2023;
  if (v >= 166925) return TExcelFileFormat::v2021;
  if (v >= 164011) return TExcelFileFormat::v2016;
  if (v >= 153222) return TExcelFileFormat::v2013;
  if (v >= Version2007) return TExcelFileFormat::v2010;
  if (Get_IsStandard2007()) return TExcelFileFormat::v2007;
  return UsesCalibri() ? TExcelFileFormat::v2021 : TExcelFileFormat::v2023;
}

bool TTheme::Get_IsStandard2007() const {
  if (FThemeVersion == Version2007) return true;
  return FName == u"Office Theme" && FElements->Get_IsStandard2007();
}

bool TTheme::UsesCalibri() const {
  UString face = FElements->Get_FontScheme()->Get_MinorFont()->Latin.FTypeface;
  for (char16_t& c : face)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return face.find(u"calibri") != UString::npos;
}

std::shared_ptr<ITheme> TTheme_Create() { return std::make_shared<TTheme>(); }

int32_t TTheme_GetThemeVersion(TExcelFileFormat fileFormat) { return TTheme::GetThemeVersion(fileFormat); }

}  // namespace dedodiv
