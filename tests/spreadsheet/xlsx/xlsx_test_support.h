#pragma once
// Helpers of the xlsx reader and writer tests: a part reader over an XML
// text, positioned on its root, and a part writer into memory whose text is
// handed back without the declaration.

#include <memory>
#include <string>

#include "platform/utf.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"

namespace dedodiv::xlsx_test {

inline std::string Utf8(std::u16string_view s) { return platform::Utf16ToUtf8(s); }
inline std::u16string U16(std::string_view s) { return platform::Utf8ToUtf16(s); }

// A reader standing on the root element of `xml`.
struct Doc {
  std::unique_ptr<TMemoryStream> Stream;
  std::unique_ptr<TOpenXmlReader> Reader;
  explicit Doc(const std::string& xml) {
    Stream = TMemoryStream_Create(std::vector<uint8_t>(xml.begin(), xml.end()));
    Reader = TOpenXmlReader::CreateFromSimpleStream(*Stream, false);
    Reader->NextTag();
  }
  TOpenXmlReader& R() { return *Reader; }
};

// XML written into memory inside a root element "x".
struct Fragment {
  TMemoryStream Stream;
  TOpenXmlWriter Writer{nullptr, true, TOpenXmlNamespaces::GetNamespaces(false)};
  Fragment() {
    Writer.CreatePart(Stream, false);
    Writer.WriteStartDocument(u"x", u"", u"");
  }
  TOpenXmlWriter& W() { return Writer; }
  // The whole document, declaration included.
  std::string Document() {
    Writer.WriteEndDocument();
    Writer.Flush();
    return std::string(Stream.Data().begin(), Stream.Data().end());
  }
  // What was written inside the root.
  std::string Inner() {
    const std::string all = Document();
    const size_t open = all.find("<x");
    const size_t start = all.find('>', open) + 1;
    if (all[start - 2] == '/') return "";
    return all.substr(start, all.rfind("</x>") - start);
  }
};

}  // namespace dedodiv::xlsx_test
