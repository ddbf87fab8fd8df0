#pragma once
// The workbook theme: its name, the theme version the workbook records, and
// the theme elements: the colour scheme (twelve colours that themed colours
// refer to), the font scheme (the major and minor fonts) and the format
// scheme. Theme objects are shared behind interfaces and copied only by Clone.
//
// The format scheme holds the fill, line, effect and background-fill style
// lists that shapes and charts select by intensity (TFormattingType).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/nullable.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/values/theme_colors.h"

namespace dedodiv {

using UString = std::u16string;
class TStyleWorkbook;
class TThemeFont;
enum class TFontScheme : int32_t;

// The pitch-and-family byte of a font description: family * 16 + pitch.
enum class TPitchFamily : uint8_t {
  DEFAULT_PITCH__UNKNOWN_FONT_FAMILY = 0,
  FIXED_PITCH__UNKNOWN_FONT_FAMILY = 1,
  VARIABLE_PITCH__UNKNOWN_FONT_FAMILY = 2,
  DEFAULT_PITCH__ROMAN_FONT_FAMILY = 16,
  FIXED_PITCH__ROMAN_FONT_FAMILY = 17,
  VARIABLE_PITCH__ROMAN_FONT_FAMILY = 18,
  DEFAULT_PITCH__SWISS_FONT_FAMILY = 32,
  FIXED_PITCH__SWISS_FONT_FAMILY = 33,
  VARIABLE_PITCH__SWISS_FONT_FAMILY = 34,
  DEFAULT_PITCH__MODERN_FONT_FAMILY = 48,
  FIXED_PITCH__MODERN_FONT_FAMILY = 49,
  VARIABLE_PITCH__MODERN_FONT_FAMILY = 50,
  DEFAULT_PITCH__SCRIPT_FONT_FAMILY = 64,
  FIXED_PITCH__SCRIPT_FONT_FAMILY = 65,
  VARIABLE_PITCH__SCRIPT_FONT_FAMILY = 66,
  DEFAULT_PITCH__DECORATIVE_FONT_FAMILY = 80,
  FIXED_PITCH__DECORATIVE_FONT_FAMILY = 81,
  VARIABLE_PITCH__DECORATIVE_FONT_FAMILY = 82,
};

enum class TFontCharSet : uint8_t {
  Ansi = 0, Default = 1, Symbol = 2, Macintosh = 77, Jis = 128, Hangul = 129, Johab = 130,
  GB2312 = 134, Big5 = 136, Greek = 161, Turkish = 162, Vietnamese = 163, Hebrew = 177,
  Arabic = 178, Baltic = 186, Russian = 204, Thai = 222, EasternEuropean = 238, OEM = 255,
};

// One typeface of a theme font (Latin, East Asian or complex script).
struct TThemeTextFont {
  UString FTypeface;
  UString FPanose;  // 20 hexadecimal digits, or empty
  TPitchFamily FPitch = TPitchFamily::DEFAULT_PITCH__UNKNOWN_FONT_FAMILY;
  TFontCharSet FCharSet = TFontCharSet::Default;

  static TThemeTextFont Create(UString typeface, UString panose, TPitchFamily pitch, TFontCharSet charSet) {
    return TThemeTextFont{std::move(typeface), std::move(panose), pitch, charSet};
  }
  // The typeface with no panose, pitch 0 and the default character set.
  bool IsStandard(const UString& typeface) const;
  // Major for a typeface that starts with "+mj-", Minor for "+mn-" (case
  // included), None otherwise.
  TFontScheme Get_Scheme() const;
  // The face to draw with: a reference to a theme font ("+mn-lt", "+mj-ea"
  // ...) resolved through the workbook's theme, the typeface itself when it
  // is no reference or cannot be resolved.
  UString TypefaceName(const TStyleWorkbook* workbook) const;
  // The text font of themeFont that a reference names ("lt" Latin, "ea" East
  // Asian, "cs" complex script after the four-character prefix); null for a
  // typeface of three characters or fewer, another name or no theme font.
  static TNullable<TThemeTextFont, u"NullableTThemeTextFont"> GetThemeFontFromTypeFace(const TThemeTextFont& textFont,
                                                                                    const TThemeFont* themeFont);
  static bool EqualTypeFace(const UString& a, const UString& b) { return a == b; }
  int32_t CompareTo(const TThemeTextFont& other) const;
  friend bool operator==(const TThemeTextFont& a, const TThemeTextFont& b) { return a.CompareTo(b) == 0; }
};

// A scheme font: three typefaces and one typeface per writing script, the
// scripts kept in the order they were added.
class TThemeFont {
 public:
  TThemeFont() = default;
  TThemeFont(TThemeTextFont latin, TThemeTextFont eastAsian, TThemeTextFont complexScript);

