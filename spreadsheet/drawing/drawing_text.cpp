// Drawing rich text: the values, their order, and the conversions to and
// from cell rich strings.

#include "spreadsheet/drawing/drawing_text.h"

#include <algorithm>
#include <utility>

#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/drawing/effects.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/line_style.h"
#include "spreadsheet/drawing/shape_font.h"
#include "spreadsheet/drawing/workbook_text_services.h"
#include "spreadsheet/values/excel_color.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

namespace {

bool StartsWith(const UString& s, std::u16string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

int32_t Sign(int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int32_t CompareOrdinal(const UString& a, const UString& b) { return Sign(a.compare(b)); }

int32_t CompareBool(bool a, bool b) { return a == b ? 0 : (a ? 1 : -1); }

// A value before null; two values by cmp.
template <class N, class Cmp>
int32_t CompareNullable(const N& a, const N& b, Cmp cmp) {
  if (!a.HasValue()) return b.HasValue() ? 1 : 0;
  if (!b.HasValue()) return -1;
  return cmp(a.Value(), b.Value());
}

template <class N>
int32_t CompareNullable(const N& a, const N& b) {
  return CompareNullable(a, b, [](const auto& x, const auto& y) { return x == y ? 0 : (x < y ? -1 : 1); });
}

// Shared values: one before none, two by their own order.
template <class T, class Cmp>
int32_t CompareShared(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b, Cmp cmp) {
  if (a == b) return 0;
  if (!a) return 1;
  if (!b) return -1;
  return Sign(cmp(*a, *b));
}

[[noreturn]] void RaiseRange() { throw ERangeError(u"Range check error"); }

}  // namespace

// --- TDrawingUnderline --------------------------------------------------------

int32_t TDrawingUnderline::CompareTo(const TDrawingUnderline& other) const {
  if (int32_t c = CompareOrdinal(xmlLine, other.xmlLine)) return c;
  return CompareOrdinal(xmlFill, other.xmlFill);
}

// --- TDrawingHyperlink --------------------------------------------------------

UString TDrawingHyperlink::Get_FullUrl() const { return ZozUtils::JoinHyperlinks(BaseUrl, Url); }

THyperLinkType TDrawingHyperlink::GetLinkType() const {
  const UString full = Get_FullUrl();
  if (full.empty() || full[0] == u'#') return THyperLinkType::CurrentWorkbook;
  if (StartsWith(full, u"file:///\\")) return THyperLinkType::UNC;
  if (StartsWith(full, u"file:///")) return THyperLinkType::LocalFile;
  return THyperLinkType::URL;
}

void TDrawingHyperlink::ParseUrl(const UString& url, UString& text, UString& mark) {
  const size_t hash = url.find(u'#');
  if (hash == UString::npos) {
    text = url;
    mark.clear();
    return;
  }
  text = url.substr(0, hash);
  mark = url.substr(hash + 1);
}

UString TDrawingHyperlink::JoinTextAndMark(const UString& text, const UString& mark) {
  if (mark.empty()) return text;
  if (text.empty()) return u"#" + mark;
  return text + u"#" + mark;
}

THyperLink TDrawingHyperlink::ToHyperLink() const {
  if (IsNull()) return THyperLink::Null();
  UString text, mark;
  ParseUrl(Url, text, mark);
  return THyperLink::Create(GetLinkType(), text, BaseUrl, UString(), TargetFrame, mark, Hint);
}

TDrawingHyperlink TDrawingHyperlink::FromHyperLink(const THyperLink& link) {
  if (link.IsNull()) return Null();
  return Create(JoinTextAndMark(link.FText, link.FTextMark), link.FBaseUrl, link.FTargetFrame, link.FHint, UString(),
                false, true, false);
}

int32_t TDrawingHyperlink::CompareTo(const TDrawingHyperlink& other) const {
  for (const auto& [a, b] : {std::pair{&Url, &other.Url}, std::pair{&BaseUrl, &other.BaseUrl},
                             std::pair{&TargetFrame, &other.TargetFrame}, std::pair{&Hint, &other.Hint},
                             std::pair{&Action, &other.Action}})
    if (int32_t c = CompareOrdinal(*a, *b)) return c;
  for (const auto& [a, b] : {std::pair{HighlightClick, other.HighlightClick},
                             std::pair{AddToHistory, other.AddToHistory}, std::pair{EndsSounds, other.EndsSounds}})
    if (int32_t c = CompareBool(a, b)) return c;
  return 0;
}

// --- TDrawingTextAttributes ----------------------------------------------------

TDrawingTextAttributes TDrawingTextAttributes::Create(
    NullableBoolean kumimoji, const UString& lang, const UString& altLang, NullableInt32 size, NullableBoolean bold,
    NullableBoolean italic, NullableTDrawingUnderlineStyle underline, NullableTDrawingTextStrike strike,
    NullableInt32 kern, NullableTDrawingTextCapitalization capitalization, NullableTDrawingCoordinate spacing,
    NullableBoolean normalizeH, NullableRealNumber baseline, NullableBoolean noProof, bool dirty, bool err,
    bool smartTagClean, int32_t smartTagId, const UString& bookmarkLinkTarget) {
  return TDrawingTextAttributes{kumimoji, lang,       altLang,  size,    bold,        italic,
                                underline, strike,    kern,     capitalization, spacing, normalizeH,
                                baseline,  noProof,   dirty,    err,     smartTagClean, smartTagId,
                                bookmarkLinkTarget};
}

int32_t TDrawingTextAttributes::CompareTo(const TDrawingTextAttributes& o) const {
  if (int32_t c = CompareNullable(Kumimoji, o.Kumimoji)) return c;
  if (int32_t c = CompareOrdinal(Lang, o.Lang)) return c;
  if (int32_t c = CompareOrdinal(AltLang, o.AltLang)) return c;
  if (int32_t c = CompareNullable(Size, o.Size)) return c;
  if (int32_t c = CompareNullable(Bold, o.Bold)) return c;
  if (int32_t c = CompareNullable(Italic, o.Italic)) return c;
  if (int32_t c = CompareNullable(Underline, o.Underline)) return c;
  if (int32_t c = CompareNullable(Strike, o.Strike)) return c;
  if (int32_t c = CompareNullable(Kern, o.Kern)) return c;
  if (int32_t c = CompareNullable(Capitalization, o.Capitalization)) return c;
  if (int32_t c = CompareNullable(Spacing, o.Spacing, [](auto& x, auto& y) { return x.CompareTo(y); })) return c;
  if (int32_t c = CompareNullable(NormalizeH, o.NormalizeH)) return c;
  // Exact, so that equal attributes are the same attributes; NaN after numbers.
  if (int32_t c = CompareNullable(Baseline, o.Baseline, [](double x, double y) {
        if (x == y || (x != x && y != y)) return 0;
        if (x != x) return 1;
        if (y != y) return -1;
        return x < y ? -1 : 1;
      }))
    return c;
  if (int32_t c = CompareNullable(NoProof, o.NoProof)) return c;
  if (int32_t c = CompareBool(Dirty, o.Dirty)) return c;
  if (int32_t c = CompareBool(Err, o.Err)) return c;
  if (int32_t c = CompareBool(SmartTagClean, o.SmartTagClean)) return c;
  if (int32_t c = Sign(int64_t(SmartTagId) - o.SmartTagId)) return c;
  return CompareOrdinal(BookmarkLinkTarget, o.BookmarkLinkTarget);
}

// --- TDrawingTextProperties ----------------------------------------------------

TDrawingTextProperties TDrawingTextProperties::Create(
    std::shared_ptr<IFillStyle> fill, std::shared_ptr<ILineStyle> line, std::shared_ptr<IEffectProperties> effects,
    const NullableTDrawingColor& highlight, const TDrawingUnderline& underline, const NullableTThemeTextFont& latin,
    const NullableTThemeTextFont& eastAsian, const NullableTThemeTextFont& complexScript,
    const NullableTThemeTextFont& symbol, const TDrawingHyperlink& hyperlinkClick,
    const TDrawingHyperlink& hyperlinkMouseOver, bool rightToLeft, const TDrawingTextAttributes& attributes) {
  return TDrawingTextProperties{std::move(fill), std::move(line), std::move(effects), highlight, underline, latin,
                                eastAsian, complexScript, symbol, hyperlinkClick, hyperlinkMouseOver, rightToLeft,
                                attributes};
}

bool TDrawingTextProperties::Get_IsEmpty() const {
  return !Fill && !Line && !Effects && Highlight.IsNull() && Latin.IsNull() && EastAsian.IsNull() &&
         ComplexScript.IsNull() && Symbol.IsNull() && Underline.IsNull() && HyperlinkClick.IsNull() &&
         HyperlinkMouseOver.IsNull() && !RightToLeft && Attributes == TDrawingTextAttributes::GetEmpty();
}

int32_t TDrawingTextProperties::CompareTo(const TDrawingTextProperties& o) const {
  if (int32_t c = CompareShared(Fill, o.Fill, [](const IFillStyle& a, const IFillStyle& b) { return a.CompareTo(&b); }))
    return c;
  if (int32_t c = CompareShared(Line, o.Line, [](const ILineStyle& a, const ILineStyle& b) { return a.CompareTo(&b); }))
    return c;
  if (int32_t c = CompareShared(Effects, o.Effects,
                                [](const IEffectProperties& a, const IEffectProperties& b) { return a.CompareTo(b); }))
    return c;
  if (int32_t c = CompareNullable(Highlight, o.Highlight, [](auto& x, auto& y) { return Sign(x.CompareTo(y)); }))
    return c;
  if (int32_t c = Underline.CompareTo(o.Underline)) return c;
  const auto fontCmp = [](const TThemeTextFont& x, const TThemeTextFont& y) { return Sign(x.CompareTo(y)); };
  if (int32_t c = CompareNullable(Latin, o.Latin, fontCmp)) return c;
  if (int32_t c = CompareNullable(EastAsian, o.EastAsian, fontCmp)) return c;
  if (int32_t c = CompareNullable(ComplexScript, o.ComplexScript, fontCmp)) return c;
  if (int32_t c = CompareNullable(Symbol, o.Symbol, fontCmp)) return c;
  if (int32_t c = Sign(HyperlinkClick.CompareTo(o.HyperlinkClick))) return c;
  if (int32_t c = Sign(HyperlinkMouseOver.CompareTo(o.HyperlinkMouseOver))) return c;
  if (int32_t c = CompareBool(RightToLeft, o.RightToLeft)) return c;
  return Attributes.CompareTo(o.Attributes);
}

// --- TDrawingTextRun ------------------------------------------------------------

TDrawingTextRun TDrawingTextRun::WithNewFieldId() const {
  if (FieldId.empty()) return *this;
  return CreateField(FieldName, GuidToStringB(NewGuid()), Text, TextProperties);
}

int32_t TDrawingTextRun::CompareTo(const TDrawingTextRun& o) const {
  if (int32_t c = CompareOrdinal(Text, o.Text)) return c;
  if (int32_t c = CompareOrdinal(FieldName, o.FieldName)) return c;
  if (int32_t c = CompareOrdinal(FieldId, o.FieldId)) return c;
  return TextProperties.CompareTo(o.TextProperties);
}

// --- TDrawingParagraphProperties --------------------------------------------------

TDrawingParagraphProperties TDrawingParagraphProperties::Create(
    int32_t marL, int32_t marR, int32_t lvl, TDrawingCoordinate indent, NullableTDrawingAlignment algn,
    TDrawingCoordinate defTabSz, NullableBoolean rtl, bool eaLnBrk, TDrawingFontAlign fontAlgn, bool latinLnBrk,
    bool hangingPunct, const TDrawingTextProperties& defaultTextRunProperties, bool hasDefaultTextRunProperties) {
  return TDrawingParagraphProperties{marL,     marR,       lvl,          indent,
                                     algn,     defTabSz,   rtl,          eaLnBrk,
                                     fontAlgn, latinLnBrk, hangingPunct, defaultTextRunProperties,
                                     hasDefaultTextRunProperties, UString(), UString()};
}

TDrawingParagraphProperties TDrawingParagraphProperties::FromAlign(TDrawingAlignment alignment) {
  TDrawingParagraphProperties p = GetEmpty();
  p.Algn = alignment;
  return p;
}

TDrawingParagraphProperties TDrawingParagraphProperties::WithDefaultTextRunProperties(
    const TDrawingTextProperties& properties) const {
  TDrawingParagraphProperties p = *this;
  p.DefaultTextRunProperties = properties;
  p.HasDefaultTextRunProperties = true;
  return p;
}

int32_t TDrawingParagraphProperties::CompareTo(const TDrawingParagraphProperties& o) const {
  if (int32_t c = Sign(int64_t(MarL) - o.MarL)) return c;
  if (int32_t c = Sign(int64_t(MarR) - o.MarR)) return c;
  if (int32_t c = Sign(int64_t(Lvl) - o.Lvl)) return c;
  if (int32_t c = Indent.CompareTo(o.Indent)) return c;
  if (int32_t c = CompareNullable(Algn, o.Algn)) return c;
  if (int32_t c = DefTabSz.CompareTo(o.DefTabSz)) return c;
  if (int32_t c = CompareNullable(Rtl, o.Rtl)) return c;
  if (int32_t c = CompareBool(EaLnBrk, o.EaLnBrk)) return c;
  if (int32_t c = Sign(int32_t(FontAlgn) - int32_t(o.FontAlgn))) return c;
  if (int32_t c = CompareBool(LatinLnBrk, o.LatinLnBrk)) return c;
  if (int32_t c = CompareBool(HangingPunct, o.HangingPunct)) return c;
  // The defaults of the runs are part of the paragraph's look too.
  if (int32_t c = CompareBool(HasDefaultTextRunProperties, o.HasDefaultTextRunProperties)) return c;
  if (int32_t c = DefaultTextRunProperties.CompareTo(o.DefaultTextRunProperties)) return c;
  if (int32_t c = Sign(int64_t(UnknownXml.compare(o.UnknownXml)))) return c;
  return Sign(int64_t(UnknownXmlAfterDefaults.compare(o.UnknownXmlAfterDefaults)));
}

// --- TDrawingTextParagraph --------------------------------------------------------

TDrawingTextParagraph::TDrawingTextParagraph(std::vector<TDrawingTextRun> runs,
                                             const TDrawingParagraphProperties& properties,
                                             const TDrawingTextProperties& endParagraphProperties,
                                             const UString& unknownXml)
    : FRuns(std::move(runs)),
      FProperties(properties),
      FEndParagraphProperties(endParagraphProperties),
      FUnknownXml(unknownXml) {
  size_t length = 0;
  for (const TDrawingTextRun& r : FRuns) length += r.Text.size();
  FText.reserve(length);
  for (const TDrawingTextRun& r : FRuns) FText += r.Text;
}

TDrawingTextParagraph TDrawingTextParagraph::Create(std::span<const TDrawingTextRun> runs,
                                                    const TDrawingParagraphProperties& properties,
                                                    const TDrawingTextProperties& endParagraphProperties,
                                                    const UString& unknownXml) {
  return TDrawingTextParagraph(std::vector<TDrawingTextRun>(runs.begin(), runs.end()), properties,
                               endParagraphProperties, unknownXml);
}

TDrawingTextParagraph TDrawingTextParagraph::Create(std::span<const TDrawingTextRun> runs,
                                                    const TDrawingParagraphProperties& properties,
                                                    const TDrawingTextProperties& endParagraphProperties) {
  return Create(runs, properties, endParagraphProperties, UString());
}

TDrawingTextParagraph TDrawingTextParagraph::Create(const UString& text, const TDrawingParagraphProperties& properties,
                                                    const TDrawingTextProperties& endParagraphProperties) {
  return TDrawingTextParagraph({TDrawingTextRun::Create(text, TDrawingTextProperties::GetEmpty())}, properties,
                               endParagraphProperties, UString());
}

const TDrawingTextRun& TDrawingTextParagraph::TextRun(int32_t index) const {
  if (index < 0 || index >= Get_TextRunCount()) RaiseRange();
  return FRuns[size_t(index)];
}

std::vector<TDrawingTextRun> TDrawingTextParagraph::ReplaceOneRun(int32_t index, const TDrawingTextRun& run) const {
  std::vector<TDrawingTextRun> runs = FRuns;
  if (index >= 0 && index < Get_TextRunCount()) runs[size_t(index)] = run;
  return runs;
}

TDrawingTextParagraph TDrawingTextParagraph::ReplaceRun(int32_t index, const TDrawingTextRun& run) const {
  if (index < 0 || index >= Get_TextRunCount()) return *this;
  return TDrawingTextParagraph(ReplaceOneRun(index, run), FProperties, FEndParagraphProperties, FUnknownXml);
}

TDrawingTextParagraph TDrawingTextParagraph::WithNewFieldIds() const {
  std::vector<TDrawingTextRun> runs;
  runs.reserve(FRuns.size());
  for (const TDrawingTextRun& r : FRuns) runs.push_back(r.WithNewFieldId());
  return TDrawingTextParagraph(std::move(runs), FProperties, FEndParagraphProperties, FUnknownXml);
}

int32_t TDrawingTextParagraph::CompareTo(const TDrawingTextParagraph& o) const {
  const bool mine = !FUnknownXml.empty(), theirs = !o.FUnknownXml.empty();
  if (mine != theirs) return mine ? 1 : -1;
  if (mine) return CompareOrdinal(FUnknownXml, o.FUnknownXml);
  if (int32_t c = Sign(int64_t(FRuns.size()) - int64_t(o.FRuns.size()))) return c;
  for (size_t i = 0; i < FRuns.size(); ++i)
    if (int32_t c = FRuns[i].CompareTo(o.FRuns[i])) return c;
  if (int32_t c = FProperties.CompareTo(o.FProperties)) return c;
  return FEndParagraphProperties.CompareTo(o.FEndParagraphProperties);
}

// --- TDrawingRichString ----------------------------------------------------------

TDrawingRichString::TDrawingRichString(std::vector<TDrawingTextParagraph> paragraphs) {
  if (paragraphs.empty()) return;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) FValue += u'\n';
    FValue += paragraphs[i].Get_Text();
  }
  FParagraphs = std::make_shared<const std::vector<TDrawingTextParagraph>>(std::move(paragraphs));
}

