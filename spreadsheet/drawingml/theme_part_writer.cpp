// Writing the theme part and the small package of a THEME record. Colour
// slots are written dk1 first whatever order they were read in; kept XML
// goes back at the end of the element it was read from. The character set
// of a typeface is written when it is not the default one, so a symbol
// font stays a symbol font.

#include <memory>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawingml/drawing_color_xml.h"
#include "spreadsheet/drawingml/theme_part.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"

namespace dedodiv {

namespace {

constexpr char16_t kThemeContentType[] = u"application/vnd.openxmlformats-officedocument.theme+xml";
constexpr char16_t kThemeManagerContentType[] = u"application/vnd.openxmlformats-officedocument.themeManager+xml";

class TThemeWriter {
 public:
  TThemeWriter(TOpenXmlWriter& w, const TThemeRecord& record) : W(w), Record(record) {}

  void WriteActualTheme() {
    const ITheme& theme = *Record.Theme;
    W.WriteAtt(u"name", theme.Get_Name());
    WriteThemeElements(*theme.Get_Elements());
    W.WriteFutureStorage(Record.FutureStorage.get());
  }

 private:
  void WriteThemeElements(const IThemeElements& elements) {
    W.WriteStartElement(u"themeElements");
    WriteClrScheme(*elements.Get_ColorScheme());
    WriteFontScheme(*elements.Get_FontScheme());
    WriteFmtScheme(*elements.Get_FormatScheme());
    W.WriteFutureStorage(Record.ElementsFutureStorage.get());
    W.WriteEndElement();
  }

  void WriteClrScheme(const IThemeColorScheme& scheme) {
    W.WriteStartElement(u"clrScheme");
    W.WriteAtt(u"name", scheme.Get_Name());
    for (const TThemeSlotName& s : ThemeColorSlots) {
      W.WriteStartElement(s.Name);
      drawing_color_xml::WriteColor(W, scheme.Get_Item(s.Slot));
      W.WriteEndElement();
    }
    W.WriteFutureStorage(Record.ColorFutureStorage.get());
    W.WriteEndElement();
  }

  void WriteFontScheme(const IThemeFontScheme& scheme) {
    W.WriteStartElement(u"fontScheme");
    W.WriteAtt(u"name", scheme.Get_Name());
    WriteFontDef(scheme, u"majorFont", scheme.Get_MajorFont());
    WriteFontDef(scheme, u"minorFont", scheme.Get_MinorFont());
    W.WriteFutureStorage(Record.FontFutureStorage.get());
    W.WriteEndElement();
  }

  void WriteFontDef(const IThemeFontScheme& scheme, std::u16string_view element, const TThemeFont* font) {
    if (!font) XlsMessages::ThrowException(TXlsErr::ErrInternal);
    W.WriteStartElement(element);
    WriteThemeTextFont(u"latin", font->Latin);
    WriteThemeTextFont(u"ea", font->EastAsian);
    WriteThemeTextFont(u"cs", font->ComplexScript);
    for (const UString& script : font->GetFontScripts()) {
      W.WriteStartElement(u"font", false);
      W.WriteAtt(u"script", script);
      W.WriteAtt(u"typeface", font->GetFont(script));
      W.WriteEndElement();
    }
    // The kept list goes by identity with the scheme's own fonts.
    if (font == scheme.Get_MajorFont()) W.WriteFutureStorage(Record.MajorFontFutureStorage.get());
    else if (font == scheme.Get_MinorFont()) W.WriteFutureStorage(Record.MinorFontFutureStorage.get());
    else XlsMessages::ThrowException(TXlsErr::ErrInternal);
    W.WriteEndElement();
  }

  void WriteThemeTextFont(std::u16string_view element, const TThemeTextFont& font) {
    W.WriteStartElement(element, false);
    if (font.FTypeface.empty()) W.WriteEmptyAtt(u"typeface");
    else W.WriteAtt(u"typeface", font.FTypeface);
    W.WriteAtt(u"panose", font.FPanose);
    // Both are signed bytes in the schema.
    W.WriteAtt(u"pitchFamily", int32_t(int8_t(uint8_t(font.FPitch))), 0);
    W.WriteAtt(u"charset", int32_t(int8_t(uint8_t(font.FCharSet))), int32_t(TFontCharSet::Default));
    W.WriteEndElement();
  }

  // Each list gets at least three entries, the built-in styles standing in.
  void WriteFmtScheme(const IThemeFormatScheme& scheme) {
    W.WriteStartElement(u"fmtScheme");
    W.WriteAtt(u"name", scheme.Get_Name());
    TXlsxDrawingWriter writer(W);
    writer.WriteFillStyleLst(scheme.Get_FillStyleList());
    writer.WriteLnStyleLst(scheme.Get_LineStyleList());
    writer.WriteEffectStyleLst(scheme.Get_EffectStyleList());
    W.WriteStartElement(u"bgFillStyleLst", false);
    writer.WriteGenericFillStyle(scheme.Get_BkFillStyleList(), true);
    W.WriteEndElement();
    W.WriteEndElement();
  }

  TOpenXmlWriter& W;
  const TThemeRecord& Record;
};

}  // namespace

void TXlsxThemeWriter::WriteThemeManager(TOpenXmlWriter& w) {
  w.CreatePart(TOpenXmlNamespaces::ThemeManagerXlsURI().ToString(), kThemeManagerContentType);
  w.CreateRelationshipFromUri(UString(), w.OpenXmlNamespaces->documentRelationshipType);
  w.WriteStartDocument(u"themeManager", u"a", w.OpenXmlNamespaces->DrawingNamespace);
  w.WriteEndDocument();
}

void TXlsxThemeWriter::WriteTheme(TOpenXmlWriter& w, const TThemeRecord& record, bool forBiff8) {
  const UString& uri = forBiff8 ? TOpenXmlNamespaces::ThemeXlsURI().ToString()
                                : TOpenXmlNamespaces::ThemeURI().ToString();
  const UString& source = forBiff8 ? TOpenXmlNamespaces::ThemeManagerXlsURI().ToString()
                                   : TOpenXmlNamespaces::WorkbookURI().ToString();
  w.CreatePart(uri, kThemeContentType);
  w.CreateRelationshipFromUri(source, w.OpenXmlNamespaces->themeRelationshipType);
  struct Prefix {
    TOpenXmlWriter& W;
    UString Saved;
    ~Prefix() { W.DefaultNamespacePrefix = std::move(Saved); }
  } prefix{w, w.DefaultNamespacePrefix};
  w.DefaultNamespacePrefix = u"a";
  w.WriteStartDocument(u"theme", u"a", w.OpenXmlNamespaces->DrawingNamespace);
  TThemeWriter(w, record).WriteActualTheme();
  w.WriteEndDocument();
}

TBytes TXlsxThemeWriter::WriteThemePackage(const TThemeRecord& record, const TStyleWorkbook*) {
  TMemoryStream stream;
  {
    TOpenXmlWriter w(&stream, false, TOpenXmlNamespaces::GetNamespaces(false));
    WriteThemeManager(w);
    WriteTheme(w, record, true);
    w.Finish();
  }
  return stream.Data();
}

void RegisterThemePart() {
  TThemeRecord::SetThemePart(std::make_shared<TXlsxThemeLoader>(), std::make_shared<TXlsxThemeWriter>());
}

}  // namespace dedodiv
