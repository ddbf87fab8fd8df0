#pragma once
// The named character references of HTML 4.01 (252 names) and the five of
// XML, resolved for the HTML reader and used to escape plain text for the
// HTML writers. The tables are function-local constants: any thread may use
// them. Characters that XML cannot hold (C0 controls other than tab, line feed
// and carriage return, U+FFFE, U+FFFF) are never written: they are dropped.

#include <cstdint>
#include <string>
#include <string_view>

namespace dedodiv {

using UString = std::u16string;

enum class THtmlVersion : int32_t { Html_401 = 0, XHTML_10 = 1, Html_32 = 2, Html_5 = 3 };
// Simple: font, b, i, strike and u tags; Css: one span with a style attribute.
enum class THtmlStyle : int32_t { Simple = 0, Css = 1 };
// How a line feed is written.
enum class TEnterStyle : int32_t { Br = 0, Char10 = 1, Ignore = 2, Legacy2003Xml = 3 };

class THtmlEntities {
 public:
  static constexpr int32_t MaxNameLength = 10;

  // The code point of the text between "&" and ";": a name (case-sensitive),
  // "#" and up to seven decimal digits, or "#x"/"#X" and one to six
  // hexadecimal digits; at most U+10FFFF. "#0" gives U+FFFD, as NUL must not
  // reach a cell's text.
  static bool TryNameToCode(std::u16string_view entityName, int32_t& code);
  static bool TryHexToCode(std::u16string_view entityName, int32_t& code);
  static bool TryDecToCode(std::u16string_view entityName, int32_t& code);

  // The HTML 4.01 name of a code point, or nullptr; `xml` chooses the five
  // names of XML.
  static const char16_t* CodeToName(int32_t code, bool xml);

  // The text escaped as HTML. `encoding` is accepted for callers that pass
  // one and does not change the result.
  static UString EncodeAsHtml(std::u16string_view text, THtmlVersion htmlVersion, int32_t encoding = 0,
                              TEnterStyle enterStyle = TEnterStyle::Br);
  // " />" for XHTML, ">" otherwise.
  static const char16_t* EndOfTag(THtmlVersion htmlVersion);
  // Whether XML 1.0 can hold the code unit (surrogates count as holdable).
  static bool IsXmlChar(char16_t c);
};

}  // namespace dedodiv