TDrawingRichString::TDrawingRichString(const UString& text) : TDrawingRichString(Create(text)) {}

TDrawingRichString TDrawingRichString::Create(const UString& text) {
  return TDrawingRichString(std::vector<TDrawingTextParagraph>{TDrawingTextParagraph::Create(
      text, TDrawingParagraphProperties::GetEmpty(), TDrawingTextProperties::GetEmpty())});
}

TDrawingRichString TDrawingRichString::Create(const UString& text, TDrawingAlignment alignment) {
  return TDrawingRichString(std::vector<TDrawingTextParagraph>{TDrawingTextParagraph::Create(
      text, TDrawingParagraphProperties::FromAlign(alignment), TDrawingTextProperties::GetEmpty())});
}

TDrawingRichString TDrawingRichString::Create(std::span<const TDrawingTextParagraph> paragraphs) {
  return TDrawingRichString(std::vector<TDrawingTextParagraph>(paragraphs.begin(), paragraphs.end()));
}

const TDrawingTextParagraph& TDrawingRichString::Paragraph(int32_t index) const {
  if (index < 0 || index >= Get_ParagraphCount()) RaiseRange();
  return (*FParagraphs)[size_t(index)];
}

std::span<const TDrawingTextParagraph> TDrawingRichString::Get_Paragraphs() const {
  if (!FParagraphs) return {};
  return std::span<const TDrawingTextParagraph>(*FParagraphs);
}

