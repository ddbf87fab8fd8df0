// Kept sheet elements following their cells. The text is what the XML
// reader gave back for the element, so it is well formed; a small scanner
// finds the start tags of the elements that name cells and replaces only
// the values of their range attributes. Where the scanner meets something
// it does not follow, the text stays as it is.

#include "spreadsheet/model/kept_sheet_elements.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/sheetparts/range_list.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/kept_xml_text.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool IsNameEnd(char16_t c) { return IsSpace(c) || c == u'/' || c == u'>' || c == u'='; }

std::u16string_view LocalOf(std::u16string_view name) {
  const size_t colon = name.rfind(u':');
  return colon == std::u16string_view::npos ? name : name.substr(colon + 1);
}

// One start tag: where it stands, its local name, and the value of its one
// range attribute when it has one.
struct TRangeTag {
  size_t Begin = 0, End = 0;  // from "<" to one past ">"
  bool SelfClosing = false;
  std::u16string_view LocalName;
  size_t ValueBegin = 0, ValueEnd = 0;
  bool HasRange = false;
};

// The attribute that names the cells of an element, or none.
std::u16string_view RangeAttributeOf(std::u16string_view local) {
  if (local == u"sortState" || local == u"sortCondition") return u"ref";
  if (local == u"ignoredError") return u"sqref";
  return {};
}

// The start tags of the text; false where the text cannot be followed.
bool ScanStartTags(const UString& s, std::vector<TRangeTag>& tags) {
  const std::u16string_view all(s);
  const size_t n = s.size();
  size_t i = 0;
  while ((i = all.find(u'<', i)) != std::u16string_view::npos) {
    if (i + 1 < n && (s[i + 1] == u'!' || s[i + 1] == u'?')) {
      const std::u16string_view close = all.substr(i).starts_with(u"<!--")        ? u"-->"
                                        : all.substr(i).starts_with(u"<![CDATA[") ? u"]]>"
                                                                                  : u">";
      const size_t at = all.find(close, i + 2);
      if (at == std::u16string_view::npos) return false;
      i = at + close.size();
      continue;
    }
    TRangeTag tag;
    tag.Begin = i++;
    const bool closing = i < n && s[i] == u'/';
    if (closing) ++i;
    const size_t nameStart = i;
    while (i < n && !IsNameEnd(s[i])) ++i;
    if (i == nameStart) return false;
    tag.LocalName = LocalOf(all.substr(nameStart, i - nameStart));
    const std::u16string_view rangeAtt = closing ? std::u16string_view() : RangeAttributeOf(tag.LocalName);
    for (;;) {
      while (i < n && IsSpace(s[i])) ++i;
      if (i >= n) return false;
      if (s[i] == u'>') {
        ++i;
        break;
      }
      if (s[i] == u'/') {
        if (i + 1 >= n || s[i + 1] != u'>') return false;
        tag.SelfClosing = true;
        i += 2;
        break;
      }
      const size_t attStart = i;
      while (i < n && !IsNameEnd(s[i])) ++i;
      if (i == attStart) return false;
      const std::u16string_view attName = all.substr(attStart, i - attStart);
      while (i < n && IsSpace(s[i])) ++i;
      if (i >= n || s[i] != u'=') return false;
      ++i;
      while (i < n && IsSpace(s[i])) ++i;
      if (i >= n || (s[i] != u'"' && s[i] != u'\'')) return false;
      const size_t close = all.find(s[i], i + 1);
      if (close == std::u16string_view::npos) return false;
      if (!rangeAtt.empty() && attName == rangeAtt) {
        tag.HasRange = true;
        tag.ValueBegin = i + 1;
        tag.ValueEnd = close;
      }
      i = close + 1;
    }
    tag.End = i;
    if (!closing) tags.push_back(tag);
  }
  return true;
}

