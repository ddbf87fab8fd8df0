#pragma once
// An archive entry inflated ahead of its reader on a thread of its own, so
// that a large part's inflating runs beside the parsing of what came before.

#include <memory>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/zip_reader.h"

namespace dedodiv {

class TReadSource;

// The entry's stream, `entry` as TZippyReader::GetFile opened it (its local
// header checked) and still unread, turned into one whose data a thread of
// its own inflates from `source`, the file the archive was read from,
// through a position of its own: never through the archive stream the other
// entries share, so those may be read meanwhile. What the reader takes
// counts against the opening's inflate budget as the entry's stream does,
// and a fault of the data (its CRC-32, its length, corrupt data) reaches the
// reader, with the same message, once it has taken the bytes before it. A
// stored entry, or an entry stream already read, is given back as it is.
// Freeing the stream stops the thread.
std::unique_ptr<TStream> ReadEntryAhead(std::unique_ptr<TStream> entry, std::shared_ptr<const TReadSource> source,
                                        const TZipFileInfo& info);

}  // namespace dedodiv