bool TDrawingRichString::HasUnknownXml() const {
  for (const TDrawingTextParagraph& p : Get_Paragraphs())
    if (!p.Get_UnknownXml().empty()) return true;
  return false;
}

TDrawingRichString TDrawingRichString::ReplaceParagraph(int32_t index, const TDrawingTextParagraph& paragraph) const {
  if (index < 0 || index >= Get_ParagraphCount()) return *this;
  std::vector<TDrawingTextParagraph> paragraphs = *FParagraphs;
  paragraphs[size_t(index)] = paragraph;
  return TDrawingRichString(std::move(paragraphs));
}

TDrawingRichString TDrawingRichString::WithNewFieldIds() const {
  if (IsNull()) return *this;
  std::vector<TDrawingTextParagraph> paragraphs;
  paragraphs.reserve(FParagraphs->size());
  for (const TDrawingTextParagraph& p : *FParagraphs) paragraphs.push_back(p.WithNewFieldIds());
  return TDrawingRichString(std::move(paragraphs));
}

int32_t TDrawingRichString::CompareTo(const TDrawingRichString& other) const {
  if (FParagraphs == other.FParagraphs) return 0;
  const std::span<const TDrawingTextParagraph> a = Get_Paragraphs(), b = other.Get_Paragraphs();
  if (int32_t c = Sign(int64_t(a.size()) - int64_t(b.size()))) return c;
  for (size_t i = 0; i < a.size(); ++i)
    if (int32_t c = a[i].CompareTo(b[i])) return c;
  return 0;
}

