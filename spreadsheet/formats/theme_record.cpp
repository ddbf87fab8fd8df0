#include "spreadsheet/formats/theme_record.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>

#include "generated/dedodiv_resources.h"
#include "platform/utf.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"

namespace dedodiv {


namespace {

constexpr uint16_t kThemeId = 0x0896;
constexpr uint16_t kContinueFrtId = 0x087F;

// --- Reading the default theme parts ------------------------------------------
//
// The built-in theme parts are read with the small scanner below, which takes
// the theme's name, its colour scheme and the Latin, East Asian, complex-script
// and per-script fonts of its font scheme. It is what the default themes need
// until the DrawingML reader reads theme parts; everything else in the part
// (the format scheme's styles, object defaults, extensions) is left unread.

struct XmlTag {
  std::string_view Name;  // local name, without the prefix
  std::string_view Attributes;
  bool IsEnd = false;
  bool IsEmpty = false;
};

std::string_view LocalName(std::string_view name) {
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The next tag at or after pos, skipping declarations, comments and CDATA;
// false at the end of the text.
bool NextTag(std::string_view xml, size_t& pos, XmlTag& tag) {
  auto fail = [] { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); };
  for (;;) {
    const size_t open = xml.find('<', pos);
    if (open == std::string_view::npos) return false;
    const std::string_view rest = xml.substr(open);
    std::string_view closer = ">";
    if (rest.starts_with("<!--")) closer = "-->";
    else if (rest.starts_with("<![CDATA[")) closer = "]]>";
    else if (rest.starts_with("<?")) closer = "?>";
    const size_t close = xml.find(closer, open + 1);
    if (close == std::string_view::npos) fail();
    pos = close + closer.size();
    if (closer != ">" || rest.starts_with("<!")) continue;

    std::string_view body = xml.substr(open + 1, close - open - 1);
    tag = XmlTag{};
    if (body.starts_with('/')) {
      tag.IsEnd = true;
      body.remove_prefix(1);
    } else if (body.ends_with('/')) {
      tag.IsEmpty = true;
      body.remove_suffix(1);
    }
    const size_t nameEnd = std::min(body.find_first_of(" \t\r\n"), body.size());
    if (nameEnd == 0) fail();
    tag.Name = LocalName(body.substr(0, nameEnd));
    tag.Attributes = body.substr(nameEnd);
    return true;
  }
}

// Replaces the five predefined entities and character references.
std::string DecodeEntities(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const size_t semi = text.find(';', i);
    if (semi == std::string_view::npos) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    const std::string_view entity = text.substr(i + 1, semi - i - 1);
    if (entity == "amp") out += '&';
    else if (entity == "lt") out += '<';
    else if (entity == "gt") out += '>';
    else if (entity == "quot") out += '"';
    else if (entity == "apos") out += '\'';
    else if (entity.size() > 1 && entity[0] == '#') {
      const bool hex = entity[1] == 'x';
      const std::string digits(entity.substr(hex ? 2 : 1));
      if (digits.empty() || digits.size() > 6 ||
          digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
        XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
      const unsigned long cp = std::stoul(digits, nullptr, hex ? 16 : 10);
      if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
      out += platform::Utf16ToUtf8(cp < 0x10000 ? std::u16string(1, char16_t(cp))
                                                : std::u16string{char16_t(0xD800 + ((cp - 0x10000) >> 10)),
                                                                 char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF))});
    } else {
      XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    }
    i = semi;
  }
  return out;
}

// The value of an attribute (by local name), or nothing.
std::optional<UString> Attribute(const XmlTag& tag, std::string_view name) {
  std::string_view a = tag.Attributes;
  for (;;) {
    const size_t eq = a.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view key = a.substr(0, eq);
    while (!key.empty() && (key.front() == ' ' || key.front() == '\t' || key.front() == '\r' || key.front() == '\n'))
      key.remove_prefix(1);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t' || key.back() == '\r' || key.back() == '\n'))
      key.remove_suffix(1);
    const size_t quote = a.find_first_of("\"'", eq);
    if (quote == std::string_view::npos) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    const size_t endQuote = a.find(a[quote], quote + 1);
    if (endQuote == std::string_view::npos) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    if (LocalName(key) == name)
      return platform::Utf8ToUtf16(DecodeEntities(a.substr(quote + 1, endQuote - quote - 1)));
    a.remove_prefix(endQuote + 1);
  }
}

UString AttributeOr(const XmlTag& tag, std::string_view name) { return Attribute(tag, name).value_or(UString()); }

