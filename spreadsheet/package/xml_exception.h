#pragma once
// The failure of the XML text layer: malformed or truncated XML, an unbound
// prefix, undecodable bytes, or text the chosen encoding cannot hold. It
// carries one of the fixed English messages below, which callers may show.

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

class EXmlException : public EDedoDivException {
 public:
  using EDedoDivException::EDedoDivException;
  const char* ClassName() const noexcept override { return "EXmlException"; }
};

namespace xml_messages {
inline constexpr const char16_t* InvalidXml = u"Invalid XML file.";
inline constexpr const char16_t* EndOfXml = u"Reached the end of the xml file.";
inline constexpr const char16_t* NamespaceNotFound = u"Namespace not found.";
inline constexpr const char16_t* InvalidXmlChar = u"The file holds a control character, which XML does not allow.";
inline constexpr const char16_t* InvalidCharsForEncoding = u"The file has invalid characters for the encoding used.";
inline constexpr const char16_t* UnexpectedError = u"Unexpected error.";
inline constexpr const char16_t* WriterInternalError = u"Internal error in xml writer.";
inline constexpr const char16_t* CannotEncode = u"The file contains a string that can't be encoded in the encoding.";
inline constexpr const char16_t* NotImplemented = u"Not implemented.";
inline constexpr const char16_t* MethodNotImplemented = u"Method not implemented.";
}  // namespace xml_messages

[[noreturn]] inline void ThrowXml(const char16_t* message) { throw EXmlException(message); }

}  // namespace dedodiv
