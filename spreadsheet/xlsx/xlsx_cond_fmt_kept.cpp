// Conditional formats kept as read, following their sheet. The kept
// elements are text: their "sqref" (the attribute of a body element, the
// "xm:sqref" child of an element of the 2010 block) and the rules' "dxfId"
// are found with a small scanner over that text and replaced in place, so
// everything else stays exactly as read. Text the scanner cannot follow is
// left as it is.

#include "spreadsheet/xlsx/xlsx_cond_fmt_kept.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/model/range_list.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/records/sheet_info.h"
#include "spreadsheet/xlsx/xlsx_cond_fmt_reader.h"

namespace dedodiv {

namespace {

// --- A scanner over kept element text ---

struct TKeptAtt {
  std::u16string_view Name;
  size_t ValueBegin = 0;  // inside the quotes
  size_t ValueEnd = 0;
};

struct TKeptTag {
  size_t Begin = 0;  // the "<"
  size_t End = 0;    // one past the ">"
  bool Closing = false;
  bool SelfClosing = false;
  std::u16string_view LocalName;
  std::vector<TKeptAtt> Atts;

  const TKeptAtt* Att(std::u16string_view name) const {
    for (const TKeptAtt& a : Atts)
      if (a.Name == name) return &a;
    return nullptr;
  }
  bool Opens(std::u16string_view local) const { return !Closing && LocalName == local; }
  bool Closes(std::u16string_view local) const { return Closing && LocalName == local; }
};

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool IsNameEnd(char16_t c) { return IsSpace(c) || c == u'/' || c == u'>' || c == u'='; }

std::u16string_view LocalOf(std::u16string_view name) {
  const size_t colon = name.rfind(u':');
  return colon == std::u16string_view::npos ? name : name.substr(colon + 1);
}

// What is no tag: comments, CDATA, processing instructions, declarations
// (in this order: "<!" opens the last only when no other matched).
struct TNoTag {
  std::u16string_view Open, Close;
};
constexpr TNoTag kNoTags[] = {{u"<!--", u"-->"}, {u"<![CDATA[", u"]]>"}, {u"<?", u"?>"}, {u"<!", u">"}};

// i moves past the first `close` at or after it; false when there is none.
bool SkipPast(const UString& s, size_t& i, std::u16string_view close) {
  const size_t at = std::u16string_view(s).find(close, i);
  if (at == std::u16string_view::npos) return false;
  i = at + close.size();
  return true;
}

// The tags of the text in order (comments, CDATA, processing instructions
// and declarations passed over); false for text that is not well formed
// enough to follow. The views point into s.
bool ScanTags(const UString& s, std::vector<TKeptTag>& tags) {
  const size_t n = s.size();
  const std::u16string_view all(s);
  size_t i = 0;
  while (i < n) {
    const size_t lt = all.find(u'<', i);
    if (lt == std::u16string_view::npos) break;
    i = lt;
    const std::u16string_view rest = all.substr(i);
    const auto skipped = std::find_if(std::begin(kNoTags), std::end(kNoTags),
                                      [&rest](const TNoTag& t) { return rest.starts_with(t.Open); });
    if (skipped != std::end(kNoTags)) {
      if (!SkipPast(s, i, skipped->Close)) return false;
      continue;
    }
    TKeptTag tag;
    tag.Begin = i++;
    if (i < n && s[i] == u'/') {
      tag.Closing = true;
      ++i;
    }
    const size_t nameStart = i;
    while (i < n && !IsNameEnd(s[i])) ++i;
    if (i == nameStart) return false;
    tag.LocalName = LocalOf(all.substr(nameStart, i - nameStart));
    for (;;) {
      while (i < n && IsSpace(s[i])) ++i;
      if (i >= n) return false;
      if (s[i] == u'>') {
        ++i;
        break;
      }
      if (s[i] == u'/') {
        if (tag.Closing || i + 1 >= n || s[i + 1] != u'>') return false;
        tag.SelfClosing = true;
        i += 2;
        break;
      }
      if (tag.Closing) return false;
      const size_t attStart = i;
      while (i < n && !IsNameEnd(s[i])) ++i;
      if (i == attStart) return false;
      TKeptAtt att;
      att.Name = all.substr(attStart, i - attStart);
      while (i < n && IsSpace(s[i])) ++i;
      if (i >= n || s[i] != u'=') return false;
      ++i;
      while (i < n && IsSpace(s[i])) ++i;
      if (i >= n || (s[i] != u'"' && s[i] != u'\'')) return false;
      const char16_t quote = s[i++];
      const size_t close = all.find(quote, i);
      if (close == std::u16string_view::npos) return false;
      att.ValueBegin = i;
      att.ValueEnd = close;
      i = close + 1;
      tag.Atts.push_back(att);
    }
    tag.End = i;
    tags.push_back(std::move(tag));
  }
  return true;
}

struct TKeptEdit {
  size_t Begin = 0;
  size_t End = 0;
  UString Text;
};

// The text with every edit made; the edits do not overlap.
UString ApplyEdits(const UString& s, std::vector<TKeptEdit> edits) {
  std::sort(edits.begin(), edits.end(), [](const TKeptEdit& a, const TKeptEdit& b) { return a.Begin < b.Begin; });
  UString out;
  out.reserve(s.size());
  size_t at = 0;
  for (const TKeptEdit& e : edits) {
    out.append(s, at, e.Begin - at);
    out += e.Text;
    at = e.End;
  }
  out.append(s, at, UString::npos);
  return out;
}

bool SameRanges(const std::vector<TXlsCellRange>& a, const std::vector<TXlsCellRange>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TXlsCellRange& x, const TXlsCellRange& y) {
    return x.Top == y.Top && x.Left == y.Left && x.Bottom == y.Bottom && x.Right == y.Right;
  });
}

