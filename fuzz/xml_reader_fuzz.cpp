// libFuzzer target for the XML pull reader: pulls a whole document from the
// bytes, and on start tags chosen by the input's own first byte takes the
// text, the raw inner or outer XML, or skips the element, as the part readers
// do. Only the library's exceptions are expected; anything else (a crash, a
// hang, a sanitizer report) is a fault.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dedodiv;
  const uint8_t mode = size > 0 ? data[0] : 0;
  try {
    auto stream = TMemoryStream_Create(std::vector<uint8_t>(data, data + size));
    TXmlReader r(*stream);
    size_t count = 0;
    bool more = r.Read();
    while (more) {
      ++count;
      if (r.AtEndElement() || r.IsEmptyElement()) {
        more = r.Read();
        continue;
      }
      for (int32_t i = 0; i < r.AttributeCount(); ++i) (void)r.Attribute(i).Value.size();
      (void)r.GetAttribute(u"r");
      try {
        (void)r.NamespaceURI();
        (void)r.GetAttribute(u"id", u"urn:fuzz");
      } catch (const Exception&) {
        // An unbound prefix fails only the lookup.
      }
      switch ((mode + count) % 6) {
        case 0: (void)r.ReadElementContentAsString(); break;
        case 1: r.Skip(); break;
        case 2: (void)r.ReadOuterXml(); break;
        case 3:
          (void)r.ReadUntilCloseTag();
          more = r.Read();
          break;
        default: more = r.Read(); break;
      }
      if (r.Eof() && !r.AtEndElement()) more = r.Read();
    }
    if (mode % 7 == 0) {
      auto again = TMemoryStream_Create(std::vector<uint8_t>(data, data + size));
      TXmlReader copy(*again);
      std::vector<UString> related;
      (void)copy.ReadUntilCloseTagWithRelatedParts(true, related, u"urn:rel", u"id", u"@");
    }
  } catch (const Exception&) {
    // Malformed input is refused with the library's exception.
  }
  return 0;
}