TDrawingAlignment TDrawingRichString::DrawingHAlignFromAlign(THZozAlignment alignment) {
  switch (alignment) {
    case THZozAlignment::center:
    case THZozAlignment::center_across_selection: return TDrawingAlignment::Center;
    case THZozAlignment::right: return TDrawingAlignment::Right;
    case THZozAlignment::fill:
    case THZozAlignment::distributed: return TDrawingAlignment::Distributed;
    case THZozAlignment::justify: return TDrawingAlignment::Justified;
    default: return TDrawingAlignment::Left;
  }
}

// --- Conversion to cell rich strings -----------------------------------------

namespace {

uint8_t GetFontFamily(TPitchFamily pitch) {
  const int32_t p = int32_t(pitch);
  const int32_t family = p / 16;
  return (family >= 1 && family <= 5 && p % 16 <= 2) ? uint8_t(family) : 0;
}

TPitchFamily GetPitchAndFamily(uint8_t family) {
  return (family >= 1 && family <= 5) ? TPitchFamily(family * 16) : TPitchFamily::DEFAULT_PITCH__UNKNOWN_FONT_FAMILY;
}

UString GetFontName(const TZozFont& font) {
  switch (font.FScheme) {
    case TFontScheme::Minor: return u"+mn-lt";
    case TFontScheme::Major: return u"+mj-lt";
    default: return font.FName;
  }
}

// A theme text font applied to a cell font. A typeface that resolves to no
// name (an East Asian reference whose theme font is blank) leaves the font
// as it is, so that no cell font ends up without a name.
void GetTypeFace(const TThemeTextFont& textFont, const TStyleWorkbook* xls, TZozFont& font) {
  UString name = textFont.TypefaceName(xls);
  if (name.empty()) return;
  font.FName = std::move(name);
  font.FScheme = textFont.Get_Scheme();
  font.FFamily = GetFontFamily(textFont.FPitch);
  font.FCharSet = uint8_t(textFont.FCharSet);
}

void ProcessFont(const TDrawingTextProperties& props, const TStyleWorkbook* xls, TZozFont& font) {
  const TDrawingTextAttributes& a = props.Attributes;
  if (a.Size.HasValue() && a.Size.Value() > 0) font.FSize20 = int32_t(ZozMath::Round(a.Size.Value() * 0.2));
  if (a.Bold.HasValue()) {
    if (a.Bold.Value()) font.FStyle.Include(TZozFontStyles::Bold);
    else font.FStyle.Exclude(TZozFontStyles::Bold);
  }
  if (a.Italic.HasValue()) {
    if (a.Italic.Value()) font.FStyle.Include(TZozFontStyles::Italic);
    else font.FStyle.Exclude(TZozFontStyles::Italic);
  }
  if (a.Strike.HasValue()) {
    if (a.Strike.Value() == TDrawingTextStrike::None) font.FStyle.Exclude(TZozFontStyles::StrikeOut);
    else font.FStyle.Include(TZozFontStyles::StrikeOut);
  }
  if (a.Underline.HasValue()) {
    switch (a.Underline.Value()) {
      case TDrawingUnderlineStyle::None: font.FUnderline = TZozUnderline::None; break;
      case TDrawingUnderlineStyle::Double: font.FUnderline = TZozUnderline::Double; break;
      default: font.FUnderline = TZozUnderline::Single; break;
    }
  }
  if (a.Baseline.HasValue()) {
    const double b = a.Baseline.Value();
    // One of the two at most: a subscript run in a superscript paragraph is
    // subscript.
    if (b < -0.05) {
      font.FStyle.Include(TZozFontStyles::Subscript);
      font.FStyle.Exclude(TZozFontStyles::Superscript);
    } else if (b > 0.05) {
      font.FStyle.Include(TZozFontStyles::Superscript);
      font.FStyle.Exclude(TZozFontStyles::Subscript);
    } else {
      font.FStyle.Exclude(TZozFontStyles::Subscript);
      font.FStyle.Exclude(TZozFontStyles::Superscript);
    }
  }
  // Latin last, so that it wins.
  for (const NullableTThemeTextFont* f : {&props.Symbol, &props.ComplexScript, &props.EastAsian, &props.Latin})
    if (f->HasValue()) GetTypeFace(f->Value(), xls, font);
  if (const auto* solid = dynamic_cast<const TSolidFill*>(props.Fill.get()))
    font.FColor = TDrawingColorHelper::ToExcelColor(solid->Get_Color(), xls);
}

TZozFont GetZozFont(const TDrawingTextProperties& defaults, const TDrawingTextProperties& runProps,
                    const TStyleWorkbook* xls, const TShapeFont* shapeFont, const TZozFont& defaultFont) {
  if (xls == nullptr)
    return TZozFont::Create(u"Tahoma", 160, TExcelColor::FromArgb(uint8_t(0), uint8_t(0), uint8_t(0), 0.0), {},
                            TZozUnderline::None, 0, 0, TFontScheme::None);
  TZozFont font = defaultFont.HasValue() ? defaultFont : GetWorkbookDefaultFont(xls);
  if (shapeFont != nullptr) {
    if (const TThemeFont* themeFont = GetWorkbookThemeFont(xls, shapeFont->Get_ThemeScheme())) {
      UString name = themeFont->Latin.TypefaceName(xls);
      if (!name.empty()) font.FName = std::move(name);
      font.FColor = TExcelColor::FromUIColor(shapeFont->Get_ThemeColor().ToColor(xls));
    }
  }
  if (!defaults.Get_IsEmpty()) ProcessFont(defaults, xls, font);
  if (!runProps.Get_IsEmpty()) ProcessFont(runProps, xls, font);
  return font;
}

TRTFRun GetRTFRun(int32_t firstChar, const TDrawingTextProperties& defaults, const TDrawingTextProperties& runProps,
                  const TStyleWorkbook* xls, const TShapeFont* shapeFont, const TZozFont& defaultFont) {
  return TRTFRun::Create(firstChar, GetZozFont(defaults, runProps, xls, shapeFont, defaultFont));
}

// A run with the font of the run before it adds nothing.
void AddRun(std::vector<TRTFRun>& runs, TRTFRun run) {
  if (!runs.empty() && runs.back().Font == run.Font) return;
  runs.push_back(std::move(run));
}

bool IsAllCaps(const TDrawingTextRun& run, const TDrawingTextParagraph& paragraph) {
  const NullableTDrawingTextCapitalization& caps = run.TextProperties.Attributes.Capitalization;
  if (caps.HasValue()) return caps.Value() == TDrawingTextCapitalization::All;
  const NullableTDrawingTextCapitalization& def =
      paragraph.Get_Properties().DefaultTextRunProperties.Attributes.Capitalization;
  return def.HasValue() && def.Value() == TDrawingTextCapitalization::All;
}

int32_t TextLength(const UString& text) {
  if (text.size() > size_t(INT32_MAX)) throw ERangeError(u"Range check error");
  return int32_t(text.size());
}

}  // namespace

