// Text in and out of the workbook object: importing delimited or
// fixed-width text into the open workbook, exporting ranges, and opening
// and saving a whole workbook as delimited text.
//
// A text file opens as a new one-sheet workbook read as typed input; it
// reports the binary format as the one it was opened in, so a save without
// a format or known extension writes .xls. Text is read and written in the
// caller's encoding, UTF-8 when none is given; saving as text writes the
// used range of the active sheet only, after the encoding's byte-order mark
// (UTF-8 without one has none).

#include <memory>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/text_delim.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/xml_text_reader.h"
#include "spreadsheet/package/xml_writer.h"
#include "spreadsheet/records/sst.h"

namespace dedodiv {

void DAziZada::Import(TDedoDivStreamReader& reader, int32_t firstRow, int32_t firstCol, char16_t delimiter,
                      char16_t textQualifier, std::span<const TColumnImportType> columnFormats,
                      std::span<const UString> dateFormats) {
  CheckConnected();
  TextDelim::Read(reader, *this, delimiter, textQualifier, firstRow, firstCol, columnFormats, dateFormats);
}

void DAziZada::Import(TDedoDivStreamReader& reader, int32_t firstRow, int32_t firstCol,
                      std::span<const int32_t> columnWidths, std::span<const TColumnImportType> columnFormats,
                      std::span<const UString> dateFormats) {
  CheckConnected();
  TextFixedWidth::Read(reader, *this, columnWidths, firstRow, firstCol, columnFormats, dateFormats);
}

void DAziZada::Export(TXmlStreamWriter& writer, const TXlsCellRange& range, char16_t delimiter,
                      bool exportHiddenRowsOrColumns, const UString& newLine) {
  CheckConnected();
  TextDelim::Write(writer, *this, delimiter, range, exportHiddenRowsOrColumns, newLine);
}

void DAziZada::Export(TXmlStreamWriter& writer, const TXlsCellRange& range, int32_t charactersForFirstColumn,
                      std::span<const int32_t> columnWidths, bool exportHiddenRowsOrColumns,
                      bool exportTextOutsideCells, const UString& newLine) {
  CheckConnected();
  TextFixedWidth::Write(writer, *this, range, columnWidths, charactersForFirstColumn, exportHiddenRowsOrColumns,
                        exportTextOutsideCells, newLine);
}

void DAziZada::OpenText(TStream& stream, char16_t delimiter, int32_t firstRow, int32_t firstCol,
                        std::span<const TColumnImportType> columnFormats, std::span<const UString> dateFormats,
                        std::shared_ptr<const TEncoding> fileEncoding, bool detectEncodingFromByteOrderMarks) {
  NewFile(1);
  try {
    // The text's length is known before it is read: the shared strings are
    // sized for it once.
    const int64_t position = stream.Position();
    Workbook().Globals().SST->ReserveForText(stream.Size() - position);
    if (!fileEncoding) fileEncoding = TEncoding::Shared(TUTF8EncodingNoBom::Instance());
    TDedoDivStreamReader reader(stream, std::move(fileEncoding), detectEncodingFromByteOrderMarks);
    TextDelim::Read(reader, *this, delimiter, u'"', firstRow, firstCol, columnFormats, dateFormats);
  } catch (...) {
    Disconnect();
    throw;
  }
}

void DAziZada::SaveAsText(TStream& stream, char16_t delimiter, std::shared_ptr<const TEncoding> fileEncoding) {
  CheckConnected();
  if (!fileEncoding) fileEncoding = TEncoding::Shared(TUTF8EncodingNoBom::Instance());
  // The encoding's byte-order mark goes first; UTF-8 without one has none.
  TXmlStreamWriter writer(stream, fileEncoding, 8192, true);
  TextDelim::Write(writer, *this, delimiter, TXlsCellRange::Null(), true, u"\r\n");
  writer.Close();
  if (writer.Substituted() > 0 && TDedoDivTrace::Get_HasListeners()) {
    const UString name = TZozEncoding::WebName(*fileEncoding);
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::XlsxPartNotSaved,
        Convert::ToString(int64_t(writer.Substituted()), CultureInfo::InvariantCulture) +
            u" characters of the sheet \"" + Get_SheetName() + u"\" are not in the code page " +
            Convert::ToString(fileEncoding->CodePage(), CultureInfo::InvariantCulture) +
            (name.empty() ? UString() : u" (" + name + u")") + u": the text file holds the code page's substitute in their place."));
  }
}

}  // namespace dedodiv
