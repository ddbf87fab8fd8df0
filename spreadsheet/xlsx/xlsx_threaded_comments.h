#pragma once
// The threaded comments of an xlsx sheet, which the library keeps as read
// beside the notes (TNoteList::ThreadedComments). Each thread is linked to
// the note it stands beside: its id (a reply's parentId) is the note's uid.
// A save writes a thread at the cell of its note as it stands then, and
// leaves out the threads whose notes are gone.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dedodiv {

using UString = std::u16string;

namespace XlsxThreadedComments {

inline constexpr char16_t RelationshipType[] =
    u"http://schemas.microsoft.com/office/2017/10/relationships/threadedComment";

struct TEdited {
  std::vector<uint8_t> Data;
  int32_t Threads = 0;   // threaded comments written
  int32_t LeftOut = 0;   // threaded comments whose note is gone
};

// The part's bytes for the notes' cells (uid -> cell reference, "B3"):
// every threaded comment's ref set to its note's cell, the comments of no
// note cut out. None for bytes the scanner cannot follow (UTF-16 text, not
// well formed): those are written as read.
std::optional<TEdited> ForNotes(const std::vector<uint8_t>& data, const std::map<UString, UString>& cellsByUid);

}  // namespace XlsxThreadedComments

}  // namespace dedodiv
