// The threaded comments parts of a sheet: their text edited to the notes as
// they stand, everything else of it left as read.

#include "spreadsheet/xlsx/xlsx_threaded_comments.h"

#include <algorithm>
#include <span>

#include "spreadsheet/core/encodings.h"
#include "spreadsheet/package/kept_xml_text.h"

namespace dedodiv {

namespace XlsxThreadedComments {

std::optional<TEdited> ForNotes(const std::vector<uint8_t>& data, const std::map<UString, UString>& cellsByUid) {
  const bool bom = data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
  const std::span<const uint8_t> body(data.data() + (bom ? 3 : 0), data.size() - (bom ? 3 : 0));
  const TEncoding& utf8 = TUTF8EncodingNoBom::Instance();
  const UString xml = utf8.GetString(body);
  // Bytes that do not come back from their text are not UTF-8.
  const std::vector<uint8_t> back = utf8.GetBytes(xml);
  if (!std::equal(back.begin(), back.end(), body.begin(), body.end())) return std::nullopt;
  std::vector<KeptXml::TKeptTag> tags;
  if (!KeptXml::ScanTags(xml, tags)) return std::nullopt;

  TEdited result;
  std::vector<KeptXml::TKeptEdit> edits;
  for (size_t i = 0; i < tags.size(); ++i) {
    const KeptXml::TKeptTag& tag = tags[i];
    if (!tag.Opens(u"threadedComment")) continue;
    const KeptXml::TKeptAtt* parent = tag.Att(u"parentId");
    const KeptXml::TKeptAtt* id = parent ? parent : tag.Att(u"id");
    const std::optional<UString> key =
        id ? KeptXml::Unescaped(std::u16string_view(xml).substr(id->ValueBegin, id->ValueEnd - id->ValueBegin))
           : std::nullopt;
    const auto cell = key ? cellsByUid.find(*key) : cellsByUid.end();
    if (cell != cellsByUid.end()) {
      ++result.Threads;
      if (const KeptXml::TKeptAtt* ref = tag.Att(u"ref")) {
        if (std::u16string_view(xml).substr(ref->ValueBegin, ref->ValueEnd - ref->ValueBegin) != cell->second)
          edits.push_back({ref->ValueBegin, ref->ValueEnd, cell->second});
      }
      continue;
    }
    ++result.LeftOut;
    size_t end = tag.End;
    if (!tag.SelfClosing) {
      // The comment goes whole, up to the end tag that closes it: a reply
      // nested in it goes with it.
      size_t j = i + 1;
      for (size_t depth = 1; j < tags.size(); ++j) {
        if (tags[j].Opens(u"threadedComment")) ++result.LeftOut;
        if (tags[j].SelfClosing) continue;
        depth = tags[j].Closing ? depth - 1 : depth + 1;
        if (depth == 0) break;
      }
      if (j == tags.size() || !tags[j].Closes(u"threadedComment")) return std::nullopt;
      end = tags[j].End;
      i = j;
    }
    edits.push_back({tag.Begin, end, UString()});
  }
  if (edits.empty()) {
    result.Data = data;
    return result;
  }
  const std::optional<UString> edited = KeptXml::ApplyEdits(xml, std::move(edits));
  if (!edited) return std::nullopt;
  if (bom) result.Data = {0xEF, 0xBB, 0xBF};
  const std::vector<uint8_t> bytes = utf8.GetBytes(*edited);
  result.Data.insert(result.Data.end(), bytes.begin(), bytes.end());
  return result;
}

}  // namespace XlsxThreadedComments

}  // namespace dedodiv