  TThemeTextFont Latin, EastAsian, ComplexScript;

  // An empty typeface removes a script the font has; otherwise the script
  // gets the typeface and keeps its place (a new script goes last).
  void AddFont(const UString& script, const UString& typeface);
  // The script's typeface, empty when the font has none.
  UString GetFont(const UString& script) const;
  std::vector<UString> GetFontScripts() const { return FOrderedFonts; }
  std::unique_ptr<TThemeFont> Clone() const;
  // Same three typefaces and the same scripts with the same typefaces, in any order.
  bool Equals(const TThemeFont& other) const;

 private:
  std::map<UString, UString> FFontCollection;
  std::vector<UString> FOrderedFonts;
};

class IThemeColorScheme {
 public:
  virtual ~IThemeColorScheme() = default;
  virtual void Reset() = 0;
  virtual std::shared_ptr<IThemeColorScheme> Clone() const = 0;
  virtual UString Get_Name() const = 0;
  virtual void Set_Name(const UString& value) = 0;
  virtual bool Get_IsStandard2007() const = 0;
  // Raise for a slot outside the scheme; Set_Item refuses theme colours.
  virtual TDrawingColor Get_Item(TPrimaryThemeColor slot) const = 0;
  virtual void Set_Item(TPrimaryThemeColor slot, const TDrawingColor& color) = 0;
};

class TThemeColorScheme : public IThemeColorScheme {
 public:
  static constexpr int32_t ColorCount = 12;
  TThemeColorScheme();
  // The built-in colour of a slot; the default colour for any other value.
  static TDrawingColor StandardColors(int32_t slot);

  void Reset() override;
  std::shared_ptr<IThemeColorScheme> Clone() const override;
  UString Get_Name() const override { return FName; }
  void Set_Name(const UString& value) override { FName = value; }
  bool Get_IsStandard2007() const override;
  TDrawingColor Get_Item(TPrimaryThemeColor slot) const override;
  void Set_Item(TPrimaryThemeColor slot, const TDrawingColor& color) override;

 private:
  UString FName;
  std::vector<TDrawingColor> Colors;
};

class IThemeFontScheme {
 public:
  virtual ~IThemeFontScheme() = default;
  virtual std::shared_ptr<IThemeFontScheme> Clone() const = 0;
  virtual UString Get_Name() const = 0;
  virtual void Set_Name(const UString& value) = 0;
  // The scheme's own font, not a copy; it lives until the scheme replaces it.
  virtual TThemeFont* Get_MajorFont() const = 0;
  virtual void Set_MajorFont(std::unique_ptr<TThemeFont> font) = 0;
  virtual TThemeFont* Get_MinorFont() const = 0;
  virtual void Set_MinorFont(std::unique_ptr<TThemeFont> font) = 0;
  virtual bool Get_IsStandard2007() const = 0;
};

class TThemeFontScheme : public IThemeFontScheme {
 public:
  // Name "Office" with the default major and minor fonts.
  TThemeFontScheme();
  // Clones both fonts; a missing font becomes the default one.
  TThemeFontScheme(UString name, const TThemeFont* majorFont, const TThemeFont* minorFont);

  static std::unique_ptr<TThemeFont> CreateDefaultMajorFont();
  static std::unique_ptr<TThemeFont> CreateDefaultMinorFont();

  std::shared_ptr<IThemeFontScheme> Clone() const override;
  UString Get_Name() const override { return FName; }
  void Set_Name(const UString& value) override { FName = value; }
  TThemeFont* Get_MajorFont() const override { return FMajorFont.get(); }
  void Set_MajorFont(std::unique_ptr<TThemeFont> font) override;
  TThemeFont* Get_MinorFont() const override { return FMinorFont.get(); }
  void Set_MinorFont(std::unique_ptr<TThemeFont> font) override;
  bool Get_IsStandard2007() const override;

