// The threaded comments part of a sheet edited to its notes, as a save does
// it: the input's first byte gives how many notes the sheet has (0-7), then
// each note's uid (a NUL-ended field) and cell (row in two bytes, column in
// one), and the rest is the part as read. Beyond the sanitizers, two checks:
// - a part whose tags nest still nests once edited (a save never turns a
//   part readers open into one they refuse);
// - the edit is done in one pass: editing its result again for the same
//   notes changes nothing and leaves nothing out (a second save writes the
//   same part).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/core/encodings.h"
#include "spreadsheet/package/kept_xml_text.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/xlsx/xlsx_threaded_comments.h"
#include "support/fuzz_input.h"

namespace {

using namespace dedodiv;

// Whether the part is UTF-8 text whose tags open and close in order.
bool Nests(const std::vector<uint8_t>& data) {
  const UString xml = TUTF8EncodingNoBom::Instance().GetString(data);
  std::vector<KeptXml::TKeptTag> tags;
  if (!KeptXml::ScanTags(xml, tags)) return false;
  std::vector<std::u16string_view> open;
  for (const KeptXml::TKeptTag& tag : tags) {
    if (tag.SelfClosing) continue;
    if (!tag.Closing) {
      open.push_back(tag.LocalName);
    } else {
      if (open.empty() || open.back() != tag.LocalName) return false;
      open.pop_back();
    }
  }
  return open.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const int notes = in.Byte() & 7;
  std::map<UString, UString> cellsByUid;
  for (int i = 0; i < notes; ++i) {
    const UString uid = fuzz_support::Widen(in.Field(80));
    const int32_t row = in.Byte() | in.Byte() << 8;
    const UString cell = TCellAddress::Create(row + 1, in.Byte() + 1).CellRef();
    cellsByUid.emplace(uid, cell);
  }
  const std::vector<uint8_t> part = in.Rest();
  const std::optional<XlsxThreadedComments::TEdited> edited = XlsxThreadedComments::ForNotes(part, cellsByUid);
  if (!edited) return 0;
  if (Nests(part) && !Nests(edited->Data)) std::abort();
  const std::optional<XlsxThreadedComments::TEdited> again =
      XlsxThreadedComments::ForNotes(edited->Data, cellsByUid);
  if (!again || again->LeftOut != 0 || again->Threads != edited->Threads || again->Data != edited->Data)
    std::abort();
  return 0;
}