// What becomes of the cells of one format; an empty result means none are left.
using TRangesEdit = std::function<std::vector<TXlsCellRange>(const std::vector<TXlsCellRange>&)>;

// The new text of a series of ranges, or nothing to leave it as it is
// (the cells did not change, or the text holds a range that cannot be
// read). removed tells that no cell is left.
std::optional<UString> EditSqref(std::u16string_view text, const TRangesEdit& edit, bool& removed) {
  removed = false;
  std::vector<TXlsCellRange> old;
  try {
    old = TOpenXmlReader::ParseStringIntoSeriesOfRanges(false, UString(text));
  } catch (const EDedoDivException&) {
    return std::nullopt;
  }
  if (old.empty() || std::any_of(old.begin(), old.end(), [](const TXlsCellRange& r) { return r.IsNull(); }))
    return std::nullopt;
  const std::vector<TXlsCellRange> moved = edit(old);
  if (moved.empty()) {
    removed = true;
    return std::nullopt;
  }
  if (SameRanges(old, moved)) return std::nullopt;
  return TOpenXmlWriter::GetSeriesOfRanges(moved, false);
}

// The "dxfId" of every rule, mapped.
void EditDxfIds(const UString& xml, const std::vector<TKeptTag>& tags, const TXlsxCondFmtKept::TDxfMap& map,
                std::vector<TKeptEdit>& edits) {
  for (const TKeptTag& tag : tags) {
    if (!tag.Opens(u"cfRule")) continue;
    const TKeptAtt* att = tag.Att(u"dxfId");
    if (!att) continue;
    const std::u16string_view value = std::u16string_view(xml).substr(att->ValueBegin, att->ValueEnd - att->ValueBegin);
    if (value.empty() || value.size() > 9 ||
        !std::all_of(value.begin(), value.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
      continue;
    int32_t index = 0;
    for (char16_t c : value) index = index * 10 + (c - u'0');
    const int32_t mapped = map(index);
    if (mapped == index) continue;
    const std::string digits = std::to_string(mapped);
    edits.push_back({att->ValueBegin, att->ValueEnd, UString(digits.begin(), digits.end())});
  }
}

// Edits one kept record: the cells of its formats through `ranges`, the
// differential formats through `dxf` (either may be absent). False when no
// format of the record is left, so that the record goes.
bool EditKeptRecord(TFutureStorageRecord& record, const TRangesEdit* ranges, const TXlsxCondFmtKept::TDxfMap* dxf) {
  const UString& xml = record.Xml;
  std::vector<TKeptTag> tags;
  if (!ScanTags(xml, tags) || tags.empty()) return true;
  std::vector<TKeptEdit> edits;
  const bool is2010 = !record.ExtUri().empty();
  if (!is2010) {
    // One body element: its cells are its "sqref" attribute.
    if (!tags.front().Opens(u"conditionalFormatting")) return true;
    if (ranges) {
      if (const TKeptAtt* att = tags.front().Att(u"sqref")) {
        bool removed = false;
        const std::u16string_view value =
            std::u16string_view(xml).substr(att->ValueBegin, att->ValueEnd - att->ValueBegin);
        if (std::optional<UString> text = EditSqref(value, *ranges, removed))
          edits.push_back({att->ValueBegin, att->ValueEnd, std::move(*text)});
        if (removed) return false;
      }
    }
    if (dxf) EditDxfIds(xml, tags, *dxf, edits);
  } else if (ranges) {
    // The 2010 block: each element's cells are the text of its "xm:sqref".
    int32_t kept = 0, found = 0;
    size_t elementBegin = 0;
    bool inElement = false, removed = false;
    std::optional<TKeptEdit> sqref;
    for (size_t i = 0; i < tags.size(); ++i) {
      const TKeptTag& tag = tags[i];
      if (tag.Opens(u"conditionalFormatting") && !tag.SelfClosing) {
        inElement = true;
        elementBegin = tag.Begin;
        removed = false;
        sqref.reset();
      } else if (inElement && tag.Opens(u"sqref") && !tag.SelfClosing && i + 1 < tags.size() &&
                 tags[i + 1].Closes(u"sqref")) {
        const size_t begin = tag.End, end = tags[i + 1].Begin;
        if (std::optional<UString> text = EditSqref(std::u16string_view(xml).substr(begin, end - begin), *ranges,
                                                    removed))
          sqref = TKeptEdit{begin, end, std::move(*text)};
      } else if (inElement && tag.Closes(u"conditionalFormatting")) {
        inElement = false;
        ++found;
        if (removed) {
          edits.push_back({elementBegin, tag.End, UString()});
        } else {
          ++kept;
          if (sqref) edits.push_back(std::move(*sqref));
        }
      }
    }
    if (found > 0 && kept == 0) return false;
  }
  if (!edits.empty()) record.Xml = ApplyEdits(xml, std::move(edits));
  return true;
}

std::unique_ptr<TXlsxCfRule> CloneRule(const TXlsxCfRule& r, const TXlsxCondFmtKept::TDxfMap& mapDxf) {
  auto c = std::make_unique<TXlsxCfRule>();
  c->Kind = r.Kind;
  c->ID = r.ID;
  c->DxfId = (mapDxf && r.DxfId >= 0) ? mapDxf(r.DxfId) : r.DxfId;
  c->Priority = r.Priority;
  c->StopIfTrue = r.StopIfTrue;
  c->Formula1 = r.Formula1;
  c->Formula2 = r.Formula2;
  c->Formula1IsLiteral = r.Formula1IsLiteral;
  c->ConditionType = r.ConditionType;
  if (r.ColorScale) c->ColorScale = std::make_unique<TXlsxColorScale>(*r.ColorScale);
  if (r.DataBar) c->DataBar = std::make_unique<TXlsxDataBar>(*r.DataBar);
  if (r.IconSet) c->IconSet = std::make_unique<TXlsxIconSet>(*r.IconSet);
  c->IsBottom = r.IsBottom;
  c->IsPercent = r.IsPercent;
  c->Rank = r.Rank;
  c->TimePeriod = r.TimePeriod;
  c->IsBelowAverage = r.IsBelowAverage;
  c->IncludeAverage = r.IncludeAverage;
  c->StdDev = r.StdDev;
  return c;
}

}  // namespace

std::unique_ptr<TXlsxCondFmtList> TXlsxCondFmtKept::Clone(const TXlsxCondFmtList& source, const TDxfMap& mapDxf) {
  auto copy = std::make_unique<TXlsxCondFmtList>();
  for (const auto& format : source.Formats) {
    auto f = std::make_unique<TXlsxCondFmt>();
    f->Pivot = format->Pivot;
    f->Ranges = format->Ranges;
    for (const auto& rule : format->Rules) f->Rules.push_back(CloneRule(*rule, mapDxf));
    copy->Formats.push_back(std::move(f));
  }
  // The id index serves only while a sheet is read: the copy has none.
  copy->FutureStorage = TFutureStorage::Clone(source.FutureStorage.get());
  if (copy->FutureStorage && mapDxf)
    for (TFutureStorageRecord& record : copy->FutureStorage->Records) EditKeptRecord(record, nullptr, &mapDxf);
  return copy;
}

std::vector<TXlsCellRange> TXlsxCondFmtKept::ShiftRanges(const std::vector<TXlsCellRange>& ranges,
                                                         const TXlsCellRange& block, int32_t rowCount,
                                                         int32_t colCount) {
  // The options a conditional format's range list has: up to 513 ranges a
  // record, single cells allowed, full lines widened, no joining, parts copied.
  TRangeValuesList list(513, true, true, false, true);
  for (const TXlsCellRange& r : ranges) list.AddForced(TExcelRange::FromXlsCellRange(r, false));
  list.ArrangeInsertRange(block, rowCount, colCount, TSheetInfo::EmptyInstance());
  return list.GetXlsCellRanges(false);
}

void TXlsxCondFmtKept::ArrangeInsertRange(TXlsxCondFmtList& list, const TXlsCellRange& block, int32_t rowCount,
                                          int32_t colCount) {
  if (rowCount == 0 && colCount == 0) return;
  const TRangesEdit shift = [&](const std::vector<TXlsCellRange>& ranges) {
    return ShiftRanges(ranges, block, rowCount, colCount);
  };
  // Rules may go with their formats: the id index must not outlive them.
  list.RulesByID.clear();
  std::vector<std::unique_ptr<TXlsxCondFmt>> kept;
  for (auto& format : list.Formats) {
    format->Ranges = shift(format->Ranges);
    if (!format->Ranges.empty()) kept.push_back(std::move(format));
  }
  list.Formats = std::move(kept);
  if (!list.FutureStorage) return;
  std::vector<TFutureStorageRecord>& records = list.FutureStorage->Records;
  std::vector<TFutureStorageRecord> left;
  for (TFutureStorageRecord& record : records)
    if (EditKeptRecord(record, &shift, nullptr)) left.push_back(std::move(record));
  records = std::move(left);
}

}  // namespace dedodiv