TRichString TDrawingRichString::ToRichString(const TStyleWorkbook* xls, const TShapeFont* shapeFont) const {
  return ToRichString(xls, shapeFont, TZozFont::Null());
}

TRichString TDrawingRichString::ToRichString(const TStyleWorkbook* xls, const TShapeFont* shapeFont,
                                             const TZozFont& defaultFont) const {
  return ToRichString(xls, shapeFont, defaultFont, TDrawingFieldText());
}

TRichString TDrawingRichString::ToRichString(const TStyleWorkbook* xls, const TShapeFont* shapeFont,
                                             const TZozFont& defaultFont, const TDrawingFieldText& fieldText) const {
  UString text;
  std::vector<TRTFRun> runs;
  bool first = true;
  for (const TDrawingTextParagraph& p : Get_Paragraphs()) {
    if (!first) text += u'\n';
    first = false;
    const TDrawingTextProperties& defaults = p.Get_Properties().DefaultTextRunProperties;
    for (const TDrawingTextRun& run : p.Get_Runs()) {
      if (shapeFont != nullptr || !run.TextProperties.Get_IsEmpty())
        AddRun(runs, GetRTFRun(TextLength(text), defaults, run.TextProperties, xls, shapeFont, defaultFont));
      if (fieldText && run.Get_IsFieldName()) {
        const UString fieldValue = fieldText(run.FieldName).Get_Value();
        if (!fieldValue.empty() && IsAllCaps(run, p)) text += String_ToUpper(fieldValue, CultureInfo::CurrentCulture);
        else text += fieldValue;
      } else if (IsAllCaps(run, p)) {
        text += String_ToUpper(run.Text, CultureInfo::CurrentCulture);
      } else {
        text += run.Text;
      }
    }
    if (!p.Get_EndParagraphProperties().Get_IsEmpty() && p.Get_Text().empty())
      AddRun(runs, GetRTFRun(TextLength(text), defaults, p.Get_EndParagraphProperties(), xls, shapeFont, defaultFont));
  }
  return TRichString::CreateWithoutCopy(std::move(text), std::move(runs));
}

