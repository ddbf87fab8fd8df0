// A header or footer section as HTML. The section's "&" codes switch a
// running format (TPageHeaderFooterState); text between codes is written in
// a span whose style is that format, and a new span is opened only when the
// style changes. Font names from the file are escaped before they go into
// the style attribute; a malformed colour code gives the automatic colour.

#include <ctime>
#include <filesystem>
#include <system_error>

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/values/html_colors.h"
#include "spreadsheet/values/html_tag_creator.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/records/page_setup_records.h"

namespace dedodiv {

namespace {

constexpr int32_t MaxFontSize = 999999;  // more digits are read but not kept

UString IntText(int64_t v) {
  const std::string s = std::to_string(v);
  return UString(s.begin(), s.end());
}

double LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  double date = 0;
  if (!TZozDateTime::TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date)) return 0;
  return date + (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
}

UString SheetName(const TDrawingWorkbook* workbook) {
  if (workbook == nullptr) return UString();
  const int32_t sheet = workbook->Get_ActiveSheet();
  if (sheet < 1 || sheet > workbook->Get_SheetCount()) return UString();
  return workbook->GetSheetName(sheet);
}

UString FileNamePart(const UString& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == UString::npos ? path : path.substr(slash + 1);
}

UString FullPath(const UString& path) {
  if (path.empty()) return path;
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(path), ec);
  return ec ? path : full.u16string();
}

std::u16string_view Trim(std::u16string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] <= u' ') ++a;
  while (b > a && s[b - 1] <= u' ') --b;
  return s.substr(a, b - a);
}

}  // namespace

void TPageHeaderFooterRecord::AddAttributes(const TDrawingWorkbook* workbook, UString& html,
                                            const TPageHeaderFooterState& state, UString& lastStyle) {
  UString style;
  UString decoration;
  if (state.U || state.dU) decoration += u"underline";
  if (state.Stroke) decoration += u" line-through";
  if (!decoration.empty()) style += u"text-decoration:" + decoration + u";";
  if (state.dU && !state.Stroke) style += u"text-decoration-line:underline;text-decoration-style:double;";
  if (state.Bold) style += u"font-weight:bold;";
  if (state.It) style += u"font-style:italic;";
  if (state.SubScript) style += u"vertical-align:sub;";
  if (state.SuperScript) style += u"vertical-align:super;";
  if (state.FontSize != 10) style += u"font-size:" + IntText(state.FontSize) + u"pt;";
  if (!state.FontColor.IsAutomatic())
    style += u"color:" + THtmlColors::WriteHeaderColor(workbook, state.FontColor) + u";";
  if (!state.FontName.empty()) style += u"font-family:" + state.FontName + u";";
  if (style == lastStyle) return;
  if (!lastStyle.empty()) html += u"</span>";
  if (!style.empty()) html += u"<span style = '" + style + u"'>";
  lastStyle = std::move(style);
}

void TPageHeaderFooterRecord::AddText(const TDrawingWorkbook* workbook, UString& html, std::u16string_view text,
                                      THtmlVersion htmlVersion, int32_t encoding, const TPageHeaderFooterState& state,
                                      UString& lastStyle) {
  if (text.empty()) return;
  AddAttributes(workbook, html, state, lastStyle);
  html += THtmlEntities::EncodeAsHtml(text, htmlVersion, encoding);
}

void TPageHeaderFooterRecord::FinishText(UString& html, const UString& lastStyle) {
  if (!lastStyle.empty()) html += u"</span>";
}

UString TPageHeaderFooterRecord::AsHtml(const TDrawingWorkbook* workbook, const UString& section,
                                        const UString& pictureTag, int32_t pageNumber, int32_t pageCount,
                                        THtmlVersion htmlVersion, int32_t encoding, IHtmlFontEvent* fontEvent) {
  return AsHtml(workbook, section, pictureTag, pageNumber, pageCount, htmlVersion, encoding, fontEvent, LocalNow());
}