int32_t ByteAttribute(const XmlTag& tag, std::string_view name, int32_t fallback) {
  const UString v = AttributeOr(tag, name);
  if (v.empty() || v.size() > 3) return fallback;
  int32_t n = 0;
  for (char16_t c : v) {
    if (c < u'0' || c > u'9') return fallback;
    n = n * 10 + (c - u'0');
  }
  return n <= 255 ? n : fallback;
}

TDrawingColor RgbColor(const UString& hex) {
  if (hex.size() != 6) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  uint32_t v = 0;
  for (char16_t c : hex) {
    const int32_t d = c >= u'0' && c <= u'9' ? c - u'0'
                      : c >= u'A' && c <= u'F' ? c - u'A' + 10
                      : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                               : -1;
    if (d < 0) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    v = v << 4 | uint32_t(d);
  }
  return TDrawingColor::FromRgb(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
}

TDrawingColor SystemColor(const UString& name) {
  static constexpr std::pair<const char16_t*, TSystemColor> kNames[] = {
      {u"3dDkShadow", TSystemColor::DkShadow3d}, {u"3dLight", TSystemColor::Light3d},
      {u"activeBorder", TSystemColor::ActiveBorder}, {u"activeCaption", TSystemColor::ActiveCaption},
      {u"appWorkspace", TSystemColor::AppWorkspace}, {u"background", TSystemColor::Background},
      {u"btnFace", TSystemColor::BtnFace}, {u"btnHighlight", TSystemColor::BtnHighlight},
      {u"btnShadow", TSystemColor::BtnShadow}, {u"btnText", TSystemColor::BtnText},
      {u"captionText", TSystemColor::CaptionText},
      {u"gradientActiveCaption", TSystemColor::GradientActiveCaption},
      {u"gradientInactiveCaption", TSystemColor::GradientInactiveCaption},
      {u"grayText", TSystemColor::GrayText}, {u"highlight", TSystemColor::Highlight},
      {u"highlightText", TSystemColor::HighlightText}, {u"hotLight", TSystemColor::HotLight},
      {u"inactiveBorder", TSystemColor::InactiveBorder}, {u"inactiveCaption", TSystemColor::InactiveCaption},
      {u"inactiveCaptionText", TSystemColor::InactiveCaptionText}, {u"infoBk", TSystemColor::InfoBk},
      {u"infoText", TSystemColor::InfoText}, {u"menu", TSystemColor::Menu}, {u"menuBar", TSystemColor::MenuBar},
      {u"menuHighlight", TSystemColor::MenuHighlight}, {u"menuText", TSystemColor::MenuText},
      {u"scrollBar", TSystemColor::ScrollBar}, {u"window", TSystemColor::Window},
      {u"windowFrame", TSystemColor::WindowFrame}, {u"windowText", TSystemColor::WindowText},
  };
  for (const auto& [text, color] : kNames)
    if (name == text) return TDrawingColor::FromSystem(color);
  XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
}

// Slot of a colour-scheme child element, or -1.
int32_t SchemeSlot(std::string_view element) {
  static constexpr std::pair<std::string_view, TPrimaryThemeColor> kSlots[] = {
      {"dk1", TPrimaryThemeColor::Dark1},         {"lt1", TPrimaryThemeColor::Light1},
      {"dk2", TPrimaryThemeColor::Dark2},         {"lt2", TPrimaryThemeColor::Light2},
      {"accent1", TPrimaryThemeColor::Accent1},   {"accent2", TPrimaryThemeColor::Accent2},
      {"accent3", TPrimaryThemeColor::Accent3},   {"accent4", TPrimaryThemeColor::Accent4},
      {"accent5", TPrimaryThemeColor::Accent5},   {"accent6", TPrimaryThemeColor::Accent6},
      {"hlink", TPrimaryThemeColor::HyperLink},   {"folHlink", TPrimaryThemeColor::FollowedHyperLink},
  };
  for (const auto& [name, slot] : kSlots)
    if (element == name) return int32_t(slot);
  return -1;
}

TThemeTextFont TextFont(const XmlTag& tag) {
  return TThemeTextFont::Create(AttributeOr(tag, "typeface"), AttributeOr(tag, "panose"),
                                TPitchFamily(ByteAttribute(tag, "pitchFamily", 0)),
                                TFontCharSet(ByteAttribute(tag, "charset", 1)));
}

// Reads a theme part (not a package) into the record's theme.
class TThemePartReader : public IXlsxThemeLoader {
 public:
  void ReadTheme(TThemeRecord& record, std::span<const uint8_t> bytes, bool isPackage) override {
    if (isPackage) XlsMessages::ThrowException(TXlsErr::ErrInternal);
    const std::string_view xml(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    UString themeName = u"Office Theme";
    auto colors = std::make_shared<TThemeColorScheme>();
    UString fontSchemeName = u"Office";
    std::unique_ptr<TThemeFont> major, minor;
    auto formats = std::make_shared<TThemeFormatScheme>();

    std::vector<std::string_view> path;  // open elements, by local name
    TThemeFont* font = nullptr;          // the major or minor font being read
    int32_t slot = -1;                   // the colour-scheme slot being read
    size_t pos = 0;
    XmlTag tag;
    while (NextTag(xml, pos, tag)) {
      if (tag.IsEnd) {
        if (path.empty() || path.back() != tag.Name) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
        path.pop_back();
        if (tag.Name == "majorFont" || tag.Name == "minorFont") font = nullptr;
        if (SchemeSlot(tag.Name) >= 0) slot = -1;
        continue;
      }
      const std::string_view parent = path.empty() ? std::string_view() : path.back();
      if (path.empty() && tag.Name == "theme") themeName = AttributeOr(tag, "name");
      else if (tag.Name == "clrScheme" && parent == "themeElements") colors->Set_Name(AttributeOr(tag, "name"));
      else if (parent == "clrScheme") slot = SchemeSlot(tag.Name);
      else if (slot >= 0 && tag.Name == "srgbClr")
        colors->Set_Item(TPrimaryThemeColor(slot), RgbColor(AttributeOr(tag, "val")));
      else if (slot >= 0 && tag.Name == "sysClr")
        colors->Set_Item(TPrimaryThemeColor(slot), SystemColor(AttributeOr(tag, "val")));
      else if (tag.Name == "fontScheme" && parent == "themeElements") fontSchemeName = AttributeOr(tag, "name");
      else if (tag.Name == "fmtScheme" && parent == "themeElements") formats->Set_Name(AttributeOr(tag, "name"));
      else if (parent == "fontScheme" && (tag.Name == "majorFont" || tag.Name == "minorFont")) {
        auto& target = tag.Name == "majorFont" ? major : minor;
        target = std::make_unique<TThemeFont>();
        font = target.get();
      } else if (font && (parent == "majorFont" || parent == "minorFont")) {
        if (tag.Name == "latin") font->Latin = TextFont(tag);
        else if (tag.Name == "ea") font->EastAsian = TextFont(tag);
        else if (tag.Name == "cs") font->ComplexScript = TextFont(tag);
        else if (tag.Name == "font") font->AddFont(AttributeOr(tag, "script"), AttributeOr(tag, "typeface"));
      }
      if (!tag.IsEmpty) {
        if (path.size() >= 256) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
        path.push_back(tag.Name);
      }
    }
    if (!path.empty()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);

    auto fonts = std::make_shared<TThemeFontScheme>(fontSchemeName, major.get(), minor.get());
    record.Theme = std::make_shared<TTheme>(record.Theme ? record.Theme->Get_ThemeVersion() : 0,
                                            std::make_shared<TThemeElements>(colors, fonts, formats), themeName);
  }
};

// --- Default themes -----------------------------------------------------------

using TDefaultThemes = std::map<int32_t, std::unique_ptr<TThemeRecord>>;

// The bytes of an embedded default-theme part; ErrInternal when it is missing.
TBytes ReadThemeResource(const UString& fileName) {
  std::unique_ptr<TStream> stream;
  try {
    stream = GetResourceStream(u"EmptyThemes_zip/" + fileName);
  } catch (const EResNotFound&) {
    TZozMessages::ThrowException(TZozErr::ErrInternal);
  }
  TBytes bytes(size_t(stream->Size()));
  stream->ReadAll(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

TDefaultThemes LoadDefaultThemes() {
  RegisterEmbeddedResources();
  TDefaultThemes themes;
  TThemePartReader reader;
  for (int32_t f = int32_t(TExcelFileFormat::v2003); f <= int32_t(TExcelFileFormat::v2023); ++f) {
    const TExcelFileFormat format = TExcelFileFormat(f);
    const UString fileName = TThemeRecord::GetEmptyThemeFileName(format);
    if (fileName.empty()) continue;
    const TBytes part = ReadThemeResource(fileName);
    auto record = std::make_unique<TThemeRecord>();
    reader.ReadTheme(*record, part, false);
    record->Theme->Set_ThemeVersion(TTheme::GetThemeVersion(format));
    themes[record->Theme->Get_ThemeVersion()] = std::move(record);
  }
  return themes;
}

const TDefaultThemes& DefaultThemes() {
  static const TDefaultThemes themes = LoadDefaultThemes();
  return themes;
}

struct WriterSlot {
  std::mutex Lock;
  std::shared_ptr<IThemePackageWriter> Writer;
};

WriterSlot& PackageWriterSlot() {
  static WriterSlot slot;
  return slot;
}

}  // namespace

// --- TThemeRecord -----------------------------------------------------------

TThemeRecord::TThemeRecord() : Theme(TTheme_Create()) {}

TThemeRecord::TThemeRecord(TBytes data, std::unique_ptr<TContinueRecord>& continueRec, IXlsxThemeLoader* factory)
    : Data(std::move(data)) {
  LoadFromBiff8(continueRec, factory);
}

std::unique_ptr<TThemeRecord> TThemeRecord::GetBiff8Theme(TBytes data, std::unique_ptr<TContinueRecord>& continueRec,
                                                          IXlsxThemeLoader* factory) {
  std::unique_ptr<TThemeRecord> theme;
  if (TryGetTheme(GetThemeVersion(data), theme)) return theme;
  return std::make_unique<TThemeRecord>(std::move(data), continueRec, factory);
}

int32_t TThemeRecord::GetThemeVersion(const TBytes& data) {
  if (data.size() <= 15) return 0;
  return int32_t(byte_fields::GetCardinal(data, 12));
}

UString TThemeRecord::GetEmptyThemeFileName(TExcelFileFormat fileFormat) {
  switch (fileFormat) {
    case TExcelFileFormat::v2003:
    case TExcelFileFormat::v2007: return UString();
    case TExcelFileFormat::v2010: return u"theme2010.xml";
    case TExcelFileFormat::v2013: return u"theme2013.xml";
    case TExcelFileFormat::v2016: return u"theme2016.xml";
    case TExcelFileFormat::v2019:
    case TExcelFileFormat::v2021: return u"theme2019.xml";
    case TExcelFileFormat::v2023: return u"theme2023.xml";
  }
  XlsMessages::ThrowException(TXlsErr::ErrInternal);
}

bool TThemeRecord::TryGetTheme(int32_t version, std::unique_ptr<TThemeRecord>& theme) {
  const TDefaultThemes& themes = DefaultThemes();
  const auto it = themes.find(version);
  if (it == themes.end()) return false;
  std::unique_ptr<TBaseRecord> copy = it->second->DoCopyTo(nullptr);
  theme.reset(static_cast<TThemeRecord*>(copy.release()));
  return true;
}

void TThemeRecord::SetPackageWriter(std::shared_ptr<IThemePackageWriter> writer) {
  WriterSlot& slot = PackageWriterSlot();
  std::lock_guard<std::mutex> guard(slot.Lock);
  slot.Writer = std::move(writer);
}

void TThemeRecord::LoadFromBiff8(std::unique_ptr<TContinueRecord>& continueRec, IXlsxThemeLoader* factory) {
  const int32_t version = GetThemeVersion(*Data);
  Theme = std::make_shared<TTheme>();
  Theme->Set_ThemeVersion(version);

  // Join the continuations, each without its 12-byte header, then free the chain.
  std::unique_ptr<TContinueRecord> chain = std::move(continueRec);
  for (const TContinueRecord* part = chain.get(); part; part = part->ContinueRec.get())
    if (part->DataSize() < FrtHeaderSize) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  for (const TContinueRecord* part = chain.get(); part; part = part->ContinueRec.get())
    Data->insert(Data->end(), part->Data.begin() + FrtHeaderSize, part->Data.end());
  while (chain) chain = std::move(chain->ContinueRec);

  if (int32_t(Data->size()) <= HeaderSize) return;
  if (!factory) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  try {
    factory->ReadTheme(*this, std::span<const uint8_t>(*Data).subspan(HeaderSize), true);
  } catch (const EDedoDivException&) {
    // A theme package that cannot be read leaves the default theme.
    Theme = std::make_shared<TTheme>();
    Theme->Set_ThemeVersion(version);
    Data.reset();
    ClearFragments();
  }
}

void TThemeRecord::ClearFragments() {
  for (std::unique_ptr<TFutureStorage>* storage : {&FutureStorage, &ElementsFutureStorage, &ColorFutureStorage,
                                                  &FontFutureStorage, &MajorFontFutureStorage, &MinorFontFutureStorage})
    storage->reset();
}

std::unique_ptr<TBaseRecord> TThemeRecord::DoCopyTo(TSheetInfo*) const {
  auto copy = std::make_unique<TThemeRecord>();
  copy->Theme = Theme->Clone();
  copy->Data = Data;
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  copy->ElementsFutureStorage = TFutureStorage::Clone(ElementsFutureStorage.get());
  copy->ColorFutureStorage = TFutureStorage::Clone(ColorFutureStorage.get());
  copy->FontFutureStorage = TFutureStorage::Clone(FontFutureStorage.get());
  copy->MajorFontFutureStorage = TFutureStorage::Clone(MajorFontFutureStorage.get());
  copy->MinorFontFutureStorage = TFutureStorage::Clone(MinorFontFutureStorage.get());
  return copy;
}

void TThemeRecord::CalcData(const TCoreExcelFile* workbook) {
  if (Data) return;
  if (Theme->Get_IsStandard2007()) {
    TBytes bytes(HeaderSize, 0);
    byte_fields::SetWord(bytes, 0, kThemeId);
    byte_fields::SetCardinal(bytes, 12, uint32_t(TTheme::Version2007));
    Data = std::move(bytes);
    return;
  }
  std::shared_ptr<IThemePackageWriter> writer;
  {
    WriterSlot& slot = PackageWriterSlot();
    std::lock_guard<std::mutex> guard(slot.Lock);
    writer = slot.Writer;
  }
  if (!writer) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  const TBytes package = writer->WriteThemePackage(*this, workbook);
  TBytes bytes(HeaderSize, 0);
  byte_fields::SetWord(bytes, 0, kThemeId);
  bytes.insert(bytes.end(), package.begin(), package.end());
  Data = std::move(bytes);
}

void TThemeRecord::InvalidateData() {
  Theme->Set_ThemeVersion(0);
  Data.reset();
}

void TThemeRecord::AddFutureStorage(const TFutureStorageRecord* fragment) {
  TFutureStorage::Add(FutureStorage, fragment);
}

void TThemeRecord::AddElementsFutureStorage(const TFutureStorageRecord* fragment) {
  TFutureStorage::Add(ElementsFutureStorage, fragment);
}

void TThemeRecord::AddColorFutureStorage(const TFutureStorageRecord* fragment) {
  TFutureStorage::Add(ColorFutureStorage, fragment);
}

void TThemeRecord::AddFontFutureStorage(const TFutureStorageRecord* fragment) {
  TFutureStorage::Add(FontFutureStorage, fragment);
}

void TThemeRecord::AddMajorMinorFontFutureStorage(const TThemeFont* font,
                                                  const TFutureStorageRecord* fragment) {
  const auto fonts = Theme->Get_Elements()->Get_FontScheme();
  std::unique_ptr<TFutureStorage>* target = nullptr;
  if (font && font == fonts->Get_MajorFont()) target = &MajorFontFutureStorage;
  else if (font && font == fonts->Get_MinorFont()) target = &MinorFontFutureStorage;
  else XlsMessages::ThrowException(TXlsErr::ErrInternal);
  TFutureStorage::Add(*target, fragment);
}

void TThemeRecord::SaveToStream(IDataStream& dataStream, TSaveData&, int32_t) {
  if (!Data) return;
  const TBytes& data = *Data;
  size_t pos = std::min(data.size(), size_t(MaxRecordData));
  dataStream.WriteHeader(kThemeId, uint16_t(pos));
  if (pos > 0) dataStream.Write(data.data(), pos);
  static constexpr uint8_t kZeros[FrtHeaderSize - 2] = {};
  while (pos < data.size()) {
    const size_t n = std::min(data.size() - pos, size_t(MaxRecordData - FrtHeaderSize));
    dataStream.WriteHeader(kContinueFrtId, uint16_t(n + FrtHeaderSize));
    dataStream.Write16(kContinueFrtId);
    dataStream.Write(kZeros, sizeof(kZeros));
    dataStream.Write(data.data() + pos, n);
    pos += n;
  }
}

int32_t TThemeRecord::TotalSize() const {
  if (!Data) return 0;
  const int64_t length = int64_t(Data->size());
  const int64_t continues = length <= MaxRecordData ? 0 : (length - (MaxRecordData + 1)) / (MaxRecordData - FrtHeaderSize) + 1;
  return int32_t(length + TRecordHeader::Len + (TRecordHeader::Len + FrtHeaderSize) * continues);
}

int32_t TThemeRecord::TotalSizeNoHeaders() const { return Data ? int32_t(Data->size()) : 0; }

}  // namespace dedodiv
