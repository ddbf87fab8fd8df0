// Fonts by name, from bytes and as the closest similar font; widths and
// design metrics.

#include "spreadsheet/render/qt_fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QString>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/render/qt_runtime.h"

namespace dedodiv {

namespace {

// The pixel size widths are measured at. Unhinted advances scale linearly, so
// one large size gives every size and resolution with sub-pixel precision.
constexpr int kReferencePixels = 1024;

void ApplyStyle(QFont& font, TUIFontStyles style) {
  font.setBold(style.Contains(TUIFontStyle::fsBold));
  font.setItalic(style.Contains(TUIFontStyle::fsItalic));
}

QFont MakeFont(const QString& family, double sizeInPoints, TUIFontStyles style) {
  QFont font(family);
  // An unknown family resolves to the platform's sans-serif match.
  font.setStyleHint(QFont::SansSerif, QFont::PreferOutline);
  font.setHintingPreference(QFont::PreferNoHinting);
  if (sizeInPoints > 0) font.setPointSizeF(sizeInPoints);
  ApplyStyle(font, style);
  return font;
}

uint16_t U16BE(const QByteArray& t, int at) {
  return uint16_t(uint8_t(t[at]) << 8 | uint8_t(t[at + 1]));
}

}  // namespace

TGdipUIFont::TGdipUIFont(const UString& name, double sizeInPoints, TUIFontStyles style)
    : FFont(MakeFont(ToQ(name), sizeInPoints, style)) {
  CacheFont();
}

TGdipUIFont::TGdipUIFont(const TBytes& data, double sizeInPoints, TUIFontStyles style, int32_t fontIndex) {
  const QStringList families = TGdipUIFontCollection::GetFontCollection(data);
  if (families.isEmpty() || fontIndex < 0 || fontIndex >= families.size())
    TZozMessages::ThrowException(TZozErr::ErrInternal);
  FFont = MakeFont(families[fontIndex], sizeInPoints, style);
  CacheFont();
}

TGdipUIFont::TGdipUIFont(const QFont& font) : FFont(font) {
  FFont.setHintingPreference(QFont::PreferNoHinting);
  CacheFont();
}

void TGdipUIFont::CacheFont() {
  const QFontInfo info(FFont);
  FStyle = TUIFontStyles();
  if (info.bold()) FStyle.Include(TUIFontStyle::fsBold);
  if (info.italic()) FStyle.Include(TUIFontStyle::fsItalic);
  FName = FromQ(info.family());
  FSize = FFont.pointSizeF() > 0 ? FFont.pointSizeF() : info.pointSizeF();
  FMeasureFont = FFont;
  FMeasureFont.setFamily(info.family());
  FMeasureFont.setPixelSize(kReferencePixels);
  FMeasureFont.setHintingPreference(QFont::PreferNoHinting);
}

std::unique_ptr<TUIFont> TGdipUIFont::CreateSimilarFontInternal(const UString& name, double sizeInPoints,
                                                                TUIFontStyles style) {
  if (!QFontDatabase::hasFamily(ToQ(name))) return TUIFont::CreateNew(u"Arial", sizeInPoints, style);
  // Qt draws a bold or italic form the family lacks by emboldening or
  // slanting a face it has, so the style asked for can always be made.
  return std::make_unique<TGdipUIFont>(MakeFont(ToQ(name), sizeInPoints, style));
}

double TGdipUIFont::MeasureText(const UString& text, int32_t dpi, bool rightToLeft) const {
  if (text.empty()) return 0;
  QString q = ToQ(text);
  if (rightToLeft) q.prepend(QChar(0x202B)).append(QChar(0x202C));  // an embedding, not a character to measure
  const QFontMetricsF metrics(FMeasureFont);
  const double reference = metrics.horizontalAdvance(q);
  return reference * (FSize * dpi / 72.0) / kReferencePixels;
}

double TGdipUIFont::GetWidth(const UString& text, int32_t dpi, int32_t readingOrder) const {
  UString replaced = text;
  for (char16_t& c : replaced)
    if (c == u'\n') c = 0;
  const bool rtl = readingOrder == 2;
  if (!replaced.empty() && replaced.back() == u' ')
    return MeasureText(replaced + u".", dpi, rtl) - MeasureText(u".", dpi, rtl);
  return MeasureText(replaced, dpi, rtl);
}

TFontDesignMetrics TGdipUIFont::DesignMetrics() const {
  TFontDesignMetrics m;
  const QRawFont raw = QRawFont::fromFont(FMeasureFont);
  const QByteArray head = raw.isValid() ? raw.fontTable("head") : QByteArray();
  const QByteArray hhea = raw.isValid() ? raw.fontTable("hhea") : QByteArray();
  const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
  if (head.size() >= 20 && hhea.size() >= 10 && os2.size() >= 78) {
    m.EmHeight = U16BE(head, 18);
    m.CellAscent = U16BE(os2, 74);
    m.CellDescent = U16BE(os2, 76);
    const int32_t ascender = int16_t(U16BE(hhea, 4));
    const int32_t descender = int16_t(U16BE(hhea, 6));
    const int32_t lineGap = int16_t(U16BE(hhea, 8));
    const int32_t cell = m.CellAscent + m.CellDescent;
    m.LineSpacing = cell + std::max(0, lineGap - (cell - (ascender - descender)));
  }
  if (m.EmHeight <= 0) {
    // A face without those tables: the metrics Qt gives, in reference pixels.
    const QFontMetricsF metrics(FMeasureFont);
    m.EmHeight = kReferencePixels;
    m.CellAscent = int32_t(metrics.ascent() + 0.5);
    m.CellDescent = int32_t(metrics.descent() + 0.5);
    m.LineSpacing = m.CellAscent + m.CellDescent + std::max(0, int32_t(metrics.leading() + 0.5));
  }
  return m;
}

double TGdipUIFont::GetHeight(int32_t dpi) const {
  const TFontDesignMetrics m = DesignMetrics();
  return float(FSize * dpi / 72.0 * m.LineSpacing / m.EmHeight);
}

double TGdipUIFont::FontLinespacing() const {
  if (CachedLinespacing != 0) return CachedLinespacing;
  const TFontDesignMetrics m = DesignMetrics();
  CachedLinespacing = FSize * (m.LineSpacing - m.CellDescent - m.CellAscent) / m.EmHeight;
  return CachedLinespacing;
}

double TGdipUIFont::FontDescent() const {
  if (CachedDescent != 0) return CachedDescent;
  const TFontDesignMetrics m = DesignMetrics();
  CachedDescent = FSize * m.CellDescent / m.EmHeight;
  return CachedDescent;
}

std::recursive_mutex& TGdipUIFontCollection::Access() {
  static std::recursive_mutex m;
  return m;
}

std::map<TBytes, QStringList>& TGdipUIFontCollection::Collections() {
  static std::map<TBytes, QStringList> collections;
  return collections;
}

QStringList TGdipUIFontCollection::GetFontCollection(const TBytes& data) {
  if (data.empty()) throw ERangeError(u"Range check error");
  std::lock_guard<std::recursive_mutex> lock(Access());
  auto found = Collections().find(data);
  if (found != Collections().end()) return found->second;
  const int id = QFontDatabase::addApplicationFontFromData(
      QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())));
  QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
  Collections().emplace(data, families);
  return families;
}

size_t TGdipUIFontCollection::Count() {
  std::lock_guard<std::recursive_mutex> lock(Access());
  return Collections().size();
}

}  // namespace dedodiv
