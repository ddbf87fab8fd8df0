// Finding the encoding of untrusted XML bytes: from a byte-order mark, from
// the declaration, or the default. An unknown encoding name is the library's
// error; nothing else may escape, and every position stays inside the data.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/xml_encoding.h"
#include "support/fuzz_input.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  const TBytes bytes = in.Rest();
  try {
    int32_t extraBytes = 0, bomLength = 0;
    XmlDeclUtil::GetCodePageToTry(bytes, mode & 1 ? 1252 : 65001, extraBytes, bomLength);
    const TEncodingPtr utf8 = TEncoding::Shared(TUTF8EncodingNoBom::Instance());
    int32_t byteIndex = 0;
    TEncodingPtr encoding = XmlDeclUtil::GetEncodingFromBytes(bytes, utf8, byteIndex);
    if (byteIndex < 0 || size_t(byteIndex) > bytes.size()) std::abort();
    if (encoding) {
      UString text = encoding->GetString(std::span<const uint8_t>(bytes).subspan(size_t(byteIndex)));
      XmlDeclUtil::GetEncodingFromXmlDeclaration(text, encoding);
    }
  } catch (const EDedoDivException&) {
  }
  return 0;
}
