// Reading the theme part. Each element is walked child by child; children
// that are not interpreted go to the record's kept list for that element;
// the format scheme's four style lists are read into the scheme.
// A read replaces whatever the record had kept from an earlier read.

#include <memory>
#include <vector>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawingml/drawing_color_xml.h"
#include "spreadsheet/drawingml/theme_part.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"

namespace dedodiv {

namespace {

// A byte attribute ("pitchFamily", "charset"); malformed text raises the
// conversion error, a number outside -128..255 the invalid-file error. The
// schema's type is a signed byte: -128 is character set 128.
uint8_t ByteAttribute(TOpenXmlReader& r, std::u16string_view name, int32_t fallback) {
  const int32_t v = r.GetAttributeAsInt(name, fallback);
  if (v < -128 || v > 255) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  return uint8_t(v & 0xFF);
}

TThemeTextFont ReadThemeTextFont(TOpenXmlReader& r) {
  TThemeTextFont font = TThemeTextFont::Create(r.GetAttribute(u"typeface"), r.GetAttribute(u"panose"),
                                               TPitchFamily(ByteAttribute(r, u"pitchFamily", 0)),
                                               TFontCharSet(ByteAttribute(r, u"charset", 1)));
  r.FinishTagAndIgnoreChildren();
  return font;
}

class TThemeReader {
 public:
  TThemeReader(TOpenXmlReader& r, TThemeRecord& record) : R(r), Record(record) {}

  // The reader stands on the first tag; the end of the text can already
  // be reached on an empty root element.
  void ReadPart() {
    do {
      if (R.AtEndElement()) {
        if (!R.NextTag()) break;
      } else if (R.RecordName() == u"theme") {
        ReadActualTheme();
      } else {
        R.FinishTagAndIgnoreChildren();
      }
    } while (!R.Eof());
  }

 private:
  void Keep(std::unique_ptr<TFutureStorage>& list) { TFutureStorage::Add(list, TFutureStorageRecord::Create(R)); }

  void ReadActualTheme() {
    for (auto* list : {&Record.FutureStorage, &Record.ElementsFutureStorage, &Record.ColorFutureStorage,
                       &Record.FontFutureStorage, &Record.MajorFontFutureStorage, &Record.MinorFontFutureStorage})
      list->reset();
    ITheme& theme = *Record.Theme;
    theme.Set_Name(R.GetAttribute(u"name"));
    ReadXlsxChildren(R, [&] {
      if (R.RecordName() == u"themeElements") ReadThemeElements(*theme.Get_Elements());
      else Keep(Record.FutureStorage);
    });
  }

  void ReadThemeElements(IThemeElements& elements) {
    ReadXlsxChildren(R, [&] {
      const UString& name = R.RecordName();
      if (name == u"clrScheme") ReadClrScheme(*elements.Get_ColorScheme());
      else if (name == u"fontScheme") ReadFontScheme(*elements.Get_FontScheme());
      else if (name == u"fmtScheme") ReadFmtScheme(*elements.Get_FormatScheme());
      else Keep(Record.ElementsFutureStorage);
    });
  }

  void ReadClrScheme(IThemeColorScheme& scheme) {
    scheme.Set_Name(R.GetAttribute(u"name"));
    ReadXlsxChildren(R, [&] {
      const UString& name = R.RecordName();
      for (const TThemeSlotName& s : ThemeColorSlots) {
        if (s.Name != name) continue;
        bool found = false;
        const TDrawingColor color = drawing_color_xml::ReadColor(R, found);
        // A scheme slot cannot refer to the scheme itself.
        if (color.Get_ColorType() != TDrawingColorType::Theme) scheme.Set_Item(s.Slot, color);
        return;
      }
      Keep(Record.ColorFutureStorage);
    });
  }

  void ReadFontScheme(IThemeFontScheme& scheme) {
    scheme.Set_Name(R.GetAttribute(u"name"));
    ReadXlsxChildren(R, [&] {
      const UString& name = R.RecordName();
      if (name == u"majorFont" || name == u"minorFont") {
        const bool major = name == u"majorFont";
        std::unique_ptr<TFutureStorage> kept;
        std::unique_ptr<TThemeFont> font = ReadThemedFont(kept);
        if (major) {
          scheme.Set_MajorFont(std::move(font));
          Record.MajorFontFutureStorage = std::move(kept);
        } else {
          scheme.Set_MinorFont(std::move(font));
          Record.MinorFontFutureStorage = std::move(kept);
        }
      } else {
        Keep(Record.FontFutureStorage);
      }
    });
  }

  // None for an empty element: installing none gives the built-in font.
  std::unique_ptr<TThemeFont> ReadThemedFont(std::unique_ptr<TFutureStorage>& kept) {
    if (R.IsSimpleTag()) {
      R.NextTag();
      return nullptr;
    }
    auto font = std::make_unique<TThemeFont>();
    ReadXlsxChildren(R, [&] {
      const UString& name = R.RecordName();
      if (name == u"latin") font->Latin = ReadThemeTextFont(R);
      else if (name == u"ea") font->EastAsian = ReadThemeTextFont(R);
      else if (name == u"cs") font->ComplexScript = ReadThemeTextFont(R);
      else if (name == u"font") {
        font->AddFont(R.GetAttribute(u"script"), R.GetAttribute(u"typeface"));
        R.FinishTagAndIgnoreChildren();
      } else {
        Keep(kept);
      }
    });
    return font;
  }

  // Children other than the four style lists are not kept.
  void ReadFmtScheme(IThemeFormatScheme& scheme) {
    scheme.Clear();
    scheme.Set_Name(R.GetAttribute(u"name"));
    TXlsxDrawingLoader loader(R);
    ReadXlsxChildren(R, [&] {
      const UString& name = R.RecordName();
      if (name == u"fillStyleLst") loader.ReadFillStyleLst(*scheme.Get_FillStyleList());
      else if (name == u"lnStyleLst") loader.ReadLnStyleLst(*scheme.Get_LineStyleList());
      else if (name == u"effectStyleLst") loader.ReadEffectStyleLst(*scheme.Get_EffectStyleList());
      else if (name == u"bgFillStyleLst") loader.ReadFillStyleLst(*scheme.Get_BkFillStyleList());
      else R.FinishTagAndIgnoreChildren();
    });
  }

  TOpenXmlReader& R;
  TThemeRecord& Record;
};

}  // namespace

void TXlsxThemeLoader::ReadTheme(TOpenXmlReader& r, TThemeRecord& record, bool fromPackage) {
  if (!fromPackage) {
    r.DefaultNamespace = r.OpenXmlNamespaces->DrawingNamespace;
    if (r.NextTag()) TThemeReader(r, record).ReadPart();
    return;
  }
  if (!r.HasTheme()) return;
  r.PushPart();
  struct Pop {
    TOpenXmlReader& R;
    ~Pop() { R.PopPart(); }
  } pop{r};
  r.SelectTheme();
  if (r.NextTag()) TThemeReader(r, record).ReadPart();
}

void TXlsxThemeLoader::ReadTheme(TThemeRecord& record, std::span<const uint8_t> bytes, bool isPackage) {
  TMemoryStream stream;
  if (!bytes.empty()) StreamWriteAll(stream, bytes.data(), int64_t(bytes.size()));
  stream.Seek(0, TSeekOrigin::soBeginning);
  if (isPackage) {
    bool strict = false;
    TOpenXmlReader r(stream, false, UString(), {}, false, false, strict);
    ReadTheme(r, record, true);
  } else {
    TOpenXmlReader r(stream, false);
    ReadTheme(r, record, false);
  }
}

}  // namespace dedodiv
