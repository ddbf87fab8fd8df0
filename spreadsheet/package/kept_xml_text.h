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

namespace dedodiv {

using UString = std::u16string;

namespace KeptXml {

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

// The tags of the text in order; false for text that is not well formed
// enough to follow. The views point into s.
bool ScanTags(const UString& s, std::vector<TKeptTag>& tags);
// The same scan, which lists only the tags of that local name, each with
// the tag that follows it (whatever its name); false where ScanTags is.
// Large parts of which few tags matter (a chart's caches) make no list of
// the rest.
bool ScanTagsNamed(const UString& s, std::u16string_view local, std::vector<TKeptTag>& tags);

// One span of the text replaced.
struct TKeptEdit {
  size_t Begin = 0;
  size_t End = 0;
  UString Text;
};

// The text with every edit made; the edits do not overlap.
UString ApplyEdits(const UString& s, std::vector<TKeptEdit> edits);

// The text an escaped value stands for; none where it holds an entity
// other than the predefined ones and character references.
std::optional<UString> Unescaped(std::u16string_view s);
// The text escaped for an attribute value (quotes too) or element text.
UString Escaped(const UString& s, bool attribute);

}  // namespace KeptXml

}  // namespace dedodiv