UString TPageHeaderFooterRecord::AsHtml(const TDrawingWorkbook* workbook, const UString& section,
                                        const UString& pictureTag, int32_t pageNumber, int32_t pageCount,
                                        THtmlVersion htmlVersion, int32_t encoding, IHtmlFontEvent* fontEvent,
                                        double now) {
  UString html;
  TPageHeaderFooterState state;
  UString lastStyle;
  const UString text = section + u"&";
  const std::u16string_view view(text);
  const size_t length = text.size();
  size_t pos = 0;
  size_t skip = 0;
  auto add = [&](std::u16string_view t) { AddText(workbook, html, t, htmlVersion, encoding, state, lastStyle); };
  while (pos < length) {
    const size_t found = text.find_first_of(u"&\n", pos + skip);
    skip = 0;
    if (found == UString::npos) break;
    add(view.substr(pos, found - pos));
    pos = found + 1;
    if (text[found] == u'\n') {
      html += u"<br";
      html += THtmlEntities::EndOfTag(htmlVersion);
      continue;
    }
    if (pos >= length) break;
    const char16_t code = text[pos];
    if (code >= u'0' && code <= u'9') {
      int64_t size = 0;
      while (pos < length && text[pos] >= u'0' && text[pos] <= u'9') {
        size = std::min<int64_t>(size * 10 + (text[pos] - u'0'), MaxFontSize);
        ++pos;
      }
      state.FontSize = static_cast<int32_t>(size);
      continue;
    }
    switch (code) {
      case u'&': skip = 1; continue;
      case u'"': {
        ++pos;
        const size_t close = text.find(u'"', pos);
        if (close == UString::npos) continue;
        const std::u16string_view part = view.substr(pos, close - pos);
        const size_t comma = part.find(u',');
        const std::u16string_view name = comma == std::u16string_view::npos ? part : part.substr(0, comma);
        const std::u16string_view style = comma == std::u16string_view::npos ? std::u16string_view() : part.substr(comma + 1);
        if (!(comma != std::u16string_view::npos && Trim(name) == u"-")) {
          // "-" keeps the family in force, already quoted and escaped.
          UString family = THtmlTagCreator::EscapeAttribute(name);
          if (family.find(u' ') != UString::npos) family = u"\"" + family + u"\"";
          THtmlFontEventArgs e(workbook, TZozFont::Create(), family);
          if (fontEvent != nullptr) fontEvent->DoHtmlFont(e);
          state.FontName = e.FontFamily();
        }
        state.Bold = style.find(u"Bold") != std::u16string_view::npos;
        state.It = style.find(u"Italic") != std::u16string_view::npos;
        pos = close + 1;
        continue;
      }
      case u'K': {
        int32_t p = static_cast<int32_t>(pos);
        state.FontColor = THtmlColors::ReadHeaderColor(view, p);
        pos = static_cast<size_t>(p);
        continue;
      }
      case u'A': add(SheetName(workbook)); break;
      case u'B':
      case u'b': state.Bold = !state.Bold; break;
      case u'D': add(ToShortDateString(now, TDedoDivFormatSettings::Current().Get_Format())); break;
      case u'E':
        state.U = false;
        state.dU = !state.dU;
        break;
      case u'F':
        if (workbook != nullptr) add(FileNamePart(workbook->Get_ActiveFileName()));
        break;
      case u'G': html += pictureTag; break;
      case u'I':
      case u'i': state.It = !state.It; break;
      case u'N': add(IntText(pageCount)); break;
      case u'P': add(IntText(pageNumber)); break;
      case u'S': state.Stroke = !state.Stroke; break;
      case u'T': add(ToShortTimeString(now, TDedoDivFormatSettings::Current().Get_Format())); break;
      case u'U':
        state.dU = false;
        state.U = !state.U;
        break;
      case u'X':
        state.SuperScript = !state.SuperScript;
        state.SubScript = false;
        break;
      case u'Y':
        state.SubScript = !state.SubScript;
        state.SuperScript = false;
        break;
      case u'Z':
        if (workbook != nullptr) add(FullPath(workbook->Get_ActiveFileName()));
        break;
      default: break;
    }
    ++pos;
  }
  FinishText(html, lastStyle);
  return html;
}

}  // namespace dedodiv
