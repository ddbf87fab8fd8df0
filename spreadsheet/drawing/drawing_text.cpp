// Drawing hyperlinks and their workbook form; the rich text of shapes.

#include "spreadsheet/drawing/drawing_text.h"

#include <utility>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

namespace {

bool StartsWith(const UString& s, std::u16string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

int32_t CompareOrdinal(const UString& a, const UString& b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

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
    if (a != b) return a ? 1 : -1;
  return 0;
}

bool TDrawingRichString::IsNull() const { return !Paragraphs || Paragraphs->empty(); }

TRichString TDrawingRichString::ToRichString(const TCoreExcelFile*, const TShapeFont*) const {
  // The paragraph model and its conversion are not in place yet.
  XlsMessages::ThrowException(TXlsErr::ErrNotImplemented, {UString(u"TDrawingRichString.ToRichString")});
}

}  // namespace dedodiv
