// Font differences to HTML tags: font/b/i/strike/u tags in the simple style,
// one span with CSS declarations in the CSS style; sub and sup in both.

#include "spreadsheet/values/html_tag_creator.h"

#include <charconv>
#include <cmath>

#include "spreadsheet/values/html_colors.h"

namespace dedodiv {

namespace {

bool Has(const TZozFont& f, TZozFontStyles s) { return f.FStyle.Contains(s); }

UString Ascii(std::string_view s) { return UString(s.begin(), s.end()); }

UString IntText(int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return Ascii(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

void OpenTag(UString& result, UString& tagsToClose, const char16_t* open, const char16_t* close) {
  result += open;
  tagsToClose.insert(0, close);
}

void DoSubAndSuperscript(const TZozFont& next, UString& result, UString& tagsToClose) {
  if (Has(next, TZozFontStyles::Subscript)) OpenTag(result, tagsToClose, u"<sub>", u"</sub>");
  if (Has(next, TZozFontStyles::Superscript)) OpenTag(result, tagsToClose, u"<sup>", u"</sup>");
}

UString ColorText(const TStyleWorkbook* xls, const TZozFont& font) {
  return THtmlColors::GetColor(font.FColor.ToColor(xls, Colors::Black));
}

void DoFont(const TStyleWorkbook* xls, const TZozFont& base, const TZozFont& next, UString& result,
            UString& tagsToClose, bool msFormat, double origScale, double nextScale) {
  const double baseSize = base.FSize20 * origScale;
  const double nextSize = next.FSize20 * nextScale;
  const bool sizeDiffers = baseSize != nextSize;
  const bool nameDiffers = base.FName != next.FName;
  const bool colorDiffers = !(base.FColor == next.FColor);
  if (!sizeDiffers && !nameDiffers && !colorDiffers) return;
  result += u"<font";
  if (sizeDiffers) {
    int64_t size = 0;
    if (msFormat) {
      const double r = std::nearbyint(nextSize);  // ties to even under the default rounding mode
      size = std::isfinite(r) && std::fabs(r) < 1e15 ? static_cast<int64_t>(r) : 0;
    } else {
      size = THtmlTagCreator::HtmlFontSize(next.FSize20 / 20.0 * nextScale);
    }
    result += u" size = '" + IntText(size) + u"'";
  }
  if (nameDiffers) result += u" face = '" + THtmlTagCreator::EscapeAttribute(next.FName) + u"'";
  if (colorDiffers) result += u" color = '" + ColorText(xls, next) + u"'";
  result += u">";
  tagsToClose.insert(0, u"</font>");
}

UString DiffFontCss(const TStyleWorkbook* xls, const TZozFont& base, const TZozFont& next, IHtmlFontEvent* onHtmlFont,
                    double origScale, double nextScale) {
  UString s;
  if (Has(base, TZozFontStyles::Bold) != Has(next, TZozFontStyles::Bold))
    s += Has(next, TZozFontStyles::Bold) ? u"font-weight:bold;" : u"font-weight:normal;";
  if (Has(base, TZozFontStyles::Italic) != Has(next, TZozFontStyles::Italic))
    s += Has(next, TZozFontStyles::Italic) ? u"font-style:italic;" : u"font-style:normal;";
  const bool strike = Has(next, TZozFontStyles::StrikeOut);
  const bool underline = next.FUnderline != TZozUnderline::None;
  UString decoration;
  if (strike) decoration += u"line-through";
  if (underline) decoration += u" underline";
  if (!decoration.empty()) s += u"text-decoration:" + decoration + u";";
  if ((next.FUnderline == TZozUnderline::Double || next.FUnderline == TZozUnderline::DoubleAccounting) && !strike)
    s += u"text-decoration-line: underline;text-decoration-style: double;";
  if (base.FSize20 * origScale != next.FSize20 * nextScale)
    s += u"font-size:" + THtmlTagCreator::FormatSize(next.FSize20 / 20.0 * nextScale) + u"pt;";
  if (base.FName != next.FName) {
    UString family = THtmlTagCreator::EscapeAttribute(next.FName);
    if (family.find(u' ') != UString::npos) family = u"\"" + family + u"\"";
    THtmlFontEventArgs e(xls, next, family);
    if (onHtmlFont != nullptr) onHtmlFont->DoHtmlFont(e);
    s += u"font-family:" + e.FontFamily() + u";";
  }
  if (!(base.FColor == next.FColor)) s += u"color:" + ColorText(xls, next) + u";";
  return s;
}

}  // namespace

int32_t THtmlTagCreator::HtmlFontSize(double points) {
  int32_t size = 1;
  for (size_t i = 0; i + 1 < std::size(HtmlSizes); ++i) {
    if ((HtmlSizes[i] + HtmlSizes[i + 1]) / 2 <= points) size = static_cast<int32_t>(i) + 2;
    else break;
  }
  return size;
}

UString THtmlTagCreator::FormatSize(double value) {
  if (!std::isfinite(value)) return u"0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  if (r.ec != std::errc()) return u"0";
  std::string s(buf, r.ptr);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return Ascii(s);
}

UString THtmlTagCreator::EscapeAttribute(std::u16string_view text) {
  UString out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'\'': out += u"&#39;"; break;
      case u'"': out += u"&quot;"; break;
      default:
        if (THtmlEntities::IsXmlChar(c)) out += c;
        break;
    }
  }
  return out;
}

UString THtmlTagCreator::DiffFont(const TStyleWorkbook* xls, const TZozFont& baseFont, const TZozFont& nextFont,
                                  THtmlVersion /*htmlVersion*/, THtmlStyle htmlStyle, UString& tagsToClose,
                                  IHtmlFontEvent* onHtmlFont, bool msFormat, bool includeFmtInCell,
                                  double origFontScale, double nextFontScale) {
  UString result = tagsToClose;
  tagsToClose.clear();
  if (htmlStyle == THtmlStyle::Css) {
    const UString s = DiffFontCss(xls, baseFont, nextFont, onHtmlFont, origFontScale, nextFontScale);
    if (!s.empty()) {
      result += u"<span style ='" + s + u"'>";
      tagsToClose = u"</span>";
    }
    DoSubAndSuperscript(nextFont, result, tagsToClose);
    return result;
  }
  DoFont(xls, baseFont, nextFont, result, tagsToClose, msFormat, origFontScale, nextFontScale);
  if (!Has(baseFont, TZozFontStyles::Bold) && Has(nextFont, TZozFontStyles::Bold))
    OpenTag(result, tagsToClose, u"<b>", u"</b>");
  if (!Has(baseFont, TZozFontStyles::Italic) && Has(nextFont, TZozFontStyles::Italic))
    OpenTag(result, tagsToClose, u"<i>", u"</i>");
  if (!Has(baseFont, TZozFontStyles::StrikeOut) && Has(nextFont, TZozFontStyles::StrikeOut))
    OpenTag(result, tagsToClose, u"<strike>", u"</strike>");
  if (baseFont.FUnderline == TZozUnderline::None && nextFont.FUnderline != TZozUnderline::None)
    OpenTag(result, tagsToClose, u"<u>", u"</u>");
  if (!includeFmtInCell) DoSubAndSuperscript(nextFont, result, tagsToClose);
  return result;
}

UString THtmlTagCreator::StartFontColor(TUIColor aColor, THtmlStyle htmlStyle) {
  const UString c = THtmlColors::GetColor(aColor);
  return htmlStyle == THtmlStyle::Css ? u"<span style = 'color:" + c + u";'>" : u"<font color = '" + c + u"'>";
}

UString THtmlTagCreator::EndFontColor(THtmlStyle htmlStyle) {
  return htmlStyle == THtmlStyle::Css ? u"</span>" : u"</font>";
}

}  // namespace dedodiv
