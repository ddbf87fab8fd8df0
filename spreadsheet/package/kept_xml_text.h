#pragma once
// A small scanner over kept XML text (an element kept as read, or a whole
// part): the tags in document order with their attributes' value spans, and
// edits that replace spans of the text, so that what is not edited stays
// exactly as read. It follows well-formed text; comments, CDATA, processing
// instructions and declarations are passed over. Text it cannot follow is
// reported, and callers then leave it as it is.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

using UString = std::u16string;

namespace KeptXml {

// Tags and attributes of UTF-16 text, or (TKeptTag8) of UTF-8 bytes, with
// positions in code units of their text.
template <class C>
struct TBasicKeptAtt {
  std::basic_string_view<C> Name;
  size_t ValueBegin = 0;  // inside the quotes
  size_t ValueEnd = 0;
};

template <class C>
struct TBasicKeptTag {
  size_t Begin = 0;  // the "<"
  size_t End = 0;    // one past the ">"
  bool Closing = false;
  bool SelfClosing = false;
  std::basic_string_view<C> LocalName;
  std::vector<TBasicKeptAtt<C>> Atts;

  const TBasicKeptAtt<C>* Att(std::basic_string_view<C> name) const {
    for (const TBasicKeptAtt<C>& a : Atts)
      if (a.Name == name) return &a;
    return nullptr;
  }
  bool Opens(std::basic_string_view<C> local) const { return !Closing && LocalName == local; }
  bool Closes(std::basic_string_view<C> local) const { return Closing && LocalName == local; }
};

using TKeptAtt = TBasicKeptAtt<char16_t>;
using TKeptTag = TBasicKeptTag<char16_t>;
using TKeptTag8 = TBasicKeptTag<char>;

// The tags of the text in order; false for text that is not well formed
// enough to follow, or whose elements do not nest (an end tag that is not
// the innermost open element's, an element never closed): an edit made
// from such tags could not keep what they enclose. The views point into s.
bool ScanTags(const UString& s, std::vector<TKeptTag>& tags);
// The same scan, which lists only the tags of that local name, each with
// the tag that follows it (whatever its name); false where ScanTags is.
// Large parts of which few tags matter (a chart's caches) make no list of
// the rest.
bool ScanTagsNamed(const UString& s, std::u16string_view local, std::vector<TKeptTag>& tags);
// The same scan over UTF-8 bytes, which finds the same tags as over their
// text (every byte that delimits markup is ASCII); positions are byte
// offsets. No copy of the text is made.
bool ScanTagsNamed(std::string_view s, std::string_view local, std::vector<TKeptTag8>& tags);

// One span of the text replaced.
struct TKeptEdit {
  size_t Begin = 0;
  size_t End = 0;
  UString Text;
};

// The text with every edit made, in the order of their spans whatever the
// order given (insertions at one place in the order given, before a span
// that begins there); none where a span is not inside the text or two spans
// overlap, and the caller keeps the text as it is.
std::optional<UString> ApplyEdits(const UString& s, std::vector<TKeptEdit> edits);

// The text an escaped value stands for; none where it holds an entity
// other than the predefined ones and character references. With
// openXmlEscapes, "_x" + four hexadecimal digits + "_" stands for that unit
// too, as the XML reader reads it in the text of the format's strings.
std::optional<UString> Unescaped(std::u16string_view s, bool openXmlEscapes = false);
// The text escaped for an attribute value (quotes too) or element text.
UString Escaped(const UString& s, bool attribute);

// The text of cell ranges in a range attribute ("ref", "sqref") as the
// writer writes it: a range as "A1" or "A1:B2", ranges one space apart,
// null ranges left out. The rows and columns count from 1 when RIsOneBased,
// else from 0.
UString RangeText(const TXlsCellRange& r, bool RIsOneBased);
UString RangeListText(const std::vector<TXlsCellRange>& ranges, bool RIsOneBased);

}  // namespace KeptXml

}  // namespace dedodiv