TRTFRun TDrawingRichString::FirstRun(const TStyleWorkbook* xls, const TShapeFont* shapeFont,
                                     const TZozFont& defaultFont) const {
  if (IsNull()) return TRTFRun::Create(-1, TZozFont::Null());
  const TDrawingTextParagraph& p = Paragraph(0);
  const TDrawingTextProperties& defaults = p.Get_Properties().DefaultTextRunProperties;
  const TDrawingTextProperties runProps =
      p.Get_TextRunCount() > 0 ? p.TextRun(0).TextProperties : TDrawingTextProperties::GetEmpty();
  if (defaults.Get_IsEmpty() && runProps.Get_IsEmpty()) return TRTFRun::Create(-1, TZozFont::Null());
  return GetRTFRun(0, defaults, runProps, xls, shapeFont, defaultFont);
}

// --- Conversion from cell rich strings ---------------------------------------

namespace {

int32_t Saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

TDrawingTextProperties GetTextProperties(const TZozFont& font, const TDrawingTextProperties& base,
                                         const TStyleWorkbook* xls) {
  TDrawingTextProperties p;
  p.Line = base.Line;
  p.Effects = base.Effects;
  p.Highlight = base.Highlight;
  p.Underline = base.Underline;
  p.EastAsian = base.EastAsian;
  p.ComplexScript = base.ComplexScript;
  p.Symbol = base.Symbol;
  p.HyperlinkClick = base.HyperlinkClick;
  p.HyperlinkMouseOver = base.HyperlinkMouseOver;
  p.RightToLeft = base.RightToLeft;
  p.Fill = TSolidFill_Create(TDrawingColorHelper::FromExcelColor(font.FColor, xls));
  p.Latin = TThemeTextFont::Create(GetFontName(font), UString(), GetPitchAndFamily(font.FFamily),
                                   TFontCharSet(font.FCharSet));
  TDrawingTextAttributes& a = p.Attributes;
  a.Size = Saturate(int64_t(font.FSize20) * 5);
  a.Bold = font.FStyle.Contains(TZozFontStyles::Bold);
  a.Italic = font.FStyle.Contains(TZozFontStyles::Italic);
  switch (font.FUnderline) {
    case TZozUnderline::Single:
    case TZozUnderline::SingleAccounting: a.Underline = TDrawingUnderlineStyle::Single; break;
    case TZozUnderline::Double:
    case TZozUnderline::DoubleAccounting: a.Underline = TDrawingUnderlineStyle::Double; break;
    default: a.Underline = TDrawingUnderlineStyle::None; break;
  }
  a.Strike = font.FStyle.Contains(TZozFontStyles::StrikeOut) ? TDrawingTextStrike::Single : TDrawingTextStrike::None;
  if (font.FStyle.Contains(TZozFontStyles::Superscript)) a.Baseline = 0.3;
  else if (font.FStyle.Contains(TZozFontStyles::Subscript)) a.Baseline = -0.25;
  else a.Baseline = 0.0;
  return p;
}

// The font runs of a cell rich string for the walk: in order of position
// (the runs of a rich string need not be; one before the text starts at 0),
// starting at 0, and closed by a run at the end of the text.
std::vector<TRTFRun> CalcRTFRunArray(const TRichString& text) {
  std::vector<TRTFRun> runs = text.GetRuns();
  for (TRTFRun& r : runs) r.FirstChar = std::max(r.FirstChar, 0);
  std::stable_sort(runs.begin(), runs.end(),
                   [](const TRTFRun& a, const TRTFRun& b) { return a.FirstChar < b.FirstChar; });
  if (runs.empty() || runs.front().FirstChar != 0) runs.insert(runs.begin(), TRTFRun::Create(0, TZozFont::Null()));
  if (runs.back().FirstChar < text.Get_Length()) runs.push_back(TRTFRun::Create(text.Get_Length(), TZozFont::Null()));
  return runs;
}

// Turns the font runs that fall in each line into the runs of a paragraph.
class TLineWalk {
 public:
  TLineWalk(const TRichString& text, const TStyleWorkbook* xls, const TDrawingTextProperties& baseProps,
            const TDrawingTextRun& templateRun)
      : FFontRuns(CalcRTFRunArray(text)), FXls(xls), FBase(baseProps), FTemplate(templateRun) {}

