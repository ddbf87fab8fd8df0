#pragma once
// Writing a Pocket Excel file: the output stream every record's SaveToPxl
// writes its compact form into (a one-byte record id and the record's
// fields, little-endian, every text in UTF-16LE as version 2.0 files hold
// it), and the save context over the globals being written.

#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/recordbase/data_stream.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {

class TStream;
class TWorkbookGlobals;
using TBytes = std::vector<uint8_t>;

// A Pocket Excel stream over an output stream the caller keeps. Errors of
// the output stream (a full disk) pass through unchanged.
class TPxlOutputStream final : public TPxlStream {
 public:
  explicit TPxlOutputStream(TStream& st) : St(st) {}

  void WriteByte(uint8_t value) override;
  // Low byte first.
  void Write16(uint16_t value) override;
  void Write(const uint8_t* bytes, size_t count) override;
  // count bytes of data from start; nothing for a count of 0. A span
  // outside data raises ERangeError.
  void Write(const TBytes& data, int32_t start, int32_t count);
  // A count byte, then the characters. A count cannot pass 255: a longer
  // text is cut there (never inside a surrogate pair) and the cut traced.
  void WriteString8(const std::u16string& text) override;
  // A 16-bit count, then the characters; cut at 65535 likewise.
  void WriteString16(const std::u16string& text) override;

 private:
  void WriteCounted(const std::u16string& text, size_t maxLength, bool wideCount);
  TStream& St;
};

// The save context of a Pocket Excel save of the workbook with these
// globals (none: no XF check and no palette): cell XFs are checked against
// the globals' cell formats and colours resolve through the workbook object
// that owns them.
TPxlSaveData CreatePxlSaveData(TWorkbookGlobals* globals);

}  // namespace dedodiv