// The ranges after the block moved, as a sheet's range lists take it:
// ranges at or after the block move, ranges across its start grow or
// shrink, ranges inside deleted lines go.
std::vector<TXlsCellRange> ShiftRanges(const std::vector<TXlsCellRange>& ranges, const TXlsCellRange& block,
                                       int32_t rowCount, int32_t colCount) {
  TRangeValuesList list(513, true, true, false, true);
  for (const TXlsCellRange& r : ranges) list.AddForced(TExcelRange::FromXlsCellRange(r, false));
  list.ArrangeInsertRange(block, rowCount, colCount, TSheetInfo::EmptyInstance());
  return list.GetXlsCellRanges(false);
}

struct TEdit {
  size_t Begin = 0, End = 0;
  UString Text;
};

}  // namespace

std::optional<UString> TXlsxKeptSheetElements::ShiftText(const UString& xml, const TXlsCellRange& block,
                                                         int32_t rowCount, int32_t colCount) {
  std::vector<TRangeTag> tags;
  if ((rowCount == 0 && colCount == 0) || !ScanStartTags(xml, tags) || tags.empty()) return xml;
  const std::u16string_view root = tags.front().LocalName;
  if (root == u"controls" || root == u"oleObjects") {
    // Controls and embedded objects name their cells only through their
    // anchors.
    std::optional<UString> moved = TKeptDrawings::InsertRangeInControlAnchors(xml, block, rowCount, colCount);
    return moved ? std::move(*moved) : xml;
  }
  std::vector<TEdit> edits;
  int32_t ignoredLeft = 0;
  for (const TRangeTag& tag : tags) {
    if (!tag.HasRange) continue;
    std::vector<TXlsCellRange> ranges;
    try {
      ranges = TOpenXmlReader::ParseStringIntoSeriesOfRanges(false, xml.substr(tag.ValueBegin, tag.ValueEnd - tag.ValueBegin));
    } catch (const EDedoDivException&) {
      ranges.clear();
    }
    if (ranges.empty() || std::any_of(ranges.begin(), ranges.end(), [](const TXlsCellRange& r) { return r.IsNull(); })) {
      // A value that is no range list stays as written.
      if (tag.LocalName == u"ignoredError") ++ignoredLeft;
      continue;
    }
    const std::vector<TXlsCellRange> after = ShiftRanges(ranges, block, rowCount, colCount);
    if (after.empty()) {
      // The element's cells are gone: a condition or an ignored error goes
      // alone, the sort as a whole.
      if (tag.LocalName == u"sortState" || !tag.SelfClosing) return std::nullopt;
      edits.push_back({tag.Begin, tag.End, UString()});
      continue;
    }
    if (tag.LocalName == u"ignoredError") ++ignoredLeft;
    const UString text = KeptXml::RangeListText(after, false);
    if (std::u16string_view(xml).substr(tag.ValueBegin, tag.ValueEnd - tag.ValueBegin) != text)
      edits.push_back({tag.ValueBegin, tag.ValueEnd, text});
  }
  if (root == u"ignoredErrors" && ignoredLeft == 0) return std::nullopt;
  if (edits.empty()) return xml;
  UString out;
  out.reserve(xml.size());
  size_t at = 0;
  for (const TEdit& e : edits) {  // in the order of the text
    out.append(xml, at, e.Begin - at);
    out += e.Text;
    at = e.End;
  }
  out.append(xml, at, UString::npos);
  return out;
}

void TXlsxKeptSheetElements::ArrangeInsertRange(TFutureStorage* storage, const TXlsCellRange& block,
                                                int32_t rowCount, int32_t colCount) {
  if (storage == nullptr || (rowCount == 0 && colCount == 0)) return;
  std::vector<TFutureStorageRecord>& records = storage->Records;
  for (size_t i = 0; i < records.size();) {
    TFutureStorageRecord& record = records[i];
    if (!record.ParentTag().Name.empty()) {
      ++i;
      continue;
    }
    std::optional<UString> shifted = ShiftText(record.Xml, block, rowCount, colCount);
    if (!shifted) {
      records.erase(records.begin() + std::ptrdiff_t(i));
      continue;
    }
    record.Xml = std::move(*shifted);
    ++i;
  }
}

}  // namespace dedodiv