 private:
  UString FName;
  std::unique_ptr<TThemeFont> FMajorFont, FMinorFont;
};

// The fill styles of a format scheme; an entry may be absent.
class TFillStyleList : public TDedoDivObject {
 public:
  void Add(IFillStylePtr style) { FFillCollection.push_back(std::move(style)); }
  void Clear() { FFillCollection.clear(); }
  int32_t Count() const { return int32_t(FFillCollection.size()); }
  // Raises the list's out-of-range error outside 0..Count-1.
  IFillStylePtr Item(int32_t index) const;
  // Present entries cloned, absent ones kept absent.
  std::unique_ptr<TFillStyleList> Clone() const;
  // The entry at the index with its placeholder colour replaced.
  IFillStylePtr GetRealFillStyle(int32_t index, const TDrawingColor& phClr) const;
  // At most three entries, each absent or equal to the built-in style of its index.
  bool IsStandard(bool background) const;
  // The built-in styles of the 2007 theme; no fill for other indexes.
  static IFillStylePtr GetDefaultFillStyle(int32_t index);
  static IFillStylePtr GetDefaultBkFillStyle(int32_t index);

 private:
  std::vector<IFillStylePtr> FFillCollection;
};

// The line styles of a format scheme; an entry may be absent.
class TLineStyleList : public TDedoDivObject {
 public:
  void Add(ILineStylePtr style) { FLineCollection.push_back(std::move(style)); }
  void Clear() { FLineCollection.clear(); }
  int32_t Count() const { return int32_t(FLineCollection.size()); }
  ILineStylePtr Item(int32_t index) const;
  std::unique_ptr<TLineStyleList> Clone() const;
  // The fill of the line at the index with its placeholder colour replaced;
  // none when the line has no fill.
  IFillStylePtr GetRealFillStyle(int32_t index, const TDrawingColor& phClr) const;
  // The built-in lines of the 2007 theme for 0..2; a line without fill and
  // width 0 for other indexes.
  static ILineStylePtr GetDefaultLineStyle(int32_t index);

 private:
  std::vector<ILineStylePtr> FLineCollection;
};

// The effect styles of a format scheme; every entry is present.
class TEffectStyleList : public TDedoDivObject {
 public:
  void Add(IEffectStylePtr style);
  void Clear() { FEffectCollection.clear(); }
  int32_t Count() const { return int32_t(FEffectCollection.size()); }
  IEffectStylePtr Item(int32_t index) const;
  // Absent for an empty list.
  IEffectStylePtr Last() const { return FEffectCollection.empty() ? nullptr : FEffectCollection.back(); }
  std::unique_ptr<TEffectStyleList> Clone() const;

 private:
  std::vector<IEffectStylePtr> FEffectCollection;
};

class IThemeFormatScheme {
 public:
  virtual ~IThemeFormatScheme() = default;
  virtual std::shared_ptr<IThemeFormatScheme> Clone() const = 0;
  // Empties the four lists; the name stays.
  virtual void Clear() = 0;
  virtual UString Get_Name() const = 0;
  virtual void Set_Name(const UString& value) = 0;
  virtual TFillStyleList* Get_FillStyleList() const = 0;
  virtual TLineStyleList* Get_LineStyleList() const = 0;
  virtual TEffectStyleList* Get_EffectStyleList() const = 0;
  virtual TFillStyleList* Get_BkFillStyleList() const = 0;
  virtual bool Get_IsStandard2007() const = 0;
};

class TThemeFormatScheme : public IThemeFormatScheme {
 public:
  // Named "Office" with four empty lists (readers of an empty list fall
  // back to the built-in styles).
  TThemeFormatScheme();
  // Takes the four lists.
  TThemeFormatScheme(UString name, std::unique_ptr<TFillStyleList> fills, std::unique_ptr<TLineStyleList> lines,
                     std::unique_ptr<TEffectStyleList> effects, std::unique_ptr<TFillStyleList> backgroundFills);
  TThemeFormatScheme(const TThemeFormatScheme& other);

  std::shared_ptr<IThemeFormatScheme> Clone() const override;
  // Empties the four lists; the name stays.
  void Clear() override;
  UString Get_Name() const override { return FName; }
  void Set_Name(const UString& value) override { FName = value; }
  TFillStyleList* Get_FillStyleList() const override { return FFillStyleList.get(); }
  TLineStyleList* Get_LineStyleList() const override { return FLineStyleList.get(); }
  TEffectStyleList* Get_EffectStyleList() const override { return FEffectStyleList.get(); }
  TFillStyleList* Get_BkFillStyleList() const override { return FBkFillStyleList.get(); }
  // Named "Office" with standard fill and background-fill lists.
  bool Get_IsStandard2007() const override;