  // The runs of the line that starts at lineStart, and the end properties
  // when a font run starts exactly at the line's end.
  std::vector<TDrawingTextRun> GetRuns(std::u16string_view line, int64_t lineStart,
                                       TDrawingTextProperties& endProps) {
    FLine = line;
    FS0 = lineStart;
    const int64_t e0 = lineStart + int64_t(line.size());
    const size_t last = FFontRuns.size() - 1;
    std::vector<TDrawingTextRun> runs;
    // The walk starts again at the font run in force at the line's start, so
    // that a run crossing the line feed gives the new line its first piece.
    const auto inForce = std::upper_bound(FFontRuns.begin(), FFontRuns.end(), lineStart,
                                          [](int64_t pos, const TRTFRun& r) { return pos < r.FirstChar; });
    FK = inForce == FFontRuns.begin() ? 0 : size_t(inForce - FFontRuns.begin()) - 1;
    while (true) {
      if (FK >= last) {
        const TRTFRun& run = FFontRuns[last];
        CalcRun(run, run, &runs, run.FirstChar == e0 ? &endProps : nullptr);
        break;
      }
      const TRTFRun& cur = FFontRuns[FK];
      const TRTFRun& next = FFontRuns[FK + 1];
      if (cur.FirstChar >= e0) {
        CalcRun(cur, next, nullptr, cur.FirstChar == e0 ? &endProps : nullptr);
        break;
      }
      CalcRun(cur, next, &runs, nullptr);
    }
    return runs;
  }