 private:
  UString FName = u"Office";
  std::unique_ptr<TFillStyleList> FFillStyleList;
  std::unique_ptr<TLineStyleList> FLineStyleList;
  std::unique_ptr<TEffectStyleList> FEffectStyleList;
  std::unique_ptr<TFillStyleList> FBkFillStyleList;
};
std::shared_ptr<IThemeFormatScheme> TThemeFormatScheme_Create();

// What a default style of a theme is made of.
struct TThemeDefaultInfo {
  TFormattingType FormattingType = TFormattingType::Subtle;
  TThemeColor ThemeColor = TThemeColor::None;
  double Tint = 0;
  int32_t WidthMultiplier = 0;
};

class IThemeElements {
 public:
  virtual ~IThemeElements() = default;
  virtual std::shared_ptr<IThemeElements> Clone() const = 0;
  virtual bool Get_IsStandard2007() const = 0;
  virtual std::shared_ptr<IThemeColorScheme> Get_ColorScheme() const = 0;
  virtual std::shared_ptr<IThemeFontScheme> Get_FontScheme() const = 0;
  virtual std::shared_ptr<IThemeFormatScheme> Get_FormatScheme() const = 0;
};

class TThemeElements : public IThemeElements {
 public:
  // New default schemes.
  TThemeElements();
  // Shares the given schemes.
  TThemeElements(std::shared_ptr<IThemeColorScheme> colorScheme, std::shared_ptr<IThemeFontScheme> fontScheme,
                 std::shared_ptr<IThemeFormatScheme> formatScheme);

  std::shared_ptr<IThemeElements> Clone() const override;
  bool Get_IsStandard2007() const override;
  std::shared_ptr<IThemeColorScheme> Get_ColorScheme() const override { return FColorScheme; }
  std::shared_ptr<IThemeFontScheme> Get_FontScheme() const override { return FFontScheme; }
  std::shared_ptr<IThemeFormatScheme> Get_FormatScheme() const override { return FFormatScheme; }

 private:
  std::shared_ptr<IThemeColorScheme> FColorScheme;
  std::shared_ptr<IThemeFontScheme> FFontScheme;
  std::shared_ptr<IThemeFormatScheme> FFormatScheme;
};

class ITheme {
 public:
  virtual ~ITheme() = default;
  virtual std::shared_ptr<ITheme> Clone() const = 0;
  // The Excel version the theme belongs to.
  virtual TExcelFileFormat FileFormat() const = 0;
  virtual UString Get_Name() const = 0;
  virtual void Set_Name(const UString& value) = 0;
  virtual std::shared_ptr<IThemeElements> Get_Elements() const = 0;
  virtual int32_t Get_ThemeVersion() const = 0;
  virtual void Set_ThemeVersion(int32_t value) = 0;
  // Version 124226, or named "Office Theme" with the built-in 2007 elements.
  virtual bool Get_IsStandard2007() const = 0;
};

class TTheme : public ITheme {
 public:
  static constexpr int32_t Version2007 = 124226;

  // "Office Theme", version 124226, default elements.
  TTheme();
  // Shares the given elements.
  TTheme(int32_t version, std::shared_ptr<IThemeElements> elements, UString name);

  // The theme version of an Excel file format; -1 for formats without one.
  static int32_t GetThemeVersion(TExcelFileFormat fileFormat);

  std::shared_ptr<ITheme> Clone() const override;
  TExcelFileFormat FileFormat() const override;
  UString Get_Name() const override { return FName; }
  void Set_Name(const UString& value) override { FName = value; }
  std::shared_ptr<IThemeElements> Get_Elements() const override { return FElements; }
  int32_t Get_ThemeVersion() const override { return FThemeVersion; }
  void Set_ThemeVersion(int32_t value) override { FThemeVersion = value; }
  bool Get_IsStandard2007() const override;
  // The minor font's Latin typeface contains "Calibri", in any case.
  bool UsesCalibri() const;

 private:
  UString FName;
  int32_t FThemeVersion;
  std::shared_ptr<IThemeElements> FElements;
};

std::shared_ptr<ITheme> TTheme_Create();
int32_t TTheme_GetThemeVersion(TExcelFileFormat fileFormat);

// A nullable form of each record above, as the public model uses them.
using NullableTThemeTextFont = TNullable<TThemeTextFont, u"NullableTThemeTextFont">;

}  // namespace dedodiv