 private:
  void CalcRun(const TRTFRun& cur, const TRTFRun& next, std::vector<TDrawingTextRun>* list,
               TDrawingTextProperties* output) {
    ++FK;
    if (next.FirstChar < FS0) return;
    const int64_t lineLength = int64_t(FLine.size());
    const int64_t a = std::max<int64_t>(0, cur.FirstChar - FS0);
    const int64_t b = std::min<int64_t>(int64_t(next.FirstChar) - FS0 - 1, lineLength - 1);
    if (b < a && list != nullptr && lineLength > 0) return;
    // With a run list and b < a only an empty line gets here: its one run
    // has no text.
    const TDrawingTextProperties props = cur.Font.HasValue() ? GetTextProperties(cur.Font, FBase, FXls) : FBase;
    if (list != nullptr) {
      const UString piece = b >= a ? UString(FLine.substr(size_t(a), size_t(b - a + 1))) : UString();
      if (!list->empty() && list->back().Text.empty()) {
        list->back() = TDrawingTextRun::Create(piece, props);
      } else if (list->empty() && !FTemplate.FieldName.empty() && !FTemplate.FieldId.empty()) {
        list->push_back(TDrawingTextRun::CreateField(FTemplate.FieldName, FTemplate.FieldId, piece, props));
      } else {
        list->push_back(TDrawingTextRun::Create(piece, props));
      }
    }
    if (output != nullptr) *output = props;
  }

  std::vector<TRTFRun> FFontRuns;
  const TStyleWorkbook* FXls;
  const TDrawingTextProperties& FBase;
  const TDrawingTextRun& FTemplate;
  size_t FK = 0;
  std::u16string_view FLine;
  int64_t FS0 = 0;
};

}  // namespace

TDrawingRichString TDrawingRichString::FromRichString(const TRichString& text, const TStyleWorkbook* xls,
                                                      const TDrawingRichString& existing, TDrawingAlignment alignment,
                                                      bool splitLines) {
  TDrawingParagraphProperties paraProps = TDrawingParagraphProperties::FromAlign(alignment);
  TDrawingTextProperties baseProps, endTemplate;
  TDrawingTextRun templateRun;
  if (existing.Get_ParagraphCount() > 0) {
    const TDrawingTextParagraph& p = existing.Paragraph(0);
    paraProps = p.Get_Properties();
    endTemplate = p.Get_EndParagraphProperties();
    if (p.Get_TextRunCount() > 0) {
      templateRun = p.TextRun(0);
      baseProps = templateRun.TextProperties;
    } else if (!endTemplate.Get_IsEmpty()) {
      baseProps = endTemplate;
    }
  }

  const UString& value = text.Get_Value();
  TLineWalk walk(text, xls, baseProps, templateRun);
  std::vector<TDrawingTextParagraph> paragraphs;
  size_t start = 0;
  while (true) {
    const size_t feed = splitLines ? value.find(u'\n', start) : UString::npos;
    const size_t end = feed == UString::npos ? value.size() : feed;
    TDrawingTextProperties endProps = endTemplate;
    std::vector<TDrawingTextRun> runs =
        walk.GetRuns(std::u16string_view(value).substr(start, end - start), int64_t(start), endProps);
    paragraphs.push_back(TDrawingTextParagraph::Create(runs, paraProps, endProps));
    if (feed == UString::npos) break;
    start = feed + 1;
  }
  return TDrawingRichString(std::move(paragraphs));
}

TDrawingRichString TDrawingRichString::FromRichString(const TRichString& text, const TStyleWorkbook* xls,
                                                      const TDrawingRichString& existing,
                                                      TDrawingAlignment alignment) {
  return FromRichString(text, xls, existing, alignment, true);
}

TDrawingRichString TDrawingRichString::FromRichString(const TRichString& text, const TStyleWorkbook* xls,
                                                      TDrawingAlignment alignment) {
  return FromRichString(text, xls, Null(), alignment, true);
}

TDrawingRichString TDrawingRichString::ReplaceText(const TRichString& text, const TStyleWorkbook* xls) const {
  return FromRichString(text, xls, *this, TDrawingAlignment::Left);
}

}  // namespace dedodiv
